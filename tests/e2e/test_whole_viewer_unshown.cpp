// The whole viewer on a disc whose series hold files it cannot show (tests/e2e/make_unshown_disc.sh): each
// series opens from the lists with the images that can be shown, and each viewport whose file cannot be shown
// says why in the interface's language, probed on the screen.
#include "tests/e2e/WholeViewer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "dicomlib/CLangFile.h"
#include "platform/ui/input.h"
#include "tests/support/BuildPath.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui_test_support.h"
#include "viewer/browser/CListTree.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/CImageView.h"

namespace wholeviewer {
namespace {

namespace fs = std::filesystem;

// The first line of a language text (up to its "\n"), which the notice starts with.
std::string FirstLine(const char* key) {
    const std::string text = gLangFile.GetText(key).GetString();
    return text.substr(0, text.find("\\n"));
}

class UnshownFiles : public ViewerSuite {
protected:
    static void SetUpTestSuite() {
        s_disc = new TempDir;
        // The sample disc's program, beside this disc's own images and DICOMDIR.
        const fs::path program = fs::path(s_disc->path()) / "PELLIX";
        fs::create_directories(program);
        for (const auto& entry : fs::directory_iterator(fs::path(GALDRIC_DISC_DIR) / "PELLIX"))
            fs::create_symlink(entry.path(), program / entry.path().filename());
        const std::string make = std::string("sh '") + GALDRIC_SOURCE_DIR +
                                 "/tests/e2e/make_unshown_disc.sh' '" + s_disc->path() + "' 2>&1";
        if (std::system(make.c_str()) != 0) {
            s_started = ::testing::AssertionFailure() << "the disc could not be made: " << make;
            return;
        }
        // A socket at SE9's IM3, bound and left without a listener.
        const std::string socketPath = s_disc->path() + "/DICOM/P1/ST1/SE9/IM3";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (socketPath.size() >= sizeof address.sun_path || socketFd < 0 || ::unlink(socketPath.c_str()) != 0) {
            s_started = ::testing::AssertionFailure() << "no socket at " << socketPath;
            return;
        }
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        const int bound = ::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::close(socketFd);
        if (bound != 0) {
            s_started = ::testing::AssertionFailure() << "no socket at " << socketPath;
            return;
        }
        // A device that never ends (as /dev/zero) at SE10's IM3, where this user may make one; a link to one
        // would leave the disc, and the DICOMDIR's reader drops it.
        const std::string device = s_disc->path() + "/DICOM/P1/ST1/SE10/IM3";
        s_device = ::mknod((device + ".dev").c_str(), S_IFCHR | 0444, makedev(1, 5)) == 0 &&
                   ::rename((device + ".dev").c_str(), device.c_str()) == 0;
        StartOptions options;
        options.programFolder = program.string();
        s_started = StartViewer(options);
    }
    static void TearDownTestSuite() {
        StopViewer();
        delete s_disc;
        s_disc = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_started) << s_started.message(); }

