#pragma once
// The mouse-tool values every control of the process shares: choosing a tool in one viewport arms it in all
// of them, and a key pressed in one control is the last key for all of them.
#include "platform/mfc/CPoint.h"

// The tool states that are not an object kind (the others are: DrawObjKind.h).
namespace MouseTool {
constexpr int kAngleSecondArm = 4;   // an angle's first arm is placed; the next press places the second
constexpr int kFreehandAdding = 8;   // a freehand line follows the pointer
constexpr int kSelect = 13;          // no tool: select, move and resize objects
constexpr int kGonometryAdding = 18; // a gonometry's construction points are placed one press at a time
constexpr int kCoxometryAdding = 20;
constexpr int kContourAdding = 22;
constexpr int kSpaceKey = 32;

// The point-by-point states that a cancel or a focus change leaves running: the freehand line and the
// guided constructions (a contour's is not among them).
constexpr bool KeepsPointByPoint(int state) {
    return state == kFreehandAdding || state == kGonometryAdding || state == kCoxometryAdding;
}
} // namespace MouseTool

int GetToolState();
void SetToolState(int state);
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
