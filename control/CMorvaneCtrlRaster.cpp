// The rasters the print program reads from a control: the view as the screen shows it at the image's
// resolution (WriteBitsInFile), the image's own display values for the visible part (WriteReelBitsInFile),
// the print cell's size in millimetres, and "Copier" of the annotation menu onto the clipboard.
//
// Files are written whole or not at all; sizes a host hands in are checked before any buffer is made.
#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "control/CMorvaneCtrl.h"
#include "control/PrintRaster.h"
#include "dicomlib/CDicomObject.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/OutputFailureText.h"
#include "dicomlib/cDir.h"
#include "measure/CDrawManager.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/PixelState.h"
#include "pixels/WindowKernels.h"
#include "pixels/ZoomResampler.h"
#include "platform/gdi/bitmaps.h"
#include "platform/mfc/CClientDC.h"
#include "platform/ui/clipboard.h"
#include "platform/win32/msgbox.h"
#include "tools/PartZoomDlg.h"

namespace {

using printraster::kMaxRasterBytes;

int TruncDiv(int value, float zoom) {
    return static_cast<int>(double(value) / double(zoom));
}

// The header of a DIB of width x height pixels, rows top first as the rasters have them.
BITMAPINFO TopDownHeader(int width, int height, int bitCount) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The DC's pixels of a width x height bitmap, rows top first without padding, bytesPerPixel each; empty
// when they cannot be read.
std::vector<BYTE> ReadBitmapRows(HDC dc, HBITMAP bitmap, int width, int height, int bytesPerPixel) {
    std::vector<BYTE> rows;
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return rows;
    BITMAPINFO info = TopDownHeader(width, height, bytesPerPixel * 8);
    // The platform pads DIB rows to 4 bytes: the file's rows carry none, so the padding is taken out.
    const std::size_t stride = ((std::size_t(width) * bytesPerPixel * 8 + 31) / 32) * 4;
    std::vector<BYTE> padded(stride * height);
    if (::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), padded.data(), &info, DIB_RGB_COLORS) != height)
        return rows;
    const std::size_t rowBytes = std::size_t(width) * bytesPerPixel;
    rows.resize(rowBytes * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(rows.data() + rowBytes * y, padded.data() + stride * y, rowBytes);
    return rows;
}

// The full-resolution file of a ".std" companion: the path without that suffix; empty for another path.
std::string FullResolutionPath(const char* companion) {
    std::string path(companion ? companion : "");
    constexpr std::size_t kSuffix = 4;
    if (path.size() <= kSuffix)
        return std::string();
    const std::string suffix = path.substr(path.size() - kSuffix);
    // Only the name's own suffix: a folder whose name holds ".std" must not be cut.
    if (suffix != ".std" && suffix != ".STD")
        return std::string();
    return path.substr(0, path.size() - kSuffix);
}

// The stored frame of a dataset that holds frame f: f when it has it, else 1.
int StoredFrameFor(const DcmData& data, int frame) {
    const uint32_t count = PixelsOf(data).StoredFrames().GetCount();
    return frame >= 1 && static_cast<uint32_t>(frame) <= count ? frame : 1;
}

