#pragma once
// The kinds of annotation objects. Each value is the mouse tool state that creates the object; the tool
// states missing here (4, 8, 10, 13, 18, 20, 22) never name an object.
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
