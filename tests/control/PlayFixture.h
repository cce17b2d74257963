#pragma once
// A display control in the test program, in a host window, with its NewFrame events recorded, and the
// multi-frame runs it plays: a synthetic run written by the test and the sample disc's XA run.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "control/CMorvane_Wrapper.h"
#include "dicomlib/Dictionary.h"
#include "platform/com/event_sink.h"
#include "platform/win32/paths.h"
#include "tests/control/MorvaneCtrlFixture.h"
#include "tests/pixels/LoadFixture.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/BuildPath.h"

namespace playtest {

using uitest::PumpPending;
using uitest::PumpUntil;

struct FrameEvent {
    std::string text;
    long flag;
    long frame;
    bool operator==(const FrameEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FrameEvent& e) {
    return out << "{\"" << e.text << "\", " << e.flag << ", " << e.frame << "}";
}

// A 16 x 16 8-bit run of `frames` frames, frame f all of value 40 (f + 1), Frame Time 40 ms.
inline std::string RunBytes(int frames) {
    ImageShape s;
    s.rows = s.columns = 16;
    s.frames = frames;
    for (int f = 0; f < frames; ++f)
        s.pixels += std::string(256, static_cast<char>(40 * (f + 1)));
    s.before = [](DicomBytes& d) {
        d.Text(0x0008, 0x0060, "CS", "XA");
        d.Text(0x0018, 0x1063, "DS", "40");
        DicomBytes at;
        at.U16(0x0018).U16(0x1063);
        d.Element(0x0028, 0x0009, "AT", at.bytes);
    };
    return ImageFile(s);
}

// The clock and the wait the display thread is given: each reading of the clock advances it by the read
// cost; each wait is recorded, then `onWait` decides (true: stop).
struct FakeTiming {
    static inline std::atomic<DWORD> now{0};
    static inline std::atomic<DWORD> readCost{0};
    static DWORD Clock() { return now.fetch_add(readCost) + readCost; }
};

class PlayFixture : public MorvaneCtrlFixture {
protected:
    void SetUp() override {
        MorvaneCtrlFixture::SetUp();
        std::filesystem::copy_file(std::filesystem::path(GALDRIC_BUILD_DIR) / "resources" / "dicom.dic",
                                   std::filesystem::path(m_temp / "PELLIX") / "dicom.dic");
        gDictionary.Clear();
        ASSERT_TRUE(gDictionary.Load());
        MorvaneModuleStart();
        ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 320,
                                    280, nullptr, nullptr));
        m_ctrl = new CMorvaneCtrl;
        const RECT rect{0, 0, 256, 256};
        HWND hwnd = nullptr;
        ASSERT_EQ(m_ctrl->CreateControlWindow(m_host.m_hWnd, &rect, 1, WS_VISIBLE, &hwnd), S_OK);
        m_sink.Attach(CEventSink::Create(DIID__DMorvaneEvents));
        m_sink->On<MorvaneEvents::NewFrame>([this](LONG, LPCSTR text, LONG flag, LONG frame) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_events.push_back({text ? text : "", flag, frame});
            }
            if (m_onFrame)
                m_onFrame(flag, frame);
        });
        ASSERT_EQ(m_sink->Connect(static_cast<IDispatch*>(m_ctrl)), S_OK);
        gPlayKind = 0;
    }
    void TearDown() override {
        if (m_ctrl) {
            m_sink->Disconnect();
            m_ctrl->DestroyControlWindow();
            m_ctrl->Release();
        }
        m_host.DestroyWindow();
        gPlayKind = 0;
        gDictionary.Clear();
        MorvaneCtrlFixture::TearDown();
    }

    // A 64 x 64 8-bit CT checkerboard of 8-pixel blocks: 40, plus 120 in odd block columns, plus 60 in odd
    // block rows.
    std::string PutChecker(const std::string& name) {
        ImageShape s;
        s.rows = s.columns = 64;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                s.pixels += char(40 + 120 * ((x / 8) % 2) + 60 * ((y / 8) % 2));
        s.before = [](DicomBytes& d) {
            d.Text(0x0008, 0x0060, "CS", "CT");
            d.Text(0x0010, 0x0010, "PN", "DOE^JANE");
            d.Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.10.5417.98", '\0');
            d.Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.10.5417.98.1", '\0');
        };
        std::ofstream(m_temp / name, std::ios::binary) << ImageFile(s);
        return winpath::FromNative(m_temp / name);
    }
    std::string PutRun(const std::string& name, int frames) {
        std::ofstream(m_temp / name, std::ios::binary) << RunBytes(frames);
        return winpath::FromNative(m_temp / name);
    }
    static std::string SampleXa() {
        return winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P2/ST1/SE1/IM1");
    }

    std::vector<FrameEvent> TakeEvents() {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::exchange(m_events, {});
    }
    // Plays with the fake clock; `onWait` sees each wait the loop asks for.
    void UseFakeTiming(std::function<bool(DWORD)> onWait, DWORD readCost = 0) {
        FakeTiming::readCost = readCost;
        m_ctrl->GetDisplayThread().SetTiming(&FakeTiming::Clock, std::move(onWait));
    }
    // Until the control stopped playing and every message it posted was handled.
    bool PumpUntilStopped() {
        const bool stopped = PumpUntil([this] { return !m_ctrl->IsPlaying(); });
        PumpPending();
        return stopped;
    }

    CWnd m_host;
    CMorvaneCtrl* m_ctrl = nullptr;
    CComPtr<CEventSink> m_sink;
    std::mutex m_lock;
    std::vector<FrameEvent> m_events;
    std::function<void(long flag, long frame)> m_onFrame;
};

} // namespace playtest
