// The window of the shown image set by the host, read back, and written to the per-image store; presets,
// inversion and the draw mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "control/HostWindowRecord.h"
#include "dicomlib/CAutoContrast.h"
#include "pixels/PixelState.h"
#include "tests/control/CommandFixture.h"

namespace commandtest {
namespace {

using MorvaneWindowing = CommandFixture;
using Strings = std::vector<std::string>;

// Without an image the window is only remembered: TRUE, the engine's cached values, nothing stored.
TEST_F(MorvaneWindowing, AppliContrastOnAnEmptyControlStoresNothing) {
    EXPECT_EQ(m_ctrl->AppliContrast(300, 1200, 0, 1), TRUE);
    EXPECT_EQ(m_ctrl->ContrastX(), 300);
    EXPECT_EQ(m_ctrl->ContrastY(), 1200);
    EXPECT_EQ(m_ctrl->GetCurWidth(), 0);
    EXPECT_EQ(m_ctrl->GetCurCenter(), 0);
    EXPECT_EQ(Store().GetCount(), 0u);
    m_ctrl->ApplyNewContrast(1000, 200);
    EXPECT_EQ(m_ctrl->ContrastX(), 200);
    EXPECT_EQ(Store().GetCount(), 0u);
    EXPECT_EQ(m_ctrl->GetInvers(), FALSE) << "no dataset: the bitmap's remembered state";
}

// Which store takes a window: the image's record, the series' screen records, the series' print records,
// or none. Two more records of the shown series, one screen and one print, tell the series stores apart.
enum Stored { kNone, kImage, kSeriesScreen, kSeriesPrint };

struct StoreCase {
    short dependent;
    bool mammo, print, printDependence, pinned;
    Stored byAppliContrast;    // the print-aware rule
    Stored byApplyNewContrast; // dependent mode and the layout alone choose the series
};

TEST_F(MorvaneWindowing, TheWindowStoreRule) {
    const StoreCase cases[] = {
        {1, false, false, false, false, kSeriesScreen, kSeriesScreen},
        {0, false, false, false, false, kImage, kImage},
        {1, true, false, false, false, kImage, kImage},
        {1, false, true, true, false, kSeriesPrint, kSeriesPrint},
        {1, false, true, false, false, kImage, kSeriesPrint},
        {0, false, true, true, false, kSeriesPrint, kImage},
        {1, false, false, false, true, kNone, kNone},
        {0, false, false, false, true, kNone, kNone},
    };
    const std::string image = PutImage("store.dcm", "CT", "40", "400");
    for (const StoreCase& c : cases) {
        for (const bool viaNew : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "dependent " << c.dependent << " mammo " << c.mammo << " print " << c.print
                         << " printDep " << c.printDependence << " pinned " << c.pinned
                         << (viaNew ? " ApplyNewContrast" : " AppliContrast"));
            m_ctrl->RemoveAllHistoAnn();
            m_ctrl->SetPrintWindowMode(FALSE);
            m_ctrl->SetLockingStat(FALSE);
            m_ctrl->SetMultiMod(c.dependent);
            Show(image);
            const std::string series = m_ctrl->GetState().m_seriesUid;
            static constexpr int kNoZoom[2] = {0, 0};
            Store().Add(std::make_unique<CDrawManager>(), "OTHER|1|2|3", series.c_str(), 1, 1, -1, "LTRB", 0,
                        kNoZoom);
            Store().Add(std::make_unique<CDrawManager>(), "WINPRINT|1|1|OTHER|1|2|3", series.c_str(), 1, 1,
                        -1, "LTRB", 0, kNoZoom);
            Engine().SetMammoLayout(c.mammo ? 1 : 0, 0, 1);
            m_ctrl->SetPrintWindowMode(c.print);
            Shared().m_printDependence = c.printDependence;
            m_ctrl->SetLockingStat(c.pinned);
            m_ctrl->SetCurContrastSelected(3);
            if (viaNew)
                m_ctrl->ApplyNewContrast(700, 77);
            else
                m_ctrl->AppliContrast(77, 700, 0, 1);
            const Stored expected = viaNew ? c.byApplyNewContrast : c.byAppliContrast;
            const bool own = Record()->m_nWindowCentre == 77;
            const bool screen = Store().Find("OTHER|1|2|3")->m_nWindowCentre == 77;
            const bool print = Store().Find("WINPRINT|1|1|OTHER|1|2|3")->m_nWindowCentre == 77;
            EXPECT_EQ(own, expected == kImage || expected == kSeriesScreen);
            EXPECT_EQ(screen, expected == kSeriesScreen);
            EXPECT_EQ(print, expected == kSeriesPrint);
            EXPECT_EQ(m_ctrl->ContrastX(), 77) << "the window is applied in every case";
            EXPECT_EQ(m_ctrl->GetCurCenter(), 77);
            EXPECT_EQ(m_ctrl->GetCurWidth(), 700);
            if (viaNew) {
                EXPECT_EQ(m_ctrl->GetCurContrastSelected(), c.pinned ? -1 : 3)
                    << "a pinned image's own window";
            }
            Engine().SetMammoLayout(0, 0, 0);
        }
    }
    m_ctrl->SetPrintWindowMode(FALSE);
    Shared().m_printDependence = false;
}

// A window the host set goes with the image and comes back with it.
TEST_F(MorvaneWindowing, AWindowSetComesBackWithItsImage) {
    m_ctrl->SetMultiMod(0);
    const std::string first = PutImage("first.dcm", "CT", "40", "400");
    const std::string second = PutImage("second.dcm", "MR", "100", "200");
    Show(first);
    m_ctrl->ApplyNewContrast(900, 90);
    Show(second);
    m_ctrl->ApplyNewContrast(300, 30); // the user's window would go on to the next image
    Show(first);
    EXPECT_EQ(m_ctrl->GetCurCenter(), 90);
    EXPECT_EQ(m_ctrl->GetCurWidth(), 900);
}

// The file's further windows are read in place by the host: none for one window, two doubles for three.
TEST_F(MorvaneWindowing, FurtherWindowsOfTheFile) {
    Show(PutImage("one.dcm", "CT", "40", "400"));
    EXPECT_EQ(m_ctrl->GetOrgWidths(), 0);
    EXPECT_EQ(m_ctrl->GetOrgCenters(), 0);
    EXPECT_EQ(m_ctrl->GetOrgWidth(), 400);
    EXPECT_EQ(m_ctrl->GetOrgCenter(), 40);
    EXPECT_EQ(m_ctrl->IsImageCT(), TRUE);
    EXPECT_EQ(m_ctrl->IsInitialContrast(), TRUE);

    Show(PutImage("three.dcm", "CT", "40\\300\\-600", "400\\1500\\1200"));
    EXPECT_EQ(m_ctrl->GetSize(), 3);
    const auto* widths = reinterpret_cast<const double*>(static_cast<intptr_t>(m_ctrl->GetOrgWidths()));
    const auto* centres = reinterpret_cast<const double*>(static_cast<intptr_t>(m_ctrl->GetOrgCenters()));
    ASSERT_NE(widths, nullptr);
    ASSERT_NE(centres, nullptr);
    EXPECT_EQ(widths[0], 1500.0);
    EXPECT_EQ(widths[1], 1200.0);
    EXPECT_EQ(centres[0], 300.0);
    EXPECT_EQ(centres[1], -600.0);

    Show(PutImage("mr.dcm", "MR", "40", "400"));
    EXPECT_EQ(m_ctrl->IsImageCT(), FALSE);
    m_ctrl->ApplyNewContrast(10, 5);
    EXPECT_EQ(m_ctrl->IsInitialContrast(), FALSE) << "the user's window now goes on";
}

// The host's presets are copied once; the module's copies outlive the host's records, and go when a control
// goes.
TEST_F(MorvaneWindowing, AutomaticPresetsAreTakenOnceAndGoWithAControl) {
    auto* first = new CAutoContrast;
    first->m_Enabled = 1;
    first->m_Value1 = 11;
    CAutoContrastList list{first};
    m_ctrl->SetAutoContrastList(reinterpret_cast<LONGLONG>(&list));
    delete first; // the host frees its records whenever it likes
    CAutoContrast second;
    second.m_Value1 = 22;
    CAutoContrastList other{&second, &second};
    m_ctrl->SetAutoContrastList(reinterpret_cast<LONGLONG>(&other));
    m_ctrl->SetAutoContrastList(0);

    auto& presets = GetMorvaneModule()->m_autoPresets;
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets.front()->m_Value1, 11);
    EXPECT_EQ(presets.front()->m_Enabled, 1);
    CMorvaneCtrl* another = new CMorvaneCtrl;
    another->Release();
    EXPECT_TRUE(presets.empty()) << "the next image asks the host again";
}

