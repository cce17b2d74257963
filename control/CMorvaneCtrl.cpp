/*
 * Ties an OLE control's window to its drawing engine, its host and the state shared by the
 * controls of the module. Construction reads settings from the registry and a text file, OnCreate
 * enters the control in the shared lists, and OnDestroy and the destructor undo this in turn.
 * Window messages pass through the message map to handlers that hand sizes and device contexts to
 * the engine, while the host reads and sets state through the Get and Set methods and hears back
 * through the Fire events. Module state is reached through a pointer that may be null, so its
 * users test it first.
 */
#include "control/CMorvaneCtrl.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "control/MorvaneModule.h"
#include "dicomlib/CKXRegKey.h"
#include "dicomlib/CLangFile.h"
#include "measure/CDrawManager.h"
#include "measure/GeometryMath.h"
#include "measure/MouseToolState.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/mfc/afxmsgbox.h"
#include "platform/ui/resources.h"
#include "platform/win32/cp1252_literal.h"
#include "platform/win32/crt.h"
#include "platform/win32/paths.h"
#include "tools/PartZoomDlg.h"
#include "tools/ViewerTable.h"

namespace {

// A relative path, so it is resolved against the process's current folder at the moment of
// opening, not against m_workingFolder.
constexpr char kPredefinedTextFile[] = "..//extra//PredefTextAnnot.txt";
// Size of the read buffer with its terminator: fgets takes at most 499 characters at a time, so a
// line of 600 characters becomes two entries, of 499 and 101.
constexpr std::size_t kPredefinedLineChars = 500;
constexpr COLORREF kBackground = RGB(0, 0, 0);

// The accent must reach the registry key name as a code page 1252 byte, whatever the encoding of
// the source. Reads and writes both build the key here so that they meet at the same place.
std::string GeneralKey() {
    return std::string(kProductRegKey) + "\\" + "Générale"_cp1252;
}

// Null when there is no module, in which case each caller chooses its own fallback. The pointer
// refers to a member of the module objects and must not be freed.
ControlSharedState* Shared() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    return module ? &module->m_shared : nullptr;
}

// Allocates a new BSTR at each call; ownership passes to the caller, which for the host's getters
// is the host.
BSTR AllocText(const char* text) {
    return CString(text).AllocSysString();
}

} // namespace

// Copies at most fieldChars - 1 characters and ends the field with a zero: with a field of 8,
// "ABCDEFGHIJ" is stored as "ABCDEFG". A null text empties the field, and a null or zero-sized
// field is left alone. Bytes after the terminator keep their old content.
void CopyBounded(char* field, std::size_t fieldChars, const char* text) {
    if (!field || fieldChars == 0)
        return;
    const std::size_t length = text ? strnlen(text, fieldChars - 1) : 0;
    // A null text gives length 0 and so never reaches memcpy, which must not be given a null
    // pointer even for zero bytes.
    if (length)
        std::memcpy(field, text, length);
    field[length] = '\0';
}

// The tool commands are mapped as ranges of a single id because a range entry passes the command
// id to its handler, which lets OnToolCommand serve them all. A plain ON_COMMAND handler receives
// no id.
BEGIN_MESSAGE_MAP(CMorvaneCtrl, COleControl)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_TIMER()
ON_COMMAND(CMorvaneCtrl::kCmdFrameShown, OnFrameShown)
ON_COMMAND(CMorvaneCtrl::kCmdPlayOnceEnded, OnPlayOnceEnded)
ON_COMMAND(CMorvaneCtrl::kCmdLaunchPlayer, OnLaunchPlayer)
ON_COMMAND(CMorvaneCtrl::kCmdCreateVideo, OnCreateVideo)
ON_COMMAND(CMorvaneCtrl::kCmdApplyShutter, OnApplyShutter)
ON_COMMAND(CMorvaneCtrl::kCmdRemoveShutter, OnRemoveShutter)
ON_COMMAND(CMorvaneCtrl::kCmdReferenceImage, OnReferenceImage)
ON_COMMAND(CMorvaneCtrl::kCmdStart3D, OnStart3D)
ON_COMMAND_RANGE(CMorvaneCtrl::kFirstProjectionCommand, CMorvaneCtrl::kLastProjectionCommand,
                 OnProjectionCommand)
