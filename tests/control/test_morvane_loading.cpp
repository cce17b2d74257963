// Images into the control and out again: files of the sample disc read by the control, datasets of the
// host, the same image twice, pinning, an unreadable file; and four controls showing the disc's images.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "dicomlib/CKXRegKey.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/CMyRegKey.h"
#include "dicomlib/DcmData.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/PixelState.h"
#include "platform/win32/paths.h"
#include "tests/control/MorvaneCtrlFixture.h"
#include "tests/pixels/LoadFixture.h"
#include "tests/support/BuildPath.h"
#include "tests/support/MorvaneTestHost.h"
#include "tests/support/ui_test_support.h"

namespace morvanetest {
namespace {

using MorvaneLoading = MorvaneCtrlFixture;

std::string DiscImage(const char* fileId) {
    return winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/" + fileId);
}

std::vector<std::string> Texts(const std::vector<EventRecord>& events) {
    std::vector<std::string> rows;
    for (const EventRecord& e : events)
        rows.push_back(std::to_string(e.slot) + ": " + e.text);
    return rows;
}

// The CT's JPEG lossless and JPEG 2000 copies, decoded by the codec module that the control loads from its
// own folder, show as the CT itself.
TEST_F(MorvaneLoading, CompressedCopiesShowAsTheNativeImage) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    std::vector<std::vector<DWORD>> pictures;
    for (const char* file : {"DICOM/P1/ST1/SE1/IM1", "DICOM/P1/ST1/SE2/IM1", "DICOM/P1/ST1/SE3/IM1"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(c.BuildBitmapFromFile(DiscImage(file).c_str(), TRUE, LONG(0), FALSE), 0);
        c.Refresh();
        RECT client;
        ::GetClientRect(c.m_hWnd, &client);
        // The image's middle, clear of the overlay texts.
        pictures.push_back(uitest::GrabPixels(c.m_hWnd, RECT{client.right / 4, client.bottom / 4,
                                                             client.right * 3 / 4, client.bottom * 3 / 4}));
    }
    ASSERT_FALSE(pictures[0].empty());
    EXPECT_EQ(pictures[1], pictures[0]);
    EXPECT_EQ(pictures[2], pictures[0]);
}

TEST_F(MorvaneLoading, AFileIsShownOnceAndComesBackAsAlreadyShown) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(2));
    host.TakeEvents();
    CMorvane_Wrapper& c = host.At(1);
    const std::string ct = DiscImage("DICOM/P1/ST1/SE1/IM1");
    EXPECT_EQ(c.BuildBitmapFromFile(ct.c_str(), TRUE, LONG(0), FALSE), 0);
    EXPECT_EQ(c.IsImageLoaded(), TRUE);
    EXPECT_STREQ(c.GetModalityImage(), "CT");
    EXPECT_STRNE(c.GetUIDImage(), "");
    EXPECT_STREQ(c.GetCurrentPath(), ct.c_str());
    EXPECT_NE(c.GetDcmData(), 0);
    EXPECT_EQ(Texts(host.TakeEvents()),
              (std::vector<std::string>{"1: SetCurrentPageNbr", "1: SetAutoContrastListe",
                                        "1: NewFrame 1 Frame courant : 1/1 0 1"}));
    EXPECT_EQ(c.BuildBitmapFromFile(ct.c_str(), TRUE, LONG(0), FALSE), 1);
    EXPECT_TRUE(host.TakeEvents().empty());
    // Another image, then the first again: each read and shown.
    EXPECT_EQ(c.BuildBitmapFromFile(DiscImage("DICOM/P1/ST2/SE1/IM1").c_str(), TRUE, LONG(0), FALSE), 0);
    EXPECT_STREQ(c.GetModalityImage(), "MR");
    EXPECT_EQ(c.BuildBitmapFromFile(ct.c_str(), FALSE, LONG(0), FALSE), 0);
    EXPECT_STREQ(c.GetModalityImage(), "CT");
    c.ClearBitmap();
    EXPECT_EQ(c.IsImageLoaded(), FALSE);
    EXPECT_STREQ(c.GetCurrentPath(), "NOPATH");
    EXPECT_EQ(c.GetDcmData(), 0);
    EXPECT_STREQ(host.At(0).GetCurrentPath(), "NOPATH") << "the other control is untouched";
}

// The picture along the middle row of a control, as the host shows it.
std::vector<DWORD> MiddleRow(MorvaneTestHost& host, int slot) {
    uitest::PumpPending();
    RECT r = uitest::RectInParent(host.At(slot).m_hWnd);
    const int y = (r.top + r.bottom) / 2;
    return uitest::GrabPixels(host.Window(), RECT{r.left, y, r.right, y + 1});
}

std::string FrameText(const std::vector<EventRecord>& events) {
    std::string last;
    for (const EventRecord& e : events)
        if (e.text.rfind("NewFrame", 0) == 0)
            last = e.text;
    return last;
}

