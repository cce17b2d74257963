#pragma once
// The display control's interfaces: its dispatch interface `_DMorvane` and its event interface
// `_DMorvaneEvents`, one table each. The control's dispatch and event maps, the host's wrapper
// (CMorvane_Wrapper.h) and the tests are all made from these tables. The host calls by dispid, so the
// dispids are the contract. Addresses (datasets, host structures, window handles) travel as VT_I8, so a
// 64-bit address is never cut.
#include "platform/com/dispatch_table.h"

// {6A1C52E0-3B7D-4F21-8E94-1C0D2B3A4F60}
inline constexpr CLSID CLSID_MorvaneCtrl = {
    0x6A1C52E0, 0x3B7D, 0x4F21, {0x8E, 0x94, 0x1C, 0x0D, 0x2B, 0x3A, 0x4F, 0x60}};
// {6A1C52E1-3B7D-4F21-8E94-1C0D2B3A4F60}
inline constexpr CLSID CLSID_MorvanePropPage = {
    0x6A1C52E1, 0x3B7D, 0x4F21, {0x8E, 0x94, 0x1C, 0x0D, 0x2B, 0x3A, 0x4F, 0x60}};
// The type library MorvaneLib 1.0, which declares the two interfaces below.
// {6A1C52E4-3B7D-4F21-8E94-1C0D2B3A4F60}
inline constexpr GUID LIBID_MorvaneLib = {
    0x6A1C52E4, 0x3B7D, 0x4F21, {0x8E, 0x94, 0x1C, 0x0D, 0x2B, 0x3A, 0x4F, 0x60}};
// {6A1C52E2-3B7D-4F21-8E94-1C0D2B3A4F60}
inline constexpr IID DIID__DMorvane = {
    0x6A1C52E2, 0x3B7D, 0x4F21, {0x8E, 0x94, 0x1C, 0x0D, 0x2B, 0x3A, 0x4F, 0x60}};
// {6A1C52E3-3B7D-4F21-8E94-1C0D2B3A4F60}
inline constexpr IID DIID__DMorvaneEvents = {
    0x6A1C52E3, 0x3B7D, 0x4F21, {0x8E, 0x94, 0x1C, 0x0D, 0x2B, 0x3A, 0x4F, 0x60}};

// The playback members.
#define MORVANE_DISPATCH_PLAY(X)                                                                             \
    X(19, Method, SetModPlay, VT_EMPTY, VT_I2)                                                               \
    X(53, Method, SetStatOfflagModCine, VT_EMPTY, VT_I4)                                                     \
    X(62, Method, SetStatforModCinema, VT_EMPTY, VT_I2)                                                      \
    X(92, Method, StopPlayImageMultiframe, VT_EMPTY)                                                         \
    X(93, Method, IsPlayMFrameActive, VT_BOOL)                                                               \
    X(94, Method, CreateAVIFile, VT_BOOL)                                                                    \
    X(95, Method, IsMultiFrame, VT_BOOL)                                                                     \
    X(96, Method, IsCreatingAVIFileActive, VT_BOOL)                                                          \
    X(98, Method, LaunchMFrame, VT_BOOL)                                                                     \
    X(99, Method, IsMFPlayerDlgLauched, VT_BOOL)                                                             \
    X(100, Method, CleanMFrameRes, VT_EMPTY)                                                                 \
    X(128, Method, PlayRealTimeXA, VT_I4)                                                                    \
    X(129, Method, NextXAFrame, VT_I4, VT_BOOL)                                                              \
    X(130, Method, PreviousXAFrame, VT_I4, VT_BOOL)                                                          \
    X(132, Property, XASpeed, VT_I4)                                                                         \
    X(133, Property, NbrZoom, VT_I4)                                                                         \
    X(134, Property, PlayKind, VT_UI1)                                                                       \
    X(157, Method, GetXACurrentSpeed, VT_I4)                                                                 \
    X(164, Method, BuildBmpForCineMode, VT_EMPTY, VT_I8)                                                     \
    X(166, Method, SetModCin, VT_EMPTY, VT_BOOL)                                                             \
    X(189, Method, AnnulerScroll, VT_EMPTY, VT_BOOL)                                                         \
    X(192, Method, SetPlayManualScroll, VT_EMPTY, VT_BOOL)

