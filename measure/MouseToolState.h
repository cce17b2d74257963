#pragma once
// The mouse-tool values every control of the process shares: choosing a tool in one viewport arms it in all
// of them, and a key pressed in one control is the last key for all of them.
#include "platform/mfc/CPoint.h"

// The mouse tool state, one for the whole process. An object kind's value is the state that arms its tool
// (DrawObjKind.h), so the two keep their numbers; the others are the states of a gesture under way and the
// select tool.
enum class ToolState : int {
    Line = 0,
    Rectangle = 1,
    Ellipse = 2,
    Angle = 3,
    AngleSecondArm = 4, // an angle's first arm is placed; the next press places the second
    Text = 5,
    Arrow = 6,
    Freehand = 7,
    FreehandAdding = 8, // a freehand line follows the pointer
    SelectRect = 9,
    Select = 13, // no tool: select, move and resize objects
    LocalZoom = 14,
    CobbAngle = 15,
    ParallelLines = 16,
    Gonometry = 17,
    GonometryAdding = 18, // a gonometry's construction points are placed one press at a time
    Coxometry = 19,
    CoxometryAdding = 20,
    Contour = 21,
    ContourAdding = 22, // a contour follows the pointer
    StitchPoints = 23,
};

namespace MouseTool {
constexpr int kSpaceKey = 32;

// The states whose presses add points to the object under way.
constexpr bool AddsPointByPoint(ToolState state) {
    switch (state) {
    case ToolState::FreehandAdding:
    case ToolState::GonometryAdding:
    case ToolState::CoxometryAdding:
    case ToolState::ContourAdding:
        return true;
    case ToolState::Line:
    case ToolState::Rectangle:
    case ToolState::Ellipse:
    case ToolState::Angle:
    case ToolState::AngleSecondArm:
    case ToolState::Text:
    case ToolState::Arrow:
    case ToolState::Freehand:
    case ToolState::SelectRect:
    case ToolState::Select:
    case ToolState::LocalZoom:
    case ToolState::CobbAngle:
    case ToolState::ParallelLines:
    case ToolState::Gonometry:
    case ToolState::Coxometry:
    case ToolState::Contour:
    case ToolState::StitchPoints:
        break;
    }
    return false;
}

// The point-by-point states that a cancel or a focus change leaves running: the freehand line and the
// guided constructions (a contour's is not among them).
constexpr bool KeepsPointByPoint(ToolState state) {
    return AddsPointByPoint(state) && state != ToolState::ContourAdding;
}
} // namespace MouseTool

ToolState GetToolState();
void SetToolState(ToolState state);
// The code of the last key pressed in any control.
int GetLastKey();
void SetLastKey(int key);
// 0 when no handle is dragged, else the handle or point that follows the mouse; the point count during
// point-by-point tools.
int GetToolHandle();
void SetToolHandle(int handle);
// The window point of the previous press or move of a gesture.
CPoint GetToolLastPoint();
void SetToolLastPoint(CPoint point);
// 0 none, 1 first axis (horizontal line, square box), 2 second axis (vertical line).
int GetToolAxisLock();
void SetToolAxisLock(int lock);
