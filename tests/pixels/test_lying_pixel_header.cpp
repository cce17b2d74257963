// Files whose header says other samples than their code stream holds: a JPEG lossless image of 12-bit
// samples without Bits Allocated, or with 8 allocated. Every road that reads one (the viewer's whole load,
// the player's frame-by-frame load, the JPEG export) refuses it or gives the picture; none writes past a
// frame's block (the sanitizer runs of this test see any such write).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dicomlib/cFMM.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/JpegExport.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/PixelState.h"
#include "tests/pixels/CodecFixture.h"

namespace {

class LyingPixelHeader : public CodecTest {
protected:
    // The image compressed losslessly, then its Bits Allocated erased or replaced.
    void WriteLyingFile(const NativeImage& image, const std::string& edit) {
        WriteNative("native.dcm", image);
        Tool("dcmcjpeg +e1 native.dcm lying.dcm");
        Tool("dcmodify -nb " + edit + " lying.dcm");
    }
    std::string Path() const { return winpath::FromNative(dir / "lying.dcm"); }

    // The first frame's stored samples, as the native file holds them (16-bit samples, little endian).
    static std::vector<BYTE> FirstFrame(const NativeImage& image) {
        return std::vector<BYTE>(image.pixels.begin(),
                                 image.pixels.begin() + static_cast<std::ptrdiff_t>(image.FrameBytes()));
    }
    static std::vector<BYTE> StoredFrame(const DcmData& data, int frame) {
        const BYTE* block = PixelsOf(data).StoredFrames().GetFrame(frame);
        const uint64_t bytes = data.m_pixelsPerFrame * 2;
        if (!block || PixelsOf(data).StoredFrames().GetBlockSize() < static_cast<int64_t>(bytes))
            return {};
        return std::vector<BYTE>(block, block + bytes);
    }
};

TEST_F(LyingPixelHeader, EveryRoadRefusesOrGivesThePicture) {
    const NativeImage image = MakeImage(128, 128, 1, 16, 12, 0, 2);
    struct Case {
        const char* name;
        std::string edit;
    };
    const Case cases[] = {{"no Bits Allocated", "-ea \"(0028,0100)\""},
                          {"8 bits allocated", "-m \"(0028,0100)=8\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLyingFile(image, c.edit);

        // The viewer's road: the whole file prepared.
        DcmData* whole = nullptr;
        if (LoadDicomImage(Path().c_str(), &whole, 1, nullptr, nullptr, 1)) {
            EXPECT_EQ(StoredFrame(*whole, 1), FirstFrame(image)) << "the viewer shows another picture";
        }
        delete whole;

        // The player's road: the file opened, its frames read one by one.
        CMultiFrameLoader player;
        if (player.OpenFile(Path().c_str(), nullptr, nullptr)) {
            for (int frame = 1; frame <= 2; ++frame) {
                if (player.LoadFrame(frame) && frame == 1) {
                    EXPECT_EQ(StoredFrame(*player.GetDataset(), 1), FirstFrame(image))
                        << "the player shows another picture";
                }
            }
        }
        player.Close();

        // The export's road: one frame read on demand, written as a JPEG file.
        const std::string jpeg = winpath::FromNative(dir / "out.jpg");
        std::filesystem::remove(dir / "out.jpg");
        for (WORD frame : {WORD(1), WORD(2)})
            ExportDicomToJpeg(Path().c_str(), jpeg.c_str(), frame);
    }
}

} // namespace
