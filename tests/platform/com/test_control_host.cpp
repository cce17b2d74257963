// A host loads the test control module through its manifest: two controls, their properties and methods
// with every argument type, events into a sink (with a call back into the control from inside one), the
// stock mouse events from real input, then destruction and unloading.
#include "tests/platform/com/com_test_support.h"
#include "tests/support/ui_test_support.h"

namespace comtest {
namespace {

using ControlHost = ComTest;

TEST_F(ControlHost, TwoControlsFromTheManifestKeepTheirOwnStateAndCarryEveryArgumentType) {
    CWnd host;
    ASSERT_TRUE(MakeHost(host));
    CTestCtrlWrapper a, b;
    // The ProgID in another case than the manifest's; the second by its class id text.
    ASSERT_TRUE(a.CreateControl("galdric.testctrl.1", "", WS_VISIBLE, CRect(10, 20, 110, 70), &host, 101));
    ASSERT_TRUE(b.CreateControl(com::GuidToString(CLSID_TestCtrl).c_str(), "", WS_VISIBLE,
                                CRect(120, 20, 320, 170), &host, 102));
    EXPECT_EQ(com::LoadedModuleCount(), 1); // loaded once
    EXPECT_EQ(::GetDlgItem(host.m_hWnd, 101), a.m_hWnd);
    EXPECT_EQ(::GetParent(b.m_hWnd), host.m_hWnd);
    CRect placed;
    ::GetWindowRect(b.m_hWnd, &placed);
    host.ScreenToClient(&placed);
    EXPECT_EQ(placed, CRect(120, 20, 320, 170));

    a.SetCaption("Coronaire gauche \xe9");
    b.SetCaption("other");
    EXPECT_STREQ(a.GetCaption(), "Coronaire gauche \xe9");
    EXPECT_STREQ(b.GetCaption(), "other");
    a.SetZoom(2.75);
    EXPECT_EQ(a.GetZoom(), 2.75);
    EXPECT_EQ(b.GetZoom(), 1.0);
    a.SetActive(TRUE);
    EXPECT_EQ(a.GetActive(), TRUE);
    EXPECT_EQ(b.GetActive(), FALSE);
    a.SetLevel(-12);
    EXPECT_EQ(a.GetLevel(), -12);

    EXPECT_EQ(a.Add(SHORT(-3), LONG(100000)), 99997);
    EXPECT_EQ(a.Scale(0.5f, 9.0), 4.5);
    EXPECT_STREQ(a.Describe("lad", TRUE), "LAD UP");
    EXPECT_STREQ(a.Describe("lad", FALSE), "lad down");
    // An address above 4 GiB goes in and comes back whole.
    const LONGLONG address = static_cast<LONGLONG>(0x00007F12'3456'789AULL);
    a.SetAddress(address);
    EXPECT_EQ(a.GetAddress(), address);
    EXPECT_EQ(b.GetAddress(), 0);
    LONG w = 0, h = 0;
    b.GetSize(&w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    BSTR name = CString("x").AllocSysString();
    EXPECT_EQ(a.Rename(&name), TRUE);
    EXPECT_EQ(com::Cp1252FromBstr(name), "renamed x");
    SysFreeString(name);
    // Interfaces: one control calls the other; identity survives a round trip.
    IDispatch* bDispatch = nullptr;
    b.GetControlUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&bDispatch));
    b.Add(SHORT(1), LONG(1));
    EXPECT_EQ(a.CallsOf(bDispatch), b.GetCalls());
    EXPECT_EQ(b.IsSelf(static_cast<IUnknown*>(bDispatch)), TRUE);
    EXPECT_EQ(a.IsSelf(static_cast<IUnknown*>(bDispatch)), FALSE);
    IDispatch* self = a.Self();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(a.IsSelf(static_cast<IUnknown*>(self)), TRUE);
    self->Release();
    bDispatch->Release();