// The view commands: zoom, pan, turns and mirrors, undo and rulers.
#define MORVANE_DISPATCH_VIEW(X)                                                                             \
    X(24, Method, ZoomIn, VT_EMPTY)                                                                          \
    X(23, Method, ZoomOut, VT_EMPTY)                                                                         \
    X(121, Method, ZoomInSmallStep, VT_EMPTY)                                                                \
    X(120, Method, ZoomOutSmallStep, VT_EMPTY)                                                               \
    X(115, Method, ZoomInSlider, VT_EMPTY, VT_I2)                                                            \
    X(114, Method, ZoomOutSlider, VT_EMPTY, VT_I2)                                                           \
    X(117, Method, ZoomImageSlider, VT_I2, VT_I2, VT_I2)                                                     \
    X(160, Method, IsScrollZoom, VT_EMPTY)                                                                   \
    X(191, Method, Zoomer100pr100, VT_EMPTY, VT_I4)                                                          \
    X(32, Method, SetInitPosition, VT_BOOL)                                                                  \
    X(85, Method, UndoAllDep, VT_EMPTY)                                                                      \
    X(153, Method, UndoDeplacement, VT_EMPTY, VT_BOOL)                                                       \
    X(50, Method, UndoZoomAndDeplacement, VT_EMPTY, VT_I2)                                                   \
    X(25, Method, UndoAllTransformations, VT_EMPTY)                                                          \
    X(97, Method, ApplyOrientation, VT_BSTR, VT_I2)                                                          \
    X(35, Method, SetEtatCour, VT_I2, VT_I2, VT_BSTR, VT_I2, VT_BOOL)                                        \
    X(61, Method, GetEtat, VT_BSTR)                                                                          \
    X(54, Method, DepX, VT_I4)                                                                               \
    X(55, Method, DepY, VT_I4)                                                                               \
    X(56, Method, GetZoom, VT_R4)                                                                            \
    X(57, Method, GetNbZoom, VT_I4)                                                                          \
    X(116, Method, GetNbZoomSlider, VT_I4)                                                                   \
    X(151, Method, SetZoomImg, VT_I4, VT_R4, VT_I2, VT_I2, VT_I2, VT_R4)                                     \
    X(113, Method, SetMammoOcxType, VT_EMPTY, VT_I2, VT_I2, VT_I2)                                           \
    X(172, Method, SetAffichReglette, VT_EMPTY, VT_BSTR)                                                     \
    X(179, Method, GetAffichRegHori, VT_I4)                                                                  \
    X(180, Method, GetAffichRegVert, VT_I4)

// The loupe: opened, closed and tuned by any control, shared by all.
#define MORVANE_DISPATCH_LOUPE(X)                                                                            \
    X(16, Property, LoupeQuality, VT_BOOL)                                                                   \
    X(42, Method, ShowGlass, VT_EMPTY, VT_I2)                                                                \
    X(43, Method, CloseLope, VT_EMPTY)                                                                       \
    X(109, Method, SetLoopZoom, VT_EMPTY, VT_R8)                                                             \
    X(110, Method, SetGlasse, VT_EMPTY)                                                                      \
    X(112, Method, SetLoupMamoStyle, VT_I2)                                                                  \
    X(122, Property, CurrentModLoupSetting, VT_I2, VT_BSTR)                                                  \
    X(148, Property, LoupZoom, VT_R4)

// The local zoom windows of the annotation layer's local-zoom objects.
#define MORVANE_DISPATCH_LOCALZOOM(X)                                                                        \
    X(156, Method, ZoomSelectedPart, VT_EMPTY)                                                               \
    X(158, Method, DeletePartZmDlg, VT_EMPTY)                                                                \
    X(161, Method, Refresh4LocalZoom, VT_EMPTY, VT_BOOL)

