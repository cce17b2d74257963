/*
 * Keeps one layer of measurement objects over an image. m_objects owns them in sort-key order,
 * while the undo list, the selection and the links between an object and its label are plain
 * pointers to them. The Add methods build an object and hand it to Finish, which gives it the
 * layer's transform and dataset, measures it where asked and inserts it. Apart from RemoveAll,
 * objects leave through Detach, which also clears the selection and undo entries. A text edit runs
 * from OpenArrowEditor to EndTextEdit, and the closed editor is then kept until the next Draw.
 */
#include "measure/CDrawManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "dicomlib/DcmData.h"
#include "measure/CKXEdit.h"
#include "measure/GeometryMath.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/PixelState.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWnd.h"

// Global, so layers share it; Draw sets it back to zero before it paints its objects.
int g_nGonometryLabels = 0;

namespace {

bool IsRuler(const CDrawObj* object) {
    return object->m_nKind == KindVerticalRuler || object->m_nKind == KindHorizontalRuler;
}

// A zoom to divide by: a layer never shown has none yet, its objects then stand in image pixels.
float UsableZoom(float zoom) {
    return zoom > 0 && std::isfinite(zoom) ? zoom : 1.0f;
}

// Empty text counts as blank too. EndTextEdit uses this to decide that a text object should be
// removed.
bool IsBlank(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i)
        if (const char c = text[i]; c != ' ' && c != '\t' && c != '\n')
            return false;
    return true;
}

// The eight orientation codes, and the steps from one to another (rows: current, columns: wanted).
constexpr const char* kCodes[8] = {"LTRB", "TRBL", "BLTR", "RBLT", "LBRT", "RTLB", "TLBR", "BRTL"};
// A cell is read left to right, one letter a step, in terms of what the flips and turns below do
// to the code. From LTRB to TLBR the cell is RH: the right turn gives BLTR, then the horizontal
// flip swaps the first and third letters and gives TLBR. Reordering kCodes means reordering both
// the rows and the columns here.
constexpr const char* kSteps[8][8] = {
    {"", "L", "R", "RR", "V", "H", "RH", "LH"},   {"R", "", "LL", "L", "RV", "RH", "V", "H"},
    {"L", "RR", "", "R", "VR", "HR", "H", "V"},   {"RR", "R", "L", "", "H", "V", "HR", "HL"},
    {"V", "VL", "VR", "H", "", "RR", "R", "L"},   {"H", "HL", "HR", "V", "RR", "", "L", "R"},
    {"VR", "V", "H", "VL", "L", "R", "", "LL"},   {"VL", "H", "V", "VR", "R", "L", "RR", ""},
};

int CodeIndex(const char* code) {
    if (!code)
        return -1;
    // Comparing five characters takes in the terminator, so a longer string that merely starts
    // with a code does not match.
    for (int i = 0; i < 8; ++i)
        if (std::strncmp(code, kCodes[i], 5) == 0)
            return i;
    return -1;
}

// A code whose first letter is T or B shows the image's rows across: its width is the image's height.
bool IsTransposed(const char* code) {
    return code[0] == 'T' || code[0] == 'B';
}

// Halving an int drops the odd unit, so 7 becomes 3 and doubles back to 6. Doubling is done in 64
// bits and saturated, so a large coordinate cannot wrap round.
int HalvedOrDoubled(int value, bool half) {
    return half ? value / 2 : Saturate(int64_t{value} * 2);
}

double HalvedOrDoubled(double value, bool half) {
    return half ? value / 2 : value * 2;
}

void ScalePoint(CPoint& p, bool half) {
    p.x = HalvedOrDoubled(static_cast<int>(p.x), half);
    p.y = HalvedOrDoubled(static_cast<int>(p.y), half);
}

} // namespace

CDrawManager::CDrawManager(CWnd* owner) : m_pOwner(owner) {}

CDrawManager::CDrawManager() = default;

CDrawManager::~CDrawManager() {
    RemoveAll();
}

// The editor goes first because it points at an object of this layer. The pointer lists are
// emptied along with the objects they point into, and the deferred boundary drops to zero so that
// a SortedOnce scope still open treats whatever is added afterwards as new.
void CDrawManager::RemoveAll() {
    if (m_pEditor)
        m_pEditor->DestroyWindow();
    m_pEditor.reset();
    m_pRetiredEditor.reset();
    m_pCurrent = nullptr;
    m_pPlacing = nullptr;
    m_creationOrder.clear();
    m_objects.clear();
    m_nDeferredFrom = 0;
}