// A multi-frame file asked for at a frame, by both roads of the file: that frame is on screen, in the scroll
// bar and in the frame text, and the next step goes on from it. The reference picture is the same frame
// reached by stepping in the other control.
TEST_F(MorvaneLoading, TheFrameAskedForIsTheFrameShown) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(2, 640, 320));
    const std::string xa = DiscImage("DICOM/P2/ST1/SE1/IM1");
    CMorvane_Wrapper& reference = host.At(0);
    ASSERT_EQ(reference.BuildBitmapFromFile(xa.c_str(), TRUE, LONG(0), FALSE), 0);
    const std::vector<DWORD> first = MiddleRow(host, 0);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(reference.NextXAFrame(FALSE), 1);
    const std::vector<DWORD> fifth = MiddleRow(host, 0);
    ASSERT_NE(first, fifth) << "the disc moves between frames 1 and 5";
    struct Road {
        const char* name;
        std::function<void(CMorvane_Wrapper&)> load;
    };
    const Road roads[] = {
        {"BuildBitmapFromFile",
         [&](CMorvane_Wrapper& c) { EXPECT_EQ(c.BuildBitmapFromFile(xa.c_str(), TRUE, LONG(5), FALSE), 0); }},
        {"SetAll", [&](CMorvane_Wrapper& c) {
             c.SetAll(xa.c_str(), "", "", LONG(0), TRUE, LONG(0), LONG(0), LONG(0), LONG(0), "", LONG(5));
         }}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        CMorvane_Wrapper& c = host.At(1);
        c.ClearBitmap();
        host.TakeEvents();
        road.load(c);
        EXPECT_EQ(FrameText(host.TakeEvents()), "NewFrame 1 Frame courant : 5/8 0 5");
        EXPECT_EQ(::GetScrollPos(c.m_hWnd, SB_VERT), 5);
        EXPECT_EQ(MiddleRow(host, 1), fifth) << "frame 5 on screen";
        ASSERT_EQ(c.NextXAFrame(FALSE), 1);
        EXPECT_EQ(FrameText(host.TakeEvents()), "NewFrame 1 Frame courant : 6/8 0 6");
    }
    ASSERT_FALSE(uitest::GrabToPng(host.Window(), "morvane_frame_asked").empty());
}

// A frame count beyond the frames the pixel data hold, read by the host's file road: the frames the data hold
// are shown and stepped through to the last, as the whole load and the player count them.
TEST_F(MorvaneLoading, AFrameCountBeyondThePixelDataShowsTheFramesTheyHold) {
    constexpr int kHeld = 30;
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    for (const char* stated : {"40", "2147483647"}) {
        SCOPED_TRACE(stated);
        ImageShape s;
        s.rows = s.columns = 10;
        s.framesText = stated;
        s.sopClass = "1.2.840.10008.5.1.4.1.1.12.1";
        for (int f = 0; f < kHeld; ++f)
            s.pixels += std::string(100, char(4 * (f + 1)));
        std::ofstream(m_temp / "run.dcm", std::ios::binary) << ImageFile(s);
        host.TakeEvents();
        ASSERT_EQ(
            c.BuildBitmapFromFile(winpath::FromNative(m_temp / "run.dcm").c_str(), TRUE, LONG(0), FALSE), 0);
        EXPECT_EQ(FrameText(host.TakeEvents()), "NewFrame 0 Frame courant : 1/30 0 1");
        for (int f = 2; f <= kHeld; ++f)
            ASSERT_EQ(c.NextXAFrame(FALSE), 1) << "frame " << f;
        EXPECT_EQ(FrameText(host.TakeEvents()), "NewFrame 0 Frame courant : 30/30 0 30");
        c.ClearBitmap();
    }
}

// A multi-frame run the host read whole and handed over: the host steps through the frames the dataset
// holds, as through those of a file the control reads itself, each step showing another frame and coming
// back to the same picture.
TEST_F(MorvaneLoading, AHostsRunStepsThroughTheFramesItHolds) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1, 320, 320));
    const std::string xa = DiscImage("DICOM/P2/ST1/SE1/IM1");
    CMultiFrameLoader hostLoader;
    ASSERT_TRUE(hostLoader.LoadFile(xa.c_str()));
    CMorvane_Wrapper& c = host.At(0);
    c.BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(hostLoader.GetDataset()), SHORT(0), xa.c_str());
    c.Refresh();
    const std::vector<DWORD> first = MiddleRow(host, 0);
    host.TakeEvents();
    ASSERT_EQ(c.NextXAFrame(FALSE), 1);
    EXPECT_EQ(FrameText(host.TakeEvents()), "NewFrame 0 Frame courant : 2/8 0 2");
    const std::vector<DWORD> second = MiddleRow(host, 0);
    EXPECT_NE(second, first) << "the disc moves between frames 1 and 2";
    ASSERT_EQ(c.PreviousXAFrame(FALSE), 1);
    EXPECT_EQ(MiddleRow(host, 0), first);
    EXPECT_EQ(c.PreviousXAFrame(FALSE), 0) << "no frame before the first without wrap";
    ASSERT_EQ(c.PreviousXAFrame(TRUE), 1);
    EXPECT_EQ(FrameText(host.TakeEvents()), "NewFrame 0 Frame courant : 8/8 0 8");
    const std::vector<DWORD> last = MiddleRow(host, 0);
    EXPECT_NE(last, first);
    EXPECT_EQ(c.NextXAFrame(FALSE), 0) << "no frame after the last without wrap";
    ASSERT_EQ(c.NextXAFrame(TRUE), 1);
    EXPECT_EQ(MiddleRow(host, 0), first);
    ASSERT_EQ(c.NextXAFrame(FALSE), 1);
    EXPECT_EQ(MiddleRow(host, 0), second);
    c.ClearBitmap();
    EXPECT_EQ(c.NextXAFrame(TRUE), 0) << "nothing to step once emptied";
}