// The windowing members: the window set, read and stored, presets, inversion and draw mode.
#define MORVANE_DISPATCH_WINDOWING(X)                                                                        \
    X(66, Method, ApplyNewContrast, VT_EMPTY, VT_I4, VT_I4)                                                  \
    X(86, Method, AppliqContrast1, VT_BOOL, VT_I4, VT_I4, VT_I8)                                             \
    X(46, Method, GetCurWidth, VT_I4)                                                                        \
    X(47, Method, GetCurCenter, VT_I4)                                                                       \
    X(58, Method, ContrastX, VT_I4)                                                                          \
    X(59, Method, ContrastY, VT_I4)                                                                          \
    X(70, Method, GetOrgWidth, VT_I4)                                                                        \
    X(71, Method, GetOrgCenter, VT_I4)                                                                       \
    X(78, Method, GetOrgWidths, VT_I8)                                                                       \
    X(79, Method, GetOrgCenters, VT_I8)                                                                      \
    X(67, Method, IsImageCT, VT_BOOL)                                                                        \
    X(102, Method, IsInitialContrast, VT_BOOL)                                                               \
    X(68, Method, SetCurContrastSelected, VT_EMPTY, VT_I2)                                                   \
    X(69, Method, GetCurContrastSelected, VT_I2)                                                             \
    X(84, Method, SetContrastMod, VT_EMPTY, VT_BOOL)                                                         \
    X(159, Method, SetAutoContrastList, VT_EMPTY, VT_I8)                                                     \
    X(108, Method, SetDisplySetting, VT_EMPTY, VT_I2)                                                        \
    X(22, Method, InverserImage, VT_EMPTY, VT_I2)                                                            \
    X(60, Method, GetInvers, VT_BOOL)

// The annotation tool members: tools, selection rectangle, overlay texts and stored layers.
#define MORVANE_DISPATCH_ANNOT(X)                                                                            \
    X(31, Method, CancelAnnotate, VT_EMPTY)                                                                  \
    X(52, Method, UndoLastAnnotate, VT_EMPTY)                                                                \
    X(21, Method, SupAnnotation, VT_EMPTY, VT_BOOL)                                                          \
    X(26, Method, SetbSelect, VT_EMPTY)                                                                      \
    X(27, Method, CancelSelected, VT_EMPTY)                                                                  \
    X(2, Property, SelectedRect, VT_VARIANT)                                                                 \
    X(3, Property, HideShowText, VT_I4)                                                                      \
    X(4, Property, AnnotateLevel, VT_BSTR)                                                                   \
    X(162, Method, CloseTheEditCtrl, VT_EMPTY)                                                               \
    X(188, Method, RefreshAnnot, VT_EMPTY)                                                                   \
    X(167, Method, GetMessageCoxoGono, VT_BSTR)                                                              \
    X(168, Method, GetDemarCoxoGono, VT_I4)                                                                  \
    X(89, Method, LoadAllHistoAnn, VT_EMPTY, VT_I8, VT_I4)                                                   \
    X(88, Method, GetHistoAnn, VT_I8)                                                                        \
    X(64, Method, UpdateHistoAnnot, VT_EMPTY, VT_BSTR, VT_I2)                                                \
    X(65, Method, RemoveAllHistoAnn, VT_EMPTY)                                                               \
    X(90, Method, SetBaseAnnotKey, VT_EMPTY, VT_BSTR)