// Adds copies of the source's objects to those already here and takes over its view and
// orientation, but not its dataset or selection. Returns 0 for a null source or for the layer
// itself. The copies stay out of the creation list, so UndoLast does not take them back.
int CDrawManager::CopyFrom(const CDrawManager* source) {
    if (!source || source == this)
        return 0;
    m_fZoom = source->m_fZoom;
    m_nFrame = source->m_nFrame;
    m_nPage = source->m_nPage;
    m_nIndex = source->m_nIndex;
    m_nImageWidth = source->m_nImageWidth;
    m_nImageHeight = source->m_nImageHeight;
    std::memcpy(m_szOrientation, source->m_szOrientation, sizeof m_szOrientation);
    m_szOrientation[4] = 0;
    m_rcClip = source->m_rcClip;
    m_strKey = source->m_strKey;
    m_bHalfResolution = source->m_bHalfResolution;
    m_bNeedsSort = 0;
    m_nDragState = 0;
    m_bRecomputeStenosis = 0;
    m_bRecomputeVentricle = 0;
    if (m_pEditor)
        m_pEditor->DestroyWindow();
    m_pEditor.reset();
    m_pDataset = nullptr;
    m_pCurrent = nullptr;
    // One sort at the end of the function replaces a sorted insertion per copied object.
    const SortedOnce sorted(*this);
    for (const auto& from : source->m_objects) {
        if (from->m_nKind == KindText && from->m_pOwner)
            continue; // comes with its owner
        auto copy = std::make_unique<CDrawObj>();
        const bool arrowText = from->m_nKind == KindArrow && !from->m_strText.IsEmpty();
        copy->CopyFrom(from.get());
        if (arrowText)
            copy->m_bArrowHasLabel = 1;
        // The copy's label, made by the copy, comes to this layer with it.
        std::unique_ptr<CDrawObj> label(copy->m_pLabel);
        AddObject(std::move(copy), FALSE);
        if (label) {
            label->m_nFrame = from->m_nFrame;
            // The object's copy makes a fresh label: the colour the source's label was given comes along.
            if (from->m_pLabel)
                label->m_crColor = from->m_pLabel->m_crColor;
            AddObject(std::move(label), FALSE);
        }
    }
    return 1;
}

// ---- the object set

void CDrawManager::InsertSorted(std::vector<std::unique_ptr<CDrawObj>>& list,
                                std::unique_ptr<CDrawObj> object) {
    const int64_t key = object->GetSortKey();
    const auto at = std::find_if(list.begin(), list.end(), [key](const std::unique_ptr<CDrawObj>& o) {
        return o->GetSortKey() >= key;
    });
    list.insert(at, std::move(object));
}

// Scopes can nest. Only the outermost one notes where the sorted part of the list ends; until it
// closes, AddObject appends behind that point.
CDrawManager::SortedOnce::SortedOnce(CDrawManager& layer) : m_layer(layer) {
    if (m_layer.m_nSortsDeferred++ == 0)
        m_layer.m_nDeferredFrom = m_layer.m_objects.size();
}

CDrawManager::SortedOnce::~SortedOnce() {
    if (--m_layer.m_nSortsDeferred > 0)
        return;
    std::vector<std::unique_ptr<CDrawObj>>& objects = m_layer.m_objects;
    // The list may have become shorter than the noted boundary, and the minimum keeps the iterator
    // within it.
    const std::size_t from = std::min(m_layer.m_nDeferredFrom, objects.size());
    std::vector<std::unique_ptr<CDrawObj>> added(std::make_move_iterator(objects.begin() + from),
                                                 std::make_move_iterator(objects.end()));
    // The tail now holds only null pointers, which must be gone before MergeSorted asks the
    // remaining objects for their keys.
    objects.erase(objects.begin() + from, objects.end());
    m_layer.MergeSorted(std::move(added));
}

// Gives the order that inserting the added objects one by one would give. They are queued newest
// first and ahead of the present ones, and the stable sort keeps that order among equal keys. With
// A in the list and B then C added, all of one key, the result is C, B, A.
void CDrawManager::MergeSorted(std::vector<std::unique_ptr<CDrawObj>> added) {
    std::vector<std::pair<int64_t, std::unique_ptr<CDrawObj>>> keyed;
    keyed.reserve(added.size() + m_objects.size());
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        // The key is read in its own statement: inside the emplace_back call the pointer might
        // already have been moved from.
        const int64_t key = (*it)->GetSortKey();
        keyed.emplace_back(key, std::move(*it));
    }
    for (std::unique_ptr<CDrawObj>& object : m_objects) {
        const int64_t key = object->GetSortKey();
        keyed.emplace_back(key, std::move(object));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_objects.clear();
    for (auto& [key, object] : keyed)
        m_objects.push_back(std::move(object));
}

// Takes ownership and returns 0 only for a null object. With addToCreationList set, the object
// becomes the next one UndoLast removes. Inside a SortedOnce scope the list is not in order until
// the scope ends.
int CDrawManager::AddObject(std::unique_ptr<CDrawObj> object, BOOL addToCreationList) {
    if (!object)
        return 0;
    object->m_pManager = this;
    if (addToCreationList)
        m_creationOrder.push_back(object.get());
    if (m_nSortsDeferred > 0)
        m_objects.push_back(std::move(object));
    else
        InsertSorted(m_objects, std::move(object));
    return 1;
}

// A snapshot in list order. The layer still owns the objects, so a pointer in it is valid only
// until its object is removed.
std::vector<CDrawObj*> CDrawManager::GetObjects() const {
    std::vector<CDrawObj*> objects;
    objects.reserve(m_objects.size());
    for (const auto& object : m_objects)
        objects.push_back(object.get());
    return objects;
}

bool CDrawManager::Contains(const CDrawObj* object) const {
    return object && std::any_of(m_objects.begin(), m_objects.end(),
                                 [object](const std::unique_ptr<CDrawObj>& o) { return o.get() == object; });
}

