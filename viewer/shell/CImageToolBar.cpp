/*
 * Paints a toolbar over a tiled bitmap, drawing each button from an image list picked by its
 * state, and answers tooltip requests with texts from a language table. SetBackground comes first:
 * it stores the image size that SetImageLists needs to build its lists, and it clears the offsets
 * given by SetButtonOffsets. OnPaint then combines the background, the lists and the offsets.
 * Without a background bitmap, painting is left to the toolbar control.
 */
#include "CImageToolBar.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dicomlib/CLangFile.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/ui/resources.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/codepage.h"

// A tooltip control asks in ANSI or in wide characters, so both codes are routed to one handler,
// for every command id up to 0xFFFF.
BEGIN_MESSAGE_MAP(CImageToolBar, CToolBar)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

struct TooltipEntry {
    UINT command;
    const char* key;
};

// Both generations of the image commands share their texts.
constexpr TooltipEntry kTooltips[] = {
    {32792, "TipZandrel_imgToolBar_ZoomOut"},
    {40045, "TipZandrel_imgToolBar_ZoomOut"},
    {32793, "TipZandrel_imgToolBar_undoZoom"},
    {40044, "TipZandrel_imgToolBar_undoZoom"},
    {32856, "TipZandrel_imgToolBar_ZoomIn"},
    {40043, "TipZandrel_imgToolBar_ZoomIn"},
    {32955, "TipZandrel_imgToolBar_Loop"},
    {40046, "TipZandrel_imgToolBar_Loop"},
    {32991, "TipZandrel_imgToolBar_FlipH"},
    {40047, "TipZandrel_imgToolBar_FlipH"},
    {32990, "TipZandrel_imgToolBar_FlipV"},
    {40048, "TipZandrel_imgToolBar_FlipV"},
    {32992, "TipZandrel_imgToolBar_RotSensHor"},
    {40049, "TipZandrel_imgToolBar_RotSensHor"},
    {32993, "TipZandrel_imgToolBar_RotSensAntiHor"},
    {40050, "TipZandrel_imgToolBar_RotSensAntiHor"},
    {32994, "TipZandrel_imgToolBar_invers"},
    {40051, "TipZandrel_imgToolBar_invers"},
    {61283, "TipZandrel_imgToolBar_partZoom"},
    {61284, "TipZandrel_imgToolBar_ZoomSlider"},
    {61322, "TipZandrel_imgToolBar_Geometri"},
    {32821, "TipZandrel_Tb_GoToNext"},
    {32822, "TipZandrel_Tb_GoToPrevious"},
    {32823, "TipZandrel_Tb_GotoFirst"},
    {32830, "TipZandrel_Tb_ToToLast"},
    {32841, "TipZandrel_ShowHideAnnot"},
    {32847, "TipZandrel_CineAuto"},
    {32914, "TipZandrel_CineManuel"},
    {32952, "TipZandrel_MyToolBar_text"},
    {32954, "TipZandrel_MyToolBar_Fleche"},
    {32956, "TipZandrel_MyToolBar_Ellipse"},
    {32957, "TipZandrel_MyToolBar_FormeLibre"},
    {32958, "TipZandrel_MyToolBar_Rectangle"},
    {32959, "TipZandrel_MyToolBar_Line"},
    {32969, "TipZandrel_MyToolBar_Angle"},
    {32984, "TipZandrel_MyToolBar_AngleCobb"},
    {32985, "TipZandrel_MyToolBar_DistanceLines"},
    {32986, "TipZandrel_MyToolBar_Initialiser"},
    {32989, "TipZandrel_MyToolBar_SelectPart"},
    {32995, "TipZandrel_MyToolBar_Reglet"},
    {57634, "TipZandrel_Copier"},
};

// Windows-1252 text as UTF-16, at most capacity - 1 units and a terminator.
void CopyWide(char16_t* out, size_t capacity, const char* text) {
    // Goes through UTF-8 because its sequences decode with a few shifts. Windows-1252 characters
    // need at most three bytes there and one UTF-16 unit each, so surrogate pairs never arise. The
    // capacity must be at least 1, since the terminator is written in any case.
    const std::string utf8 = Cp1252ToUtf8(text);
    size_t n = 0;
    for (size_t i = 0; i < utf8.size() && n + 1 < capacity;) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t code = c;
        size_t length = 1;
        // The euro sign is E2 82 AC: 2 << 12, 2 << 6 and 0x2C together make 0x20AC.
        if (c >= 0xE0 && i + 2 < utf8.size()) {
            code = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
            length = 3;
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            // An e with acute accent is C3 A9: 3 << 6 plus 0x29 makes 0xE9.
            code = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
            length = 2;
        }
        out[n++] = static_cast<char16_t>(code);
        i += length;
    }
    out[n] = u'\0';
}

} // namespace

CImageToolBar::CImageToolBar() {
    m_brCtlColor.CreateSolidBrush(RGB(255, 255, 255));
}