// A control that gets the focus reports the frame it shows after NewFocus: a run at its third frame does,
// a single image does not (the play kind is 0).
TEST_F(MorvaneLoading, TheFocusedControlReportsTheFrameItShows) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(2, 640, 320));
    ASSERT_EQ(host.At(0).BuildBitmapFromFile(DiscImage("DICOM/P1/ST1/SE1/IM1").c_str(), TRUE, LONG(0), FALSE),
              0);
    CMorvane_Wrapper& run = host.At(1);
    ASSERT_EQ(run.BuildBitmapFromFile(DiscImage("DICOM/P2/ST1/SE1/IM1").c_str(), TRUE, LONG(0), FALSE), 0);
    ASSERT_EQ(run.NextXAFrame(FALSE), 1);
    ASSERT_EQ(run.NextXAFrame(FALSE), 1);
    std::string frameText;
    for (const EventRecord& e : host.TakeEvents())
        if (e.slot == 1 && e.text.rfind("NewFrame", 0) == 0)
            frameText = e.text;
    ASSERT_EQ(frameText.rfind("NewFrame 1 Frame courant : 3/", 0), 0u) << frameText;
    for (const int slot : {1, 0}) {
        host.At(slot).SetFocusOLE();
        uitest::PumpPending();
    }
    std::vector<std::string> focus0;
    for (const std::string& text : Texts(host.TakeEvents()))
        if (text.find("Focus") != std::string::npos || text.find("NewFrame") != std::string::npos)
            focus0.push_back(text);
    EXPECT_EQ(focus0, (std::vector<std::string>{"1: NewFocus 1", "1: " + frameText, "1: OnKillFocus 1",
                                                "0: NewFocus 0"}));
    host.At(0).ClearBitmap();
    run.ClearBitmap();
}

// File CT, then a dataset of the host (an MR), then the CT file again: the CT is read and shown, never
// taken for the image already on screen.
TEST_F(MorvaneLoading, AlreadyShownComparesTheImageOnScreen) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    const std::string ct = DiscImage("DICOM/P1/ST1/SE1/IM1");
    const std::string mr = DiscImage("DICOM/P1/ST2/SE1/IM1");
    CMultiFrameLoader hostLoader;
    ASSERT_TRUE(hostLoader.LoadFile(mr.c_str()));
    ASSERT_EQ(c.BuildBitmapFromFile(ct.c_str(), TRUE, LONG(0), FALSE), 0);
    c.BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(hostLoader.GetDataset()), SHORT(0), mr.c_str());
    ASSERT_STREQ(c.GetModalityImage(), "MR");
    EXPECT_EQ(c.BuildBitmapFromFile(ct.c_str(), TRUE, LONG(0), FALSE), 0);
    EXPECT_STREQ(c.GetModalityImage(), "CT");
    EXPECT_STREQ(c.GetCurrentPath(), ct.c_str());
    EXPECT_NE(c.GetDcmData(), reinterpret_cast<LONGLONG>(hostLoader.GetDataset()));
    EXPECT_EQ(c.BuildBitmapFromFile(ct.c_str(), TRUE, LONG(0), FALSE), 1) << "now it is the one shown";
    c.ClearBitmap();
}

// A file with the view state the host keeps for it.
TEST_F(MorvaneLoading, SetAllShowsTheFileWithTheHostsViewState) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    host.TakeEvents();
    CMorvane_Wrapper& c = host.At(0);
    const std::string mr = DiscImage("DICOM/P1/ST2/SE1/IM2");
    c.SetAll(mr.c_str(), "", "", LONG(0), FALSE, LONG(600), LONG(1200), LONG(0), LONG(0), "LTRB", LONG(0));
    EXPECT_EQ(c.IsImageLoaded(), TRUE);
    EXPECT_STREQ(c.GetCurrentPath(), mr.c_str());
    const std::vector<std::string> events = Texts(host.TakeEvents());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "0: NewFrame 0 Frame courant : 1/1 0 1");
    c.SetAll(winpath::FromNative(m_temp / "none").c_str(), "", "", LONG(0), TRUE, LONG(0), LONG(0), LONG(0),
             LONG(0), "", LONG(0));
    EXPECT_EQ(c.IsImageLoaded(), FALSE);
    EXPECT_STREQ(c.GetCurrentPath(), "NOPATH");
}

// The companion ".std" is read instead of the file when asked for and present.
TEST_F(MorvaneLoading, TheCompanionIsReadWhenAskedAndPresent) {
    const std::string source = std::string(GALDRIC_DISC_DIR) + "/DICOM/P1/ST2/SE1/IM1";
    std::filesystem::copy_file(std::string(GALDRIC_DISC_DIR) + "/DICOM/P1/ST1/SE1/IM1", m_temp / "IM1");
    std::filesystem::copy_file(source, m_temp / "IM1.std"); // the MR stands in for the CT's companion
    const std::string plain = winpath::FromNative(m_temp / "IM1");
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    EXPECT_EQ(c.BuildBitmapFromFile(plain.c_str(), FALSE, LONG(0), TRUE), 0);
    EXPECT_STREQ(c.GetModalityImage(), "MR");
    EXPECT_STREQ(c.GetCurrentPath(), (plain + ".std").c_str());
    EXPECT_EQ(c.BuildBitmapFromFile(plain.c_str(), FALSE, LONG(0), FALSE), 0);
    EXPECT_STREQ(c.GetModalityImage(), "CT");
}

