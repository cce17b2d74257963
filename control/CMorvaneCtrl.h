#pragma once
// The display control: one per viewport of the host. It reads its sizes and modes at construction, lives
// in a window with a frame scroll bar, joins the viewer table while its window exists, and answers the
// host through its dispatch interface and events (MorvaneTables.h).
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cardiac/AnalysisPointList.h"
#include "cardiac/CQcaLvaDlg.h"
#include "cardiac/CardiacAnalysis.h"
#include "cardiac/LvaHost.h"
#include "cardiac/QcaAnalysis.h"
#include "control/CDropSource.h"
#include "control/CMorvane.h"
#include "control/CMorvaneDropTarget.h"
#include "control/CThreadDisplayer.h"
#include "control/ContextMenuCase.h"
#include "control/MorvaneEngineHost.h"
#include "control/MorvaneTables.h"
#include "control/resources/resource_ids.h"
#include "dicomlib/CDicomObject.h"
#include "pixels/CMultiFrameLoader.h"
#include "platform/com/comptr.h"
#include "platform/com/olectl.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "tools/ViewerWindow.h"

class CDrawManager;
class CDrawObj;
class PartZoomDlg;
class CClientDC;
class CMenu;
class CHistoric;
class CAnnotManager;
class DcmData;
struct ControlSharedState;

// The identity and modes of the image a control shows. Texts are bounded to their fields: a longer text
// is cut, never written past the field.
struct ControlState {
    static constexpr int kPathChars = 1024;
    static constexpr int kUidChars = 65;
    static constexpr int kKeyChars = 1025;

    char m_path[kPathChars] = {};
    char m_sopUid[kUidChars] = {};
    char m_imageStateKey[kKeyChars] = {};
    char m_seriesUid[kUidChars] = {};
    char m_studyUid[kUidChars] = {};
    char m_patientName[kUidChars] = {};
    short m_index = 0;
    bool m_printWindowMode = false;
    bool m_addImageMode = false;
    bool m_stitchingMode = false;
    bool m_dicomPrintMode = false;
    bool m_livret = false;       // booklet mode
    bool m_printWindows = false; // the print layout shows its windows: no print-scale popup
    bool m_imageLoaded = false;
    CString m_modality;
};

// Copies as much of the text as fits the field with its terminator; null gives an empty field.
void CopyBounded(char* field, std::size_t fieldChars, const char* text);

// The key of an image's record in the per-image state store: "name|study|series|instance" (one trailing
// blank of the name dropped), prefixed in the print-window, add-image and stitching modes by the mode, the
// container value and the control index. Cut to 1,024 characters.
CString BuildImageStateKey(const CDicomObject& identity, const ControlState& state, long containerValue);

// A rectangle as four 32-bit integers, whatever the platform's own rectangle is.
struct SelectionRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class CMorvaneCtrl : public COleControl, public ViewerWindow, public MorvaneEngineHost {
public:
    // The control's command ids (control/resources/resource_ids.h), as CMorvaneCtrl::kCmdZoomOut.
    using enum morvane::Command;
    static constexpr int kWorkingFolderChars = 260;
    static constexpr DWORD kDefaultFrameDelayMs = 1000;
    static constexpr int kLoadPathChars = 500;
    static constexpr int kPatientNameChars = 80;
    // BuildBitmapFromFile's results.
    static constexpr SHORT kShown = 0;
    static constexpr SHORT kAlreadyShown = 1;
    static constexpr SHORT kLoadFailed = 2;

    // The properties' version: 1.0.
    static constexpr DWORD kPropertyVersion = 0x00010000;
    // The cursors loaded at construction (the mouse handling chooses among them).
    static constexpr std::array<UINT, 13> kCursorIds = {
        IDC_MORVANE_CROSS,    IDC_MORVANE_PAN,         IDC_MORVANE_CROSS_CIRCLE,  IDC_MORVANE_CROSS_SQUARE,
        IDC_MORVANE_PEN,      IDC_MORVANE_CROSS_ANGLE, IDC_MORVANE_CROSS_DIAMOND, IDC_MORVANE_CROSS_PLUS,
        IDC_MORVANE_PEN_PLUS, IDC_MORVANE_ARROW,       IDC_MORVANE_ZOOM2,         IDC_MORVANE_PRINTDRAG,
        IDC_MORVANE_SCROLL};
    // The loading spinner: eight phases of 49 x 49 pixels (IDB_MORVANE_SPINNER_FIRST and the seven after).
    static constexpr int kSpinnerSteps = 8;
    static constexpr int kSpinnerSize = 49;

    // What the loader's progress callback draws with: the control's DC, the rectangle it fills and the
    // memory DCs holding the spinner's phases.
    struct SpinnerContext {
        CDC* pDC = nullptr;
        CRect rect;
        std::array<CDC*, kSpinnerSteps> spinners{};
    };

    CMorvaneCtrl();
    ~CMorvaneCtrl() override;

    void DoPropExchange(CPropExchange* pPX) override;

    // One of the loaded cursors by id; null for another id or a cursor that could not be loaded.
    HCURSOR GetControlCursor(UINT id) const;
    // The progress callback of SetAll's file read: the rectangle black and the spinner's phase for the
    // percentage centred at (right / 2, the rectangle's middle): phase 0 up to 12 %, 1 to 25, 2 to 37, 3 to
    // 50, 4 to 64, 5 to 75, 6 to 88, 7 above. 1.
    static int LoaderProgressSpinner(int percent, void* context);
    // The spinner's phases, loaded once; FALSE when they cannot be.
    BOOL LoadSpinnerBitmaps();
    // Runs after each spinner step of SetAll with the percentage, so a test can watch a load.
    void SetLoadProgressObserver(ProgressCallback observer, void* datum) {
        m_progressObserver = observer;
        m_progressDatum = datum;
    }

    // A drive root: a letter and a colon, alone or followed by one backslash.
    static BOOL IsDriveRoot(const char* path);
    BOOL IsDependentMode() const override;
    const ControlState& GetState() const { return m_state; }
    BOOL IsModified() const { return m_modified; }