// The host's shared window record: applied for its own series, for a shared print cell, or outside the
// series window mode when either value is given; nothing is stored.
struct RecordCase {
    const char* name;
    bool seriesMode, print;
    enum { kNoRecord, kOwnSeries, kOtherSeries, kOverlongUid } record;
    int shared;
    LONG centre, width;
    int expectedCentre; // 0: unchanged
};

TEST_F(MorvaneWindowing, SharedWindowRecord) {
    const RecordCase cases[] = {
        {"matching record", true, false, RecordCase::kOwnSeries, 0, 1, 2, 55},
        {"other series", true, false, RecordCase::kOtherSeries, 0, 1, 2, 0},
        {"matching but shared", true, false, RecordCase::kOwnSeries, 1, 1, 2, 0},
        {"shared in a print cell", true, true, RecordCase::kOtherSeries, 1, 66, 600, 66},
        {"no record", true, false, RecordCase::kNoRecord, 0, 66, 600, 0},
        {"a UID past its field", true, false, RecordCase::kOverlongUid, 0, 1, 2, 0},
        {"outside series mode", false, false, RecordCase::kOtherSeries, 0, 66, 600, 66},
        {"outside series mode, centre only", false, false, RecordCase::kNoRecord, 0, 66, 0, 66},
        {"outside series mode, nothing given", false, false, RecordCase::kNoRecord, 0, 0, 0, 0},
    };
    const std::string image = PutImage("shared.dcm", "CT", "40", "400");
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_ctrl->SetPrintWindowMode(FALSE);
        Show(image);
        const int before = Record()->m_nWindowCentre;
        HostWindowRecord record{};
        record.m_centre = 55;
        record.m_width = 550;
        record.m_shared = c.shared;
        const char* uid = m_ctrl->GetState().m_seriesUid;
        if (c.record == RecordCase::kOwnSeries)
            std::strcpy(record.m_seriesUid, uid);
        else if (c.record == RecordCase::kOtherSeries)
            std::strcpy(record.m_seriesUid, "1.2.3");
        else if (c.record == RecordCase::kOverlongUid)
            std::memset(record.m_seriesUid, '7', sizeof record.m_seriesUid); // no terminator at all
        m_ctrl->SetContrastMod(c.seriesMode);
        m_ctrl->SetPrintWindowMode(c.print);
        const LONGLONG address = c.record == RecordCase::kNoRecord ? 0 : reinterpret_cast<LONGLONG>(&record);
        EXPECT_EQ(m_ctrl->AppliqContrast1(c.centre, c.width, address), TRUE);
        EXPECT_EQ(m_ctrl->GetCurCenter(), c.expectedCentre ? c.expectedCentre : 40);
        EXPECT_EQ(Record()->m_nWindowCentre, before) << "nothing is stored";
    }
    m_ctrl->SetPrintWindowMode(FALSE);
}