// Every road a host takes to put an image into a control (a dataset, a file, a run built for the cine) and
// the road out of it: whatever came before, the control shows and reports the image the last call gave, pixel
// for pixel as a control given that image alone by the same road. The reference drops the cine builds that
// came before, or takes a dataset for a last cine build of the same image.
TEST_F(MorvaneLoading, EveryRoadInLeavesTheControlShowingAndReportingTheImageGiven) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(2, 640, 320));
    const std::string ct = DiscImage("DICOM/P1/ST1/SE1/IM1");
    const std::string mr = DiscImage("DICOM/P1/ST2/SE1/IM1");
    CMultiFrameLoader loaders[2];
    ASSERT_TRUE(loaders[0].LoadFile(ct.c_str()));
    ASSERT_TRUE(loaders[1].LoadFile(mr.c_str()));
    const LONGLONG a = reinterpret_cast<LONGLONG>(loaders[0].GetDataset());
    const LONGLONG b = reinterpret_cast<LONGLONG>(loaders[1].GetDataset());
    struct Step {
        char road; // D dataset, F file, C cine build, X cleared
        LONGLONG dataset;
        const std::string* path;
    };
    const Step dA{'D', a, &ct}, dB{'D', b, &mr}, fA{'F', a, &ct}, cB{'C', b, &mr}, x{'X', 0, nullptr};
    struct Row {
        const char* name;
        std::vector<Step> steps, reference;
        const char* modality;
        LONGLONG shown; // the dataset GetDcmData answers; -1: the control's own from its file
    };
    const Row rows[] = {
        {"a dataset, a cine build, the dataset again", {dA, cB, dA}, {dA}, "CT", a},
        {"a file, a cine build, the file again", {fA, cB, fA}, {fA}, "CT", -1},
        {"a dataset, then a cine build", {dA, cB}, {dA, dB}, "MR", b},
        {"a file, then a cine build", {fA, cB}, {fA, dB}, "MR", b},
        {"the cine build's dataset given again", {cB, dB}, {cB}, "MR", b},
        {"a cine build, then cleared", {dA, cB, x}, {x}, "", 0},
        {"cleared after a cine build, then its dataset", {dA, cB, x, dB}, {dB}, "MR", b},
    };
    const auto run = [&](CMorvane_Wrapper& c, const std::vector<Step>& steps) {
        c.ClearBitmap();
        for (const Step& s : steps) {
            switch (s.road) {
            case 'D':
                c.BuildBitmapFromDcmData(s.dataset, SHORT(0), s.path->c_str());
                break;
            case 'F':
                EXPECT_EQ(c.BuildBitmapFromFile(s.path->c_str(), TRUE, LONG(0), FALSE), 0) << "read afresh";
                break;
            case 'C':
                c.BuildBmpForCineMode(s.dataset);
                break;
            default:
                c.ClearBitmap();
                break;
            }
        }
        c.Refresh();
        uitest::PumpPending();
        RECT client{};
        ::GetClientRect(c.m_hWnd, &client);
        return uitest::GrabPixels(c.m_hWnd, client);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMorvane_Wrapper& c = host.At(0);
        const std::vector<DWORD> shown = run(c, row.steps);
        const std::vector<DWORD> reference = run(host.At(1), row.reference);
        EXPECT_EQ(shown, reference) << "the image on screen";
        EXPECT_STREQ(c.GetModalityImage(), row.modality);
        EXPECT_STREQ(c.GetUIDImage(), host.At(1).GetUIDImage());
        EXPECT_EQ(c.IsImageLoaded(), row.shown != 0 ? TRUE : FALSE);
        if (row.shown >= 0)
            EXPECT_EQ(c.GetDcmData(), row.shown);
        else
            EXPECT_TRUE(c.GetDcmData() != a && c.GetDcmData() != b && c.GetDcmData() != 0);
    }
    ASSERT_FALSE(uitest::GrabToPng(host.Window(), "morvane_every_road_in").empty());
    host.At(0).ClearBitmap();
    host.At(1).ClearBitmap();
}

// A run built for the cine in stitching mode with the fit flag: the strip starts at zoom 1 at the client's
// corner; without the flag the run keeps the view the last image left.
TEST_F(MorvaneLoading, ACineBuildForStitchingStartsTheStripAtZoomOne) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1, 320, 320));
    CMultiFrameLoader hostLoader;
    ASSERT_TRUE(hostLoader.LoadFile(DiscImage("DICOM/P1/ST2/SE1/IM1").c_str()));
    const LONGLONG run = reinterpret_cast<LONGLONG>(hostLoader.GetDataset());
    CMorvane_Wrapper& c = host.At(0);
    for (const BOOL fit : {FALSE, TRUE}) {
        SCOPED_TRACE(fit ? "fit flag" : "no fit flag");
        ASSERT_EQ(c.BuildBitmapFromFile(DiscImage("DICOM/P1/ST1/SE1/IM1").c_str(), TRUE, LONG(0), FALSE), 0);
        const float fitted = c.GetZoom();
        ASSERT_GT(fitted, 2.0f) << "a 128-pixel image fitted into 320";
        c.SetStitching(TRUE);
        c.Set_Ajuster_img_Stitching(fit);
        c.BuildBmpForCineMode(run);
        c.SetStitching(FALSE);
        EXPECT_STREQ(c.GetModalityImage(), "MR");
        EXPECT_FLOAT_EQ(c.GetZoom(), fit ? 1.0f : fitted);
        if (fit) {
            EXPECT_EQ(c.GetXPos(), 0);
            EXPECT_EQ(c.GetYPos(), 0);
        }
        c.ClearBitmap();
    }
}

