// The heap the display control holds as a host drives it through its dispatch members, counted by this
// program's own malloc (it replaces the C library's, so it runs apart and only without sanitizers): the
// module keeps a record for every image shown for as long as it lives, so images shown one after the other
// must leave little each; and the player opened on a control's run holds it once, read a few frames at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/winuser.h"
#include "platform/win32/paths.h"
#include "tests/control/MorvaneCtrlFixture.h"
#include "tests/dicomlib/DicomBytes.h"
#include "tests/support/BuildPath.h"
#include "tests/support/HeapCount.h"
#include "tests/support/MorvaneTestHost.h"
#include "tests/support/ui_test_support.h"

namespace morvanetest {
namespace {

const std::string kRoot = "1.2.826.0.1.3680043.10.5417.77";

class ControlMemory : public MorvaneCtrlFixture {
protected:
    void SetUp() override {
        MorvaneCtrlFixture::SetUp();
        std::filesystem::copy_file(std::filesystem::path(GALDRIC_BUILD_DIR) / "resources" / "dicom.dic",
                                   std::filesystem::path(m_temp / "PELLIX") / "dicom.dic");
    }

    // A CT image of the series with its own instance UID, as a scanner writes one slice: `frames` frames of
    // rows x rows 16-bit samples that differ from frame to frame.
    std::string PutImage(const std::string& name, int instance, int rows, int frames) {
        std::string pixels(std::size_t{2} * rows * rows * frames, '\0');
        for (std::size_t i = 0; i < pixels.size(); i += 2)
            pixels[i] = static_cast<char>(i * 7 + i / 4096);
        DicomBytes d;
        d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2", '\0');
        d.Text(0x0008, 0x0018, "UI", kRoot + ".3." + std::to_string(instance), '\0');
        d.Text(0x0008, 0x0060, "CS", "CT");
        d.Text(0x0010, 0x0010, "PN", "PAGING^MEMORY");
        d.Text(0x0020, 0x000D, "UI", kRoot + ".1", '\0');
        d.Text(0x0020, 0x000E, "UI", kRoot + ".2", '\0');
        d.Us(0x0028, 0x0002, 1);
        d.Text(0x0028, 0x0004, "CS", "MONOCHROME2");
        if (frames > 1)
            d.Text(0x0028, 0x0008, "IS", std::to_string(frames));
        d.Us(0x0028, 0x0010, static_cast<uint16_t>(rows)).Us(0x0028, 0x0011, static_cast<uint16_t>(rows));
        d.Us(0x0028, 0x0100, 16).Us(0x0028, 0x0101, 12).Us(0x0028, 0x0102, 11).Us(0x0028, 0x0103, 0);
        d.Element(0x7FE0, 0x0010, "OW", pixels);
        std::ofstream(m_temp / name, std::ios::binary)
            << DicomBytes::Part10(d.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE));
        return winpath::FromNative(m_temp / name);
    }
};

// A series shown image after image through the host's dispatch calls: once the first image is shown again,
// what stays for each of the others is its record in the store with its key, series and empty layer, about
// 1.3 KB, so a 10,000-slice series leaves about 13 MB for the rest of the session. Records with fixed text
// fields took a kilobyte more.
TEST_F(ControlMemory, ImagesShownOneAfterTheOtherLeaveLittleEach) {
    constexpr int kImages = 300;
    std::vector<std::string> paths;
    for (int i = 0; i <= kImages; ++i)
        paths.push_back(PutImage("IM" + std::to_string(i), i + 1, 16, 1));
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    ASSERT_EQ(c.BuildBitmapFromFile(paths[0].c_str(), TRUE, LONG(0), FALSE), 0);
    const int64_t before = heapcount::Live();
    for (int i = 1; i <= kImages; ++i)
        ASSERT_EQ(c.BuildBitmapFromFile(paths[i].c_str(), TRUE, LONG(0), FALSE), 0) << paths[i];
    ASSERT_EQ(c.BuildBitmapFromFile(paths[0].c_str(), TRUE, LONG(0), FALSE), 0);
    const int64_t perImage = (heapcount::Live() - before) / kImages;
    EXPECT_LE(perImage, 1536) << "bytes left for each image shown";
    host.Destroy();
}

// The frames of the run the player dialog shows (the range of its scroll bar), 0 before it shows a run.
int PlayerFrames() {
    for (const char* title :
         {"Contr\xF4le des images dynamiques", "Dynamic images control", "Control de im\xE1genes din\xE1micas"}) {
        const HWND dialog = ::FindWindowA(nullptr, title);
        for (HWND child = dialog ? ::GetWindow(dialog, GW_CHILD) : nullptr; child;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            int low = 0, high = 0;
            if (::GetScrollRange(child, SB_VERT, &low, &high) && high > 1)
                return high;
        }
    }
    return 0;
}

// A run of 24 frames of 512 x 512 16-bit samples shown by a control, then opened in the player through the
// host's dispatch call: the player keeps the run once, and reading it beside what the control holds takes a
// few frames more at its peak (it reads 2 MB of frames at a time), not a second copy of the run.
TEST_F(ControlMemory, ThePlayerOpenedOnAShownRunHoldsItOnceAndAFewFrames) {
    constexpr int kRows = 512, kFrames = 24;
    const std::string path = PutImage("RUN", 1, kRows, kFrames);
    const int64_t frame = int64_t{2} * kRows * kRows;
    const int64_t run = kFrames * frame;
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    ASSERT_EQ(c.BuildBitmapFromFile(path.c_str(), TRUE, LONG(0), FALSE), 0);
    uitest::PumpPending();
    const int64_t before = heapcount::Live();
    int64_t held = 0;
    const int64_t peak = heapcount::PeakAdded([&] {
        ASSERT_EQ(c.LaunchMFrame(), TRUE);
        EXPECT_TRUE(uitest::PumpUntil([] { return PlayerFrames() == kFrames; })) << "the player shows the run";
        held = heapcount::Live() - before;
    });
    // The run and the player's pictures of a frame (about 2 MB).
    EXPECT_LE(held, run + 6 * frame) << "held by the player; the run is " << run;
    EXPECT_LE(peak - held, 6 * frame) << "peak " << peak << " over the " << held << " bytes the player keeps";
    c.CleanMFrameRes();
    host.Destroy();
}

} // namespace
} // namespace morvanetest
