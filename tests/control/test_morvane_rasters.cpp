// The rasters a control writes for the print program, from the sample disc's CT, colour and 2048 x 2048
// images and a small image with its ".std" companion: the header fields, pixels at probes against the
// control's own display values, the overlay texts burned in, and failures that leave no file. Each raster is
// kept as a PNG in print_renders for a person to look at.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "measure/CDrawManager.h"
#include "pixels/PixelState.h"
#include "platform/ui/clipboard.h"
#include "tests/control/PrintFixture.h"
#include "tools/PartZoomDlg.h"

namespace playtest {
namespace {

std::vector<BYTE> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int32_t Int32(const std::vector<BYTE>& b, std::size_t at) {
    return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                uint32_t(b[at + 3]) << 24);
}

// A real-size raster read back.
struct RealRaster {
    int width = 0, height = 0, bits = 0, printScale = 0;
    int bytesPerPixel = 0;
    std::vector<BYTE> pixels;
    std::string study, series, sop;
    float scale = 0;
    int Sample(int x, int y, int s = 0) const {
        const BYTE* p = &pixels[(std::size_t(y) * width + x) * bytesPerPixel];
        return bits % 8 == 0 && bits != 16 ? p[s] : p[2 * s] | p[2 * s + 1] << 8;
    }
};

RealRaster ReadReal(const std::filesystem::path& path) {
    RealRaster r;
    const std::vector<BYTE> b = ReadBytes(path);
    if (b.size() < 16)
        return r;
    r.width = Int32(b, 0);
    r.height = Int32(b, 4);
    r.bits = Int32(b, 8);
    r.printScale = Int32(b, 12);
    r.bytesPerPixel = r.bits == 8 ? 1 : r.bits == 24 ? 3 : 2;
    const std::size_t n = std::size_t(r.width) * r.height * r.bytesPerPixel;
    EXPECT_EQ(b.size(), 16 + n + 3 * 65 + 4);
    if (b.size() != 16 + n + 3 * 65 + 4)
        return r;
    r.pixels.assign(b.begin() + 16, b.begin() + 16 + static_cast<std::ptrdiff_t>(n));
    const char* uids = reinterpret_cast<const char*>(b.data() + 16 + n);
    r.study = uids;
    r.series = uids + 65;
    r.sop = uids + 130;
    std::memcpy(&r.scale, b.data() + 16 + n + 195, 4);
    return r;
}

void SavePng(const std::string& name, const RealRaster& r) {
    std::vector<unsigned> rgb(std::size_t(r.width) * r.height);
    const bool colour = r.bits == 24;
    const int top = r.bits == 8 || colour ? 255 : (1 << r.bits) - 1;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const unsigned v = static_cast<unsigned>(r.Sample(x, y) * 255 / top);
            rgb[std::size_t(y) * r.width + x] =
                colour
                    ? unsigned(r.Sample(x, y, 0)) << 16 | unsigned(r.Sample(x, y, 1)) << 8 | r.Sample(x, y, 2)
                    : v << 16 | v << 8 | v;
        }
    EXPECT_FALSE(uitest::PixelsToPng(name, r.width, r.height, rgb).empty());
}