// Hands ownership to the caller and clears what the layer itself holds on the object: undo entry,
// selection, placing and editor. The links between label and owner are left alone, so the caller
// has to cut them. Returns null when the object is not in this layer.
std::unique_ptr<CDrawObj> CDrawManager::Detach(CDrawObj* object) {
    const auto it = std::find_if(m_objects.begin(), m_objects.end(),
                                 [object](const std::unique_ptr<CDrawObj>& o) { return o.get() == object; });
    if (it == m_objects.end())
        return nullptr;
    // Removing an object from the sorted part shifts the boundary down by one. Otherwise the first
    // object added in the open scope would be taken as already sorted.
    if (static_cast<std::size_t>(it - m_objects.begin()) < m_nDeferredFrom)
        --m_nDeferredFrom;
    std::unique_ptr<CDrawObj> owned = std::move(*it);
    m_objects.erase(it);
    std::erase(m_creationOrder, object);
    if (m_pCurrent == object)
        m_pCurrent = nullptr;
    if (m_pPlacing == object)
        m_pPlacing = nullptr;
    // An editor writing into the object goes with it, its text unused.
    if (m_pEditor && m_pEditor->m_pObject == object) {
        // Cleared before the window is destroyed, so that the editor no longer refers to an object
        // about to leave the layer.
        m_pEditor->m_pObject = nullptr;
        m_pEditor->DestroyWindow();
        m_pRetiredEditor = std::move(m_pEditor);
    }
    return owned;
}

// An object and its label go together, whichever of the two is passed in. Returns 0 for null or
// for an object not in this layer.
int CDrawManager::RemoveObject(CDrawObj* object) {
    std::unique_ptr<CDrawObj> owned = object ? Detach(object) : nullptr;
    if (!owned)
        return 0;
    // Both ends of the link are cut before the recursive call. Otherwise the label's removal would
    // come back to this object through m_pOwner.
    if (CDrawObj* label = object->m_pLabel) {
        object->m_pLabel = nullptr;
        label->m_pOwner = nullptr;
        RemoveObject(label);
    }
    if (CDrawObj* owner = object->m_pOwner) {
        object->m_pOwner = nullptr;
        owner->m_pLabel = nullptr;
        RemoveObject(owner);
    }
    // An edit open on another object is committed; one open on this arrow went with it above, so no new
    // label can point at it.
    if (object->m_nKind == KindArrow)
        EndTextEdit();
    owned.reset();
    InvalidateObject(nullptr);
    return 1;
}

void CDrawManager::SortObjects() {
    if (m_nSortsDeferred > 0)
        return; // the scope's end puts everything in order
    // A moved-from vector has no guaranteed content, hence the clear that follows. The whole list
    // is then merged as if newly added, in its present order, so objects with equal keys come out
    // in reverse.
    std::vector<std::unique_ptr<CDrawObj>> all = std::move(m_objects);
    m_objects.clear();
    MergeSorted(std::move(all));
}

// An open edit is committed first, since that can add a label to the creation list or remove a
// text. An object's label is listed after it, so after AddLine the last entry is the label, and
// removing it takes the line along: one undo removes both.
void CDrawManager::UndoLast() {
    EndTextEdit();
    // The selection is not an annotation: it goes, and the last annotation is what the undo takes back.
    RemoveSelectRect();
    if (!m_creationOrder.empty())
        RemoveObject(m_creationOrder.back());
}

void CDrawManager::RemoveSelectRect() {
    const auto it = std::find_if(m_objects.begin(), m_objects.end(), [](const std::unique_ptr<CDrawObj>& o) {
        return o->m_nKind == KindSelectRect;
    });
    if (it != m_objects.end())
        RemoveObject(it->get());
}

// Returns the image bounds of the first selection rectangle in the list, or a default rectangle
// when there is none.
CRect CDrawManager::GetSelectRect() const {
    for (const auto& object : m_objects)
        if (object->m_nKind == KindSelectRect) {
            CRect bounds;
            object->GetImageBounds(bounds);
            return bounds;
        }
    return CRect();
}

// ---- view transform and rendering

template <typename Step> void CDrawManager::ForEachObject(Step step) {
    for (const auto& object : m_objects)
        step(*object);
}

// Objects carry their own copy of zoom and offset, which HitTest and InvalidateObject read.
// Setting only the layer's values would leave those two working with the old view until the next
// Draw.
void CDrawManager::SetViewTransform(const CRect& clip, int offsetX, int offsetY, float zoom) {
    m_rcClip = clip;
    m_nOffsetX = offsetX;
    m_nOffsetY = offsetY;
    m_fZoom = zoom;
    ForEachObject([&](CDrawObj& o) {
        o.m_fZoom = zoom;
        o.m_ptOffset = CPoint(offsetX, offsetY);
    });
}

void CDrawManager::SetPrintRender() {
    m_fSavedZoom = m_fZoom;
    m_nRenderMode = 2;
}

void CDrawManager::SetScreenRender() {
    m_nRenderMode = 1;
}

void CDrawManager::ResetRenderMode() {
    m_nRenderMode = 0;
}

// Paints in list order, so a higher sort key lies on top. Returns the result of the last object
// drawn, or 0 when there is no device context or nothing on this frame, page and index.
int CDrawManager::Draw(CDC* dc, int width) {
    if (!dc)
        return 0;
    // Painting never runs inside the editor's handlers: a closed editor can go now.
    m_pRetiredEditor.reset();
    g_nGonometryLabels = 0;
    int result = 0;
    for (const auto& owned : m_objects) {
        CDrawObj* object = owned.get();
        // A page of -1 puts the object on whichever page is shown; frame and index must always
        // match.
        if (object->m_nFrame != m_nFrame || (object->m_nPage != m_nPage && object->m_nPage != -1) ||
            object->m_nIndex != m_nIndex)
            continue;
        // The layer's state is handed over again at each paint, because objects may have been
        // added, or the dataset changed, since the last SetViewTransform.
        object->m_pManager = this;
        object->m_pDataset = m_pDataset;
        object->m_fZoom = m_fZoom;
        object->m_ptOffset = CPoint(m_nOffsetX, m_nOffsetY);
        // The selected object is drawn with its selection colour, mode 0 and handles. The others
        // get their own colour back here, which also restores an object that has just lost the
        // selection.
        if (object == m_pCurrent) {
            object->m_logPen.lopnColor = object->m_logPenSelect.lopnColor;
            result = object->Draw(dc, 0, width);
            object->DrawHandles(dc);
        } else {
            object->m_logPen.lopnColor = object->m_crColor;
            result = object->Draw(dc, 1, width);
        }
    }
    return result;
}