ON_UPDATE_COMMAND_UI(CMorvaneCtrl::kCmdLaunchPlayer, OnUpdateLaunchPlayer)
ON_UPDATE_COMMAND_UI(CMorvaneCtrl::kCmdCreateVideo, OnUpdateCreateVideo)
ON_COMMAND(CMorvaneCtrl::kCmdInvertImage, OnInvertImage)
ON_COMMAND(CMorvaneCtrl::kCmdPrintInvert, OnPrintInvert)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdToolText, CMorvaneCtrl::kCmdToolText, OnToolCommand)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdToolArrow, CMorvaneCtrl::kCmdToolArrow, OnToolCommand)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdToolLine, CMorvaneCtrl::kCmdToolLine, OnToolCommand)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdToolRectangle, CMorvaneCtrl::kCmdToolRectangle, OnToolCommand)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdToolEllipse, CMorvaneCtrl::kCmdToolEllipse, OnToolCommand)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdToolAngle, CMorvaneCtrl::kCmdToolAngle, OnToolCommand)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdToolFreehand, CMorvaneCtrl::kCmdToolFreehand, OnToolCommand)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdToolLocalZoom, CMorvaneCtrl::kCmdToolLocalZoom, OnToolCommand)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdToolCobbAngle, CMorvaneCtrl::kCmdToolCobbAngle, OnToolCommand)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdToolParallelLines, CMorvaneCtrl::kCmdToolParallelLines, OnToolCommand)
ON_COMMAND(CMorvaneCtrl::kCmdDeleteAnnotation, OnDeleteAnnotation)
ON_COMMAND(CMorvaneCtrl::kCmdArmSelect, OnArmSelect)
ON_COMMAND(CMorvaneCtrl::kCmdDeleteObject, OnDeleteObject)
ON_COMMAND(CMorvaneCtrl::kCmdHideMeasure, OnHideMeasure)
ON_COMMAND(CMorvaneCtrl::kCmdShowMeasure, OnShowMeasure)
ON_COMMAND(CMorvaneCtrl::kCmdChooseColour, OnChooseColour)
ON_COMMAND(CMorvaneCtrl::kCmdEditText, OnEditText)
ON_COMMAND(CMorvaneCtrl::kCmdVolume3D, OnVolume3D)
ON_COMMAND(CMorvaneCtrl::kCmdZoomIn, OnZoomInCommand)
ON_COMMAND(CMorvaneCtrl::kCmdZoomOut, OnZoomOutCommand)
ON_COMMAND(CMorvaneCtrl::kCmdMirrorHorizontal, OnMirrorHorizontal)
ON_COMMAND(CMorvaneCtrl::kCmdMirrorVertical, OnMirrorVertical)
ON_COMMAND(CMorvaneCtrl::kCmdRotateRight, OnRotateRight)
ON_COMMAND(CMorvaneCtrl::kCmdRotateLeft, OnRotateLeft)
ON_COMMAND(CMorvaneCtrl::kCmdUndoZoom, OnUndoZoomCommand)
ON_COMMAND(CMorvaneCtrl::kCmdRulerVertical, OnRulerVertical)
ON_COMMAND(CMorvaneCtrl::kCmdRulerHorizontal, OnRulerHorizontal)
ON_UPDATE_COMMAND_UI(CMorvaneCtrl::kCmdRulerVertical, OnUpdateRulerVertical)
ON_UPDATE_COMMAND_UI(CMorvaneCtrl::kCmdRulerHorizontal, OnUpdateRulerHorizontal)
// The context menu: its states, the series and study items, the image addition and the series extension.
ON_WM_INITMENUPOPUP()
ON_COMMAND_RANGE(seriesmenu::kSeriesFirst, seriesmenu::kSeriesLast, OnSeriesCommand)
ON_COMMAND_RANGE(seriesmenu::kSeriesMoreFirst, seriesmenu::kSeriesMoreLast, OnSeriesCommand)
ON_COMMAND_RANGE(seriesmenu::kStudyFirst, seriesmenu::kStudyLast, OnStudyCommand)
ON_COMMAND(CMorvaneCtrl::kCmdExtendSeries, OnExtendSeries)
ON_COMMAND(CMorvaneCtrl::kCmdAddImage, OnAddImageCommand)
ON_COMMAND(CMorvaneCtrl::kCmdLoupe, OnLoupeCommand)
ON_COMMAND(CMorvaneCtrl::kCmdDicomInfo, ShowDicomInfo)
ON_COMMAND(CMorvaneCtrl::kCmdAbout, OnInertCommand)
ON_COMMAND(CMorvaneCtrl::kCmdTopologicalView, OnInertCommand)
// The calibration on the selected line: its squared length to the host.
ON_COMMAND(CMorvaneCtrl::kCmdCalibrate, OnCalibrateCommand)
// The print page, the print program and the exports.
ON_COMMAND(CMorvaneCtrl::kCmdDeletePrintImage, OnDeletePrintImage)
ON_COMMAND(CMorvaneCtrl::kCmdShiftImages, OnShiftImages)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdScaleFirst, CMorvaneCtrl::kCmdScaleLast, OnPrintScale)
ON_COMMAND_RANGE(CMorvaneCtrl::kCmdScaleRealSize, CMorvaneCtrl::kCmdScaleRealSize, OnPrintScale)
ON_COMMAND(CMorvaneCtrl::kCmdCut, OnCutImage)
ON_COMMAND(CMorvaneCtrl::kCmdCopy, OnCopyImage)
ON_COMMAND(CMorvaneCtrl::kCmdPaste, OnPasteImage)
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_COMMAND(CMorvaneCtrl::kCmdBroadcastPrint, OnBroadcastPrint)
ON_COMMAND(CMorvaneCtrl::kCmdLoadImageForPrint, OnLoadImageForPrint)
ON_COMMAND(CMorvaneCtrl::kCmdExportJpeg, OnExportJpeg)
ON_UPDATE_COMMAND_UI(CMorvaneCtrl::kCmdExportJpeg, OnUpdateExportJpeg)
ON_COMMAND(CMorvaneCtrl::kCmdCopyRegion, OnCopyRegionToClipboard)
END_MESSAGE_MAP()