class MorvaneRasters : public PrintFixture {
protected:
    static std::string Disc(const char* image) {
        return winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/" + image);
    }
    void Show(const std::string& path, BOOL companion = FALSE) {
        ASSERT_EQ(m_ctrl->BuildBitmapFromFile(path.c_str(), TRUE, 0, companion), CMorvaneCtrl::kShown);
        PumpPending();
        // The probes read the image's own values: the overlay texts hidden.
        m_ctrl->SetHideShowText(1);
    }
    std::string Out(const std::string& name) const {
        return winpath::FromNative((std::filesystem::path(m_temp / "out") / name).string());
    }
    // The 8-bit display value of the shown image's pixel (x, y), as the screen shows it.
    int DisplayValue(int x, int y, int sample = 0) const {
        const DcmData& d = *m_ctrl->GetEngine().GetDataset();
        const PixelState& p = PixelsOf(d);
        const int spp = d.m_samplesPerPixel;
        const std::size_t stride =
            p.GetPaddedFlag() ? std::size_t(p.GetRowStride()) : std::size_t(d.m_columns) * spp;
        return p.GetDisplay8()[std::size_t(d.m_rows - 1 - y) * stride + std::size_t(x) * spp + sample];
    }
    // Where image pixel (x, y) lands in a raster of the view, at the raster's scale.
    CPoint InRaster(int x, int y, double scale = 1.0) const {
        const float z = m_ctrl->GetZoom();
        const CPoint origin = m_ctrl->GetEngine().GetOrigin();
        return CPoint(int((int(origin.x / z) + x + 0.5) * scale), int((int(origin.y / z) + y + 0.5) * scale));
    }
    CSize View() const {
        CRect client;
        ::GetClientRect(m_ctrl->m_hWnd, &client);
        const float z = m_ctrl->GetZoom();
        return CSize(int(client.right / z), int(client.bottom / z));
    }
    LONG Real(const std::string& file, LONG minSize, LONG bits, BOOL impression = FALSE, BOOL colour = FALSE,
              LONG cellWidth = 0, LONG cellHeight = 0, LONGLONG sizy = 0) {
        return m_ctrl->WriteReelBitsInFile(file.c_str(), 0, 0, minSize, bits, impression, sizy, cellWidth,
                                           cellHeight, colour, 0, 0, 0, 0, 0, 0);
    }
};

// ---- the view at the image's resolution

TEST_F(MorvaneRasters, TheViewIsWrittenAtTheImagesResolutionTimesTheMultiplier) {
    Show(Disc("P1/ST1/SE1/IM1"));
    const CSize view = View();
    const int shortSide = std::min(view.cx, view.cy);
    struct Row {
        LONG minSize;
        int multiplier;
    };
    const Row rows[] = {
        {0, 1}, {shortSide, 1}, {shortSide * 4, 4}, {shortSide * 4 + 1, 5}, {1000, (999 / shortSide) + 1}};
    for (const Row& r : rows) {
        const std::string file = Out("view" + std::to_string(r.minSize) + ".raw");
        // The format and film classes change nothing.
        const LONG n = m_ctrl->WriteBitsInFile(file.c_str(), SHORT(r.minSize % 7), SHORT(3), r.minSize);
        const int w = view.cx * r.multiplier, h = view.cy * r.multiplier;
        ASSERT_EQ(n, w * h * 4) << r.minSize;
        EXPECT_EQ(m_ctrl->GetRenderScale(), r.multiplier);
        const std::vector<BYTE> b =
            ReadBytes(std::filesystem::path(m_temp / "out") / ("view" + std::to_string(r.minSize) + ".raw"));
        ASSERT_EQ(b.size(), 12u + std::size_t(n)) << r.minSize;
        EXPECT_EQ(Int32(b, 0), w);
        EXPECT_EQ(Int32(b, 4), h);
        EXPECT_EQ(Int32(b, 8), 4);
        // Water at the centre and the bone insert, each a uniform disc: blue, green and red of the display
        // value.
        for (const CPoint at : {CPoint(64, 64), CPoint(88, 64), CPoint(64, 6)}) {
            const CPoint p = InRaster(at.x, at.y, r.multiplier);
            const BYTE* px = &b[12 + (std::size_t(p.y) * w + p.x) * 4];
            EXPECT_NEAR(px[0], DisplayValue(at.x, at.y), 1) << r.minSize << " at " << at.x << "," << at.y;
            EXPECT_EQ(px[0], px[1]);
            EXPECT_EQ(px[1], px[2]);
        }
        if (r.multiplier == 4) {
            std::vector<unsigned> rgb(std::size_t(w) * h);
            for (std::size_t i = 0; i < rgb.size(); ++i)
                rgb[i] = unsigned(b[12 + 4 * i + 2]) << 16 | unsigned(b[12 + 4 * i + 1]) << 8 | b[12 + 4 * i];
            uitest::PixelsToPng("print_view_ct", w, h, rgb);
        }
    }
}

