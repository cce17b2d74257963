/*
 * Loads a bitmap resource and attaches it to this object, which must be empty; a handle that
 * cannot be attached is deleted here.
 */
#include "CKXBitmap.h"

#include "platform/ui/resource_module.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/ui/resources.h"

BOOL CKXBitmap::LoadFromResource(UINT nIDResource) {
    if (GetSafeHandle())
        return FALSE;
    const HBITMAP bitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
    if (!bitmap)
        return FALSE;
    if (!Attach(bitmap)) {
        ::DeleteObject(bitmap);
        return FALSE;
    }
    return TRUE;
}