    // ---- dispatch members ----
    BOOL GetLockingStat() { return m_engine->IsPinned(); }
    // The mouse tool of every control; reads -1, the tool being process-wide.
    SHORT GetAnnotType() { return -1; }
    void SetAnnotType(SHORT type);
    void SetLockingStat(BOOL pin);
    LONG GetXPos() { return m_engine->GetOrigin().x; }
    void SetXPos(LONG x) {
        m_engine->SetOrigin(CPoint(x, m_engine->GetOrigin().y));
        SetModifiedFlag();
    }
    LONG GetYPos() { return m_engine->GetOrigin().y; }
    void SetYPos(LONG y) {
        m_engine->SetOrigin(CPoint(m_engine->GetOrigin().x, y));
        SetModifiedFlag();
    }
    SHORT BuildBitmapFromFile(LPCSTR path, BOOL draw, LONG frame, BOOL companion);
    void ClearBitmap();
    void BuildBitmapFromDcmData(LONGLONG dataset, SHORT index, LPCSTR path);
    BOOL UpdateLocalAdresses(LONGLONG, SHORT);
    // The windowed display buffers of a dataset the address names (the host's, or the control's own) freed;
    // any other address (null, not a live dataset of the process) is refused without being read.
    void FreeBuffer32Pixel(LONGLONG dataset);
    // The VIP-viewing right of the shown dataset and of the engine's: without it the overlay cuts the
    // patient's name (CTextManager::CutPatientName).
    void SetDroitVoirVIP(BOOL right);
    void LoadAndFixeImg(LPCSTR path);
    // Copies of the shown image into the host's dataset; nothing without an image or for the shown one.
    void BuildDcmDATA(LONGLONG dataset);
    void BuildDcmDATA_SANS_BUFFER(LONGLONG dataset);
    void SetAll(LPCSTR path, LPCSTR sopUid, LPCSTR seriesUid, LONG coarseSteps, BOOL ownWindow, LONG centre,
                LONG width, LONG panX, LONG panY, LPCSTR state, LONG frame);
    SHORT GetIndexDcmdataCour() { return 0; }
    void SetIndexDcmdataCour(SHORT) { SetModifiedFlag(); }
    SHORT GetIndexCxImage() { return 0; }
    void SetIndexCxImage(SHORT) { SetModifiedFlag(); }
    SHORT GetIndexCurrent() { return m_state.m_index; }
    void SetIndexCurrent(SHORT index);
    BSTR GetCurrentPath();
    void SetCurrentPath(LPCSTR path);
    SHORT GetMultiMod();
    void SetMultiMod(SHORT mode);
    BSTR GetCurrentSrUID();
    void SetCurrentSrUID(LPCSTR) { SetModifiedFlag(); }
    BSTR GetCurrentStUID();
    void SetCurrentStUID(LPCSTR) { SetModifiedFlag(); }
    BSTR GetCurrentPtName();
    void SetCurrentPtName(LPCSTR) { SetModifiedFlag(); }
    // Asks the engine's export, which writes nothing.
    void ExportDCM2JPEG() {
        if (m_state.m_imageLoaded)
            m_engine->ExportToJpeg(m_state.m_path);
    }
    BOOL ReadImageUS(LPCSTR, LPCSTR, LPCSTR, SHORT) { return FALSE; }
    BOOL FixeControl(SHORT, SHORT) { return TRUE; }
    void SetControlStat(SHORT stat) { m_controlStat = stat; }
    BOOL IsImageLoaded() { return m_state.m_imageLoaded; }
    SHORT GetControlStat() { return m_controlStat; }
    BOOL IsDcm() { return TRUE; }
    void SetChangeContrastForNewImage(BOOL value) { m_changeContrastForNewImage = value; }
    SHORT CurAnnType() { return -1; }
    double CurAnnSurf() { return -1.0; }
    double CurAnnDens() { return -1.0; }
    LONG GetSize();
    void UpdateAnnotParams(BOOL, LONGLONG, LONG, LONG, LONG) {}
    void SetPathnameImageDcm(LPCSTR, LPCSTR, LONGLONG) {}
    BOOL PlayImageMultiframe() { return TRUE; }
    void WriteAnnotInFile(LPCSTR) {}
    BSTR GetUIDImage();
    void SetAnnotationLevel(BOOL, BOOL) {}
    LONGLONG GetDcmData() { return reinterpret_cast<LONGLONG>(m_dataset); }
    // The first stitch-point pair on the shown image goes to the host (when any coordinate is not 0) and off
    // the image.
    void GetPosPointStitching();
    LONG GetNbPoint_Stitching();
    void InitAnnotVariable(FLOAT value);
    BSTR GetCurrentProjections();
    void SetCurrentProjections(LPCSTR) { SetModifiedFlag(); }
    void SetVarFromContener(LONG value);
    void ChangeParent(LONGLONG window);
    BSTR GetModalityImage();
    void SetIsCircle(BOOL) {}
    void DisableAllProjections(BOOL) {}
    void Refresh();
    void AboutBox() {}

    // ---- playback of multi-frame images (CMorvaneCtrlPlay.cpp)
    LONG PlayRealTimeXA();
    void StopPlayImageMultiframe();
    BOOL IsPlayMFrameActive() { return m_engine->IsRealTimePlayback(); }
    BOOL IsMultiFrame();
    LONG NextXAFrame(BOOL wrap);
    LONG PreviousXAFrame(BOOL wrap);
    LONG GetXASpeed();
    void SetXASpeed(LONG delayMs);
    LONG GetXACurrentSpeed();
    BYTE GetPlayKind() { return gPlayKind; }
    void SetPlayKind(BYTE kind);
    LONG GetNbrZoom() { return m_engine->GetCoarseSteps(); }
    void SetNbrZoom(LONG steps);
    void SetModPlay(SHORT mode);
    void SetStatOfflagModCine(LONG state) { m_cineState = state; }
    void SetStatforModCinema(SHORT state) { m_cineState = state; }
    void SetModCin(BOOL on) { m_cineByte = on ? 1 : 0; }
    void AnnulerScroll(BOOL on) { m_cancelScroll = on ? TRUE : FALSE; }
    void SetPlayManualScroll(BOOL on) { gPlayManualScroll = on ? TRUE : FALSE; }
    void BuildBmpForCineMode(LONGLONG dataset);
    BOOL LaunchMFrame();
    BOOL IsMFPlayerDlgLauched();
    void CleanMFrameRes();
    BOOL CreateAVIFile();
    BOOL IsCreatingAVIFileActive();

    // ---- context menu and series menu (CMorvaneCtrlMenu.cpp)
    // Sets the captions of popup 0 or 1 of the context menu from the language table; a key the table lacks
    // leaves the caption as the resource has it.
    static void TranslateContextMenu(CMenu& menu, int popup);
    // Walking from the last item to the first, deletes every separator followed by another.
    static void RemoveDoubleSeparators(CMenu* popup);
    // The context menu loaded from the resources and pruned for the case, with the series popups of the
    // study; the popup to show (0 or 1), -1 when the menu could not be loaded.
    static int BuildContextMenu(const ContextMenuCase& c, CMenu& menu,
                                const std::vector<HistoryStudy>& history, const char* studyUid);
    // The case a right click finds this control in.
    ContextMenuCase GetContextMenuCase() const;
    // Builds the menu, shows it centred on the client point and sends the chosen command to the control.
    void OpenContextMenu(CPoint point);
    void SetWinPrint(BOOL on);
    void SetDicomPrint() { m_state.m_dicomPrintMode = true; }
    void SetLivret(BOOL on);
    void SetPrintWindows(BOOL on);
    void SetAdd2Img(BOOL on) { m_state.m_addImageMode = on != FALSE; }
    void SetStitching(BOOL on) { m_state.m_stitchingMode = on != FALSE; }
    void Set_Ajuster_img_Stitching(BOOL on) { m_stitchingAdjust = on != FALSE; }
    BOOL IsStitchingAdjust() const { return m_stitchingAdjust; }
    // The host's string lists: list is the address of a HostStringList of the host's, null to empty them.
    using HostStringList = std::vector<CString>;
    void GetListeHistoryOfPatient(LPCSTR ignored, LONGLONG list);
    void GetListeSerieOfStudy(LPCSTR ignored, LONGLONG list);
    void DeleteAllFromListe();

