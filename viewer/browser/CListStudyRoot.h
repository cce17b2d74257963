#pragma once
// The flat list of every study on the disc with its patient's columns. A chosen study's patient name, ID
// and UID go to every other list; a double-click or Enter loads the study into the series tree.
#include <memory>
#include <string>
#include <vector>

#include "viewer/browser/CMyListEditView.h"

// One row of the flat study list.
struct StudyRootRow {
    std::string patientName, birthDate, sex, patientId, studyDate, studyDescription, referringPhysician,
        studyId, studyInstanceUid, seriesCount, modality;
};

class CListStudyRoot : public CMyListEditView {
    DECLARE_DYNCREATE(CListStudyRoot)

public:
    CListStudyRoot();
    ~CListStudyRoot() override;

    void SetLayout(int layout);
    void FillList();
    // Builds the rows shared by both flat lists from the record tree, unless they exist.
    static void BuildRows();
    static const std::vector<StudyRootRow>* GetRows() { return s_rows.get(); }

    void SetPatientName(std::string_view name);
    void SetPatientId(std::string_view id);
    void SetStudyUid(std::string_view uid);
    const std::string& GetPatientName() const { return m_patientName; }
    const std::string& GetPatientId() const { return m_patientId; }
    const std::string& GetStudyUid() const { return m_studyUid; }

    void OnInitialUpdate() override;

    static constexpr int kColumns = 11;

protected:
    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

    void OnRowMenuCommand(UINT id) override;

    DECLARE_MESSAGE_MAP()

private:
    bool SelectedKeys(std::string& name, std::string& id, std::string& uid, int& row) const;
    void HandOver(bool forgetSeriesNumber);
    void Load(int clear = 1);

    static std::unique_ptr<std::vector<StudyRootRow>> s_rows;

    ListColumnSpec m_columns[kColumns];
    int m_layout = -1;
    std::string m_patientName;
    std::string m_patientId;
    std::string m_studyUid;
    int m_selectedRow = -1;
    int m_scrollPosition = 0;
};