void CDrawManager::UpdateAllMeasures() {
    ForEachObject([&](CDrawObj& o) {
        o.m_pDataset = m_pDataset;
        o.m_fZoom = m_fZoom;
        o.m_ptOffset = CPoint(m_nOffsetX, m_nOffsetY);
        // Analysis objects take the new dataset and transform but keep the measures they already
        // have.
        if (!o.m_bAnalysis) {
            o.m_bUnitsResolved = 0;
            o.UpdateUnits();
            o.UpdateMeasure();
        }
    });
}

// ---- selection, hit testing, invalidation

void CDrawManager::Select(CDrawObj* object) {
    Unselect();
    // Only an object of this layer can be selected: a stale pointer is refused, never dereferenced.
    if (!Contains(object))
        return;
    m_pCurrent = object;
    if (m_pControl)
        m_pControl->OnLayerSelection();
    InvalidateObject(object);
}

// Does nothing while an editor is open, because EndTextEdit falls back on the selection for an
// editor that has no object. The selection is cleared before the control is told, so the control
// already finds the layer without one.
void CDrawManager::Unselect() {
    if (m_pEditor || !m_pCurrent)
        return;
    CDrawObj* was = m_pCurrent;
    m_pCurrent = nullptr;
    InvalidateObject(was);
    if (m_pControl)
        m_pControl->OnLayerUnselection();
}

// The first hit in list order wins, which is the lowest sort key and, among equal keys, the newest
// object.
CDrawObj* CDrawManager::HitTest(CPoint windowPoint) const {
    for (const auto& owned : m_objects) {
        CDrawObj* object = owned.get();
        // A zoom of 0 means the object has no view yet, and the division below could not be done.
        if (object->m_fZoom == 0 || object->m_nFrame != m_nFrame)
            continue;
        if (object->m_bAnalysis && object->m_nKind != KindFreehand)
            continue;
        // Undoes the view transform with the object's own values: window x 250 with offset 50 and
        // zoom 2 is image x 100.
        const int x = TruncInt((static_cast<double>(windowPoint.x) - object->m_ptOffset.x) / object->m_fZoom);
        const int y = TruncInt((static_cast<double>(windowPoint.y) - object->m_ptOffset.y) / object->m_fZoom);
        if (object->HitTest(x, y))
            return object;
    }
    return nullptr;
}

void CDrawManager::InvalidateWindow(const CRect& rect, BOOL erase) {
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->InvalidateRect(&rect, erase);
}

// Null repaints the whole window, which the removals need because the object's bounds are gone by
// then. The counter goes up even when there is no window.
void CDrawManager::InvalidateObject(CDrawObj* object) {
    ++m_nInvalidations;
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    if (!object) {
        m_pOwner->Invalidate(TRUE);
        return;
    }
    // The margins grow with the zoom. At zoom 1.5 this is 2, so a plain object is widened by 10 on
    // the left and top, 108 on the right and 8 at the bottom.
    const int a = TruncInt(object->m_fZoom + 1);
    auto grown = [](const CRect& r, int64_t left, int64_t top, int64_t right, int64_t bottom) {
        return CRect(Saturate(r.left - left), Saturate(r.top - top), Saturate(r.right + right),
                     Saturate(r.bottom + bottom));
    };
    CRect bounds;
    object->GetViewBounds(bounds);
    const int64_t ruler = IsRuler(object) ? 15 : 0;
    // An angle's arc reaches past its points' bounds by its radius, its pen and its shadow, at any zoom: a
    // smaller margin left pieces of the arc where the pointer had been.
    const int64_t arc = object->m_nKind == KindAngle ? CDrawObj::kAngleArcRadius + 2 * int64_t{a} : 0;
    const int64_t side = std::max(5 * int64_t{a} + ruler, arc), below = std::max(4 * int64_t{a}, arc);
    InvalidateWindow(grown(bounds, side, side, 4 * int64_t{a} + 100, below), FALSE);
    if (object->m_bShowMeasure)
        InvalidateWindow(object->m_rcText, FALSE);
    // A label or owner may lie well away from the object, so it gets its own rectangles.
    for (CDrawObj* linked : {object->m_pLabel, object->m_pOwner}) {
        if (!linked)
            continue;
        linked->GetViewBounds(bounds);
        InvalidateWindow(grown(bounds, 5 * int64_t{a}, 5 * int64_t{a}, 4 * int64_t{a}, 4 * int64_t{a}), FALSE);
        if (linked->m_bShowMeasure)
            InvalidateWindow(linked->m_rcText, FALSE);
    }
}

// ---- orientation and resolution

