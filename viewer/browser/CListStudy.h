/*
 * Declares a list view that carries three search keys besides its rows, so that it can be refilled
 * and can pass its choice on without the other lists reading its cells.
 */
#pragma once
// The studies of the chosen patient. A chosen study's UID goes to the series lists; a double-click or
// Enter loads the study into the series tree.
#include <string>

#include "viewer/browser/CMyListEditView.h"

class CListStudy : public CMyListEditView {
    DECLARE_DYNCREATE(CListStudy)

public:
    CListStudy();
    ~CListStudy() override;

    void SetLayout(int layout);
    void FillList();

    void SetPatientName(std::string_view name);
    void SetPatientId(std::string_view id);
    // Only stores the key; the selection on screen follows at the next FillList.
    void SetStudyUid(std::string_view uid);
    const std::string& GetPatientName() const { return m_patientName; }
    const std::string& GetPatientId() const { return m_patientId; }
    const std::string& GetStudyUid() const { return m_studyUid; }

    void OnInitialUpdate() override;

    static constexpr int kColumns = 7;

protected:
    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    void OnRowMenuCommand(UINT id) override;

    DECLARE_MESSAGE_MAP()

private:
    bool SelectedUid(std::string& uid) const;
    // With forgetSeriesNumber the series lists also lose their remembered series number, as after
    // a left click.
    void HandOver(const std::string& uid, bool forgetSeriesNumber);
    void Load(int clear = 1);

    ListColumnSpec m_columns[kColumns];
    // -1 until SetLayout has registered the view.
    int m_layout = -1;
    std::string m_patientName;
    std::string m_patientId;
    std::string m_studyUid;
};