CMorvaneCtrl::CMorvaneCtrl() : m_engine(std::make_unique<CMorvane>()) {
    // The stock mouse events carry the control index; the mouse handling fires them itself.
    SetStockMouseEvents(false);
    // Windows gives the same message number to every program that registers the same string, so
    // these texts are a contract with the other side: changing one letter silently breaks the
    // exchange.
    m_msgDicomPrint = RegisterWindowMessageA("DICOMPRINT");
    m_msgDeleteImage = RegisterWindowMessageA("DELETE IMAGE");
    m_msgHideShowText = RegisterWindowMessageA("HIDE SHOW ANNOTATE TEXT");
    m_msgHideShowPrint = RegisterWindowMessageA("H S ANNOTATE DICOMPRINT");
    m_msgLoadToPrint = RegisterWindowMessageA("Load Image To Print Interface");
    ControlSharedState* shared = Shared();
    if (!shared)
        return; // a control outside a started module reads nothing and shares nothing
    ReadWorkingFolder(*shared);
    // Each cursor is stored at the position of its id in kCursorIds; GetControlCursor relies on
    // the two arrays running in parallel.
    for (std::size_t i = 0; i < kCursorIds.size(); ++i)
        m_cursors[i] = LoadCursorA(MorvaneResourceHandle(), MAKEINTRESOURCE(kCursorIds[i]));
    shared->m_printDependence = false;
    ReadPredefinedTexts();
    ReadRegistry(*shared);
    const std::string general = GeneralKey();
    CKXRegKey key(general.c_str());
    // Each variable starts with the engine's present value, so that value goes back unchanged
    // through SetQualityDraw when the read does not write to it.
    int small = m_engine->GetQualitySmall();
    key.ReadInt("Afficher Quality taille image moins 600", &small);
    int middle = m_engine->GetQualityMiddle();
    key.ReadInt("Afficher Quality taille image entre 600_1200", &middle);
    int large = m_engine->GetQualityLarge();
    key.ReadInt("Afficher Quality taille image sup 1200", &large);
    m_engine->SetQualityDraw(small, middle, large);
}

