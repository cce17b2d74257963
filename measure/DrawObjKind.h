#pragma once
// The kinds of annotation objects and what each one is, in one table. A kind's value is the mouse tool state
// that creates it; the other tool states (MouseToolState.h) never name an object. The kinds' values, the
// annotation types and the stored-record types are numbers hosts and stored files carry: they never change.
#include <cstddef>
#include <iterator>
#include <optional>

#include "measure/MouseToolState.h"

enum DrawObjKind : int {
    KindLine = 0,
    KindRectangle = 1,
    KindEllipse = 2,
    KindAngle = 3,
    KindText = 5,
    KindArrow = 6,
    KindFreehand = 7,
    KindSelectRect = 9,
    KindVerticalRuler = 11,
    KindHorizontalRuler = 12,
    KindLocalZoom = 14,
    KindCobbAngle = 15,
    KindParallelLines = 16,
    KindGonometry = 17,
    KindCoxometry = 19,
    KindContour = 21,
    KindStitchPoints = 23,
};

// Where an object keeps the points beyond m_pt1 to m_pt4 and m_rect.
enum class KindPoints {
    Defining,     // only the defining points or the rectangle
    PointList,    // the growing point array (and its smoothed copy)
    Construction, // the guided construction's fixed array
};

// The shutter a selected object can become.
enum class KindShutter {
    None,
    Rectangular, // its rectangle
    Circular,    // its circle: only an ellipse drawn as a circle
    Polygonal,   // its points
};

// The measure items the object menu offers for a kind's selected object.
enum class KindMeasureItems {
    None,        // neither: it has no measure to hide or show
    HideAndShow, // "hide" while its measure shows, "show" while it is hidden
    ShowOnly,    // "show" while hidden, never "hide": a ruler's measure is the ruler
    AsLabel,     // hide and show while it labels an object (a text), none while it stands alone
};

struct DrawObjKindTraits {
    static constexpr int kNone = -1;
    // A stored freehand record carries more than two points, any number.
    static constexpr int kAnyPoints = 0;

    DrawObjKind kind;
    int annotType;    // the host's annotation type that arms its tool; kNone when no tool creates it
    int recordType;   // the type of its stored annotation record; kNone when never stored
    int recordPoints; // the points its record carries
    // The tool state its first press leaves: the one that places its further points, select for the others.
    ToolState afterPress;
    KindPoints points;
    bool label;             // a copy carries a copy of its label (measure or text)
    KindShutter shutter;    // what it becomes as a shutter
    bool densityText;       // its region gives a density text, hidden with its measure while it moves
    bool calibrated;        // its lengths and areas carry a unit: mm when the image is calibrated, else U
    bool endsOnDragRelease; // a drag's release ends its creation, as a second press does
    // The handle its first press leaves following the pointer: 1 its second point or corner, 2 the next arm
    // or point, 6 the gonometry's first point after its femoral square.
    int pressHandle;
    bool pressEndsTool; // its first press ends the tool: the rest is typed
    bool toolLabel;     // its tool gives a new object a label for its measure
    bool box;           // its figure is its rectangle, its corners put in order once drawn
    bool typedText;     // it shows a text the person types, not a measure: bold, kept shown while it moves
    KindMeasureItems measureItems; // the hide and show measure items of its object menu
    bool copiesRegion;             // its object menu copies the image under it to the clipboard
    bool calibrates;               // its object menu calibrates the image from its length
};

namespace drawobj_kind_detail {
// Every kind once, in table order. No default: a kind added to the enum and not here does not compile
// cleanly (-Wswitch), and the table below is checked against this order.
constexpr std::size_t IndexOf(DrawObjKind kind) {
    switch (kind) {
    case KindLine:
        return 0;
    case KindRectangle:
        return 1;
    case KindEllipse:
        return 2;
    case KindAngle:
        return 3;
    case KindText:
        return 4;
    case KindArrow:
        return 5;
    case KindFreehand:
        return 6;
    case KindSelectRect:
        return 7;
    case KindVerticalRuler:
        return 8;
    case KindHorizontalRuler:
        return 9;
    case KindLocalZoom:
        return 10;
    case KindCobbAngle:
        return 11;
    case KindParallelLines:
        return 12;
    case KindGonometry:
        return 13;
    case KindCoxometry:
        return 14;
    case KindContour:
        return 15;
    case KindStitchPoints:
        return 16;
    }
    return static_cast<std::size_t>(-1);
}
} // namespace drawobj_kind_detail