// The overlay of the view as a mask of the raster's size: the renderer's drawing over black into a
// two-colour bitmap, which keeps each drawn pixel as white or black by the nearer palette colour. Empty when
// a step fails.
std::vector<BYTE> RenderOverlayMask(CMorvane& engine, CDC* controlDC, const CRect& view, int width,
                                    int height, float scale, BOOL keepResolution,
                                    const PrintMeasures& measures) {
    std::vector<BYTE> mask;
    CDC memory;
    if (!memory.CreateCompatibleDC(controlDC))
        return mask;
    // The header and its palette: black (index 0), white (index 1).
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{TopDownHeader(width, height, 1).bmiHeader, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(memory.m_hDC, reinterpret_cast<const BITMAPINFO*>(&info),
                                         DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits)
        return mask;
    HGDIOBJ previous = ::SelectObject(memory.m_hDC, section);
    engine.RenderForPrint(&memory, view, std::max(width, height), scale, keepResolution, measures);
    ::GdiFlush();
    DIBSECTION described{};
    if (::GetObjectA(section, sizeof described, &described) == sizeof described &&
        described.dsBm.bmBitsPixel == 1) {
        const auto* pixels = static_cast<const BYTE*>(bits);
        const std::size_t stride = static_cast<std::size_t>(described.dsBm.bmWidthBytes);
        mask.assign(std::size_t(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const BYTE byte = pixels[stride * y + std::size_t(x) / 8];
                mask[std::size_t(y) * width + x] = (byte >> (7 - x % 8)) & 1;
            }
    }
    ::SelectObject(memory.m_hDC, previous);
    ::DeleteObject(section);
    return mask;
}

} // namespace

void CMorvaneCtrl::TellCannotOpen(const char* filename) {
    const std::string text =
        OutputFailureText("MsgQD_MorvaneCtrl_CantopenFile", winfile::LastOutputFailure(), filename);
    MessageBoxA(m_hWnd, text.c_str(), gLangFile.GetText("MsgMorvaneCtrl_KX_Morvane"), MB_OK);
}

// ---- the view at the image's resolution

bool CMorvaneCtrl::ViewRectInImage(CRect& view) {
    const float z = m_engine->GetZoom();
    if (!m_hWnd || !(z > 0))
        return false;
    CRect client;
    GetClientRect(&client);
    view.SetRect(TruncDiv(client.left, z), TruncDiv(client.top, z), TruncDiv(client.right, z),
                 TruncDiv(client.bottom, z));
    return true;
}

LONG CMorvaneCtrl::WriteBitsInFile(LPCSTR filename, SHORT /*formatClass*/, SHORT /*filmClass*/,
                                   LONG minSize) {
    if (!m_state.m_imageLoaded || !m_engine->GetDataset())
        return -1;
    CRect view;
    if (!filename || !ViewRectInImage(view))
        return 0;
    int64_t left = view.left, top = view.top, right = view.right, bottom = view.bottom;
    m_renderScale = 1;
    // A view without width or height has nothing to render (and no multiplier to compute).
    const int m =
        printraster::RenderMultiplier(static_cast<int>(std::min(right - left, bottom - top)), minSize);
    if (m <= 0)
        return 0;
    left *= m, top *= m, right *= m, bottom *= m;
    CClientDC dc(this);
    const int bytesPerPixel = ::GetDeviceCaps(dc.m_hDC, BITSPIXEL) / 8;
    const int64_t width = right - left, height = bottom - top;
    if (width > INT32_MAX || height > INT32_MAX || bytesPerPixel <= 0 ||
        uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel) > kMaxRasterBytes)
        return 0;
    m_renderScale = m;
    const CRect target(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                       static_cast<int>(bottom));

    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return 0;
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc.m_hDC, target.Width(), target.Height());
    if (!bitmap)
        return 0;
    HGDIOBJ previous = ::SelectObject(memory.m_hDC, bitmap);
    m_engine->RenderToRect(&memory, target.left, target.top, target.right, target.bottom);
    ::SelectObject(memory.m_hDC, previous);
    const std::vector<BYTE> pixels =
        ReadBitmapRows(memory.m_hDC, bitmap, target.Width(), target.Height(), bytesPerPixel);
    ::DeleteObject(bitmap);
    const uint64_t n = uint64_t(target.Width()) * target.Height() * bytesPerPixel;
    if (pixels.size() < n)
        return 0;
    if (printraster::ParentFolder(filename).empty())
        return 0;
    if (!printraster::WriteWholeFile(
            filename,
            printraster::RasterFileBytes(target.Width(), target.Height(), bytesPerPixel, pixels.data(), n))) {
        TellCannotOpen(filename);
        return 0;
    }
    return static_cast<LONG>(n);
}

void CMorvaneCtrl::OnCopyRegionToClipboard() {
    if (!m_hWnd)
        return;
    const SelectionRect selected = SelectedRectOnScreen();
    CRect r(selected.left, selected.top, selected.right, selected.bottom);
    r.NormalizeRect();
    const bool present = !r.IsRectEmpty();
    if (present) {
        ScreenToClient(&r);
    } else {
        GetClientRect(&r);
    }
    r.DeflateRect(1, 1);
    if (r.IsRectEmpty())
        return;
    CClientDC dc(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc.m_hDC, r.Width(), r.Height());
    if (!bitmap)
        return;
    HGDIOBJ previous = ::SelectObject(memory.m_hDC, bitmap);
    ::BitBlt(memory.m_hDC, 0, 0, r.Width(), r.Height(), dc.m_hDC, present ? r.left : 0, present ? r.top : 0,
             SRCCOPY);
    ::SelectObject(memory.m_hDC, previous);
    // The clipboard owns the bitmap once it took it; otherwise it is ours to free.
    if (::OpenClipboard(m_hWnd)) {
        ::EmptyClipboard();
        if (::SetClipboardData(CF_BITMAP, bitmap))
            bitmap = nullptr;
        ::CloseClipboard();
    }
    if (bitmap)
        ::DeleteObject(bitmap);
}