// The mirrors take the centre; the objects mirror across the image's width, which is twice the centre, or
// one more when the layer's own extent says the width is odd.
void CDrawManager::FlipHorizontal(int centreX, int centreY) {
    // Halving loses the odd column, so a centre of 256 fits widths of both 512 and 513. When the
    // layer's width is 513 it is used as it stands; a centre that does not match the layer's
    // extent is doubled instead.
    const int w = m_nImageWidth / 2 == centreX ? m_nImageWidth : Saturate(int64_t{centreX} * 2);
    const int h = m_nImageHeight / 2 == centreY ? m_nImageHeight : Saturate(int64_t{centreY} * 2);
    ForEachObject([&](CDrawObj& o) { o.FlipHorizontal(w, h); });
    // A horizontal mirror exchanges left and right, the first and third letters: LTRB becomes
    // RTLB. The code must change together with the objects, or later turns start from the wrong
    // one.
    std::swap(m_szOrientation[0], m_szOrientation[2]);
}

void CDrawManager::FlipVertical(int centreX, int centreY) {
    const int w = m_nImageWidth / 2 == centreX ? m_nImageWidth : Saturate(int64_t{centreX} * 2);
    const int h = m_nImageHeight / 2 == centreY ? m_nImageHeight : Saturate(int64_t{centreY} * 2);
    ForEachObject([&](CDrawObj& o) { o.FlipVertical(w, h); });
    std::swap(m_szOrientation[1], m_szOrientation[3]);
}

void CDrawManager::RotateLeft(int lastColumn, int lastRow) {
    ForEachObject([&](CDrawObj& o) { o.RotateLeft(lastColumn, lastRow); });
    // Moves the first letter to the end, LTRB to TRBL, and leaves the terminator in place.
    // RotateRight does the opposite and gives BLTR.
    std::rotate(m_szOrientation, m_szOrientation + 1, m_szOrientation + 4);
}

void CDrawManager::RotateRight(int lastColumn, int lastRow) {
    ForEachObject([&](CDrawObj& o) { o.RotateRight(lastColumn, lastRow); });
    std::rotate(m_szOrientation, m_szOrientation + 3, m_szOrientation + 4);
}

// Takes the caller's current code as the starting point and turns m_szOrientation along with the
// objects, so the two should agree beforehand. Equal or unknown codes change nothing and return 1;
// 0 means that neither the dataset nor the zoom gave an extent.
int CDrawManager::ChangeOrientation(const char* current, const char* wanted, float zoom) {
    const int from = CodeIndex(current), to = CodeIndex(wanted);
    if (from < 0 || to < 0 || from == to)
        return 1;
    // The image's extent as shown in the current code: the dataset's columns and rows when known, else the
    // clip rectangle in image pixels, rounded (truncating loses the last column at many zooms). A quarter
    // turn swaps the two for the next step.
    int64_t w, h;
    if (m_pDataset && m_pDataset->m_columns > 0 && m_pDataset->m_rows > 0) {
        // The dataset's extent is that of its own orientation, which its turns keep up to date.
        w = m_pDataset->m_columns;
        h = m_pDataset->m_rows;
        // A dataset of 640 by 480 stored as LTRB but shown as TRBL is 480 by 640 on screen, so the
        // two sides are exchanged when just one of the codes is transposed.
        if (IsTransposed(current) != IsTransposed(PixelsOf(*m_pDataset).GetOrientation()))
            std::swap(w, h);
        // Objects kept at half scale over the full image; a half-size companion already has that extent.
        if (m_bHalfResolution && !m_pDataset->m_reducedCompanion) {
            w /= 2;
            h /= 2;
        }
    } else {
        if (!(zoom > 0) || !std::isfinite(zoom))
            return 0;
        w = std::llround(m_rcClip.Width() / static_cast<double>(zoom));
        h = std::llround(m_rcClip.Height() / static_cast<double>(zoom));
    }
    const int width = Saturate(w), height = Saturate(h);
    m_nImageWidth = width;
    m_nImageHeight = height;
    // Later steps rely on the extent left by earlier ones. For RH on 512 by 400, the turn is given
    // last column 511 and last row 399, the extent becomes 400 by 512, and the flip then mirrors
    // across 400.
    for (const char* step = kSteps[from][to]; *step; ++step) {
        switch (*step) {
        case 'H':
            FlipHorizontal(m_nImageWidth / 2, m_nImageHeight / 2);
            break;
        case 'V':
            FlipVertical(m_nImageWidth / 2, m_nImageHeight / 2);
            break;
        case 'L':
        case 'R':
            if (*step == 'L')
                RotateLeft(m_nImageWidth - 1, m_nImageHeight - 1);
            else
                RotateRight(m_nImageWidth - 1, m_nImageHeight - 1);
            std::swap(m_nImageWidth, m_nImageHeight);
            break;
        default:
            break;
        }
    }
    return 1;
}

bool CDrawManager::IsQuarterTurned() const {
    return IsTransposed(m_szOrientation);
}