CMorvaneCtrl::~CMorvaneCtrl() {
    // The display thread paints through the engine: it ends before anything goes.
    EndDisplayThread();
    // The engine goes before the loader's dataset it may still point at.
    m_engine->SetControl(nullptr);
    m_engine.reset();
    // The handles belong to this control and are destroyed here, so a cursor obtained from
    // GetControlCursor must not be used after the control has gone.
    for (HCURSOR& cursor : m_cursors)
        if (cursor)
            DestroyCursor(std::exchange(cursor, nullptr));
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module)
        return;
    module->m_analysisPoints.Release(this);
    {
        // The store lock covers only the removal of this owner's annotations and is released at
        // the end of the block, before the registry is written.
        CSingleLock lock(&module->m_storeLock, TRUE);
        module->m_annotManager.ForgetOwner(this);
    }
    // The automatic presets go with each control (the next image asks the host for them again); the list
    // holds the module's own copies, so no host record is touched.
    module->m_autoPresets.clear();
    // Each control writes the shared sizes as it goes, so with several controls the last one
    // destroyed decides what stays in the registry.
    WriteSizes(module->m_shared);
    // A newer control may have taken this place since, and its pointer must then be kept.
    if (module->m_shared.m_lastCreated == this)
        module->m_shared.m_lastCreated = nullptr;
}

void CMorvaneCtrl::DoPropExchange(CPropExchange* pPX) {
    // The version is exchanged before the stock properties because the base class uses the version
    // found in the stream to read what follows.
    ExchangeVersion(pPX, kPropertyVersion);
    COleControl::DoPropExchange(pPX);
}

// Gives null for an id that is not in kCursorIds, and also for a known id whose cursor was not
// loaded, as in a control made without a module.
HCURSOR CMorvaneCtrl::GetControlCursor(UINT id) const {
    const auto found = std::find(kCursorIds.begin(), kCursorIds.end(), id);
    return found == kCursorIds.end() ? nullptr
                                     : m_cursors[static_cast<std::size_t>(found - kCursorIds.begin())];
}

// True for "C:" and "C:\", false for "C:\Data" and for a network path, whose second character is
// not a colon. The tests run from left to right and stop at the terminator, so a short string is
// not read past its end.
BOOL CMorvaneCtrl::IsDriveRoot(const char* path) {
    if (!path || path[0] == '\0' || path[1] != ':')
        return FALSE;
    return path[2] == '\0' || (path[2] == '\\' && path[3] == '\0');
}

// A print window follows its own shared flag, and other windows follow the module's mode, where
// only the value 1 means dependent. Without a module the answer is TRUE, which agrees with the 1
// that GetMultiMod then returns.
BOOL CMorvaneCtrl::IsDependentMode() const {
    const ControlSharedState* shared = Shared();
    if (!shared)
        return TRUE;
    if (m_state.m_printWindowMode)
        return shared->m_printDependence ? TRUE : FALSE;
    return shared->m_dependentMode == 1;
}

void CMorvaneCtrl::ReadWorkingFolder(ControlSharedState& shared) {
    char folder[kWorkingFolderChars] = {};
    const DWORD length = GetCurrentDirectoryA(kWorkingFolderChars, folder);
    // A result as large as the buffer or larger means the path did not fit. The shared folder then
    // keeps the value it had, since nothing is copied before this test.
    if (length == 0 || length >= kWorkingFolderChars) {
        AfxMessageBox(gLangFile.GetText("MsgMorvaneCtrl_GetCurrentFails"));
        return;
    }
    if (IsDriveRoot(folder)) {
        // Windows reports a drive root with its backslash, so "C:\" becomes "C:\PELLIX" without
        // adding a separator.
        const std::string rooted = std::string(folder) + "PELLIX";
        CopyBounded(shared.m_workingFolder, sizeof shared.m_workingFolder, rooted.c_str());
    } else {
        CopyBounded(shared.m_workingFolder, sizeof shared.m_workingFolder, folder);
    }
}

