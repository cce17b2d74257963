/*
 * Paints a push button entirely by hand: DrawItem fills the face, lays the frame over it, then the
 * text and last the focus rectangle, all chosen from the item state bits. The frame colours are
 * read from the system once, in the constructor, while SetColors replaces the text and face
 * colours. DrawButtonText splits and places the text with the help of two static functions that
 * depend only on their arguments. OnCreate makes sure a newly created window has the owner-draw
 * style that leads to DrawItem.
 */
#include "CColorButton.h"

#include <vector>

#include "platform/gdi/text.h"
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CPen.h"
#include "platform/ui/sysinfo.h"

BEGIN_MESSAGE_MAP(CColorButton, CButton)
ON_WM_CREATE()
END_MESSAGE_MAP()

CColorButton::CColorButton()
    : m_crText(GetSysColor(COLOR_BTNTEXT)), m_crFace(GetSysColor(COLOR_BTNFACE)),
      m_crDisabledFace(GetSysColor(COLOR_BTNFACE)), m_crLight(GetSysColor(COLOR_3DLIGHT)),
      m_crHighlight(GetSysColor(COLOR_BTNHIGHLIGHT)), m_crShadow(GetSysColor(COLOR_BTNSHADOW)),
      m_crDarkShadow(GetSysColor(COLOR_3DDKSHADOW)) {}

CColorButton::~CColorButton() = default;

void CColorButton::SetColors(COLORREF crText, COLORREF crFace, COLORREF crDisabledFace) {
    m_crText = crText;
    m_crFace = crFace;
    if (crDisabledFace != CLR_INVALID)
        m_crDisabledFace = crDisabledFace;
    // Before the window exists the colours are only stored; the first paint picks them up.
    if (m_hWnd)
        Invalidate(TRUE);
}

int CColorButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    lpCreateStruct->style |= BS_OWNERDRAW;
    // The window itself becomes owner-drawn too, whatever button type it was created with.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    if (CButton::OnCreate(lpCreateStruct) == -1)
        return -1;
    return 0;
}

namespace {

// LineTo leaves out its end point, so the last pixel drawn lies one short of (x2, y2). The old pen
// goes back before the local one is destroyed, since a pen still selected in a DC can't be
// deleted.
void Line(CDC* pDC, COLORREF color, int x0, int y0, int x1, int y1, int x2, int y2) {
    CPen pen(PS_SOLID, 1, color);
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(x0, y0);
    pDC->LineTo(x1, y1);
    pDC->LineTo(x2, y2);
    pDC->SelectObject(old);
}

void Outline(CDC* pDC, const CRect& r, COLORREF color) {
    CPen pen(PS_SOLID, 1, color);
    CPen* oldPen = pDC->SelectObject(&pen);
    // Rectangle also fills its inside with the current brush; the null brush keeps the face
    // already painted.
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(r);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

} // namespace

void CColorButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!lpDrawItemStruct)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!pDC)
        return;
    const UINT state = lpDrawItemStruct->itemState;
    CRect r(lpDrawItemStruct->rcItem);
    CRect up = r;
    up.OffsetRect(-1, -1);
    CRect down = r;
    down.OffsetRect(1, 1);
    CRect focus = r;
    focus.DeflateRect(4, 4);

    CBrush face((state & ODS_DISABLED) ? m_crDisabledFace : m_crFace);
    pDC->FillRect(&r, &face);

    // Raised: highlight over dark shadow, then light over shadow one pixel inside.
    auto raised = [&](CRect edge) {
        // For a 80 by 24 frame at 0, 0 the highlight ends at x = 79 and the dark line at y = 0, so
        // the second call takes over the bottom left and top right corners.
        Line(pDC, m_crHighlight, edge.left, edge.bottom - 1, edge.left, edge.top, edge.right, edge.top);
        Line(pDC, m_crDarkShadow, edge.left, edge.bottom - 1, edge.right - 1, edge.bottom - 1, edge.right - 1,
             edge.top - 1);
        // The rectangle came by value, so the caller's copy keeps its size.
        edge.DeflateRect(1, 1);
        Line(pDC, m_crLight, edge.left, edge.bottom - 1, edge.left, edge.top, edge.right, edge.top);
        Line(pDC, m_crShadow, edge.left, edge.bottom - 1, edge.right - 1, edge.bottom - 1, edge.right - 1,
             edge.top - 1);
    };
    // Pressed is tested first: a pressed button that also has the focus gets the sunken frame, not
    // the black outline.
    if (state & ODS_SELECTED) {
        Outline(pDC, r, m_crDarkShadow);
        CRect inner = r;
        inner.DeflateRect(1, 1);
        Outline(pDC, inner, m_crShadow);
    } else if (state & (ODS_FOCUS | ODS_DEFAULT)) {
        Outline(pDC, r, RGB(0, 0, 0));
        CRect inner = r;
        inner.DeflateRect(1, 1);
        raised(inner);
    } else {
        raised(r);
    }

    CString text;
    GetWindowText(text);
    if (state & ODS_DISABLED) {
        // White below right, then grey above left, gives the engraved look; the grey must come
        // second to lie on top.
        DrawButtonText(pDC, down, text, RGB(255, 255, 255));
        DrawButtonText(pDC, up, text, RGB(128, 128, 128));
    } else {
        DrawButtonText(pDC, (state & ODS_SELECTED) ? down : up, text, m_crText);
    }
    if (state & ODS_FOCUS)
        pDC->DrawFocusRect(&focus);
}