void CDrawManager::SetHalfResolution(BOOL half) {
    const int flag = half ? 1 : 0;
    // Both sides are reduced to 0 or 1, so repeating a call with a different non-zero value does
    // not scale the objects a second time.
    if (flag == (m_bHalfResolution ? 1 : 0))
        return;
    m_bHalfResolution = flag;
    const bool h = flag != 0;
    ForEachObject([h](CDrawObj& o) {
        o.m_nFontHeight = HalvedOrDoubled(o.m_nFontHeight, h);
        o.m_rect = CDoubleRect(HalvedOrDoubled(o.m_rect.left, h), HalvedOrDoubled(o.m_rect.top, h),
                               HalvedOrDoubled(o.m_rect.right, h), HalvedOrDoubled(o.m_rect.bottom, h));
        for (CDoublePoint* p : {&o.m_pt1, &o.m_pt2, &o.m_pt3, &o.m_pt4})
            *p = CDoublePoint(HalvedOrDoubled(p->x, h), HalvedOrDoubled(p->y, h));
        for (int i = 0; o.m_pPoints && i < o.m_nPoints; ++i)
            ScalePoint(o.m_pPoints[i], h);
        // The constructions and the smoothed contour are image points as well: left alone they would be
        // drawn at twice their place.
        for (CPoint& p : o.m_ptGono)
            ScalePoint(p, h);
        for (CPoint& p : o.m_ptCoxo)
            ScalePoint(p, h);
        for (int i = 0; o.m_pSmoothPoints && i < o.m_nSmoothPoints; ++i)
            ScalePoint(o.m_pSmoothPoints[i], h);
    });
}

// ---- text editing

int CDrawManager::EndTextEdit() {
    if (!m_pEditor)
        return 0;
    // The object the editor writes into; the selection stands in for an editor given none.
    CDrawObj* object = m_pEditor->m_pObject ? m_pEditor->m_pObject : m_pCurrent;
    if (!object)
        return 0;
    // The editor leaves the layer first: whatever the commit removes, it can no longer be reached through
    // it, and it is freed only once its own handlers have returned.
    m_pRetiredEditor = std::move(m_pEditor);
    CKXEdit& editor = *m_pRetiredEditor;
    editor.DestroyWindow();
    const CString text = editor.GetText();
    if (object->m_nKind == KindText) {
        object->m_bTextVisible = 1;
        object->m_strText = text;
        if (IsBlank(text)) {
            // Removing a text that belongs to an arrow removes the arrow as well, so the object
            // must not be used after this.
            RemoveObject(object);
            m_pCurrent = nullptr;
        }
    } else if (object->m_nKind == KindArrow) {
        CPoint at;
        if (m_pOwner && m_pOwner->GetSafeHwnd()) {
            CDC* dc = m_pOwner->GetDC();
            if (dc) {
                object->PlaceArrowLabel(dc, at);
                m_pOwner->ReleaseDC(dc);
            }
        } else {
            // Without a window the label is still placed, using a memory device context to measure
            // the text.
            CDC measure;
            measure.CreateCompatibleDC(nullptr);
            object->PlaceArrowLabel(&measure, at);
        }
        const float zoom = UsableZoom(m_fZoom);
        // The label was placed in window coordinates, while objects are stored in image pixels.
        // With offset 100 and zoom 2, window x 300 becomes image x 100.
        const CPoint image(TruncInt((static_cast<double>(at.x) - m_nOffsetX) / zoom),
                           TruncInt((static_cast<double>(at.y) - m_nOffsetY) / zoom));
        // An existing label takes the text even when it is empty. Only an arrow without a label
        // has its labels switched off by empty text.
        if (CDrawObj* label = object->m_pLabel) {
            label->m_bTextVisible = 1;
            label->m_strText = text;
        } else if (!text.IsEmpty()) {
            auto created = std::make_unique<CDrawObj>(image.x, image.y);
            created->m_strText = text;
            object->m_bTextVisible = 0;
            created->m_bTextVisible = 1;
            created->m_fZoom = m_fZoom;
            // Brings the height into image pixels as well: 24 at zoom 2 is stored as 12.
            created->m_nFontHeight = TruncInt(created->m_nFontHeight / zoom);
            object->m_pLabel = created.get();
            created->m_pOwner = object;
            created->m_nPage = m_nPage;
            created->m_nIndex = m_nIndex;
            created->m_nKind = KindText;
            CDrawObj* label = created.get();
            // Entered in the creation list, so the next UndoLast takes this label back, and its
            // arrow with it.
            AddObject(std::move(created), TRUE);
            label->m_nFrame = m_nFrame;
        } else {
            object->m_bLabelsOn = 0;
        }
    }
    InvalidateObject(nullptr);
    return 1;
}