TEST_F(MorvaneRasters, AViewThatCannotBeWrittenLeavesNoFile) {
    EXPECT_EQ(m_ctrl->WriteBitsInFile(Out("none.raw").c_str(), 0, 0, 0), -1);
    EXPECT_EQ(Real(Out("none.real"), 0, 8), 0);
    Show(Disc("P1/ST1/SE1/IM1"));
    // A name without a folder.
    EXPECT_EQ(m_ctrl->WriteBitsInFile("view.raw", 0, 0, 0), 0);
    EXPECT_EQ(Real("view.real", 0, 8), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_temp / "PELLIX") / "view.raw"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_temp / "PELLIX") / "view.real"));
    // A folder that cannot be made: said on the screen, nothing written.
    std::ofstream(m_temp / "blocker") << "x";
    const std::string blocked = winpath::FromNative(m_temp / "blocker/view.raw");
    EXPECT_EQ(m_ctrl->WriteBitsInFile(blocked.c_str(), 0, 0, 0), 0);
    EXPECT_EQ(Real(blocked, 0, 8), 0);
    // The whole text, once for the view and once for its description file: the file as named, in native
    // form, and the cause.
    const std::string said =
        "Impossible de créer le fichier\n" + m_temp / "blocker/view.raw" + "\nSon dossier n'existe pas.";
    EXPECT_EQ(Boxes(), (std::vector<std::string>{said, said}));
    // Sizes no buffer can hold are refused before anything is made.
    EXPECT_EQ(m_ctrl->WriteBitsInFile(Out("huge.raw").c_str(), 0, 0, 0x7FFFFFFF), 0);
    EXPECT_EQ(Real(Out("huge.real"), 0x7FFFFFFF, 8), 0);
    EXPECT_EQ(Real(Out("deep.real"), 0, 17), 0);
    EXPECT_FALSE(std::filesystem::exists(m_temp / "out"));
}

TEST_F(MorvaneRasters, CopierPutsTheViewOnTheClipboard) {
    Show(Disc("P1/ST1/SE1/IM1"));
    ::SendMessageA(m_ctrl->m_hWnd, WM_COMMAND, CMorvaneCtrl::kCmdCopyRegion, 0);
    PumpPending();
    CRect client;
    ::GetClientRect(m_ctrl->m_hWnd, &client);
    ASSERT_TRUE(::OpenClipboard(m_ctrl->m_hWnd));
    const HBITMAP bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
    BITMAP described{};
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(::GetObjectA(bitmap, sizeof described, &described), int(sizeof described));
    ::CloseClipboard();
    EXPECT_EQ(described.bmWidth, client.Width() - 2);
    EXPECT_EQ(described.bmHeight, client.Height() - 2);
}

// ---- the image's own display values

TEST_F(MorvaneRasters, TheCtsRasterHoldsItsDisplayValues) {
    Show(Disc("P1/ST1/SE1/IM1"));
    const CSize view = View();
    struct Row {
        const char* name;
        LONG minSize;
        LONG bits;
        double scale;
    };
    const Row rows[] = {
        {"ct_8", 0, 8, 1.0},
        {"ct_8_enlarged", view.cx * 2, 8, 2.0},
        {"ct_12", 0, 12, 1.0},
    };
    for (const Row& r : rows) {
        VARIANT sizes{};
        const LONG n = Real(Out(std::string(r.name) + ".real"), r.minSize, r.bits, FALSE, FALSE, 0, 0,
                            reinterpret_cast<LONGLONG>(&sizes));
        const RealRaster raster =
            ReadReal(std::filesystem::path(m_temp / "out") / (std::string(r.name) + ".real"));
        ASSERT_EQ(n, raster.width * raster.height) << r.name;
        EXPECT_EQ(raster.width, int(view.cx * r.scale)) << r.name;
        EXPECT_EQ(raster.height, int(view.cy * r.scale)) << r.name;
        EXPECT_EQ(raster.bits, r.bits) << r.name;
        EXPECT_EQ(raster.scale, float(r.scale)) << r.name;
        int32_t written[2] = {};
        std::memcpy(written, &sizes, sizeof written);
        EXPECT_EQ(written[0], raster.width);
        EXPECT_EQ(written[1], raster.height);
        EXPECT_EQ(raster.sop, m_ctrl->GetState().m_sopUid);
        EXPECT_EQ(raster.series, m_ctrl->GetState().m_seriesUid);
        EXPECT_EQ(raster.study, m_ctrl->GetState().m_studyUid);
        SavePng(std::string("print_real_") + r.name, raster);
        for (const CPoint at : {CPoint(64, 64), CPoint(88, 64), CPoint(64, 6)}) {
            const CPoint p = InRaster(at.x, at.y, r.scale);
            if (r.bits == 8)
                EXPECT_NEAR(raster.Sample(p.x, p.y), DisplayValue(at.x, at.y), 1) << r.name;
            else // the same window on 12 bits: 4093 for the screen's 255
                EXPECT_NEAR(raster.Sample(p.x, p.y), DisplayValue(at.x, at.y) * 4093.0 / 255, 4093.0 / 255)
                    << r.name;
        }
    }
    // The screen keeps its own values.
    EXPECT_EQ(DisplayValue(88, 64), 255);
}

