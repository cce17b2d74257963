// The DCs of windows: CPaintDC, CClientDC and CWindowDC.
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/mfc/CWindowDC.h"
#include "platform/mfc/CWnd.h"

// A null pWnd gives a null handle. If BeginPaint fails, nothing is attached.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    if (HDC hdc = ::BeginPaint(m_hWnd, &m_ps))
        Attach(hdc);
}

CPaintDC::~CPaintDC() {
    // EndPaint runs only when BeginPaint had succeeded.
    if (Detach())
        ::EndPaint(m_hWnd, &m_ps);
}

// Without a window, GetDC yields the screen's DC.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    if (HDC hdc = ::GetDC(m_hWnd))
        Attach(hdc);
}

CClientDC::~CClientDC() {
    if (HDC hdc = Detach())
        ::ReleaseDC(m_hWnd, hdc);
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    if (HDC hdc = ::GetWindowDC(m_hWnd))
        Attach(hdc);
}

CWindowDC::~CWindowDC() {
    // Must name the window the DC came from, hence the stored handle.
    if (HDC hdc = Detach())
        ::ReleaseDC(m_hWnd, hdc);
}