int CColorButton::FirstLineTop(DWORD style, int top, int bottom, int lines, int lineHeight) {
    const DWORD vertical = style & BS_VCENTER;
    // With 0 to 40 and two lines of 13 the block is 26: top gives 2, bottom 12, centred 7 - 1 = 6.
    // A block taller than the rectangle starts above its top when centred.
    const long long block = static_cast<long long>(lines) * lineHeight;
    if (vertical == BS_TOP)
        return top + 2;
    if (vertical == BS_BOTTOM)
        return static_cast<int>(bottom - block - 2);
    // Centred in the rectangle (its top counted), so a rectangle moved by one pixel moves its text by one.
    return static_cast<int>(top + (bottom - top - block) / 2 - 1);
}

UINT CColorButton::LineFormat(DWORD style) {
    switch (style & BS_CENTER) {
    case BS_CENTER:
        return DT_CENTER;
    case BS_LEFT:
        return DT_LEFT;
    case BS_RIGHT:
        return DT_RIGHT;
    default:
        return DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    }
}

void CColorButton::DrawButtonText(CDC* pDC, const CRect& rect, const CString& text, COLORREF color) {
    const DWORD style = GetStyle();
    std::vector<CString> lines;
    if (style & BS_MULTILINE) {
        int start = 0;
        for (;;) {
            const int feed = text.Find('\n', start);
            // A trailing line feed yields a last empty line, which still counts in the block
            // height; an empty text yields one empty line.
            if (feed < 0) {
                lines.push_back(text.Mid(start));
                break;
            }
            lines.push_back(text.Mid(start, feed - start));
            start = feed + 1;
        }
    } else {
        lines.push_back(text);
    }
    const int n = static_cast<int>(lines.size());
    const int h = pDC->GetTextExtent(text).cy;
    const int y0 = FirstLineTop(style, rect.top, rect.bottom, n, h);
    const UINT format = LineFormat(style);
    const COLORREF oldColor = pDC->SetTextColor(color);
    // Transparent mode lets the second pass of a disabled text leave the first one visible around
    // it.
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    for (int i = 0; i < n; ++i) {
        CRect line(rect.left + 3, y0 + i * h, rect.right - 3, y0 + (i + 1) * h);
        pDC->DrawText(lines[static_cast<std::size_t>(i)], &line, format);
    }
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldColor);
}