    // ---- drag and drop, image addition (CMorvaneCtrlDrop.cpp)
    static constexpr int kDragPayloadChars = 1023;
    static constexpr const char* kAddImageFileName = "paramAddImg";
    // "path|SOP instance UID|series UID|study UID|patient name|index", cut to kDragPayloadChars.
    CString BuildDragPayload() const;
    // A text dropped on the control, of at most length bytes (it need not be terminated).
    void OnDropText(const char* text, std::size_t length);
    // ---- reference lines (CMorvaneCtrlCutLines.cpp): the module's store fed, switched, queried and
    // clicked; the host computes the lines.
    // Commands 1 to 500 act on an entry of the projection list, 501 to 5000 ask for a series by number.
    static constexpr UINT kFirstProjectionCommand = 1;
    static constexpr UINT kLastProjectionListCommand = 500;
    static constexpr UINT kLastProjectionCommand = 5000;
    // The host's list of references, by address; the store copies it and the host keeps its own.
    void SendProjections(LONGLONG references);
    // The image's reference of the series switched on or off, the view redrawn. TRUE.
    BOOL SetCurrentProjection(LPCSTR imageUID, LPCSTR seriesUID);
    // count line ids at the host's address selected on the series' reference of this image, and drawn.
    void SetClickedProjections(LPCSTR seriesUID, LONGLONG lineIds, LONG count);
    void UpdateClickedCutLines();
    LONGLONG GetCutLines();
    // GetProjections fired; then CutLinesActivation (4) for each listed series of another series whose
    // reference on this image is off. TRUE.
    BOOL DrawAllProjection(LPCSTR seriesList);
    double GetImgPositionX();
    double GetImgPositionY();
    double GetImgPositionZ();
    double GetEpaisseur();
    // A left press that hit no annotation: the reference line under it clicked and told; FALSE for none.
    BOOL ClickOnProjection(int x, int y);
    void SendClickedProjection(const char* seriesUID, LONG lineId);
    afx_msg void OnProjectionCommand(UINT id);
    afx_msg void OnReferenceImage();
    afx_msg void OnStart3D();
    // The folder of a file's path, in Windows form; a bare name is its own folder.
    static CString FolderOfPath(const char* path);

    // ---- mouse and keyboard (CMorvaneCtrlInput.cpp)
    static constexpr UINT_PTR kWindowTextTimer = 1;
    static constexpr UINT kWindowTextDelayMs = 1000;
    static constexpr UINT_PTR kPrintDragTimer = 11;
    static constexpr UINT kPrintDragPeriodMs = 100;
    void SetFocusOLE();
    void DisActiveMousMove() { m_dragArmed = false; }
    void EnableEffet(SHORT flag, SHORT /*ignored*/) { m_menuOff = flag != 1; }
    void CancelOldEffetandSetCursor(SHORT /*ignored*/);
    void DisableEvenAndEffet(SHORT value) {
        if (value == 0)
            m_panBlocked = !m_panBlocked;
    }
    // Moves to the zoom by fine steps, at most 100 of them, each reported to the host; then stored unless
    // pinned.
    void SetZoom(double zoom);
    // The host's synchronisation of the viewports (CMorvaneCtrlSync.cpp).
    SHORT MovImage(SHORT dx, SHORT dy, SHORT draw);
    SHORT ZoomImage(SHORT steps, SHORT draw);
    BOOL AppliContrast(LONG centre, LONG width, SHORT ignored, SHORT draw);
    BOOL IsDragArmed() const { return m_dragArmed; }
    BOOL IsPanBlocked() const { return m_panBlocked; }
    BOOL IsContextMenuOff() const { return m_menuOff; }

    // Stops a playback and joins the display thread before the dataset changes: 1 when it was playing.
    int StopDisplayThread();
    // The display thread's steps: the frames of the image shown (its loader's file, or the dataset the host
    // handed over), the next frame read (outside the frame-cache lock), then switched and painted (under it).
    int GetPlayableFrames() const { return GetFrameTotal(); }
    BOOL PrepareNextFrame();
    BOOL ShowNextFrame(BOOL paint, BOOL wrap);
    // Frame n (clamped) shown and painted, its news posted; the scroll bar's step.
    BOOL ShowFrame(int frame);
    BOOL IsAtLastFrame();
    // The display thread's end of a play-once run: kCmdPlayOnceEnded posted.
    void PostPlayOnceEnded();
    int GetShownFrame();
    DWORD GetFrameDelay() const { return m_frameDelayMs; }
    BOOL IsPlaying() const { return m_displayThread.m_notPlaying == 0; }
    CThreadDisplayer& GetDisplayThread() { return m_displayThread; }

    // ---- display shutters drawn by the user (CMorvaneCtrlShutter.cpp)

protected:
    // The selected rectangle, circle, freehand outline or contour written into the image's files as its
    // shutter; the shutter taken out of them. Either way the image is read again from its file, and a
    // failure is said in a message box.
    afx_msg void OnApplyShutter();
    afx_msg void OnRemoveShutter();

private:
    // The shown image emptied and read again from its file, a companion as a companion: what
    // BuildBitmapFromFile answered.
    SHORT RebuildFromFile();
    void TellShutterFailure(const char* key);

public:
    // ---- windowing (CMorvaneCtrlWindowing.cpp)
    void ApplyNewContrast(LONG width, LONG centre);
    BOOL AppliqContrast1(LONG centre, LONG width, LONGLONG record);
    LONG GetCurWidth();
    LONG GetCurCenter();
    LONG ContrastX() { return m_engine->GetCachedCentre(); }
    LONG ContrastY() { return m_engine->GetCachedWidth(); }
    LONG GetOrgWidth() { return m_orgWidth; }
    LONG GetOrgCenter() { return m_orgCentre; }
    // The dataset's further windows, read in place by the host (same process): the address of window
    // count - 1 doubles, or 0 when the dataset holds a single window.
    LONGLONG GetOrgWidths();
    LONGLONG GetOrgCenters();
    BOOL IsImageCT();
    BOOL IsInitialContrast() { return m_engine->IsOwnWindow(); }
    void SetCurContrastSelected(SHORT index) { m_engine->SetPresetIndex(index); }
    SHORT GetCurContrastSelected() { return static_cast<SHORT>(m_engine->GetPresetIndex()); }
    void SetContrastMod(BOOL on) { m_seriesWindowMode = on ? TRUE : FALSE; }
    BOOL IsSeriesWindowMode() const { return m_seriesWindowMode; }
    // What a print cell's pan and window news name: the series in series window mode, else the image.
    const char* PrintShareUid() const { return m_seriesWindowMode ? m_state.m_seriesUid : m_state.m_sopUid; }
    // The host's presets (a CAutoContrastList at the address) copied into the module's list when it is
    // empty: the module owns its copies, so neither a host freeing its records nor a control going away
    // leaves the others with a dangling or emptied list.
    void SetAutoContrastList(LONGLONG list);
    void SetDisplySetting(SHORT mode);
    void InverserImage(SHORT /*ignored*/);
    BOOL GetInvers();

