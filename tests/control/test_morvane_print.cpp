// A control as a print page's cell: its print records re-keyed and deleted by the page commands, the print
// scale, cut, copy and paste by menu and middle button, each told to the host; and the hand-over of the shown
// image to a stand-in for the print program (windows of this process bearing its titles, which record the
// registered messages and read "param").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "measure/CAnnotManager.h"
#include "platform/ui/commdlg.h"
#include "platform/win32/codepage.h"
#include "tests/control/PrintFixture.h"
#include "tests/support/OutputTargets.h"
#include "tests/support/ui_test_support.h"

namespace playtest {
namespace {

using Strings = std::vector<std::string>;

class MorvanePrint : public PrintFixture {
protected:
    void TearDown() override {
        for (auto& window : m_standIns)
            window->DestroyWindow();
        m_standIns.clear();
        PrintFixture::TearDown();
    }
    HWND Hwnd() const { return m_ctrl->m_hWnd; }
    static std::string SampleCt() {
        return winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P1/ST1/SE1/IM1");
    }
    void Show(const std::string& path) {
        ASSERT_EQ(m_ctrl->BuildBitmapFromFile(path.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
        PumpPending();
        m_texts.clear();
    }
    void Command(UINT id) {
        ::SendMessageA(Hwnd(), WM_COMMAND, id, 0);
        PumpPending();
    }
    static CAnnotManager& Store() { return GetMorvaneModule()->m_annotManager; }
    static void AddRecord(const std::string& key) {
        const int zoom[2] = {0, 0};
        ASSERT_NE(Store().Add(nullptr, key.c_str(), "1.2.3", 0, 0, -1, "LTRB", 0, zoom), nullptr) << key;
    }
    static Strings Keys() {
        Strings keys;
        for (CHistoric* r = Store().GetFirst(); r; r = Store().GetNext())
            keys.insert(keys.begin(), r->m_szKey.c_str()); // the store keeps the newest first
        return keys;
    }
    // A stand-in window of this process bearing a title.
    HWND OpenStandIn(const char* title, bool visible = true) {
        auto window = std::make_unique<CWnd>();
        EXPECT_TRUE(window->CreateEx(0, AfxRegisterWndClass(0), title,
                                     WS_OVERLAPPED | (visible ? WS_VISIBLE : 0), 400, 0, 50, 50, nullptr,
                                     nullptr));
        m_standIns.push_back(std::move(window));
        return m_standIns.back()->m_hWnd;
    }
    // The page events since the last call (the press's focus and mouse events left out).
    Strings PageEvents() {
        Strings rows;
        for (const std::string& e : CountedEvents())
            if (e.rfind("sendEven", 0) == 0)
                rows.push_back(e);
        return rows;
    }
    std::filesystem::path Param() const { return std::filesystem::path(m_temp / "PELLIX") / "param"; }
    std::string ReadParam() const {
        std::ifstream in(Param(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::vector<std::unique_ptr<CWnd>> m_standIns;
};

// ---- page operations

TEST_F(MorvanePrint, AShiftReKeysTheLaterCellsOfThePage) {
    const std::string k = "DOE^JOHN|1.2|1.2.3|1.2.3.4";
    struct Row {
        std::string before;
        std::string after;
    };
    const Row rows[] = {
        {"WINPRINT|2|3|" + k, "WINPRINT|2|2|" + k},
        {"WINPRINT|3|1|" + k, "WINPRINT|3|0|" + k},
        {"WINPRINT|2|1|" + k, "WINPRINT|2|1|" + k},
        {"WINPRINT|1|5|" + k, "WINPRINT|1|5|" + k},
        // The first cell of a later page goes to the last cell of the page before.
        {"WINPRINT|3|0|" + k + ".9", "WINPRINT|2|3|" + k + ".9"},
        {"WINPRINT|4|0|" + k + ".8", "WINPRINT|3|1|" + k + ".8"},
        // Not a print key of three fields, or a screen record: left alone.
        {"WINPRINT|9|" + k.substr(0, 8), "WINPRINT|9|" + k.substr(0, 8)},
        {k, k},
    };
    for (const Row& r : rows)
        AddRecord(r.before);
    m_ctrl->SetWinPrint(TRUE);
    m_ctrl->SetVarFromContener(2);
    m_ctrl->SetIndexCurrent(1);
    m_texts.clear();
    Command(CMorvaneCtrl::kCmdShiftImages);
    Strings expected;
    for (const Row& r : rows)
        expected.push_back(r.after);
    EXPECT_EQ(Keys(), expected);
    EXPECT_EQ(CountedEvents(),
              (Strings{"SetNbrOcxInPlanche x2", "SendEvenDecalPlanche 1", "SetCurrentPageNbr"}));
    // Outside print-window mode nothing moves.
    m_ctrl->SetWinPrint(FALSE);
    Command(CMorvaneCtrl::kCmdShiftImages);
    EXPECT_EQ(Keys(), expected);
    EXPECT_TRUE(CountedEvents().empty());
}

// A shift never leaves two records on one cell, whatever cells of the pages were emptied before.
TEST_F(MorvanePrint, AShiftLeavesAtMostOneRecordPerCell) {
    const std::string k = "DOE^JOHN|1.2|1.2.3|1.2.3.";
    struct Row {
        const char* name;
        int page, index; // the cell shifted into
        std::vector<std::pair<int, int>> before;
        std::vector<std::pair<int, int>> after;
    };
    const Row rows[] = {
        {"into the emptied last cell of page 2 (cells 0 to 4 filled, 5 emptied), page 3 holding two",
         2,
         5,
         {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 0}, {3, 1}},
         {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 0}}},
        {"from an earlier page, page 2's last cell emptied",
         1,
         4,
         {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 5}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 0}, {3, 1}},
         {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 0}}},
        {"a shift asked on a cell that still holds a record, the last of its page",
         2,
         3,
         {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}},
         {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Store().RemoveAll();
        for (std::size_t i = 0; i < r.before.size(); ++i)
            AddRecord("WINPRINT|" + std::to_string(r.before[i].first) + "|" +
                      std::to_string(r.before[i].second) + "|" + k + std::to_string(i));
        m_ctrl->SetWinPrint(TRUE);
        m_ctrl->SetVarFromContener(r.page);
        m_ctrl->SetIndexCurrent(r.index);
        Command(CMorvaneCtrl::kCmdShiftImages);
        std::vector<std::pair<int, int>> cells;
        for (const std::string& key : Keys())
            cells.emplace_back(std::stoi(key.substr(9)), std::stoi(key.substr(key.find('|', 9) + 1)));
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(cells, r.after);
        CountedEvents();
    }
}

TEST_F(MorvanePrint, DeletingAnImageClearsTheCellAndTellsTheHost) {
    struct Row {
        const char* name;
        bool printWindow;
        bool booklet;
        bool withRecord;
        Strings events;
    };
    const Row rows[] = {
        {"a print cell with its record", true, false, true, {"SetCurrentPageNbr", "sendEvenClear 1"}},
        {"a print cell without one", true, false, false, {"SetCurrentPageNbr", "sendEvenClear 1"}},
        {"a booklet cell",
         true,
         true,
         true,
         {"SetCurrentPageNbr", "sendEvenClear 1", "SendEvenDeleteImage 1"}},
        {"outside print-window mode, booklet", false, true, true, {"SendEvenDeleteImage 1"}},
        {"outside print-window mode", false, false, true, {}},
    };
    for (const Row& r : rows) {
        Store().RemoveAll();
        m_ctrl->SetWinPrint(r.printWindow ? TRUE : FALSE);
        m_ctrl->SetVarFromContener(3);
        m_ctrl->SetIndexCurrent(1);
        m_ctrl->SetLivret(r.booklet ? TRUE : FALSE);
        m_ctrl->ClearBitmap();
        Show(SampleCt());
        if (!r.withRecord)
            m_ctrl->SetVarFromContener(4); // the host turned to a page where the cell holds no record
        AddRecord("WINPRINT|3|2|other");
        const std::size_t before = Store().GetCount();
        Command(CMorvaneCtrl::kCmdDeletePrintImage);
        EXPECT_EQ(CountedEvents(), r.events) << r.name;
        EXPECT_EQ(m_ctrl->IsImageLoaded(), !r.printWindow) << r.name;
        // Only the cell's own record goes.
        EXPECT_EQ(Store().GetCount(), before - (r.printWindow && r.withRecord ? 1 : 0)) << r.name;
        EXPECT_NE(Store().Find("WINPRINT|3|2|other"), nullptr) << r.name;
    }
    m_ctrl->SetLivret(FALSE);
}

// The booklet mode and the print layout's windows are each cell's own: set through the dispatch map on
// another control of the page, they leave this cell's delete and its print-scale popup as they were.
TEST_F(MorvanePrint, BookletAndPrintWindowsBelongToTheControlTheyAreSetOn) {
    CMorvaneCtrl* other = new CMorvaneCtrl;
    const RECT rect{256, 0, 320, 64};
    HWND otherHwnd = nullptr;
    ASSERT_EQ(other->CreateControlWindow(m_host.m_hWnd, &rect, 2, WS_VISIBLE, &otherHwnd), S_OK);
    for (DISPID id : {DISPID(190) /* SetLivret */, DISPID(139) /* SetPrintWindows */}) {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_BOOL;
        arg.boolVal = VARIANT_TRUE;
        DISPPARAMS params{&arg, nullptr, 1, 0};
        EXPECT_EQ(static_cast<IDispatch*>(other)->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                                                         nullptr, nullptr),
                  S_OK)
            << id;
    }
    Show(SampleCt());
    m_ctrl->SetWinPrint(TRUE);
    m_ctrl->SetVarFromContener(3);
    m_ctrl->SetIndexCurrent(1);
    m_ctrl->SetPrintReelSize(100);
    m_ctrl->GetEngine().SetZoomFromPrintPercent(TRUE); // as the host's zoom to a print percentage leaves it
    m_texts.clear();
    const auto choice = uitest::ChooseFromNextMenu({"Echelle de l'impression", "200 %"});
    uitest::MousePress(Hwnd(), {100, 100}, uitest::Button::Right);
    uitest::MouseRelease(Hwnd(), {100, 100}, uitest::Button::Right);
    PumpPending();
    EXPECT_TRUE(choice->chosen) << "the print-scale popup is offered";
    Strings scales;
    for (const std::string& e : CountedEvents())
        if (e.rfind("SendEventPrintReelSize", 0) == 0)
            scales.push_back(e);
    EXPECT_EQ(scales, Strings{"SendEventPrintReelSize 1 200"});
    Command(CMorvaneCtrl::kCmdDeletePrintImage);
    EXPECT_EQ(CountedEvents(), (Strings{"SetCurrentPageNbr", "sendEvenClear 1"})) << "no booklet event";
    other->DestroyControlWindow();
    other->Release();
}

TEST_F(MorvanePrint, ThePrintScaleChosenTwiceReturnsToAutomatic) {
    Show(SampleCt());
    m_ctrl->SetWinPrint(TRUE);
    m_ctrl->SetIndexCurrent(2);
    struct Row {
        UINT id;
        const char* event;
        int scale;
    };
    const Row rows[] = {
        {32823, "SendEventPrintReelSize 2 200", 200}, {32823, "SendEventPrintReelSize 2 0", 0},
        {32832, "SendEventPrintReelSize 2 400", 400}, {32813, "SendEventPrintReelSize 2 100", 100},
        {32822, "SendEventPrintReelSize 2 0", 0},     {32831, "SendEventPrintReelSize 2 10", 10},
        {32834, "SendEventPrintReelSize 2 0", 0},
    };
    for (const Row& r : rows) {
        Command(r.id);
        EXPECT_EQ(CountedEvents(), Strings{r.event}) << r.id;
        EXPECT_EQ(m_ctrl->GetEngine().GetPrintPercent(), r.scale) << r.id;
    }
    m_ctrl->SetWinPrint(FALSE);
    Command(32823);
    EXPECT_TRUE(CountedEvents().empty());
}

TEST_F(MorvanePrint, ACutImageIsPastedOnceACopiedOneAnyNumberOfTimes) {
    m_ctrl->SetWinPrint(TRUE);
    m_ctrl->SetIndexCurrent(4);
    const auto nothingToPaste = [this] { return m_ctrl->GetContextMenuCase().nothingToPaste; };
    EXPECT_TRUE(nothingToPaste());
    struct Row {
        UINT id;
        Strings events;
        bool nothingToPasteAfter;
    };
    const Row rows[] = {
        {CMorvaneCtrl::kCmdCopy, {"sendEvenDeplacer 0", "sendEvenCopier 4"}, false},
        {CMorvaneCtrl::kCmdPaste, {"sendEvenDeplacer 0", "sendEvenColler 4"}, false},
        {CMorvaneCtrl::kCmdPaste, {"sendEvenDeplacer 0", "sendEvenColler 4"}, false},
        {CMorvaneCtrl::kCmdCut, {"sendEvenDeplacer 0", "sendEvenCouper 4"}, false},
        {CMorvaneCtrl::kCmdPaste, {"sendEvenDeplacer 0", "sendEvenColler 4"}, true},
    };
    for (const Row& r : rows) {
        Command(r.id);
        EXPECT_EQ(CountedEvents(), r.events) << r.id;
        EXPECT_EQ(nothingToPaste(), r.nothingToPasteAfter) << r.id;
    }
    // The middle button: a cut where it goes down, a paste where it comes up.
    uitest::MousePress(Hwnd(), {50, 50}, uitest::Button::Middle);
    PumpPending();
    EXPECT_EQ(GetMorvaneModule()->m_printLayout.m_middleButtonMove.load(), 1);
    uitest::MouseRelease(Hwnd(), {60, 60}, uitest::Button::Middle);
    EXPECT_EQ(PageEvents(),
              (Strings{"sendEvenDeplacer 1", "sendEvenCouper 4", "sendEvenDeplacer 1", "sendEvenColler 4"}));
    EXPECT_EQ(GetMorvaneModule()->m_printLayout.m_middleButtonMove.load(), 0);
    EXPECT_TRUE(nothingToPaste());
    // Outside print-window mode the middle button tells nothing.
    m_ctrl->SetWinPrint(FALSE);
    uitest::MousePress(Hwnd(), {50, 50}, uitest::Button::Middle);
    uitest::MouseRelease(Hwnd(), {50, 50}, uitest::Button::Middle);
    EXPECT_TRUE(PageEvents().empty());
}

TEST_F(MorvanePrint, ASeriesTurnsDependentOnceUntilTheListIsEmptied) {
    m_ctrl->SetWinPrint(TRUE);
    AddRecord("WINPRINT|1|0|a");
    const auto orientation = [] { return std::string(Store().Find("WINPRINT|1|0|a")->m_szOrientation); };
    m_ctrl->SetSerieEtat4PrintFromIndepToDep("1.2.3", "RTLB");
    EXPECT_EQ(orientation(), "RTLB");
    m_ctrl->SetSerieEtat4PrintFromIndepToDep("1.2.3", "LBRT");
    EXPECT_EQ(orientation(), "RTLB");
    m_ctrl->DeleteAllFromListe();
    m_ctrl->SetSerieEtat4PrintFromIndepToDep("1.2.3", "LBRT");
    EXPECT_EQ(orientation(), "LBRT");
}

TEST_F(MorvanePrint, AMovedImageTakesItsMeasurementsToTheNewCell) {
    m_ctrl->SetWinPrint(TRUE);
    m_ctrl->SetVarFromContener(2);
    m_ctrl->SetIndexCurrent(3);
    Show(SampleCt());
    const std::string key = m_ctrl->GetState().m_imageStateKey;
    ASSERT_EQ(key.rfind("WINPRINT|2|3|", 0), 0u) << key;
    const std::string base = key.substr(std::string("WINPRINT|2|3|").size());
    // The zoom of a print image is stored only when the image is selected.
    m_ctrl->ZoomIn();
    const int sentinel[2] = {-7, -7};
    Store().SetZoom(key.c_str(), sentinel);
    int zoom[2] = {0, 0};
    m_ctrl->SetImgZoom4PrintSelected();
    Store().GetZoom(key.c_str(), zoom);
    EXPECT_EQ(zoom[0], -7);
    EXPECT_EQ(zoom[1], -7);
    m_ctrl->SetPrintSelectedStat(TRUE);
    EXPECT_TRUE(m_ctrl->GetPrintSelectedStat());
    m_ctrl->SetImgZoom4PrintSelected();
    Store().GetZoom(key.c_str(), zoom);
    EXPECT_EQ(zoom[0], m_ctrl->GetEngine().GetCoarseSteps());
    EXPECT_EQ(zoom[1], m_ctrl->GetEngine().GetFineSteps());
    EXPECT_NE(zoom[0] + zoom[1], 0);
    m_ctrl->ChangeNumPageAndIndex4Mesure(SampleCt().c_str(), 2, 5, 3, 0);
    EXPECT_EQ(Store().Find(key.c_str()), nullptr);
    EXPECT_NE(Store().Find(("WINPRINT|5|0|" + base).c_str()), nullptr);
    // No record under the old key, or no file: nothing changes.
    const std::size_t count = Store().GetCount();
    m_ctrl->ChangeNumPageAndIndex4Mesure(SampleCt().c_str(), 2, 7, 3, 1);
    m_ctrl->ChangeNumPageAndIndex4Mesure("Z:\\no\\such\\file", 5, 7, 0, 1);
    EXPECT_EQ(Store().GetCount(), count);
    EXPECT_NE(Store().Find(("WINPRINT|5|0|" + base).c_str()), nullptr);
}

// ---- the hand-over to the print program

// A name of odd length is stored with its padding blank ("DOE^JON "); the moved image is found under the key
// its cell made, which drops that blank, and takes its measurements along.
TEST_F(MorvanePrint, AMovedImageWithAPaddedNameTakesItsMeasurements) {
    ImageShape shape;
    shape.rows = shape.columns = 16;
    shape.pixels = std::string(16 * 16, char(90));
    shape.before = [](DicomBytes& d) {
        d.Text(0x0008, 0x0060, "CS", "CT");
        d.Text(0x0010, 0x0010, "PN", "DOE^JON");
        d.Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.10.5417.97", '\0');
        d.Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.10.5417.97.1", '\0');
    };
    std::ofstream(m_temp / "padded.dcm", std::ios::binary) << ImageFile(shape);
    const std::string path = winpath::FromNative(m_temp / "padded.dcm");
    m_ctrl->SetWinPrint(TRUE);
    m_ctrl->SetVarFromContener(2);
    m_ctrl->SetIndexCurrent(3);
    Show(path);
    const std::string key = m_ctrl->GetState().m_imageStateKey;
    ASSERT_EQ(key.rfind("WINPRINT|2|3|DOE^JON|", 0), 0u) << key;
    ASSERT_NE(Store().Find(key.c_str()), nullptr);
    m_ctrl->ChangeNumPageAndIndex4Mesure(path.c_str(), 2, 5, 3, 0);
    EXPECT_EQ(Store().Find(key.c_str()), nullptr);
    EXPECT_NE(Store().Find(("WINPRINT|5|0|" + key.substr(std::string("WINPRINT|2|3|").size())).c_str()), nullptr);
}

// "Exporter JPG" writes the frame shown where the person chose; a file that cannot be written there is
// said with the cannot-open message, never left as if it had been made.
std::string g_jpegTarget;
TEST_F(MorvanePrint, ExportingAJpegSaysAFileThatCannotBeWritten) {
    Show(SampleCt());
    const platform::FileDialogPresenter previous = platform::SetFileDialogPresenter(
        [](const platform::FileDialogRequest&, platform::FileDialogAnswer& answer) {
            answer.paths = {g_jpegTarget};
            return true;
        });
    const std::filesystem::path written = std::filesystem::path(m_temp / "out.jpg");
    const std::filesystem::path nowhere = std::filesystem::path(m_temp / "no") / "such" / "out.jpg";
    for (const std::filesystem::path& target : {written, nowhere}) {
        SCOPED_TRACE(target.string());
        Boxes().clear();
        g_jpegTarget = target.string();
        Command(CMorvaneCtrl::kCmdExportJpeg);
        const bool made = target == written;
        EXPECT_EQ(std::filesystem::exists(target), made);
        EXPECT_EQ(Boxes().empty(), made);
        if (!made) {
            EXPECT_EQ(Boxes().back().rfind(
                          Cp1252ToUtf8(gLangFile.GetText("MsgQD_MorvaneCtrl_CantopenFile").GetString()), 0),
                      0u)
                << Boxes().back();
        }
    }
    platform::SetFileDialogPresenter(previous);
}

TEST_F(MorvanePrint, TheFullHandOverWritesParamAndTellsThisProcessOnly) {
    Show(SampleCt());
    m_ctrl->SetIndexCurrent(3);
    std::ofstream(Param()) << "older";
    const UINT dicomPrint = ::RegisterWindowMessageA("DICOMPRINT");
    // No print program: nothing written, nothing sent, the older file stays.
    {
        const HWND other = OpenStandIn("KX Printer - Tarvino 2009"); // one blank: not its title
        uitest::MessageRecorder recorder;
        recorder.Watch(other);
        m_ctrl->AddImageForPrint();
        PumpPending();
        EXPECT_EQ(ReadParam(), "older");
        for (const platform::MessageRecord& r : recorder.Take())
            EXPECT_NE(r.message, dicomPrint);
    }
    const HWND program = OpenStandIn("KX Printer  - Tarvino 2009");
    uitest::MessageRecorder recorder;
    recorder.Watch(program);
    m_ctrl->AddImageForPrint();
    PumpPending();
    const ControlState& s = m_ctrl->GetState();
    const std::string expected = std::string("1|") + s.m_path + "|" + s.m_sopUid + "|" + s.m_seriesUid + "|" +
                                 s.m_studyUid + "|" + s.m_patientName + "|1|40|400|0|0|0|1|LTRB";
    EXPECT_EQ(ReadParam(), expected);
    int received = 0;
    for (const platform::MessageRecord& r : recorder.Take())
        if (r.message == dicomPrint) {
            ++received;
            EXPECT_TRUE(r.sent);
            EXPECT_EQ(r.lParam, 3);
            EXPECT_STREQ(reinterpret_cast<const char*>(r.wParam), s.m_path);
        }
    EXPECT_EQ(received, 1);
    // The broadcast command alone: even without an image, and without "param".
    m_ctrl->ClearBitmap();
    std::filesystem::remove(Param());
    Command(CMorvaneCtrl::kCmdBroadcastPrint);
    received = 0;
    for (const platform::MessageRecord& r : recorder.Take())
        received += r.message == dicomPrint;
    EXPECT_EQ(received, 1);
    EXPECT_FALSE(std::filesystem::exists(Param()));
}

TEST_F(MorvanePrint, TheInsertKeyHandsTheImageToAVisiblePrintPage) {
    Show(SampleCt());
    const UINT loadToPrint = ::RegisterWindowMessageA("Load Image To Print Interface");
    const auto press = [this] {
        ::SetFocus(Hwnd());
        uitest::KeyPress(Hwnd(), VK_INSERT);
        PumpPending();
    };
    // A hidden print page: only the paste is blocked.
    GetMorvaneModule()->m_printLayout.m_nothingToPaste = 0;
    const HWND hidden = OpenStandIn(gLangFile.GetText("Msgkx_planche"), false);
    press();
    EXPECT_TRUE(m_ctrl->GetContextMenuCase().nothingToPaste);
    EXPECT_FALSE(std::filesystem::exists(Param()));
    ::DestroyWindow(hidden);
    const HWND page = OpenStandIn(gLangFile.GetText("Msgkx_planche"));
    uitest::MessageRecorder recorder;
    recorder.Watch(page);
    std::ofstream(Param()) << "an older and longer hand-over";
    press();
    EXPECT_EQ(ReadParam(), std::string(m_ctrl->GetState().m_sopUid) + "|1");
    int received = 0;
    for (const platform::MessageRecord& r : recorder.Take())
        if (r.message == loadToPrint) {
            ++received;
            EXPECT_EQ(*reinterpret_cast<const float*>(r.wParam), m_ctrl->GetZoom());
            EXPECT_EQ(r.lParam, 0);
        }
    EXPECT_EQ(received, 1);
    // "param" cannot be written (a folder holding a file stands in its place): said on the screen, nothing
    // sent.
    std::filesystem::remove(Param());
    std::filesystem::create_directories(Param());
    std::ofstream(Param() / "kept") << "x";
    press();
    received = 0;
    for (const platform::MessageRecord& r : recorder.Take())
        received += r.message == loadToPrint;
    EXPECT_EQ(received, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("param"), std::string::npos) << Boxes()[0];
    // A FIFO at its name is neither removed nor opened: refused, said with the file and the cause.
    std::filesystem::remove_all(Param());
    ASSERT_EQ(::mkfifo(Param().c_str(), 0666), 0);
    outputtest::FifoGuard guard(Param().string());
    press();
    received = 0;
    for (const platform::MessageRecord& r : recorder.Take())
        received += r.message == loadToPrint;
    EXPECT_EQ(received, 0);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1],
              Cp1252ToUtf8(static_cast<const char*>(gLangFile.GetText("MsgQD_MorvaneCtrl_CantopenFile"))) +
                  "\n" + Param().string() + "\n" +
                  Cp1252ToUtf8(static_cast<const char*>(gLangFile.GetText("MsgOutput_NotAFile"))));
    EXPECT_EQ(outputtest::NodeAt(Param().string()).type, static_cast<mode_t>(S_IFIFO));
    EXPECT_FALSE(guard.Written());
}

} // namespace
} // namespace playtest
