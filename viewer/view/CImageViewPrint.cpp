// The grid on a printed page: the view's own picture (background, cell frames, pin strips) and each
// viewport's control as the screen shows it (image, overlay texts, annotations), scaled together into the
// page's drawing rectangle with the grid's shape kept.
#include <algorithm>
#include <cmath>

#include "platform/gdi/blit.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPrintInfo.h"
#include "viewer/view/CImageView.h"

namespace {

// Where the view's client coordinates land on the page.
struct PagePlacement {
    double scale = 1;
    int left = 0;
    int top = 0;

    CRect Map(const CRect& r) const {
        return CRect(left + static_cast<int>(std::lround(r.left * scale)),
                     top + static_cast<int>(std::lround(r.top * scale)),
                     left + static_cast<int>(std::lround(r.right * scale)),
                     top + static_cast<int>(std::lround(r.bottom * scale)));
    }
};

// Copies a window's client picture into the page rectangle.
void CopyWindow(HDC page, HWND window, const CRect& source, const CRect& target) {
    HDC picture = ::GetDC(window);
    if (!picture)
        return;
    ::StretchBlt(page, target.left, target.top, target.Width(), target.Height(), picture, source.left,
                 source.top, source.Width(), source.Height(), SRCCOPY);
    ::ReleaseDC(window, picture);
}

} // namespace

void CImageView::OnBeginPrinting(CDC*, CPrintInfo*) {
    // The page shows no focus: the focused cell gets the white frame of the others, as for a copy.
    DrawFocusFrame(1);
}

void CImageView::OnEndPrinting(CDC*, CPrintInfo*) {
    DrawFocusFrame(0);
}

void CImageView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    if (!pDC || !pInfo || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const CRect& area = pInfo->m_rectDraw;
    if (client.Width() <= 0 || client.Height() <= 0 || area.Width() <= 0 || area.Height() <= 0)
        return;
    PagePlacement place;
    place.scale = std::min(static_cast<double>(area.Width()) / client.Width(),
                           static_cast<double>(area.Height()) / client.Height());
    place.left = area.left + (area.Width() - static_cast<int>(std::lround(client.Width() * place.scale))) / 2;
    place.top = area.top + (area.Height() - static_cast<int>(std::lround(client.Height() * place.scale))) / 2;

    pDC->SetStretchBltMode(HALFTONE);
    // Every window painted first, so each picture copied is the one the screen shows now.
    UpdateWindow();
    CopyWindow(pDC->GetSafeHdc(), m_hWnd, client, place.Map(client));
    for (int i = 0; i < m_nViewportCount && m_pViewports; ++i) {
        CDicomView* viewport = m_pViewports[i];
        if (!viewport || !viewport->m_hWnd || !viewport->IsWindowVisible())
            continue;
        viewport->UpdateWindow();
        CRect cell;
        viewport->GetWindowRect(&cell);
        ScreenToClient(&cell);
        CRect inside;
        viewport->GetClientRect(&inside);
        if (inside.Width() > 0 && inside.Height() > 0)
            CopyWindow(pDC->GetSafeHdc(), viewport->m_hWnd, inside, place.Map(cell));
    }
}
