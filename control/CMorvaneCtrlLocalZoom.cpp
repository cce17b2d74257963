// The control's side of the local zoom windows: made for the local-zoom objects of its layer, re-bound when
// the view changes, ended before the layer goes. The control owns the window objects; a layer's object only
// links to one through its handle, so every link is cut before a window ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "measure/CAnnotManager.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DrawObjKind.h"
#include "measure/GeometryMath.h"
#include "platform/mfc/CClientDC.h"
#include "tools/PartZoomDlg.h"

namespace {

int Scaled(double length, double factor) {
    const double v = std::fabs(length) * factor;
    return std::isfinite(v) ? static_cast<int>(std::min(v, 1.0e6)) : 0;
}

void UnlinkIn(CDrawManager* layer, HWND window) {
    if (!layer)
        return;
    for (CDrawObj* object : layer->GetObjects())
        if (object->m_zoomWndLinked && object->m_nZoomWndId == window)
            object->UnlinkLocalZoomWindow();
}

} // namespace

// The zoom the view is shown at now: the layer takes it only at its next drawing.
float CMorvaneCtrl::ShownZoom() const {
    return m_engine->GetZoom();
}

void CMorvaneCtrl::RebindLocalZoomWindows() {
    // Without an open window the layer is not read at all.
    if (LocalZoomWindowCount() == 0)
        return;
    CDrawManager* layer = m_engine->GetLayer();
    if (!layer)
        return;
    for (CDrawObj* object : layer->GetObjects())
        if (LocalZoomWindowOf(object))
            UpdateLocalZoomWindow(object);
}

CDrawManager* CMorvaneCtrl::GetAnnotationLayer() const {
    return m_engine ? m_engine->GetLayer() : nullptr;
}

void CMorvaneCtrl::RedrawView() {
    if (!m_state.m_imageLoaded || !m_hWnd)
        return;
    CClientDC dc(this);
    m_engine->DrawView(&dc);
}

PartZoomDlg* CMorvaneCtrl::OwnLocalZoomWindow(HWND window) const {
    // Found among the control's own windows first: a link to another control's window, or to one gone, is
    // never followed.
    for (const auto& own : m_zoomWindows)
        if (window && own->m_hWnd == window)
            return ::IsWindow(window) ? own.get() : nullptr;
    return nullptr;
}

bool CMorvaneCtrl::IsOwnLocalZoomWindow(HWND window) const {
    return OwnLocalZoomWindow(window) != nullptr;
}

PartZoomDlg* CMorvaneCtrl::LocalZoomWindowOf(const CDrawObj* object) const {
    // Only the object the window was made for reaches it: a copy carries the handle but no link.
    return object && object->m_zoomWndLinked ? OwnLocalZoomWindow(object->m_nZoomWndId) : nullptr;
}

std::size_t CMorvaneCtrl::LocalZoomWindowCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_zoomWindows.begin(), m_zoomWindows.end(),
                      [](const auto& w) { return w->m_hWnd && ::IsWindow(w->m_hWnd); }));
}

void CMorvaneCtrl::UnlinkLocalZoomWindow(HWND window) {
    if (!window)
        return;
    UnlinkIn(m_engine->GetLayer(), window);
    if (MorvaneModuleObjects* module = GetMorvaneModule()) {
        CSingleLock lock(&module->m_storeLock, TRUE);
        CAnnotManager& store = module->m_annotManager;
        for (CHistoric* record = store.GetFirst(); record; record = store.GetNext())
            UnlinkIn(record->m_pLayer.get(), window);
    }
}

void CMorvaneCtrl::CloseLocalZoomWindow(PartZoomDlg* window) {
    if (!window)
        return;
    UnlinkLocalZoomWindow(window->m_hWnd);
    window->Close();
}

void CMorvaneCtrl::CloseAllLocalZoomWindows() {
    // The objects stay until the next window is made: this may run inside one of their own handlers.
    for (const auto& window : m_zoomWindows)
        if (window->m_hWnd)
            CloseLocalZoomWindow(window.get());
}