void CDrawManager::OpenArrowEditor(CDrawObj* arrow) {
    if (arrow->m_nKind != KindArrow || !m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    // The layer holds one editor, so an edit still open is committed before another begins.
    EndTextEdit();
    arrow->m_bArrowHasLabel = 1;
    arrow->m_fZoom = m_fZoom;
    arrow->m_bTextVisible = 0;
    arrow->m_nFontHeight = TruncInt(arrow->m_nFontHeight / UsableZoom(m_fZoom));
    CPoint at;
    if (CDC* dc = m_pOwner->GetDC()) {
        arrow->PlaceArrowLabel(dc, at);
        m_pOwner->ReleaseDC(dc);
    }
    auto editor = std::make_unique<CKXEdit>();
    // The editor becomes the layer's only once its window exists. If creation fails it is freed
    // here and no edit begins.
    if (editor->Create(CRect(at.x, at.y, at.x + 30, at.y + 16), m_pOwner, this)) {
        editor->m_pObject = arrow;
        m_pEditor = std::move(editor);
        m_pEditor->SetFocus();
        m_pEditor->FitWidth();
    }
}

void CDrawManager::EditArrowText(CDrawObj* object) {
    if (!Contains(object))
        return;
    OpenArrowEditor(object);
    object->m_bLabelsOn = 1;
    // Must come after OpenArrowEditor, which hides an arrow's text, and before UpdateMeasure,
    // which computes no text for a hidden one.
    object->m_bTextVisible = 1;
    object->m_bShowMeasure = 1;
    object->m_bShowDensity = 1;
    object->UpdateMeasure();
    InvalidateObject(nullptr);
}

// Accepts either the arrow or its label. A text without an owner is left alone, and other kinds
// only have their text and measures hidden.
void CDrawManager::DeleteArrowText(CDrawObj* object) {
    if (!Contains(object))
        return;
    if (object->m_nKind == KindText) {
        if (!object->m_pOwner)
            return;
        object = object->m_pOwner;
    }
    if (object->m_nKind == KindArrow) {
        if (CDrawObj* label = object->m_pLabel) {
            object->m_pLabel = nullptr;
            label->m_pOwner = nullptr;
            // The links are cut and the label detached directly: RemoveObject on a label still
            // linked would delete the arrow too. The repaint comes at the end of the function.
            Detach(label).reset();
        }
        object->m_strText.Empty();
    }
    object->m_bLabelsOn = 0;
    object->m_bTextVisible = 0;
    object->m_bShowMeasure = 0;
    object->m_bShowDensity = 0;
    InvalidateObject(nullptr);
}

// ---- rulers and local zoom

CDrawObj* CDrawManager::FindRuler(int direction) const {
    // Direction 1 is horizontal and any other value vertical. Rulers are looked up across the
    // whole layer, whatever the frame.
    const DrawObjKind kind = direction == 1 ? KindHorizontalRuler : KindVerticalRuler;
    for (const auto& object : m_objects)
        if (object->m_nKind == kind)
            return object.get();
    return nullptr;
}

CDrawObj* CDrawManager::ToggleRuler(int x, int y, int direction) {
    if (CDrawObj* ruler = FindRuler(direction)) {
        RemoveObject(ruler);
        return nullptr;
    }
    return ShowRuler(x, y, TRUE, direction);
}

// Returns a ruler only when it has just added one. Null can therefore mean that it was hidden,
// that one of this direction already exists, or that there is no dataset to take the length from.
CDrawObj* CDrawManager::ShowRuler(int x, int y, BOOL show, int direction) {
    CDrawObj* existing = FindRuler(direction);
    if (!show) {
        if (existing)
            RemoveObject(existing);
        return nullptr;
    }
    if (existing || !m_pDataset)
        return nullptr;
    const bool horizontal = direction == 1;
    auto ruler = std::make_unique<CDrawObj>(x, y);
    ruler->m_bTextVisible = 0;
    // Both rulers start at the step of the image's height, the length the control centres them by.
    ruler->m_nRulerLength = GetScaleBarStepVertical(*m_pDataset);
    ruler->m_nKind = horizontal ? KindHorizontalRuler : KindVerticalRuler;
    ruler->m_nRulerOrientation = horizontal ? 1 : 0;
    ruler->m_pDataset = m_pDataset;
    ruler->m_fZoom = m_fZoom;
    ruler->m_ptOffset = CPoint(m_nOffsetX, m_nOffsetY);
    CDrawObj* added = ruler.get();
    if (!AddObject(std::move(ruler), TRUE))
        return nullptr;
    return added;
}

CDrawObj* CDrawManager::FindLocalZoom(HWND windowId) const {
    for (const auto& object : m_objects) {
        if (object->m_nFrame != m_nFrame || object->m_fZoom == 0)
            continue;
        if (object->m_bAnalysis && object->m_nKind != KindFreehand)
            continue;
        if (object->m_nZoomWndId == windowId)
            return object.get();
    }
    return nullptr;
}

// Appends to the list without clearing it and writes the offset only if a linked window is found,
// so the caller has to set both up beforehand.
void CDrawManager::GetLocalZoomWindows(CPoint& offset, std::vector<HWND>& windows) const {
    for (const auto& object : m_objects) {
        if (object->m_nFrame != m_nFrame || !object->m_zoomWndLinked)
            continue;
        windows.push_back(object->m_nZoomWndId);
        offset = CPoint(m_nOffsetX, m_nOffsetY);
    }
}

// ---- creation operations

CDrawObj* CDrawManager::Finish(std::unique_ptr<CDrawObj> owned, bool units, bool measure, bool label,
                               BOOL creation) {
    CDrawObj* object = owned.get();
    // The layer's orientation decides which spacing each axis takes, from the first measurement on.
    object->m_pManager = this;
    object->m_ptOffset = CPoint(m_nOffsetX, m_nOffsetY);
    object->m_fZoom = m_fZoom;
    object->m_pDataset = m_pDataset;
    // Visible before it is measured: a measurement computes no text for an object whose text is hidden.
    object->m_bTextVisible = 1;
    if (units)
        object->UpdateUnits();
    if (measure)
        object->UpdateMeasure();
    if (!AddObject(std::move(owned), creation))
        return nullptr;
    if (label) {
        auto text = std::make_unique<CDrawObj>(0, 0);
        text->m_fZoom = m_fZoom;
        text->m_pOwner = object;
        object->m_pLabel = text.get();
        // The label follows its object into the creation list, so that one undo removes the pair.
        if (!AddObject(std::move(text), creation))
            return nullptr;
    }
    return object;
}

std::unique_ptr<CDrawObj> CDrawManager::NewBox(DrawObjKind kind, const CRect& rect) {
    auto object = std::make_unique<CDrawObj>();
    object->m_nKind = kind;
    object->m_rect = CDoubleRect(rect.left, rect.top, rect.right, rect.bottom);
    // Lets the caller give the corners in either order, as when a box is dragged up and to the
    // left.
    object->m_rect.Normalize();
    return object;
}

// The point-list kinds resolve their units and text before their points are added.
std::unique_ptr<CDrawObj> CDrawManager::NewMeasuredBeforePoints(DrawObjKind kind) {
    auto object = std::make_unique<CDrawObj>();
    object->m_nKind = kind;
    object->m_pManager = this;
    object->m_pDataset = m_pDataset;
    object->m_fZoom = m_fZoom;
    object->m_ptOffset = CPoint(m_nOffsetX, m_nOffsetY);
    object->UpdateUnits();
    object->UpdateMeasure();
    return object;
}

CDrawObj* CDrawManager::AddLine(CPoint a, CPoint b, BOOL creation) {
    auto line = std::make_unique<CDrawObj>(a.x, a.y, b.x, b.y);
    line->m_nKind = KindLine;
    return Finish(std::move(line), true, true, true, creation);
}

CDrawObj* CDrawManager::AddRectangle(const CRect& rect, BOOL creation) {
    return Finish(NewBox(KindRectangle, rect), true, true, true, creation);
}

CDrawObj* CDrawManager::AddEllipse(const CRect& rect, BOOL creation) {
    return Finish(NewBox(KindEllipse, rect), true, true, true, creation);
}

CDrawObj* CDrawManager::AddAngle(CPoint a, CPoint b, CPoint c, BOOL creation) {
    auto object = std::make_unique<CDrawObj>(a.x, a.y, b.x, b.y, c.x, c.y);
    object->m_nKind = KindAngle;
    return Finish(std::move(object), false, true, true, creation);
}

CDrawObj* CDrawManager::AddCobbAngle(CPoint a, CPoint b, CPoint c, CPoint d, BOOL creation) {
    auto object = std::make_unique<CDrawObj>(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
    object->m_nKind = KindCobbAngle;
    return Finish(std::move(object), false, true, true, creation);
}

CDrawObj* CDrawManager::AddParallelLines(CPoint a, CPoint b, CPoint c, CPoint d, BOOL creation) {
    auto object = std::make_unique<CDrawObj>(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
    object->m_nKind = KindParallelLines;
    return Finish(std::move(object), false, true, true, creation);
}

CDrawObj* CDrawManager::AddFreehand(int count, const CPoint* points, BOOL creation) {
    std::unique_ptr<CDrawObj> object = NewMeasuredBeforePoints(KindFreehand);
    for (int i = 0; points && i < count; ++i)
        object->AddPoint(points[i], this);
    // Units and measure are off because NewMeasuredBeforePoints has already run both; the same
    // holds for the two kinds below.
    return Finish(std::move(object), false, false, true, creation);
}

CDrawObj* CDrawManager::AddGonometry(int count, const CPoint* points, BOOL creation) {
    std::unique_ptr<CDrawObj> object = NewMeasuredBeforePoints(KindGonometry);
    for (int i = 0; points && i < count && i < CDrawObj::kGonoPoints; ++i) {
        if (i == 1)
            object->m_nPoints = 1; // the first point is stored once
        object->AddGonometryPoint(points[i], nullptr);
    }
    CDoublePoint* tail[] = {&object->m_pt1, &object->m_pt2, &object->m_pt3};
    // Points past the fixed array go to the three separate ones. With two extra points m_pt1 and
    // m_pt2 are set and m_pt3 stays as it was; beyond three extra points the rest are ignored.
    for (int i = CDrawObj::kGonoPoints; points && i < count && i < CDrawObj::kGonoPoints + 3; ++i)
        tail[i - CDrawObj::kGonoPoints]->Set(points[i].x, points[i].y);
    return Finish(std::move(object), false, false, true, creation);
}

CDrawObj* CDrawManager::AddCoxometry(int count, const CPoint* points, BOOL creation) {
    std::unique_ptr<CDrawObj> object = NewMeasuredBeforePoints(KindCoxometry);
    for (int i = 0; points && i < count && i < CDrawObj::kCoxoPoints; ++i)
        object->AddCoxometryPoint(points[i], nullptr);
    return Finish(std::move(object), false, false, true, creation);
}

CDrawObj* CDrawManager::AddArrow(CPoint tail, CPoint tip, const char* text, int fontHeight, BOOL creation) {
    auto arrow = std::make_unique<CDrawObj>(tail.x, tail.y, tip.x, tip.y);
    arrow->m_nKind = KindArrow;
    arrow->m_strText = text ? text : "";
    arrow->m_nFontHeight = fontHeight;
    CDrawObj* added = Finish(std::move(arrow), false, false, true, creation);
    // Finish attaches an empty label, so text, height and visibility are filled in here. A null or
    // empty text still leaves the arrow with a label, which EndTextEdit can later write into.
    if (added && added->m_pLabel) {
        CDrawObj* label = added->m_pLabel;
        label->m_strText = added->m_strText;
        label->m_nFontHeight = fontHeight;
        label->m_bTextVisible = 1;
    }
    return added;
}

CDrawObj* CDrawManager::AddText(CPoint at, const char* text, int fontHeight, BOOL creation) {
    auto object = std::make_unique<CDrawObj>(at.x, at.y);
    object->m_nKind = KindText;
    object->m_strText = text ? text : "";
    object->m_nFontHeight = fontHeight;
    // A text is its own label, so none is attached, and there is nothing to measure.
    return Finish(std::move(object), false, false, false, creation);
}

CDrawObj* CDrawManager::AddLocalZoom(const CRect& rect, BOOL creation) {
    return Finish(NewBox(KindLocalZoom, rect), true, true, false, creation);
}