// A dataset of the host: shown, not shown twice, shown again when the host replaced it behind the same
// instance (the control never keeps a dataset the host freed).
TEST_F(MorvaneLoading, AHostDatasetIsShownOnceUnlessTheHostReplacedIt) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    const std::string ct = DiscImage("DICOM/P1/ST1/SE1/IM1");
    auto first = std::make_unique<CMultiFrameLoader>();
    ASSERT_TRUE(first->LoadFile(ct.c_str()));
    CMorvane_Wrapper& c = host.At(0);
    ::SetFocus(c.m_hWnd); // the focused control tells the host it shows a new image
    uitest::PumpPending();
    host.TakeEvents();
    c.BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(first->GetDataset()), SHORT(0), ct.c_str());
    EXPECT_EQ(c.IsImageLoaded(), TRUE);
    EXPECT_EQ(c.GetDcmData(), reinterpret_cast<LONGLONG>(first->GetDataset()));
    EXPECT_EQ(Texts(host.TakeEvents()),
              (std::vector<std::string>{"0: SetCurrentPageNbr", "0: SetAutoContrastListe", "0: NewFocus 0"}));
    c.BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(first->GetDataset()), SHORT(0), ct.c_str());
    EXPECT_TRUE(host.TakeEvents().empty()) << "the same image is shown once";
    auto second = std::make_unique<CMultiFrameLoader>();
    ASSERT_TRUE(second->LoadFile(ct.c_str()));
    c.BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(second->GetDataset()), SHORT(0), ct.c_str());
    first.reset();
    EXPECT_EQ(c.GetDcmData(), reinterpret_cast<LONGLONG>(second->GetDataset()));
    c.Refresh(); // paints the replacement, never the freed dataset
    uitest::PumpPending();
    // A negative index or a null dataset does nothing.
    c.BuildBitmapFromDcmData(LONGLONG(0), SHORT(0), ct.c_str());
    c.BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(second->GetDataset()), SHORT(-1), ct.c_str());
    EXPECT_EQ(c.GetDcmData(), reinterpret_cast<LONGLONG>(second->GetDataset()));
    c.ClearBitmap();
}

// The host frees a dataset's display buffers through the control, the image staying shown; an address that
// is not a live dataset (null, inside one, another object, a freed one, unmapped memory) is refused without
// being read: a read would fault, or the sanitizer would see it.
// A host's address that is not a live dataset (inside one, another object, a freed one, unmapped memory) is
// refused without being read: the image shown stays.
TEST_F(MorvaneLoading, OnlyALiveDatasetOfTheHostIsShown) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    const std::string ct = DiscImage("DICOM/P1/ST1/SE1/IM1");
    CMultiFrameLoader loader;
    ASSERT_TRUE(loader.LoadFile(ct.c_str()));
    const auto address = [](const void* p) { return static_cast<LONGLONG>(reinterpret_cast<intptr_t>(p)); };
    const LONGLONG shown = address(loader.GetDataset());
    c.BuildBitmapFromDcmData(shown, SHORT(0), ct.c_str());
    ASSERT_EQ(c.GetDcmData(), shown);
    auto* freed = new DcmData;
    const LONGLONG freedAddress = address(freed);
    delete freed;
    alignas(DcmData) unsigned char zeros[sizeof(DcmData)] = {};
    const LONGLONG refused[] = {address(zeros), shown + 8, address(&loader),
                                freedAddress,   0x10,      LONGLONG(0x7ffffffff000)};
    for (LONGLONG a : refused) {
        c.BuildBitmapFromDcmData(a, SHORT(0), "refused");
        EXPECT_EQ(c.GetDcmData(), shown) << std::hex << a;
        EXPECT_STREQ(c.GetModalityImage(), "CT") << std::hex << a;
        EXPECT_STREQ(c.GetCurrentPath(), ct.c_str()) << std::hex << a;
    }
    c.ClearBitmap();
}

