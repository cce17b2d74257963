/*
 * Wraps an HDC so that drawing and settings go to m_hDC while most queries read m_hAttribDC;
 * Attach sets both to the same handle. An attached DC is owned and deleted with the object, except
 * for the temporary owners FromHandle keeps in a map for each thread, which are detached before
 * they are destroyed. Null objects and rectangles are mostly caught here, before GDI is called,
 * and reported as nullptr, FALSE or RGN_ERROR.
 */
#include "platform/mfc/CDC.h"

#include <memory>
#include <unordered_map>

namespace {

// The calling thread's temporary DC owners; emptied before they go, so they delete nothing.
struct TempDcMap {
    std::unordered_map<HDC, std::unique_ptr<CDC>> dcs;
    ~TempDcMap() { Clear(); }
    void Clear() {
        // Detaching comes first because ~CDC deletes whatever is still attached, and these handles
        // belong to someone else.
        for (auto& entry : dcs)
            entry.second->Detach();
        dcs.clear();
    }
};

TempDcMap& TempDcs() {
    // One map for each thread needs no lock, but a pointer from it must not outlive its thread.
    thread_local TempDcMap temps;
    return temps;
}

// The cast checks nothing: it relies on ::SelectObject handing back an object of the same kind as
// the one put in.
template <class T> T* Temporary(HGDIOBJ previous) {
    return static_cast<T*>(CGdiObject::FromHandle(previous));
}

} // namespace

// A DC borrowed with GetDC or BeginPaint has to be detached before this runs, since those are
// released in other ways.
CDC::~CDC() {
    DeleteDC();
}

// The same handle gives the same pointer until the map is cleared or the entry is swept out.
CDC* CDC::FromHandle(HDC hDC) {
    if (!hDC)
        return nullptr;
    TempDcMap& temps = TempDcs();
    const auto found = temps.dcs.find(hDC);
    if (found != temps.dcs.end())
        return found->second.get();
    // From 4096 entries on, a new handle first sweeps out owners whose handle is no longer a GDI
    // object (type 0). Live ones stay, so 4096 is a threshold for sweeping and not a hard limit.
    if (temps.dcs.size() >= 4096)
        for (auto it = temps.dcs.begin(); it != temps.dcs.end();) {
            if (::GetObjectType(it->first) == 0) {
                it->second->Detach();
                it = temps.dcs.erase(it);
            } else {
                ++it;
            }
        }
    auto dc = std::make_unique<CDC>();
    dc->Attach(hDC);
    // Taken before the move empties dc; the CDC itself stays where it is on the heap, even when
    // the map rehashes.
    CDC* raw = dc.get();
    temps.dcs.emplace(hDC, std::move(dc));
    return raw;
}

// Ends the life of the temporary DCs and GDI objects together, so pointers from FromHandle or
// SelectObject must not be kept across this call on the same thread.
void CDC::DeleteTempMap() {
    TempDcs().Clear();
    CGdiObject::DeleteTempMap();
}

// Refusing a second handle keeps the first from being dropped without being deleted.
BOOL CDC::Attach(HDC hDC) {
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

// Nothing is deleted: the caller takes over the handle, or gets nullptr when there was none.
HDC CDC::Detach() {
    HDC hDC = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return hDC;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    // Detach empties the members before the deletion, so the destructor will not delete the same
    // handle again.
    return ::DeleteDC(Detach());
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    // Checked before the new DC is made; otherwise Attach would refuse it and nobody would own it.
    // If the creation fails, Attach gets null and answers FALSE.
    if (m_hDC)
        return FALSE;
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

// A null pen changes nothing and gives nullptr. Callers keep the returned pen to select it back
// before the new one is deleted, as GDI objects should not be deleted while selected.
CPen* CDC::SelectObject(CPen* pen) {
    return pen ? Temporary<CPen>(::SelectObject(m_hDC, pen->m_hObject)) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    return brush ? Temporary<CBrush>(::SelectObject(m_hDC, brush->m_hObject)) : nullptr;
}

CFont* CDC::SelectObject(CFont* font) {
    return font ? Temporary<CFont>(::SelectObject(m_hDC, font->m_hObject)) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return bitmap ? Temporary<CBitmap>(::SelectObject(m_hDC, bitmap->m_hObject)) : nullptr;
}

// A null region leaves the clip as it is and gives RGN_ERROR, whereas SelectClipRgn takes null as
// a request to remove the clip.
int CDC::SelectObject(CRgn* region) {
    return region ? ::SelectClipRgn(m_hDC, *region) : RGN_ERROR;
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    return object ? CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject)) : nullptr;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    return ::SelectObject(m_hDC, object);
}

