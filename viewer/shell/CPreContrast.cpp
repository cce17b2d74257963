/*
 * Keeps the window presets in one vector and mirrors them in a drop-down list, with the image's
 * presets in front and the user's behind them; m_nImagePresets marks the boundary. SetImagePresets
 * and AddStoredPresets fill both, the selection methods turn a list item into width and centre
 * values, and AddUserPreset, RemoveSelected and SavePresets maintain the user's part and its file.
 * Create has to run before presets are loaded, because it adds no items for presets already held.
 * The extra user entry is known only by its position after the last preset, so it has to be
 * dropped before the vector grows.
 */
#include "CPreContrast.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/OutputFailureText.h"
#include "dicomlib/cDir.h"
#include "platform/mfc/afxmsgbox.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/paths.h"
#include "viewer/shell/ViewerSettingsValues.h"

namespace {
// The widest values that can be typed are therefore 999999 and -99999.
constexpr int kEditChars = 6;

// A window value read from an image file: a number an int holds once truncated. NaN, infinities and values
// beyond the int range are refused before any conversion.
bool IsUsableWindowValue(double value) {
    // The open bounds lie one beyond the int limits because the later cast truncates toward zero:
    // 2147483647.9 becomes 2147483647 and -2147483648.9 becomes -2147483648, and both still fit.
    return std::isfinite(value) && value > -2147483649.0 && value < 2147483648.0;
}

void Log(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

// A folder of that name counts as existing too, since only the attributes are queried.
bool FileExists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
} // namespace

CPreContrast::CPreContrast() {
    char folder[MAX_PATH];
    const UINT length = ::GetWindowsDirectoryA(folder, sizeof folder);
    // On a buffer that is too small the call returns the size it needs, so a length at or above
    // the buffer size means the folder was not written. The presets path then stays empty and
    // SavePresets returns 0.
    if (length == 0 || length >= sizeof folder) {
        Log("Cannot get window directory");
        return;
    }
    // The folder has at most 259 characters; the backslash, the 13 characters of the file name and
    // the terminator need 15 more bytes, which the extra 32 cover.
    char path[MAX_PATH + 32];
    std::snprintf(path, sizeof path, "%s\\%s", folder, "Fenetrage.ini");
    m_strPresetsPath = path;
}

CPreContrast::~CPreContrast() = default;

const char* CPreContrast::UserEntryName(int language) {
    if (language == 2)
        return "User";
    if (language == 3)
        return "Usuario";
    return "Utilisateur";
}

int CPreContrast::Create(const CRect& reference, CFont* pFont, CWnd* pParent, const CPoint* position) {
    // A panel is built once: if even one control already has a window, the call is refused before
    // anything changes.
    if (!pParent || m_list.GetSafeHwnd() || m_width.GetSafeHwnd() || m_centre.GetSafeHwnd() ||
        m_title.GetSafeHwnd() || m_widthLabel.GetSafeHwnd() || m_centreLabel.GetSafeHwnd() ||
        m_save.GetSafeHwnd() || m_remove.GetSafeHwnd())
        return 0;
    m_pParent = pParent;

    // Without a position the list starts at 60% of the screen width less 130 pixels: on a 1920
    // pixel screen, 1152 - 130 = 1022. The two edits are placed relative to x as well, but take
    // their height from the reference rectangle in both cases.
    const int x = position ? position->x + 127
                           : static_cast<int>(0.6 * ::GetSystemMetrics(SM_CXSCREEN)) - 130;
    const int listTop = position ? position->y + 10 : reference.top + 5;
    // CBS_SORT must stay out of this style: AddString then appends, which keeps item i equal to
    // preset i. A sorted list would break each lookup by index.
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
                       CRect(x, listTop, x + 110, listTop + 100), pParent, IDC_PRESET_LIST)) {
        Log("Failed to create combo-box\n");
        return 0;
    }
    // ES_NUMBER restricts typing to digits but not SetWindowText, so WriteEdits can still show a
    // negative centre.
    const DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER | ES_CENTER;
    const int editTop = reference.top + 5;
    if (!m_width.Create(editStyle, CRect(x + 180, editTop, x + 230, editTop + 20), pParent, IDC_WIDTH)) {
        Log("Cannot create m_WidthValue");
        return 0;
    }
    if (!m_centre.Create(editStyle, CRect(x + 280, editTop, x + 330, editTop + 20), pParent, IDC_CENTRE)) {
        Log("Cannot create m_CenterValue");
        return 0;
    }
    if (pFont) {
        m_list.SetFont(pFont);
        m_width.SetFont(pFont);
        m_centre.SetFont(pFont);
    }

    // GetWindowRect answers in screen coordinates while child windows are placed in the parent's
    // client coordinates, hence the conversion before the labels and buttons are positioned from
    // these rectangles.
    CRect listRect, widthRect, centreRect;
    m_list.GetWindowRect(&listRect);
    pParent->ScreenToClient(&listRect);
    m_width.GetWindowRect(&widthRect);
    pParent->ScreenToClient(&widthRect);
    m_centre.GetWindowRect(&centreRect);
    pParent->ScreenToClient(&centreRect);
    const int labelTop = listRect.top + 4;
    const DWORD labelStyle = WS_CHILD | WS_VISIBLE;
    if (!m_title.Create(gLangFile.GetText("Msgkx_Predef_windowing"), labelStyle,
                        CRect(listRect.left - 150, labelTop, listRect.left, labelTop + 20), pParent)) {
        Log("Cannot create m_Contrast label");
        return 0;
    }
    if (!m_widthLabel.Create(gLangFile.GetText("Msgkx_Width"), labelStyle,
                             CRect(listRect.left + 125, labelTop, listRect.left + 175, labelTop + 20), pParent)) {
        Log("Cannot create m_WidthLabel");
        return 0;
    }
    if (!m_centreLabel.Create(gLangFile.GetText("Msgkx_Centre"), labelStyle,
                              CRect(widthRect.left + 55, labelTop, widthRect.left + 95, labelTop + 20), pParent)) {
        Log("Cannot create m_CenterLabel");
        return 0;
    }

    // The labels paint their own text.
    m_title.SetText(gLangFile.GetText("Msgkx_Predef_windowing"));
    m_widthLabel.SetText(gLangFile.GetText("Msgkx_Width"));
    m_centreLabel.SetText(gLangFile.GetText("Msgkx_Centre"));

    // Save and Remove share this one rectangle, so code that shows one of them has to hide the
    // other.
    const CRect buttonRect(centreRect.left + 70, centreRect.top - 2, centreRect.left + 103, centreRect.bottom + 7);
    if (!m_remove.Create("Supprimer", WS_CHILD | BS_PUSHBUTTON, buttonRect, pParent, IDC_REMOVE)) {
        Log("Cannot create DropContrast Button");
        return 0;
    }
    m_remove.SetBitmapNormal("SKINS\\Remove_Fenetrage_COLD.bmp");
    m_remove.SetBitmapHover("SKINS\\Remove_Fenetrage_HOT.bmp");
    if (!m_save.Create(gLangFile.GetText("Msgkx_Save"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, buttonRect, pParent,
                       IDC_SAVE)) {
        Log("Cannot create SaveContrast Button");
        return 0;
    }
    m_save.SetBitmapNormal("SKINS\\Save_Fenetrage_COLD.bmp");
    m_save.SetBitmapHover("SKINS\\Save_Fenetrage_HOT.bmp");
    m_save.ShowWindow(SW_HIDE);

    // Applies a ShowControls call made before the windows existed, which could only record its
    // flag.
    ShowControls(m_bActive);
    // The limit binds typing only; a longer number written by WriteEdits is still shown in full.
    m_width.LimitText(kEditChars);
    m_centre.LimitText(kEditChars);
    return 1;
}