// ---- the image's own display values

void CMorvaneCtrl::TailleRectEnMM(LONG cx, LONG cy, BOOL, LONG, LONG, LONG, LONG, BOOL) {
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    m_engine->SetPrintAreaMM(static_cast<float>(cx), static_cast<float>(cy), client.left, client.top,
                             client.right, client.bottom);
}

LONG CMorvaneCtrl::WriteReelBitsInFile(LPCSTR filename, SHORT /*formatClass*/, SHORT /*filmClass*/,
                                       LONG minSize, LONG grayScaleBits, BOOL impression, LONGLONG sizy,
                                       LONG cellWidth, LONG cellHeight, BOOL colour, LONG imageWidth,
                                       LONG imageHeight, double spacingAcross, double spacingDown,
                                       FLOAT zoneWidth, FLOAT zoneHeight) {
    try {
        RealSizeRequest request;
        request.filename = filename;
        request.minSize = minSize;
        request.grayScaleBits = grayScaleBits;
        request.impression = impression != FALSE;
        request.colour = colour != FALSE;
        request.cellWidth = cellWidth;
        request.cellHeight = cellHeight;
        request.measures = {imageWidth, imageHeight, spacingAcross, spacingDown, zoneWidth, zoneHeight, 0, 0};
        int32_t size[2] = {0, 0};
        const LONG result = WriteRealSizeRaster(request, size);
        // The host's VARIANT receives the two sizes within its own bytes.
        static_assert(sizeof(VARIANT) >= sizeof size);
        if (result > 0 && sizy)
            std::memcpy(reinterpret_cast<VARIANT*>(static_cast<intptr_t>(sizy)), size, sizeof size);
        return result;
    } catch (const std::exception&) {
        gLogFile.LOG_fn_Write("Exeption catcher lors du WriteReelBitsInFile");
        return 0;
    }
}