// Inversion through the menu command: the image's pixels, the flag read back, and the news to the host in
// dependent mode only, from a free image.
TEST_F(MorvaneWindowing, InversionCommand) {
    struct Case {
        short dependent;
        bool pinned;
        Strings events;
    } cases[] = {
        {1, false, {"SetEvenEff 0 2 LTRB"}},
        {0, false, {}},
        {1, true, {}},
    };
    const std::string image = PutImage("invert.dcm", "CT", "128", "256");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dependent << " " << c.pinned);
        m_ctrl->SetMultiMod(c.dependent);
        m_ctrl->SetLockingStat(FALSE);
        Show(image);
        m_ctrl->SetLockingStat(c.pinned);
        ASSERT_EQ(m_ctrl->GetInvers(), FALSE);
        const RECT rect = Engine().GetImageRect();
        const POINT left{rect.left + 5, (rect.top + rect.bottom) / 2};
        const BYTE before = GetRValue(uitest::GrabPixel(Hwnd(), left.x, left.y));
        Command(CMorvaneCtrl::kCmdInvertImage);
        EXPECT_EQ(m_ctrl->GetInvers(), TRUE);
        EXPECT_EQ(Events(), c.events);
        const BYTE after = GetRValue(uitest::GrabPixel(Hwnd(), left.x, left.y));
        EXPECT_NEAR(after, 255 - before, 2) << "the dark half turns light";
        m_ctrl->InverserImage(0);
        EXPECT_EQ(m_ctrl->GetInvers(), FALSE);
        Events();
    }
    m_ctrl->ClearBitmap();
    Events();
    Command(CMorvaneCtrl::kCmdInvertImage);
    EXPECT_EQ(Events(), Strings{}) << "nothing to invert";
}