// Hiding covers all eight controls, but showing leaves out Save and Remove, because their
// visibility depends on the selected item. UpdateButtons brings back the right one.
void CPreContrast::ShowControls(int flag) {
    m_bActive = flag != 0;
    if (flag) {
        if (!m_pParent || !m_bControlsShown)
            return;
        for (CWnd* control : std::initializer_list<CWnd*>{&m_title, &m_list, &m_widthLabel, &m_width, &m_centre,
                                                          &m_centreLabel})
            if (control->GetSafeHwnd())
                control->ShowWindow(SW_SHOW);
        return;
    }
    for (CWnd* control : std::initializer_list<CWnd*>{&m_title, &m_list, &m_widthLabel, &m_width, &m_centre,
                                                      &m_centreLabel, &m_save, &m_remove})
        if (control->GetSafeHwnd())
            control->ShowWindow(SW_HIDE);
}

// ShowControls(0) clears the active flag, so it is saved and restored around the call. With
// m_bControlsShown false, a later ShowControls(1) only records its flag, SelectPreset returns 0,
// and the value setters skip the edits.
void CPreContrast::HideAll() {
    const bool active = m_bActive;
    ShowControls(0);
    m_bActive = active;
    m_bControlsShown = false;
}

// With 2 image presets out of 5, indices 2 to 4 qualify; 5 is the user entry's position, and -1
// (no selection) fails the first test.
bool CPreContrast::IsUserPreset(int index) const {
    return index >= m_nImagePresets && index < GetPresetCount();
}

