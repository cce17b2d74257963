// The mouse tools of the annotation layer: presses, moves and releases create, select, move and resize
// objects, driven by the tool state every control of the process shares.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "dicomlib/CLangFile.h"
#include "measure/AnnotTextSizes.h"
#include "measure/CDrawManager.h"
#include "measure/CKXEdit.h"
#include "measure/DrawObjKind.h"
#include "measure/GeometryMath.h"
#include "measure/MouseToolState.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWnd.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"

namespace {

// The live state of keys and buttons, as the platform's input keeps it (tests inject it the same way).
bool CtrlHeld() {
    // The high bit of the returned SHORT marks a key that is down, so the value is negative
    // exactly while Ctrl is held; the toggle bit at the low end has no effect on the test.
    return GetKeyState(VK_CONTROL) < 0;
}

// Unlike GetKeyState, the asynchronous call reads the key at the moment of the call, not as of the
// last message the thread took from its queue.
bool SpaceHeld() {
    return GetAsyncKeyState(VK_SPACE) < 0;
}

// A button is down when the message says so or the system does.
bool ButtonDown(UINT flags, UINT messageFlag, int virtualKey) {
    return (flags & messageFlag) != 0 || GetKeyState(virtualKey) < 0;
}

// This is the last key recorded in the shared tool state, not a live reading: it can stay true
// after the bar is released, until another key is recorded or UpdateCursor resets it to 0.
bool LastKeyIsSpace() {
    return GetLastKey() == MouseTool::kSpaceKey;
}

void ShowCursor(LPCSTR id) {
    ::SetCursor(::LoadCursor(nullptr, id));
}

// The cursor over a handle (the dragged one, or the one under the pointer).
void HandleCursor(const CDrawObj* object, int handle) {
    // Corner handles run clockwise from the top left: 1 and 3 lie on one diagonal, 2 and 4 on the
    // other, hence the two diagonal cursors. A line takes the first one at both its ends.
    if (object->m_nKind == KindText)
        ShowCursor(IDC_SIZENS);
    else if (handle == 1 || handle == 3 || object->m_nKind == KindLine)
        ShowCursor(IDC_SIZENWSE);
    else
        ShowCursor(IDC_SIZENESW);
}

// A region measured with a density: its texts are hidden while it moves and come back when it stops.
bool IsMeasuredBox(DrawObjKind kind) {
    const DrawObjKindTraits* row = TraitsOf(kind);
    // A kind without a traits row counts as not measured, so the pointer is tested before the flag
    // is read.
    return row && row->densityText;
}

// The zoom to divide by: a layer never shown yet stands in image pixels.
float ToolZoom(float zoom) {
    // Zero, negative, infinite and NaN zooms all become 1, so the divisions in ToImage and
    // ObjectImagePoint always have a usable divisor.
    return zoom > 0 && std::isfinite(zoom) ? zoom : 1.0f;
}

// The object a point-by-point state appends to.
std::optional<DrawObjKind> KindOfCreatingState(ToolState state) {
    // Only the states in which an object is already growing have a row here; the state that merely
    // arms a tool is looked up with KindArmedBy instead.
    if (const DrawObjKindTraits* row = TraitsOfAddingState(state))
        return row->kind;
    return std::nullopt;
}

// The guided prompt after a gonometry press, by the point count; null at the end.
const char* GonometryPrompt(int count) {
    // The count is the one reached after the press, and the text asks for the point to place next.
    // A count outside 7 to 11 returns null, and AppendGuidedPoint then leaves the previous prompt
    // standing.
    switch (count) {
    case 7:
        return "MsgZT_MiniViewFrame_2Pointtibiale";
    case 8:
        return "MsgZT_MiniViewFrame_1PointCondyles";
    case 9:
        return "MsgZT_MiniViewFrame_2PointCondyles";
    case 10:
        return "MsgZT_MiniViewFrame_1PointMalleole";
    case 11:
        return "MsgZT_MiniViewFrame_2PointMalleole";
    default:
        return nullptr;
    }
}

// The same scheme for the coxometry. Counts 3 to 6 have a text; at 7 AppendGuidedPoint finishes
// the tool before it would ask for one.
const char* CoxometryPrompt(int count) {
    switch (count) {
    case 3:
        return "MsgZT_MiniViewFrame_PointExternD";
    case 4:
        return "MsgZT_MiniViewFrame_PointExternG";
    case 5:
        return "MsgZT_MiniViewFrame_ExtremSupD";
    case 6:
        return "MsgZT_MiniViewFrame_ExtremSupGt";
    default:
        return nullptr;
    }
}

// True for the states whose press sets m_bCreating, which keeps the object following the mouse
// with no button held until a later press ends it. The switch lists the states without a default,
// so a compiler that checks enum switches can point out a new state that was not classified.
bool StartsTwoClickCreation(ToolState state) {
    switch (state) {
    case ToolState::Line:
    case ToolState::Rectangle:
    case ToolState::Ellipse:
    case ToolState::Angle:
    case ToolState::AngleSecondArm:
    case ToolState::Arrow:
    case ToolState::SelectRect:
    case ToolState::LocalZoom:
    case ToolState::CobbAngle:
    case ToolState::ParallelLines:
    case ToolState::StitchPoints:
        return true;
    case ToolState::Text:
    case ToolState::Freehand:
    case ToolState::FreehandAdding:
    case ToolState::Select:
    case ToolState::Gonometry:
    case ToolState::GonometryAdding:
    case ToolState::Coxometry:
    case ToolState::CoxometryAdding:
    case ToolState::Contour:
    case ToolState::ContourAdding:
        break;
    }
    return false;
}

bool EndsOnDragRelease(DrawObjKind kind) {
    const DrawObjKindTraits* row = TraitsOf(kind);
    return row && row->endsOnDragRelease;
}

// A release this far from its press ends a drag; closer, the hand only shook during a click.
constexpr int kDragThreshold = 4;

// Each axis is tested by itself and the threshold is exclusive: from a press at (100,100), a
// release at (104,96) is still a click, while (105,100) is a drag.
bool DraggedFrom(CPoint press, CPoint release) {
    return std::abs(release.x - press.x) > kDragThreshold || std::abs(release.y - press.y) > kDragThreshold;
}

// The image point of a window point through the object's own offset and zoom.
CPoint ObjectImagePoint(const CDrawObj* object, CPoint p) {
    // The object's own offset and zoom are used here, where ToImage uses the layer's. With offset
    // 10 and zoom 2, window x 31 gives (31 - 10) / 2 = 10.5, cut to 10. The subtraction is done in
    // double, so extreme coordinates cannot overflow an int.
    const float zoom = ToolZoom(object->m_fZoom);
    return CPoint(TruncInt((static_cast<double>(p.x) - object->m_ptOffset.x) / zoom),
                  TruncInt((static_cast<double>(p.y) - object->m_ptOffset.y) / zoom));
}

} // namespace

