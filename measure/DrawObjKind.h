#pragma once
// The kinds of annotation objects and what each one is, in one table. A kind's value is the mouse tool state
// that creates it; the other tool states (MouseToolState.h) never name an object. The annotation types and
// stored-record types are numbers hosts and stored files carry: they never change.
#include <cstddef>
#include <iterator>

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

struct DrawObjKindTraits {
    static constexpr int kNone = -1;
    // A stored freehand record carries more than two points, any number.
    static constexpr int kAnyPoints = 0;

    DrawObjKind kind;
    int annotType;    // the host's annotation type that arms its tool; kNone when no tool creates it
    int recordType;   // the type of its stored annotation record; kNone when never stored
    int recordPoints; // the points its record carries
    int addingState;  // the tool state while its points are placed one by one; kNone when drawn by a drag
    KindPoints points;
    bool label; // a copy carries a copy of its label (measure or text)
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
    //  kind                 annot  record points  adding state                  points                    label
    {KindLine,                1,     0,     2,     -1,                           KindPoints::Defining,     true},
    {KindRectangle,           2,     1,     2,     -1,                           KindPoints::Defining,     true},
    {KindEllipse,             3,     2,     2,     -1,                           KindPoints::Defining,     true},
    {KindAngle,               8,     3,     3,     -1,                           KindPoints::Defining,     true},
    {KindText,                4,     4,     1,     -1,                           KindPoints::Defining,     false},
    {KindArrow,               6,     5,     2,     -1,                           KindPoints::Defining,     true},
    {KindFreehand,            5,     6,     0,     MouseTool::kFreehandAdding,   KindPoints::PointList,    true},
    {KindSelectRect,          7,    -1,     0,     -1,                           KindPoints::Defining,     false},
    {KindVerticalRuler,      -1,     7,     1,     -1,                           KindPoints::Defining,     false},
    {KindHorizontalRuler,    -1,    -1,     0,     -1,                           KindPoints::Defining,     false},
    {KindLocalZoom,          10,    12,     2,     -1,                           KindPoints::Defining,     false},
    {KindCobbAngle,          11,    13,     4,     -1,                           KindPoints::Defining,     true},
    {KindParallelLines,      12,    14,     4,     -1,                           KindPoints::Defining,     true},
    {KindGonometry,          13,    17,    14,     MouseTool::kGonometryAdding,  KindPoints::Construction, true},
    {KindCoxometry,          14,    18,     6,     MouseTool::kCoxometryAdding,  KindPoints::Construction, true},
    {KindContour,            16,    -1,     0,     MouseTool::kContourAdding,    KindPoints::PointList,    true},
    {KindStitchPoints,       18,    -1,     0,     -1,                           KindPoints::Defining,     true},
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
constexpr const DrawObjKindTraits* TraitsOf(int kind) {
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
constexpr const DrawObjKindTraits* TraitsOfAddingState(int state) {
    if (state == DrawObjKindTraits::kNone)
        return nullptr;
    for (const DrawObjKindTraits& row : kDrawObjKinds)
        if (row.addingState == state)
            return &row;
    return nullptr;
}