CGdiObject* CDC::SelectStockObject(int index) {
    HGDIOBJ stock = ::GetStockObject(index);
    return stock ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}

int CDC::GetDeviceCaps(int index) const {
    return ::GetDeviceCaps(m_hAttribDC, index);
}

int CDC::StartDoc(LPDOCINFO info) {
    return ::StartDocA(m_hDC, info);
}

// The zeroed members leave the output name null, so the job goes to the DC's own device.
int CDC::StartDoc(LPCSTR docName) {
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = docName;
    return ::StartDocA(m_hDC, &info);
}

int CDC::StartPage() {
    return ::StartPage(m_hDC);
}

int CDC::EndPage() {
    return ::EndPage(m_hDC);
}

int CDC::EndDoc() {
    return ::EndDoc(m_hDC);
}

int CDC::AbortDoc() {
    return ::AbortDoc(m_hDC);
}

// ::ResetDC returns the handle on success and null on failure; only that difference is passed on.
BOOL CDC::ResetDC(const DEVMODE* mode) {
    return ::ResetDCA(m_hDC, mode) != nullptr;
}

int CDC::SetMapMode(int mode) {
    return ::SetMapMode(m_hDC, mode);
}

int CDC::GetMapMode() const {
    return ::GetMapMode(m_hAttribDC);
}

// The old origin is returned so the caller can restore it; it stays (0, 0) if the call fails.
CPoint CDC::SetViewportOrg(int x, int y) {
    POINT previous{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return previous;
}

CPoint CDC::SetViewportOrg(POINT point) {
    return SetViewportOrg(point.x, point.y);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    POINT previous{0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &previous);
    return previous;
}

CPoint CDC::GetViewportOrg() const {
    POINT origin{0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &origin);
    return origin;
}

int CDC::SetBkMode(int mode) {
    return ::SetBkMode(m_hDC, mode);
}
int CDC::GetBkMode() const {
    return ::GetBkMode(m_hAttribDC);
}
COLORREF CDC::SetBkColor(COLORREF color) {
    return ::SetBkColor(m_hDC, color);
}
COLORREF CDC::GetBkColor() const {
    return ::GetBkColor(m_hAttribDC);
}
COLORREF CDC::SetTextColor(COLORREF color) {
    return ::SetTextColor(m_hDC, color);
}
COLORREF CDC::GetTextColor() const {
    return ::GetTextColor(m_hAttribDC);
}
UINT CDC::SetTextAlign(UINT align) {
    return ::SetTextAlign(m_hDC, align);
}
UINT CDC::GetTextAlign() const {
    return ::GetTextAlign(m_hAttribDC);
}
int CDC::SetROP2(int rop2) {
    return ::SetROP2(m_hDC, rop2);
}
int CDC::GetROP2() const {
    return ::GetROP2(m_hAttribDC);
}
int CDC::SetStretchBltMode(int mode) {
    return ::SetStretchBltMode(m_hDC, mode);
}
int CDC::GetStretchBltMode() const {
    return ::GetStretchBltMode(m_hAttribDC);
}
int CDC::SetPolyFillMode(int mode) {
    return ::SetPolyFillMode(m_hDC, mode);
}
int CDC::GetPolyFillMode() const {
    return ::GetPolyFillMode(m_hAttribDC);
}

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count) {
    return ::TextOutA(m_hDC, x, y, text, count);
}

BOOL CDC::TextOut(int x, int y, const CString& text) {
    return ::TextOutA(m_hDC, x, y, text.GetString(), text.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, const INT* dx) {
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text, count, dx);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* dx) {
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text.GetString(), static_cast<UINT>(text.GetLength()),
                         dx);
}

// A count of -1 means the text is null-terminated. With DT_CALCRECT nothing is drawn and rect is
// resized to fit the text.
int CDC::DrawText(LPCSTR text, int count, LPRECT rect, UINT format) {
    return ::DrawTextA(m_hDC, text, count, rect, format);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
    return ::DrawTextA(m_hDC, text.GetString(), text.GetLength(), rect, format);
}

// Measures with the font selected in the attribute DC; a failed call leaves 0 by 0.
CSize CDC::GetTextExtent(LPCSTR text, int count) const {
    SIZE size{0, 0};
    ::GetTextExtentPoint32A(m_hAttribDC, text, count, &size);
    return size;
}