// Must be called with a module present, which the constructor has checked. The list is shared and
// filled once; while it is still empty, each new control tries the file again.
void CMorvaneCtrl::ReadPredefinedTexts() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module->m_predefinedTexts.empty())
        return;
    std::FILE* file = crt::fopen(kPredefinedTextFile, "rt");
    if (!file) {
        // Created empty so that a user can fill it; a read-only disc simply keeps the list empty.
        if (std::FILE* created = crt::fopen(kPredefinedTextFile, "wt"))
            std::fclose(created);
        return;
    }
    char line[kPredefinedLineChars];
    while (std::fgets(line, sizeof line, file)) {
        // strcspn gives the full length when there is no newline, so a last line without one is
        // kept whole. A blank line becomes an empty entry.
        line[std::strcspn(line, "\n")] = '\0';
        module->m_predefinedTexts.emplace_back(line);
    }
    std::fclose(file);
}

// The sizes are read for every control and replace the shared ones, while the modes further down
// are read only once for the module.
void CMorvaneCtrl::ReadRegistry(ControlSharedState& shared) {
    const std::string general = GeneralKey();
    CKXRegKey key(general.c_str());
    AnnotationSizes sizes;
    key.ReadInt("Mesure Size", &sizes.measure);
    key.ReadInt("Texte Size", &sizes.text);
    key.ReadInt("Planche Mesure Size", &sizes.sheetMeasure);
    key.ReadInt("Planche Texte Size", &sizes.sheetText);
    shared.m_sizes = sizes;
    // A later control must not put the registry's mode back over one that the host has set
    // meanwhile through SetMultiMod.
    if (shared.m_registryModesRead)
        return;
    shared.m_registryModesRead = true;
    int dependent = 1;
    key.ReadInt("Mode Dependant", &dependent);
    shared.m_dependentMode = static_cast<short>(dependent);
    const std::string screens = general + "\\Windows and Screens";
    CKXRegKey screensKey(screens.c_str());
    int appMode = 2;
    screensKey.ReadInt("ModeApp", &appMode);
    // A stored 10 is turned into 1 and other values pass unchanged; the variable starts at 2 for
    // the case where the read leaves it alone.
    shared.m_appMode = appMode == 10 ? 1 : appMode;
}

void CMorvaneCtrl::WriteSizes(const ControlSharedState& shared) {
    const std::string general = GeneralKey();
    CKXRegKey key(general.c_str());
    key.WriteInt("Planche Texte Size", shared.m_sizes.sheetText);
    key.WriteInt("Mesure Size", shared.m_sizes.measure);
    key.WriteInt("Texte Size", shared.m_sizes.text);
    key.WriteInt("Planche Mesure Size", shared.m_sizes.sheetMeasure);
}

BOOL CMorvaneCtrl::PreCreateWindow(CREATESTRUCT& cs) {
    // The scroll bar has to be part of the window style from the start, as OnCreate sets its range
    // and position. CS_DBLCLKS in the class below is likewise what makes Windows send the double
    // clicks that the message map handles.
    cs.style |= WS_VSCROLL;
    // A resize fits the picture again (OnSize), and draws nothing itself: the whole window must be painted
    // anew, a smaller one as well, or it keeps the old picture's corner.
    cs.lpszClass =
        AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW));
    return COleControl::PreCreateWindow(cs);
}