void CMorvaneCtrl::PlaceLocalZoomWindow(PartZoomDlg& window, const CDrawObj& object, int extra) {
    CRect client;
    GetClientRect(&client);
    const CRect& r = window.m_storedRect;
    const double magnification = double(window.m_ownFactor) * window.m_layerZoom;
    // Sizes in double: the marked rectangle's edges may lie anywhere in int. The window is a small inset:
    // never more than half the viewport each way, so the image and its corner texts stay in sight whatever
    // a stored record marks.
    const int width = std::min(Scaled(double(r.right) - r.left, magnification), client.Width() / 2);
    const int height = std::min(Scaled(double(r.bottom) - r.top, magnification), client.Height() / 2);
    CPoint at(PartZoomDlg::PlaceFromFactor(client.Width(), object.m_fZoomFactor1),
              PartZoomDlg::PlaceFromFactor(client.Height(), object.m_fZoomFactor2));
    // Both divisors 0: the object carries no place (a stored record holds none), and the window would
    // cover the corner's texts.
    if (object.m_fZoomFactor1 == 0.0f && object.m_fZoomFactor2 == 0.0f)
        at = ClearPlaceForLocalZoom(object, CSize(width + extra, height + extra));
    window.SetWindowPos(nullptr, at.x, at.y, width + extra, height + extra, SWP_NOZORDER | SWP_NOACTIVATE);
}

CPoint CMorvaneCtrl::ClearPlaceForLocalZoom(const CDrawObj& object, CSize size) {
    CRect client;
    GetClientRect(&client);
    std::vector<RECT> keep;
    {
        CClientDC dc(this);
        keep = m_engine->GetTexts().PlacedBoxes(m_engine->GetTextLevel(), &dc, m_engine->GetTextDrawState());
    }
    if (CDrawManager* layer = m_engine->GetLayer())
        for (const CDrawObj* o : layer->GetObjects())
            if (!o->m_rcText.IsRectEmpty())
                keep.push_back(o->m_rcText); // a label or a text where it was last drawn
    CRect marked;
    object.GetLocalZoomRect(marked);
    marked.NormalizeRect();
    const CRect image = GetImageRect();
    const double z = ShownZoom();
    keep.push_back(RECT{TruncInt(image.left + marked.left * z), TruncInt(image.top + marked.top * z),
                        TruncInt(image.left + marked.right * z), TruncInt(image.top + marked.bottom * z)});
    const auto hidden = [&](int x, int y) {
        int64_t area = 0;
        for (const RECT& b : keep) {
            const int64_t w = std::min<int64_t>(b.right, int64_t{x} + size.cx) - std::max<int64_t>(b.left, x);
            const int64_t h = std::min<int64_t>(b.bottom, int64_t{y} + size.cy) - std::max<int64_t>(b.top, y);
            if (w > 0 && h > 0)
                area += w * h;
        }
        return area;
    };
    constexpr int kStep = 4;
    CPoint best(0, 0);
    int64_t least = hidden(0, 0);
    for (int y = 0; least > 0 && y + size.cy <= client.bottom; y += kStep)
        for (int x = 0; least > 0 && x + size.cx <= client.right; x += kStep)
            if (const int64_t area = hidden(x, y); area < least) {
                least = area;
                best = CPoint(x, y);
            }
    return best;
}

bool CMorvaneCtrl::MarksTheImage(const CDrawObj& object) const {
    // Compared where the window takes its picture: the marked rectangle on the view against the image shown.
    CRect marked;
    object.GetLocalZoomRect(marked);
    marked.NormalizeRect();
    const CRect image = GetImageRect();
    const double z = ShownZoom();
    const double left = image.left + marked.left * z, right = image.left + marked.right * z;
    const double top = image.top + marked.top * z, bottom = image.top + marked.bottom * z;
    // A local zoom enlarges a part of the image: a rectangle wider or taller than the image marks none, and
    // its window would show black around a shrunken image over the viewport's corner.
    if (double(marked.right) - marked.left > image.Width() ||
        double(marked.bottom) - marked.top > image.Height())
        return false;
    return std::max(left, double(image.left)) < std::min(right, double(image.right)) &&
           std::max(top, double(image.top)) < std::min(bottom, double(image.bottom));
}

