// The control object in the test program: what construction reads from the registry, the current folder
// and the predefined texts, what destruction writes back, its window life, and its simple properties.
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "control/CMorvane_Wrapper.h"
#include "dicomlib/CLangFile.h"
#include "measure/CDrawManager.h"
#include "platform/com/comptr.h"
#include "platform/com/event_sink.h"
#include "platform/com/oleidl.h"
#include "platform/ui/winuser.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"
#include "tests/control/MorvaneCtrlFixture.h"
#include "tests/support/ui_test_support.h"
#include "tools/ViewerTable.h"

namespace {

using MorvaneCtrlLife = MorvaneCtrlFixture;

// A control made and released (the last release deletes it).
void MakeAndRelease() {
    CMorvaneCtrl* ctrl = new CMorvaneCtrl;
    ctrl->Release();
}

// Each row stores at most one value and gets its own registry folder and module run, because the
// modes are read only by the first control of a run. The other columns must stay at their
// defaults: "Mesure Size" 20 changes measure alone and leaves 26, 8, 16, dependent 1 and mode 2.
TEST_F(MorvaneCtrlLife, RegistryValuesAndTheirDefaults) {
    struct Row {
        const char* value;
        int stored; // -1: no value stored
        int measure, text, sheetMeasure, sheetText, dependent, appMode;
    };
    const Row rows[] = {
        {nullptr, -1, 16, 26, 8, 16, 1, 2},       {"ModeApp", 10, 16, 26, 8, 16, 1, 1},
        {"ModeApp", 3, 16, 26, 8, 16, 1, 3},      {"Mode Dependant", 0, 16, 26, 8, 16, 0, 2},
        {"Mesure Size", 20, 20, 26, 8, 16, 1, 2}, {"Planche Texte Size", 12, 16, 26, 8, 12, 1, 2},
    };
    for (const Row& r : rows) {
        TempDir registry;
        registry.RelocatePlatformFolders();
        if (r.value)
            WriteGeneral(r.value, r.stored,
                         std::string(r.value) == "ModeApp" ? "Windows and Screens" : nullptr);
        // The value has to be stored before this point, since the control made next reads it while
        // it is constructed.
        MorvaneModuleStart();
        CMorvaneCtrl* ctrl = new CMorvaneCtrl;
        const ControlSharedState& s = Shared();
        const char* what = r.value ? r.value : "no value";
        EXPECT_EQ(s.m_sizes.measure, r.measure) << what;
        EXPECT_EQ(s.m_sizes.text, r.text) << what;
        EXPECT_EQ(s.m_sizes.sheetMeasure, r.sheetMeasure) << what;
        EXPECT_EQ(s.m_sizes.sheetText, r.sheetText) << what;
        EXPECT_EQ(s.m_dependentMode, r.dependent) << what;
        EXPECT_EQ(s.m_appMode, r.appMode) << what;
        EXPECT_EQ(ctrl->GetMultiMod(), r.dependent) << what;
        ctrl->Release();
        MorvaneModuleEnd();
    }
}

// The first control finds nothing stored, which fixes the modes at 1 and 2 for the rest of the
// module run. The second control ignores the stored modes but picks up the new text size.
TEST_F(MorvaneCtrlLife, ModesAreReadOnceSizesAtEveryConstructionAndWrittenBackAtDestruction) {
    MorvaneModuleStart();
    MakeAndRelease();
    // These writes come after the first control is gone. Its destruction stores the current sizes,
    // so a 30 written earlier would be overwritten before the second control could read it.
    WriteGeneral("Mode Dependant", 0);
    WriteGeneral("ModeApp", 1, "Windows and Screens");
    WriteGeneral("Texte Size", 30);
    CMorvaneCtrl* ctrl = new CMorvaneCtrl;
    EXPECT_EQ(Shared().m_dependentMode, 1) << "read by the first control only";
    EXPECT_EQ(Shared().m_appMode, 2);
    EXPECT_EQ(Shared().m_sizes.text, 30);
    // Four different numbers show that each size goes to its own registry value; two equal ones
    // would hide a swap.
    Shared().m_sizes = {11, 12, 13, 14};
    ctrl->Release();
    EXPECT_EQ(ReadGeneral("Mesure Size"), 11);
    EXPECT_EQ(ReadGeneral("Texte Size"), 12);
    EXPECT_EQ(ReadGeneral("Planche Mesure Size"), 13);
    EXPECT_EQ(ReadGeneral("Planche Texte Size"), 14);
}

TEST_F(MorvaneCtrlLife, PredefinedTextsAreReadOnceOrTheFileIsCreatedEmpty) {
    MorvaneModuleStart();
    MakeAndRelease();
    EXPECT_TRUE(std::filesystem::exists(m_temp / "extra/PredefTextAnnot.txt"));
    EXPECT_TRUE(GetMorvaneModule()->m_predefinedTexts.empty());
    // Ending the module drops the "already read" state, so the next start reads the file written
    // below instead of keeping the empty list.
    MorvaneModuleEnd();

    // The lines end once with CR LF and once with LF, and both endings must be stripped. The byte
    // E9 is a single-byte accented letter that must come through unchanged, and the 700 characters
    // exceed the 500 limit checked below.
    m_temp.Write("extra/PredefTextAnnot.txt", "Fracture\r\nL\xe9sion\n" + std::string(700, 'x') + "\n");
    MorvaneModuleStart();
    MakeAndRelease();
    const auto& texts = GetMorvaneModule()->m_predefinedTexts;
    // The exact count is left open because the long line yields several pieces. The assertion
    // stops the test here if the three entries indexed below do not exist.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_STREQ(texts[0], "Fracture");
    EXPECT_STREQ(texts[1], "L\xe9sion");
    EXPECT_LT(texts[2].GetLength(), 500) << "a long line is cut into pieces, never overflowing";
    // The count is copied because texts refers to the module's live list; comparing its size after
    // the next control with itself would prove nothing.
    const std::size_t count = texts.size();
    MakeAndRelease();
    EXPECT_EQ(GetMorvaneModule()->m_predefinedTexts.size(), count) << "read by the first control only";
}

TEST_F(MorvaneCtrlLife, WorkingFolderAndDriveRoots) {
    struct Row {
        const char* path;
        BOOL root;
    };
    // Only a letter and colon, alone or with one backslash, counts as a root. A second backslash,
    // a forward slash, a missing colon, a server name, an empty path and null are all refused.
    const Row rows[] = {{"D:", TRUE},  {"D:\\", TRUE}, {"D:\\X", FALSE}, {"D:\\\\", FALSE},
                        {"D", FALSE},  {"", FALSE},    {nullptr, FALSE}, {"\\\\server\\", FALSE},
                        {"Z:/", FALSE}};
    for (const Row& r : rows)
        EXPECT_EQ(CMorvaneCtrl::IsDriveRoot(r.path), r.root) << (r.path ? r.path : "(null)");

    MorvaneModuleStart();
    MakeAndRelease();
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    EXPECT_STREQ(Shared().m_workingFolder, current) << "a folder below a root gets nothing appended";
}

TEST_F(MorvaneCtrlLife, SimplePropertiesAndTheirStartValues) {
    MorvaneModuleStart();
    CMorvaneCtrl* ctrl = new CMorvaneCtrl;
    EXPECT_EQ(ctrl->GetControlStat(), 1) << "0 would make the host free a dataset it still holds";
    EXPECT_EQ(ctrl->GetIndexDcmdataCour(), 0);
    EXPECT_EQ(ctrl->GetIndexCxImage(), 0);
    // Both getters still answer 0 after 5 and 6 are set; what can be observed afterwards is that
    // the control counts as modified.
    ctrl->SetIndexDcmdataCour(5);
    ctrl->SetIndexCxImage(6);
    EXPECT_EQ(ctrl->GetIndexDcmdataCour(), 0);
    EXPECT_EQ(ctrl->GetIndexCxImage(), 0);
    EXPECT_TRUE(ctrl->IsModified());
    EXPECT_EQ(ctrl->GetDcmData(), 0);

    // The next two setters write to the state shared by the controls, not to this object alone, so
    // the checks look there.
    ctrl->SetVarFromContener(3);
    EXPECT_EQ(Shared().m_containerValue, 3);
    ctrl->SetMultiMod(0);
    EXPECT_EQ(Shared().m_dependentMode, 0);
    EXPECT_FALSE(ctrl->IsDependentMode());

    // A path longer than its field is cut to the field, terminator included.
    const std::string longPath(5000, 'p');
    ctrl->SetCurrentPath(longPath.c_str());
    EXPECT_EQ(std::strlen(ctrl->GetState().m_path), ControlState::kPathChars - 1u);
    // An empty path is not returned as empty: the getter answers the text NOPATH. The returned
    // BSTR belongs to the caller, who frees it.
    ctrl->SetCurrentPath("");
    BSTR path = ctrl->GetCurrentPath();
    EXPECT_EQ(com::Cp1252FromBstr(path), "NOPATH");
    SysFreeString(path);
    ctrl->Release();
}

TEST_F(MorvaneCtrlLife, TheWindowJoinsTheViewerTableWithAnEmptyFrameScrollBar) {
    MorvaneModuleStart();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr));
    CMorvaneCtrl* ctrl = new CMorvaneCtrl;
    HWND hwnd = nullptr;
    const RECT rect{0, 0, 200, 150};
    ASSERT_EQ(ctrl->CreateControlWindow(host.m_hWnd, &rect, 7, WS_VISIBLE, &hwnd), S_OK);
    EXPECT_NE(::GetWindowLongA(hwnd, GWL_STYLE) & WS_VSCROLL, 0);
    // Both start at 0, so reading 1 and 1 proves the range was really set. Equal ends mean the bar
    // is visible with nothing to scroll.
    int low = 0, high = 0;
    ::GetScrollRange(hwnd, SB_VERT, &low, &high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 1);
    EXPECT_GE(GetViewerTable().Find(ctrl), 0);
    EXPECT_EQ(Shared().m_lastCreated, ctrl);
    // The window takes text and files dragged onto it, and nothing else; a source hears no effect of a drop.
    struct Row {
        const char* text;
        std::vector<std::string> files;
        bool entered;
    };
    // Text alone and a file alone are each accepted on entry, while a drag carrying neither is
    // refused. The drop result stays false even for the accepted rows.
    const Row rows[] = {{"C:\\disc\\IM1|1.2.3|1.2|1.1|DOE|0", {}, true},
                        {"", {"/disc/DICOM/IM1"}, true},
                        {"", {}, false}};
    for (const Row& r : rows) {
        const uitest::DragResult result = uitest::DragAndDrop(hwnd, POINT{20, 20}, r.text, r.files);
        EXPECT_EQ(result.entered, r.entered) << r.text;
        EXPECT_FALSE(result.dropped) << r.text;
    }
    // ChangeParent refuses a handle that names no window.
    ctrl->ChangeParent(0x7fff1234);
    EXPECT_EQ(::GetParent(hwnd), host.m_hWnd);
    CWnd other;
    ASSERT_TRUE(
        other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    ctrl->ChangeParent(reinterpret_cast<LONGLONG>(other.m_hWnd));
    EXPECT_EQ(::GetParent(hwnd), other.m_hWnd);
    // Only the window goes here. The object lives on until Release, so the table can still be
    // searched for its pointer to show that the entry is gone.
    ctrl->DestroyControlWindow();
    EXPECT_EQ(GetViewerTable().Find(ctrl), -1);
    EXPECT_EQ(RevokeDragDrop(hwnd), DRAGDROP_E_NOTREGISTERED) << "the drop target goes with the window";
    ctrl->Release();
    other.DestroyWindow();
    host.DestroyWindow();
}

} // namespace

