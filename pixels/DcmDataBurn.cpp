// DcmData: the overlay texts burned into an output picture, and the process-wide font they are drawn with.
#include <memory>
#include <mutex>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "pixels/CTextManager.h"
#include "pixels/DcmDataPipeline.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"

namespace {

// The burn font is one object for the process: the lock keeps two burns from replacing it under each other.
std::recursive_mutex& BurnLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::unique_ptr<CFont>& BurnFont() {
    static std::unique_ptr<CFont> font;
    return font;
}

// The work bitmap holds 4 bytes a pixel; past this the bitmap could not be made anyway.
constexpr uint64_t kMaxWorkBytes = uint64_t{1} << 31;
constexpr int kRedThreshold = 128;

} // namespace

bool CreateBurnFont(int width, int height, CDC* dc) {
    if (!dc)
        return false;
    std::lock_guard<std::recursive_mutex> guard(BurnLock());
    int denominator = 20;
    if (width < 513 || height < 513)
        denominator = 75;
    else if (width < 1025 || height < 1025)
        denominator = 50;
    else if (width < 1257 || height < 1257)
        denominator = 40;
    else if (width < 2002 || height < 2002)
        denominator = 30;
    BurnFont().reset();
    auto font = std::make_unique<CFont>();
    if (!font->CreateFont(-MulDiv(10, dc->GetDeviceCaps(LOGPIXELSY), denominator), 0, 0, 0, FW_THIN, 0, 0, 0,
                          ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                          "Arial"))
        return false;
    BurnFont() = std::move(font);
    return true;
}

CFont* GetBurnFont() {
    std::lock_guard<std::recursive_mutex> guard(BurnLock());
    return BurnFont().get();
}

int BurnAnnotations(DcmData& data, CDC* dc, int mode, int width, int height, int bytesPerPixel, BYTE* pixels,
                    uint64_t pixelBytes, DcmData* dataset, int centre, int windowWidth,
                    int /*printIndex*/) try {
    if (!dc)
        return 1;
    if (width <= 0 || height <= 0 || bytesPerPixel < 1 || bytesPerPixel > 4 || !pixels)
        return 0;
    const uint64_t pixelCount = uint64_t(width) * uint64_t(height);
    if (pixelCount * uint64_t(bytesPerPixel) > pixelBytes || pixelCount * 4 > kMaxWorkBytes)
        return 0;

    std::lock_guard<std::recursive_mutex> guard(BurnLock());
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(dc) || !bitmap.CreateCompatibleBitmap(dc, width, height))
        return 0;
    CBitmap* previous = memory.SelectObject(&bitmap);
    memory.PatBlt(0, 0, width, height, BLACKNESS);
    if (mode == 2) {
        if (CreateBurnFont(width, height, dc)) {
            CTextManager texts;
            texts.ShowAllTexts();
            texts.SetTextsFromDataset(dataset ? dataset : &data);
            // Laid out in the picture itself, so that the bottom texts of a wide or tall picture stay in it.
            texts.SetViewRect(CRect(5, 5, width - 5, height - 5));
            texts.HideText(CTextManager::SLOT_ZOOM);
            texts.SetWindowLevelTexts(windowWidth, centre);
            texts.DrawTexts(1, &memory, 1, BurnFont().get());
        }
        BurnFont().reset();
    }
    if (previous)
        memory.SelectObject(previous);

    std::vector<BYTE> bits(pixelCount * 4);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom row first, as the output
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS) != height)
        return 0;

    const auto red = [&](uint64_t i) { return bits[i * 4 + 2]; };
    const auto fill = [&](uint64_t i, BYTE value) {
        for (int k = 0; k < bytesPerPixel; ++k)
            pixels[i * uint64_t(bytesPerPixel) + uint64_t(k)] = value;
    };
    // Shadows first, then the texts over them: a stroke is never cut by the shadow of its neighbour. The
    // shadow falls one row lower on screen, which is the row before in bottom-up order, and one column right.
    for (uint64_t row = 1; row < uint64_t(height); ++row)
        for (uint64_t column = 0; column + 1 < uint64_t(width); ++column)
            if (red(row * uint64_t(width) + column) > kRedThreshold)
                fill((row - 1) * uint64_t(width) + column + 1, 0);
    for (uint64_t i = 0; i < pixelCount; ++i)
        if (red(i) > kRedThreshold)
            fill(i, red(i));
    return 1;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans BurnAnnotations");
    return 0;
}
