#pragma once
// The viewer's one main window. Two layouts share it, one shown at a time: the list layout (patient, study
// and series lists) at start, the viewer layout (series tree, viewport grid and the same lists) while a
// series is loaded. It owns the four tool rows, the window preset panel and the measurement readout.
//
// The study browser calls it through gMainFrame, sometimes from its worker threads: every such operation
// is carried to the frame's own thread and waits there, as the widgets it touches belong to that thread.
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CPoint.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/frame/MainFrameIds.h"
#include "viewer/shell/CDensityAndSurfDrawer.h"
#include "viewer/shell/CDynSplitterWnd.h"
#include "viewer/shell/CImageToolBar.h"
#include "viewer/shell/CPreContrast.h"
#include "viewer/shell/ConfigDlg.h"
#include "viewer/shell/PresetPanelCommands.h"
#include "viewer/shell/ViewerSettingsValues.h"
#include "viewer/view/ImageViewFrame.h"

class IImageViewCommands;
class CCmdUI;
class CMenu;

// Which tool buttons ReleaseToolButtons raises.
enum ToolbarGroup { kZoomToolGroup = 1, kMeasureToolGroup = 2, kNavigationToolGroup = 3 };

class CMainFrame;

// What the image view asks of the frame, carried to the frame's members (their names and results differ).
class CMainFrameForImageView : public IImageViewFrame {
public:
    explicit CMainFrameForImageView(CMainFrame& frame) : m_frame(frame) {}
    void ShowDensity(int kind, double value) override;
    void ShowSurface(int kind, double value) override;
    int GetPresetCount() override;
    void SelectContrastPreset(int index) override;
    void ShowUserContrast(int width, int centre) override;
    void LoadAnnotationLevel() override;
    int IsAutoCineActive() override;
    void SetAutoCineActive(int active) override;
    void ShowPresetControls(int flag) override;
    void SetImagePresets(const double* widths, const double* centres, int count, int keep) override;
    int GetSelectedPreset() override;
    int IsPresetPanelActive() override;
    void SetOriginContrast(int width, int centre) override;
    void SetCurrentWindowValues(int width, int centre) override;
    void UpdatePresetButtons() override;
    void ReleaseToolButtons(int group) override;
    void EnableEffect(int type) override;

private:
    CMainFrame& m_frame;
};