// Turns a window point into an image point using the layer's current offset and zoom. New objects
// store their points in this space.
CPoint CDrawManager::ToImage(CPoint p) const {
    const float zoom = ToolZoom(m_fZoom);
    return CPoint(TruncInt((static_cast<double>(p.x) - m_nOffsetX) / zoom),
                  TruncInt((static_cast<double>(p.y) - m_nOffsetY) / zoom));
}

// Closes a pending creation as a success: the handle is let go, a resize in progress (drag state
// 2) stops, and the finished flag is raised. The tool state is left alone, so a caller that wants
// Select sets it itself.
void CDrawManager::EndCreation() {
    m_bFullRedraw = 1;
    SetToolHandle(0);
    if (m_nDragState == 2)
        m_nDragState = 0;
    m_bCreating = 0;
    m_creationPhase = CreationPhase::kFirst;
    m_bToolFinished = 1;
}

void CDrawManager::FinishTwoClickObject(CDrawObj* o) {
    // A box keeps its corners as drawn: whatever reads it orders them, and the press on a handle puts them
    // in order for its drag. A local zoom's are put in order now: its window grows it by the bottom-right
    // handle with no press on it.
    const DrawObjKindTraits* row = TraitsOf(o->m_nKind);
    if (o->m_nKind == KindLocalZoom)
        o->m_rect.Normalize();
    // A box with a density shows its measure and density once finished.
    if (row && row->box && row->densityText && o->m_bLabelsOn) {
        // CreateForTool starts boxes with both texts off and OnMouseMove switches them off during
        // the drag, so they are turned on here. m_bLabelsOn guards this: once Ctrl at a release
        // has cleared it, the texts stay hidden.
        o->m_bShowMeasure = 1;
        o->m_bShowDensity = 1;
        o->UpdateMeasure();
        InvalidateObject(o);
    }
    EndCreation();
}

// Drops whatever is unfinished, either an object waiting for its next press or a line still being
// placed point by point. Returns 1 when there was something to drop and 0, with nothing changed,
// when there was not.
int CDrawManager::CancelPendingCreation() {
    // A freehand line's points placed so far make no finished object either: the polygon was left closed,
    // its measure hidden.
    CDrawObj* placing = m_pPlacing;
    if (!m_bCreating && !placing)
        return 0;
    if (placing) {
        RemoveObject(placing);
        const ToolState state = GetToolState();
        if (state == ToolState::FreehandAdding || state == ToolState::ContourAdding)
            SetToolState(ToolState::Select);
    }
    // The current object may be the one just removed above, so membership is checked again before
    // a second removal.
    if (m_bCreating && m_pCurrent && Contains(m_pCurrent))
        RemoveObject(m_pCurrent);
    m_pCurrent = nullptr;
    m_bCreating = 0;
    m_creationPhase = CreationPhase::kFirst;
    // The opposite of EndCreation's value: nothing was produced, so the tool does not count as
    // finished.
    m_bToolFinished = 0;
    m_bFullRedraw = 1;
    if (m_nDragState == 2)
        m_nDragState = 0;
    SetToolHandle(0);
    // Only the state that needs the dropped object is reset. An armed tool stays armed, which lets
    // OnLButtonDown cancel the old object and start the new tool within one press.
    if (GetToolState() == ToolState::AngleSecondArm)
        SetToolState(ToolState::Select);
    InvalidateObject(nullptr);
    return 1;
}

// Ends a gonometry or coxometry once its last point is down. The trailing point is taken off the
// count, the tool goes back to Select, and a drag by handle stops so that the next move leaves the
// object as it is.
void CDrawManager::FinishGuidedTool(CDrawObj* object) {
    SetToolHandle(0);
    m_nGuidedStatus = 0;
    // The last point followed the mouse.
    if (object->m_nPoints > 0)
        --object->m_nPoints;
    SetToolState(ToolState::Select);
    if (m_nDragState == 2)
        m_nDragState = 0;
    InvalidateObject(object);
    m_bToolFinished = 1;
}

// Adds the pressed point and makes the new last point the active handle, so OnMouseMove carries it
// along until the next press. Gonometry and coxometry finish themselves here once complete; a
// freehand line goes on until the double click.
void CDrawManager::AppendGuidedPoint(CDrawObj* object, ToolState state, CPoint at) {
    if (state == ToolState::FreehandAdding) {
        object->AddPoint(at, this);
        SetToolHandle(object->m_nPoints);
        return;
    }
    // A construction already at its end takes no more points.
    const int before = object->m_nPoints;
    // The count is compared before and after because a full construction refuses the point.
    // Returning then leaves the handle and the prompt as they were.
    if (state == ToolState::GonometryAdding) {
        object->AddGonometryPoint(at, this);
        if (object->m_nPoints == before)
            return;
        SetToolHandle(object->m_nPoints);
        // All slots are filled, so the tool ends here, before a prompt is looked up for a point
        // that will not come.
        if (object->m_nPoints >= CDrawObj::kGonoSlots) {
            FinishGuidedTool(object);
            return;
        }
        if (const char* key = GonometryPrompt(object->m_nPoints))
            m_strGuidedPrompt = gLangFile.GetText(key);
        return;
    }
    // Reached for the coxometry only: the two states above have returned, and OnLButtonDown does
    // not send ContourAdding here.
    object->AddCoxometryPoint(at, this);
    if (object->m_nPoints == before)
        return;
    // The upper extremity points take their place on the side lines as the last drawing laid them out.
    if (object->m_nPoints == 6 || object->m_nPoints == 7)
        object->LayoutCoxometry();
    if (object->m_nPoints == 6)
        object->m_ptCoxo[4] = CPoint(TruncInt(object->m_pt1.x), TruncInt(object->m_pt1.y));
    // The handle is set before the end test, but FinishGuidedTool puts it back to 0 when the
    // seventh point completes the construction.
    SetToolHandle(object->m_nPoints);
    if (object->m_nPoints >= 7) {
        object->m_ptCoxo[5] = CPoint(TruncInt(object->m_pt2.x), TruncInt(object->m_pt2.y));
        FinishGuidedTool(object);
        return;
    }
    if (const char* key = CoxometryPrompt(object->m_nPoints))
        m_strGuidedPrompt = gLangFile.GetText(key);
}