// The pieces of white the area of the raster holds, pixels touching by a side or a corner.
int WhitePieces(const RealRaster& raster, int white, const CRect& area) {
    std::vector<char> seen(std::size_t(raster.width) * raster.height, 0);
    int pieces = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (seen[std::size_t(y) * raster.width + x] || raster.Sample(x, y) != white)
                continue;
            ++pieces;
            std::vector<POINT> stack{{x, y}};
            seen[std::size_t(y) * raster.width + x] = 1;
            while (!stack.empty()) {
                const POINT p = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x + dx, ny = p.y + dy;
                        if (nx < area.left || nx >= area.right || ny < area.top || ny >= area.bottom)
                            continue;
                        char& mark = seen[std::size_t(ny) * raster.width + nx];
                        if (!mark && raster.Sample(nx, ny) == white) {
                            mark = 1;
                            stack.push_back({nx, ny});
                        }
                    }
            }
        }
    return pieces;
}

TEST_F(MorvaneRasters, ThePrintScaleAndTheBurnedTextsGoWithTheRaster) {
    Show(Disc("P1/ST1/SE1/IM1"));
    m_ctrl->SetHideShowText(0);
    m_ctrl->SetPrintReelSize(150);
    for (const LONG bits : {8L, 12L}) {
        const std::string name = "ct_texts_" + std::to_string(bits);
        ASSERT_GT(Real(Out(name + ".real"), 0, bits), 0);
        const RealRaster raster = ReadReal(std::filesystem::path(m_temp / "out") / (name + ".real"));
        SavePng("print_real_" + name, raster);
        EXPECT_EQ(raster.printScale, 150);
        // The texts of the top-left corner, white over the black outside of the reconstruction circle, each
        // drawn pixel with its black shadow.
        const int white = bits == 8 ? 255 : 4093;
        int drawn = 0, shadowed = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 40; ++x)
                if (raster.Sample(x, y) == white) {
                    ++drawn;
                    shadowed += raster.Sample(x + 1, y + 1) == 0 || raster.Sample(x + 1, y + 1) == white;
                }
        EXPECT_GT(drawn, 10) << bits;
        EXPECT_EQ(shadowed, drawn) << bits;
        // The patient's name "DOE JOHN" at the top right, burned whole: one white piece a letter, the
        // curves and diagonals of the drawing kept, none broken into dots.
        EXPECT_EQ(WhitePieces(raster, white, CRect(60, 16, 128, 28)), 7) << bits;
    }
}

TEST_F(MorvaneRasters, AColourImageKeepsItsSamplesAsAsked) {
    Show(Disc("P2/ST1/SE2/IM1"));
    struct Row {
        const char* name;
        BOOL impression, colour;
        int bits;
        std::vector<int> yellow, cyan; // bars at (18, 10) and (30, 10)
    };
    const Row rows[] = {
        {"grey", FALSE, FALSE, 8, {252}, {181}},
        {"rgb", TRUE, FALSE, 24, {255, 255, 0}, {0, 255, 255}},
        {"bgr", FALSE, TRUE, 24, {0, 255, 255}, {255, 255, 0}},
    };
    for (const Row& r : rows) {
        const std::string file = Out(std::string("colour_") + r.name + ".real");
        ASSERT_GT(Real(file, 0, 12, r.impression, r.colour), 0) << r.name;
        const RealRaster raster =
            ReadReal(std::filesystem::path(m_temp / "out") / (std::string("colour_") + r.name + ".real"));
        EXPECT_EQ(raster.bits, r.bits) << r.name;
        SavePng(std::string("print_real_colour_") + r.name, raster);
        const CPoint y = InRaster(18, 10), c = InRaster(30, 10);
        for (std::size_t s = 0; s < r.yellow.size(); ++s) {
            EXPECT_EQ(raster.Sample(y.x, y.y, int(s)), r.yellow[s]) << r.name << " sample " << s;
            EXPECT_EQ(raster.Sample(c.x, c.y, int(s)), r.cyan[s]) << r.name << " sample " << s;
        }
        // Above and below the image the view is black.
        EXPECT_EQ(raster.Sample(raster.width / 2, 0), 0) << r.name;
    }
}

