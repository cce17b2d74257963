/*
 * Keeps a label's text, colours and font, and draws them either in OnPaint or through the static
 * control's own painting, which asks CtlColor for its colours. The setters edit the stored state
 * and return the label, so calls can be chained, and they work before the window exists. m_lf is
 * the font's source: each change to it is followed by ReconstructFont, which rebuilds m_font.
 */
#include "CLabel.h"

#include <cstring>

#include "platform/gdi/pens_brushes.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/ui/control_surface.h"
#include "platform/ui/sysinfo.h"

BEGIN_MESSAGE_MAP(CLabel, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_PAINT()
ON_WM_CREATE()
END_MESSAGE_MAP()

CLabel::CLabel()
    : m_crText(::GetSysColor(COLOR_WINDOWTEXT)), m_hBackBrush(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE))) {
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof m_lf, &m_lf);
    m_font.CreateFontIndirect(&m_lf);
}

CLabel::~CLabel() {
    if (m_hBackBrush)
        ::DeleteObject(m_hBackBrush);
}

void CLabel::PreSubclassWindow() {
    CStatic::PreSubclassWindow();
    if (m_bOwnPaint)
        platform::ShowControlSurface(m_hWnd);
}

void CLabel::ReconstructFont() {
    // The CFont has to give up its old font before it can hold a new one.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_lf);
}

void CLabel::RedrawNow() {
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

CLabel& CLabel::SetText(const CString& strText) {
    m_strText = strText;
    // Without a window the text is only stored; OnPaint draws from m_strText, not from the window
    // text.
    if (!m_hWnd)
        return *this;
    if (!m_hBackBitmap)
        SetWindowText(strText);
    Invalidate(); // the label paints the text itself
    return *this;
}

CLabel& CLabel::SetTextColor(COLORREF crText) {
    m_crText = crText;
    RedrawNow();
    return *this;
}

CLabel& CLabel::SetBkColor(COLORREF crBkgnd) {
    if (m_hBackBrush)
        ::DeleteObject(m_hBackBrush);
    // Nothing is redrawn here, so the new brush shows at the next paint that uses it.
    m_hBackBrush = ::CreateSolidBrush(crBkgnd);
    return *this;
}

CLabel& CLabel::SetFontSize(int nSize) {
    m_lf.lfHeight = -nSize;
    ReconstructFont();
    RedrawNow();
    return *this;
}

CLabel& CLabel::SetFontName(const CString& strFont) {
    std::memset(m_lf.lfFaceName, 0, sizeof m_lf.lfFaceName);
    // The cleared buffer and the limit of 31 characters keep the name terminated.
    std::strncpy(m_lf.lfFaceName, strFont, LF_FACESIZE - 1);
    ReconstructFont();
    RedrawNow();
    return *this;
}

CLabel& CLabel::SetFont(CFont* pFont, BOOL bRedraw) {
    if (!pFont || !pFont->GetLogFont(&m_lf))
        return *this;
    int dpiY = 96;
    if (m_hWnd) {
        CDC* dc = GetDC();
        if (dc) {
            dpiY = dc->GetDeviceCaps(LOGPIXELSY);
            ReleaseDC(dc);
        }
    } else {
        HDC screen = ::GetDC(nullptr);
        dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
    }
    // MulDiv cannot divide by zero.
    if (dpiY <= 0)
        dpiY = 96;
    // At 96 dpi a height of -16 becomes -MulDiv(16, 72, 96) = -12.
    m_lf.lfHeight = -MulDiv(-m_lf.lfHeight, 72, dpiY);
    ReconstructFont();
    if (bRedraw)
        RedrawNow();
    return *this;
}

int CLabel::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return static_cast<int>(CStatic::OnCreate(lpCreateStruct));
}

HBRUSH CLabel::CtlColor(CDC* pDC, UINT nCtlColor) {
    // The static's own painting: the label's font and colour, over its brush.
    if (nCtlColor == CTLCOLOR_STATIC) {
        pDC->SelectObject(&m_font);
        pDC->SetTextColor(m_crText);
        pDC->SetBkMode(TRANSPARENT);
    }
    // The label still owns this brush; the caller must not delete it.
    return m_hBackBrush;
}

void CLabel::OnPaint() {
    if (!m_bOwnPaint && !m_hBackBitmap) {
        // This must come before any CPaintDC, which would validate the area and leave the static
        // nothing to paint.
        Default();
        return;
    }
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    if (m_hBackBitmap) {
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        const HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(m_hBackBitmap));
        dc.BitBlt(0, 0, client.right, client.bottom, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
    } else if (CWnd* parent = GetParent()) {
        // The parent's background for statics, as the text would lie over it on a transparent window.
        auto brush = reinterpret_cast<HBRUSH>(::SendMessageA(parent->m_hWnd, WM_CTLCOLORSTATIC,
                                                             reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                             reinterpret_cast<LPARAM>(m_hWnd)));
        ::FillRect(dc.GetSafeHdc(), &client, brush ? brush : m_hBackBrush);
    }
    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crText);
    // Line breaks in the text are kept, and '&' underlines the next character.
    dc.DrawText(m_strText, &client, DT_LEFT | DT_TOP);
    dc.SelectObject(oldFont);
}