    // ---- annotation tools and stored layers (CMorvaneCtrlAnnot.cpp)
    // The key that marks the disc viewer as host.
    static constexpr char kDiscViewerKey[] = "SOFTWARE\\Q7M\\PELLIX1.0";
    // The fields of a stored layer's key "name|study|series|instance", each bounded.
    static constexpr std::size_t kKeyFieldChars[4] = {64, 64, 64, 255};
    void CancelAnnotate() { m_engine->CancelTool(); }
    void UndoLastAnnotate();
    void SupAnnotation(BOOL value);
    void SetbSelect();
    void CancelSelected();
    // The selection rectangle in screen coordinates as "left,top,right,bottom" text (all 0 without a
    // layer); the host parses it. Setting only marks the control modified.
    VARIANT GetSelectedRect();
    void SetSelectedRect(const VARIANT*) { SetModifiedFlag(); }
    // The rectangle of the layer's selection object in screen coordinates; all 0 without a layer.
    SelectionRect SelectedRectOnScreen();
    // Get: the overlay text level (1 shown). Set: 1 hides the overlay texts, 0 shows them; in print-window
    // mode the value is the level itself.
    LONG GetHideShowText() { return m_engine->GetTextLevel(); }
    void SetHideShowText(LONG value);
    BSTR GetAnnotateLevel();
    void SetAnnotateLevel(LPCSTR levels);
    void CloseTheEditCtrl();
    void RefreshAnnot();
    BSTR GetMessageCoxoGono();
    LONG GetDemarCoxoGono();
    // layers: the address of `count` CDrawManager pointers (the host's; read, never changed), each layer
    // carrying its image key. Each is copied into the store; the host frees its own afterwards.
    void LoadAllHistoAnn(LONGLONG layers, LONG count);
    // The address of the process-wide store (same process), 0 without it.
    LONGLONG GetHistoAnn();
    void UpdateHistoAnnot(LPCSTR key, SHORT stateLocked);
    void RemoveAllHistoAnn();
    void SetBaseAnnotKey(LPCSTR key);
    // How LoadAllHistoAnn makes its copies; tests count them.
    using LayerMaker = std::function<std::unique_ptr<CDrawManager>(CWnd* owner)>;
    void SetLayerMaker(LayerMaker maker) { m_layerMaker = std::move(maker); }
    // The print-window mode, as the print window sets it.
    void SetPrintWindowMode(BOOL on) { SetWinPrint(on); }
    BOOL GetPrintOverlay() const { return m_printOverlay; }
    // ---- view commands: zoom, pan, turns and mirrors, undo, rulers (CMorvaneCtrlView.cpp)
    // Where a view change is stored: nowhere (pinned), for the image or for its series.
    enum class ViewStore { kNone, kImage, kSeries };
    void ZoomIn();
    void ZoomOut();
    void ZoomInSmallStep();
    void ZoomOutSmallStep();
    void ZoomInSlider(SHORT position);
    void ZoomOutSlider(SHORT position);
    SHORT ZoomImageSlider(SHORT position, SHORT draw);
    // The next ZoomImage or SetZoomImg steps by 0.01.
    void IsScrollZoom() { m_scrollZoom = true; }
    // Steps toward the zoom of a print percentage, within the engine's zoom range.
    void Zoomer100pr100(LONG percent);
    BOOL SetInitPosition();
    void UndoAllDep();
    void UndoDeplacement(BOOL fit);
    void UndoZoomAndDeplacement(SHORT flag);
    void UndoAllTransformations();
    BSTR ApplyOrientation(SHORT type);
    SHORT SetEtatCour(SHORT apply, LPCSTR state, SHORT draw, BOOL init);
    BSTR GetEtat();
    LONG DepX() { return m_engine->GetPan().x; }
    LONG DepY() { return m_engine->GetPan().y; }
    FLOAT GetZoom() { return m_engine->GetZoom(); }
    LONG GetNbZoom() { return m_engine->GetCoarseSteps(); }
    LONG GetNbZoomSlider() { return m_engine->GetFineSteps(); }
    LONG SetZoomImg(FLOAT coarse, SHORT panX, SHORT panY, SHORT mode, FLOAT fine);
    void SetMammoOcxType(SHORT on, SHORT value, SHORT side);
    void SetAffichReglette(LPCSTR command);
    LONG GetAffichRegHori() { return m_rulerHorizontal; }
    LONG GetAffichRegVert() { return m_rulerVertical; }
    // The bitmap's orientation to the per-image store (nothing when pinned); the store's result.
    int StoreOrientation();
    // The store rule of a view change; `withMammo`: the mammography layout keeps its images apart.
    ViewStore ChooseViewStore(bool withMammo = true) const;