TEST_F(MorvaneLoading, FreeBuffer32PixelFreesOnlyALiveDatasetsDisplayBuffers) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    const std::string ct = DiscImage("DICOM/P1/ST1/SE1/IM1");
    CMultiFrameLoader loader;
    ASSERT_TRUE(loader.LoadFile(ct.c_str()));
    DcmData* data = loader.GetDataset();
    const auto address = [](const void* p) { return static_cast<LONGLONG>(reinterpret_cast<intptr_t>(p)); };
    c.BuildBitmapFromDcmData(address(data), SHORT(0), ct.c_str());
    c.Refresh();
    uitest::PumpPending();
    const PixelState& pixels = PixelsOf(*data);
    const auto held = [&] { return pixels.GetDisplay8().size() + pixels.GetDisplay16().size(); };
    ASSERT_GT(held(), 0u);
    RECT client{};
    ::GetClientRect(c.m_hWnd, &client);
    const std::vector<DWORD> before = uitest::GrabPixels(c.m_hWnd, client);

    auto* freed = new DcmData;
    const LONGLONG freedAddress = address(freed);
    delete freed;
    int local = 0;
    const LONGLONG refused[] = {0,
                                address(data) + 8,
                                address(&loader),
                                address(&local),
                                freedAddress,
                                0x10,
                                LONGLONG(0x7ffffffff000)};
    for (LONGLONG a : refused) {
        c.FreeBuffer32Pixel(a);
        EXPECT_GT(held(), 0u) << std::hex << a;
    }

    c.FreeBuffer32Pixel(address(data));
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(c.GetDcmData(), address(data)) << "the image stays shown";
    c.Refresh();
    uitest::PumpPending();
    EXPECT_EQ(uitest::GrabPixels(c.m_hWnd, client), before) << "windowed again as it was";
    c.ClearBitmap();
}

// Outside dependent mode, the pan a person gives an image by a drag comes back when the image is shown again,
// by the host's dataset and by a file, another image between. In dependent mode a series shown again on the
// file road gets back the pan its viewports were moved by.
TEST_F(MorvaneLoading, AnImageShownAgainGetsBackItsPan) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1, 320, 320));
    CMorvane_Wrapper& c = host.At(0);
    // A CT and an MR for each road, so that no road finds the pan another left.
    const std::string ct = DiscImage("DICOM/P1/ST1/SE1/IM1"), mr = DiscImage("DICOM/P1/ST2/SE1/IM1");
    const std::string ct2 = DiscImage("DICOM/P1/ST1/SE1/IM2"), mr2 = DiscImage("DICOM/P1/ST2/SE1/IM2");
    CMultiFrameLoader loaders[2];
    ASSERT_TRUE(loaders[0].LoadFile(ct.c_str()));
    ASSERT_TRUE(loaders[1].LoadFile(mr.c_str()));
    const auto picture = [&] {
        c.Refresh();
        uitest::PumpPending();
        RECT client{};
        ::GetClientRect(c.m_hWnd, &client);
        return uitest::GrabPixels(c.m_hWnd, client);
    };
    const auto byDataset = [&](int i) {
        c.BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(loaders[i].GetDataset()), SHORT(0),
                                 (i ? mr : ct).c_str());
    };
    const auto byFile = [&](const std::string& path) {
        ASSERT_EQ(c.BuildBitmapFromFile(path.c_str(), TRUE, LONG(0), FALSE), 0) << path;
    };
    c.SetMultiMod(0);
    for (const bool file : {false, true}) {
        SCOPED_TRACE(file ? "a file" : "the host's dataset");
        const auto show = [&](int i) { file ? byFile(i ? mr2 : ct2) : byDataset(i); };
        show(0);
        const std::vector<DWORD> centred = picture();
        uitest::MousePress(c.m_hWnd, {150, 150});
        uitest::MouseMove(c.m_hWnd, {160, 155}, MK_LBUTTON);
        uitest::MouseMove(c.m_hWnd, {190, 170}, MK_LBUTTON);
        uitest::MouseRelease(c.m_hWnd, {190, 170});
        uitest::PumpPending();
        const CPoint pan(c.DepX(), c.DepY()), corner(c.GetXPos(), c.GetYPos());
        ASSERT_EQ(pan, CPoint(40, 20)) << "the drag panned";
        const std::vector<DWORD> panned = picture();
        ASSERT_NE(panned, centred);
        show(1);
        EXPECT_EQ(CPoint(c.DepX(), c.DepY()), CPoint(0, 0)) << "another image starts where it fits";
        show(0);
        EXPECT_EQ(CPoint(c.DepX(), c.DepY()), pan);
        EXPECT_EQ(CPoint(c.GetXPos(), c.GetYPos()), corner);
        EXPECT_EQ(picture(), panned);
        ASSERT_FALSE(
            uitest::GrabToPng(c.m_hWnd, file ? "morvane_pan_back_file" : "morvane_pan_back_dataset").empty());
    }
    // Dependent mode: the host moves the viewports of the CT's series as it follows a drag.
    c.SetMultiMod(1);
    byFile(mr);
    byFile(ct);
    const std::vector<DWORD> centred = picture();
    ASSERT_EQ(c.MovImage(SHORT(-30), SHORT(10), SHORT(1)), 1);
    const CPoint corner(c.GetXPos(), c.GetYPos());
    const std::vector<DWORD> moved = picture();
    ASSERT_NE(moved, centred);
    byFile(mr);
    EXPECT_EQ(CPoint(c.DepX(), c.DepY()), CPoint(0, 0)) << "another series starts where it fits";
    byFile(ct);
    EXPECT_EQ(CPoint(c.DepX(), c.DepY()), CPoint(-30, 10));
    EXPECT_EQ(CPoint(c.GetXPos(), c.GetYPos()), corner);
    EXPECT_EQ(picture(), moved);
    c.ClearBitmap();
}