// Creates the text object that carries a measurement's label and links the two both ways: the
// label's m_pOwner points to the object, and the object's m_pLabel to the label.
void CDrawManager::AddToolLabel(CDrawObj* object) {
    CPoint measure, density;
    // Laying out text needs a device context. The window's own is borrowed, and released again,
    // when there is a window; otherwise a memory context compatible with the screen stands in, so
    // a layer without a window can still create objects.
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        if (CDC* dc = m_pOwner->GetDC()) {
            object->LayoutMeasureLabel(dc, measure, density);
            m_pOwner->ReleaseDC(dc);
        }
    } else {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        object->LayoutMeasureLabel(&dc, measure, density);
    }
    // A measure not shown yet (a rectangle's, an ellipse's, a freehand line's while it is drawn) lays no
    // label out: the label waits at the object's first point, where repainting it touches nothing but the
    // object's surroundings, rather than at the window's corner over the view's texts.
    const CPoint at = object->m_rcText.IsRectEmpty()
                          ? CPoint(TruncInt(object->m_pt1.x), TruncInt(object->m_pt1.y))
                          : ToImage(measure);
    // The layout gives window coordinates, which ToImage has already converted, because the label
    // stores an image point like the other objects.
    auto label = std::make_unique<CDrawObj>(at.x, at.y);
    label->m_fZoom = m_fZoom;
    label->m_ptOffset = CPoint(m_nOffsetX, m_nOffsetY);
    label->m_pOwner = object;
    label->m_nKind = KindText;
    label->m_nFrame = m_nFrame;
    label->m_nPage = m_nPage;
    label->m_nIndex = m_nIndex;
    // The raw pointer is taken before the move below, which hands ownership to the layer and
    // leaves the local unique_ptr empty. The object itself does not move in memory, so the pointer
    // still fits.
    object->m_pLabel = label.get();
    AddObject(std::move(label), TRUE);
}

// Builds the object for an armed tool at the window point p, hands it to the layer, selects it and
// leaves it in drag state 2, so that the following moves shape it. Returns null when the state
// arms no kind, when a text has no window to be typed in, and for the rulers, which no press
// creates.
CDrawObj* CDrawManager::CreateForTool(ToolState state, CPoint p) {
    const CPoint a = ToImage(p);
    // Only the states that arm a kind's tool build an object.
    const std::optional<DrawObjKind> armed = KindArmedBy(state);
    if (!armed)
        return nullptr;
    const DrawObjKind kind = *armed;
    const DrawObjKindTraits& row = *TraitsOf(kind);
    std::unique_ptr<CDrawObj> object;
    switch (kind) {
    case KindLine:
    case KindArrow:
    case KindStitchPoints:
        // All points start on the pressed one, so the object has no length until the mouse moves
        // the active handle.
        object = std::make_unique<CDrawObj>(a.x, a.y, a.x, a.y);
        if (kind == KindStitchPoints)
            object->m_bShowMeasure = object->m_bShowDensity = 0;
        break;
    case KindRectangle:
    case KindEllipse:
    case KindSelectRect:
    case KindLocalZoom:
        object = std::make_unique<CDrawObj>(a.x, a.y, a.x, a.y);
        // Boxes live in m_rect as well as in the points. It starts with zero size, and the texts
        // are off until FinishTwoClickObject or the release turns them on.
        object->m_rect = CDoubleRect(a.x, a.y, a.x, a.y);
        object->m_bShowMeasure = object->m_bShowDensity = 0;
        break;
    case KindAngle:
        object = std::make_unique<CDrawObj>(a.x, a.y, a.x, a.y, a.x, a.y);
        break;
    case KindCobbAngle:
    case KindParallelLines:
        object = std::make_unique<CDrawObj>(a.x, a.y, a.x, a.y, a.x, a.y, a.x, a.y);
        break;
    case KindText: {
        // Checked before anything is built, since the editor is a child control and needs a parent
        // window.
        if (!m_pOwner || !m_pOwner->GetSafeHwnd())
            return nullptr;
        object = std::make_unique<CDrawObj>(a.x, a.y);
        auto editor = std::make_unique<CKXEdit>();
        // The control is placed at the window point p, while the object is stored at the image
        // point a. If the control cannot be created the text object is still added, only without
        // an editor.
        if (editor->Create(CRect(p.x, p.y, p.x + 30, p.y + 16), m_pOwner, this)) {
            // The editor keeps a plain pointer. It stays valid when the unique_ptr is moved into
            // the layer below, but not beyond the object's own life.
            editor->m_pObject = object.get();
            m_pEditor = std::move(editor);
            m_pEditor->SetFocus();
        }
        object->m_fZoom = m_fZoom;
        // The height is stored in image units: a font height of 20 at zoom 2 becomes 10. ToolZoom
        // keeps an unset zoom from causing a division by zero.
        object->m_nFontHeight = TruncInt(object->m_nFontHeight / ToolZoom(m_fZoom));
        if (m_pEditor)
            m_pEditor->FitWidth();
        break;
    }
    case KindFreehand:
    case KindContour:
        object = std::make_unique<CDrawObj>(a.x, a.y, a.x, a.y);
        object->m_nKind = kind;
        if (kind == KindFreehand) {
            object->m_bShowMeasure = object->m_bShowDensity = 0;
            // The line needs two points from the start: the pressed one, and a second one pixel
            // away for the mouse to carry. The contour below starts with the same pair but then
            // gains a point on each move.
            object->AddPoint(a, nullptr);
            object->AddPoint(CPoint(a.x + 1, a.y + 1), nullptr);
        } else {
            object->AddContourPoint(a, nullptr);
            object->AddContourPoint(CPoint(a.x + 1, a.y + 1), nullptr);
        }
        break;
    case KindGonometry:
        object = std::make_unique<CDrawObj>(a.x, a.y);
        object->m_nKind = kind;
        // Both points start in the same place: the first stays where it was pressed, and the
        // second follows the mouse to become the next point.
        object->AddGonometryPoint(a, nullptr);
        object->AddGonometryPoint(a, nullptr);
        object->m_bShowMeasure = 1;
        m_strGuidedPrompt = gLangFile.GetText("MsgZT_MiniViewFrame_Pointtibiale");
        break;
    case KindCoxometry:
        object = std::make_unique<CDrawObj>(a.x, a.y);
        object->m_nKind = kind;
        object->AddCoxometryPoint(a, nullptr);
        object->AddCoxometryPoint(a, nullptr);
        object->m_bShowMeasure = 1;
        m_strGuidedPrompt = gLangFile.GetText("MsgZT_MiniViewFrame_BordInferoG");
        break;
    case KindVerticalRuler:
    case KindHorizontalRuler:
        return nullptr;
    }
    // Taken before AddObject empties the unique_ptr; everything below works through this pointer,
    // with the layer as owner.
    CDrawObj* built = object.get();
    built->m_ptOffset = CPoint(m_nOffsetX, m_nOffsetY);
    built->m_nKind = kind;
    built->m_fZoom = m_fZoom;
    built->m_pDataset = m_pDataset;
    built->m_pManager = this;
    // The dataset and the manager are set before this, so the units are worked out with both in
    // place and the measure further down is computed after the units.
    built->m_bUnitsResolved = 0;
    built->UpdateUnits();
    AddObject(std::move(object), TRUE);
    built->m_nFrame = m_nFrame;
    built->m_nPage = m_nPage;
    built->m_nIndex = m_nIndex;
    Select(built);
    // The kind's row tells which handle the mouse takes first. Together with drag state 2, this
    // makes the next move resize the new object instead of moving it.
    SetToolHandle(row.pressHandle);
    m_nDragState = 2;
    built->m_bTextVisible = 1;
    built->UpdateMeasure();
    if (row.toolLabel) {
        // Hidden while the points are placed one by one.
        const bool hidden = MouseTool::AddsPointByPoint(row.afterPress);
        built->m_bTextVisible = hidden ? 0 : 1;
        // Ctrl inverts the rule rather than simply hiding: a measure that would show is hidden,
        // and one that would be hidden while points are placed is shown.
        if (CtrlHeld())
            built->m_bTextVisible = !built->m_bTextVisible;
        // Comes after UpdateMeasure because the label's place is read from the layout of the
        // measure text.
        AddToolLabel(built);
    }
    return built;
}