    // ---- print pages and the hand-over to the print program (CMorvaneCtrlPrint.cpp)
    // The exchange file with the print program, in the current folder.
    static constexpr const char* kPrintParamFileName = "param";
    // The print program's main window title, and its two words.
    static constexpr const char* kPrintProgramTitle = "KX Printer  - %s %s";
    void SetWinPrint3D(BOOL on) { m_winPrint3D = on != FALSE; }
    void SetPrintDependance(BOOL dependent);
    void SetPrintReelSize(LONG percent) { m_engine->SetPrintPercent(percent); }
    BOOL GetPrintSelectedStat() { return m_engine->IsPrintSelected(); }
    void SetPrintSelectedStat(BOOL selected) { m_engine->SetPrintSelected(selected); }
    void SetImgZoom4PrintSelected();
    void SetSerieEtat4PrintFromIndepToDep(LPCSTR seriesUid, LPCSTR orientation);
    void ChangeNumPageAndIndex4Mesure(LPCSTR path, SHORT oldPage, SHORT newPage, SHORT oldIndex, SHORT newIndex);
    void CopierCollerimg(SHORT copier) { m_copierColler = copier != 0; }
    void IndImgCopier(SHORT index) { m_indImgCopier = index; }
    void IndPageImgCopier(SHORT page) { m_indPageImgCopier = page; }
    bool IsCopierColler() const { return m_copierColler; }
    int GetIndImgCopier() const { return m_indImgCopier; }
    int GetIndPageImgCopier() const { return m_indPageImgCopier; }
    void AddImageForPrint();
    // The "param" text of a full hand-over: fourteen fields separated by '|', written as they stand.
    CString BuildPrintParam() const;
    // The print program's main window title.
    static CString PrintProgramTitle();
    // ---- print rasters (CMorvaneCtrlRaster.cpp)
    LONG WriteBitsInFile(LPCSTR filename, SHORT formatClass, SHORT filmClass, LONG minSize);
    LONG WriteReelBitsInFile(LPCSTR filename, SHORT formatClass, SHORT filmClass, LONG minSize,
                             LONG grayScaleBits, BOOL impression, LONGLONG sizy, LONG cellWidth, LONG cellHeight,
                             BOOL colour, LONG imageWidth, LONG imageHeight, double spacingAcross,
                             double spacingDown, FLOAT zoneWidth, FLOAT zoneHeight);
    void TailleRectEnMM(LONG cx, LONG cy, BOOL colour, LONG ww, LONG hh, LONG minSize, LONG grayScaleBits,
                        BOOL windowsPrint);
    // The image zoom of the last export render: 1 = one image pixel per bitmap pixel.
    int GetRenderScale() const { return m_renderScale; }
    // ---- the loupe and the header dialog (CMorvaneCtrlLoupe.cpp): the process's one loupe, opened, closed
    // and tuned from here
    void ShowGlass(SHORT ignored);
    void CloseLope();
    // Opens the loupe when closed, closes it when open.
    void SetGlasse();
    // The loupe's relative zoom; not above 0 is refused.
    void SetLoopZoom(double zoom);
    // The first call of the process sets the mammography style and reopens a shown loupe; 0.
    SHORT SetLoupMamoStyle();
    BOOL GetLoupeQuality();
    void SetLoupeQuality(BOOL quality);
    SHORT GetCurrentModLoupSetting(LPCSTR modality);
    void SetCurrentModLoupSetting(LPCSTR modality, SHORT ignored);
    // The loupe's total zoom; a set not above 0 is refused.
    FLOAT GetLoupZoom();
    void SetLoupZoom(FLOAT zoom);
    // kCmdLoupe, "Outil Loupe".
    afx_msg void OnLoupeCommand();
    void OpenLoupe();
    // kCmdDicomInfo, "Information Dicom de l'image": the header listing of the dataset shown, modally.
    afx_msg void ShowDicomInfo();

    // ---- local zoom windows (CMorvaneCtrlLocalZoom.cpp): one child window per local-zoom object of the
    // layer's current frame, owned here and linked from the object
    // Requests the print tools make of the next ClearBitmap in print-window mode: keep the windows, or end
    // them.
    void ZoomSelectedPart() { m_zoomSelectedPart = true; }
    void DeletePartZmDlg() { m_deletePartZoom = true; }
    // close: every window ends and its object is unlinked. Otherwise the windows follow the layer: made for
    // the objects of the current frame that have none, re-bound for the others, ended for other frames.
    void Refresh4LocalZoom(BOOL close);
    // The window of a local-zoom object made (once) and placed from the object's factors.
    void CreateLocalZoomWindow(CDrawObj* object);
    void UpdateLocalZoomWindow(CDrawObj* object);
    // Whether the object's marked rectangle shares at least one pixel with the image shown.
    bool MarksTheImage(const CDrawObj& object) const;
    // The windows take the control's new index.
    void UpdateLocalZoomOwners();
    // This control's live window linked from the object; null for none, or for another control's.
    PartZoomDlg* LocalZoomWindowOf(const CDrawObj* object) const;
    // One of this control's windows, still open.
    bool IsOwnLocalZoomWindow(HWND window) const;
    std::size_t LocalZoomWindowCount() const;

private:
    // Every object linked to the window, in the engine's layer and in the stored layers, forgets it; then it
    // ends. Objects freed afterwards are freed only once nothing links to them.
    void CloseLocalZoomWindow(PartZoomDlg* window);
    void CloseAllLocalZoomWindows();
    void UnlinkLocalZoomWindow(HWND window);
    // The control's open window of that handle; null for none.
    PartZoomDlg* OwnLocalZoomWindow(HWND window) const;
    void PlaceLocalZoomWindow(PartZoomDlg& window, const CDrawObj& object, int extra);
    // Where a window of that size hides none of the view's texts nor the part it enlarges, as near the
    // top-left corner as that allows; where no place is clear, the one that hides the least.
    CPoint ClearPlaceForLocalZoom(const CDrawObj& object, CSize size);
    float ShownZoom() const;
    // The windows follow a view fitted again to a new client size.
    void RebindLocalZoomWindows();
    std::vector<std::unique_ptr<PartZoomDlg>> m_zoomWindows;
    bool m_zoomSelectedPart = false;
    bool m_deletePartZoom = false;

public:
    // ---- cardiac analyses (CMorvaneCtrlCardiac.cpp): the stenosis, the calibration on a catheter and the
    // ventricle contours, their point entry with the mouse, the results dialog and the patient data.
    // A value given to SetVarFromContener from this one up is a catheter size (French x 100000); below it,
    // the current print page. Neither overwrites the other.
    static constexpr LONG kCatheterValueFloor = 100000;
    void StartQCAAnalisys(LONG on);
    void StartQCACalibrage(LONG on);
    LONG GetQCACaliber();
    void SetQCACaliber(LONG value);
    void StartLVAAnalisys(LONG type);
    void ShowQcaLvaDlg(LONG show);
    LONG CaliberImage(FLOAT x, FLOAT y);
    void SetPatientInfo();
    // The stenosis (or calibration) run on the points clicked on this control's image: 1 when it ran.
    int ComputeStenosis();
    void RecomputeStenosis();
    // The ventricle contour of the current LVA mode from the points clicked on this control's image.
    void SetLvaContour();
    void RecomputeLva();
    CQcaAnalysis& GetQcaAnalysis() { return *m_qca; }
    CLvaAnalysis& GetLvaAnalysis() { return *m_lva; }
    CQcaLvaDlg& GetQcaLvaDlg() { return *m_qcaDlg; }

private:
    // StartQCAAnalisys and StartQCACalibrage: the entry armed (an entry going on keeps its markers) or ended.
    void SwitchQcaEntry(LONG on, bool calibration);
    // A left press during point entry: the point taken (TRUE), or FALSE when entry is off here.
    BOOL TakeAnalysisPoint(CPoint point);
    // Who the points clicked now belong to: this control, its dataset and frame.
    AnalysisPointOwner PointOwner() const;
    // Drops the ventricle contours the layer on show no longer holds (deleted, or another image's); TRUE
    // when both are there.
    BOOL CheckLvaContours();
    // The recompute requests of the layer after a button release.
    void ServeRecomputeRequests(CDrawManager& layer);
    // The image on show is leaving (another image, emptied, reloaded): the analyses let go of its dataset
    // before it can be freed, and the results dialog and the layer's outline go with it.
    void DropCardiacResults();
    // The QCA calibration run's end: the mean width measured, the calibration stored; false, the host told
    // (event 3), when there was nothing to measure: the caller says it once its wait cursor is gone.
    bool FinishCalibration();
    void FailCalibration();
    // The outline on the layer, with the minimum line unless calibrating.
    void ShowOutline(bool withLine);
    // What the calibration dialog shows: the process-wide value / 100000, the run's width or the host's.
    static float CalibrationShown();
    void ShowDialog();
    void CardiacMessage(const char* key);
    afx_msg void OnCalibrateCommand();
    // The dialog's and the ventricle analysis's way back to this control.
    class CardiacDlgOwner : public QcaLvaDlgOwner, public LvaHost {
    public:
        explicit CardiacDlgOwner(CMorvaneCtrl& ctrl) : m_ctrl(ctrl) {}
        void FireQcaFinished(short status) override;
        void FireQcaFormState(short first, short second) override;
        bool MakeReportSnapshot(QcaPicture& snapshot) override;
        int MakeLvaReport(std::string* savedPath, const char** failureKey) override;
        CDrawManager* GetLvaLayer() override;
        int GetLvaDisplayedFrame() override;
        CSize GetLvaImageSize() override;
        BOOL WithLvaDisplay(const std::function<void(CDIBWrapper& display)>& work) override;