LONG CMorvaneCtrl::WriteRealSizeRaster(const RealSizeRequest& q, int32_t size[2]) {
    DcmData* shown = m_engine->GetDataset();
    CRect view;
    if (!m_state.m_imageLoaded || !shown || !q.filename || !ViewRectInImage(view))
        return 0;
    const float z = m_engine->GetZoom();
    m_renderScale = 1;
    int viewWidth = view.Width();
    int viewHeight = view.Height();
    // A side of 0 leaves nothing to print, and no ratio for the enlargement.
    if (viewWidth <= 0 || viewHeight <= 0)
        return 0;
    const PixelState& shownPixels = PixelsOf(*shown);
    const int paddedFlag = shownPixels.GetPaddedFlag();
    const int rowStride = shownPixels.GetRowStride();
    const int paddedSize = shownPixels.GetPaddedSize();
    const int frame = m_engine->GetDib().GetCurrentFrame();

    DcmData* d = shown;
    std::unique_ptr<DcmData> full;
    CPoint origin = m_engine->GetOrigin();
    const bool wantsMore = double(viewWidth) * viewHeight * 1.1 < double(q.cellWidth) * q.cellHeight;
    if (shown->m_reducedCompanion && !q.impression && wantsMore) {
        const std::string fullPath = FullResolutionPath(shown->m_filePath);
        cDir dir;
        if (!fullPath.empty() && dir.FileExists(shown->m_filePath) && dir.FileExists(fullPath.c_str())) {
            DcmData* slot = nullptr;
            const bool read = LoadDicomImage(fullPath.c_str(), &slot, 1, nullptr, nullptr, 1) != nullptr;
            full.reset(slot);
            if (read && full) {
                full->SetReducedCompanion(false);
                PixelsOf(*full).SetDisplayWindow(shownPixels.GetDisplayCenter(),
                                                 shownPixels.GetDisplayWidth());
                PixelsOf(*full).SetInvert(shownPixels.GetInvert());
                d = full.get();
                viewWidth *= 2;
                viewHeight *= 2;
                origin = CPoint(origin.x * 2, origin.y * 2);
            } else {
                full.reset();
            }
        }
    }
    const bool fullRead = full != nullptr;
    const int spp = d->m_samplesPerPixel == 3 ? 3 : 1;
    const int cols = d->m_columns, rows = d->m_rows;
    const int bits = spp == 3 ? 8 : q.grayScaleBits;
    const bool deep = bits != 8;
    if (deep && (bits < 9 || bits > 16))
        return 0;
    const bool keepColour = spp == 3 && (q.impression || q.colour);
    const int samples = keepColour ? 3 : 1;
    const int sampleBytes = deep ? 2 : 1;
    const uint64_t imagePixels = uint64_t(cols) * rows;
    if (uint64_t(viewWidth) * viewHeight * samples * sampleBytes > kMaxRasterBytes ||
        imagePixels * spp * sampleBytes > kMaxRasterBytes || imagePixels == 0)
        return 0;

    // The display values of the frame shown, rows unpadded, top row first.
    std::vector<BYTE> image(imagePixels * spp * sampleBytes);
    const auto takeValues = [&] {
        PixelState& pixels = PixelsOf(*d);
        const int f = d == shown ? StoredFrameFor(*d, frame) : 1;
        const BYTE depth = pixels.GetDisplayDepth();
        if (!deep) {
            if (d == shown && pixels.GetDisplay8().empty())
                return false;
            pixels.SetDisplayDepth(8);
            const BYTE* built = pixels.GetDisplayBuffer(f, 0, 0, 0, 0);
            pixels.SetDisplayDepth(depth);
            const std::span<const BYTE> values = pixels.GetDisplay8();
            if (!built || values.size() < image.size())
                return false;
            std::memcpy(image.data(), values.data(), image.size());
        } else {
            pixels.SetDisplayDepth(static_cast<BYTE>(bits));
            const BYTE* built = pixels.GetDisplayBuffer(f, 0, 0, 0, 0);
            pixels.SetDisplayDepth(depth);
            const std::span<const WORD> values = pixels.GetDisplay16();
            if (!built || values.size() < imagePixels)
                return false;
            for (uint64_t i = 0; i < imagePixels; ++i) {
                image[2 * i] = static_cast<BYTE>(values[i] & 0xFF);
                image[2 * i + 1] = static_cast<BYTE>(values[i] >> 8);
            }
        }
        // The screen keeps its own values: the shown dataset's buffer back in its own layout.
        if (d == shown && !pixels.GetDisplayBuffer(f, 0, paddedFlag ? rowStride : 0,
                                                   paddedFlag ? paddedSize : 0, paddedFlag))
            return false;
        return true;
    };
    // Rebuilt and given back in one step: no paint sees the shown dataset's values half-made.
    bool taken = false;
    m_engine->WorkOnPicture([&](CDIBWrapper&) { taken = takeValues(); });
    if (!taken)
        return 0;
    CDIBWrapper::FlipRows(image.data(), cols, rows, spp * sampleBytes);
    if (spp == 3 && !keepColour) {
        std::vector<BYTE> grey(imagePixels);
        for (uint64_t i = 0; i < imagePixels; ++i)
            grey[i] = printraster::GreyOfDisplayPixel(image[3 * i], image[3 * i + 1], image[3 * i + 2]);
        image.swap(grey);
    } else if (spp == 3 && q.impression) {
        for (uint64_t i = 0; i < imagePixels; ++i)
            std::swap(image[3 * i], image[3 * i + 2]);
    }
    const int pixelBytes = samples * sampleBytes;
    std::vector<BYTE> raster(uint64_t(viewWidth) * viewHeight * pixelBytes, 0);
    const printraster::VisiblePart part = printraster::VisibleRegion(
        cols, rows, TruncDiv(origin.x, z), TruncDiv(origin.y, z), viewWidth, viewHeight);
    printraster::CopyRegion(image.data(), cols, rows, raster.data(), viewWidth, viewHeight, pixelBytes, part);
    image.clear();

    // Enlarged to the minimum size.
    const CRect view0(0, 0, viewWidth, viewHeight);
    int width = viewWidth, height = viewHeight;
    float scale = 1.0f;
    if (const printraster::Enlargement e = printraster::EnlargedSize(viewWidth, viewHeight, q.minSize);
        e.enlarge) {
        if (uint64_t(e.width) * e.height * pixelBytes > kMaxRasterBytes)
            return 0;
        int targetWidth = e.width, targetHeight = e.height;
        std::unique_ptr<BYTE[]> enlarged = ResampleImage(keepColour ? 3 : bits, raster.data(), viewWidth,
                                                         viewHeight, &targetWidth, &targetHeight, FALSE);
        if (!enlarged || targetWidth < e.width || targetHeight < e.height)
            return 0;
        // The resampler may carry a corner one pixel past the size asked for: the raster keeps that size.
        std::vector<BYTE> resized(uint64_t(e.width) * e.height * pixelBytes);
        for (int y = 0; y < e.height; ++y)
            std::memcpy(resized.data() + uint64_t(y) * e.width * pixelBytes,
                        enlarged.get() + uint64_t(y) * targetWidth * pixelBytes,
                        std::size_t(e.width) * pixelBytes);
        raster.swap(resized);
        scale = static_cast<float>(e.width) / viewWidth;
        width = e.width;
        height = e.height;
    }

    // The annotations and texts burned in, white with a black shadow.
    {
        CClientDC dc(this);
        CDrawManager* layer = m_engine->GetLayer();
        if (fullRead && layer)
            layer->SetHalfResolution(FALSE);
        PrintMeasures measures = q.measures;
        measures.targetWidth = width;
        measures.targetHeight = height;
        const std::vector<BYTE> mask =
            RenderOverlayMask(*m_engine, &dc, view0, width, height, scale, fullRead ? FALSE : TRUE, measures);
        if (fullRead && layer)
            layer->SetHalfResolution(TRUE);
        if (mask.empty())
            ::MessageBeep(MB_OK);
        else
            printraster::BurnOverlay(
                raster.data(), width, height, samples, deep,
                deep ? static_cast<int>(MaxPixelValue(static_cast<BYTE>(bits)) + 0.5) : 255, mask);
    }

    // The local zoom windows of the view, pasted where they lie over it, as they show their part.
    if (CDrawManager* layer = m_engine->GetLayer()) {
        CPoint layerOffset;
        std::vector<HWND> windows;
        layer->GetLocalZoomWindows(layerOffset, windows);
        const int k = fullRead ? 2 : 1;
        const CPoint imageAt(TruncDiv(origin.x, z), TruncDiv(origin.y, z));
        const auto toRaster = [&](double v) { return static_cast<int>(v * scale); };
        const int white = deep ? static_cast<int>(MaxPixelValue(static_cast<BYTE>(bits)) + 0.5) : 255;
        for (HWND handle : windows) {
            const PartZoomDlg* window = OwnLocalZoomWindow(handle);
            if (!window)
                continue;
            const CRect& r = window->m_storedRect;
            printraster::Inset inset;
            inset.source.SetRect(toRaster(imageAt.x + r.left * k), toRaster(imageAt.y + r.top * k),
                                 toRaster(imageAt.x + r.right * k), toRaster(imageAt.y + r.bottom * k));
            const CRect shown = window->GetClientInControl();
            inset.target.SetRect(toRaster(double(shown.left) / z * k), toRaster(double(shown.top) / z * k),
                                 toRaster(double(shown.right) / z * k),
                                 toRaster(double(shown.bottom) / z * k));
            inset.magnification = window->m_ownFactor;
            printraster::PasteInset(raster, width, height, samples, deep, keepColour ? 3 : bits, white,
                                    inset);
        }
    }

    if (printraster::ParentFolder(q.filename).empty())
        return 0;
    CDicomObject identity;
    identity.SetFromDcmData(d);
    printraster::RealSizeRaster file;
    file.width = width;
    file.height = height;
    file.bits = bits * (keepColour ? 3 : 1);
    file.printScale = m_engine->GetPrintPercent();
    file.pixels = std::move(raster);
    file.studyUid = static_cast<const char*>(identity.m_StudyUID);
    file.seriesUid = static_cast<const char*>(identity.m_SeriesUID);
    file.sopUid = static_cast<const char*>(identity.m_InstanceUID);
    file.scale = scale;
    if (!printraster::WriteWholeFile(q.filename, printraster::RealSizeRasterBytes(file))) {
        TellCannotOpen(q.filename);
        return 0;
    }
    size[0] = width;
    size[1] = height;
    return static_cast<LONG>(std::min<int64_t>(int64_t(width) * height, INT32_MAX));
}