namespace {

// Counts over the whole process and is never set back; the working folder test relies on it going
// from 0 to 1.
int s_boxes = 0;
std::string s_boxText;
// Stands in for the real message box so that no dialog waits for a click. A null text is kept as
// an empty string, because a std::string cannot be built from null.
int CountingPresenter(HWND, LPCSTR text, LPCSTR, UINT) {
    ++s_boxes;
    s_boxText = text ? text : "";
    return IDOK;
}

using MorvaneModuleStartup = MorvaneCtrlFixture;

class NoCurrentFolder : public CMorvaneApp {
protected:
    // Returning 0 characters is how GetCurrentDirectory reports failure, and the buffer is left
    // untouched.
    DWORD ReadCurrentFolder(char*, DWORD) override { return 0; }
};

// Each row in a process of its own: the module's language table is loaded once per process. The exit code
// carries the language code and whether the table was found (code * 10 + found).
TEST_F(MorvaneModuleStartup, TheFirstLineOfTheLanguageListPicksTheTable) {
    // In this style the child starts the program again and replays the test up to its own row, so
    // the fixture and the file writes below also run in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row {
        const char* list; // null: no "Language.lang"
        int code;
    };
    // Only an exact, upper-case ENG or ESP selects another table, with or without a line end;
    // everything else gives 1. For ENG the child exits with 2 * 10 + 1 = 21, and with 99 when the
    // start fails.
    const Row rows[] = {{"ENG", 2}, {"ENG\n", 2}, {"ENG\r\n", 2}, {"ESP", 3}, {"FR", 1},
                        {"", 1},    {nullptr, 1}, {"DE", 1},      {"eng", 1}};
    // The language files are only in the folder named by KXCD.
    m_temp.Write("lang/EngLang.lang", "MsgMorvane_echecCurrent#No folder\n");
    m_temp.Write("lang/EspLang.lang", "MsgMorvane_echecCurrent#Sin carpeta\n");
    m_temp.Write("lang/FrLang.lang", "MsgMorvane_echecCurrent#Pas de dossier\n");
    setenv("KXCD", winpath::FromNative(m_temp / "lang").c_str(), 1);
    for (const Row& r : rows) {
        // Removes the list left by the previous row; otherwise the row without a file would still
        // find one.
        std::filesystem::remove(m_temp / "PELLIX/Language.lang");
        if (r.list)
            m_temp.Write("PELLIX/Language.lang", r.list);
        EXPECT_EXIT(
            {
                MorvaneModuleStart();
                CMorvaneApp& app = GetMorvaneModule()->m_app;
                const BOOL started = app.InitInstance();
                const int code = started ? app.GetLanguageCode() * 10 + (gLangFile.IsLoaded() ? 1 : 0) : 99;
                // The child ran the fixture too, and _Exit skips its teardown.
                std::error_code ignored;
                std::filesystem::remove_all(m_temp.path(), ignored);
                std::_Exit(code);
            },
            ::testing::ExitedWithCode(r.code * 10 + 1), "")
            << (r.list ? r.list : "(no file)");
    }
    unsetenv("KXCD");
}