// The bitmap is a plain handle and must be deleted by hand; deleting a pattern brush does not
// delete its bitmap.
CImageToolBar::~CImageToolBar() {
    if (m_hbmBackground)
        ::DeleteObject(m_hbmBackground);
}

BOOL CImageToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CToolBar::Create(pParentWnd, dwStyle, nID);
}

BOOL CImageToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, RECT rcBorders, UINT nID) {
    return CToolBar::CreateEx(pParentWnd, dwCtrlStyle, dwStyle, rcBorders, nID);
}

// The old bitmap and brush are released before the new one is loaded, so a failed load leaves the
// bar without a background and returns FALSE. The sizes are stored even then.
BOOL CImageToolBar::SetBackground(UINT nIDBitmap, int nImageCx, int nImageCy, int nImageCount) {
    if (m_hbmBackground)
        ::DeleteObject(m_hbmBackground);
    m_brBackground.DeleteObject();
    m_hbmBackground = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDBitmap));
    if (m_hbmBackground)
        m_brBackground.Attach(::CreatePatternBrush(m_hbmBackground));
    m_nImageCx = nImageCx;
    m_nImageCy = nImageCy;
    m_nImageCount = nImageCount;
    m_pnButtonOffsets.clear();
    return m_hbmBackground != nullptr;
}

void CImageToolBar::ReplaceKeyColour(BYTE* pBits, int nWidth, int nHeight, int nStride, int nBitsPerPixel,
                                     COLORREF crFace) {
    if (!pBits || nWidth <= 0 || nHeight <= 0 || (nBitsPerPixel != 24 && nBitsPerPixel != 32))
        return;
    const int bytesPerPixel = nBitsPerPixel / 8;
    // Rows may be longer than their pixels: 3 pixels of 24 bits take 9 bytes, but a DIB row is
    // padded to 12. A shorter stride would make rows overlap, so it is refused.
    if (nStride < nWidth * bytesPerPixel)
        return;
    for (int y = 0; y < nHeight; ++y) {
        BYTE* row = pBits + static_cast<size_t>(y) * static_cast<size_t>(nStride);
        for (int x = 0; x < nWidth; ++x) {
            BYTE* pixel = row + static_cast<size_t>(x) * bytesPerPixel; // blue, green, red
            // Only an exact match is replaced; the fourth byte of a 32-bit pixel is left as it
            // was.
            if (pixel[2] == GetRValue(kKeyColour) && pixel[1] == GetGValue(kKeyColour) &&
                pixel[0] == GetBValue(kKeyColour)) {
                pixel[0] = GetBValue(crFace);
                pixel[1] = GetGValue(crFace);
                pixel[2] = GetRValue(crFace);
            }
        }
    }
}

BOOL CImageToolBar::LoadImageList(CImageList& list, UINT nIDBitmap) {
    list.DeleteImageList();
    // A DIB section is requested because its pixels can be edited in memory, which the colour
    // replacement needs.
    const auto bitmap = static_cast<HBITMAP>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDBitmap), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        return FALSE;
    DIBSECTION dib{};
    // GetObject fills the whole DIBSECTION only for a DIB section; for another bitmap it returns a
    // smaller size and the colours stay unchanged.
    if (::GetObjectA(bitmap, sizeof dib, &dib) == sizeof dib)
        ReplaceKeyColour(static_cast<BYTE*>(dib.dsBm.bmBits), dib.dsBm.bmWidth, dib.dsBm.bmHeight,
                         dib.dsBm.bmWidthBytes, dib.dsBm.bmBitsPixel, ::GetSysColor(COLOR_BTNFACE));
    BOOL added = FALSE;
    // The list has no mask, so the key colour has to be turned into the button face beforehand
    // instead of being left out when drawing. ImageList_Add works out the number of images from
    // the bitmap's width (240 pixels at 24 each give 10) and copies them, so the bitmap can be
    // deleted afterwards.
    if (list.Create(m_nImageCx, m_nImageCy, ILC_COLOR24, m_nImageCount, 0))
        added = ImageList_Add(list.m_hImageList, bitmap, nullptr) >= 0;
    ::DeleteObject(bitmap);
    return added;
}

void CImageToolBar::SetImageLists(UINT nIDNormal, UINT nIDDisabled, UINT nIDHot, UINT nIDChecked, UINT nIDPressed) {
    const struct {
        CImageList& list;
        UINT id;
    } lists[] = {{m_ilNormal, nIDNormal},
                 {m_ilDisabled, nIDDisabled},
                 {m_ilHot, nIDHot},
                 {m_ilChecked, nIDChecked},
                 {m_ilPressed, nIDPressed}};
    // An id of 0 leaves that list as it is, including images from an earlier call.
    for (const auto& l : lists)
        if (l.id)
            LoadImageList(l.list, l.id);
    // The lists are loaded even without a window, but the control can receive them only once it
    // exists. The checked and pressed lists are not passed on; ListForState picks them for the
    // bar's own painting.
    if (!m_hWnd)
        return;
    CToolBarCtrl& ctrl = GetToolBarCtrl();
    ctrl.SetImageList(&m_ilNormal);
    ctrl.SetDisabledImageList(&m_ilDisabled);
    ctrl.SetHotImageList(&m_ilHot);
}