TEST_F(MorvaneRasters, TheLargeImagesRasterHoldsItsDisplayValues) {
    Show(Disc("P3/ST3/SE1/IM1"));
    ASSERT_GT(Real(Out("cr.real"), 0, 8), 0);
    const RealRaster raster = ReadReal(std::filesystem::path(m_temp / "out") / "cr.real");
    EXPECT_EQ(raster.width, View().cx);
    SavePng("print_real_cr_2048", raster);
    for (const CPoint at : {CPoint(250, 230), CPoint(1024, 1024), CPoint(500, 1000), CPoint(0, 0)}) {
        const CPoint p = InRaster(at.x, at.y);
        EXPECT_EQ(raster.Sample(p.x, p.y), DisplayValue(at.x, at.y)) << at.x << "," << at.y;
    }
}

// A local zoom window over the view is pasted where it lies, showing what it shows: the marked part of a
// 64 x 64 checkerboard of 8-pixel blocks (zoom 4, so a raster pixel per image pixel) at the window's
// magnification of 2, framed white with a black line inside; in an 8-bit raster and, as chosen for deep
// rasters, in 12-bit words with the white of 12 bits.
TEST_F(MorvaneRasters, ALocalZoomWindowIsPastedWhereItLies) {
    Show(PutChecker("checker.dcm"));
    ASSERT_FLOAT_EQ(m_ctrl->GetZoom(), 4.0f);
    CDrawManager* layer = m_ctrl->GetEngine().GetLayer();
    ASSERT_NE(layer, nullptr);
    CDrawObj* zoom = layer->AddLocalZoom(CRect(8, 8, 24, 16), TRUE);
    ASSERT_NE(zoom, nullptr);
    m_ctrl->Refresh();
    PartZoomDlg* window = m_ctrl->LocalZoomWindowOf(zoom);
    ASSERT_NE(window, nullptr);
    ::SetWindowPos(window->m_hWnd, nullptr, 128, 128, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The window's client area, in raster pixels.
    const CRect shown = window->GetClientInControl();
    const CRect target(shown.left / 4, shown.top / 4, shown.right / 4, shown.bottom / 4);
    ASSERT_EQ(target, CRect(32, 32, 63, 47));
    for (const LONG bits : {8L, 12L}) {
        SCOPED_TRACE(bits);
        const std::string name = "inset_" + std::to_string(bits);
        ASSERT_GT(Real(Out(name + ".real"), 0, bits), 0);
        const RealRaster raster = ReadReal(std::filesystem::path(m_temp / "out") / (name + ".real"));
        SavePng("print_real_" + name, raster);
        const int white = bits == 8 ? 255 : 4093;
        const auto value = [&](int ix, int iy) {
            return bits == 8 ? DisplayValue(ix, iy) : int(DisplayValue(ix, iy) * 4093.0 / 255 + 0.5);
        };
        const int tolerance = bits == 8 ? 1 : 17;
        // Inside: image point (ix, iy) of the marked part at raster target + (ix - 8, iy - 8) x 2 (probes
        // away from the marked rectangle's own burned outline, which the inset magnifies too).
        for (const CPoint at : {CPoint(12, 12), CPoint(20, 12), CPoint(13, 11), CPoint(19, 12)}) {
            const CPoint p(target.left + (at.x - 8) * 2 + 1, target.top + (at.y - 8) * 2 + 1);
            EXPECT_NEAR(raster.Sample(p.x, p.y), value(at.x, at.y), tolerance) << at.x << "," << at.y;
        }
        // The frame: white edges, a black line inside them.
        for (int y = target.top; y < target.bottom; ++y)
            EXPECT_EQ(raster.Sample(target.left, y), white) << y;
        for (int x = target.left; x < target.right; ++x)
            EXPECT_EQ(raster.Sample(x, target.bottom - 1), white) << x;
        EXPECT_EQ(raster.Sample(target.left + 1, 40), 0);
        EXPECT_EQ(raster.Sample(target.right - 2, 40), 0);
        EXPECT_EQ(raster.Sample(50, target.top + 1), 0);
        // Outside it the view as it is.
        for (const CPoint at : {CPoint(40, 52), CPoint(20, 30), CPoint(62, 40)})
            EXPECT_NEAR(raster.Sample(at.x, at.y), value(at.x, at.y), tolerance) << at.x << "," << at.y;
    }
}

// A 64 x 64 image of 12 bits, all `value`, and its 32 x 32 companion of another value, in a folder whose
// name holds ".std" too.
class MorvaneCompanion : public MorvaneRasters {
protected:
    std::string PutImage(const std::string& name, int side, uint16_t value) {
        ImageShape s;
        s.rows = s.columns = static_cast<WORD>(side);
        s.bits = 16;
        s.stored = 12;
        for (int i = 0; i < side * side; ++i)
            s.pixels += std::string{char(value & 0xFF), char(value >> 8)};
        s.before = [](DicomBytes& d) {
            d.Text(0x0008, 0x0060, "CS", "CR");
            d.Text(0x0010, 0x0010, "PN", "STD^CASE");
            d.Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.10.5417.97", '\0');
            d.Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.10.5417.97.1", '\0');
        };
        s.after = [](DicomBytes& d) {
            d.Text(0x0028, 0x1050, "DS", "2000");
            d.Text(0x0028, 0x1051, "DS", "4000");
        };
        std::filesystem::create_directories(m_temp / "disc.std.copy");
        std::ofstream(std::filesystem::path(m_temp / "disc.std.copy") / name, std::ios::binary)
            << ImageFile(s);
        return winpath::FromNative(m_temp / ("disc.std.copy/" + name));
    }
};

TEST_F(MorvaneCompanion, TheFullResolutionFileIsReadWhenTheCellNeedsMorePixels) {
    const std::string full = PutImage("IM1", 64, 1000);
    PutImage("IM1.std", 32, 3000);
    Show(full, TRUE);
    ASSERT_EQ(m_ctrl->GetEngine().GetDataset()->m_columns, 32);
    const CSize view = View();
    const long pixels = long(view.cx) * view.cy;
    struct Row {
        const char* name;
        long cell; // cell pixels
        BOOL impression;
        bool fullResolution;
    };
    const Row rows[] = {
        {"a cell of the view's pixels", pixels, FALSE, false},
        {"up to 1.1 times", pixels * 11 / 10, FALSE, false},
        {"a larger cell", pixels * 4, FALSE, true},
        {"colour print keeps the view's own pixels", pixels * 4, TRUE, false},
    };
    for (const Row& r : rows) {
        ASSERT_GT(Real(Out("std.real"), 0, 8, r.impression, FALSE, r.cell, 1), 0) << r.name;
        const RealRaster raster = ReadReal(std::filesystem::path(m_temp / "out") / "std.real");
        const double k = r.fullResolution ? 2 : 1;
        EXPECT_EQ(raster.width, int(view.cx * k)) << r.name;
        EXPECT_EQ(raster.height, int(view.cy * k)) << r.name;
        // 1000 and 3000 through the window 2000/4000: a quarter and three quarters of the scale; the image
        // fills the view, whose centre it covers.
        const int value = raster.Sample(raster.width / 2, raster.height / 2);
        EXPECT_NEAR(value, r.fullResolution ? 64 : 191, 2) << r.name;
        if (r.fullResolution)
            SavePng("print_real_full_of_std", raster);
    }
    // The screen still shows the companion.
    EXPECT_EQ(m_ctrl->GetEngine().GetDataset()->m_columns, 32);
    EXPECT_NEAR(DisplayValue(16, 16), 191, 2);
}

} // namespace
} // namespace playtest