TEST_F(MorvaneModuleStartup, TheWorkingFolderFallsBackToKxcdAndWithoutEitherTheStartFails) {
    const platform::MessageBoxPresenter previous = platform::SetMessageBoxPresenter(&CountingPresenter);
    MorvaneModuleStart();
    CMorvaneApp& app = GetMorvaneModule()->m_app;
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    EXPECT_TRUE(app.InitInstance());
    EXPECT_STREQ(Shared().m_workingFolder, current);

    // A current folder that cannot be read.
    NoCurrentFolder lost;
    // The current folder is unreadable for this object, so the KXCD value is taken as it stands
    // and no message appears. Once the variable is removed, the start fails with exactly one box.
    setenv("KXCD", "Z:\\disc\\PELLIX", 1);
    EXPECT_TRUE(lost.InitInstance());
    EXPECT_STREQ(Shared().m_workingFolder, "Z:\\disc\\PELLIX");
    EXPECT_EQ(s_boxes, 0);
    unsetenv("KXCD");
    EXPECT_FALSE(lost.InitInstance());
    EXPECT_FALSE(lost.IsStarted());
    EXPECT_EQ(s_boxes, 1);
    EXPECT_EQ(s_boxText, std::string(gLangFile.GetText("MsgMorvane_echecCurrent")));
    platform::SetMessageBoxPresenter(previous);
    // The current folder belongs to the whole process, so the test leaves it at a known place.
    std::filesystem::current_path(m_temp / "PELLIX");
}

