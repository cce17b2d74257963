/*
 * Runs the modeless player dialogs from a fixed pool of slots. LaunchMultiFramePlayer finds or
 * fills a slot, CreatePlayerDialog builds the window from the in-memory template, and OnInitDialog
 * sizes it and creates the player; the button handlers then pass each command to that player, if
 * there is one. The path, picture size and shown frames must be in the object before the window is
 * created, because OnInitDialog uses them. Closing destroys the window but keeps the object in its
 * slot, so m_active, not the pointer, tells whether a slot is free.
 */
#include "control/CMFramesDlg.h"

#include <algorithm>
#include <cstdio>

#include "control/MFramePlayerRules.h"
#include "dicomlib/PixelBlock.h"
#include "pixels/ModuleLanguage.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/resource_module.h"

std::array<std::unique_ptr<CMFramesDlg>, kMultiFrameDialogSlots> gMultiFrameDialogs;

namespace {

using platform::res::Dialog;
using platform::res::DialogItem;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr int kPlayerGap = 6;
constexpr int kSliderPage = 10;

// Laid out to fit the narrowest player (256 pixels) the dialog is shrunk to.
constexpr DialogItem kItems[] = {
    {"Button", "", CMFramesDlg::IDC_GROUP, kChild | BS_GROUPBOX, 0, 4, 0, 164, 82},
    {"Button", "|<", CMFramesDlg::IDC_FIRST, kPush, 0, 8, 8, 20, 14},
    {"Button", "<<", CMFramesDlg::IDC_PREVIOUS, kPush, 0, 30, 8, 20, 14},
    {"Button", "|| >", CMFramesDlg::IDC_PLAY, kPush, 0, 52, 8, 20, 14},
    {"Button", "[]", CMFramesDlg::IDC_STOP, kPush, 0, 74, 8, 20, 14},
    {"Button", ">>", CMFramesDlg::IDC_NEXT, kPush, 0, 96, 8, 20, 14},
    {"Button", ">|", CMFramesDlg::IDC_LAST, kPush, 0, 118, 8, 20, 14},
    {"Button", "<<", CMFramesDlg::IDC_BACKWARD, kPush, 0, 8, 26, 20, 14},
    {"Button", ">>", CMFramesDlg::IDC_FORWARD, kPush, 0, 30, 26, 20, 14},
    {"Edit", "1 (fps)", CMFramesDlg::IDC_FPS, kChild | WS_BORDER | ES_READONLY, 0, 56, 27, 40, 12},
    {"msctls_trackbar32", "", CMFramesDlg::IDC_SPEED, kChild | WS_TABSTOP | TBS_HORZ, 0, 6, 44, 126, 14},
    // Placed under their values once the slider's track is known.
    {"Static", "1", CMFramesDlg::IDC_SCALE_1, kChild | SS_CENTER, 0, 8, 58, 20, 8},
    {"Static", "50", CMFramesDlg::IDC_SCALE_50, kChild | SS_CENTER, 0, 58, 58, 20, 8},
    {"Static", "100", CMFramesDlg::IDC_SCALE_100, kChild | SS_CENTER, 0, 108, 58, 20, 8},
    {"Button", "Afficher les annotations", CMFramesDlg::IDC_TEXTS, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0,
     8, 68, 120, 10},
};

constexpr Dialog kDialogs[] = {
    {CMFramesDlg::IDD, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 260, 166,
     "Contr\xF4le des images dynamiques", "MS Shell Dlg", 8, kItems},
};

const platform::res::ModuleResources kResources{"multi-frame player", {}, {}, {}, kDialogs, {}, {}};

} // namespace

HINSTANCE MultiFrameDialogModule() {
    // A function-local static, so the resources are registered once, on the first call, however
    // many dialogs open.
    static const HINSTANCE module = platform::RegisterResourceModule(&kResources);
    return module;
}

