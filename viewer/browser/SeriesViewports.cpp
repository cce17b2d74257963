#include "viewer/browser/SeriesViewports.h"

#include <utility>
#include <vector>

#include "pixels/LoadDicomImage.h"
#include "viewer/browser/CThreadReader.h"
#include "viewer/browser/SeriesCache.h"
#include "viewer/browser/SeriesView.h"

namespace series {

namespace {

const char kOnDemandLog[] = " CThreadReader :: ReadDataAndPixelFromFile :: ";

// A viewport that held a file of the series forgets its index.
void ForgetFileIndex(ISeriesView& view, int j) {
    const int index = view.GetIndexDcmdataCour(j);
    if (index != -1 && gSeriesFileList && gSeriesFileList->Valid(index))
        view.SetIndexDcmdataCour(j, -1);
}

// True while another thread reads the file into its slot.
bool IsUnderWay(int file) {
    std::lock_guard<std::mutex> hold(gReaderLock);
    const SeriesFileList* list = gSeriesFileList;
    return list && list->Valid(file) && list->reading[file] && !list->loaded[file];
}

} // namespace

void ShowInViewport(ISeriesView& view, DcmData* /*data*/, int j, int file, HTREEITEM item) {
    if (!view.HasViewport(j))
        return;
    ForgetFileIndex(view, j);
    DcmData* shown = nullptr;
    std::string path;
    bool readNow = false;
    {
        std::lock_guard<std::mutex> hold(gReaderLock);
        const SeriesFileList* list = gSeriesFileList;
        if (!list || !list->Valid(file) || !gSeriesDatasetCache)
            return;
        readNow = !list->loaded[file];
        shown = readNow ? nullptr : gSeriesDatasetCache->slots[file];
        path = list->paths[file];
    }
    // Read here with the lock released, the prefetch reading on beside: only a read of this very file
    // already under way is waited for.
    if (readNow && ReadSeriesFile(file, kOnDemandLog)) {
        std::lock_guard<std::mutex> hold(gReaderLock);
        shown = gSeriesDatasetCache->slots[file];
    }
    // Shown outside the lock: the control's events may take the sync lock, and only this thread frees
    // the cache, so the dataset stays valid.
    if (shown) {
        view.ShowDataset(j, shown, file, path.c_str(), item);
        view.RefreshViewport(j);
    } else {
        // The viewport says why rather than keep an image of another file.
        ShowUnshownFile(view, j, file, path, item);
    }
    // A prefetch stopped or ended reads on for the files still missing.
    if (readNow && gThreadReader)
        gThreadReader->Start();
}

void ShowUnshownFile(ISeriesView& view, int j, int file, const std::string& path, HTREEITEM item) {
    if (!view.HasViewport(j))
        return;
    ForgetFileIndex(view, j);
    view.ShowUnshownFile(j, file, path.c_str(), item, static_cast<int>(DiagnoseImageFile(path.c_str())));
}

void ShowFileOrClear(ISeriesView& view, int file, int j) {
    const SeriesFileList* list = gSeriesFileList;
    if (!list || file < 0)
        return;
    if (file >= list->count) {
        if (!view.HasViewport(j))
            return;
        view.ClearViewport(j);
        ForgetFileIndex(view, j);
        const int focused = view.GetFocusedViewport();
        if (j > 0 && j <= focused)
            view.OnNewFocus(j - 1);
        return;
    }
    if (!gSeriesDatasetCache)
        return;
    ShowInViewport(view, nullptr, j, file, list->items[file]);
    view.SetLastShownFile(file);
}

void ShowPage(ISeriesView& view, int first) {
    std::vector<std::pair<int, int>> underWay; // viewport, file
    int file = first, lastShown = -1;
    for (int j = 0; j < view.GetViewportCount(); ++j) {
        if (view.IsViewportPinned(j))
            continue;
        if (gNonDicomMode) {
            ShowNonDicomOrClear(view, j, file);
        } else if (IsUnderWay(file)) {
            underWay.emplace_back(j, file);
        } else {
            ShowFileOrClear(view, file, j);
            if (gSeriesFileList && gSeriesFileList->Valid(file))
                lastShown = file;
        }
        ++file;
    }
    for (const auto& [j, waited] : underWay)
        ShowFileOrClear(view, waited, j);
    // The view keeps the page's last file, as when the files were shown in order.
    if (!underWay.empty() && lastShown > underWay.back().second)
        view.SetLastShownFile(lastShown);
}

void ShowNonDicomOrClear(ISeriesView& view, int j, int file) {
    const SeriesFileList* list = gSeriesFileList;
    if (!list || !view.HasViewport(j))
        return;
    if (list->Valid(file)) {
        view.ShowFile(j, list->patientName.c_str(), list->studyUid.c_str(), list->paths[file].c_str(), file,
                      list->items[file]);
        view.SetLastShownFile(file);
    } else {
        view.ClearViewport(j);
        view.SetIndexCxImage(j, -1);
    }
    if (j == view.GetFocusedViewport())
        view.ResetDensityDisplay();
}

} // namespace series