    private:
        CMorvaneCtrl& m_ctrl;
    };
    std::unique_ptr<CQcaAnalysis> m_qca = std::make_unique<CQcaAnalysis>();
    std::unique_ptr<CLvaAnalysis> m_lva = std::make_unique<CLvaAnalysis>();
    std::unique_ptr<CQcaLvaDlg> m_qcaDlg = std::make_unique<CQcaLvaDlg>();
    CardiacDlgOwner m_cardiacOwner{*this};

public:
    GALDRIC_DISPATCH_MAP(CMorvaneCtrl, MORVANE_DISPATCH)
    GALDRIC_EVENT_MAP(MORVANE_EVENTS, DIID__DMorvaneEvents)

    // ---- ViewerWindow ----
    HWND GetViewerHwnd() const override { return m_hWnd; }
    CRect GetImageRect() const override;
    float GetZoomFactor() const override { return m_engine->GetZoom(); }
    BOOL IsImageLoaded() const override { return m_state.m_imageLoaded; }
    short GetPaintMode() const override { return m_paintMode; }
    void SetPaintMode(short mode) override { m_paintMode = mode; }
    void RefreshLoupeState() override {}
    void NotifyLoupeClosed() override { FireUpdateCheckedPoint(m_state.m_index, 1); }
    CString GetViewerModality() const override { return GetModality(); }
    BOOL DrawImagePart(CDC* dc, const CRect& destination, const CRect& source, int quality) override;
    CDrawManager* GetAnnotationLayer() const override;
    void RedrawView() override;

    // ---- MorvaneEngineHost ----
    BOOL IsPrintWindowMode() const override { return m_state.m_printWindowMode; }
    BOOL IsScrollZoom() const override { return m_scrollZoom ? TRUE : FALSE; }
    BOOL IsViewerMode() const override;
    float GetStoredZoom() const override { return 1.0f; }
    CString GetImageStateKey() const override { return m_state.m_imageStateKey; }
    CString GetSeriesUID() const override { return m_state.m_seriesUid; }
    CString GetSopInstanceUID() const override { return m_state.m_sopUid; }
    CWnd* GetEngineWindow() override { return m_hWnd ? this : nullptr; }
    void RestoreCursor() override {}
    void FireCurWidthAndCenter(long width, long centre) override {
        this->FireCurWidthAndCenter<LONG, LONG>(static_cast<LONG>(width), static_cast<LONG>(centre));
    }
    void FireUserDefinedContrast(long width, long centre) override {
        this->FireUserDefinedContrast<LONG, LONG>(static_cast<LONG>(width), static_cast<LONG>(centre));
    }
    void FireZoomMinAtteint() override { this->FireZoomMinAtteint<>(); }

    // The common end of the file loads: the dataset attached and shown, fitted into the client area.
    BOOL ShowDataset(DcmData* data, const char* path, BOOL draw);
    // Names the image and takes its view and annotation layer from its record in the per-image state store;
    // a new image gets a record (CreateImageState).
    void AttachImageState(const CDicomObject& identity);
    // The view values a new image's record starts with, set in record; runs under the store's lock.
    void CreateImageState(const CDicomObject& identity, CHistoric& record);
    // Another registered control, not the one of the index, shows the image pinned.
    BOOL IsShownElsewhere(const char* sopUid, short index) const;
    // Remembers the patient of the dataset; a new patient resets the calibration.
    void NotePatient(DcmData* data);
    CString GetModality() const;
    CMorvane& GetEngine() { return *m_engine; }
    const CMultiFrameLoader& GetLoader() const { return m_loader; }

