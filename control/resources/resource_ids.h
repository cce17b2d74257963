#pragma once
// The ids of the display control's own resources, and its resource table.
#include "platform/ui/resource_table.h"
#include "platform/win32/wintypes.h"

// Cursors: the arrow, the pan hand, the two-button zoom, the print layout drag and the image scroll, then
// the cursors of the measuring and drawing tools.
enum : UINT {
    IDC_MORVANE_ARROW = 197,
    IDC_MORVANE_PAN = 195,
    IDC_MORVANE_ZOOM2 = 254,
    IDC_MORVANE_PRINTDRAG = 256,
    IDC_MORVANE_SCROLL = 261,
    IDC_MORVANE_CROSS = 194,
    IDC_MORVANE_CROSS_CIRCLE = 206,
    IDC_MORVANE_CROSS_SQUARE = 200,
    IDC_MORVANE_CROSS_ANGLE = 202,
    IDC_MORVANE_CROSS_DIAMOND = 204,
    IDC_MORVANE_CROSS_PLUS = 212,
    IDC_MORVANE_PEN = 207,
    IDC_MORVANE_PEN_PLUS = 209,
};

// Pictures: the background of an empty control and the loading spinner's eight phases (231 to 238).
enum : UINT {
    IDB_MORVANE_BACKGROUND = 247,
    IDB_MORVANE_SPINNER_FIRST = 231,
};

// The module's names as registration writes them, and the property page: its empty dialog and caption.
enum : UINT {
    IDS_MORVANE_NAME = 1,
    IDS_MORVANE_PPG_NAME = 6,
    IDS_MORVANE_PPG_CAPTION = 185,
    IDD_PROPPAGE_MORVANE = 186,
};

// The context menu of a viewport: popup 0 the image's menu, popup 1 the menu of a selected annotation.
enum : UINT {
    IDR_MORVANE_CONTEXT = 189,
};

// The control's commands: the items of its context menu and the commands it posts to itself. The class
// takes them in (`CMorvaneCtrl::kCmdZoomOut`); the menu resource and the menu code use these names only.
namespace morvane {
enum Command : UINT {
    // Popup 0, the image's menu, in its order.
    kCmdLoadImageForPrint = 32802,
    kCmdAddImage = 32854,
    kCmdTopologicalView = 32856, // heard by no one
    kCmdZoomOut = 32768,
    kCmdZoomIn = 32769,
    kCmdUndoZoom = 32777,
    kCmdMirrorHorizontal = 32770,
    kCmdMirrorVertical = 32779,
    kCmdRotateLeft = 32772,
    kCmdRotateRight = 32773,
    kCmdInvertImage = 32774,
    kCmdLaunchPlayer = 32798,
    kCmdCreateVideo = 32799,
    kCmdToolText = 32782,
    kCmdToolArrow = 32790,
    kCmdToolLine = 32775,
    kCmdToolRectangle = 32780,
    kCmdToolEllipse = 32784,
    kCmdToolAngle = 32800,
    kCmdToolFreehand = 32781,
    kCmdToolLocalZoom = 32836,
    kCmdToolCobbAngle = 32837,
    kCmdToolParallelLines = 32845,
    kCmdDeleteAnnotation = 32786,
    kCmdReferenceImage = 32869,
    kCmdExportJpeg = 32788,
    kCmdLoupe = 32792,
    kCmdDeletePrintImage = 32803,
    kCmdRemoveShutter = 32811,
    kCmdAbout = 32796, // heard by no one
    kCmdShiftImages = 32812,
    // The print scales, from 400 % down to the automatic fit; the range the control hears is First to Last.
    kCmdScale400 = 32832,
    kCmdScale200 = 32823,
    kCmdScale150 = 32824,
    kCmdScale100 = 32822,
    kCmdScale80 = 32826,
    kCmdScale60 = 32827,
    kCmdScale50 = 32828,
    kCmdScale40 = 32829,
    kCmdScale20 = 32830,
    kCmdScale10 = 32831,
    kCmdScaleAuto = 32834,
    kCmdScaleFirst = kCmdScale100,
    kCmdScaleLast = kCmdScaleAuto,
    kCmdPrintInvert = 32816,
    kCmdExtendSeries = 32820,
    kCmdDicomInfo = 32839,
    kCmdVolume3D = 32849,
    kCmdRulerVertical = 32853,
    kCmdRulerHorizontal = 32855,
    kCmdCut = 32859,
    kCmdCopy = 32862,
    kCmdPaste = 32861,
    // The placeholders of the "Series" and "Examen" submenus, replaced by the patient history.
    kCmdSeriesPlaceholder = 32865,
    kCmdStudyPlaceholder = 32867,
    // Popup 1, the menu of a selected annotation, in its order.
    kCmdDeleteObject = 32795,
    kCmdApplyShutter = 32804,
    kCmdChooseColour = 32789,
    kCmdEditText = 32791,
    kCmdHideMeasure = 32840,
    kCmdShowMeasure = 32842,
    kCmdCopyRegion = 32844,
    kCmdCalibrate = 32858,
    // Commands that are no menu item: posted by the display thread, the host or another viewport.
    kCmdPlayOnceEnded = 32807,
    kCmdFrameShown = 32808,
    kCmdStart3D = 32847,
    kCmdArmSelect = 32793,
    kCmdBroadcastPrint = 32794,
    kCmdScaleRealSize = 32813,
};
} // namespace morvane

// The table the module registers when it starts (made at first use, so that it never depends on the order
// in which the module's static objects are built).
const platform::res::ModuleResources& MorvaneResourceTable();
