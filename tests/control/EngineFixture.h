#pragma once
// The image engine over small images loaded through the load entry, a control stand-in that records the
// events the engine fires, and renders of the view kept as PNG files in the build folder
// (tests/control/engine_renders).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/CMorvane.h"
#include "measure/MouseToolState.h"
#include "tests/pixels/DibFixture.h"

namespace enginetest {

inline const std::filesystem::path kEngineRenders = std::filesystem::current_path() / "engine_renders";

// The control as the engine sees it: modes set by the test, events recorded as text.
class FakeHost : public MorvaneEngineHost {
public:
    BOOL IsPrintWindowMode() const override { return printWindow; }
    BOOL IsScrollZoom() const override { return scrollZoom; }
    BOOL IsViewerMode() const override { return viewerMode; }
    BOOL IsDependentMode() const override { return dependent; }
    float GetStoredZoom() const override { return storedZoom; }
    CString GetImageStateKey() const override { return key; }
    CString GetSeriesUID() const override { return "1.2.3"; }
    CString GetSopInstanceUID() const override { return sop; }
    CWnd* GetEngineWindow() override { return nullptr; }
    void RestoreCursor() override { events.push_back("cursor"); }
    void FireCurWidthAndCenter(long width, long centre) override {
        events.push_back("CurWidthAndCenter " + std::to_string(width) + " " + std::to_string(centre));
    }
    void FireUserDefinedContrast(long width, long centre) override {
        events.push_back("UserDefinedContrast " + std::to_string(width) + " " + std::to_string(centre));
    }
    void FireZoomMinAtteint() override { events.push_back("ZoomMinAtteint"); }

    BOOL printWindow = FALSE;
    BOOL scrollZoom = FALSE;
    BOOL viewerMode = FALSE;
    BOOL dependent = FALSE;
    float storedZoom = 3.0f;
    CString key = "KEY";
    CString sop = "1.2.3.4";
    std::vector<std::string> events;
};

// A picture of `rows` x `columns` black pixels with the given ones white.
inline dibtest::Grid Picture(int rows, int columns, std::initializer_list<std::pair<int, int>> white = {}) {
    dibtest::Grid g(static_cast<std::size_t>(rows), std::vector<int>(static_cast<std::size_t>(columns), 0));
    for (auto [r, c] : white)
        g[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = 1;
    return g;
}

} // namespace enginetest

class EngineTest : public DibWrapperTest {
protected:
    EngineTest() {
        // Nearest neighbour: every image pixel a block of one colour, so probes are exact.
        QualityDraw.store(5);
        engine.SetControl(&host);
        engine.SetClientRect(CRect(0, 0, 200, 200));
        SetToolState(ToolState::Select);
    }
    ~EngineTest() override {
        engine.Clear();
        engine.SetControl(nullptr);
    }

    // A loaded image the test keeps.
    DcmData* Keep(const ImageShape& shape) {
        if (!LoadShape(shape))
            return nullptr;
        images.emplace_back(slot);
        slot = nullptr;
        return images.back().get();
    }
    DcmData* KeepPicture(const dibtest::Grid& picture) { return Keep(dibtest::BlackWhiteImage({picture})); }
    // Shown and fitted to the client area.
    bool Show(DcmData* data) {
        int frames = 0, width = 0, centre = 0;
        if (!data || !engine.SetDataset(nullptr, data, &frames, &width, &centre))
            return false;
        engine.ResetZoomAndPan(nullptr, -1);
        return true;
    }

    enginetest::FakeHost host;
    CMorvane engine;
    std::vector<std::unique_ptr<DcmData>> images;
};