// Returning -1 makes Windows abandon the window. The base class runs first because the later steps
// need a valid window, and the drop target comes last because its registration needs the window
// handle.
int CMorvaneCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (COleControl::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (ControlSharedState* shared = Shared()) {
        shared->m_lastCreated = this;
        shared->m_controls.push_back(this);
    }
    RegisterViewer(this);
    m_engine->SetControl(this);
    // Minimum and maximum are equal, so there is nothing to scroll at first. Only the second call
    // asks for a redraw.
    SetScrollRange(SB_VERT, 1, 1, FALSE);
    SetScrollPos(SB_VERT, 1, TRUE);
    // Without its picture an empty control is painted black.
    if (const HINSTANCE resources = MorvaneResourceHandle();
        resources && !m_background.GetSafeHandle() &&
        m_background.Attach(LoadBitmapA(resources, MAKEINTRESOURCE(IDB_MORVANE_BACKGROUND))) &&
        m_backgroundDC.CreateCompatibleDC(nullptr))
        m_backgroundDC.SelectObject(&m_background);
    // Text and files dragged onto the control; a control that cannot take them is not made.
    m_dropTarget.Attach(CMorvaneDropTarget::Create(
        [this](const char* text, std::size_t length) { OnDropText(text, length); }));
    if (!m_dropTarget || RegisterDragDrop(m_hWnd, m_dropTarget) != S_OK) {
        // Letting the target go on failure keeps the rule that m_dropTarget is set only while a
        // registration stands; OnDestroy uses it to decide whether there is one to revoke.
        m_dropTarget.Release();
        return -1;
    }
    return 0;
}

void CMorvaneCtrl::OnSize(UINT nType, int cx, int cy) {
    COleControl::OnSize(nType, cx, cy);
    CRect client;
    GetClientRect(&client);
    // The engine gets the new rectangle even when no image is loaded, and it must have it before
    // FitKeepingPan is called below.
    m_engine->SetClientRect(client);
    // The first size makes the pens, as the first paint does: the pens never change colour.
    if (!std::exchange(m_sizedOnce, true))
        m_engine->CreatePens(nullptr);
    if (m_state.m_imageLoaded) {
        // The order counts: the main picture is fitted first, and the local zoom windows and the
        // loupe are brought up to date after it.
        m_engine->FitKeepingPan();
        RebindLocalZoomWindows();
        RefreshLoupe();
    }
}

void CMorvaneCtrl::OnPaint() {
    // The paint context must be created even if little is drawn: it validates the window, and
    // without that Windows would keep sending paint messages.
    CPaintDC dc(this);
    // The pens never change colour: made again only by the first paint.
    if (!m_pensMade) {
        m_engine->CreatePens(&dc);
        m_pensMade = true;
    }
    if (m_state.m_imageLoaded)
        m_engine->PaintView(&dc);
    else
        DrawBackground(&dc);
}

void CMorvaneCtrl::DrawBackground(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    BITMAP picture{};
    // Covers both a background that OnCreate could not load and one whose dimensions cannot be
    // read; the stretch below needs the bitmap's width and height.
    if (!m_backgroundDC.GetSafeHdc() || !m_background.GetBitmap(&picture)) {
        pDC->FillSolidRect(&client, kBackground);
        return;
    }
    // Stretched over the whole client area, whatever its shape.
    const int mode = pDC->SetStretchBltMode(COLORONCOLOR);
    // COLORONCOLOR drops surplus rows and columns instead of blending them. The earlier mode is
    // put back afterwards because the device context belongs to the caller.
    pDC->StretchBlt(client.left, client.top, client.Width(), client.Height(), &m_backgroundDC, 0, 0,
                    picture.bmWidth, picture.bmHeight, SRCCOPY);
    pDC->SetStretchBltMode(mode);
}

BOOL CMorvaneCtrl::OnEraseBkgnd(CDC*) {
    return TRUE; // the paint covers the whole client area
}