// The print members: print pages, the hand-over to the print program and the print rasters.
#define MORVANE_DISPATCH_PRINT(X)                                                                            \
    X(101, Method, AddImageForPrint, VT_EMPTY)                                                               \
    X(119, Method, WriteBitsInFile, VT_I4, VT_BSTR, VT_I2, VT_I2, VT_I4)                                     \
    X(131, Method, WriteReelBitsInFile, VT_I4, VT_BSTR, VT_I2, VT_I2, VT_I4, VT_I4, VT_BOOL, VT_I8, VT_I4,   \
      VT_I4, VT_BOOL, VT_I4, VT_I4, VT_R8, VT_R8, VT_R4, VT_R4)                                              \
    X(136, Method, SetPrintReelSize, VT_EMPTY, VT_I4)                                                        \
    X(138, Method, SetPrintDependance, VT_EMPTY, VT_BOOL)                                                    \
    X(152, Method, SetSerieEtat4PrintFromIndepToDep, VT_EMPTY, VT_BSTR, VT_BSTR)                             \
    X(154, Method, ChangeNumPageAndIndex4Mesure, VT_EMPTY, VT_BSTR, VT_I2, VT_I2, VT_I2, VT_I2)              \
    X(169, Method, SetWinPrint3D, VT_EMPTY, VT_BOOL)                                                         \
    X(173, Method, GetPrintSelectedStat, VT_BOOL)                                                            \
    X(174, Method, SetPrintSelectedStat, VT_EMPTY, VT_BOOL)                                                  \
    X(175, Method, SetImgZoom4PrintSelected, VT_EMPTY)                                                       \
    X(176, Method, CopierCollerimg, VT_EMPTY, VT_I2)                                                         \
    X(177, Method, IndImgCopier, VT_EMPTY, VT_I2)                                                            \
    X(178, Method, IndPageImgCopier, VT_EMPTY, VT_I2)                                                        \
    X(186, Method, TailleRectEnMM, VT_EMPTY, VT_I4, VT_I4, VT_BOOL, VT_I4, VT_I4, VT_I4, VT_I4, VT_BOOL)

// The cardiac analyses: stenosis, calibration, ventricle contours, results dialog and patient data.
#define MORVANE_DISPATCH_CARDIAC(X)                                                                          \
    X(140, Method, StartQCAAnalisys, VT_EMPTY, VT_I4)                                                        \
    X(141, Method, StartQCACalibrage, VT_EMPTY, VT_I4)                                                       \
    X(142, Method, GetQCACaliber, VT_I4)                                                                     \
    X(143, Method, SetQCACaliber, VT_EMPTY, VT_I4)                                                           \
    X(144, Method, StartLVAAnalisys, VT_EMPTY, VT_I4)                                                        \
    X(145, Method, ShowQcaLvaDlg, VT_EMPTY, VT_I4)                                                           \
    X(146, Method, CaliberImage, VT_I4, VT_R4, VT_R4)                                                        \
    X(147, Method, SetPatientInfo, VT_EMPTY)