// clang-format off
inline constexpr DrawObjKindTraits kDrawObjKinds[] = {
    //  kind               annot record points after first press           points                    label
    //                     shutter                   density calibrated drag   hnd ends   tlabel box    typed
    //                     menu: measure items             copy   calibrate
    {KindLine,              1,     0,     2,     ToolState::Select,          KindPoints::Defining,     true,
                           KindShutter::None,        false,  true,      true,  1,  false, true,  false, false,
                           KindMeasureItems::HideAndShow,  false, true},
    {KindRectangle,         2,     1,     2,     ToolState::Select,          KindPoints::Defining,     true,
                           KindShutter::Rectangular, true,   true,      true,  1,  false, true,  true,  false,
                           KindMeasureItems::HideAndShow,  false, false},
    {KindEllipse,           3,     2,     2,     ToolState::Select,          KindPoints::Defining,     true,
                           KindShutter::Circular,    true,   true,      true,  1,  false, true,  true,  false,
                           KindMeasureItems::HideAndShow,  false, false},
    {KindAngle,             8,     3,     3,     ToolState::AngleSecondArm,  KindPoints::Defining,     true,
                           KindShutter::None,        false,  false,     false, 2,  false, true,  false, false,
                           KindMeasureItems::HideAndShow,  false, false},
    {KindText,              4,     4,     1,     ToolState::Select,          KindPoints::Defining,     false,
                           KindShutter::None,        false,  false,     false, 1,  true,  false, false, true,
                           KindMeasureItems::AsLabel,      false, false},
    {KindArrow,             6,     5,     2,     ToolState::Select,          KindPoints::Defining,     true,
                           KindShutter::None,        false,  false,     true,  1,  false, false, false, true,
                           KindMeasureItems::HideAndShow,  false, false},
    {KindFreehand,          5,     6,     0,     ToolState::FreehandAdding,  KindPoints::PointList,    true,
                           KindShutter::Polygonal,   true,   true,      false, 2,  false, true,  false, false,
                           KindMeasureItems::HideAndShow,  false, false},
    {KindSelectRect,        7,    -1,     0,     ToolState::Select,          KindPoints::Defining,     false,
                           KindShutter::None,        false,  false,     true,  1,  false, false, true,  false,
                           KindMeasureItems::None,         true,  false},
    {KindVerticalRuler,    -1,     7,     1,     ToolState::Select,          KindPoints::Defining,     false,
                           KindShutter::None,        false,  false,     false, 1,  false, false, false, false,
                           KindMeasureItems::ShowOnly,     false, false},
    {KindHorizontalRuler,  -1,    -1,     0,     ToolState::Select,          KindPoints::Defining,     false,
                           KindShutter::None,        false,  false,     false, 1,  false, false, false, false,
                           KindMeasureItems::ShowOnly,     false, false},
    {KindLocalZoom,        10,    12,     2,     ToolState::Select,          KindPoints::Defining,     false,
                           KindShutter::None,        false,  false,     true,  1,  false, false, true,  false,
                           KindMeasureItems::None,         false, false},
    {KindCobbAngle,        11,    13,     4,     ToolState::Select,          KindPoints::Defining,     true,
                           KindShutter::None,        false,  false,     false, 2,  false, true,  false, false,
                           KindMeasureItems::HideAndShow,  false, false},
    {KindParallelLines,    12,    14,     4,     ToolState::Select,          KindPoints::Defining,     true,
                           KindShutter::None,        false,  true,      false, 2,  false, true,  false, false,
                           KindMeasureItems::HideAndShow,  false, false},
    {KindGonometry,        13,    17,    14,     ToolState::GonometryAdding, KindPoints::Construction, true,
                           KindShutter::None,        false,  true,      false, 6,  false, true,  false, false,
                           KindMeasureItems::HideAndShow,  false, false},
    {KindCoxometry,        14,    18,     6,     ToolState::CoxometryAdding, KindPoints::Construction, true,
                           KindShutter::None,        false,  true,      false, 2,  false, true,  false, false,
                           KindMeasureItems::HideAndShow,  false, false},
    {KindContour,          16,    -1,     0,     ToolState::ContourAdding,   KindPoints::PointList,    true,
                           KindShutter::Polygonal,   false,  false,     false, 1,  false, true,  false, false,
                           KindMeasureItems::None,         false, false},
    {KindStitchPoints,     18,    -1,     0,     ToolState::Select,          KindPoints::Defining,     true,
                           KindShutter::None,        false,  false,     true,  1,  false, true,  false, false,
                           KindMeasureItems::None,         false, false},
};
// clang-format on

namespace drawobj_kind_detail {
constexpr bool TableInOrder() {
    for (std::size_t i = 0; i < std::size(kDrawObjKinds); ++i)
        if (IndexOf(kDrawObjKinds[i].kind) != i)
            return false;
    return true;
}
} // namespace drawobj_kind_detail
static_assert(drawobj_kind_detail::TableInOrder(), "every kind has its row, in the order of IndexOf");