// The viewer reads each stitch-point pair once: the control sends its points (only when any is not 0) and
// takes it off the image.
TEST_F(MorvaneCtrlLife, StitchPointsAreReadBackOnceAndOnlyNonZeroPairsAreSent) {
    MorvaneModuleStart();
    CMorvaneCtrl* ctrl = new CMorvaneCtrl;
    CComPtr<CEventSink> sink;
    // Attach takes over the reference that Create returns without adding another, so the pointer's
    // own release is enough.
    sink.Attach(CEventSink::Create(DIID__DMorvaneEvents));
    std::vector<std::string> sent;
    sink->On<MorvaneEvents::SendPosPointStitching>([&](long x1, long y1, long x2, long y2) {
        sent.push_back(std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                       std::to_string(y2));
    });
    ASSERT_EQ(sink->Connect(static_cast<IDispatch*>(ctrl)), S_OK);
    EXPECT_EQ(ctrl->GetNbPoint_Stitching(), 0) << "no image, no layer";
    ctrl->GetPosPointStitching();

    CDrawManager layer;
    // The engine is given the address of a local object, so it is set back to null before the
    // control is released and the layer goes out of scope.
    ctrl->GetEngine().SetLayer(&layer);
    auto stitch = [&layer](CPoint a, CPoint b) {
        CDrawObj* o = layer.AddLine(a, b, TRUE);
        o->m_nKind = KindStitchPoints;
        return o;
    };
    stitch(CPoint(0, 0), CPoint(0, 0));
    // The fractions show that coordinates are truncated when sent: 10.9 and 20.2 arrive as 10 and
    // 20, where rounding would give 11.
    stitch(CPoint(10, 20), CPoint(300, 40))->m_pt1 = CDoublePoint(10.9, 20.2);
    layer.AddLine(CPoint(1, 1), CPoint(5, 5), TRUE);
    EXPECT_EQ(ctrl->GetNbPoint_Stitching(), 2);
    // Two pairs are waiting, so the third read finds none and must send nothing. The plain line
    // added above is not counted as a pair.
    for (int read = 0; read < 3; ++read)
        ctrl->GetPosPointStitching();
    EXPECT_EQ(ctrl->GetNbPoint_Stitching(), 0);
    EXPECT_EQ(sent, (std::vector<std::string>{"10 20 300 40"}))
        << "the pair at the origin is taken, not sent";
    int lines = 0;
    for (CDrawObj* o : layer.GetObjects())
        lines += o->m_nKind == KindLine;
    EXPECT_EQ(lines, 1) << "other annotations stay";
    ctrl->GetEngine().SetLayer(nullptr);
    sink->Disconnect();
    ctrl->Release();
}

} // namespace