// The whole dispatch interface: 198 numbered members (44 and 135 are not used) and the stock Refresh and
// AboutBox.
#define MORVANE_DISPATCH(X)                                                                                  \
    X(5, Property, LockingStat, VT_BOOL)                                                                     \
    X(6, Property, IndexDcmdataCour, VT_I2)                                                                  \
    X(7, Property, IndexCxImage, VT_I2)                                                                      \
    X(8, Property, IndexCurrent, VT_I2)                                                                      \
    X(9, Property, CurrentPath, VT_BSTR)                                                                     \
    X(10, Property, MultiMod, VT_I2)                                                                         \
    X(11, Property, XPos, VT_I4)                                                                             \
    X(12, Property, YPos, VT_I4)                                                                             \
    X(13, Property, CurrentSrUID, VT_BSTR)                                                                   \
    X(14, Property, CurrentStUID, VT_BSTR)                                                                   \
    X(15, Property, CurrentPtName, VT_BSTR)                                                                  \
    X(17, Method, BuildBitmapFromFile, VT_I2, VT_BSTR, VT_BOOL, VT_I4, VT_BOOL)                              \
    X(18, Method, FreeBuffer32Pixel, VT_EMPTY, VT_I8)                                                        \
    X(29, Method, ClearBitmap, VT_EMPTY)                                                                     \
    X(30, Method, ExportDCM2JPEG, VT_EMPTY)                                                                  \
    X(36, Method, BuildBitmapFromDcmData, VT_EMPTY, VT_I8, VT_I2, VT_BSTR)                                   \
    X(37, Method, ReadImageUS, VT_BOOL, VT_BSTR, VT_BSTR, VT_BSTR, VT_I2)                                    \
    X(38, Method, FixeControl, VT_BOOL, VT_I2, VT_I2)                                                        \
    X(39, Method, UpdateLocalAdresses, VT_BOOL, VT_I8, VT_I2)                                                \
    X(45, Method, SetControlStat, VT_EMPTY, VT_I2)                                                           \
    X(48, Method, IsImageLoaded, VT_BOOL)                                                                    \
    X(63, Method, GetControlStat, VT_I2)                                                                     \
    X(72, Method, IsDcm, VT_BOOL)                                                                            \
    X(73, Method, SetChangeContrastForNewImage, VT_EMPTY, VT_BOOL)                                           \
    X(74, Method, CurAnnType, VT_I2)                                                                         \
    X(75, Method, CurAnnSurf, VT_R8)                                                                         \
    X(76, Method, CurAnnDens, VT_R8)                                                                         \
    X(80, Method, GetSize, VT_I4)                                                                            \
    X(81, Method, UpdateAnnotParams, VT_EMPTY, VT_BOOL, VT_I8, VT_I4, VT_I4, VT_I4)                          \
    X(82, Method, SetAll, VT_EMPTY, VT_BSTR, VT_BSTR, VT_BSTR, VT_I4, VT_BOOL, VT_I4, VT_I4, VT_I4, VT_I4,   \
      VT_BSTR, VT_I4)                                                                                        \
    X(83, Method, SetPathnameImageDcm, VT_EMPTY, VT_BSTR, VT_BSTR, VT_I8)                                    \
    X(91, Method, PlayImageMultiframe, VT_BOOL)                                                              \
    X(103, Method, WriteAnnotInFile, VT_EMPTY, VT_BSTR)                                                      \
    X(104, Method, GetUIDImage, VT_BSTR)                                                                     \
    X(105, Method, SetAnnotationLevel, VT_EMPTY, VT_BOOL, VT_BOOL)                                           \
    X(118, Method, GetDcmData, VT_I8)                                                                        \
    X(126, Method, InitAnnotVariable, VT_EMPTY, VT_R4)                                                       \
    X(127, Property, CurrentProjections, VT_BSTR)                                                            \
    X(137, Method, SetVarFromContener, VT_EMPTY, VT_I4)                                                      \
    X(149, Method, ChangeParent, VT_EMPTY, VT_I8)                                                            \
    X(155, Method, LoadAndFixeImg, VT_EMPTY, VT_BSTR)                                                        \
    X(163, Method, GetModalityImage, VT_BSTR)                                                                \
    X(165, Method, BuildDcmDATA, VT_EMPTY, VT_I8)                                                            \
    X(170, Method, SetIsCircle, VT_EMPTY, VT_BOOL)                                                           \
    X(182, Method, BuildDcmDATA_SANS_BUFFER, VT_EMPTY, VT_I8)                                                \
    X(183, Method, GetPosPointStitching, VT_EMPTY)                                                           \
    X(184, Method, GetNbPoint_Stitching, VT_I4)                                                              \
    X(187, Method, SetDroitVoirVIP, VT_EMPTY, VT_BOOL)                                                       \
    X(199, Method, DisableAllProjections, VT_EMPTY, VT_BOOL)                                                 \
    X(106, Method, SendProjections, VT_EMPTY, VT_I8)                                                         \
    X(107, Method, SetClickedProjections, VT_EMPTY, VT_BSTR, VT_I8, VT_I4)                                   \
    X(123, Method, GetCutLines, VT_I8)                                                                       \
    X(124, Method, SetCurrentProjection, VT_BOOL, VT_BSTR, VT_BSTR)                                          \
    X(125, Method, UpdateClickedCutLines, VT_EMPTY)                                                          \
    X(195, Method, GetImgPositionX, VT_R8)                                                                   \
    X(196, Method, GetImgPositionY, VT_R8)                                                                   \
    X(197, Method, GetImgPositionZ, VT_R8)                                                                   \
    X(198, Method, GetEpaisseur, VT_R8)                                                                      \
    X(200, Method, DrawAllProjection, VT_BOOL, VT_BSTR)                                                      \
    X(DISPID_REFRESH, Method, Refresh, VT_EMPTY)                                                             \
    X(DISPID_ABOUTBOX, Method, AboutBox, VT_EMPTY)                                                           \
    X(20, Method, SetFocusOLE, VT_EMPTY)                                                                     \
    X(28, Method, DisActiveMousMove, VT_EMPTY)                                                               \
    X(40, Method, EnableEffet, VT_EMPTY, VT_I2, VT_I2)                                                       \
    X(49, Method, CancelOldEffetandSetCursor, VT_EMPTY, VT_I2)                                               \
    X(51, Method, DisableEvenAndEffet, VT_EMPTY, VT_I2)                                                      \
    X(111, Method, SetZoom, VT_EMPTY, VT_R8)                                                                 \
    X(33, Method, MovImage, VT_I2, VT_I2, VT_I2, VT_I2)                                                      \
    X(34, Method, ZoomImage, VT_I2, VT_I2, VT_I2)                                                            \
    X(41, Method, AppliContrast, VT_BOOL, VT_I4, VT_I4, VT_I2, VT_I2)                                        \
    X(1, Property, AnnotType, VT_I2)                                                                         \
    X(77, Method, SetDicomPrint, VT_EMPTY)                                                                   \
    X(87, Method, SetWinPrint, VT_EMPTY, VT_BOOL)                                                            \
    X(139, Method, SetPrintWindows, VT_EMPTY, VT_BOOL)                                                       \
    X(150, Method, DeleteAllFromListe, VT_EMPTY)                                                             \
    X(171, Method, SetAdd2Img, VT_EMPTY, VT_BOOL)                                                            \
    X(181, Method, SetStitching, VT_EMPTY, VT_BOOL)                                                          \
    X(185, Method, Set_Ajuster_img_Stitching, VT_EMPTY, VT_BOOL)                                             \
    X(190, Method, SetLivret, VT_EMPTY, VT_BOOL)                                                             \
    X(193, Method, GetListeSerieOfStudy, VT_EMPTY, VT_BSTR, VT_I8)                                           \
    X(194, Method, GetListeHistoryOfPatient, VT_EMPTY, VT_BSTR, VT_I8)                                       \
    MORVANE_DISPATCH_PLAY(X)                                                                                 \
    MORVANE_DISPATCH_VIEW(X)                                                                                 \
    MORVANE_DISPATCH_WINDOWING(X)                                                                            \
    MORVANE_DISPATCH_ANNOT(X)                                                                                \
    MORVANE_DISPATCH_LOUPE(X)                                                                                \
    MORVANE_DISPATCH_LOCALZOOM(X)                                                                            \
    MORVANE_DISPATCH_PRINT(X)                                                                                \
    MORVANE_DISPATCH_CARDIAC(X)

