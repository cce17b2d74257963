// The multi-frame player: its size and interval rules, and the dialog driven through its buttons: one dialog
// per file, nine at most, a closed one reused, stepping past the ends, and the player's thread stopped
// whenever its window goes.
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "control/CMFramesDlg.h"
#include "control/MFramePlayerRules.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/ModuleLanguage.h"
#include "pixels/PixelState.h"
#include "platform/ui/winuser.h"
#include "tests/control/PlayFixture.h"

namespace playtest {
namespace {

using MFramesPlayer = PlayFixture;
using MFramesPlayerThreads = PlayFixture;

// Width and height are held between 256 and 512 separately, so 300 x 700 becomes 300 x 512 and the
// proportions may change. The slider counts frames per second from 1 to 100, and both conversions
// are whole divisions of 1000: slider 3 gives 333 ms, and 33 ms gives slider 30. Values outside
// the range go to its nearest end, so slider 0 counts as 1 and no division by zero arises.
TEST(MFramesPlayerRules, AreaSizeSlider) {
    EXPECT_EQ(PlayerAreaSize(1024, 1024), CSize(512, 512));
    EXPECT_EQ(PlayerAreaSize(100, 80), CSize(256, 256));
    EXPECT_EQ(PlayerAreaSize(300, 700), CSize(300, 512));
    const struct {
        int slider;
        DWORD interval;
    } rows[] = {{100, 10}, {3, 333}, {1, 1000}, {0, 1000}, {500, 10}};
    for (const auto& r : rows)
        EXPECT_EQ(PlayerIntervalForSlider(r.slider), r.interval) << r.slider;
    EXPECT_EQ(PlayerSliderPosition(33), 30);
    EXPECT_EQ(PlayerSliderPosition(1), 100) << "above the slider's range";
    EXPECT_EQ(PlayerSliderPosition(2000), 1) << "below it";
}

// An AT value is a tag written as two 16-bit numbers, group first, so it takes four bytes and no
// text.
std::string AtValue(uint16_t group, uint16_t element) {
    DicomBytes v;
    v.U16(group).U16(element);
    return v.bytes;
}

TEST_F(MFramesPlayer, IntervalRuleOfThePlayer) {
    // The pointer decides which element counts. A rate is turned into an interval by whole
    // division: 1000 / 15 = 66 ms, shown as slider 1000 / 66 = 15. Results under 1 ms rise to 1,
    // as with a Frame Time of 0.5 or a rate of 5000. A rate of zero or less gives 40 ms, an absent
    // Frame Time 25 ms. Without a pointer the interval is 1000 ms even though both elements are
    // there.
    const struct {
        const char* name;
        const char* frameTime; // null: absent
        const char* rate;      // null: absent
        int pointer;           // 0: none, 1: Frame Time, 2: the rate
        DWORD interval;
        int slider;
    } rows[] = {
        {"Frame Time 33", "33", nullptr, 1, 33, 30},
        {"rate 15", nullptr, "15", 2, 66, 15},
        {"Frame Time absent", nullptr, nullptr, 1, 25, 40},
        {"no Frame Increment Pointer", "33", "15", 0, 1000, 1},
        {"Frame Time 0.5", "0.5", nullptr, 1, 1, 100},
        {"rate 5000", nullptr, "5000", 2, 1, 100},
        {"rate 0", nullptr, "0", 2, 40, 25},
        {"rate negative", nullptr, "-3", 2, 40, 25},
    };
    for (const auto& r : rows) {
        ImageShape s;
        s.frames = 2;
        // Eight bytes for two frames, so four bytes a frame.
        s.pixels = std::string(8, '\x10');
        // The elements are added in ascending tag order, as a DICOM dataset requires. The row is
        // captured by reference, which holds because the file is built within the same pass of the
        // loop.
        s.before = [&r](DicomBytes& d) {
            if (r.rate)
                d.Text(0x0008, 0x2144, "IS", r.rate);
            if (r.frameTime)
                d.Text(0x0018, 0x1063, "DS", r.frameTime);
            if (r.pointer)
                d.Element(0x0028, 0x0009, "AT",
                          AtValue(r.pointer == 1 ? 0x0018 : 0x0008, r.pointer == 1 ? 0x1063 : 0x2144));
        };
        // One file name serves all rows, so the old content is cut off first. The stream is a
        // temporary that closes at the end of this statement, before the loader opens the file.
        std::ofstream(m_temp / "rule.dcm", std::ios::binary | std::ios::trunc) << ImageFile(s);
        DcmData* data = nullptr;
        ASSERT_NE(
            LoadDicomImage(winpath::FromNative(m_temp / "rule.dcm").c_str(), &data, 1, nullptr, nullptr, 1),
            nullptr)
            << r.name;
        const DWORD interval = PlayerFrameInterval(data, CWndMPlayer::kStartIntervalMs);
        // The loaded dataset belongs to the caller. It is freed before the checks, which need the
        // interval alone.
        delete data;
        EXPECT_EQ(interval, r.interval) << r.name;
        EXPECT_EQ(PlayerSliderPosition(interval), r.slider) << r.name;
    }
}

// The slot owns the dialog and this is a borrowed pointer: null for an empty slot, and no longer
// valid once the players have been cleaned.
CMFramesDlg* Slot(int i) {
    return gMultiFrameDialogs[static_cast<std::size_t>(i)].get();
}

// Clicks the middle of the button; a client rectangle starts at 0, 0, so half of right and bottom
// is the centre. Messages are pumped afterwards so that what the click posted is handled before
// the caller looks at the result.
void Click(CMFramesDlg* dialog, int id) {
    HWND button = dialog->GetDlgItem(id)->m_hWnd;
    RECT rect;
    ::GetClientRect(button, &rect);
    uitest::MouseClick(button, POINT{rect.right / 2, rect.bottom / 2});
    PumpPending();
}

class MFramesDialogs : public PlayFixture {
protected:
    // The dialogs were opened with the fixture's control, so they and their threads go before the
    // base class takes its own things down.
    void TearDown() override {
        CleanMultiFramePlayers();
        PlayFixture::TearDown();
    }
    // Loaded after the player's 500 ms, then stopped.
    static bool LoadedAndStopped(CMFramesDlg* dialog) {
        // Playing starts by itself after loading, so a stop clicked earlier could be overtaken by
        // that start. Waiting for both states makes the stop stick, and the frame number then
        // changes by the test's own clicks alone. A missing dialog or player, or a timeout, gives
        // false.
        if (!dialog || !dialog->GetPlayer() || !PumpUntil([dialog] {
                return dialog->GetPlayer()->IsLoaded() && dialog->GetPlayer()->IsPlaying();
            }))
            return false;
        Click(dialog, CMFramesDlg::IDC_STOP);
        return !dialog->GetPlayer()->IsPlaying();
    }
};

TEST_F(MFramesDialogs, OneDialogPerFileNineAtMostAndAClosedOneIsReused) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 3).c_str(), TRUE, 0, FALSE), 0);
    EXPECT_EQ(m_ctrl->IsMFPlayerDlgLauched(), FALSE);
    ASSERT_EQ(m_ctrl->LaunchMFrame(), TRUE);
    // The second launch for the same file succeeds too, yet slot 1 must stay empty.
    ASSERT_EQ(m_ctrl->LaunchMFrame(), TRUE);
    EXPECT_EQ(m_ctrl->IsMFPlayerDlgLauched(), TRUE);
    ASSERT_NE(Slot(0), nullptr);
    EXPECT_EQ(Slot(1), nullptr) << "the same file twice opens one dialog";
    // Fills the slots after the first with files of different names, since a repeated name would
    // find the dialog already open.
    for (int i = 1; i < kMultiFrameDialogSlots; ++i)
        ASSERT_TRUE(
            LaunchMultiFramePlayer(PutRun("run" + std::to_string(i) + ".dcm", 3).c_str(), 16, 16, m_ctrl));
    EXPECT_FALSE(LaunchMultiFramePlayer(PutRun("tenth.dcm", 3).c_str(), 16, 16, m_ctrl));
    CMFramesDlg* first = Slot(0);
    ::SendMessageA(first->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(first->IsActive());
    EXPECT_EQ(first->GetPlayer(), nullptr);
    // The launch refused a moment ago now succeeds in the freed slot. The unchanged pointer shows
    // that the closed dialog was reopened, not replaced by a new one.
    ASSERT_TRUE(LaunchMultiFramePlayer(PutRun("tenth.dcm", 3).c_str(), 16, 16, m_ctrl));
    EXPECT_EQ(Slot(0), first);
    EXPECT_TRUE(first->IsActive());
    // Unlike closing, this empties the slots, so pointers such as first are dead from here on.
    m_ctrl->CleanMFrameRes();
    EXPECT_EQ(m_ctrl->IsMFPlayerDlgLauched(), FALSE);
    EXPECT_EQ(Slot(0), nullptr);
}

