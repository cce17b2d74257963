#pragma once
// The class library's image list: an owner of one HIMAGELIST, destroyed with it unless detached.
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CPoint.h"
#include "platform/platform_api.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"

class CDC;

class PLATFORM_API CImageList {
public:
    CImageList() = default;
    virtual ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList = nullptr;

    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    // FALSE when the list cannot be made or the object already holds one.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // A masked list of pictures cx wide cut from the bitmap resource (of the module's resource handle),
    // crMask marking the transparent pixels.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
        return CreateFromBitmap(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nBitmapID)), cx, nGrow,
                                crMask);
    }
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(CBitmap* pbmImage, COLORREF crMask);
    BOOL Remove(int nImage);
    int GetImageCount() const;
    COLORREF SetBkColor(COLORREF cr);
    COLORREF GetBkColor() const;
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);

private:
    // Takes the loaded bitmap (and deletes it): its height is the pictures' height.
    BOOL CreateFromBitmap(HBITMAP bitmap, int cx, int nGrow, COLORREF crMask);
};
