/*
 * Owns one GDI handle per object and hands out per-thread temporary owners for handles that belong
 * to someone else. Attach, Detach and DeleteObject are the ownership path, and the destructor ends
 * in DeleteObject. FromHandle keeps its owners in a thread-local map instead; their handles must
 * be nulled before they are destroyed, because that same destructor would delete the object.
 */
#include "platform/mfc/CGdiObject.h"

#include <memory>
#include <unordered_map>

#include "platform/gdi/pens_brushes.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CPen.h"
#include "platform/mfc/CRgn.h"

namespace {

// The calling thread's temporary owners. They are emptied before they go, so they delete nothing.
struct TempMap {
    std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> objects;
    ~TempMap() { Clear(); }
    void Clear() {
        for (auto& entry : objects)
            entry.second->m_hObject = nullptr;
        objects.clear();
    }
    void DropStale() {
        for (auto it = objects.begin(); it != objects.end();) {
            if (::GetObjectType(it->first) == 0) {
                it->second->m_hObject = nullptr;
                // erase returns the next entry, so the iterator is stepped by hand only when an
                // entry stays.
                it = objects.erase(it);
            } else {
                ++it;
            }
        }
    }
};

TempMap& Temps() {
    thread_local TempMap temps;
    return temps;
}

std::unique_ptr<CGdiObject> MakeOwner(DWORD type) {
    switch (type) {
    case OBJ_PEN:
        return std::make_unique<CPen>();
    case OBJ_BRUSH:
        return std::make_unique<CBrush>();
    case OBJ_FONT:
        return std::make_unique<CFont>();
    case OBJ_BITMAP:
        return std::make_unique<CBitmap>();
    case OBJ_REGION:
        return std::make_unique<CRgn>();
    default:
        return std::make_unique<CGdiObject>();
    }
}

} // namespace

CGdiObject::~CGdiObject() {
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ hObject = m_hObject;
    m_hObject = nullptr;
    return hObject;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detach empties the owner before the delete call, so even a failed delete leaves no handle
    // behind and a second call returns FALSE.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index) {
    if (m_hObject)
        return FALSE;
    return Attach(::GetStockObject(index));
}

int CGdiObject::GetObject(int size, LPVOID buffer) const {
    return ::GetObjectA(m_hObject, size, buffer);
}

UINT CGdiObject::GetObjectType() const {
    return ::GetObjectType(m_hObject);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
    if (!hObject)
        return nullptr;
    TempMap& temps = Temps();
    const auto found = temps.objects.find(hObject);
    if (found != temps.objects.end())
        return found->second.get();
    // The sweep runs only before a new entry is added and keeps live handles, so the map can still
    // grow past 4096.
    if (temps.objects.size() >= 4096)
        temps.DropStale();
    // An unrecognised handle has type 0 and gets a plain CGdiObject.
    std::unique_ptr<CGdiObject> owner = MakeOwner(::GetObjectType(hObject));
    owner->m_hObject = hObject;
    CGdiObject* raw = owner.get();
    temps.objects.emplace(hObject, std::move(owner));
    return raw;
}

void CGdiObject::DeleteTempMap() {
    Temps().Clear();
}