// The player's title and its annotations box speak the interface language, as the control's other texts do.
TEST_F(MFramesDialogs, TheAnnotationsBoxSpeaksTheInterfaceLanguage) {
    const std::string run = PutRun("run.dcm", 3);
    // The accented letters are written as single bytes, because the ANSI window calls below return
    // single-byte text and the comparison goes byte by byte.
    const struct {
        int language;
        const char* title;
        const char* text;
    } rows[] = {{1, "Contr\xF4le des images dynamiques", "Afficher les annotations"},
                {2, "Dynamic images control", "Show annotations"},
                {3, "Control de im\xE1genes din\xE1micas", "Mostrar anotaciones"}};
    for (const auto& r : rows) {
        // The language is set before the dialog is opened, and the dialog is cleaned away at the
        // end of each pass. Otherwise the next launch of the same file would meet the dialog that
        // is already open, with its old texts.
        gModuleLanguage = r.language;
        ASSERT_TRUE(LaunchMultiFramePlayer(run.c_str(), 16, 16, m_ctrl));
        char text[64] = {};
        ::GetWindowTextA(Slot(0)->m_hWnd, text, sizeof text);
        EXPECT_STREQ(text, r.title) << r.language;
        ::GetDlgItemTextA(Slot(0)->m_hWnd, CMFramesDlg::IDC_TEXTS, text, sizeof text);
        EXPECT_STREQ(text, r.text) << r.language;
        EXPECT_EQ(::IsDlgButtonChecked(Slot(0)->m_hWnd, CMFramesDlg::IDC_TEXTS), BST_CHECKED);
        m_ctrl->CleanMFrameRes();
    }
    // The language is shared by the module, so it goes back to 1 for the tests that follow.
    gModuleLanguage = 1;
}