// The events: 71 of the control's own and the three stock mouse events, whose Shift carries the control
// index (Button 1 left, 2 right); MouseMove carries Button 1, Shift 0 and screen coordinates.
#define MORVANE_EVENTS(X)                                                                                    \
    X(1, Event, ActiveModSign, VT_EMPTY)                                                                     \
    X(2, Event, OnFocus, VT_EMPTY)                                                                           \
    X(3, Event, NewFocus, VT_EMPTY, VT_I2)                                                                   \
    X(4, Event, OnKillFocus, VT_EMPTY, VT_I2)                                                                \
    X(5, Event, SendEvenDep, VT_EMPTY, VT_I2, VT_I2, VT_I2)                                                  \
    X(6, Event, SenEvenZoom, VT_EMPTY, VT_I2, VT_I2)                                                         \
    X(7, Event, SenEvenCont, VT_EMPTY, VT_I2, VT_I4, VT_I4)                                                  \
    X(8, Event, SetEvenEff, VT_EMPTY, VT_I2, VT_I2, VT_BSTR)                                                 \
    X(9, Event, ExportToFromJPEG, VT_EMPTY, VT_I2, VT_I2)                                                    \
    X(10, Event, SendFixedParam, VT_EMPTY, VT_I2, VT_I2, VT_BSTR, VT_I2)                                     \
    X(11, Event, SendArrangement, VT_EMPTY, VT_I2, VT_I2, VT_I2)                                             \
    X(12, Event, UpdateCheckedPoint, VT_EMPTY, VT_I2, VT_I2)                                                 \
    X(13, Event, UndoZoomAndDep, VT_EMPTY, VT_I2, VT_I2, VT_I2)                                              \
    X(14, Event, ImageCT, VT_EMPTY, VT_BOOL)                                                                 \
    X(15, Event, CurWidthAndCenter, VT_EMPTY, VT_I4, VT_I4)                                                  \
    X(16, Event, DrawSurfaceInToolBar, VT_EMPTY, VT_I2, VT_R8)                                               \
    X(17, Event, DrawDensityInToolBar, VT_EMPTY, VT_I2, VT_R8)                                               \
    X(18, Event, UserDefinedContrast, VT_EMPTY, VT_I4, VT_I4)                                                \
    X(19, Event, UpdateCurContrastSelected, VT_EMPTY)                                                        \
    X(20, Event, OnLButtonDownS, VT_EMPTY, VT_I4, VT_I4, VT_I4, VT_I4)                                       \
    X(21, Event, OnMouseMoveS, VT_EMPTY, VT_I4, VT_I4, VT_I4)                                                \
    X(22, Event, SendEvenDepPrint, VT_EMPTY, VT_I2, VT_I2, VT_I2, VT_BSTR)                                   \
    X(23, Event, SendEvenContrast, VT_EMPTY, VT_I2, VT_I2, VT_I2, VT_BSTR)                                   \
    X(24, Event, NoAnnotToolUsed, VT_EMPTY)                                                                  \
    X(25, Event, SelAnnotHasBeenDroped, VT_EMPTY)                                                            \
    X(26, Event, LButtonUp, VT_EMPTY)                                                                        \
    X(27, Event, RButtonUp, VT_EMPTY)                                                                        \
    X(28, Event, ZoomMinAtteint, VT_EMPTY)                                                                   \
    X(29, Event, BeginOrEndContrast, VT_EMPTY, VT_BOOL)                                                      \
    X(30, Event, GetProjections, VT_EMPTY, VT_I8, VT_BSTR, VT_BSTR, VT_BSTR)                                 \
    X(31, Event, SendClickedProjection, VT_EMPTY, VT_BSTR, VT_BSTR, VT_I4, VT_I4)                            \
    X(32, Event, LoupFromMenuContext, VT_EMPTY, VT_BOOL)                                                     \
    X(33, Event, SenEvenZoomSlider, VT_EMPTY, VT_I2, VT_I2)                                                  \
    X(34, Event, KeyDownInOcx, VT_EMPTY, VT_I4, VT_I4, VT_I4)                                                \
    X(35, Event, ImageAddedToPrintInterface, VT_EMPTY, VT_I4)                                                \
    X(36, Event, CutLinesActivation, VT_EMPTY, VT_I2, VT_BSTR, VT_I2)                                        \
    X(37, Event, NewFrame, VT_EMPTY, VT_I4, VT_BSTR, VT_I4, VT_I4)                                           \
    X(38, Event, sendEvenClear, VT_EMPTY, VT_I4)                                                             \
    X(39, Event, SendEvenDecalPlanche, VT_EMPTY, VT_I4)                                                      \
    X(40, Event, LoadImagesForPrint, VT_EMPTY, VT_BSTR)                                                      \
    X(41, Event, SendEventPrintReelSize, VT_EMPTY, VT_I4, VT_I4)                                             \
    X(42, Event, SendCommandToAllOcx, VT_EMPTY, VT_I2)                                                       \
    X(43, Event, CheckBottonToolBar, VT_EMPTY, VT_I2, VT_I2)                                                 \
    X(44, Event, SetCurrentPageNbr, VT_EMPTY)                                                                \
    X(45, Event, SetNbrOcxInPlanche, VT_EMPTY)                                                               \
    X(46, Event, SendQCAFinished, VT_EMPTY, VT_I2)                                                           \
    X(47, Event, SetQCAFormState, VT_EMPTY, VT_I2, VT_I2)                                                    \
    X(48, Event, TruncRequestEvent, VT_EMPTY, VT_BSTR, VT_BSTR, VT_BSTR)                                     \
    X(49, Event, SendEvenDragDropSerie, VT_EMPTY, VT_BSTR, VT_I2)                                            \
    X(50, Event, SetAutoContrastListe, VT_EMPTY)                                                             \
    X(51, Event, SenEvenZoomScroll, VT_EMPTY, VT_I2, VT_I2)                                                  \
    X(52, Event, Start3D, VT_EMPTY, VT_BSTR)                                                                 \
    X(53, Event, SendMessageCoxoGono, VT_EMPTY, VT_BSTR)                                                     \
    X(54, Event, DesactiveMiniview, VT_EMPTY, VT_BOOL)                                                       \
    X(55, Event, SetRegletteHotizontal, VT_EMPTY)                                                            \
    X(56, Event, SetRegletteVertical, VT_EMPTY)                                                              \
    X(57, Event, AddSoustractionImage, VT_EMPTY)                                                             \
    X(58, Event, IsTwoBtnZoomType, VT_EMPTY)                                                                 \
    X(59, Event, CalibrerImage, VT_EMPTY, VT_I4)                                                             \
    X(60, Event, sendEvenCouper, VT_EMPTY, VT_I4)                                                            \
    X(61, Event, sendEvenCopier, VT_EMPTY, VT_I4)                                                            \
    X(62, Event, sendEvenColler, VT_EMPTY, VT_I4)                                                            \
    X(63, Event, sendEvenDeplacer, VT_EMPTY, VT_I4)                                                          \
    X(64, Event, LoadImagesStitching, VT_EMPTY, VT_BSTR)                                                     \
    X(65, Event, SendPosPointStitching, VT_EMPTY, VT_I4, VT_I4, VT_I4, VT_I4)                                \
    X(66, Event, ClickPlusMoins, VT_EMPTY, VT_I2)                                                            \
    X(67, Event, SendEvenDeleteImage, VT_EMPTY, VT_I4)                                                       \
    X(68, Event, SendEvenScrollImage, VT_EMPTY, VT_I2, VT_I2, VT_I2)                                         \
    X(69, Event, SendSerieUIDToOpendIt, VT_EMPTY, VT_BSTR, VT_I4, VT_I4)                                     \
    X(70, Event, SendSendAddStFromMenu, VT_EMPTY, VT_BSTR, VT_BSTR, VT_I4)                                   \
    X(71, Event, StartCutLine, VT_EMPTY, VT_BSTR)                                                            \
    X(DISPID_MOUSEDOWN, Event, MouseDown, VT_EMPTY, VT_I2, VT_I2, VT_I4, VT_I4)                              \
    X(DISPID_MOUSEMOVE, Event, MouseMove, VT_EMPTY, VT_I2, VT_I2, VT_I4, VT_I4)                              \
    X(DISPID_MOUSEUP, Event, MouseUp, VT_EMPTY, VT_I2, VT_I2, VT_I4, VT_I4)