// The row of a kind; a value that is no kind (never built) has none.
constexpr const DrawObjKindTraits* TraitsOf(DrawObjKind kind) {
    for (const DrawObjKindTraits& row : kDrawObjKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

constexpr const DrawObjKindTraits* TraitsOfRecordType(int recordType) {
    if (recordType == DrawObjKindTraits::kNone)
        return nullptr;
    for (const DrawObjKindTraits& row : kDrawObjKinds)
        if (row.recordType == recordType)
            return &row;
    return nullptr;
}

constexpr const DrawObjKindTraits* TraitsOfAnnotType(int annotType) {
    if (annotType == DrawObjKindTraits::kNone)
        return nullptr;
    for (const DrawObjKindTraits& row : kDrawObjKinds)
        if (row.annotType == annotType)
            return &row;
    return nullptr;
}

// The kind whose points a point-by-point tool state places, or null.
constexpr const DrawObjKindTraits* TraitsOfAddingState(ToolState state) {
    if (!MouseTool::AddsPointByPoint(state))
        return nullptr;
    for (const DrawObjKindTraits& row : kDrawObjKinds)
        if (row.afterPress == state)
            return &row;
    return nullptr;
}

// The kind whose tool a state arms; none for select and the states of a gesture under way.
constexpr std::optional<DrawObjKind> KindArmedBy(ToolState state) {
    switch (state) {
    case ToolState::Line:
        return KindLine;
    case ToolState::Rectangle:
        return KindRectangle;
    case ToolState::Ellipse:
        return KindEllipse;
    case ToolState::Angle:
        return KindAngle;
    case ToolState::Text:
        return KindText;
    case ToolState::Arrow:
        return KindArrow;
    case ToolState::Freehand:
        return KindFreehand;
    case ToolState::SelectRect:
        return KindSelectRect;
    case ToolState::LocalZoom:
        return KindLocalZoom;
    case ToolState::CobbAngle:
        return KindCobbAngle;
    case ToolState::ParallelLines:
        return KindParallelLines;
    case ToolState::Gonometry:
        return KindGonometry;
    case ToolState::Coxometry:
        return KindCoxometry;
    case ToolState::Contour:
        return KindContour;
    case ToolState::StitchPoints:
        return KindStitchPoints;
    case ToolState::AngleSecondArm:
    case ToolState::FreehandAdding:
    case ToolState::Select:
    case ToolState::GonometryAdding:
    case ToolState::CoxometryAdding:
    case ToolState::ContourAdding:
        break;
    }
    return std::nullopt;
}

// The state that arms a kind's tool: its own value; none for the kinds no tool creates.
constexpr std::optional<ToolState> ArmingState(DrawObjKind kind) {
    const auto state = static_cast<ToolState>(kind);
    if (KindArmedBy(state) != kind)
        return std::nullopt;
    return state;
}

namespace drawobj_kind_detail {
constexpr bool ToolsAgree() {
    for (const DrawObjKindTraits& row : kDrawObjKinds) {
        // The kinds a host's annotation type arms are those a tool state arms.
        if ((row.annotType != DrawObjKindTraits::kNone) != ArmingState(row.kind).has_value())
            return false;
        // A point-by-point state places the points of one kind only.
        if (MouseTool::AddsPointByPoint(row.afterPress) && TraitsOfAddingState(row.afterPress) != &row)
            return false;
    }
    return true;
}
} // namespace drawobj_kind_detail
static_assert(drawobj_kind_detail::ToolsAgree(), "every tool a host arms creates its own kind");

// What a kind's object becomes as a shutter; an ellipse only when it is a circle.
constexpr KindShutter ShutterOf(DrawObjKind kind, bool circle) {
    const DrawObjKindTraits* row = TraitsOf(kind);
    if (!row || (row->shutter == KindShutter::Circular && !circle))
        return KindShutter::None;
    return row->shutter;
}

// Whether a kind shows a text the person types; not a value that is no kind.
constexpr bool IsTypedText(DrawObjKind kind) {
    const DrawObjKindTraits* row = TraitsOf(kind);
    return row && row->typedText;
}

// The measure items the object menu offers for a kind's object; a text's depend on whether it labels one.
constexpr KindMeasureItems MeasureItemsOf(DrawObjKind kind, bool labelsAnObject) {
    const DrawObjKindTraits* row = TraitsOf(kind);
    if (!row)
        return KindMeasureItems::None;
    if (row->measureItems == KindMeasureItems::AsLabel)
        return labelsAnObject ? KindMeasureItems::HideAndShow : KindMeasureItems::None;
    return row->measureItems;
}

namespace drawobj_kind_detail {
constexpr bool MenuAgrees() {
    for (const DrawObjKindTraits& row : kDrawObjKinds) {
        // A measure in units or a density text is one the person can hide and show again.
        if ((row.calibrated || row.densityText) && row.measureItems != KindMeasureItems::HideAndShow)
            return false;
        // Only a length in the image's units can calibrate it.
        if (row.calibrates && !row.calibrated)
            return false;
    }
    return true;
}
constexpr bool CreationAgrees() {
    for (const DrawObjKindTraits& row : kDrawObjKinds) {
        // A label the tool makes is one a copy carries; only a typed text ends its tool at the press.
        if ((row.toolLabel && !row.label) || (row.pressEndsTool && !row.typedText))
            return false;
        // A box is its defining rectangle.
        if (row.box && row.points != KindPoints::Defining)
            return false;
        if (row.pressHandle < 1)
            return false;
    }
    return true;
}
} // namespace drawobj_kind_detail
static_assert(drawobj_kind_detail::CreationAgrees(),
              "a tool's label, first press and box agree with the kind");
static_assert(drawobj_kind_detail::MenuAgrees(),
              "every measure in units can be hidden; only one in units calibrates");