// The player opened from the control on the run it shows (read whole by its host, as the viewer's series
// cache reads it) holds the frames it reads equal to the control's once; a frame one of them changes
// afterwards is that one's own: the control mirrored, the player still shows the run as read. A frame the
// control had changed before the player opened is not taken.
TEST_F(MFramesDialogs, ThePlayerHoldsTheControlsFramesOnceAndEachKeepsItsOwnPicture) {
    ImageShape s;
    s.rows = s.columns = 16;
    s.frames = 3;
    // Column 0 of frame 0 is 0 and column 15 is 120; each later frame lies 20 higher, so the
    // largest value is 120 + 40 = 160. Frames can thus be told apart by their bytes as well as by
    // their number.
    for (int f = 0; f < s.frames; ++f)
        for (int i = 0; i < 256; ++i)
            s.pixels += static_cast<char>(i % 16 * 8 + 20 * f); // columns differ: a mirror changes every row
    s.before = [](DicomBytes& d) { d.Text(0x0008, 0x0060, "CS", "XA"); };
    std::ofstream(m_temp / "gradient.dcm", std::ios::binary) << ImageFile(s);
    const std::string run = winpath::FromNative(m_temp / "gradient.dcm");
    // Returns a copy, so bytes taken before a mirror stay as they were when the frame itself
    // changes. A frame that can't be read gives an empty vector.
    const auto frameBytes = [](const CFrameBufferList& frames, int n) {
        const BYTE* frame = frames.ReadFrame(n);
        return frame ? std::vector<BYTE>(frame, frame + frames.GetBlockSize()) : std::vector<BYTE>{};
    };
    // Both orders are run: a frame changed before the player opens must not be taken over, and one
    // changed afterwards must not reach the player.
    for (const bool mirroredFirst : {false, true}) {
        SCOPED_TRACE(mirroredFirst ? "mirrored before the player opens" : "mirrored once it is open");
        DcmData* hostRun = nullptr;
        ASSERT_NE(LoadDicomImage(run.c_str(), &hostRun, 1, nullptr, nullptr, 1), nullptr);
        // The host owns the run, and the control receives its address as a plain number. The
        // dataset therefore has to outlive its use in the control, which is cleared at the end of
        // the pass, before this pointer frees it.
        std::unique_ptr<DcmData> owned(hostRun);
        m_ctrl->BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(hostRun), SHORT(0), run.c_str());
        const CFrameBufferList& shown = PixelsOf(*hostRun).StoredFrames();
        ASSERT_EQ(shown.GetCount(), 3u);
        // Taken before any mirror, this is the reference for both sides. Frame numbers start at 1,
        // the vector at 0, hence n - 1 below.
        std::vector<std::vector<BYTE>> asRead;
        for (int n = 1; n <= 3; ++n)
            asRead.push_back(frameBytes(shown, n));
        if (mirroredFirst)
            m_ctrl->SendMessage(WM_COMMAND, CMorvaneCtrl::kCmdMirrorHorizontal);
        m_ctrl->SendMessage(WM_COMMAND, CMorvaneCtrl::kCmdLaunchPlayer);
        CMFramesDlg* dialog = Slot(0);
        ASSERT_TRUE(LoadedAndStopped(dialog));
        const CFrameBufferList& held = PixelsOf(*dialog->GetPlayer()->GetDataset()).StoredFrames();
        ASSERT_EQ(held.GetCount(), 3u);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(frameBytes(held, n), asRead[n - 1]) << "frame " << n;
            // Equal addresses mean one block held by both. They are expected exactly where the
            // control's frame still has the bytes that were read, so the check fits both passes
            // without naming the frames that a mirror changes.
            const bool unchanged = frameBytes(shown, n) == asRead[n - 1];
            EXPECT_EQ(held.ReadFrame(n) == shown.ReadFrame(n), unchanged) << "frame " << n;
        }
        if (mirroredFirst) {
            EXPECT_NE(frameBytes(shown, 1), asRead[0]) << "the shown frame is mirrored";
        } else {
            EXPECT_TRUE(held.IsShared(1) && held.IsShared(2) && held.IsShared(3));
            m_ctrl->SendMessage(WM_COMMAND, CMorvaneCtrl::kCmdMirrorHorizontal);
            EXPECT_NE(frameBytes(shown, 1), asRead[0]) << "the shown frame is mirrored";
            // The control's mirror must give it a block of its own, while all three of the
            // player's frames keep the bytes first read.
            EXPECT_NE(held.ReadFrame(1), shown.ReadFrame(1));
            for (int n = 1; n <= 3; ++n)
                EXPECT_EQ(frameBytes(held, n), asRead[n - 1]) << "frame " << n;
        }
        ::SendMessageA(dialog->m_hWnd, WM_CLOSE, 0, 0);
        PumpPending();
        // Lets go of the run before the pass ends and its owner deletes it.
        m_ctrl->ClearBitmap();
    }
}