class CMainFrame : public CFrameWnd, public IBrowserFrame {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The language key that says why the presets file at `path` cannot serve a start (missing, or there
    // without a preset); null when it holds one.
    static const char* PresetsFaultKey(const char* path);

    // Layouts and settings.
    void ToggleViewerLayout() override;
    void EnableEffect(BYTE type);
    void LoadAnnotationLevel();
    void SaveSettingsGroup(int kind);
    // Flips the viewer layout's lists column; nothing in the list layout, where its menu item is greyed.
    void ToggleExamList();
    void ShowExamList(BYTE shown);
    // The exam list item greyed outside the viewer layout.
    void UpdateExamListItem();
    void ShowPatientStudyLists();
    void ShowStudyRootList();
    void ShowStudyListViews();
    void FormatDirectoryDates();
    void ShowViewerToolbars();
    void HideViewerToolbars();

    // Forwarders to the preset panel and the readout.
    void ShowPresetControls(int flag);
    void ShowDensity(int type, double mean);
    void ShowSurface(int type, double value);
    int ShowUserContrast(int width, int centre);
    int SetCurrentWindowValues(int width, int centre);
    int SelectContrastPreset(int index);
    int SetOriginContrast(int width, int centre);
    int GetPresetCount();
    int IsPresetPanelActive();
    int GetSelectedPreset();
    void UpdatePresetButtons();
    int SetImagePresets(const double* widths, const double* centres, int count, int keep);
    void ReleaseToolButtons(int group, UINT keepId);

    // Commands.
    void SetViewportGrid(UINT nID);
    void SetToolButton(UINT nID);
    void CopyToClipboard();
    void PrintCurrentPage();

    // IBrowserFrame
    int IsViewerLayoutActive() override;
    void DisableMouseMove() override;
    int GetViewportCount() override;
    int GetPinnedCount() override;
    int IsSyncRunning() override;
    void LoadItemIntoViewports(HTREEITEM item) override;
    HTREEITEM GetViewportItem(int viewport) override;

    // The viewport grid's operations: the grid view's own unless another is given (tests record them).
    void SetImageViewCommands(IImageViewCommands* commands) { m_pCommandsOverride = commands; }
    IImageViewCommands* ImageViewCommands() const;
    // The series loader, which shows a tree item in the viewports.
    void SetItemLoader(std::function<void(HTREEITEM)> loader) { m_itemLoader = std::move(loader); }
    // The automatic cine ended on its own: its button goes up and no cine command is remembered.
    void EndAutoCineCommand();

    CImageToolBar& GridBar() { return m_wndGridBar; }
    CImageToolBar& NavigationBar() { return m_wndNavigationBar; }
    CImageToolBar& MeasuresBar() { return m_wndMeasuresBar; }
    CImageToolBar& ZoomBar() { return m_wndZoomBar; }
    CPreContrast& PresetPanel() { return m_preContrast; }
    CDensityAndSurfDrawer& Readout() { return m_densityDrawer; }
    CDynSplitterWnd& OuterSplitter() { return m_wndOuterSplitter; }
    CDynSplitterWnd& ListRowSplitter() { return m_wndListRowSplitter; }
    CDynSplitterWnd& ViewerRowSplitter() { return m_wndViewerRowSplitter; }
    int GetEffectFlag() const { return m_bEffect; }
    // The program's message filter hands each message to the frame's wheel handling first: a new message
    // ends the last notch, and a notch handed on by the filter counts once, though its default handling by
    // the window under the wheel brings it to the frame again.
    void BeginFilteredMessage() { m_bWheelFiltered = false; }
    void SendFilteredWheel(WPARAM wParam, LPARAM lParam);
    // The viewer layout's middle pane, where the viewport grid is.
    CWnd* ViewerGridPane() const { return m_wndViewerLeftSplitter.m_hWnd ? m_wndViewerLeftSplitter.GetPane(0, 1) : nullptr; }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnRunOnFrameThread(WPARAM wParam, LPARAM lParam);

    afx_msg void OnNavigate(UINT nID);
    afx_msg void OnGrid(UINT nID);
    afx_msg void OnManualCine();
    afx_msg void OnAutoCine();
    afx_msg void OnTextOverlay();
    afx_msg void OnCopy();
    afx_msg void OnMeasureTool(UINT nID);
    afx_msg void OnUndoAll();
    afx_msg void OnZoom(UINT nID);
    afx_msg void OnFlipRotate(UINT nID);
    afx_msg void OnInvert();
    afx_msg void OnLoupe();
    afx_msg void OnRulers();
    afx_msg void OnToggleBar(UINT nID);
    afx_msg void OnUpdateToggleBar(CCmdUI* pCmdUI);
    afx_msg void OnUpdateViewToolBar(CCmdUI* pCmdUI);
    afx_msg void OnEffectsBar();
    afx_msg void OnConfigMeasures();
    afx_msg void OnConfigCine();
    afx_msg void OnConfigMultiMode();
    afx_msg void OnConfigAnnotLevel();
    afx_msg void OnConfigDisplay();
    afx_msg void OnPrintPage();
    // Enabled in the viewer layout, so that Ctrl+P reaches the command; the menus grey the item anyway.
    afx_msg void OnUpdatePrintPage(CCmdUI* pCmdUI);
    afx_msg void OnUpdateLaterCommand(CCmdUI* pCmdUI);
    afx_msg void OnUpdateControlCommand(CCmdUI* pCmdUI);
    afx_msg void OnExamList();
    afx_msg void OnPatientStudyLists();
    afx_msg void OnStudyRootList();
    // The preset panel's controls, which lie on the navigation row.
    afx_msg void ApplySelectedPreset();
    afx_msg void OnWidthChanged();
    afx_msg void OnCentreChanged();
    afx_msg void SavePreset();
    afx_msg void RemovePreset();
    DECLARE_MESSAGE_MAP()

    // Runs the call on the frame's thread, waiting for it when called from another thread.
    CMainFrameForImageView m_forImageView{*this};

    void RunOnFrameThread(const std::function<void()>& call);
    void ApplyContrastToGrid(int width, int centre, int index);
    void SetUpBarImages();
    // SetUpBarImages once, before a row is first shown.
    void EnsureBarImages();
    void SetCheckStyle(CImageToolBar& bar, UINT nID);
    // The row a View menu item shows and hides.
    CImageToolBar& BarOfMenuItem(UINT nID);
    // Refills the lists of the layout for the list mode.
    void FillLayoutLists(int layout);
    BOOL IsButtonChecked(CImageToolBar& bar, UINT nID);
    void CheckButton(CImageToolBar& bar, UINT nID, BOOL bCheck);
    // A multi-frame image plays in the grid.
    bool IsPlaying();

    // The list layout.
    CDynSplitterWnd m_wndListRowSplitter;
    CDynSplitterWnd m_wndListListsSplitter;
    CDynSplitterWnd m_wndListRightSplitter;
    CDynSplitterWnd m_wndOuterSplitter;
    // The viewer layout.
    CDynSplitterWnd m_wndViewerRowSplitter;
    CDynSplitterWnd m_wndViewerLeftSplitter;
    CDynSplitterWnd m_wndViewerListsSplitter;
    CDynSplitterWnd m_wndViewerStudySerieSplitter;
    int m_bEffect = 0; // 1 while a cine mode runs
    // The text-overlay button's pressed look, which the frame alone sets: the bar's own press ends with the
    // click, so the look cannot be read back from the button.
    bool m_textOverlayDown = false;
    CDensityAndSurfDrawer m_densityDrawer;
    CPreContrast m_preContrast;
    // What the panel's controls do; the window goes to the viewport grid. Holds the delete confirmation.
    PresetPanelCommands m_presetCommands{m_preContrast, this, [this](int width, int centre, int index) {
                                             ApplyContrastToGrid(width, centre, index);
                                         }};
    int m_bCtFlag = 0;
    CImageToolBar m_wndMeasuresBar;
    CImageToolBar m_wndZoomBar;
    CImageToolBar m_wndGridBar;
    CImageToolBar m_wndNavigationBar;
    int m_nViewerStudyViewId = 0;
    int m_nViewerStudyRootViewId = 0;
    int m_nListStudyViewId = 0;
    int m_nListStudyRootViewId = 0;
    bool m_bBarsCreated = false; // the measures and zoom rows were made
    bool m_barImagesPending = false; // the rows were made, their pictures not yet read
    std::unique_ptr<ConfigDlg> m_cineDialog;
    std::unique_ptr<CWnd> m_plainPane;
    std::function<void(HTREEITEM)> m_itemLoader;
    bool m_bWheelInFilter = false; // the filter's copy of a notch is being handled
    bool m_bWheelFiltered = false; // the message being dispatched is a notch the filter handed on
    IImageViewCommands* m_pCommandsOverride = nullptr;
};

extern CMainFrame* gMainFrame;
// The maximised screen size the layouts are sized from.
extern int gScreenWidth;
extern int gScreenHeight;
extern std::atomic<int> gViewerLayoutActive;
extern int gHierarchicalLists;
extern BYTE gExamListShown;
extern int gHideExamListOnce;
// The navigation button of the cine mode running, or 0.
extern UINT gActiveCineCommand;
// The modeless cine settings window, made with the frame's layouts; owned by the frame.
extern ConfigDlg* gCineDialog;