// A press goes through up to three stages: it advances or ends a pending creation, then it appends
// a point, selects, or starts a new object according to the tool state, and last it records the
// press for the moves and the release that follow.
void CDrawManager::OnLButtonDown(UINT flags, CPoint p) {
    // While the space bar pans the image, a press belongs to the control, so nothing is selected
    // or created.
    if (LastKeyIsSpace() || SpaceHeld())
        return;
    m_bRecomputeStenosis = 0;
    m_bRecomputeVentricle = 0;
    if (m_pCurrent && !Contains(m_pCurrent))
        m_pCurrent = nullptr;
    if (!m_pCurrent || m_pCurrent->m_nKind != KindSelectRect)
        RemoveSelectRect();

    ToolState state = GetToolState();
    const CPoint at = ToImage(p);
    // A tool chosen while a creation waited for its next press: the unfinished object goes, the new tool
    // starts.
    if (m_bCreating && state != ToolState::Select && state != ToolState::AngleSecondArm)
        CancelPendingCreation();
    // The first press only raises the flag; the object itself is built further down by
    // CreateForTool. After a cancelled creation the flag is clear again, so the same press gets
    // here with the new tool.
    if (!m_bCreating && StartsTwoClickCreation(state)) {
        m_bCreating = 1;
    } else if (m_bCreating && m_pCurrent) {
        CDrawObj* o = m_pCurrent;
        const DrawObjKind kind = o->m_nKind;
        // Kinds given by two points end with this second press. An angle and parallel lines take
        // three presses and a Cobb angle four, with m_creationPhase counting the ones in between.
        if (kind != KindAngle && kind != KindCobbAngle && kind != KindParallelLines) {
            FinishTwoClickObject(o);
        } else if (m_creationPhase == CreationPhase::kFirst && kind == KindAngle) {
            // The second press fixes pt2 and starts pt3 from the same spot, for handle 3 to draw
            // out. Like the other intermediate phases it returns early, so the last press and last
            // mouse point recorded at the end of the method do not change.
            m_creationPhase = CreationPhase::kSecond;
            o->m_pt2.Set(at.x, at.y);
            o->m_pt3.Set(at.x, at.y);
            SetToolHandle(3);
            InvalidateObject(o);
            return;
        } else if (m_creationPhase == CreationPhase::kFirst && kind == KindParallelLines) {
            // pt1 and pt3 stay at the first press while pt2 and pt4 go to this one, so both lines
            // still coincide until handle 5 is moved.
            m_creationPhase = CreationPhase::kSecond;
            o->m_pt2.Set(at.x, at.y);
            o->m_pt4.Set(at.x, at.y);
            SetToolHandle(5);
            InvalidateObject(o);
            return;
        } else if (m_creationPhase == CreationPhase::kFirst && kind == KindCobbAngle) {
            // pt3 keeps the first press. The other three points gather at the second one, ready
            // for the second line to be placed.
            m_creationPhase = CreationPhase::kSecond;
            o->m_pt1.Set(at.x, at.y);
            o->m_pt2.Set(at.x, at.y);
            o->m_pt4.Set(at.x, at.y);
            SetToolHandle(5);
            InvalidateObject(o);
            return;
        } else if (kind == KindCobbAngle && m_creationPhase == CreationPhase::kSecond) {
            // The third press starts the second line: pt1 and pt2 meet here and handle 1 draws pt1
            // away. The fourth press reaches the last branch and ends the creation.
            m_creationPhase = CreationPhase::kThird;
            o->m_pt2.Set(at.x, at.y);
            o->m_pt1.Set(at.x, at.y);
            SetToolHandle(1);
            InvalidateObject(o);
            return;
        } else {
            EndCreation();
            SetToolState(ToolState::Select);
        }
    }
    // Read again because ending or cancelling a creation above may have put the tool back to
    // Select, and the rest of this press must follow the new state.
    state = GetToolState();

    // Point by point: only onto an object of the tool's own kind.
    const std::optional<DrawObjKind> creatingKind = KindOfCreatingState(state);
    if (state != ToolState::ContourAdding && creatingKind && m_pCurrent &&
        m_pCurrent->m_nKind == *creatingKind) {
        // A contour is kept out of this branch since it gains its points from mouse moves, not
        // from presses.
        AppendGuidedPoint(m_pCurrent, state, at);
        if (GetToolState() == ToolState::Select)
            return; // the guided tool finished
    } else if (state == ToolState::Select) {
        if (m_pCurrent && IsTypedText(m_pCurrent->m_nKind)) {
            m_pCurrent->m_bTextVisible = 1;
            EndTextEdit();
        }
        auto invalidateByRule = [this](CDrawObj* o) {
            // Typed texts and objects whose text is hidden are passed over, so a press does not
            // repaint them.
            if (!IsTypedText(o->m_nKind) && o->m_bTextVisible)
                InvalidateObject(o);
        };
        if (m_pCurrent) {
            m_pCurrent->m_fCarryX = 0;
            m_pCurrent->m_fCarryY = 0;
            // Handles are tried before bodies: a handle of the current object under the pointer
            // means a resize (state 2), and only when there is none does the press look for an
            // object to move (state 1).
            SetToolHandle(m_pCurrent->HitTestHandle(p.x, p.y));
            if (GetToolHandle() != 0) {
                m_nDragState = 2;
                invalidateByRule(m_pCurrent);
            } else {
                m_nDragState = 0;
            }
        }
        // With Ctrl held, the current object is taken for moving wherever the pointer is, without
        // a hit test, so the selection does not change.
        if (flags & MK_CONTROL) {
            if (m_pCurrent && m_nDragState == 0)
                m_nDragState = 1;
        } else if (m_nDragState == 0 && !m_pEditor) {
            if (CDrawObj* hit = HitTest(p)) {
                m_nDragState = 1;
                if (hit != m_pCurrent)
                    Select(hit);
                invalidateByRule(hit);
            }
        }
    } else {
        EndTextEdit();
        // A state that arms no kind builds nothing, and the tool then falls back to Select below.
        CDrawObj* built = CreateForTool(state, p);
        const std::optional<DrawObjKind> kind = KindArmedBy(state);
        if (kind && TraitsOf(*kind)->pressEndsTool)
            m_bToolFinished = 1;
        const ToolState after = kind ? TraitsOf(*kind)->afterPress : ToolState::Select;
        SetToolState(after);
        // Remembers the unfinished line so that CancelPendingCreation can find it, since
        // m_bCreating is not set for these tools. The double click or the release that completes
        // the line clears the pointer.
        if (built && (after == ToolState::FreehandAdding || after == ToolState::ContourAdding))
            m_pPlacing = built;
    }

    // Each press starts without a locked axis, so a drag with Shift chooses its direction afresh.
    SetToolAxisLock(0);
    m_bNeedsSort = 0;
    // Two records of one point: the shared one advances with each move to give the deltas, while
    // m_ptLastPress stays put so that the release can tell a click from a drag.
    SetToolLastPoint(p);
    m_ptLastPress = p;
    // Which of two parallel lines the press grabbed: the one p lies the least off.
    if (m_pCurrent && m_pCurrent->m_nKind == KindParallelLines && m_nDragState == 1) {
        CDrawObj* o = m_pCurrent;
        // Converts an image point to window coordinates so that it can be compared with p, with
        // the scaled value truncated before the offset is added.
        auto view = [o](const CDoublePoint& q, double& x, double& y) {
            x = std::trunc(o->m_fZoom * q.x) + o->m_ptOffset.x;
            y = std::trunc(o->m_fZoom * q.y) + o->m_ptOffset.y;
        };
        double x1, y1, x2, y2, x3, y3, x4, y4;
        view(o->m_pt1, x1, y1);
        view(o->m_pt2, x2, y2);
        view(o->m_pt3, x3, y3);
        view(o->m_pt4, x4, y4);
        // The sum of the distances to both ends, less the length, is 0 on the segment and grows
        // away from it. With p at (50,10), a line from (0,0) to (100,0) gives about 2.0 and one at
        // y = 40 about 16.6, so the first line is the one grabbed.
        const double first =
            Distance(p.x, p.y, x1, y1) + Distance(p.x, p.y, x2, y2) - Distance(x1, y1, x2, y2);
        const double second =
            Distance(p.x, p.y, x3, y3) + Distance(p.x, p.y, x4, y4) - Distance(x3, y3, x4, y4);
        o->m_bDragFirstLine = second > first;
    }
}