TEST_F(MFramesDialogs, StepsWrapAtTheEndsAndBackwardPlayGoesFromTheFirstToTheLast) {
    ASSERT_TRUE(LaunchMultiFramePlayer(PutRun("run.dcm", 3).c_str(), 16, 16, m_ctrl));
    CMFramesDlg* dialog = Slot(0);
    ASSERT_TRUE(LoadedAndStopped(dialog));
    CWndMPlayer* player = dialog->GetPlayer();
    // The interval sets the slider too: 1000 / 40 = 25.
    EXPECT_EQ(player->GetInterval(), 40u) << "Frame Time 40";
    EXPECT_EQ(dialog->SendDlgItemMessage(CMFramesDlg::IDC_SPEED, TBM_GETPOS), 25);
    // The rows build on each other, since a step starts from the frame the one before it left:
    // previous from 1 wraps to 3, next from 3 wraps to 1. The scroll bar must carry the same
    // number, counted from 1.
    const struct {
        int button;
        int frame;
    } steps[] = {
        {CMFramesDlg::IDC_FIRST, 1}, {CMFramesDlg::IDC_PREVIOUS, 3}, {CMFramesDlg::IDC_NEXT, 1},
        {CMFramesDlg::IDC_LAST, 3},  {CMFramesDlg::IDC_NEXT, 1},     {CMFramesDlg::IDC_NEXT, 2},
    };
    for (const auto& s : steps) {
        Click(dialog, s.button);
        EXPECT_EQ(player->GetCurrentFrame(), s.frame) << s.button;
        EXPECT_EQ(::GetScrollPos(player->m_hWnd, SB_VERT), s.frame) << s.button;
    }
    Click(dialog, CMFramesDlg::IDC_FIRST);
    // The direction's button shows pressed, the other not, once the click is over.
    const auto pushed = [dialog](int id) {
        // Reads the drawn state of the button, which a click also sets for a moment; after the
        // click it has to stay for the chosen direction.
        return (dialog->SendDlgItemMessage(id, BM_GETSTATE) & BST_PUSHED) != 0;
    };
    Click(dialog, CMFramesDlg::IDC_BACKWARD);
    EXPECT_FALSE(player->IsForward());
    EXPECT_TRUE(pushed(CMFramesDlg::IDC_BACKWARD));
    EXPECT_FALSE(pushed(CMFramesDlg::IDC_FORWARD));
    // Playing takes the focus to the play button: the direction still shows.
    Click(dialog, CMFramesDlg::IDC_PLAY);
    EXPECT_TRUE(pushed(CMFramesDlg::IDC_BACKWARD)) << "while playing backward";
    // The play button toggles, so this second click stops. The wait is needed because the player
    // need not have stopped when the click returns.
    Click(dialog, CMFramesDlg::IDC_PLAY);
    ASSERT_TRUE(uitest::PumpUntil([player] { return !player->IsPlaying(); }));
    EXPECT_TRUE(pushed(CMFramesDlg::IDC_BACKWARD));
    Click(dialog, CMFramesDlg::IDC_FIRST);
    // Advancing by hand uses the direction without the timing of the thread. Backward from frame 1
    // leads to 3, and after the switch to forward, from 3 to 1.
    player->AdvanceOneFrame();
    EXPECT_EQ(player->GetCurrentFrame(), 3);
    Click(dialog, CMFramesDlg::IDC_FORWARD);
    EXPECT_TRUE(pushed(CMFramesDlg::IDC_FORWARD));
    EXPECT_FALSE(pushed(CMFramesDlg::IDC_BACKWARD));
    player->AdvanceOneFrame();
    EXPECT_EQ(player->GetCurrentFrame(), 1);
}