void CMorvaneCtrl::CreateLocalZoomWindow(CDrawObj* object) {
    CDrawManager* layer = m_engine->GetLayer();
    m_localZoomRequest = false;
    if (!layer || !object || !m_hWnd || object->m_nKind != KindLocalZoom || !layer->Contains(object))
        return;
    // A rectangle wholly off the image (a stored record may mark anything) would show black only.
    if (!MarksTheImage(*object))
        return;
    if (LocalZoomWindowOf(object)) {
        UpdateLocalZoomWindow(object);
        return;
    }
    // Windows ended since are freed here, their links already cut.
    std::erase_if(m_zoomWindows, [](const auto& w) { return !w->m_hWnd; });
    auto window = std::make_unique<PartZoomDlg>();
    // A magnification of 0 or below (a record that carried none) is refused: the default takes its place.
    object->SetLocalZoomMagnification(PartZoomDlg::UsableFactor(object->m_fZoomFactor3));
    window->m_ownFactor = object->m_fZoomFactor3;
    window->m_layerZoom = ShownZoom();
    window->m_totalZoom = window->m_ownFactor * window->m_layerZoom;
    object->GetLocalZoomRect(window->m_storedRect);
    if (!window->CreateChild(this))
        return;
    window->SetViewer(this);
    const CPoint corner = GetImageRect().TopLeft();
    const CRect& r = window->m_storedRect;
    const double z = window->m_layerZoom;
    // In double, kept within int: the marked rectangle's edges may lie anywhere in it.
    window->m_sourceRect.SetRect(TruncInt(corner.x + r.left * z), TruncInt(corner.y + r.top * z),
                                 TruncInt(corner.x + r.right * z), TruncInt(corner.y + r.bottom * z));
    window->m_printFlag = m_state.m_printWindowMode ? 1 : 0;
    window->m_frame = layer->m_nFrame;
    object->LinkLocalZoomWindow(window->m_hWnd);
    PlaceLocalZoomWindow(*window, *object, 0);
    window->ShowWindow(SW_SHOW);
    window->UpdateWindow();
    m_zoomWindows.push_back(std::move(window));
}

void CMorvaneCtrl::UpdateLocalZoomWindow(CDrawObj* object) {
    PartZoomDlg* window = LocalZoomWindowOf(object);
    CDrawManager* layer = m_engine->GetLayer();
    if (!window || !layer)
        return;
    window->ShowWindow(SW_SHOW);
    window->SetViewer(this);
    window->m_layerZoom = ShownZoom();
    window->m_totalZoom = window->m_ownFactor * window->m_layerZoom;
    object->GetLocalZoomRect(window->m_storedRect);
    PlaceLocalZoomWindow(*window, *object, 3);
    window->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void CMorvaneCtrl::Refresh4LocalZoom(BOOL close) {
    if (close) {
        CloseAllLocalZoomWindows();
        return;
    }
    CDrawManager* layer = m_engine->GetLayer();
    if (!layer || !m_hWnd || !m_state.m_imageLoaded)
        return;
    const int slot = GetViewerTable().Find(this);
    bool visited = false;
    for (CDrawObj* object : layer->GetObjects()) {
        if (object->m_nKind != KindLocalZoom)
            continue;
        if (m_state.m_printWindowMode && layer->m_bCreating)
            break;
        visited = true;
        PartZoomDlg* window = LocalZoomWindowOf(object);
        if (object->m_nFrame != layer->m_nFrame || !MarksTheImage(*object)) {
            CloseLocalZoomWindow(window);
            continue;
        }
        layer->Select(object);
        if (window && window->m_viewerIndex != slot) {
            CloseLocalZoomWindow(window);
            window = nullptr;
        }
        if (window)
            UpdateLocalZoomWindow(object);
        else
            CreateLocalZoomWindow(object);
    }
    // A layer without local zooms keeps its selection.
    if (visited && !layer->GetEditor())
        layer->Unselect();
}

// The windows themselves are walked, not the layer: a host may change the index while the layer it shows
// is being replaced.
void CMorvaneCtrl::UpdateLocalZoomOwners() {
    for (const auto& window : m_zoomWindows)
        if (window->m_hWnd)
            window->SetViewer(this);
}