void CDrawManager::OpenTextEditor(CDrawObj* text) {
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    // The text is hidden while the editor covers it. If the control cannot be created, it is shown
    // again below and m_pEditor is left as it was.
    text->m_bTextVisible = 0;
    text->m_nPage = m_nPage;
    text->m_nIndex = m_nIndex;
    CRect bounds;
    text->GetViewBounds(bounds);
    auto editor = std::make_unique<CKXEdit>();
    if (!editor->Create(bounds, m_pOwner, this)) {
        text->m_bTextVisible = 1;
        return;
    }
    editor->m_pObject = text;
    m_pEditor = std::move(editor);
    m_pEditor->SetFocus();
    m_pEditor->SetWindowText(text->m_strText);
    m_pEditor->FitWidth();
}

// Ends a drag or a contour, brings back texts hidden during the move, and opens an editor where a
// click asks for one. labelSizeChanged tells the caller whether the label size was changed since
// the last time it was asked.
void CDrawManager::OnLButtonUp(UINT, CPoint p, int& labelSizeChanged) {
    labelSizeChanged = 0;
    const ToolState state = GetToolState();
    // Here the press places the points, so a release must neither end the tool nor let go of the
    // handle that follows the mouse.
    if (state == ToolState::FreehandAdding || state == ToolState::GonometryAdding ||
        state == ToolState::CoxometryAdding) {
        if (LastKeyIsSpace())
            SetToolLastPoint(p);
        return;
    }
    // A contour is drawn with the button held, so its release completes it. The last point is
    // dropped only while more than three exist, which leaves at least three.
    if (state == ToolState::ContourAdding && m_pCurrent) {
        CDrawObj* o = m_pCurrent;
        m_pPlacing = nullptr;
        if (o->m_nPoints > 3)
            --o->m_nPoints;
        o->m_bTextVisible = 1;
        // Ctrl at the release also clears m_bLabelsOn, the flag checked before a box's texts are
        // shown again, so the choice outlasts this gesture.
        if (CtrlHeld())
            o->m_bShowMeasure = o->m_bShowDensity = o->m_bLabelsOn = 0;
        o->UpdateMeasure();
        SetToolState(ToolState::Select);
        if (m_bNeedsSort) {
            SortObjects();
            m_bNeedsSort = 0;
        }
        SetToolHandle(0);
        InvalidateObject(o);
        m_bToolFinished = 1;
        return;
    }
    if (LastKeyIsSpace()) {
        SetToolLastPoint(p);
        return;
    }
    // A press dragged away and released is a whole gesture: the object ends where the person let it go, as
    // a second press there would have ended it.
    if (m_bCreating && m_pCurrent && Contains(m_pCurrent) && EndsOnDragRelease(m_pCurrent->m_nKind) &&
        DraggedFrom(m_ptLastPress, p))
        FinishTwoClickObject(m_pCurrent);
    // The handle number must be read before it is reset further down. Slots 4 and 5 receive the
    // truncated pt1 and pt2, as they do in AppendGuidedPoint.
    if (m_pCurrent && m_pCurrent->m_nKind == KindCoxometry && m_pCurrent->m_nPoints == 10) {
        CDrawObj* o = m_pCurrent;
        if (GetToolHandle() == 5)
            o->m_ptCoxo[4] = CPoint(TruncInt(o->m_pt1.x), TruncInt(o->m_pt1.y));
        else if (GetToolHandle() == 6)
            o->m_ptCoxo[5] = CPoint(TruncInt(o->m_pt2.x), TruncInt(o->m_pt2.y));
    }
    // The exchange reads and clears the flag in one step, so a single change is reported by one
    // release only.
    if (GetAnnotTextSizes().labelSizeChanged.exchange(0) != 0)
        labelSizeChanged = 1;
    if (m_bNeedsSort) {
        SortObjects();
        m_bNeedsSort = 0;
    }
    // A living editor gets the keyboard focus back. One whose window is gone is moved to
    // m_pRetiredEditor, which empties m_pEditor without destroying the object at this point.
    if (m_pEditor && m_pEditor->GetSafeHwnd())
        m_pEditor->SetFocus();
    else if (m_pEditor)
        m_pRetiredEditor = std::move(m_pEditor);
    // While a creation waits for its next press, the handle and drag state 2 must survive the
    // release, because the moves that follow go on shaping the object with no button down.
    if (!m_bCreating) {
        SetToolHandle(0);
        if (m_nDragState == 2)
            m_nDragState = 0;
        if (m_pCurrent && IsMeasuredBox(m_pCurrent->m_nKind) && m_pCurrent->m_bLabelsOn) {
            m_pCurrent->m_bShowMeasure = 1;
            m_pCurrent->m_bShowDensity = 1;
            m_pCurrent->UpdateMeasure();
            InvalidateObject(m_pCurrent);
        }
    }
    if (!m_pCurrent) {
        m_bCreating = 0;
        m_creationPhase = CreationPhase::kFirst;
        m_bToolFinished = 1;
    } else if (!IsTypedText(m_pCurrent->m_nKind) && !m_pCurrent->m_bTextVisible) {
        // A measure hidden while the object was being created appears at the release, unless Ctrl
        // is held, in which case all its texts are switched off.
        m_pCurrent->m_bTextVisible = 1;
        if (CtrlHeld())
            m_pCurrent->m_bShowMeasure = m_pCurrent->m_bShowDensity = m_pCurrent->m_bLabelsOn = 0;
        m_pCurrent->UpdateMeasure();
    }
    CDrawObj* hit = HitTest(p);
    if (!hit) {
        // An object waiting for its next press stays the current one, or nothing could drop or finish it.
        if (!m_bCreating)
            Unselect();
        return;
    }
    CDrawObj* o = m_pCurrent;
    if (!m_pEditor && hit == o && o->m_nKind == KindText && p == m_ptLastPress) {
        // A click without movement on a free text edits it; a measurement's label is not typed into.
        if (o->m_pOwner && o->m_pOwner->m_nKind != KindArrow)
            return;
        // Needs the release on exactly the pressed pixel; the smallest movement counts as a drag
        // of the text. Of the labels that belong to another object, only an arrow's gets this far.
        OpenTextEditor(o);
        return;
    }
    if (o && o->m_nKind == KindArrow && !o->m_bArrowHasLabel && !m_bCreating) {
        // An arrow clicked without dragging has both ends on one pixel. Its second end is moved
        // away to give it a length: at (200,200), pt2 goes to (150,150).
        if (o->m_pt1 == o->m_pt2)
            o->m_pt2.Offset(-50, -50);
        // Only the editor opens: the arrow's own text stays hidden and its other flags as drawn.
        o->m_nPage = m_nPage;
        o->m_nIndex = m_nIndex;
        OpenArrowEditor(o);
    }
}