void CPreContrast::ShowButton(CWnd& button, bool show) {
    if (button.GetSafeHwnd())
        button.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// An edit control notifies its parent while SetWindowText is still running. Each flag is down for
// exactly that time, so a handler can ask WidthNotifies or CentreNotifies to tell these writes
// from the user's typing.
void CPreContrast::WriteEdits(int width, int centre) {
    if (!m_width.GetSafeHwnd() || !m_centre.GetSafeHwnd())
        return;
    char text[16];
    m_bWidthNotify = false;
    std::snprintf(text, sizeof text, "%d", width);
    m_width.SetWindowText(text);
    m_bWidthNotify = true;
    m_bCentreNotify = false;
    std::snprintf(text, sizeof text, "%d", centre);
    m_centre.SetWindowText(text);
    m_bCentreNotify = true;
}

// Replaces the image's presets and, with keep, carries the user's over behind them. A return of 0
// leaves both the vector and the list as they were, since nothing is cleared until at least one
// usable window is known. The list has no selection afterwards, so the caller has to choose an
// item.
int CPreContrast::SetImagePresets(const double* widths, const double* centres, int count, int keep) {
    if (!widths || !centres || count <= 0)
        return 0;
    // The presets are numbered as the image's windows are: they stop at the first window that is not a
    // usable number, so that every later index still names the image's own window.
    for (int i = 0; i < count; ++i)
        if (!IsUsableWindowValue(widths[i]) || !IsUsableWindowValue(centres[i])) {
            Log("window presets: a window of the image is not a usable number; the windows from it are left "
                "out");
            count = i;
            break;
        }
    if (count == 0)
        return 0;
    if (m_list.GetSafeHwnd())
        m_list.ResetContent();
    std::vector<WindowPreset> presets;
    presets.reserve(static_cast<std::size_t>(count) + (keep ? m_presets.size() : 0));
    for (int i = 0; i < count; ++i) {
        WindowPreset preset;
        // The casts drop the fraction: a window of 400.7 and -40.5 becomes 400 and -40, named
        // "(400 - -40)".
        preset.width = static_cast<int>(widths[i]);
        preset.centre = static_cast<int>(centres[i]);
        char name[255];
        std::snprintf(name, sizeof name, "(%d - %d)", preset.width, preset.centre);
        preset.name = name;
        presets.push_back(std::move(preset));
    }
    // This loop needs the old vector and the old m_nImagePresets, so both are replaced only after
    // it. With 3 old image presets out of 5, indices 3 and 4 are copied.
    if (keep)
        for (int i = m_nImagePresets; i < GetPresetCount(); ++i)
            presets.push_back(m_presets[static_cast<std::size_t>(i)]);
    m_presets = std::move(presets);
    m_nImagePresets = count;
    if (m_list.GetSafeHwnd()) {
        for (const WindowPreset& preset : m_presets)
            m_list.AddString(preset.name.c_str());
        // Clearing the list also removed the user entry's item; it is added again after the
        // presets so that it is item n for the new count.
        if (m_bUserEntry)
            m_list.AddString(UserEntryName(gUiLanguage));
    }
    return 1;
}

void CPreContrast::AddStoredPresets(const WindowPreset* presets, int count) {
    if (!presets)
        return;
    // The user entry stays last.
    const bool userEntry = m_bUserEntry;
    DropUserEntry();
    for (int i = 0; i < count; ++i) {
        // A nameless preset is skipped in the vector and the list alike, so the indices stay in
        // step.
        if (presets[i].name.empty())
            continue;
        m_presets.push_back(presets[i]);
        if (m_list.GetSafeHwnd())
            m_list.AddString(presets[i].name.c_str());
    }
    if (userEntry)
        EnsureUserEntry();
}

// Stores the values as preset 0, makes it the selected item and hides both buttons. An inactive
// panel refuses the call and keeps its old values.
int CPreContrast::SetOriginValues(int width, int centre) {
    if (!m_bActive)
        return 0;
    m_nCurrentWidth = width;
    m_nCurrentCentre = centre;
    if (!m_presets.empty()) {
        m_presets[0].width = width;
        m_presets[0].centre = centre;
    }
    if (m_list.GetSafeHwnd())
        m_list.SetCurSel(0);
    ShowButton(m_remove, false);
    ShowButton(m_save, false);
    if (m_bControlsShown && !m_presets.empty())
        WriteEdits(m_presets[0].width, m_presets[0].centre);
    return 1;
}

// Changes neither the selection nor the buttons, and works on an inactive panel too.
int CPreContrast::SetCurrentValues(int width, int centre) {
    m_nCurrentWidth = width;
    m_nCurrentCentre = centre;
    if (m_bControlsShown)
        WriteEdits(width, centre);
    return 1;
}

int CPreContrast::SelectPreset(int index) {
    if (!m_bActive || !m_bControlsShown || !m_list.GetSafeHwnd())
        return 0;
    // This path moves the selection only; the edits and buttons keep their state.
    if (index & kUserEntryBit) {
        // Item n, nothing else: without the user entry no item is chosen.
        m_list.SetCurSel(GetPresetCount());
        return 1;
    }
    if (index >= 0 && index < GetPresetCount()) {
        m_list.SetCurSel(index);
        const WindowPreset& preset = m_presets[static_cast<std::size_t>(index)];
        WriteEdits(preset.width, preset.centre);
        ShowButton(m_save, false);
        // While the cine lock is on, the selection and edits still follow the index but both
        // buttons stay hidden.
        ShowButton(m_remove, IsUserPreset(index) && !m_bCineLock);
    } else if (index == GetPresetCount() && m_bUserEntry) {
        m_list.SetCurSel(index);
        WriteEdits(m_nUserWidth, m_nUserCentre);
        ShowButton(m_save, !m_bCineLock);
        ShowButton(m_remove, false);
    }
    return 1;
}

bool CPreContrast::EnsureUserEntry() {
    if (!m_list.GetSafeHwnd())
        return false;
    // The user entry is item n by position, never found by its name: a user preset may be called "User".
    if (m_list.GetCount() == GetPresetCount() + 1) {
        m_bUserEntry = true;
        return true;
    }
    // AddString reports failure with a negative value, otherwise the index of the new item.
    if (m_list.AddString(UserEntryName(gUiLanguage)) < 0) {
        Log("ERROR inserting USER_FEN");
        // Cleared before HideAll, which restores the active flag to the value it finds on entry.
        m_bActive = false;
        HideAll();
        return false;
    }
    m_bUserEntry = true;
    return true;
}

// Call this before adding to m_presets, since the entry is located by the preset count. With 5
// presets it is item 5; if a sixth were pushed first, the count test would look for 7 items, find
// 6, and leave the entry standing in the new preset's place.
void CPreContrast::DropUserEntry() {
    if (m_bUserEntry && m_list.GetSafeHwnd() && m_list.GetCount() == GetPresetCount() + 1)
        m_list.DeleteString(static_cast<UINT>(GetPresetCount()));
    m_bUserEntry = false;
}

int CPreContrast::ShowUserValues(int width, int centre) {
    if (!m_bActive)
        return 0;
    if (!m_list.GetSafeHwnd())
        return 1;
    int item = -1;
    // The first match wins, so an image preset is chosen over a user preset with the same values.
    for (int i = 0; i < GetPresetCount(); ++i)
        if (m_presets[static_cast<std::size_t>(i)].width == width && m_presets[static_cast<std::size_t>(i)].centre == centre) {
            item = i;
            break;
        }
    if (item < 0) {
        if (!EnsureUserEntry())
            return 0;
        if (m_save.GetSafeHwnd() && !m_save.IsWindowVisible())
            m_save.ShowWindow(SW_SHOW);
        ShowButton(m_remove, false);
        // EnsureUserEntry has made the user entry the last item, so this equals the preset count.
        item = m_list.GetCount() - 1;
    }
    m_list.SetCurSel(item);
    if (m_bControlsShown)
        WriteEdits(width, centre);
    // Recorded even when a preset matched, so choosing the user entry later brings back the latest
    // values passed here.
    m_nUserWidth = width;
    m_nUserCentre = centre;
    return 1;
}

// Gives 0 while the list has no window, and -1 when the list exists but nothing is selected.
int CPreContrast::GetCurSel() const {
    return m_list.GetSafeHwnd() ? m_list.GetCurSel() : 0;
}

// Ends the state set by DisableForCine: the list is enabled again and the buttons are worked out
// afresh from the selection, not restored from what was visible before.
void CPreContrast::UpdateButtons() {
    if (m_list.GetSafeHwnd())
        m_list.EnableWindow(TRUE);
    const int selection = GetCurSel();
    ShowButton(m_save, m_bActive && m_bUserEntry && selection == GetPresetCount());
    ShowButton(m_remove, m_bActive && IsUserPreset(selection));
    m_bCineLock = false;
}

// The lock flag is needed besides hiding the buttons, because SelectPreset would otherwise show
// one again at its next call.
void CPreContrast::DisableForCine() {
    if (m_list.GetSafeHwnd())
        m_list.EnableWindow(FALSE);
    ShowButton(m_save, false);
    ShowButton(m_remove, false);
    m_bCineLock = true;
}

// Reports the selected item's values and shows the button that belongs to it. The user entry
// yields index -1, as it has no preset behind it. With no usable selection the result is 0 and the
// outputs are left untouched; each output pointer may be null.
int CPreContrast::ApplySelection(int* width, int* centre, int* index) {
    const int selection = GetCurSel();
    int w = 0, c = 0, i = -1;
    if (selection >= 0 && selection < GetPresetCount()) {
        const WindowPreset& preset = m_presets[static_cast<std::size_t>(selection)];
        WriteEdits(preset.width, preset.centre);
        w = preset.width;
        c = preset.centre;
        i = selection;
        ShowButton(m_save, false);
        ShowButton(m_remove, IsUserPreset(selection));
    } else if (selection == GetPresetCount() && m_bUserEntry) {
        WriteEdits(m_nUserWidth, m_nUserCentre);
        w = m_nUserWidth;
        c = m_nUserCentre;
        ShowButton(m_save, true);
        ShowButton(m_remove, false);
    } else {
        return 0;
    }
    if (width)
        *width = w;
    if (centre)
        *centre = c;
    if (index)
        *index = i;
    return 1;
}

// A name already used by a user preset overwrites its values in place, an image preset's name is
// refused, and a new name is appended. Only memory and the list change here; SavePresets writes
// the file.
int CPreContrast::AddUserPreset(const char* name, int width, int centre) {
    if (!name || !*name)
        return 0;
    const int found = FindPreset(name);
    if (found >= 0 && found < m_nImagePresets) {
        Log("user try to modify origin contrast's values");
        return 0;
    }
    // The user entry Save was pressed from goes; an image preset's item never does.
    DropUserEntry();
    int item = found;
    if (found >= 0) {
        m_presets[static_cast<std::size_t>(found)].width = width;
        m_presets[static_cast<std::size_t>(found)].centre = centre;
    } else {
        m_presets.push_back(WindowPreset{name, width, centre});
        item = GetPresetCount() - 1;
        if (m_list.GetSafeHwnd())
            m_list.AddString(name);
    }
    if (m_list.GetSafeHwnd())
        m_list.SetCurSel(item);
    ShowButton(m_save, false);
    return 1;
}

int CPreContrast::RemoveSelected() {
    if (!m_list.GetSafeHwnd())
        return 0;
    const int selection = m_list.GetCurSel();
    // Only the user's own presets can go: never an image preset or the user entry.
    if (!IsUserPreset(selection))
        return 0;
    // The list item and the vector element go together, otherwise each later item would show its
    // neighbour's values.
    m_list.DeleteString(static_cast<UINT>(selection));
    m_presets.erase(m_presets.begin() + selection);
    const int count = m_list.GetCount();
    // Selects the item that moved into the gap, or wraps to the first: removing item 2 of 5
    // selects 2 % 4 = 2, removing item 4 selects 4 % 4 = 0. The count test avoids a division by
    // zero on an emptied list.
    m_list.SetCurSel(count > 0 ? selection % count : -1);
    // Cleared first so that the message below cannot report a failure left over from an earlier
    // operation.
    winfile::ClearLastOutputFailure();
    if (!SavePresets()) {
        AfxMessageBox(OutputFailureText("MsgZandrel", winfile::LastOutputFailure()).c_str());
        return 0;
    }
    return 1;
}

int CPreContrast::SavePresets() {
    if (!m_bIniMode || m_strPresetsPath.empty())
        return 0;
    // With no user presets left the file is deleted instead of written, so removed presets cannot
    // be read back from it.
    if (m_nImagePresets >= GetPresetCount()) {
        if (!FileExists(m_strPresetsPath))
            return 1; // nothing stored, nothing to delete
        cDir dir;
        return dir.RemoveFile(m_strPresetsPath.c_str());
    }
    CIniFileReader writer;
    // Only the part from m_nImagePresets on is written; the image's own presets never reach the
    // file.
    return writer.WritePresets(m_presets.data() + m_nImagePresets, GetPresetCount() - m_nImagePresets,
                               m_strPresetsPath.c_str());
}

// The match is exact, including case, and the first one counts. Image presets come first, so
// AddUserPreset sees a shared name as the image's.
int CPreContrast::FindPreset(const char* name) const {
    if (!name)
        return -1;
    for (int i = 0; i < GetPresetCount(); ++i)
        if (m_presets[static_cast<std::size_t>(i)].name == name)
            return i;
    return -1;
}

CString CPreContrast::EditLine(const CEdit& edit) const {
    if (!edit.GetSafeHwnd())
        return CString();
    CString text;
    edit.GetWindowText(text);
    // The first line, as a 100-byte buffer would hold it.
    std::string line(static_cast<const char*>(text));
    // Without a line break the search returns npos, the largest size_t, and the minimum falls back
    // to 99 characters.
    line = line.substr(0, std::min<std::size_t>(line.find_first_of("\r\n"), 99));
    return CString(line.c_str());
}

std::pair<CString, CString> CPreContrast::GetEditTexts() const {
    return {EditLine(m_width), EditLine(m_centre)};
}

// Text without a leading number, the empty text included, reads as 0.
void CPreContrast::ReadEditValues(int* width, int* centre) const {
    const auto [w, c] = GetEditTexts();
    if (width)
        *width = std::atoi(w);
    if (centre)
        *centre = std::atoi(c);
}

// Accepts an optional minus followed by digits, and also the empty text and a lone "-", both of
// which ReadEditValues reads as 0. "+5" and "4-0" are refused.
int CPreContrast::IsCentreTextValid() const {
    const CString text = EditLine(m_centre);
    const char* p = text;
    if (!*p)
        return 1;
    // The cast matters because isdigit is undefined for negative values, which a plain char above
    // 127 can have.
    if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '-')
        return 0;
    for (++p; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return 0;
    return 1;
}

// Unlike ShowUserValues, this searches for no matching preset and leaves the edits and the stored
// user values alone.
int CPreContrast::SelectUserEntry() {
    if (!m_bActive || !m_list.GetSafeHwnd())
        return 0;
    if (!EnsureUserEntry())
        return 0;
    ShowButton(m_save, true);
    ShowButton(m_remove, false);
    m_list.SetCurSel(GetPresetCount());
    return 1;
}