CSize CDC::GetTextExtent(const CString& text) const {
    return GetTextExtent(text.GetString(), text.GetLength());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const {
    return ::GetTextMetricsA(m_hAttribDC, metrics);
}

CPoint CDC::MoveTo(int x, int y) {
    POINT previous{0, 0};
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
}

CPoint CDC::MoveTo(POINT point) {
    return MoveTo(point.x, point.y);
}

BOOL CDC::LineTo(int x, int y) {
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::LineTo(POINT point) {
    return ::LineTo(m_hDC, point.x, point.y);
}

BOOL CDC::Polyline(const POINT* points, int count) {
    return ::Polyline(m_hDC, points, count);
}

BOOL CDC::Polygon(const POINT* points, int count) {
    return ::Polygon(m_hDC, points, count);
}

// Outlines with the current pen and fills with the current brush. Right and bottom are excluded:
// by default, 0, 0, 10, 10 covers pixels 0 to 9 each way.
BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    return ::Rectangle(m_hDC, left, top, right, bottom);
}

BOOL CDC::Rectangle(LPCRECT rect) {
    return rect && ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    return ::Ellipse(m_hDC, left, top, right, bottom);
}

BOOL CDC::Ellipse(LPCRECT rect) {
    return rect && ::Ellipse(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
}

// The first four numbers bound the ellipse; the last two points need not lie on it, as only their
// directions from the centre set where the arc starts and ends.
BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Arc(LPCRECT rect, POINT start, POINT end) {
    return rect && ::Arc(m_hDC, rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    if (brush)
        ::FillRect(m_hDC, rect, *brush);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    if (brush)
        ::FrameRect(m_hDC, rect, *brush);
}

// Drawn by XOR, so a second call with the same rectangle removes it.
void CDC::DrawFocusRect(LPCRECT rect) {
    ::DrawFocusRect(m_hDC, rect);
}

void CDC::InvertRect(LPCRECT rect) {
    ::InvertRect(m_hDC, rect);
}

// An opaque text call with no characters paints just the rectangle in the background colour, so no
// brush has to be created.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    // Sizes become edges: x 10 with cx 30 gives right 40, which is excluded, so columns 10 to 39
    // are filled.
    const RECT rect{x, y, x + cx, y + cy};
    FillSolidRect(&rect, color);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
    return region && brush && ::FillRgn(m_hDC, *region, *brush);
}

BOOL CDC::PaintRgn(CRgn* region) {
    return region && ::PaintRgn(m_hDC, *region);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    return ::PatBlt(m_hDC, x, y, width, height, rop);
}

// A null source suits raster operations that read no source, such as BLACKNESS.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, rop);
}

// The stretch mode set on this DC decides how rows and columns are merged when shrinking.
BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, srcWidth,
                        srcHeight, rop);
}

// Gives CLR_INVALID for a point outside the clip.
COLORREF CDC::GetPixel(int x, int y) const {
    return ::GetPixel(m_hDC, x, y);
}

COLORREF CDC::GetPixel(POINT point) const {
    return ::GetPixel(m_hDC, point.x, point.y);
}

// Returns the colour really set, which can differ from the one asked for when the device cannot
// show it.
COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    return ::SetPixel(m_hDC, x, y, color);
}

COLORREF CDC::SetPixel(POINT point, COLORREF color) {
    return ::SetPixel(m_hDC, point.x, point.y, color);
}

int CDC::SelectClipRgn(CRgn* region) {
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr);
}

// GDI accepts a null region only with RGN_COPY, which restores the default clip.
int CDC::SelectClipRgn(CRgn* region, int mode) {
    return ::ExtSelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr, mode);
}

// Can only narrow the clip; to widen it again, select another region or remove the clip.
int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}

int CDC::IntersectClipRect(LPCRECT rect) {
    return rect ? ::IntersectClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
}

int CDC::ExcludeClipRect(LPCRECT rect) {
    return rect ? ::ExcludeClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::GetClipBox(LPRECT rect) const {
    return ::GetClipBox(m_hDC, rect);
}

BOOL CDC::PtVisible(int x, int y) const {
    return ::PtVisible(m_hDC, x, y);
}

// Returns how many palette entries were remapped, or GDI_ERROR.
UINT CDC::RealizePalette() {
    return ::RealizePalette(m_hDC);
}
