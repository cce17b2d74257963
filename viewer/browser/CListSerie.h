/*
 * Declares a list that works from stored keys: the setters only record what to show, and FillList
 * then looks up the study and selects the series. Callers therefore set the patient and study keys
 * first and fill afterwards.
 */
#pragma once
// The series of the chosen study. A double-click or Enter loads the series into the series tree.
#include <string>

#include "viewer/browser/CMyListEditView.h"

class CListSerie : public CMyListEditView {
    DECLARE_DYNCREATE(CListSerie)

public:
    CListSerie();
    ~CListSerie() override;

    void SetLayout(int layout);
    void FillList();

    void SetPatientName(std::string_view name);
    void SetPatientId(std::string_view id);
    void SetStudyUid(std::string_view uid);
    void SetSeriesNumber(std::string_view number);
    // Takes effect at the next FillList, which selects the row of this UID, or the first row when
    // it is empty.
    void SetSeriesUid(std::string_view uid);
    const std::string& GetPatientName() const { return m_patientName; }
    const std::string& GetPatientId() const { return m_patientId; }
    const std::string& GetStudyUid() const { return m_studyUid; }
    const std::string& GetSeriesNumber() const { return m_seriesNumber; }
    const std::string& GetSeriesUid() const { return m_seriesUid; }

    void OnInitialUpdate() override;

    static constexpr int kColumns = 5;

protected:
    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);

    void OnRowMenuCommand(UINT id) override;

    DECLARE_MESSAGE_MAP()

private:
    // Does nothing unless exactly one row is selected; the menu's add command passes 0.
    void Load(int clear = 1);

    // The base holds a pointer to this array.
    ListColumnSpec m_columns[kColumns];
    int m_layout = -1;
    std::string m_patientName;
    std::string m_patientId;
    std::string m_studyUid;
    std::string m_seriesNumber;
    std::string m_seriesUid;
};