// Completes a freehand line. Returns FALSE, with nothing changed, in any other state or when the
// current object is not such a line.
BOOL CDrawManager::OnLButtonDblClk(UINT, CPoint) {
    CDrawObj* o = m_pCurrent;
    if (GetToolState() != ToolState::FreehandAdding || !o || o->m_nKind != KindFreehand)
        return FALSE;
    // The line is no longer unfinished, so a later CancelPendingCreation must not remove it.
    m_pPlacing = nullptr;
    // The double click's first press appended a point of its own.
    if (o->m_nPoints > 3)
        --o->m_nPoints;
    // The texts were kept off while the points were being placed; they come on now, and Ctrl turns
    // them off again together with m_bLabelsOn.
    o->m_bTextVisible = o->m_bShowMeasure = o->m_bShowDensity = 1;
    if (CtrlHeld())
        o->m_bShowMeasure = o->m_bShowDensity = o->m_bLabelsOn = 0;
    o->UpdateMeasure();
    SetToolState(ToolState::Select);
    if (m_bNeedsSort) {
        SortObjects();
        m_bNeedsSort = 0;
    }
    SetToolHandle(0);
    InvalidateObject(o);
    return TRUE;
}

// Applies the Shift constraint to the dragged handle. True means the points have been placed here
// and the caller must not move anything; false means the caller still calls MoveHandle with dx and
// dy, one of which may have been set to 0.
bool CDrawManager::ConstrainHandle(CDrawObj* o, UINT flags, CPoint p, int& dx, int& dy) {
    const bool shift = (flags & MK_SHIFT) != 0;
    const int handle = GetToolHandle();
    const CPoint m = ObjectImagePoint(o, p);
    const DrawObjKind kind = o->m_nKind;
    if ((kind == KindRectangle || kind == KindEllipse) && handle >= 1 && handle <= 4) {
        if (!shift) {
            if (kind == KindEllipse)
                SetToolAxisLock(0);
            return false;
        }
        InvalidateObject(o);
        CDoubleRect& r = o->m_rect;
        // The corner opposite the dragged one stays; the dragged one goes on the diagonal through it.
        const double fx = handle == 1 || handle == 4 ? r.right : r.left;
        // fx and fy are the fixed corner: dragging handle 1, the top left, keeps right and bottom;
        // dragging handle 3 keeps left and top.
        const double fy = handle == 1 || handle == 2 ? r.bottom : r.top;
        const double ddx = m.x - fx, ddy = m.y - fy;
        // On the diagonal through corners 1 and 3, x and y grow together; on the other, one grows
        // as the other shrinks, hence the sign.
        const double s = handle == 1 || handle == 3 ? 1.0 : -1.0;
        double cx, cy;
        // The shorter distance sets the side. With handle 3, a fixed corner at (10,10) and the
        // pointer at (50,40), the distances are 40 and 30, so the corner lands on (40,40) and the
        // box is 30 by 30.
        if (std::fabs(ddx) < std::fabs(ddy)) {
            cx = m.x;
            cy = fy + s * ddx;
        } else {
            cx = fx + s * ddy;
            cy = m.y;
        }
        (handle == 1 || handle == 4 ? r.left : r.right) = cx;
        (handle == 1 || handle == 2 ? r.top : r.bottom) = cy;
        SetToolAxisLock(1);
        o->UpdateMeasure();
        InvalidateObject(o);
        return true;
    }
    if (kind == KindLine || kind == KindStitchPoints) {
        if (shift) {
            int lock = GetToolAxisLock();
            if (lock == 0) {
                // The first move with Shift picks the axis from the line's present direction: 2
                // holds x for a vertical line, 1 holds y for a horizontal one, and equal extents
                // count as vertical. The end nearer the pointer is brought level with the other:
                // (0,0) to (30,80), held at the second end, becomes (0,0) to (0,80).
                const double ex = o->m_pt1.x - o->m_pt2.x, ey = o->m_pt1.y - o->m_pt2.y;
                lock = std::fabs(ey) >= std::fabs(ex) ? 2 : 1;
                SetToolAxisLock(lock);
                const bool firstNearer =
                    Distance(m.x, m.y, o->m_pt1.x, o->m_pt1.y) <= Distance(m.x, m.y, o->m_pt2.x, o->m_pt2.y);
                CDoublePoint& near = firstNearer ? o->m_pt1 : o->m_pt2;
                const CDoublePoint& other = firstNearer ? o->m_pt2 : o->m_pt1;
                if (lock == 2)
                    near.x = other.x;
                else
                    near.y = other.y;
            }
            // Later moves keep the axis already chosen and lose the movement across it, so the
            // line stays straight while MoveHandle does the rest.
            if (lock == 1)
                dy = 0;
            else
                dx = 0;
            return false;
        }
        // Shift was let go during the drag. The movement across the axis had been discarded, so
        // the end is set straight to the pointer; adding only the next delta would leave it
        // lagging behind.
        if (GetToolAxisLock() != 0) {
            SetToolAxisLock(0);
            InvalidateObject(o);
            if (handle == 1)
                o->m_pt1.Set(m.x, m.y);
            else if (handle == 2)
                o->m_pt2.Set(m.x, m.y);
            o->UpdateMeasure();
            return true;
        }
        return false;
    }
    if (kind == KindParallelLines) {
        if (shift) {
            int lock = GetToolAxisLock();
            if (lock == 0) {
                // The same choice of axis as for a single line, but the matching ends move as
                // pairs, pt1 with pt3 and pt2 with pt4. Both lines are levelled together and so
                // remain parallel.
                const double ex = o->m_pt1.x - o->m_pt2.x, ey = o->m_pt1.y - o->m_pt2.y;
                lock = std::fabs(ey) < std::fabs(ex) ? 1 : 2;
                SetToolAxisLock(lock);
                const bool firstSide =
                    Distance(m.x, m.y, o->m_pt1.x, o->m_pt1.y) <= Distance(m.x, m.y, o->m_pt2.x, o->m_pt2.y);
                CDoublePoint& a = firstSide ? o->m_pt1 : o->m_pt2;
                CDoublePoint& b = firstSide ? o->m_pt3 : o->m_pt4;
                const CDoublePoint& oa = firstSide ? o->m_pt2 : o->m_pt1;
                const CDoublePoint& ob = firstSide ? o->m_pt4 : o->m_pt3;
                if (lock == 1) {
                    a.y = oa.y;
                    b.y = ob.y;
                } else {
                    a.x = oa.x;
                    b.x = ob.x;
                }
            }
            if (lock == 1)
                dy = 0;
            else
                dx = 0;
            return false;
        }
        if (GetToolAxisLock() != 0 && handle >= 1 && handle <= 4) {
            SetToolAxisLock(0);
            InvalidateObject(o);
            CDoublePoint* points[] = {&o->m_pt1, &o->m_pt2, &o->m_pt3, &o->m_pt4};
            CDoublePoint& dragged = *points[handle - 1];
            // Finds the matching end on the other line: handles 1, 2, 3 and 4 give indices 2, 3, 0
            // and 1, that is pt3, pt4, pt1 and pt2. Moving both by the same amount keeps the two
            // lines parallel after Shift is released.
            CDoublePoint& partner = *points[(handle + 1) % 4];
            const double mx = m.x - dragged.x, my = m.y - dragged.y;
            dragged.Offset(mx, my);
            partner.Offset(mx, my);
            o->UpdateMeasure();
            return true;
        }
    }
    return false;
}

