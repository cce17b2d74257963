#pragma once
// The command ids of the main frame's menus and tool rows, and the resources of its bars.
#include "platform/win32/wintypes.h"

namespace frame_ids {

// Navigation row.
constexpr UINT kNextImage = 32821;
constexpr UINT kPreviousImage = 32822;
constexpr UINT kFirstImage = 32823;
constexpr UINT kLastImage = 32830;
constexpr UINT kManualCine = 32914;
constexpr UINT kAutoCine = 32847;
constexpr UINT kTextOverlay = 32841;
constexpr UINT kPresetPlace = 32840; // stands for the preset panel; hidden
constexpr UINT kNavigationSpare = 32934; // hidden

// Grid row: 1, 2, 4, 6, 9, 12, 16, 20 cells.
constexpr UINT kGrid1 = 32960;
constexpr UINT kGrid20 = 32967;

// Measures row.
constexpr UINT kCmdToolArrow = 32954;
constexpr UINT kCmdToolText = 32952;
constexpr UINT kCmdToolDistance = 32959;
constexpr UINT kCmdToolRectangle = 32958;
constexpr UINT kCmdToolEllipse = 32956;
constexpr UINT kCmdToolFreehand = 32957;
constexpr UINT kCmdToolAngle = 32969;
constexpr UINT kCmdToolCobbAngle = 32984;
constexpr UINT kCmdToolDistanceLines = 32985;
constexpr UINT kUndoAll = 32986;
constexpr UINT kCmdToolSelectPart = 32989;

// Zoom row.
constexpr UINT kZoomIn = 32856;
constexpr UINT kUndoZoom = 32793;
constexpr UINT kZoomOut = 32792;
constexpr UINT kLoupe = 32955;
constexpr UINT kFlipVertical = 32990;
constexpr UINT kFlipHorizontal = 32991;
constexpr UINT kRotateRight = 32992;
constexpr UINT kRotateLeft = 32993;
constexpr UINT kInvert = 32994;
constexpr UINT kRulers = 32995;
// Second ids of the same operations that no bar or menu carries.
constexpr UINT kFlipHorizontalAlt = 32873;
constexpr UINT kFlipVerticalAlt = 32874;
constexpr UINT kRotateRightAlt = 32875;
constexpr UINT kRotateLeftAlt = 32876;
constexpr UINT kInvertAlt = 32835;

// Menus.
constexpr UINT kPrintPage = 57607;   // ID_FILE_PRINT
constexpr UINT kCopy = 57634;        // ID_EDIT_COPY
constexpr UINT kStatusBar = 59393;   // ID_VIEW_STATUS_BAR
constexpr UINT kViewToolBar = 59392;     // ID_VIEW_TOOLBAR
constexpr UINT kMeasuresBar = 33082;
constexpr UINT kZoomBar = 33083;
constexpr UINT kEffectsBar = 33084;
constexpr UINT kConfigMeasures = 32983;
constexpr UINT kConfigCine = 32915;
constexpr UINT kConfigMultiMode = 32917;
constexpr UINT kConfigAnnotLevel = 32916;
constexpr UINT kConfigDisplay = 32970;
constexpr UINT kExamList = 61452;
constexpr UINT kPatientStudyLists = 32772;
constexpr UINT kStudyRootList = 32773;

// Toolbar resources and the row's background.
constexpr UINT kGridBarResource = 172;
constexpr UINT kNavigationBarResource = 205;
constexpr UINT kMeasuresBarResource = 308;
constexpr UINT kZoomBarResource = 322;
constexpr UINT kBarBackground = 310;
constexpr UINT kCineDialogResource = 209;

} // namespace frame_ids