BEGIN_MESSAGE_MAP(CMFramesDlg, CDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CMFramesDlg::IDC_PLAY, OnPlayPause)
ON_BN_CLICKED(CMFramesDlg::IDC_STOP, OnStop)
ON_BN_CLICKED(CMFramesDlg::IDC_NEXT, OnNext)
ON_BN_CLICKED(CMFramesDlg::IDC_PREVIOUS, OnPrevious)
ON_BN_CLICKED(CMFramesDlg::IDC_FIRST, OnFirst)
ON_BN_CLICKED(CMFramesDlg::IDC_LAST, OnLast)
ON_BN_CLICKED(CMFramesDlg::IDC_BACKWARD, OnBackward)
ON_BN_CLICKED(CMFramesDlg::IDC_FORWARD, OnForward)
ON_BN_CLICKED(CMFramesDlg::IDC_TEXTS, OnTexts)
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_HSCROLL()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMFramesDlg::CMFramesDlg(CWnd* pParent) : CDialog(MAKEINTRESOURCE(IDD), pParent, MultiFrameDialogModule()) {}

CMFramesDlg::~CMFramesDlg() {
    // The player goes while its parent window still exists. The OnDestroy that DestroyWindow then
    // triggers finds no player, and its own ReleasePlayer returns at once.
    ReleasePlayer();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CMFramesDlg::CreatePlayerDialog(CWnd* parent) {
    if (!CreateFrom(MultiFrameDialogModule(), MAKEINTRESOURCE(IDD), parent))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CMFramesDlg::OnPaint() {
    CPaintDC dc(this);
}

// The bottom of the button group in client coordinates. The opening size and every later layout
// start the player kPlayerGap below it, so both must use this value. Without the group it is 0 and
// the player starts at 6.
int CMFramesDlg::GroupBottom() const {
    CWnd* group = GetDlgItem(IDC_GROUP);
    if (!group)
        return 0;
    CRect rect;
    group->GetWindowRect(&rect);
    ScreenToClient(&rect);
    return rect.bottom;
}

BOOL CMFramesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // A slider position is directly a number of frames per second, so OnHScroll can show it
    // without scaling.
    SendDlgItemMessage(IDC_SPEED, TBM_SETRANGE, TRUE, MAKELPARAM(1, 100));
    SendDlgItemMessage(IDC_SPEED, TBM_SETPOS, TRUE, 1);
    SendDlgItemMessage(IDC_SPEED, TBM_SETPAGESIZE, 0, kSliderPage);
    SetDlgItemText(IDC_FPS, "1 (fps)");
    // Comes after the range is set, since the labels are placed from the range and thumb the
    // slider reports.
    PlaceScaleLabels();
    // The template holds the French; the other interface languages get theirs when the dialog opens.
    static constexpr const char* kTextsLabel[] = {"Afficher les annotations", "Show annotations",
                                                  "Mostrar anotaciones"};
    static constexpr const char* kTitle[] = {"Contr\xF4le des images dynamiques", "Dynamic images control",
                                             "Control de im\xE1genes din\xE1micas"};
    const int language = gModuleLanguage.load();
    // Language 2 picks column 1 and language 3 column 2; any other value falls back to the French
    // of column 0.
    const int column = language == 2 ? 1 : language == 3 ? 2 : 0;
    SetDlgItemText(IDC_TEXTS, kTextsLabel[column]);
    SetWindowText(kTitle[column]);
    CheckDlgButton(IDC_TEXTS, BST_CHECKED);
    const CSize area = PlayerAreaSize(m_columns, m_rows);
    const int top = GroupBottom() + kPlayerGap;
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    // The frame's own size added, so the client area holds the player.
    const int frameWidth = window.Width() - client.Width();
    const int frameHeight = window.Height() - client.Height();
    // With top at 140 and an area of 512 x 512, the client area becomes 520 x 685. The OnSize this
    // causes places nothing, because the player is not created yet.
    SetWindowPos(nullptr, 0, 0, area.cx + 8 + frameWidth, top + area.cy + 33 + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER);
    m_player = std::make_unique<CWndMPlayer>();
    // Handed over before CreatePlayer gets the path, so the player already has the shares to
    // compare its own read with.
    m_player->TakeShownFrames(std::move(m_shownFrames));
    m_shownFrames.Init();
    const RECT rect{0, top, area.cx, top + area.cy};
    if (!m_player->CreatePlayer(this, rect, m_path)) {
        m_player.reset();
        return FALSE;
    }
    PlacePlayer();
    // Set last, so a dialog whose player could not be created does not count as active.
    m_active = TRUE;
    return TRUE;
}

// The centre of the thumb cannot reach the ends of the channel: it travels the channel's width
// less one thumb width. The labels are placed on that shorter path, otherwise those at the ends
// would sit outside the thumb's real positions.
void CMFramesDlg::PlaceScaleLabels() {
    CWnd* slider = GetDlgItem(IDC_SPEED);
    if (!slider)
        return;
    RECT channel{}, thumb{};
    slider->SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    slider->SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    ::MapWindowPoints(slider->m_hWnd, m_hWnd, reinterpret_cast<POINT*>(&channel), 2);
    const int low = static_cast<int>(slider->SendMessage(TBM_GETRANGEMIN));
    const int high = static_cast<int>(slider->SendMessage(TBM_GETRANGEMAX));
    const int thumbWidth = thumb.right - thumb.left;
    const int travel = (channel.right - channel.left) - thumbWidth;
    // An empty range would divide by zero below, and a channel no wider than the thumb leaves no
    // path to place labels on.
    if (high <= low || travel <= 0)
        return;
    CRect sliderRect;
    slider->GetWindowRect(&sliderRect);
    ScreenToClient(&sliderRect);
    const struct { int id, value; } labels[] = {{IDC_SCALE_1, 1}, {IDC_SCALE_50, 50}, {IDC_SCALE_100, 100}};
    for (const auto& label : labels) {
        CWnd* text = GetDlgItem(label.id);
        if (!text)
            continue;
        // As wide as its text in its own font, whatever that font is.
        CString caption;
        text->GetWindowText(caption);
        CClientDC dc(text);
        // A fresh device context measures with the system font, so the label's own font is
        // selected for the measurement and the previous one put back before the context goes.
        CFont* font = text->GetFont();
        CFont* previous = font ? dc.SelectObject(font) : nullptr;
        const CSize extent = dc.GetTextExtent(caption);
        if (previous)
            dc.SelectObject(previous);
        // With a channel starting at 10 and 120 wide, a thumb 20 wide and a range of 1 to 100, the
        // travel is 100. Value 1 lands at 20, value 50 at 20 + 49 * 100 / 99 = 69, and value 100
        // at 120.
        const int centre = channel.left + thumbWidth / 2 + (label.value - low) * travel / (high - low);
        CRect now;
        text->GetWindowRect(&now);
        const int width = extent.cx + 2;
        text->MoveWindow(centre - width / 2, sliderRect.bottom, width, std::max<int>(now.Height(), extent.cy),
                         FALSE);
    }
}

void CMFramesDlg::PlacePlayer() {
    // OnSize can arrive before the player exists or after it has gone.
    if (!m_player || !m_player->m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int top = GroupBottom() + kPlayerGap;
    // A client area that ends above the player's top gives a height of 0, never a negative one.
    m_player->MoveWindow(0, top, client.Width(), client.Height() - top > 0 ? client.Height() - top : 0, TRUE);
}

// The order matters: playback stops while the window still exists, and IsLoaded is asked before
// the object is deleted. A second call does nothing, which lets both OnDestroy and the destructor
// call it.
void CMFramesDlg::ReleasePlayer() {
    if (!m_player)
        return;
    m_player->StopPlay();
    if (m_player->m_hWnd)
        m_player->DestroyWindow();
    const bool held = m_player->IsLoaded();
    m_player.reset();
    // The run's frames, as large as the file twice over, were freed inside the heap, where they would stay
    // with the process: they go back to the system with the player.
    if (held)
        ReleaseFreedPixelBlocks();
}

void CMFramesDlg::OnPlayPause() {
    if (m_player)
        m_player->TogglePlay();
}

void CMFramesDlg::OnStop() {
    if (m_player)
        m_player->StopPlay();
}

void CMFramesDlg::OnNext() {
    if (m_player)
        m_player->NextFrame();
}

void CMFramesDlg::OnPrevious() {
    if (m_player)
        m_player->PreviousFrame();
}

void CMFramesDlg::OnFirst() {
    if (m_player)
        m_player->FirstFrame();
}

void CMFramesDlg::OnLast() {
    if (m_player)
        m_player->LastFrame();
}

void CMFramesDlg::OnBackward() {
    // Pressing the button of the current direction changes nothing.
    if (!m_player || !m_player->IsForward())
        return;
    m_player->SetForward(false);
    // BM_SETSTATE only draws a button as pressed or raised and sends no click, so the pair can
    // show the direction without calling these handlers again.
    SendDlgItemMessage(IDC_BACKWARD, BM_SETSTATE, TRUE, 0);
    SendDlgItemMessage(IDC_FORWARD, BM_SETSTATE, FALSE, 0);
}

void CMFramesDlg::OnForward() {
    if (!m_player || m_player->IsForward())
        return;
    m_player->SetForward(true);
    SendDlgItemMessage(IDC_FORWARD, BM_SETSTATE, TRUE, 0);
    SendDlgItemMessage(IDC_BACKWARD, BM_SETSTATE, FALSE, 0);
}

void CMFramesDlg::OnTexts() {
    if (m_player)
        m_player->ToggleTexts();
}

void CMFramesDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    PlacePlayer();
}

void CMFramesDlg::OnMove(int x, int y) {
    CDialog::OnMove(x, y);
    // The player's picture is painted again at the new place, without erasing the background
    // first, which would flicker.
    if (m_player && m_player->m_hWnd)
        m_player->Invalidate(FALSE);
}

void CMFramesDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    // The position is asked from the slider, because nPos carries one only while the thumb is
    // dragged or dropped, not for arrow keys or page clicks.
    const int fps = static_cast<int>(SendDlgItemMessage(IDC_SPEED, TBM_GETPOS));
    if (m_player)
        m_player->SetInterval(PlayerIntervalForSlider(fps));
    char text[32];
    std::snprintf(text, sizeof text, "%d (fps)", fps);
    SetDlgItemText(IDC_FPS, text);
}