TEST_F(MorvaneLoading, PinningAndLoadAndPin) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    const std::string ct = DiscImage("DICOM/P1/ST1/SE1/IM2");
    host.TakeEvents();
    c.LoadAndFixeImg(ct.c_str());
    EXPECT_EQ(c.GetLockingStat(), TRUE);
    const std::vector<std::string> events = Texts(host.TakeEvents());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "0: SendFixedParam 0 1 " + ct + " 0");
    c.SetLockingStat(FALSE);
    EXPECT_EQ(c.GetLockingStat(), FALSE);
    c.SetLockingStat(TRUE);
    EXPECT_EQ(c.GetLockingStat(), TRUE);
}

// In the program's own copy of the control, where the log can be read: an unreadable file gives 2, the log
// line and an empty control, whatever was shown before.
TEST_F(MorvaneLoading, AnUnreadableFileGivesTwoTheLogLineAndAnEmptyControl) {
    MorvaneModuleStart();
    // The log keeps the file name it settled on first, in a folder an earlier test's temporary folder may
    // have held: the folder is made again and the log reopened.
    gLogFile.Open(winpath::FromNative(m_temp / "control.log").c_str(), 0, 0);
    gLogFile.Close();
    const std::filesystem::path logFolder =
        std::filesystem::path(winpath::Resolve(std::string(gLogFile.GetFileName()))).parent_path();
    const bool madeAgain = std::filesystem::create_directories(logFolder);
    ASSERT_TRUE(gLogFile.Open(winpath::FromNative(m_temp / "control.log").c_str(), 0, 0));
    m_temp.Write("broken.dcm", std::string(128, '\0') + "DICM" + std::string(10, '\x7f'));
    CMorvaneCtrl* ctrl = new CMorvaneCtrl;
    EXPECT_EQ(ctrl->BuildBitmapFromFile(DiscImage("DICOM/P1/ST1/SE1/IM1").c_str(), FALSE, 0, FALSE), 0);
    struct Row {
        std::string path;
    };
    const Row rows[] = {{winpath::FromNative(m_temp / "broken.dcm")},
                        {winpath::FromNative(m_temp / "none")},
                        {std::string(600, 'x')}};
    for (const Row& r : rows) {
        EXPECT_EQ(ctrl->BuildBitmapFromFile(r.path.c_str(), TRUE, 0, FALSE), 2) << r.path.substr(0, 80);
        EXPECT_FALSE(ctrl->GetState().m_imageLoaded);
        EXPECT_EQ(ctrl->GetDcmData(), 0);
        EXPECT_EQ(ctrl->GetLoader().GetDataset(), nullptr);
        EXPECT_EQ(ctrl->GetEngine().GetDataset(), nullptr);
    }
    // The log names its own file in the Windows folder.
    const std::string written = winpath::Resolve(std::string(gLogFile.GetFileName()));
    gLogFile.Close();
    std::ifstream in(written);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Erreur lors de la lecture du fichier " + rows[0].path), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("Erreur lors de la lecture du fichier " + rows[1].path), std::string::npos);
    if (madeAgain)
        std::filesystem::remove_all(logFolder.parent_path());
    ctrl->Release();
}

TEST_F(MorvaneLoading, ImageStateKeys) {
    CDicomObject id;
    id.m_PatientName = "DOE^JOHN ";
    id.m_StudyUID = "1.2";
    id.m_SeriesUID = "1.2.3";
    id.m_InstanceUID = "1.2.3.4";
    struct Row {
        bool print, add, stitch;
        const char* key;
    };
    const Row rows[] = {{false, false, false, "DOE^JOHN|1.2|1.2.3|1.2.3.4"},
                        {true, true, false, "WINPRINT|3|2|DOE^JOHN|1.2|1.2.3|1.2.3.4"},
                        {false, true, true, "ADDIMG|3|2|DOE^JOHN|1.2|1.2.3|1.2.3.4"},
                        {false, false, true, "STITCHING|3|2|DOE^JOHN|1.2|1.2.3|1.2.3.4"}};
    for (const Row& r : rows) {
        ControlState state;
        state.m_index = 2;
        state.m_printWindowMode = r.print;
        state.m_addImageMode = r.add;
        state.m_stitchingMode = r.stitch;
        EXPECT_STREQ(BuildImageStateKey(id, state, 3), r.key);
    }
    id.m_PatientName = CString(std::string(2000, 'n').c_str());
    EXPECT_EQ(BuildImageStateKey(id, ControlState{}, 0).GetLength(), ControlState::kKeyChars - 1);
}

