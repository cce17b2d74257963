/*
 * Wraps one HIMAGELIST: Create, CreateFromBitmap and Attach fill an empty object and refuse a
 * filled one, and Detach or DeleteImageList empties it again. The remaining members pass the
 * handle to the matching ImageList function, with a null check on pointer arguments that would be
 * dereferenced.
 */
#include "platform/mfc/CImageList.h"

#include "platform/gdi/gdi_handles.h"
#include "platform/mfc/CDC.h"
#include "platform/win32/errors.h"

CImageList::~CImageList() {
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    if (m_hImageList)
        return FALSE;
    m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
    return m_hImageList != nullptr;
}

BOOL CImageList::CreateFromBitmap(HBITMAP bitmap, int cx, int nGrow, COLORREF crMask) {
    BITMAP info{};
    BOOL ok = FALSE;
    // The checks run in order: an object that already holds a list fails here, before the cleanup
    // below could destroy that list. bmHeight may be negative, so its magnitude is used.
    if (bitmap && !m_hImageList && GetObjectA(bitmap, sizeof(info), &info) != 0 &&
        Create(cx, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, nGrow)) {
        // The result is the index of the first new picture, 0 in this fresh list, so success is >=
        // 0. A 64 pixel wide bitmap with cx 16 gives four pictures.
        ok = ImageList_AddMasked(m_hImageList, bitmap, crMask) >= 0;
        if (!ok)
            DeleteImageList();
    }
    // The bitmap is deleted on every path, including a refused or failed create.
    if (bitmap)
        ::DeleteObject(bitmap);
    return ok;
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
    if (!hImageList || m_hImageList)
        return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList)
        return FALSE;
    const BOOL ok = ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return ok;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    if (!pbmImage)
        return -1;
    return ImageList_Add(m_hImageList, *pbmImage, pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    return pbmImage ? ImageList_AddMasked(m_hImageList, *pbmImage, crMask) : -1;
}

BOOL CImageList::Remove(int nImage) {
    return ImageList_Remove(m_hImageList, nImage);
}

int CImageList::GetImageCount() const {
    return ImageList_GetImageCount(m_hImageList);
}

COLORREF CImageList::SetBkColor(COLORREF cr) {
    return ImageList_SetBkColor(m_hImageList, cr);
}

COLORREF CImageList::GetBkColor() const {
    return ImageList_GetBkColor(m_hImageList);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    return pDC ? ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle) : FALSE;
}