TEST_F(MFramesDialogs, ThePlayerFitsTheSampleRunBelowItsButtons) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(SampleXa().c_str(), TRUE, 0, FALSE), 0);
    ASSERT_EQ(m_ctrl->LaunchMFrame(), TRUE);
    CMFramesDlg* dialog = Slot(0);
    ASSERT_TRUE(LoadedAndStopped(dialog));
    CWndMPlayer* player = dialog->GetPlayer();
    RECT area;
    ::GetClientRect(player->m_hWnd, &area);
    EXPECT_GE(area.bottom, 256);
    // The fit of 64 x 64 into the client area (the scroll bar takes its width), to one decimal.
    const float zoom = std::round(std::min(area.right, area.bottom) / 64.0f * 10.0f) / 10.0f;
    EXPECT_FLOAT_EQ(player->GetFitZoom(), zoom);
    // The brightness checks below hold for the disc of frame 1, and the player was stopped at
    // whatever frame it had reached.
    Click(dialog, CMFramesDlg::IDC_FIRST);
    const std::string png = uitest::GrabToPng(dialog->m_hWnd, "mframes_player_dialog");
    EXPECT_FALSE(png.empty());
    // Frame 1's disc at (16, 32) of the image; frame 8 has it at (44, 32).
    const int side = static_cast<int>(64 * zoom);
    // The image is centred, so half of the space left on each axis is its offset in the window.
    const int left = (area.right - side) / 2;
    const int top = (area.bottom - side) / 2;
    // Turns image coordinates into window pixels: scaled by the zoom, then moved by the offset.
    auto at = [&](int x, int y) {
        return GetRValue(uitest::GrabPixel(player->m_hWnd, left + static_cast<int>(x * zoom),
                                           top + static_cast<int>(y * zoom)));
    };
    // Bright at the disc of frame 1 and dark where frame 8 would have it, so the right frame is
    // shown at the right place and scale.
    EXPECT_GT(at(16, 32), 180);
    EXPECT_LT(at(44, 32), 100);
}

