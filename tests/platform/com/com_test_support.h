#pragma once
// The test control's host side: its manifest and registry store, the wrapper and event tags made from its
// tables, a recording sink and a host window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/event_sink.h"
#include "platform/com/objbase.h"
#include "platform/com/olectl.h"
#include "platform/ui/message_hook.h"
#include "tests/platform/com/test_control_tables.h"
#include "tests/support/TempDir.h"
#include "tests/support/BuildPath.h"

namespace comtest {

// The host's view of the control, made from the same table as the control's dispatch map.
class CTestCtrlWrapper : public CWnd {
    GALDRIC_DISPATCH_WRAPPER(TESTCTRL_DISPATCH)
};

namespace Events {
GALDRIC_EVENT_TAGS(TESTCTRL_EVENTS)
}

GALDRIC_DISP_DESCRIBE(kTestMembers, TESTCTRL_DISPATCH);
GALDRIC_DISP_DESCRIBE(kTestEvents, TESTCTRL_EVENTS);

// Log lines of the platform, kept for the test to look at.
class LogCapture {
public:
    LogCapture() { m_previous = platform::SetDiagnosticSink(&Sink); }
    ~LogCapture() { platform::SetDiagnosticSink(m_previous); }
    static std::vector<std::string> Take() {
        std::lock_guard<std::mutex> guard(Lock());
        return std::exchange(Lines(), {});
    }
    static bool Contains(const std::string& part) {
        for (const std::string& line : Take())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    static void Sink(const char* line) {
        std::lock_guard<std::mutex> guard(Lock());
        Lines().push_back(line);
    }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    platform::DiagnosticSink m_previous;
};

// The manifest beside the modules (names in another case than the files), and a registry store of the
// test's own.
class ComTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_temp.RelocatePlatformFolders();
        m_manifest = std::string(COM_MODULE_DIR) + "/" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + ".manifest";
        std::ofstream out(m_manifest);
        out << "# the test control, and classes that cannot be had\n"
            << "[testctl_r.OCX]\nclsid = " << com::GuidToString(CLSID_TestCtrl)
            << "\nprogid=" TESTCTRL_PROGID "\n\n"
            << "[testctl_r.ocx]\nCLSID=" << com::GuidToString(CLSID_NotServed) << "\n"
            << "[NoSuchModule.ocx]\nclsid=" << kMissingModule << "\nprogid=GALDRIC.Missing.1\n"
            << "[noexports.ocx]\nclsid=" << kNoExports << "\n"
            << "[../outside.ocx]\nclsid=" << kOutside << "\n";
        out.close();
        setenv("PLATFORM_MANIFEST", m_manifest.c_str(), 1);
    }
    void TearDown() override {
        CoFreeUnusedLibraries();
        unsetenv("PLATFORM_MANIFEST");
        std::remove(m_manifest.c_str());
    }

    static constexpr const char* kMissingModule = "{11111111-2222-3333-4444-555555555555}";
    static constexpr const char* kNoExports = "{11111111-2222-3333-4444-555555555556}";
    static constexpr const char* kOutside = "{11111111-2222-3333-4444-555555555557}";
    static constexpr const char* kUnknown = "{11111111-2222-3333-4444-555555555558}";

    TempDir m_temp;
    std::string m_manifest;
};

// A top-level window on the calling thread for controls to live in.
inline HWND MakeHost(CWnd& host, int width = 400, int height = 300) {
    host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, width, height, nullptr,
                  nullptr);
    return host.m_hWnd;
}

// A sink that records the events it receives as text rows.
struct Recorder {
    explicit Recorder(IUnknown* control) {
        sink.Attach(CEventSink::Create(DIID_TestCtrlEvents));
        auto mouse = [this](const char* name) {
            return [this, name](SHORT button, SHORT shift, LONG x, LONG y) {
                Add(std::string(name) + " " + std::to_string(button) + " " + std::to_string(shift) + " " +
                    std::to_string(x) + " " + std::to_string(y));
            };
        };
        sink->On<Events::MouseDown>(mouse("MouseDown"));
        sink->On<Events::MouseUp>(mouse("MouseUp"));
        sink->On<Events::MouseMove>(mouse("MouseMove"));
        sink->On<Events::Click>([this] { Add("Click"); });
        sink->On<Events::DblClick>([this] { Add("DblClick"); });
        sink->On<Events::AddressSeen>([this](LONGLONG a) { Add("AddressSeen " + std::to_string(a)); });
        connected = sink->Connect(control);
    }
    ~Recorder() {
        if (SUCCEEDED(connected))
            sink->Disconnect();
    }
    void Add(const std::string& row) {
        std::lock_guard<std::mutex> guard(lock);
        rows.push_back(row);
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> guard(lock);
        return std::exchange(rows, {});
    }

    CComPtr<CEventSink> sink;
    HRESULT connected = E_FAIL;
    std::mutex lock;
    std::vector<std::string> rows;
};

} // namespace comtest