// Depending on the state, a move extends a line being placed, selects what lies under the pointer,
// or drags the current object or its handle. TRUE means the layer has an object in hand; FALSE
// leaves the move to the caller.
BOOL CDrawManager::OnMouseMove(UINT flags, CPoint p) {
    // While a text is being typed, moving the mouse must not change the selection under the
    // editor.
    if (m_pEditor)
        return FALSE;
    const ToolState state = GetToolState();
    CDrawObj* o = m_pCurrent && Contains(m_pCurrent) ? m_pCurrent : nullptr;
    const std::optional<DrawObjKind> creatingKind = KindOfCreatingState(state);
    if (creatingKind && o && o->m_nKind == *creatingKind) {
        const CPoint last = GetToolLastPoint();
        m_bNeedsSort = 1;
        // A contour gains a point at each move. The other tools only shift their trailing point,
        // by the distance since the last mouse point; the subtraction is done in 64 bits and
        // saturated so that it cannot overflow.
        if (state == ToolState::ContourAdding) {
            o->AddContourPoint(ToImage(p), this);
            SetToolHandle(o->m_nPoints);
        } else {
            o->MoveHandle(GetToolHandle(), Saturate(int64_t{p.x} - last.x), Saturate(int64_t{p.y} - last.y),
                          this, 1);
        }
        SetToolLastPoint(p);
        return TRUE;
    }

    switch (state) {
    case ToolState::Gonometry:
        m_nGuidedStatus = 1;
        m_strGuidedPrompt = gLangFile.GetText("MsgZT_MiniViewFrame_CentreFemoral");
        break;
    case ToolState::Coxometry:
        m_nGuidedStatus = 1;
        m_strGuidedPrompt = gLangFile.GetText("MsgZT_MiniViewFrame_BordInferoD");
        break;
    case ToolState::GonometryAdding:
    case ToolState::CoxometryAdding:
        break; // the construction's own prompt stays
    case ToolState::Line:
    case ToolState::Rectangle:
    case ToolState::Ellipse:
    case ToolState::Angle:
    case ToolState::AngleSecondArm:
    case ToolState::Text:
    case ToolState::Arrow:
    case ToolState::Freehand:
    case ToolState::FreehandAdding:
    case ToolState::SelectRect:
    case ToolState::Select:
    case ToolState::LocalZoom:
    case ToolState::CobbAngle:
    case ToolState::ParallelLines:
    case ToolState::Contour:
    case ToolState::ContourAdding:
    case ToolState::StitchPoints:
        // -1 marks that no guided tool is active; the two guided tools set 1 before their first
        // press, and FinishGuidedTool sets 0.
        m_nGuidedStatus = -1;
        break;
    }

    const bool leftDown = ButtonDown(flags, MK_LBUTTON, VK_LBUTTON);
    const bool rightDown = ButtonDown(flags, MK_RBUTTON, VK_RBUTTON);
    const bool space = LastKeyIsSpace();
    // With no button, Ctrl, space or pending creation, merely passing over an object selects it,
    // and leaving it for an empty place unselects it.
    if (!(flags & MK_CONTROL) && !m_bCreating && !space && !leftDown && !rightDown) {
        CDrawObj* hit = HitTest(p);
        // The label of a measurement does neither: the selection stays as it was, so the pointer
        // can cross a label without picking it up.
        if (hit && !(hit->m_nKind == KindText && hit->m_pOwner && hit->m_pOwner->m_nKind != KindArrow)) {
            if (hit != m_pCurrent)
                Select(hit);
            m_nDragState = 1;
        } else if (!hit) {
            Unselect();
            m_nDragState = 0;
        }
        // Select and Unselect may have changed the current object, so the local pointer is
        // refreshed before it is used below.
        o = m_pCurrent;
    }
    if (rightDown)
        return FALSE;
    // Without the capture a move is mere hovering and must not drag anything. A pending creation
    // is the exception, since it follows the mouse between presses.
    const bool captured = m_pOwner && m_pOwner->GetSafeHwnd() && ::GetCapture() == m_pOwner->GetSafeHwnd();
    if (space && !m_bCreating) {
        // The space bar pans the image: the control does it, an annotation under the pointer stays put.
        SetToolLastPoint(p);
        return FALSE;
    }
    if (captured || m_bCreating) {
        const CPoint last = GetToolLastPoint();
        int dx = Saturate(int64_t{p.x} - last.x), dy = Saturate(int64_t{p.y} - last.y);
        if (o) {
            // State 1 moves the whole object; otherwise a handle must be active. In both cases a
            // measured box loses its texts for the time of the drag, and OnLButtonUp restores
            // them.
            if (m_nDragState == 1) {
                if (IsMeasuredBox(o->m_nKind))
                    o->m_bShowMeasure = o->m_bShowDensity = 0;
                o->MoveBy(dx, dy, this);
            } else if (GetToolHandle() != 0) {
                if (IsMeasuredBox(o->m_nKind))
                    o->m_bShowMeasure = o->m_bShowDensity = 0;
                // Resizing asks for the objects to be sorted, but the sort waits for the release
                // so that it does not run on each move.
                m_bNeedsSort = 1;
                // A constraint that placed the handle itself leaves nothing to move.
                if (!ConstrainHandle(o, flags, p, dx, dy))
                    o->MoveHandle(GetToolHandle(), dx, dy, this, 1);
            }
        }
        SetToolLastPoint(p);
        if (o && m_nDragState == 2 && GetToolState() == ToolState::Select)
            HandleCursor(o, GetToolHandle());
    } else if (state == ToolState::Select && o) {
        // No drag is under way: the cursor only shows which way the handle under the pointer would
        // pull.
        if (const int under = o->HitTestHandle(p.x, p.y); under != 0)
            HandleCursor(o, under);
    }
    // Set last, so that an armed tool shows the cross instead of a handle cursor.
    if (GetToolState() != ToolState::Select && !space)
        ShowCursor(IDC_CROSS);
    // Drag state 1 is also set when the pointer merely rests on an object, so TRUE does not imply
    // that something moved.
    return o && (m_nDragState == 1 || m_nDragState == 2) ? TRUE : FALSE;
}

