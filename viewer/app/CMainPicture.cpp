/*
 * Paints the splash in two layers, the language's bitmap first and the version text over it, so
 * the order in OnPaint matters. The font is made once in OnCreate and kept for later paints, while
 * the bitmap is loaded and released within each paint.
 */
#include "viewer/app/CMainPicture.h"

#include <cstdio>
#include <cstring>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/ui/resources.h"
#include "viewer/app/resources/resource_ids.h"
#include "viewer/shell/UiLanguage.h"
#include "viewer/shell/ViewerProduct.h"

BEGIN_MESSAGE_MAP(CMainPicture, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CMainPicture::CMainPicture() = default;

CMainPicture::~CMainPicture() = default;

UINT CMainPicture::PictureId(int language) {
    return language == 2 ? IDB_SPLASH_EN : language == 3 ? IDB_SPLASH_ES : IDB_SPLASH_FR;
}

int CMainPicture::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // Returning -1 makes the window's creation fail, so the font is made only once the base class
    // has succeeded.
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The template centres the splash on the screen.
    m_font.CreateFont(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    return 0;
}

void CMainPicture::OnPaint() {
    CPaintDC dc(this);
    CBitmap picture;
    // When the bitmap can't be loaded, the version is still drawn.
    if (picture.Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(PictureId(gUiLanguage))))) {
        BITMAP info{};
        picture.GetBitmap(&info);
        CDC memory;
        if (memory.CreateCompatibleDC(&dc)) {
            CBitmap* old = memory.SelectObject(&picture);
            dc.BitBlt(0, 0, info.bmWidth, info.bmHeight, &memory, 1, 1, SRCCOPY);
            // A bitmap can't be deleted while a DC holds it, so the old one goes back before both
            // objects are destroyed.
            memory.SelectObject(old);
        }
    }
    char version[100];
    std::snprintf(version, sizeof version, "v %s", ProductVersion);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    // Without a font of its own the text uses the DC's current one, and the null left here skips
    // the restore.
    CFont* oldFont = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
    dc.TextOut(206, 252, version, static_cast<int>(std::strlen(version)));
    if (oldFont)
        dc.SelectObject(oldFont);
}