// Escape arrives here too, through OnCancel. Destroying the window runs OnDestroy, which frees the
// player and its frames, while the dialog object stays in its slot for the next file.
void CMFramesDlg::OnClose() {
    DestroyWindow();
}

void CMFramesDlg::OnDestroy() {
    // The dialog also goes with the control that owns it: the slot then holds an inactive dialog.
    m_active = FALSE;
    // WM_DESTROY reaches the parent before its children are destroyed, so the player can still
    // stop and close its own window in order.
    ReleasePlayer();
    m_path.Empty();
    CDialog::OnDestroy();
}

// Two passes over the slots. The first looks for an active dialog with the same path and returns
// true without touching it; the shown frames then stay with the caller. The second takes the first
// slot that is empty or inactive. A null path is treated as an empty one.
bool LaunchMultiFramePlayer(const char* path, int columns, int rows, CWnd* parent, CFrameBufferList* shown) {
    const CString file = path ? path : "";
    for (const auto& dialog : gMultiFrameDialogs)
        if (dialog && dialog->IsActive() && dialog->m_path == file)
            return true;
    for (auto& dialog : gMultiFrameDialogs) {
        if (dialog && dialog->IsActive())
            continue;
        if (!dialog)
            dialog = std::make_unique<CMFramesDlg>(parent);
        dialog->m_path = file;
        dialog->m_columns = columns;
        dialog->m_rows = rows;
        // Moved out of the caller's list, so these frames belong to the dialog from here on, even
        // if the creation below fails.
        if (shown)
            dialog->m_shownFrames = std::move(*shown);
        const bool created = dialog->CreatePlayerDialog(parent) != FALSE;
        dialog->m_shownFrames.Init(); // never held past the opening
        return created;
    }
    // Reached only when each slot holds an active dialog, since the loop returns at the first free
    // one.
    return false;
}

bool IsMultiFramePlayerActive() {
    for (const auto& dialog : gMultiFrameDialogs)
        if (dialog && dialog->IsActive())
            return true;
    return false;
}

// Resetting a slot runs the dialog's destructor, which stops the player before destroying the
// window. The empty slots can be filled again afterwards.
void CleanMultiFramePlayers() {
    for (auto& dialog : gMultiFrameDialogs)
        dialog.reset();
}