// Selects what lies under the pointer, or nothing. A text being edited is closed first; if an
// editor is still open after that, the selection is left alone.
void CDrawManager::OnRButtonDown(UINT, CPoint p) {
    if (m_pCurrent && !Contains(m_pCurrent))
        m_pCurrent = nullptr;
    if (!m_pCurrent || m_pCurrent->m_nKind != KindSelectRect)
        RemoveSelectRect();
    if (GetToolState() == ToolState::Select && m_pCurrent && m_pCurrent->m_nKind == KindText) {
        m_pCurrent->m_bTextVisible = 1;
        EndTextEdit();
    }
    if (m_pEditor)
        return;
    if (CDrawObj* hit = HitTest(p)) {
        m_nDragState = 1;
        if (hit != m_pCurrent)
            Select(hit);
    } else {
        Unselect();
    }
}

// Shows the handle cursor during a resize. Otherwise a recorded space key is used up here:
// resetting it to 0 also makes the other mouse handlers stop treating the space bar as the last
// key.
void CDrawManager::UpdateCursor() {
    if (m_nDragState == 2 && GetToolState() == ToolState::Select && m_pCurrent) {
        HandleCursor(m_pCurrent, GetToolHandle());
    } else if (LastKeyIsSpace()) {
        ShowCursor(IDC_SIZENESW);
        SetLastKey(0);
    }
}

// Abandons a gonometry or coxometry in progress. Returns 1 when such a tool was running, even if
// there was no object to remove, and 0 without touching anything in the other states.
int CDrawManager::CancelGuidedTool() {
    const ToolState state = GetToolState();
    if (state != ToolState::GonometryAdding && state != ToolState::CoxometryAdding)
        return 0;
    // Only an unfinished construction of this layer goes; the tool ends whatever the layer holds.
    if (m_pCurrent && (m_pCurrent->m_nKind == KindGonometry || m_pCurrent->m_nKind == KindCoxometry))
        RemoveObject(m_pCurrent);
    m_pCurrent = nullptr;
    m_bCreating = 0;
    m_creationPhase = CreationPhase::kFirst;
    // As in CancelPendingCreation, an abandoned tool is not reported as finished.
    m_bToolFinished = 0;
    SetToolState(ToolState::Select);
    return 1;
}