    a.DestroyWindow();
    b.DestroyWindow();
    EXPECT_EQ(a.m_hWnd, nullptr);
    EXPECT_EQ(::GetDlgItem(host.m_hWnd, 102), nullptr);
    EXPECT_EQ(COleControl::LiveObjects(), 0);
    host.DestroyWindow();
    CoFreeUnusedLibraries();
    EXPECT_EQ(com::LoadedModuleCount(), 0);
}

TEST_F(ControlHost, EventsReachTheSinkWithTheirArgumentsAndMayCallTheControlBack) {
    CWnd host;
    ASSERT_TRUE(MakeHost(host));
    CTestCtrlWrapper a;
    ASSERT_TRUE(a.CreateControl(TESTCTRL_PROGID, "", WS_VISIBLE, CRect(0, 0, 100, 100), &host, 1));
    a.SetCaption("LAD");
    a.SetZoom(1.5);
    Recorder recorder(a.GetControlUnknown());
    ASSERT_EQ(recorder.connected, S_OK);
    std::vector<std::string> seen;
    recorder.sink->On<Events::Changed>([&](LONG value, LPCSTR caption, double zoom) {
        // Re-entered from inside the event: the control is consistent and answers.
        const LONG calls = a.GetCalls();
        a.SetCaption("changed");
        seen.push_back(std::to_string(value) + " " + caption + " " + std::to_string(zoom) + " calls " +
                       std::to_string(calls));
    });
    const LONG before = a.GetCalls();
    a.Notify(7);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "7 LAD 1.500000 calls " + std::to_string(before + 1));
    EXPECT_STREQ(a.GetCaption(), "changed");

    const LONGLONG address = static_cast<LONGLONG>(0x0000'0001'0000'0010ULL);
    a.SetAddress(address);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"AddressSeen " + std::to_string(address)});

    // A second sink sees the same events; after disconnecting, the first sees none.
    Recorder second(a.GetControlUnknown());
    ASSERT_EQ(recorder.sink->Disconnect(), S_OK);
    recorder.connected = E_FAIL;
    a.SetAddress(5);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_EQ(second.Take(), std::vector<std::string>{"AddressSeen 5"});
    a.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(ControlHost, MouseInputFiresTheStockEventsInOrder) {
    CWnd host;
    ASSERT_TRUE(MakeHost(host));
    CTestCtrlWrapper a;
    ASSERT_TRUE(a.CreateControl(TESTCTRL_PROGID, "", WS_VISIBLE, CRect(10, 10, 110, 110), &host, 1));
    Recorder recorder(a.GetControlUnknown());
    uitest::PumpPending();
    recorder.Take();

    uitest::MouseClick(a.m_hWnd, POINT{5, 6});
    uitest::PumpPending();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"MouseDown 1 0 5 6", "MouseUp 1 0 5 6", "Click"}));

    uitest::MouseClick(a.m_hWnd, POINT{30, 40}, uitest::Button::Right, MK_SHIFT | MK_CONTROL);
    uitest::PumpPending();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"MouseDown 2 3 30 40", "MouseUp 2 3 30 40"}));

    uitest::MouseDoubleClick(a.m_hWnd, POINT{50, 50});
    uitest::PumpPending();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"MouseDown 1 0 50 50", "MouseUp 1 0 50 50", "Click",
                                                         "DblClick", "MouseUp 1 0 50 50"}));

    uitest::MouseMove(a.m_hWnd, POINT{20, 25}, MK_SHIFT);
    uitest::PumpPending();
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"MouseMove 0 1 20 25"});
    a.DestroyWindow();
    host.DestroyWindow();
}

// A press of any button activates the control it lands on: it takes the keyboard focus before its handler
// sees the press, as an in-place control does when the mouse activates it.
TEST_F(ControlHost, APressGivesTheControlTheFocusFirst) {
    CWnd host;
    ASSERT_TRUE(MakeHost(host));
    CTestCtrlWrapper a, b;
    ASSERT_TRUE(a.CreateControl(TESTCTRL_PROGID, "", WS_VISIBLE, CRect(10, 10, 110, 110), &host, 1));
    ASSERT_TRUE(b.CreateControl(TESTCTRL_PROGID, "", WS_VISIBLE, CRect(120, 10, 220, 110), &host, 2));
    uitest::PumpPending();
    for (const auto& [control, button] :
         {std::pair{&b, uitest::Button::Left}, std::pair{&a, uitest::Button::Right},
          std::pair{&b, uitest::Button::Middle}}) {
        uitest::MouseClick(control->m_hWnd, POINT{5, 6}, button);
        uitest::PumpPending();
        EXPECT_EQ(::GetFocus(), control->m_hWnd);
    }
    a.DestroyWindow();
    b.DestroyWindow();
    host.DestroyWindow();
}

} // namespace
} // namespace comtest