// The host's copy of the shown image: with its first frame, or without pixels; never onto the shown dataset.
TEST_F(MorvaneLoading, TheHostsCopyOfTheShownImage) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    DcmData copy;
    c.BuildDcmDATA(reinterpret_cast<LONGLONG>(&copy));
    EXPECT_EQ(copy.m_rows, 0) << "nothing without an image";
    const std::string ct = DiscImage("DICOM/P1/ST1/SE1/IM1");
    ASSERT_EQ(c.BuildBitmapFromFile(ct.c_str(), TRUE, LONG(0), FALSE), 0);
    const DcmData& shown = *reinterpret_cast<DcmData*>(c.GetDcmData());
    c.BuildDcmDATA_SANS_BUFFER(reinterpret_cast<LONGLONG>(&copy));
    EXPECT_EQ(copy.m_rows, shown.m_rows);
    EXPECT_EQ(copy.m_columns, shown.m_columns);
    EXPECT_EQ(copy.m_photometric, shown.m_photometric);
    EXPECT_EQ(copy.m_fileWindowWidth, shown.m_fileWindowWidth);
    EXPECT_STREQ(PixelsOf(copy).GetOrientation(), PixelsOf(shown).GetOrientation());
    EXPECT_EQ(PixelsOf(copy).StoredFrames().GetFrame(1), nullptr);
    c.BuildDcmDATA(reinterpret_cast<LONGLONG>(&copy));
    ASSERT_EQ(PixelsOf(copy).StoredFrames().GetCount(), 1u);
    ASSERT_NE(PixelsOf(copy).StoredFrames().GetFrame(1), nullptr);
    EXPECT_EQ(std::memcmp(PixelsOf(copy).StoredFrames().GetFrame(1),
                          PixelsOf(shown).StoredFrames().GetFrame(1), shown.m_frameBytes),
              0);
    EXPECT_TRUE(PixelsOf(copy).GetDisplay8().empty());
    const uint32_t frames = PixelsOf(shown).StoredFrames().GetCount();
    c.BuildDcmDATA(c.GetDcmData());
    EXPECT_EQ(PixelsOf(shown).StoredFrames().GetCount(), frames) << "the shown dataset is never its own copy";
}

// An unprocessed Fuji radiograph with the machine's screen curve: the window covers 95 % of the range whose
// marks start at the frame's first sample as stored (2900) and follow the filtered samples (0 to 2500), so
// [0, 2900]: top 2755, centre 1377. The rows are stored bottom-up; both start with 2900.
TEST_F(MorvaneLoading, AFujiRadiographsWindowStartsAtItsFirstStoredSample) {
    CMyRegKey registry;
    ASSERT_EQ(registry.SetStringValue(HKEY_LOCAL_MACHINE, (std::string(kProductRegKey) + "\\FujiCR").c_str(),
                                      "ScreenConv", "Ecran normal"),
              1);
    ImageShape s;
    s.rows = s.columns = 2;
    s.bits = 16;
    s.sopClass = "1.2.840.10008.5.1.4.1.1.1";
    s.pixels = Words16({2900, 3000, 2900, 500});
    s.before = [](DicomBytes& d) {
        d.Text(0x0008, 0x0008, "CS", "DERIVED\\PRIMARY");
        d.Text(0x0008, 0x0060, "CS", "CR");
        d.Text(0x0008, 0x0070, "LO", "FUJIFILM Corporation");
        d.Text(0x0018, 0x0015, "CS", "CHEST");
    };
    std::ofstream(m_temp / "fuji.dcm", std::ios::binary) << ImageFile(s);
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    ASSERT_EQ(c.BuildBitmapFromFile(winpath::FromNative(m_temp / "fuji.dcm").c_str(), TRUE, LONG(0), FALSE),
              0);
    EXPECT_EQ(c.GetCurCenter(), 1377);
    EXPECT_EQ(c.GetCurWidth(), 2755);
}

// Four controls with the disc's CT, MR, colour and XA images, as a person sees them.
TEST_F(MorvaneLoading, FourControlsShowTheDiscsImages) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(4, 512, 512));
    const char* images[] = {"DICOM/P1/ST1/SE1/IM1", "DICOM/P1/ST2/SE1/IM1", "DICOM/P2/ST1/SE2/IM1",
                            "DICOM/P2/ST1/SE1/IM1"};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(host.At(i).BuildBitmapFromFile(DiscImage(images[i]).c_str(), TRUE, LONG(0), FALSE), 0)
            << images[i];
    ASSERT_FALSE(uitest::GrabToPng(host.Window(), "morvane_four_controls").empty());
    // Probes inside each picture, placed by the control's rectangle: the CT phantom's grey, the MR's dark
    // centre, the colour image's yellow bar, the XA's bright disc.
    struct Probe {
        double fx, fy;
        int red, green, blue; // -1: any
    };
    const Probe probes[] = {{0.5, 0.59, 128, 128, 128},
                            {0.5, 0.5, 0, 0, 0},
                            {0.19, 0.29, 255, 255, 0},
                            {0.24, 0.49, 255, 255, 255}};
    for (int i = 0; i < 4; ++i) {
        const RECT r = uitest::RectInParent(host.At(i).m_hWnd);
        const int x = r.left + static_cast<int>(probes[i].fx * (r.right - r.left));
        const int y = r.top + static_cast<int>(probes[i].fy * (r.bottom - r.top));
        const DWORD c = uitest::GrabPixel(host.Window(), x, y);
        EXPECT_NEAR(GetRValue(c), probes[i].red, 60) << images[i] << " at " << x << "," << y;
        EXPECT_NEAR(GetGValue(c), probes[i].green, 60) << images[i];
        EXPECT_NEAR(GetBValue(c), probes[i].blue, 60) << images[i];
    }
    // The overlay texts are in the corners: the top-left corner of each control is not all background.
    for (int i = 0; i < 4; ++i) {
        const RECT r = uitest::RectInParent(host.At(i).m_hWnd);
        int lit = 0;
        for (int y = r.top + 2; y < r.top + 16; y += 2)
            for (int x = r.left + 2; x < r.left + 40; x += 3)
                lit += uitest::GrabPixel(host.Window(), x, y) != 0 ? 1 : 0;
        EXPECT_GT(lit, 3) << images[i] << ": no text in the top-left corner";
    }
}

} // namespace
} // namespace morvanetest
