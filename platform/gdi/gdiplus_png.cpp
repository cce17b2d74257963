// GDI+ image encoders: PNG, encoded through Qt.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "platform/gdi/detail/gdiplus_objects.h"
#include "platform/gdi/gdiplus.h"
#include "platform/win32/codepage.h"
#include "platform/win32/output_file.h"
#include "platform/win32/paths.h"

namespace {

using namespace Gdiplus;

// The PNG encoder's class and the PNG format, as GDI+ names them.
constexpr CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kPngFormat = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

const wchar_t* const kStrings[] = {L"Built-in PNG Codec", L"PNG", L"*.PNG", L"image/png"};

std::size_t StringBytes() {
    std::size_t bytes = 0;
    for (const wchar_t* s : kStrings)
        bytes += (std::wcslen(s) + 1) * sizeof(wchar_t);
    return bytes;
}

bool SameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

} // namespace

namespace Gdiplus::DllExports {

GpStatus GdipGetImageEncodersSize(UINT* numEncoders, UINT* size) {
    if (!numEncoders || !size)
        return InvalidParameter;
    *numEncoders = 1;
    *size = static_cast<UINT>(sizeof(ImageCodecInfo) + StringBytes());
    return Ok;
}

GpStatus GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
    if (!encoders || numEncoders != 1 || size < sizeof(ImageCodecInfo) + StringBytes())
        return size < sizeof(ImageCodecInfo) + StringBytes() && encoders ? InsufficientBuffer
                                                                         : InvalidParameter;
    // The strings live in the caller's buffer, after the table, as GDI+ lays them out.
    auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(encoders) + sizeof(ImageCodecInfo));
    const wchar_t* placed[4];
    for (int i = 0; i < 4; ++i) {
        placed[i] = text;
        const std::size_t length = std::wcslen(kStrings[i]) + 1;
        std::memcpy(text, kStrings[i], length * sizeof(wchar_t));
        text += length;
    }
    ImageCodecInfo& png = encoders[0];
    png = ImageCodecInfo{};
    png.Clsid = kPngEncoder;
    png.FormatID = kPngFormat;
    png.CodecName = placed[0];
    png.DllName = nullptr;
    png.FormatDescription = placed[1];
    png.FilenameExtension = placed[2];
    png.MimeType = placed[3];
    png.Flags = 0x00010007; // encoder, decoder, bitmaps, built in
    png.Version = 1;
    return Ok;
}

GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* encoder,
                             const EncoderParameters*) {
    std::shared_ptr<wingdi::BitmapImpl> b = image ? wingdi::LiveBitmaps().Find(image) : nullptr;
    if (!b || !filename || !encoder)
        return InvalidParameter;
    if (!SameGuid(*encoder, kPngEncoder))
        return UnknownImageFormat;
    const wingdi::DibFormat& f = b->format;
    try {
        QImage picture(f.width, f.height, f.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (picture.isNull())
            return OutOfMemory;
        for (int y = 0; y < f.height; ++y)
            wingdi::ReadRowArgb(f, b->bits, y, 0, f.width,
                                reinterpret_cast<std::uint32_t*>(picture.scanLine(y)));
        picture.setDotsPerMeterX(static_cast<int>(std::lround(b->dpiX / 0.0254)));
        picture.setDotsPerMeterY(static_cast<int>(std::lround(b->dpiY / 0.0254)));
        const std::string path = winpath::Resolve(WideToUtf8(filename, std::wcslen(filename)));
        // Encoded in memory, then written through the outputs' one road, whose every failure is seen (the
        // encoder's own file writes miss a failed close, and a write refused mid-image leaks its rows): whole
        // or not at all, a link written through, what is no file refused unopened. The cause stays in
        // winfile::LastOutputFailure.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
            return Win32Error;
        winfile::OutputFile output;
        return output.OpenNative(path) &&
                       output.Write(bytes.constData(), static_cast<std::size_t>(bytes.size())) &&
                       output.Commit()
                   ? Ok
                   : Win32Error;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

} // namespace Gdiplus::DllExports
