/*
 * Shows the series of one study, found from the patient name, patient ID and study UID that other
 * lists store here before calling FillList. Each row carries its series UID in a zero-width
 * column, and selection, loading and export all identify a series by that cell. A click copies the
 * UID to the series lists of the other layouts, while a double-click or Enter sends the selected
 * row to the series tree. The context menu adds the series to the tree or exports the selected
 * ones as JPEG.
 */
#include "viewer/browser/CListSerie.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListPatient.h"
#include "viewer/browser/CListStudy.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/JpegExporter.h"
#include "viewer/browser/ListMenus.h"
#include "viewer/browser/cDCMDir.h"
#include "viewer/shell/UiLanguage.h"

IMPLEMENT_DYNCREATE(CListSerie, CMyListEditView)

BEGIN_MESSAGE_MAP(CListSerie, CMyListEditView)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
ON_WM_KEYUP()
END_MESSAGE_MAP()

namespace {

// The three caption tables share one column order, which is also that of the SetCell calls in
// FillList.
const char* const kCaptionsFrench[CListSerie::kColumns] = {"Date", "Modalit\xE9", "N\xB0 de la s\xE9rie",
                                                           "Nombre d'images", "UID"};
const char* const kCaptionsEnglish[CListSerie::kColumns] = {"Date", "Modality", "N\xB0 serie",
                                                            "Number of images", "UID"};
// A hex escape runs on for as long as hex digits follow. "\xFAmero" and "\xE1genes" work because m
// and g are not hex digits; a letter from a to f there would be swallowed into the escape.
const char* const kCaptionsSpanish[CListSerie::kColumns] = {"Fecha", "Modalidad", "N\xB0 serie",
                                                            "N\xFAmero de im\xE1genes", "UID"};
const int kAlignments[CListSerie::kColumns] = {2, 2, 2, 2, 0};

} // namespace

// The UID column is created with width 0: the user does not see it, but its text is filled in and
// read back like any other cell.
CListSerie::CListSerie() : m_columns{{1, 90, 1}, {1, 90, -1}, {1, 135, -1}, {1, 135, -1}, {0, 135, -1}} {
    SetSortBitmaps(179, 178);
    SetColumnSpecs(m_columns, kColumns);
    SetMenuSpec(&kSeriesMenus);
}

CListSerie::~CListSerie() {
    ForgetList(gListSerie, this);
}

void CListSerie::SetLayout(int layout) {
    if (RegisterList(gListSerie, this, layout))
        m_layout = layout;
}

void CListSerie::SetPatientName(std::string_view name) {
    m_patientName = browser::Key(name, browser::kNameKeyChars);
}
void CListSerie::SetPatientId(std::string_view id) {
    m_patientId = browser::Key(id, browser::kPatientIdKeyChars);
}
void CListSerie::SetStudyUid(std::string_view uid) {
    m_studyUid = browser::Key(uid, browser::kStudyKeyChars);
}
void CListSerie::SetSeriesNumber(std::string_view number) {
    m_seriesNumber = browser::Key(number, browser::kSeriesNumberKeyChars);
}
void CListSerie::SetSeriesUid(std::string_view uid) {
    m_seriesUid = browser::Key(uid, browser::kSeriesKeyChars);
}