    // Pixels of the overlay's red alerts in the viewport of a grey image.
    static int AlertInk(int viewport) {
        const Picture picture = Grab(viewport);
        int ink = 0;
        for (DWORD pixel : picture.pixels)
            ink += (pixel & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 60 && ((pixel >> 16) & 0xFF) < 60;
        return ink;
    }

    // Pixels of the viewport's notice band brighter than the image's background: the notice's letters.
    static int NoticeInk(int viewport, const std::string& name) {
        const Picture picture = Grab(viewport, name);
        int ink = 0;
        for (int y = picture.height / 2 - 12; y < picture.height / 2 + 12; ++y)
            for (int x = 0; x < picture.width; ++x)
                ink += Grey(picture.At(x, y)) > 160;
        return ink;
    }

    static inline TempDir* s_disc = nullptr;
    static inline bool s_device = false; // SE10's IM3 is a device
    static inline ::testing::AssertionResult s_started = ::testing::AssertionFailure();
};

TEST_F(UnshownFiles, EachSeriesOpensWithTheImagesItCanShowAndSaysWhyForTheOthers) {
    struct Case {
        const char* name;
        int series;
        int unshown; // the image the series cannot show, 0 when it shows them all
        const char* key;
        const char* thirdKey = nullptr; // the notice of the third image, when it cannot be shown either
    };
    if (!s_device)
        std::printf("No device could be made on the disc: its case is left out\n");
    const Case cases[] = {
        {"rle", 1, 1, "MsgGaldricImageView_unsupported"},
        {"jpeg_ls", 2, 1, "MsgGaldricImageView_unsupported"},
        {"deflated", 3, 1, "MsgGaldricImageView_unsupported"},
        {"samples_32bit", 4, 1, "MsgGaldricImageView_unsupported"},
        {"samples_1bit", 5, 1, "MsgGaldricImageView_unsupported"},
        {"ybr_full_422", 6, 1, "MsgGaldricImageView_unsupported"},
        {"cut_short", 7, 2, "MsgGaldricImageView_damaged"},
        {"missing", 8, 2, "MsgGaldricImageView_missing"},
        {"fifo_and_socket", 9, 2, "MsgGaldricImageView_damaged", "MsgGaldricImageView_damaged"},
        {"folder_and_device", 10, 2, "MsgGaldricImageView_missing", "MsgGaldricImageView_damaged"},
        // Pictures that would be wrong: each shown with a sound default, or refused.
        {"window_of_no_width", 11, 0, nullptr}, // the window of the image's values
        {"bits_allocated_1_over_16_bit_samples", 12, 1, "MsgGaldricImageView_unsupported"},
        {"bits_allocated_7_over_16_bit_samples", 13, 1, "MsgGaldricImageView_unsupported"},
        {"planar_configuration_7", 14, 1, "MsgGaldricImageView_unsupported"},
        {"rescale_slope_inf", 15, 1, "MsgGaldricImageView_unsupported"},
        {"pixel_representation_2", 16, 1, "MsgGaldricImageView_unsupported"},
        // A CT whose Pixel Data is one byte short of its frame: damaged, not shown with a last pixel made up;
        // its whole twins show.
        {"ct_one_byte_short", 17, 1, "MsgGaldricImageView_damaged"},
    };
    ASSERT_TRUE(ChooseGrid(4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing on a disc may hold the viewer: after a while, every open that waits on the FIFO is freed by a
        // writer, and the case fails.
        std::atomic<bool> opened{false}, waited{false};
        std::thread watchdog([&] {
            const std::string fifo = s_disc->path() + "/DICOM/P1/ST1/SE9/IM2";
            for (int i = 0; !opened; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (i < 1000)
                    continue;
                const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    waited = true;
                    ::close(writer);
                }
            }
        });
        const ::testing::AssertionResult shown = OpenSeries(1, 1, c.series);
        opened = true;
        watchdog.join();
        EXPECT_FALSE(waited) << "the viewer waited on the FIFO";
        ASSERT_TRUE(shown);
        uitest::GrabToPng(Grid()->m_hWnd, std::string("unshown_grid_") + c.name);
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE("viewport " + std::to_string(v));
            CDicomView* view = Viewport(v);
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(Shows(v, 1, 1, c.series, v + 1)) << ShownPath(v);
            const bool thirdUnshown = c.thirdKey && (c.series != 10 || s_device);
            const char* key = v + 1 == c.unshown ? c.key : v == 2 && thirdUnshown ? c.thirdKey : nullptr;
            if (key) {
                const std::string notice = view->GetNoticeText();
                EXPECT_EQ(notice.rfind(FirstLine(key), 0), 0u) << notice;
                EXPECT_NE(notice.find("IM" + std::to_string(v + 1)), std::string::npos) << notice;
                EXPECT_FALSE(view->IsImageLoaded());
                EXPECT_GT(NoticeInk(v, std::string("unshown_") + c.name), 30) << "no text on the screen";
            } else {
                EXPECT_EQ(view->GetNoticeText(), "");
                EXPECT_TRUE(view->IsImageLoaded());
                // The grey ramp's bright side, or the colour bars' yellow corner.
                const Picture picture = Grab(v);
                const bool colour = c.series == 6 || c.series == 14;
                const POINT at = MappingOf(v, 64, 64).At(colour ? 16 : 56, 16);
                EXPECT_GT(Grey(picture.At(at.x, at.y)), 100) << "at (" << at.x << "," << at.y << ")";
                // Only the image shown with a window of its own says so, in red among the overlay's alerts.
                if (c.series == 11 && v == 0) {
                    EXPECT_GT(AlertInk(v), 30) << "no alert on the screen";
                } else if (!colour) {
                    EXPECT_EQ(AlertInk(v), 0);
                }
                // A grey ramp shows its dark side dark: a ramp, not one level.
                if (!colour) {
                    const POINT dark = MappingOf(v, 64, 64).At(4, 16);
                    EXPECT_LT(Grey(picture.At(dark.x, dark.y)), 60)
                        << "at (" << dark.x << "," << dark.y << ")";
                }
            }
        }
        EXPECT_EQ(ShownPath(3), "") << "the series has three images";
    }
}

// In the smallest cells, those of a 20-viewport grid, the notice still reads whole: its band fits the cell.
TEST_F(UnshownFiles, TheNoticeFitsTheSmallestCell) {
    ASSERT_TRUE(ChooseGrid(20));
    ASSERT_TRUE(OpenSeries(1, 1, 7));
    ASSERT_TRUE(Shows(1, 1, 1, 7, 2));
    EXPECT_NE(Viewport(1)->GetNoticeText(), "");
    EXPECT_GT(NoticeInk(1, "unshown_20_viewports_cell"), 30);
    uitest::GrabToPng(Grid()->m_hWnd, "unshown_20_viewports");
    ASSERT_TRUE(ChooseGrid(4));
}

// With one viewport the series opens on its unshown first image; the wheel moves on to the next one, which
// shows with no notice left over it, and back.
TEST_F(UnshownFiles, TheWheelMovesFromTheNoticeToTheImagesAndBack) {
    ASSERT_TRUE(ChooseGrid(1));
    ASSERT_TRUE(OpenSeries(1, 1, 2));
    ASSERT_TRUE(Shows(0, 1, 1, 2, 1));
    EXPECT_NE(Viewport(0)->GetNoticeText(), "");
    const POINT inside = MappingOf(0, 64, 64).At(32, 10);
    uitest::MouseWheel(Viewport(0)->m_hWnd, inside, -120);
    ASSERT_TRUE(PumpUntil([] { return Shows(0, 1, 1, 2, 2); })) << ShownPath(0);
    EXPECT_EQ(Viewport(0)->GetNoticeText(), "");
    EXPECT_TRUE(Viewport(0)->IsImageLoaded());
    Grab(0, "unshown_wheel_next");
    uitest::MouseWheel(Viewport(0)->m_hWnd, inside, 120);
    ASSERT_TRUE(PumpUntil([] { return Shows(0, 1, 1, 2, 1); })) << ShownPath(0);
    EXPECT_EQ(Viewport(0)->GetNoticeText().rfind(FirstLine("MsgGaldricImageView_unsupported"), 0), 0u);
    NoticeInk(0, "unshown_wheel_back");
}

// Dragging the bar between the tree and the grid narrows every viewport: the notice is drawn again for the
// new width, wrapped and centred, not left as it was drawn across the wider viewport.
TEST_F(UnshownFiles, TheNoticeIsDrawnAgainWhenTheTreesBarNarrowsItsViewport) {
    ASSERT_TRUE(ChooseGrid(4));
    ASSERT_TRUE(OpenSeries(1, 1, 7));
    ASSERT_TRUE(Shows(1, 1, 1, 7, 2));
    CWnd* pane = Frame()->ViewerGridPane();
    ASSERT_NE(pane, nullptr);
    const HWND splitter = ::GetParent(pane->m_hWnd);
    const RECT before = uitest::RectInParent(pane->m_hWnd);
    const int widthBefore = Grab(1, "unshown_bar_before").width;
    const POINT bar{before.left - 3, (before.top + before.bottom) / 2};
    uitest::MousePress(splitter, bar);
    uitest::MouseMove(splitter, POINT{bar.x + 120, bar.y}, MK_LBUTTON);
    uitest::MouseRelease(splitter, POINT{bar.x + 120, bar.y});
    const Picture picture = Grab(1, "unshown_bar_after");
    uitest::GrabToPng(Grid()->m_hWnd, "unshown_bar_after_grid");
    ASSERT_LT(picture.width, widthBefore - 40) << "the bar did not move";
    // The letters' extent: as far from the left edge as from the right one.
    int left = picture.width, right = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (Grey(picture.At(x, y)) > 160) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no text on the screen";
    EXPECT_GT(picture.width - 1 - right, 1) << "the text runs off the right edge";
    EXPECT_LE(std::abs(left - (picture.width - 1 - right)), 6) << "left " << left << ", right " << right;
}

} // namespace
} // namespace wholeviewer
