/*
 * Paints a push button from two bitmap files and swaps them as the mouse moves or the button is
 * pushed. The two setters fill their slots through Load; OnPaint and OnMouseMove choose a slot,
 * note it in m_hbmCurrent and copy it with Draw. m_hbmCurrent is a second name for one of the
 * slots and owns nothing, so only the slots are deleted.
 */
#include "CBmpButton.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/ui/control_surface.h"
#include "platform/ui/resources.h"

BEGIN_MESSAGE_MAP(CBmpButton, CButton)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CBmpButton::CBmpButton() = default;

CBmpButton::~CBmpButton() {
    if (m_hbmNormal)
        ::DeleteObject(m_hbmNormal);
    if (m_hbmHover)
        ::DeleteObject(m_hbmHover);
}

void CBmpButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    platform::ShowControlSurface(m_hWnd);
}

bool CBmpButton::Load(HBITMAP& slot, LPCSTR lpszPath) {
    if (slot) {
        // The picture on show goes with it: a deleted handle is never drawn again.
        if (m_hbmCurrent == slot)
            m_hbmCurrent = nullptr;
        ::DeleteObject(slot);
        slot = nullptr;
    }
    // The old picture is already gone here, so a null path simply empties the slot.
    if (!lpszPath)
        return false;
    slot = static_cast<HBITMAP>(
        ::LoadImageA(nullptr, lpszPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    return slot != nullptr;
}

int CBmpButton::SetBitmapNormal(LPCSTR lpszPath) {
    if (!Load(m_hbmNormal, lpszPath))
        return 0;
    // Pictures may be loaded before the button has a window, when there is nothing to invalidate
    // yet.
    if (m_hWnd)
        Invalidate();
    return 1;
}

int CBmpButton::SetBitmapHover(LPCSTR lpszPath) {
    const bool loaded = Load(m_hbmHover, lpszPath);
    if (m_hWnd)
        Invalidate();
    return loaded ? 1 : 0;
}

void CBmpButton::Draw(CDC& dc, HBITMAP bitmap) {
    RECT client;
    GetClientRect(&client);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    const HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(bitmap));
    // Copied one to one from the top left corner: a picture larger than the client area is cut
    // off, not scaled.
    dc.BitBlt(0, 0, client.right, client.bottom, &memory, 0, 0, SRCCOPY);
    // A bitmap can be selected into only one DC at a time, so it is released here for the next
    // Draw.
    memory.SelectObject(old);
}

void CBmpButton::OnPaint() {
    // Constructed even when there is no picture: it validates the update region, without which
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    const HBITMAP wanted = (GetState() & BST_PUSHED) ? m_hbmHover : m_hbmNormal;
    if (wanted && wanted != m_hbmCurrent)
        m_hbmCurrent = wanted;
    if (m_hbmCurrent)
        Draw(dc, m_hbmCurrent);
}

void CBmpButton::OnMouseMove(UINT nFlags, CPoint point) {
    if (IsWindowEnabled()) {
        m_ptLast = point;
        RECT client;
        GetClientRect(&client);
        const bool inside = point.x >= client.left && point.x < client.right && point.y >= client.top &&
                            point.y < client.bottom;
        const HBITMAP wanted = inside ? m_hbmHover : m_hbmNormal;
        if (wanted && wanted != m_hbmCurrent) {
            m_hbmCurrent = wanted;
            // Drawn directly instead of through Invalidate, because OnPaint chooses by the pushed
            // state and not by the mouse position.
            if (CDC* dc = GetDC()) {
                Draw(*dc, wanted);
                ReleaseDC(dc);
            }
        }
    }
    CButton::OnMouseMove(nFlags, point);
}

int CBmpButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return CButton::OnCreate(lpCreateStruct);
}

void CBmpButton::OnLButtonDown(UINT nFlags, CPoint point) {
    CButton::OnLButtonDown(nFlags, point);
}

void CBmpButton::OnLButtonUp(UINT nFlags, CPoint point) {
    CButton::OnLButtonUp(nFlags, point);
}