// Finds the study, lets BeginFill decide whether the rows must be made again, then restores the
// selection in either case.
void CListSerie::FillList() {
    const DirStudyRecord* study =
        browser::FindPatientStudy(gDicomDirPatients, m_patientName, m_patientId, m_studyUid);
    // A study no longer found shows the first patient's first study.
    if (!study && gDicomDirPatients)
        study = gDicomDirPatients->firstStudy;
    // BeginFill needs the row count beforehand to tell whether the list already shows this study
    // in full.
    int count = 0;
    for (const DirSeriesRecord* s = study ? study->firstSeries : nullptr; s; s = s->next)
        ++count;
    // When there is no study, source is null and count 0, so the list is emptied and no row is
    // added.
    if (BeginFill(study, count)) {
        int row = 0;
        for (const DirSeriesRecord* s = study ? study->firstSeries : nullptr; s; s = s->next, ++row) {
            SetCell(s->seriesDate.c_str(), 0, row);
            SetCell(s->modality.c_str(), 1, row);
            SetCell(s->seriesNumber.c_str(), 2, row);
            SetCell(std::to_string(browser::CountImages(*s)).c_str(), 3, row);
            SetCell(s->seriesInstanceUid.c_str(), 4, row);
        }
    }
    // Called whether or not rows were made; otherwise IsFilling would stay true after a fill that
    // kept its rows.
    EndFill();
    // A stored UID picks its row through the hidden column. Without one the first row is selected
    // and focused, provided the list has a row.
    if (!m_seriesUid.empty())
        FindAndSelect(m_seriesUid.c_str(), 4);
    else if (GetListCtrl().GetItemCount() > 0)
        GetListCtrl().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Only the columns are made here. The rows come when another list, or this one after a load, calls
// FillList.
void CListSerie::OnInitialUpdate() {
    CMyListEditView::OnInitialUpdate();
    InsertColumns(ByUiLanguage<const char* const*>(kCaptionsFrench, kCaptionsEnglish, kCaptionsSpanish),
                  kAlignments, kColumns);
}

void CListSerie::Load(int clear) {
    CListCtrl& list = GetListCtrl();
    if (list.GetSelectedCount() != 1)
        return;
    const int row = FirstSelectedRow();
    // Patient and study come from the stored keys, series number and UID from the row. The
    // temporary strings behind the GetString pointers live until the call returns, no longer.
    browser::LoadIntoTree(2, clear, m_patientName, m_patientId, m_studyUid,
                          list.GetItemText(row, 2).GetString(), list.GetItemText(row, 4).GetString());
}

void CListSerie::OnClick(NMHDR*, LRESULT* pResult) {
    CListCtrl& list = GetListCtrl();
    if (list.GetSelectedCount() == 1) {
        const CString uid = list.GetItemText(FirstSelectedRow(), 4);
        // The UID is stored in this list too, so a later refill selects the clicked series again.
        // Nothing is refilled here.
        for (CListSerie* serie : gListSerie)
            if (serie)
                serie->SetSeriesUid(uid.GetString());
    }
    *pResult = 0;
}

void CListSerie::OnDoubleClick(NMHDR*, LRESULT* pResult) {
    const bool fromListLayout = CurrentLayout() == kListLayout;
    Load();
    // A load started in the list layout also refreshes the viewer layout's three lists, where they
    // exist.
    if (fromListLayout) {
        if (CListPatient* list = gListPatient[kViewerLayout])
            list->FillList();
        if (CListSerie* list = gListSerie[kViewerLayout])
            list->FillList();
        if (CListStudy* list = gListStudy[kViewerLayout])
            list->FillList();
    }
    *pResult = 0;
}

void CListSerie::OnKeyUp(UINT nChar, UINT, UINT) {
    if (nChar == VK_RETURN)
        Load();
    Default();
}

void CListSerie::OnRowMenuCommand(UINT id) {
    if (id == ID_SERIES_ADD) {
        Load(0);
        return;
    }
    if (id != ID_SERIES_EXPORT_JPG)
        return;
    const DirPatientRecord* patient = CListTree::FindPatientRecord(m_patientName, m_patientId);
    if (!patient)
        return;
    CListCtrl& list = GetListCtrl();
    std::vector<std::string> uids;
    int total = 0;
    // Starting from -1 includes row 0, and GetNextItem returns -1 after the last selected row.
    // Unlike Load, the export accepts several rows.
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        uids.emplace_back(list.GetItemText(row, 4).GetString());
        // Adds up the image counts FillList wrote as text: selected rows showing 24 and 120 give a
        // total of 144.
        total += std::atoi(list.GetItemText(row, 3).GetString());
    }
    JpegExporter exporter;
    // The record's own name and ID: a row of a blank name shows a blank, which names no folder.
    exporter.ExportSeries(this, uids, total, m_studyUid, patient->name, patient->patientId);
}