// Takes apart what OnCreate set up while the window handle is still valid, and calls the base
// class last. The destructor ends the display thread and detaches the engine again, which also
// serves a control whose window was never created, so both calls must bear being repeated.
void CMorvaneCtrl::OnDestroy() {
    // The display thread paints into this window and posts to it. It never waits for this thread, so the
    // join cannot deadlock.
    EndDisplayThread();
    if (m_dropTarget) {
        // The target's callback holds a pointer to this control and the target is reference
        // counted, so another holder could keep it beyond our release; the receiver is therefore
        // dropped first.
        m_dropTarget->DropReceiver();
        RevokeDragDrop(m_hWnd);
        m_dropTarget.Release();
    }
    CloseAllLocalZoomWindows();
    m_engine->SetControl(nullptr);
    // Other code reaches the controls through this shared list, so the pointer must leave it when
    // the window goes, not only when the object is deleted.
    if (ControlSharedState* shared = Shared())
        std::erase(shared->m_controls, this);
    UnregisterViewer(this);
    KillTimer(1);
    COleControl::OnDestroy();
}

void CMorvaneCtrl::OnSetFocus(CWnd* pOldWnd) {
    COleControl::OnSetFocus(pOldWnd);
    FireNewFocus(m_state.m_index);
    if (ControlSharedState* shared = Shared())
        shared->m_focusedIndex = m_state.m_index;
    // The host learns the frame of the viewport it now works in.
    if (m_state.m_imageLoaded && (IsMultiFrame() || gPlayKind == 1))
        FireFrameStatus(GetShownFrame());
}

void CMorvaneCtrl::OnKillFocus(CWnd* pNewWnd) {
    // The selection survives the loss of focus in two cases: a tool that is set point by point,
    // whose unfinished object would otherwise be let go between clicks, and a pending local zoom
    // request.
    if (CDrawManager* layer = m_engine->GetLayer();
        layer && !MouseTool::KeepsPointByPoint(GetToolState()) && !m_localZoomRequest)
        layer->Unselect();
    // A drag cut short by the focus leaving must not keep the mouse from every other window.
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ReleaseCapture();
    m_twoButtonZoom = false;
    COleControl::OnKillFocus(pNewWnd);
    FireOnKillFocus(m_state.m_index);
}

// The index is what the focus events carry to the host, so it is stored before
// UpdateLocalZoomOwners is called to follow the change.
void CMorvaneCtrl::SetIndexCurrent(SHORT index) {
    m_state.m_index = index;
    UpdateLocalZoomOwners();
    SetModifiedFlag();
}

BSTR CMorvaneCtrl::GetCurrentPath() {
    // An empty path is reported as the word NOPATH, so the host has to compare with that text and
    // not test for an empty string.
    return AllocText(m_state.m_path[0] ? m_state.m_path : "NOPATH");
}

void CMorvaneCtrl::SetCurrentPath(LPCSTR path) {
    // A path longer than the field is cut without notice, and a null one clears it, after which
    // GetCurrentPath answers NOPATH.
    CopyBounded(m_state.m_path, sizeof m_state.m_path, path);
    SetModifiedFlag();
}

SHORT CMorvaneCtrl::GetMultiMod() {
    const ControlSharedState* shared = Shared();
    return shared ? shared->m_dependentMode.load() : 1;
}

// The mode belongs to the module, so setting it through one control changes it for all of them.
// Without a module the value is dropped.
void CMorvaneCtrl::SetMultiMod(SHORT mode) {
    if (ControlSharedState* shared = Shared())
        shared->m_dependentMode = mode;
    SetModifiedFlag();
}

BSTR CMorvaneCtrl::GetCurrentSrUID() {
    return AllocText(m_state.m_seriesUid);
}

BSTR CMorvaneCtrl::GetCurrentStUID() {
    return AllocText(m_state.m_studyUid);
}

BSTR CMorvaneCtrl::GetCurrentPtName() {
    return AllocText(m_state.m_patientName);
}

LONG CMorvaneCtrl::GetSize() {
    // The count comes from the dataset, but it is reported only while an image is loaded; a
    // dataset alone still gives 0.
    return m_state.m_imageLoaded && m_dataset ? m_dataset->m_windowCount : 0;
}

BSTR CMorvaneCtrl::GetUIDImage() {
    return AllocText(m_state.m_sopUid);
}

