#pragma once
// The window preset panel of the navigation toolbar: a drop-down list of presets (the image's own first,
// then the user's, then the "User" entry while the user's values match no preset), the width and centre
// edits, their labels, and the Save and Remove buttons. The user's presets are written to "Fenetrage.ini"
// in the Windows folder.
//
// The list always mirrors the presets: item i (i < n) shows preset i; item n, present only while the
// user-entry flag is set, is the user entry. Only the user's presets (m <= i < n) can be saved over or
// removed.
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "viewer/shell/CIniFileReader.h"
#include "viewer/shell/CLabel.h"
#include "viewer/shell/CProfileButton.h"

class CPreContrast {
public:
    enum : UINT { IDC_PRESET_LIST = 9, IDC_SAVE = 10, IDC_REMOVE = 11, IDC_WIDTH = 12, IDC_CENTRE = 13 };
    // Marks the user entry in SelectPreset's index.
    static constexpr int kUserEntryBit = 0x8000;

    CPreContrast();
    virtual ~CPreContrast();
    CPreContrast(const CPreContrast&) = delete;
    CPreContrast& operator=(const CPreContrast&) = delete;

    // The controls inside the parent, placed from the reference button's rectangle (or the position).
    int Create(const CRect& reference, CFont* pFont, CWnd* pParent, const CPoint* position = nullptr);
    void SetIniMode(int flag) { m_bIniMode = flag; }
    void ShowControls(int flag);
    void HideAll();
    int SetImagePresets(const double* widths, const double* centres, int count, int keep);
    // Presets read from a preset file at start-up, appended as the user's.
    void AddStoredPresets(const WindowPreset* presets, int count);
    int SetOriginValues(int width, int centre);
    int SetCurrentValues(int width, int centre);
    int SelectPreset(int index);
    int ShowUserValues(int width, int centre);
    int GetCurSel() const;
    void UpdateButtons();
    void DisableForCine();
    int ApplySelection(int* width, int* centre, int* index);
    int AddUserPreset(const char* name, int width, int centre);
    int RemoveSelected();
    int SavePresets();
    int FindPreset(const char* name) const;
    // The first lines of the width and centre edits.
    std::pair<CString, CString> GetEditTexts() const;
    void ReadEditValues(int* width, int* centre) const;
    int IsCentreTextValid() const;
    int SelectUserEntry();

    static const char* UserEntryName(int language);

    int GetPresetCount() const { return static_cast<int>(m_presets.size()); }
    int GetImagePresetCount() const { return m_nImagePresets; }
    const WindowPreset& GetPreset(int i) const { return m_presets[static_cast<std::size_t>(i)]; }
    bool HasUserEntry() const { return m_bUserEntry; }
    bool IsActive() const { return m_bActive; }
    bool WidthNotifies() const { return m_bWidthNotify; }
    bool CentreNotifies() const { return m_bCentreNotify; }
    const std::string& GetPresetsPath() const { return m_strPresetsPath; }
    // Test seam: the file the user's presets go to.
    void SetPresetsPath(const std::string& path) { m_strPresetsPath = path; }
    CComboBox& List() { return m_list; }
    CEdit& WidthEdit() { return m_width; }
    CEdit& CentreEdit() { return m_centre; }
    CProfileButton& SaveButton() { return m_save; }
    CProfileButton& RemoveButton() { return m_remove; }

private:
    bool IsUserPreset(int index) const;
    // Adds the user entry as item n when the list lacks it; false when it cannot be added.
    bool EnsureUserEntry();
    void DropUserEntry();
    void WriteEdits(int width, int centre);
    void ShowButton(CWnd& button, bool show);
    CString EditLine(const CEdit& edit) const;

    CWnd* m_pParent = nullptr; // the navigation toolbar, not owned
    CLabel m_title;
    CComboBox m_list;
    CLabel m_widthLabel;
    CEdit m_width;
    CLabel m_centreLabel;
    CEdit m_centre;
    CProfileButton m_save;
    CProfileButton m_remove;
    std::vector<WindowPreset> m_presets;
    int m_nImagePresets = 0;
    bool m_bActive = true;
    int m_nCurrentWidth = 0;
    int m_nCurrentCentre = 0;
    int m_nUserWidth = 0;
    int m_nUserCentre = 0;
    bool m_bControlsShown = true;
    bool m_bUserEntry = false;
    bool m_bCineLock = false;
    int m_bIniMode = 0;
    std::string m_strPresetsPath;
    bool m_bWidthNotify = true;
    bool m_bCentreNotify = true;
};