TEST_F(MFramesPlayerThreads, ClosingOrCleaningDialogsWhilePlayingStopsTheirThreads) {
    const std::string run = SampleXa();
    // The player is ended in three ways while it plays: closed by message, resized and then
    // cleaned, and cleaned directly.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(LaunchMultiFramePlayer(run.c_str(), 64, 64, m_ctrl));
        CMFramesDlg* dialog = Slot(0);
        ASSERT_TRUE(PumpUntil([dialog] { return dialog->GetPlayer() && dialog->GetPlayer()->IsPlaying(); }));
        // The result is left unchecked: the wait just lets the thread get into the run, so that
        // the end comes in the middle of playing.
        PumpUntil([dialog] { return dialog->GetPlayer()->GetCurrentFrame() > 2; });
        if (round == 0)
            ::SendMessageA(dialog->m_hWnd, WM_CLOSE, 0, 0);
        else if (round == 1)
            ::SendMessageA(dialog->m_hWnd, WM_SIZE, 0, MAKELPARAM(300, 300));
        // Runs in each round, so in the first it also meets a dialog that has already been closed.
        CleanMultiFramePlayers();
        PumpPending();
    }
}

// The control plays the sample run while the player it opened plays the same frames held once, the control
// is mirrored meanwhile, then either goes first: each thread reads only blocks that stay.
TEST_F(MFramesPlayerThreads, AControlAndItsPlayerPlayOneRunHeldOnce) {
    // The first round ends the control before the player, the second the player before the
    // control, so each of them is once the last holder of the frames.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(m_ctrl->BuildBitmapFromFile(SampleXa().c_str(), TRUE, 0, FALSE), 0);
        m_ctrl->SetXASpeed(1);
        ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
        m_ctrl->SendMessage(WM_COMMAND, CMorvaneCtrl::kCmdLaunchPlayer);
        CMFramesDlg* dialog = Slot(0);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(PumpUntil([dialog] { return dialog->GetPlayer() && dialog->GetPlayer()->IsPlaying(); }));
        PumpUntil([dialog] { return dialog->GetPlayer()->GetCurrentFrame() > 2; });
        // The mirror comes while both are playing, so the control changes its picture as the
        // player reads the run they hold in common.
        m_ctrl->SendMessage(WM_COMMAND, CMorvaneCtrl::kCmdMirrorHorizontal);
        PumpUntil([dialog] { return dialog->GetPlayer()->GetCurrentFrame() > 4; });
        if (round == 0) {
            m_ctrl->StopPlayImageMultiframe();
            m_ctrl->ClearBitmap();
            // The control has let go of the run by now; a player that still moves on shows that
            // its blocks remain.
            PumpUntil([dialog] { return dialog->GetPlayer()->GetCurrentFrame() > 6; });
            CleanMultiFramePlayers();
        } else {
            CleanMultiFramePlayers();
            m_ctrl->StopPlayImageMultiframe();
            m_ctrl->ClearBitmap();
        }
        PumpPending();
    }
}

