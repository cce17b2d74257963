/*
 * Lets the user change the cine speed and direction while it runs, by writing the globals
 * gCineSpeed and gCineDirection straight from the control handlers. OnInitDialog copies those
 * globals into the controls once, at creation; OnShowWindow later moves the window to its stored
 * place. OnOK needs nothing from the controls: it stores the globals and the window's place in the
 * settings, then ends the dialog. CloseIfOpen confirms through that same OnOK and uses m_bClosed,
 * which showing the window clears, to avoid confirming twice.
 */
#include "ConfigDlg.h"

#include <string>

#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CFont.h"
#include "platform/ui/sysinfo.h"
#include "viewer/shell/ViewerSettingsValues.h"

namespace {
constexpr CSkinDialog::LanguageText kTexts[] = {
    {0, "Setting the Movie Mode", "Ajuste del modo cine"},
    {IDC_CINE_DIRECTION, "scrolling Images", "Sentido de desfilamiento de Im\xE1" "genes"},
    {IDC_CINE_UP, "Ascending", "Ascendente"},
    {IDC_CINE_DOWN, "Descending", "Descendente"},
    {IDC_CINE_SPEED_LABEL, "Speed scrolling images", "Velocidad de desfilamiento de im\xE1" "genes"},
};
// Reads and writes share this name, so changing even the one-byte accented letter would orphan the
// values already stored.
constexpr const char* kSection = "Mode Cin\xE9" " Settings";

// Values go in as decimal text. Without settings nothing is written, and OnOK still closes the
// window.
void Store(const char* key, int value) {
    if (gSettings)
        gSettings->SetString(kSection, key, std::to_string(value).c_str());
}
} // namespace

BEGIN_MESSAGE_MAP(ConfigDlg, CSkinDialog)
ON_WM_SHOWWINDOW()
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_CINE_UP, OnAscending)
ON_BN_CLICKED(IDC_CINE_DOWN, OnDescending)
END_MESSAGE_MAP()

ConfigDlg::ConfigDlg(CWnd* pParent) : CSkinDialog(IDD_CINE, pParent) {}

BOOL ConfigDlg::CreateModeless(CWnd* pParent) {
    return CreateFrom(SettingsDialogModule(), MAKEINTRESOURCE(IDD_CINE), pParent);
}

void ConfigDlg::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_CINE_UP, m_btnUp);
    DDX_Control(pDX, IDC_CINE_DOWN, m_btnDown);
    DDX_Control(pDX, IDC_CINE_SPEED, m_speed);
}

BOOL ConfigDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which binds m_speed to its control; the scroll calls
    // below need that binding.
    CSkinDialog::OnInitDialog();
    BuildBrush();
    SetLanguageTexts(kTexts);
    // Comes after the texts are set, because it measures the window text as it stands at this
    // moment.
    WidenForCaption();
    // The range goes first: a position is clamped to the range in force when it is set.
    m_speed.SetScrollRange(kCineSpeedMin, kCineSpeedMax);
    m_speed.SetScrollPos(gCineSpeed.load());
    // Any value other than 0 or 1 leaves both radio buttons unchecked.
    if (gCineDirection == 0)
        CheckRadioButton(IDC_CINE_UP, IDC_CINE_DOWN, IDC_CINE_UP);
    else if (gCineDirection == 1)
        CheckRadioButton(IDC_CINE_UP, IDC_CINE_DOWN, IDC_CINE_DOWN);
    return TRUE;
}

