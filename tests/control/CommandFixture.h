#pragma once
// A display control in a host window with every event it fires recorded as "Name arg arg ...", and small
// images of our own: what the windowing and annotation command tests drive.
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "measure/CAnnotManager.h"
#include "platform/com/oleauto.h"
#include "tests/control/EventRecordingFixture.h"

namespace commandtest {

using playtest::PumpPending;

// The text of a string the control hands over, freed.
inline std::string Taken(BSTR text) {
    std::string narrow = com::Cp1252FromBstr(text);
    SysFreeString(text);
    return narrow;
}

struct CommandFixture : playtest::EventRecordingFixture {
    HWND Hwnd() const { return m_ctrl->m_hWnd; }
    CMorvane& Engine() { return m_ctrl->GetEngine(); }
    static CAnnotManager& Store() { return GetMorvaneModule()->m_annotManager; }
    CHistoric* Record() { return Store().Find(m_ctrl->GetState().m_imageStateKey); }

    static std::string DiscImage(const char* fileId) {
        return winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/" + fileId);
    }
    // A 64 x 64 8-bit image of its own series and modality: the left half 50, the right half 200; with
    // windows, its Window Center and Window Width elements hold those texts.
    std::string PutImage(const std::string& name, const char* modality, const char* centres = nullptr,
                         const char* widths = nullptr) {
        ImageShape s;
        s.rows = s.columns = 64;
        for (int y = 0; y < 64; ++y)
            s.pixels += std::string(32, char(50)) + std::string(32, char(200));
        const std::string mod = modality;
        const std::string series = "1.2.826.0.1.3680043.10.5417.97." + std::to_string(++m_series);
        s.before = [mod, series](DicomBytes& d) {
            d.Text(0x0008, 0x0060, "CS", mod);
            d.Text(0x0010, 0x0010, "PN", "DOE^JANE");
            d.Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.10.5417.97", '\0');
            d.Text(0x0020, 0x000E, "UI", series, '\0');
        };
        const std::string c = centres ? centres : "", w = widths ? widths : "";
        s.after = [c, w](DicomBytes& d) {
            if (!c.empty())
                d.Text(0x0028, 0x1050, "DS", c);
            if (!w.empty())
                d.Text(0x0028, 0x1051, "DS", w);
        };
        std::ofstream(m_temp / name, std::ios::binary) << ImageFile(s);
        return winpath::FromNative(m_temp / name);
    }
    // The file read afresh, even when it is the one shown.
    void Show(const std::string& path) {
        m_ctrl->ClearBitmap();
        ASSERT_EQ(m_ctrl->BuildBitmapFromFile(path.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown) << path;
        PumpPending();
        m_texts.clear();
    }
    std::vector<std::string> Events() {
        PumpPending();
        return std::exchange(m_texts, {});
    }
    void Command(UINT id) {
        ::SendMessageA(Hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PumpPending();
    }

    int m_series = 0;
};

} // namespace commandtest
