/*
 * Answers questions about the look of the system, mostly from fixed classic values: sizes, colours
 * with their brushes, and the units in which dialogs are laid out. Only the metrics that depend on
 * the monitors ask for the current screens. For dialogs, a font is measured in a memory DC to get
 * its base units, and MapDialogUnits then uses such units to turn a rectangle into pixels. The
 * brushes and the system font's units are worked out on first use and shared from then on.
 */
#include "platform/ui/sysinfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gdi/dc.h"
#include "platform/gdi/detail/pen_brush_objects.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/text.h"
#include "platform/ui/detail/screens.h"

namespace {

// The table below is indexed by the COLOR_ constant itself, so the order of its rows is the
// mapping. A row left out would shift every later colour and leave the last one zero, which is
// black.
constexpr int kColorCount = COLOR_MENUBAR + 1;

// The classic scheme of the desktop; index 25 has no element.
constexpr COLORREF kSysColors[kColorCount] = {
    RGB(212, 208, 200), // scroll bar
    RGB(58, 110, 165),  // desktop
    RGB(10, 36, 106),   // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(212, 208, 200), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(212, 208, 200), // active border
    RGB(212, 208, 200), // inactive border
    RGB(128, 128, 128), // application workspace
    RGB(10, 36, 106),   // highlight
    RGB(255, 255, 255), // highlight text
    RGB(212, 208, 200), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(212, 208, 200), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(64, 64, 64),    // 3-D dark shadow
    RGB(212, 208, 200), // 3-D light
    RGB(0, 0, 0),       // tooltip text
    RGB(255, 255, 225), // tooltip background
    RGB(181, 181, 181), // (none)
    RGB(0, 0, 128),     // hot-tracked item
    RGB(166, 202, 240), // active caption gradient
    RGB(192, 192, 192), // inactive caption gradient
    RGB(49, 106, 197),  // menu highlight
    RGB(212, 208, 200), // menu bar
};

bool IsColorIndex(int index) {
    return index >= 0 && index < kColorCount && index != 25;
}

// One stock brush per colour, made on first use and never deleted.
struct SysBrushes {
    // Entry 25 stays null, since no brush is made for it.
    HBRUSH brushes[kColorCount] = {};
};

// The initialiser of the static runs once even when several threads ask first. The table is never
// destroyed, so the reference stays good until the process ends.
const SysBrushes& Brushes() {
    static const SysBrushes* brushes = [] {
        auto* b = new SysBrushes;
        for (int i = 0; i < kColorCount; ++i) {
            if (!IsColorIndex(i))
                continue;
            auto object = std::make_shared<wingdi::BrushObject>(LOGBRUSH{BS_SOLID, kSysColors[i], 0});
            // This has to come before the insertion, which moves the pointer away and leaves
            // object empty.
            object->MarkStock();
            b->brushes[i] = static_cast<HBRUSH>(wingdi::InsertObject(std::move(object)));
        }
        return b;
    }();
    return *brushes;
}

} // namespace

// The index goes through two switches. The first answers the fixed metrics and returns 0 for an
// unknown index; the cases that break out of it need the screens and are answered by the second. A
// new screen metric must be added to both: missing from the first it gives 0, missing from the
// second it gives the number of monitors.
int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CYMAXIMIZED:
    case SM_CXMAXTRACK:
    case SM_CYMAXTRACK:
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CMONITORS:
        break;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_SAMEDISPLAYFORMAT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_SWAPBUTTON:
    case SM_REMOTESESSION:
    default:
        return 0;
    }
    // The first screen is taken as the primary one, and the list must hold at least one, as
    // front() has no meaning on an empty vector.
    const std::vector<winui::Screen> screens = winui::CurrentScreens();
    const RECT& primary = screens.front().rect;
    const RECT& work = screens.front().work;
    // Grows to the smallest rectangle that holds all screens. With a 1920x1080 primary at (0,0)
    // and a 1280x1024 screen at (-1280,0), left becomes -1280, the width 3200 and the height 1080.
    RECT virtualDesktop = primary;
    for (const winui::Screen& s : screens) {
        virtualDesktop.left = std::min(virtualDesktop.left, s.rect.left);
        virtualDesktop.top = std::min(virtualDesktop.top, s.rect.top);
        virtualDesktop.right = std::max(virtualDesktop.right, s.rect.right);
        virtualDesktop.bottom = std::max(virtualDesktop.bottom, s.rect.bottom);
    }
    // These repeat the SM_CXFRAME and SM_CYCAPTION values above and must change with them. For a
    // 1920x1040 work area, the full-screen height is 1021 and a maximized window is 1928x1048, its
    // frame hanging 4 pixels over each edge.
    constexpr int kFrame = 4, kCaption = 19;
    switch (index) {
    case SM_CXSCREEN:
        return primary.right - primary.left;
    case SM_CYSCREEN:
        return primary.bottom - primary.top;
    case SM_CXFULLSCREEN:
        return work.right - work.left;
    case SM_CYFULLSCREEN:
        return work.bottom - work.top - kCaption;
    case SM_CXMAXIMIZED:
        return work.right - work.left + 2 * kFrame;
    case SM_CYMAXIMIZED:
        return work.bottom - work.top + 2 * kFrame;
    case SM_CXMAXTRACK:
        return virtualDesktop.right - virtualDesktop.left + 2 * kFrame;
    case SM_CYMAXTRACK:
        return virtualDesktop.bottom - virtualDesktop.top + 2 * kFrame;
    case SM_XVIRTUALSCREEN:
        return virtualDesktop.left;
    case SM_YVIRTUALSCREEN:
        return virtualDesktop.top;
    case SM_CXVIRTUALSCREEN:
        return virtualDesktop.right - virtualDesktop.left;
    case SM_CYVIRTUALSCREEN:
        return virtualDesktop.bottom - virtualDesktop.top;
    default: // SM_CMONITORS
        return static_cast<int>(screens.size());
    }
}