void ConfigDlg::WidenForCaption() {
    // The window manager writes the caption in its own title font, larger than the dialog's, between the
    // window's icon and its three buttons: a window as narrow as its controls cuts the caption. The window
    // grows to the caption measured in a bold font a third larger than the dialog's, with room for the icon
    // and the buttons with their gaps, the frame's borders and the title's padding, and the controls that
    // span the window grow with it.
    CFont* font = GetFont();
    LOGFONT lf{};
    if (!font || !font->GetLogFont(&lf))
        return;
    // Works for either sign of lfHeight: -12 becomes -16.
    lf.lfHeight = lf.lfHeight * 4 / 3;
    lf.lfWeight = FW_BOLD;
    CFont title;
    if (!title.CreateFontIndirect(&lf))
        return;
    CString caption;
    GetWindowText(caption);
    CSize extent;
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&title);
        extent = dc.GetTextExtent(caption, caption.GetLength());
        // The font must leave the DC before `title` is destroyed, since GDI does not delete a font
        // that is still selected.
        dc.SelectObject(old);
    }
    const int frame = ::GetSystemMetrics(SM_CXFRAME);
    // With a 200-pixel caption, SM_CXSIZE 30 and a frame of 4, this gives 200 + 4 * 34 + 16 = 352;
    // a client area 300 wide then grows by 52.
    const int needed = extent.cx + 4 * (::GetSystemMetrics(SM_CXSIZE) + frame) + 4 * frame;
    CRect client;
    GetClientRect(&client);
    const int grow = needed - client.Width();
    if (grow <= 0)
        return;
    constexpr int kSpanMargin = 12; // a control ending this close to the right edge spans the window
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        // `client` still holds the old width, as the window itself is resized only after the loop.
        // In a client area 300 wide, a control ending at 290 grows and one ending at 280 keeps its
        // size.
        if (client.right - r.right <= kSpanMargin)
            ::SetWindowPos(child, nullptr, 0, 0, r.right - r.left + grow, r.bottom - r.top,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect window;
    GetWindowRect(&window);
    // The growth was computed for the client area but is added to the outer width; the frame stays
    // the same, so the client area gains exactly that much.
    SetWindowPos(nullptr, 0, 0, window.Width() + grow, window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ConfigDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
    CSkinDialog::OnShowWindow(bShow, nStatus);
    m_bClosed = 0;
    if (!gSettings)
        return;
    m_nPosX = gSettings->GetInt(kSection, "Position x");
    m_nPosY = gSettings->GetInt(kSection, "Position y");
    // A coordinate of -1 counts as no stored place, and the window stays where it is.
    if (m_nPosX == -1 || m_nPosY == -1)
        return;
    // A place stored on a larger or another screen would open the window out of reach.
    CRect rect;
    GetWindowRect(&rect);
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    // The whole window must fit: on a screen 1920 wide, a window 400 wide is accepted up to x =
    // 1520.
    if (m_nPosX < 0 || m_nPosY < 0 || m_nPosX + rect.Width() > screenWidth || m_nPosY + rect.Height() > screenHeight)
        return;
    SetWindowPos(nullptr, m_nPosX, m_nPosY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ConfigDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    if (pScrollBar && pScrollBar->GetDlgCtrlID() == IDC_CINE_SPEED) {
        const int speed = gCineSpeed.load();
        const int pos = static_cast<int>(nPos);
        switch (nSBCode) {
        case SB_LINELEFT:
            if (speed > kCineSpeedMin)
                gCineSpeed.store(speed - 1);
            // A scroll bar does not move its own thumb on a line step, so the position is set
            // here, also at a limit where the speed did not change.
            m_speed.SetScrollPos(gCineSpeed.load());
            break;
        case SB_LINERIGHT:
            if (speed < kCineSpeedMax)
                gCineSpeed.store(speed + 1);
            m_speed.SetScrollPos(gCineSpeed.load());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // Only the thumb codes carry a position in nPos. One outside the range is ignored and
            // the speed kept.
            if (pos >= kCineSpeedMin && pos <= kCineSpeedMax)
                gCineSpeed.store(pos);
            break;
        default: // the page steps do nothing
            break;
        }
    }
    CSkinDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void ConfigDlg::OnAscending() {
    gCineDirection = 0;
}

void ConfigDlg::OnDescending() {
    gCineDirection = 1;
}

void ConfigDlg::OnOK() {
    CRect rect;
    GetWindowRect(&rect);
    m_nPosX = rect.left;
    m_nPosY = rect.top;
    Store("Vitesse du defilement des Images", gCineSpeed.load());
    Store("Sens du defilement des Images", gCineDirection);
    Store("Position x", m_nPosX);
    Store("Position y", m_nPosY);
    // EndDialog hides a modeless window without destroying it, so the same window can be shown
    // again.
    EndDialog(IDOK);
}

int ConfigDlg::CloseIfOpen() {
    if (m_bClosed || !m_hWnd)
        return 0;
    OnOK();
    // Set after OnOK, because OnShowWindow clears the flag without looking at bShow: set earlier,
    // the hiding itself could clear it again.
    m_bClosed = 1;
    return 1;
}

void ConfigDlg::EnableDirection(BOOL bEnable) {
    for (int id : {IDC_CINE_UP, IDC_CINE_DOWN})
        if (CWnd* radio = GetDlgItem(id))
            radio->EnableWindow(bEnable);
}
