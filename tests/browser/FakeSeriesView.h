#pragma once
// A grid of viewports that records what the series loader does to it, a reader that makes datasets
// without files, counting reads and failing the paths it is told to, and one that holds a read open until
// the test lets it finish.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dicomlib/DcmData.h"
#include "viewer/browser/SeriesCache.h"
#include "viewer/browser/SeriesView.h"

namespace browsertest {

class FakeSeriesView : public ISeriesView {
public:
    struct Viewport {
        DcmData* data = nullptr;
        int file = -1; // the file shown, -1 when cleared
        std::string path;
        HTREEITEM item = nullptr;
        int index = -1;
        int locked = 0;
        int controlStat = 1;
        int pinned = 0;
        int fault = 0; // the ImageFault of the file it stands for, 0 while it shows one
    };

    explicit FakeSeriesView(int count) : viewports(count) {}

    int GetViewportCount() override { return static_cast<int>(viewports.size()); }
    int GetFocusedViewport() override { return focused; }
    int HasViewport(int j) override { return j >= 0 && j < GetViewportCount(); }
    int IsViewportPinned(int j) override { return viewports.at(j).pinned; }
    int GetIndexDcmdataCour(int j) override { return viewports.at(j).index; }
    void SetIndexDcmdataCour(int j, int index) override { viewports.at(j).index = index; }
    void SetIndexCxImage(int j, int index) override { viewports.at(j).index = index; }
    void ShowDataset(int j, DcmData* data, int file, const char* path, HTREEITEM item) override {
        viewports.at(j) = Keep(j, data, file, path, item);
        ++shown;
    }
    void RefreshViewport(int) override {}
    void ShowFile(int j, const char*, const char*, const char* path, int file, HTREEITEM item) override {
        viewports.at(j) = Keep(j, nullptr, file, path, item);
        ++filesShown;
    }
    void ShowUnshownFile(int j, int file, const char* path, HTREEITEM item, int fault) override {
        viewports.at(j) = Keep(j, nullptr, file, path, item);
        viewports.at(j).fault = fault;
        ++unshown;
    }
    void ShowSeriesWithoutImage(int j, const char* label) override {
        viewports.at(j) = Keep(j, nullptr, -1, label, nullptr);
        ++withoutImage;
    }
    void ClearViewport(int j) override {
        Viewport& v = viewports.at(j);
        v.data = nullptr;
        v.file = -1;
        v.item = nullptr;
        v.fault = 0;
        ++cleared;
    }
    DcmData* GetViewportDataset(int j) override { return viewports.at(j).data; }
    HTREEITEM GetViewportItem(int j) override { return viewports.at(j).item; }
    int GetLockingStat(int j) override { return viewports.at(j).locked; }
    void SetLockingStat(int j, int locked) override { viewports.at(j).locked = locked; }
    int GetControlStat(int j) override { return viewports.at(j).controlStat; }
    void SetControlStat(int j, int state) override { viewports.at(j).controlStat = state; }
    void OnNewFocus(int j) override { focused = j; }
    void ResetDensityDisplay() override { ++densityResets; }
    void SetLastShownFile(int file) override { lastShownFile = file; }
    void UpdateViewport(int) override {}
    void UndoZoom() override {}
    void ResetSync(int) override {}
    void EndCineModes() override {}
    int IsMultiFramePlaying() override { return 0; }
    void StopMultiFramePlay() override {}
    void CloseLoupeOnAll() override {}
    void ClearPins() override {
        for (Viewport& v : viewports)
            v.pinned = 0;
    }
    void BeginWait() override { ++waits; }
    void EndWait() override { --waits; }

    // Pins viewport j as the pin event does: its control locks.
    void Pin(int j) {
        viewports.at(j).pinned = 1;
        viewports.at(j).locked = 1;
    }
    // The files shown, in grid order (-1 cleared).
    std::vector<int> Files() const {
        std::vector<int> files;
        for (const Viewport& v : viewports)
            files.push_back(v.file);
        return files;
    }

    std::vector<Viewport> viewports;
    // Every file shown, in order, as (viewport, file): a test sees each step even when several come in
    // one pass of the message loop.
    std::vector<std::pair<int, int>> history;
    int focused = 0;
    int shown = 0, filesShown = 0, cleared = 0, unshown = 0, withoutImage = 0, densityResets = 0, waits = 0,
        lastShownFile = -1;

private:
    Viewport Keep(int j, DcmData* data, int file, const char* path, HTREEITEM item) {
        history.emplace_back(j, file);
        Viewport v = viewports.at(j);
        v.data = data;
        v.file = file;
        v.path = path;
        v.item = item;
        v.fault = 0;
        return v;
    }
};

// Datasets without files: each read makes an empty dataset, counted; a path in `failing` fails and
// leaves a partial dataset behind, as a broken file does.
struct FakeReads {
    static inline std::atomic<int> reads{0};
    static inline std::mutex lock;
    static inline std::set<std::string> failing;

    static int Read(const char* path, DcmData** slot) {
        ++reads;
        *slot = new DcmData;
        std::lock_guard<std::mutex> hold(lock);
        return failing.count(path) ? 0 : 1;
    }
    static void Reset() {
        reads = 0;
        std::lock_guard<std::mutex> hold(lock);
        failing.clear();
    }
};

// The fake reads, the read of the gated path (of every path while it is empty) held while the gate is
// closed. A gate left closed opens after ten seconds, so a read that waits on a test's step fails the test
// instead of hanging it.
struct GatedReads {
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool gateClosed = false;
    static inline int inRead = 0;
    static inline std::string gatedPath;
    static inline std::map<std::string, int> readsOf; // the reads of each path

    static int Read(const char* path, DcmData** slot) {
        std::unique_lock<std::mutex> hold(lock);
        ++readsOf[path];
        if (gatedPath.empty() || gatedPath == path) {
            ++inRead;
            changed.notify_all();
            if (!changed.wait_for(hold, std::chrono::seconds(10), [] { return !gateClosed; }))
                gateClosed = false;
            --inRead;
        }
        hold.unlock();
        return FakeReads::Read(path, slot);
    }
    static void Close(std::string path = {}) {
        std::lock_guard<std::mutex> hold(lock);
        gateClosed = true;
        gatedPath = std::move(path);
        readsOf.clear();
    }
    static void Open() {
        {
            std::lock_guard<std::mutex> hold(lock);
            gateClosed = false;
        }
        changed.notify_all();
    }
    static bool IsClosed() {
        std::lock_guard<std::mutex> hold(lock);
        return gateClosed;
    }
    static void WaitInRead() {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [] { return inRead > 0; });
    }
    static int ReadsOf(const std::string& path) {
        std::lock_guard<std::mutex> hold(lock);
        auto it = readsOf.find(path);
        return it == readsOf.end() ? 0 : it->second;
    }
};

} // namespace browsertest