DWORD GetSysColor(int index) {
    return IsColorIndex(index) ? kSysColors[index] : 0;
}

// Callers share one brush per colour and do not own it.
HBRUSH GetSysColorBrush(int index) {
    return IsColorIndex(index) ? Brushes().brushes[index] : nullptr;
}

namespace {

// The average width of the 52 letters, rounded, and the height of the font.
bool BaseUnitsOfFont(const LOGFONTA& lf, SIZE& baseUnits) {
    const HFONT font = CreateFontIndirectA(&lf);
    const HDC dc = CreateCompatibleDC(nullptr);
    bool ok = false;
    if (font && dc) {
        // The earlier font is selected back before the clean-up, so that the new one is no longer
        // in use by the DC when it is deleted.
        const HGDIOBJ previous = SelectObject(dc, font);
        static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        SIZE extent{};
        TEXTMETRICA metrics{};
        ok = GetTextExtentPoint32A(dc, kLetters, 52, &extent) && GetTextMetricsA(dc, &metrics);
        // Dividing by 26 and then halving with 1 added rounds the average over 52 letters to the
        // nearest pixel: an extent of 390 gives 15, then 16 / 2 = 8, for a true average of 7.5.
        if (ok)
            baseUnits = SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
        SelectObject(dc, previous);
    }
    if (dc)
        DeleteDC(dc);
    if (font)
        DeleteObject(font);
    return ok && baseUnits.cx > 0 && baseUnits.cy > 0;
}

} // namespace

namespace platform {

bool DialogFontBaseUnits(LPCSTR face, int pointSize, SIZE& baseUnits) {
    if (!face || pointSize <= 0 || pointSize > 1000)
        return false;
    LOGFONTA lf{};
    // A negative height asks for the character height without internal leading, rather than the
    // cell height. At 96 dots per inch, 12 points become -16 and 8 points become -11.
    lf.lfHeight = -MulDiv(pointSize, 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The copy stops one short of the array, and the zeroed structure supplies the terminator for
    // a name that is cut.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return BaseUnitsOfFont(lf, baseUnits);
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With base units of 6x13, a right edge of 50 becomes 75 and a bottom of 14 becomes 23
// (22.75 rounded). Each edge is rounded by itself.
void MapDialogUnits(const SIZE& baseUnits, RECT& rect) {
    rect.left = MulDiv(rect.left, baseUnits.cx, 4);
    rect.right = MulDiv(rect.right, baseUnits.cx, 4);
    rect.top = MulDiv(rect.top, baseUnits.cy, 8);
    rect.bottom = MulDiv(rect.bottom, baseUnits.cy, 8);
}

} // namespace platform

LONG GetDialogBaseUnits() {
    // The system font's units, measured once.
    static const LONG units = [] {
        // These values stand when the stock font cannot be read or measured.
        SIZE base{8, 16};
        LOGFONTA system{};
        SIZE measured{};
        if (GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system) == sizeof system &&
            BaseUnitsOfFont(system, measured))
            base = measured;
        // The height goes in the high word and the width in the low word, so 8x16 gives
        // 0x00100008.
        return static_cast<LONG>((static_cast<DWORD>(base.cy) << 16) | static_cast<DWORD>(base.cx & 0xFFFF));
    }();
    return units;
}