// A wide run leaves a black band above the image, where the frame counter stands: stepping from "12/12" to
// "1/12" leaves exactly what a fresh paint of "1/12" shows, no old digit and no smoothed edge of one.
TEST_F(MFramesDialogs, TheFrameCounterLeavesNothingOfTheOneBefore) {
    ImageShape s;
    s.rows = 8;
    s.columns = 64;
    s.frames = 12;
    // Each frame is one flat grey, from 20 for the first to 240 for the twelfth, so a trace of an
    // old digit has no pattern to hide in.
    for (int f = 0; f < s.frames; ++f)
        s.pixels += std::string(8 * 64, static_cast<char>(20 * (f + 1)));
    s.before = [](DicomBytes& d) { d.Text(0x0008, 0x0060, "CS", "XA"); };
    std::ofstream(m_temp / "wide.dcm", std::ios::binary) << ImageFile(s);
    ASSERT_TRUE(LaunchMultiFramePlayer(winpath::FromNative(m_temp / "wide.dcm").c_str(), 64, 8, m_ctrl));
    CMFramesDlg* dialog = Slot(0);
    ASSERT_TRUE(LoadedAndStopped(dialog));
    CWndMPlayer* player = dialog->GetPlayer();
    RECT client;
    ::GetClientRect(player->m_hWnd, &client);
    // The counter stands at the top centre, 12 pixels left of the middle.
    const RECT band{client.right / 2 - 16, 0, client.right / 2 + 48, 24};
    // Fitted to the width, the image is 8/64 of it high. The rest is split above and below, so 48
    // spare pixels leave at least the band's 24 above the image.
    ASSERT_GT(client.bottom, 8 * client.right / 64 + 2 * 24) << "the band lies above the image";
    // From the last frame to the first the text gets shorter, which is where remains of the longer
    // one would show.
    Click(dialog, CMFramesDlg::IDC_LAST);
    Click(dialog, CMFramesDlg::IDC_FIRST);
    ASSERT_EQ(player->GetCurrentFrame(), 1);
    // Has to be taken before the repaint below, which would wipe out the very traces the test
    // looks for.
    const std::vector<DWORD> stepped = uitest::GrabPixels(player->m_hWnd, band);
    uitest::GrabToPng(player->m_hWnd, "mframes_player_counter");
    ::InvalidateRect(player->m_hWnd, nullptr, FALSE);
    ::UpdateWindow(player->m_hWnd);
    PumpPending();
    const std::vector<DWORD> fresh = uitest::GrabPixels(player->m_hWnd, band);
    // The loop below indexes both vectors by one counter, so a difference in size must stop the
    // test here.
    ASSERT_EQ(stepped.size(), fresh.size());
    int differing = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        differing += stepped[i] != fresh[i];
    EXPECT_EQ(differing, 0);
    // Two empty bands would also be equal. A pixel above 200 proves that the counter was drawn, as
    // the image of frame 1 is a dark 20.
    bool white = false;
    for (DWORD p : fresh)
        white = white || GetRValue(p) > 200;
    EXPECT_TRUE(white) << "the counter shows";
}

} // namespace
} // namespace playtest