// The print layout's inversion tells the host only in a print cell.
TEST_F(MorvaneWindowing, PrintInversionCommand) {
    Show(PutImage("print-invert.dcm", "CT", "128", "256"));
    for (const BOOL print : {TRUE, FALSE}) {
        m_ctrl->SetPrintWindowMode(print);
        const BOOL before = m_ctrl->GetInvers();
        Command(CMorvaneCtrl::kCmdPrintInvert);
        EXPECT_NE(m_ctrl->GetInvers(), before);
        EXPECT_EQ(Events(), print ? Strings{"SetEvenEff 0 2 LTRB"} : Strings{});
    }
    m_ctrl->SetPrintWindowMode(FALSE);
}

// A print cell's pan names the series in series window mode, the image otherwise.
TEST_F(MorvaneWindowing, APrintCellsPanNamesTheSeriesInSeriesWindowMode) {
    Show(PutImage("print.dcm", "CT", "40", "400"));
    const std::string series = m_ctrl->GetState().m_seriesUid, image = m_ctrl->GetState().m_sopUid;
    m_ctrl->SetPrintWindowMode(TRUE);
    for (const BOOL seriesMode : {TRUE, FALSE}) {
        m_ctrl->SetContrastMod(seriesMode);
        Events();
        uitest::MousePress(Hwnd(), {100, 100});
        uitest::MouseMove(Hwnd(), {104, 103}, MK_LBUTTON);
        uitest::MouseMove(Hwnd(), {108, 106}, MK_LBUTTON);
        uitest::MouseRelease(Hwnd(), {108, 106});
        const Strings events = Events();
        const std::string expected = "SendEvenDepPrint 0 4 3 " + (seriesMode ? series : image);
        EXPECT_NE(std::find(events.begin(), events.end(), expected), events.end())
            << expected << (events.empty() ? "" : " among " + events.front() + " ...");
    }
    m_ctrl->SetPrintWindowMode(FALSE);
}

// The host's draw mode: the three painters, nothing else.
TEST_F(MorvaneWindowing, DrawModeFromTheHost) {
    for (const SHORT mode : {SHORT(0), SHORT(1), SHORT(2)}) {
        m_ctrl->SetDisplySetting(mode);
        EXPECT_EQ(Engine().GetDrawMode(), mode);
    }
    m_ctrl->SetDisplySetting(7);
    m_ctrl->SetDisplySetting(-1);
    EXPECT_EQ(Engine().GetDrawMode(), 2);
}

} // namespace
} // namespace commandtest