    // The messages every control registers.
    UINT GetDicomPrintMessage() const { return m_msgDicomPrint; }
    UINT GetLoadToPrintMessage() const { return m_msgLoadToPrint; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnFrameShown();
    afx_msg void OnPlayOnceEnded();
    afx_msg void OnLaunchPlayer() { LaunchMFrame(); }
    afx_msg void OnCreateVideo() { CreateAVIFile(); }
    afx_msg void OnUpdateLaunchPlayer(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCreateVideo(CCmdUI* pCmdUI);
    afx_msg void OnZoomInCommand();
    afx_msg void OnZoomOutCommand();
    afx_msg void OnMirrorHorizontal();
    afx_msg void OnMirrorVertical();
    afx_msg void OnRotateRight();
    afx_msg void OnRotateLeft();
    afx_msg void OnUndoZoomCommand();
    afx_msg void OnRulerVertical() { FireSetRegletteVertical(); }
    afx_msg void OnRulerHorizontal() { FireSetRegletteHotizontal(); }
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnSeriesCommand(UINT nID);
    afx_msg void OnStudyCommand(UINT nID);
    afx_msg void OnExtendSeries();
    afx_msg void OnAddImageCommand();
    afx_msg void OnInertCommand() {}
    afx_msg void OnUpdateRulerVertical(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRulerHorizontal(CCmdUI* pCmdUI);
    // The client area without an image.
    void DrawBackground(CDC* pDC);
    // Windowing and annotation commands of the context menu.
    afx_msg void OnInvertImage();
    afx_msg void OnPrintInvert();
    afx_msg void OnToolCommand(UINT id);
    afx_msg void OnDeleteAnnotation();
    afx_msg void OnArmSelect() { m_engine->ArmSelectRectTool(); }
    afx_msg void OnDeleteObject();
    afx_msg void OnHideMeasure();
    afx_msg void OnShowMeasure();
    afx_msg void OnChooseColour() {}
    afx_msg void OnEditText() {}
    afx_msg void OnVolume3D();
    // Print page and print program commands.
    afx_msg void OnDeletePrintImage();
    afx_msg void OnShiftImages();
    afx_msg void OnPrintScale(UINT id);
    afx_msg void OnCutImage();
    afx_msg void OnCopyImage();
    afx_msg void OnPasteImage();
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnBroadcastPrint();
    afx_msg void OnLoadImageForPrint();
    afx_msg void OnExportJpeg();
    afx_msg void OnUpdateExportJpeg(CCmdUI* pCmdUI);
    afx_msg void OnCopyRegionToClipboard();

    DECLARE_MESSAGE_MAP()

private:
    void SetModifiedFlag() { m_modified = TRUE; }
    // The identity strings of the image into ControlState, each bounded to its field.
    void CopyIdentity(const CDicomObject& identity);
    void ResetViewState();
    // An empty annotation layer for this control, at half resolution for a half-size dataset.
    std::unique_ptr<CDrawManager> NewLayer();
    // The annotation layer, when there is one, measures on the new dataset.
    void LayerTakesDataset(DcmData* data);
    // The text being typed on the shown image committed to its layer and its editor closed.
    void EndTextEditing();
    // Outside dependent mode, the pan the person gave the image, when one was stored, becomes the engine's
    // pan; in dependent mode the stored-pan mark is cleared. Runs under the store's lock.
    void RestoreImagePan(CAnnotManager& store, const char* key, ControlSharedState& shared);
    // After a reset of the view, the pan stored for the image's series, when one was stored.
    void RestoreSeriesPan(const CDicomObject& identity);
    // What the roads of a dataset to the screen (a host's dataset, a run built for the cine, a file of the
    // loader) do differently; every one of them attaches through AttachDataset.
    struct DatasetAttach {
        enum class Reset {
            Never, // the view stays as the last image left it
            OutsideDependentMode,
            // Also in dependent mode when the image is of another series than the one shown.
            OutsideDependentModeOrOtherSeries,
        };
        enum class Fit {
            None,             // the view as the last image left it
            KeepingPan,       // the engine's client rectangle, moved by the pan
            WindowKeepingPan, // the window's client rectangle read afresh, moved by the pan
        };
        Reset reset;
        Fit fit;
        bool announceFocus; // NewFocus once shown, when this control holds the focus
        bool invalidate;    // the window is invalidated once fitted
    };
    // Attaches the dataset to the control: the view reset, the image's record attached, the identity
    // copied, the engine given the dataset and the view fitted, the layer and the patient told. The path,
    // when given, names the image on the control after the record was found by the identity's own.
    // Returns whether the image is shown.
    bool AttachDataset(DcmData* data, const CDicomObject& identity, const char* path,
                       const DatasetAttach& how);
    // A file load that failed: the loader closed, the log line, the control empty. kLoadFailed.
    SHORT FailLoad(const char* path);
    // Reads the file through the loader and shows it: BuildBitmapFromFile's and SetAll's common steps.
    // The progress callback, when given, sees the file's opening.
    SHORT LoadAndShow(const char* file, BOOL companion, LONG frame, BOOL draw, bool fromHost,
                      ProgressCallback progress = nullptr, void* progressDatum = nullptr);
    // SetAll's progress: the spinner, then the observer.
    struct LoadProgress;
    static int SpinnerProgress(int percent, void* datum);
    void SetFrameRange(int count, int position);
    // The host's dataset a copy goes to; null for none, without an image, or for the shown dataset itself.
    DcmData* CopyTarget(LONGLONG dataset) const;
    void ReadWorkingFolder(ControlSharedState& shared);
    void ReadPredefinedTexts();
    void ReadRegistry(ControlSharedState& shared);
    void WriteSizes(const ControlSharedState& shared);
    // Playback helpers.
    // The image shown is the loader's file, or a dataset the host handed over (whose frames it holds).
    bool HasLoaderImage() const;
    bool HasHostImage() const;
    int GetFrameTotal() const;
    BOOL LoadFrameWithMask(int frame);
    // Frame n into the display bitmap under the frame-cache and engine locks, painted when asked; FALSE
    // when nothing changed.
    BOOL SwitchFrame(int frame, BOOL paint);
    // A manual step to frame n: shown, painted, NewFrame fired and the scroll bar moved.
    LONG StepToFrame(int frame);
    void NoteFrameShown(int frame);
    void FireFrameStatus(int frame);
    void MoveFrameScroll(int frame);
    // Joins the display thread; the engine keeps its play settings.
    void EndDisplayThread();
    void ResetAfterPlay();
    // Input helpers.
    BOOL HoldsCapture() const;
    void ShowCursor(UINT id);
    // The mode guard of the left button: TRUE when the press or release is ignored.
    BOOL LeftButtonGuarded() const;
    // One left-drag pan step: the pan limit, the per-image store and the host told, as every pan is.
    void PanStep(int dx, int dy, CDC* dc);
    // The window drag step of a move with the right button.
    void WindowDragStep(UINT flags, CPoint point);
    void RestoreOverlay();
    // Whether the host hid the overlay texts (HideShowText): the print overlay flag off in a print cell, the
    // process-wide texts-hidden flag elsewhere.
    bool TextsHiddenByHost() const;
    // The end of any gesture: the texts back and the whole view drawn when the gesture left them off.
    void EndGestureDrawing();
    // The window now in force stored for the series or the image; a pinned engine's preset becomes -1.
    // Without printAware the series store is chosen by dependent mode alone (ApplyNewContrast).
    void StoreWindow(bool printAware = true);
    void RefreshLoupe();
    // Where a ruler of the layer stands, in image coordinates: centred along the bottom (horizontal) or
    // the right edge (vertical); FALSE without a layer, a dataset or a positive row spacing.
    BOOL RulerAnchor(BOOL horizontal, CDrawManager*& layer, CPoint& at);
    // The ruler of F5 (horizontal) or F11 (vertical); nothing without a layer or a positive row spacing.
    void ToggleRulerByKey(BOOL horizontal);
    // View command helpers.
    CDC* ViewDC(CClientDC& dc);
    BOOL LoupeOverThis() const;
    // The zoom counters to the store the rule names.
    void StoreZoomSteps(ViewStore where);
    // A transform of the context menu: the engine's step, then SetEvenEff (effect) unless pinned.
    void TransformCommand(void (CMorvane::*step)(CDC*), SHORT effect);
    // In print-window mode a zoom that no longer matches the image's print percentage drops it.
    void CheckPrintPercent();
    BOOL SmallStep(BOOL in);

    ControlState m_state;
    std::unique_ptr<CMorvane> m_engine;
    CMultiFrameLoader m_loader;
    bool m_sameFileReload = false;
    bool m_scrollFrozen = false;
    int m_currentFrame = 1;
    char m_lastPatient[kPatientNameChars] = {};
    DcmData* m_dataset = nullptr; // the current dataset; the host's or the loader's, never the control's
    std::atomic<DWORD> m_frameDelayMs{kDefaultFrameDelayMs}; // read by the display thread
    SHORT m_controlStat = 1; // the host deletes a viewport's dataset when it reads 0
    BOOL m_modified = FALSE;
    BOOL m_changeContrastForNewImage = FALSE;
    FLOAT m_annotValue = 0;
    bool m_annotValueSet = false;
    short m_paintMode = kPaintBuffered;
    UINT m_msgDicomPrint = 0;
    UINT m_msgDeleteImage = 0;
    UINT m_msgHideShowText = 0;
    UINT m_msgHideShowPrint = 0;
    UINT m_msgLoadToPrint = 0;
    CComPtr<CMorvaneDropTarget> m_dropTarget; // registered for the window while it exists
    std::array<HCURSOR, kCursorIds.size()> m_cursors{};
    // The background, selected into its memory DC while the window exists; the spinner's phases, each in
    // its own memory DC, once loaded (the DCs go first, then the bitmaps).
    CBitmap m_background;
    CDC m_backgroundDC;
    std::array<CBitmap, kSpinnerSteps> m_spinnerBitmaps;
    std::array<CDC, kSpinnerSteps> m_spinnerDCs;
    bool m_spinnerLoaded = false;
    bool m_pensMade = false; // by the first paint
    bool m_sizedOnce = false; // the first size made the pens too
    ProgressCallback m_progressObserver = nullptr;
    void* m_progressDatum = nullptr;
    // Playback: the display thread, the lock of the frame switch, the lock of the loader's frame reads and
    // queries, and the frames shown but not yet told.
    CThreadDisplayer m_displayThread;
    // Order: frame-cache lock, then loader lock, then the engine's lock (taken inside CMorvane's own steps),
    // never back.
    CCriticalSection m_frameCacheLock;
    mutable CCriticalSection m_loaderLock;
    std::mutex m_shownLock;
    std::deque<int> m_shownFrames;
    LONG m_cineState = 0;
    int m_savedZoomSteps = 0;
    BYTE m_cineByte = 0;
    BOOL m_cancelScroll = FALSE;
    std::atomic<bool> m_runEnded{false}; // a play-once run ended and its kCmdPlayOnceEnded is not handled yet
    // Mouse input: the point the next drag step is measured from, the pointer, the presses.
    CPoint m_refPoint{0, 0};
    CPoint m_pointer{0, 0};
    CPoint m_leftDownPoint{-1, -1};
    CPoint m_rightDownPoint{-1, -1};
    bool m_twoButtonZoom = false;
    // The left button ended a two-button zoom: the right one's release only lets the mouse go.
    bool m_rightEndsZoom = false;
    bool m_dragArmed = true;
    bool m_panBlocked = false;
    bool m_menuOff = false;
    bool m_localZoomRequest = false;
    UINT_PTR m_dragTimer = 0;
    BOOL m_savedManualScroll = FALSE;
    // The projection list of the reference-line commands: emptied by DrawAllProjection, filled by nothing.
    std::vector<CString> m_projections;
    // The view kept when the image was pinned.
    int m_pinnedCoarse = 0;
    int m_pinnedWidth = 0;
    int m_pinnedCentre = 0;
    HCURSOR m_cursorBeforeSpace = nullptr;
    // Windowing: the image's own window when it was attached, and the series window mode.
    LONG m_orgWidth = 0;
    LONG m_orgCentre = 0;
    BOOL m_seriesWindowMode = FALSE;
    // Annotations: the print overlay flag, the last guided-tool prompt read, the 3D print flag and the
    // maker of stored layers' copies.
    BOOL m_printOverlay = FALSE;
    CString m_lastGuidedPrompt;
    LONG m_lastGuidedState = -1;
    bool m_winPrint3D = false;
    // Print pages: a pasted image's source cell, the delete in progress, the render scale of an export, the
    // zoom handed to the print page.
    bool m_copierColler = false;
    int m_indImgCopier = 0;
    int m_indPageImgCopier = 1;
    BOOL m_deletingFromPage = FALSE;
    int m_renderScale = 1;
    float m_zoomHandedOver = 1.0f;
    // Re-keys the print records after a shift from the cell (page, position); the records that went to the
    // previous page, each told to the host once the store is free.
    int ShiftPrintRecords(int page, int position);
    // Writes "param" whole in the current folder; false, said on the screen, when it cannot be.
    bool WritePrintParam(const CString& text);
    struct RealSizeRequest {
        const char* filename = nullptr;
        long minSize = 0;
        long grayScaleBits = 8;
        bool impression = false;
        bool colour = false;
        long cellWidth = 0;
        long cellHeight = 0;
        PrintMeasures measures;
    };
    // WriteReelBitsInFile's steps; the raster's sizes into size on success.
    LONG WriteRealSizeRaster(const RealSizeRequest& request, int32_t size[2]);
    // The client area in image pixels at the engine's zoom, each coordinate truncated; false without a
    // window or a zoom.
    bool ViewRectInImage(CRect& view);
    // "Cannot create the file", the file (native) and the cause of the thread's last failed output.
    void TellCannotOpen(const char* filename);
    LayerMaker m_layerMaker;
    // Engines whose layer the store no longer holds take the one their image's record holds now, or none.
    static void RebindEngineLayers();
    // Whether the per-image store still holds this layer (an engine's may have gone with its record).
    static bool IsHeldLayer(const CDrawManager* layer);
    // View commands.
    bool m_scrollZoom = false;
    BYTE m_rulerVertical = 0;
    BYTE m_rulerHorizontal = 0;
    // Context menu, drags and drops.
    bool m_stitchingAdjust = false;
    CDropSource m_dropSource;
    // The warning of an image the addition or stitching refuses, over the owner.
    void ShowRefusal(HWND owner, const char* textKey, const char* caption);
    // A dropped image's header shown; false, with the refusal said over the owner, when the shown image is a
    // multi-frame one or the dropped one is not monochrome.
    bool AcceptDroppedImage(DcmData& data, HWND owner, const char* refusalKey, const char* caption);
    // Writes the text into "paramAddImg"; false, said on the screen, when it cannot be written.
    bool WriteAddImageFile(const CString& text);
};