void CMorvaneCtrl::InitAnnotVariable(FLOAT value) {
    m_annotValue = value;
    // The flag tells a value of 0 given by the host from no value given at all.
    m_annotValueSet = true;
}

BSTR CMorvaneCtrl::GetCurrentProjections() {
    return AllocText("");
}

void CMorvaneCtrl::SetVarFromContener(LONG value) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module)
        return;
    // The host gives the catheter size and the print page through this one member: a catheter size
    // (French x 100000) no longer changes the print page, nor a page the catheter.
    if (value >= kCatheterValueFloor)
        module->m_catheterFrench = value / kCatheterValueFloor;
    else
        module->m_shared.m_containerValue = value;
}

void CMorvaneCtrl::ChangeParent(LONGLONG window) {
    // A handle from the host is checked: a stale or made-up one leaves the control where it is.
    const HWND parent = reinterpret_cast<HWND>(static_cast<intptr_t>(window));
    // The control must already have a window, and it cannot become its own parent. The host passes
    // the handle as a 64-bit number, which the cast above narrows to the pointer size of the
    // process.
    if (!m_hWnd || !parent || !::IsWindow(parent) || parent == m_hWnd)
        return;
    ::SetParent(m_hWnd, parent);
    SetModifiedFlag();
}

BSTR CMorvaneCtrl::GetModalityImage() {
    return GetModality().AllocSysString();
}

CString CMorvaneCtrl::GetModality() const {
    // Depends on the dataset alone and not on m_imageLoaded, unlike GetSize; with no dataset the
    // text is empty.
    return m_dataset ? CDicomObject::TagText(m_dataset, tags::kModality) : CString();
}

BOOL CMorvaneCtrl::IsViewerMode() const {
    const ControlSharedState* shared = Shared();
    return shared && shared->m_viewerMode;
}

// Draws at once instead of waiting for a paint message, so the new state is visible on return. It
// does nothing without an image or a window.
void CMorvaneCtrl::Refresh() {
    if (!m_state.m_imageLoaded || !m_hWnd)
        return;
    SetModifiedFlag();
    {
        // The inner block gives the device context back before the local zoom windows are
        // refreshed.
        CClientDC dc(this);
        m_engine->DrawView(&dc);
    }
    Refresh4LocalZoom(FALSE);
}

// ---- stitch points

void CMorvaneCtrl::GetPosPointStitching() {
    // Hands over one pair per call: the first stitch object found is taken out of the layer and
    // its coordinates are sent to the host, so several pairs need several calls.
    CDrawManager* layer = m_engine ? m_engine->GetLayer() : nullptr;
    if (!layer)
        return;
    for (CDrawObj* object : layer->GetObjects()) {
        if (object->m_nKind != KindStitchPoints)
            continue;
        // All four coordinates are copied out before RemoveObject, because the object must not be
        // used after it.
        const long x1 = TruncInt(object->m_pt1.x), y1 = TruncInt(object->m_pt1.y);
        const long x2 = TruncInt(object->m_pt2.x), y2 = TruncInt(object->m_pt2.y);
        // The pair is read once: the host takes it and the image shows it no more.
        layer->RemoveObject(object);
        // A pair with four zero coordinates is removed without an event, while 0, 0, 0, 5 is sent.
        // The host therefore cannot count on an event for each call.
        if (x1 != 0 || y1 != 0 || x2 != 0 || y2 != 0)
            FireSendPosPointStitching(x1, y1, x2, y2);
        // The loop has to end here, since the layer's list has just been changed under it.
        return;
    }
}

// Counts objects and not single points: three pairs give 3, though they hold six points. Each pair
// taken by GetPosPointStitching lowers the result.
LONG CMorvaneCtrl::GetNbPoint_Stitching() {
    CDrawManager* layer = m_engine ? m_engine->GetLayer() : nullptr;
    if (!layer)
        return 0;
    const std::vector<CDrawObj*> objects = layer->GetObjects();
    return static_cast<LONG>(std::count_if(objects.begin(), objects.end(),
                                           [](const CDrawObj* o) { return o->m_nKind == KindStitchPoints; }));
}
