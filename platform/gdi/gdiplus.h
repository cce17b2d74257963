#pragma once
// The part of the GDI+ flat interface the system uses: bitmaps wrapping DIB pixels by reference (never
// copied, so a draw always shows the current pixels), graphics on a DC with a clip, clearing, page units in
// pixels, drawing an image into a destination rectangle from a source rectangle (counted from the image's
// top-left corner) with each interpolation mode done by our own resampler, and PNG encoding. Images are
// sampled at pixel centres; pixels beyond an image's edge repeat the edge. Object pointers are checked
// against the live objects, so a disposed or foreign one gives InvalidParameter instead of a fault.
#include "platform/com/comtypes.h"
#include "platform/gdi/bitmaps.h"
#include "platform/platform_api.h"

typedef wchar_t WCHAR; // file names are wide strings, as on Windows

namespace Gdiplus {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
};
typedef Status GpStatus;
typedef float REAL;
typedef DWORD ARGB;
typedef INT PixelFormat;

constexpr PixelFormat PixelFormat1bppIndexed = 0x00030101;
constexpr PixelFormat PixelFormat4bppIndexed = 0x00030402;
constexpr PixelFormat PixelFormat8bppIndexed = 0x00030803;
constexpr PixelFormat PixelFormat16bppRGB555 = 0x00021005;
constexpr PixelFormat PixelFormat16bppRGB565 = 0x00021006;
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;

// The flat API takes its modes from callers as the integers they are in C: any int is a value of these types,
// and an unknown one is refused, not undefined.
enum Unit : int { UnitWorld, UnitDisplay, UnitPixel, UnitPoint, UnitInch, UnitDocument, UnitMillimeter };
typedef Unit GpUnit;

enum CombineMode : int {
    CombineModeReplace,
    CombineModeIntersect,
    CombineModeUnion,
    CombineModeXor,
    CombineModeExclude,
    CombineModeComplement,
};

// Default and LowQuality are Bilinear, HighQuality is HighQualityBicubic, as GDI+ defines them. The high
// quality modes widen their filter when shrinking, so every source pixel counts.
enum InterpolationMode : int {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

class GpImage {
protected:
    GpImage() = default;
    ~GpImage() = default;
};
class GpBitmap : public GpImage {
protected:
    GpBitmap() = default;
    ~GpBitmap() = default;
};
class GpGraphics {
protected:
    GpGraphics() = default;
    ~GpGraphics() = default;
};
class GpImageAttributes;

typedef BOOL (*DrawImageAbort)(void* data);

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
    void* NotificationHook;
    void* NotificationUnhook;
};

struct EncoderParameter {
    GUID Guid;
    ULONG NumberOfValues;
    ULONG Type;
    void* Value;
};
struct EncoderParameters {
    UINT Count;
    EncoderParameter Parameter[1];
};
struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};

// Nothing needs starting: Ok and a token of 1. A null token or input gives InvalidParameter.
PLATFORM_API Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                   GdiplusStartupOutput* output);
PLATFORM_API void GdiplusShutdown(ULONG_PTR token);

namespace DllExports {

// A bitmap over the caller's DIB pixels (header copied, pixels not): they must outlive the bitmap.
PLATFORM_API GpStatus GdipCreateBitmapFromGdiDib(const BITMAPINFO* info, void* bits, GpBitmap** bitmap);
// A bitmap over scan0 (rows stride bytes apart, the first being the top; a negative stride runs upward), or
// over zeroed memory of its own when scan0 is null. 24bppRGB, 32bppRGB and 32bppARGB.
PLATFORM_API GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                                BYTE* scan0, GpBitmap** bitmap);
// A bitmap holding a copy of a GDI bitmap's pixels (32bppRGB).
PLATFORM_API GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbitmap, HPALETTE palette, GpBitmap** bitmap);
PLATFORM_API GpStatus GdipDisposeImage(GpImage* image);
PLATFORM_API GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
PLATFORM_API GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
PLATFORM_API GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
PLATFORM_API GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color);
PLATFORM_API GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color);
// The resolution a saved file records (96 dpi until set); values not above 0 give InvalidParameter.
PLATFORM_API GpStatus GdipBitmapSetResolution(GpBitmap* bitmap, REAL xdpi, REAL ydpi);
PLATFORM_API GpStatus GdipGetImageHorizontalResolution(GpImage* image, REAL* resolution);
PLATFORM_API GpStatus GdipGetImageVerticalResolution(GpImage* image, REAL* resolution);

// Graphics drawing into the DC (its logical coordinates, inside its clip). Nothing is cached: the DC is
// looked up at every call.
PLATFORM_API GpStatus GdipCreateFromHDC(HDC hdc, GpGraphics** graphics);
PLATFORM_API GpStatus GdipDeleteGraphics(GpGraphics* graphics);
// Only pixel units are provided (UnitPixel, and UnitDisplay, which is pixels on a screen); others give
// NotImplemented.
PLATFORM_API GpStatus GdipSetPageUnit(GpGraphics* graphics, GpUnit unit);
PLATFORM_API GpStatus GdipGetPageUnit(GpGraphics* graphics, GpUnit* unit);
// A new graphics draws Bilinear.
PLATFORM_API GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
PLATFORM_API GpStatus GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* mode);
// Combines the clip with the rectangle (a graphics starts unclipped, apart from the DC's own clip).
PLATFORM_API GpStatus GdipSetClipRectI(GpGraphics* graphics, INT x, INT y, INT width, INT height,
                                       CombineMode mode);
PLATFORM_API GpStatus GdipSetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height,
                                      CombineMode mode);
PLATFORM_API GpStatus GdipResetClip(GpGraphics* graphics);
// Sets every pixel inside the clip to the colour.
PLATFORM_API GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB color);
// The whole image into the destination rectangle; translucent pixels are blended over the destination.
PLATFORM_API GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width,
                                         INT height);
PLATFORM_API GpStatus GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                                        REAL height);
PLATFORM_API GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y);
// The source rectangle (pixels from the image's top-left; srcUnit UnitPixel) into the destination one.
// Image attributes are not provided (they must be null); the abort callback is never called.
PLATFORM_API GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty,
                                             INT dstwidth, INT dstheight, INT srcx, INT srcy, INT srcwidth,
                                             INT srcheight, GpUnit srcUnit,
                                             const GpImageAttributes* attributes, DrawImageAbort callback,
                                             void* callbackData);
PLATFORM_API GpStatus GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstx, REAL dsty,
                                            REAL dstwidth, REAL dstheight, REAL srcx, REAL srcy,
                                            REAL srcwidth, REAL srcheight, GpUnit srcUnit,
                                            const GpImageAttributes* attributes, DrawImageAbort callback,
                                            void* callbackData);

// One encoder is provided: PNG.
PLATFORM_API GpStatus GdipGetImageEncodersSize(UINT* numEncoders, UINT* size);
PLATFORM_API GpStatus GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);
// Writes the image with the encoder (PNG only; UnknownImageFormat for another) to the file, a Windows-form
// or native path, with the image's resolution. Encoder parameters are ignored. Win32Error when the file
// cannot be written.
PLATFORM_API GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* encoder,
                                          const EncoderParameters* parameters);

} // namespace DllExports

} // namespace Gdiplus
