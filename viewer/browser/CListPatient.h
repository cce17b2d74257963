#pragma once
// The disc's patients. A chosen patient's name and ID go to the study and series lists of both layouts; a
// double-click or Enter loads the patient into the series tree.
#include <string>

#include "viewer/browser/CMyListEditView.h"

class CListPatient : public CMyListEditView {
    DECLARE_DYNCREATE(CListPatient)

public:
    CListPatient();
    ~CListPatient() override;

    // The layout the list is shown in; the list becomes that layout's patient list.
    void SetLayout(int layout);
    void FillList();

    void SetPatientName(std::string_view name);
    void SetPatientId(std::string_view id);
    const std::string& GetPatientName() const { return m_patientName; }
    const std::string& GetPatientId() const { return m_patientId; }

    void OnInitialUpdate() override;

    static constexpr int kColumns = 4;

protected:
    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    void OnRowMenuCommand(UINT id) override;

    DECLARE_MESSAGE_MAP()

private:
    // The name and ID of the one selected row, false unless exactly one row is selected.
    bool SelectedPatient(std::string& name, std::string& id) const;
    // The patient handed down: both layouts (a click) or the current one only.
    void HandOver(const std::string& name, const std::string& id, bool bothLayouts);
    void Load(int clear = 1);

    ListColumnSpec m_columns[kColumns];
    int m_layout = -1;
    std::string m_patientName;
    std::string m_patientId;
    int m_menuRow = -1;
};