void CImageToolBar::SetButtonOffsets(const int* pnOffsets, int nCount) {
    m_pnButtonOffsets.clear();
    if (pnOffsets && nCount > 0)
        m_pnButtonOffsets.assign(pnOffsets, pnOffsets + nCount);
}

// Gives 0 outside the array, so a bar with fewer offsets than buttons draws the rest at their
// normal height.
int CImageToolBar::GetButtonOffset(int nIndex) const {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pnButtonOffsets.size())
        return 0;
    return m_pnButtonOffsets[static_cast<size_t>(nIndex)];
}

// The order of the tests matters because state bits combine: a checked and enabled button has 0x01
// | 0x04 = 0x05 and is drawn as checked, not as normal or hot. Only a button with none of the
// tested bits reaches the disabled list.
CImageList* CImageToolBar::ListForState(BYTE fsState, BOOL bHot) {
    if (fsState & TBSTATE_HIDDEN)
        return nullptr;
    if (fsState & TBSTATE_CHECKED)
        return m_ilChecked.m_hImageList ? &m_ilChecked : &m_ilNormal;
    if (fsState & TBSTATE_PRESSED)
        return &m_ilPressed;
    if (fsState & TBSTATE_ENABLED)
        return bHot ? &m_ilHot : &m_ilNormal;
    return &m_ilDisabled;
}

const char* CImageToolBar::TooltipKey(UINT nCommand) {
    for (const TooltipEntry& entry : kTooltips)
        if (entry.command == nCommand)
            return entry.key;
    return nullptr;
}

// A command without a key gets an empty text and is still reported as handled, so the request is
// not routed any further.
BOOL CImageToolBar::OnToolTipText(UINT /*nID*/, NMHDR* pNMHDR, LRESULT* pResult) {
    if (!pNMHDR)
        return FALSE;
    const char* key = TooltipKey(static_cast<UINT>(pNMHDR->idFrom));
    CString text;
    if (key)
        text.Format("%s", (m_pLangFile ? *m_pLangFile : gLangFile).GetText(key).GetString());
    if (pNMHDR->code == TTN_NEEDTEXTW) {
        auto* tip = reinterpret_cast<TOOLTIPTEXTW*>(pNMHDR);
        // The text goes into the buffer inside the notification structure, because the local
        // string is gone once the handler returns. A longer text is cut to fit.
        CopyWide(tip->szText, std::size(tip->szText), text);
        tip->lpszText = tip->szText;
    } else {
        auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
        const size_t n = std::min(static_cast<size_t>(text.GetLength()), sizeof tip->szText - 1);
        std::memcpy(tip->szText, text.GetString(), n);
        tip->szText[n] = '\0';
        tip->lpszText = tip->szText;
    }
    if (pResult)
        *pResult = 0;
    return TRUE;
}

void CImageToolBar::OnPaint() {
    // This test must come before the CPaintDC: its constructor validates the update region, and
    // the control's default painting would then find nothing to draw.
    if (!m_hbmBackground) {
        Default();
        return;
    }
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillRect(&client, &m_brBackground);

    const CToolBarCtrl& ctrl = GetToolBarCtrl();
    // The hot item is -1 when there is none, which matches no index below.
    const int hot = ctrl.GetHotItem();
    const int count = ctrl.GetButtonCount();
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        if (!ctrl.GetButton(i, &button))
            continue;
        CImageList* list = ListForState(button.fsState, i == hot);
        if (!list || !list->m_hImageList)
            continue;
        CRect rc;
        ctrl.GetItemRect(i, &rc);
        // The button's position in the bar is also its image index, so every list must hold its
        // images in button order, with separators counted. The offset shifts the image down from
        // the top of the button's rectangle.
        ImageList_Draw(list->m_hImageList, i, dc.GetSafeHdc(), rc.left, rc.top + GetButtonOffset(i),
                       ILD_TRANSPARENT);
    }
}

// Returns TRUE with or without a bitmap, so the default erase does not run; with one, only the
// area to be repainted is filled.
BOOL CImageToolBar::OnEraseBkgnd(CDC* pDC) {
    if (m_hbmBackground) {
        CRect clip;
        pDC->GetClipBox(&clip);
        pDC->FillRect(&clip, &m_brBackground);
    }
    return TRUE;
}

// The brush remains owned by the member and is reused for each request; the caller must not delete
// it.
HBRUSH CImageToolBar::OnCtlColor(CDC* /*pDC*/, CWnd* /*pWnd*/, UINT /*nCtlColor*/) {
    return m_brCtlColor;
}
