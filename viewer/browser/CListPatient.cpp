/*
 * Shows one row for each record of gDicomDirPatients and drives the study and series lists from
 * the row chosen. A click, a right click or a cursor key reads the name and ID back from the
 * selected row's cells, stores them as keys here and in the lists below, and then refills those
 * lists. The lists reach each other through global arrays indexed by layout, whose entries are
 * tested for null before use. The columns have to exist before the first fill, an order
 * OnInitialUpdate keeps.
 */
#include "viewer/browser/CListPatient.h"

#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListSerie.h"
#include "viewer/browser/CListStudy.h"
#include "viewer/browser/ListMenus.h"
#include "viewer/browser/cDCMDir.h"

IMPLEMENT_DYNCREATE(CListPatient, CMyListEditView)

BEGIN_MESSAGE_MAP(CListPatient, CMyListEditView)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {

// The order is that of the column numbers used in FillList and SelectedPatient: 0 is the ID, 1 the
// name. A caption that moves takes its cell, alignment and width with it.
const char* const kCaptions[CListPatient::kColumns] = {"ID patient", "Nom patient", "Date de naissance",
                                                       "Sexe"};
const int kAlignments[CListPatient::kColumns] = {2, 0, 2, 2};

} // namespace

CListPatient::CListPatient() : m_columns{{1, 70, 1}, {1, 150, -1}, {1, 90, -1}, {1, 70, -1}} {
    SetSortBitmaps(179, 178);
    // The base stores this pointer rather than a copy, so it works on the member array itself.
    SetColumnSpecs(m_columns, kColumns);
    SetMenuSpec(&kPatientMenus);
}

CListPatient::~CListPatient() {
    ForgetList(gListPatient, this);
}

void CListPatient::SetLayout(int layout) {
    if (RegisterList(gListPatient, this, layout))
        m_layout = layout;
}

void CListPatient::SetPatientName(std::string_view name) {
    m_patientName = browser::Key(name, browser::kNameKeyChars);
}

void CListPatient::SetPatientId(std::string_view id) {
    m_patientId = browser::Key(id, browser::kPatientIdKeyChars);
}

void CListPatient::FillList() {
    GetListCtrl().DeleteAllItems();
    int row = 0;
    for (const DirPatientRecord* p = gDicomDirPatients; p; p = p->next, ++row) {
        SetCell(p->patientId.c_str(), 0, row);
        SetCell(p->name.c_str(), 1, row);
        SetCell(p->birthDate.c_str(), 2, row);
        SetCell(p->sex.c_str(), 3, row);
    }
    // Deleting the rows dropped the selection. It is found again by name and ID together, since
    // two patients may share a name.
    FindAndSelectRow({{1, m_patientName}, {0, m_patientId}});
}

void CListPatient::OnInitialUpdate() {
    CMyListEditView::OnInitialUpdate();
    InsertColumns(kCaptions, kAlignments, kColumns);
    FillList();
    // The first patient, its first study and that study's first series start every list below.
    const DirPatientRecord* first = gDicomDirPatients;
    // With no patient on the disc the lists below keep the keys they have.
    if (!first)
        return;
    const DirStudyRecord* study = first->firstStudy;
    const DirSeriesRecord* series = study ? study->firstSeries : nullptr;
    // This pass sets keys and refills nothing; a patient without a study leaves the UIDs as they
    // were.
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        if (CListStudy* list = gListStudy[layout]) {
            list->SetPatientName(first->name);
            list->SetPatientId(first->patientId);
            if (study)
                list->SetStudyUid(study->studyInstanceUid);
        }
        if (CListSerie* list = gListSerie[layout]) {
            list->SetPatientName(first->name);
            list->SetPatientId(first->patientId);
            if (study)
                list->SetStudyUid(study->studyInstanceUid);
            if (series)
                list->SetSeriesUid(series->seriesInstanceUid);
        }
    }
}

// Reads the cells instead of counting along the records, because a sort breaks the match between
// row number and record order. On false both strings keep their old contents.
bool CListPatient::SelectedPatient(std::string& name, std::string& id) const {
    if (GetListCtrl().GetSelectedCount() != 1)
        return false;
    const int row = FirstSelectedRow();
    name = GetListCtrl().GetItemText(row, 1).GetString();
    id = GetListCtrl().GetItemText(row, 0).GetString();
    return true;
}

// Works in two passes: first the keys go to the study and series lists of every layout, then the
// lists are refilled, so no refill runs while another list still holds the previous patient's name
// and ID.
void CListPatient::HandOver(const std::string& name, const std::string& id, bool bothLayouts) {
    const int current = CurrentLayout();
    SetPatientName(name);
    SetPatientId(id);
    if (bothLayouts)
        if (CListPatient* other = gListPatient[OtherLayout()]; other && other != this) {
            other->SetPatientName(name);
            other->SetPatientId(id);
        }
    // The first patient of that name and ID gives its first study.
    const DirPatientRecord* patient = browser::FindPatient(gDicomDirPatients, name, id);
    const DirStudyRecord* study = patient ? patient->firstStudy : nullptr;
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        if (CListStudy* list = gListStudy[layout]) {
            list->SetPatientName(name);
            list->SetPatientId(id);
            if (study)
                list->SetStudyUid(study->studyInstanceUid);
        }
        if (CListSerie* list = gListSerie[layout]) {
            list->SetPatientName(name);
            list->SetPatientId(id);
        }
    }
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        // With bothLayouts false, a right click in the list layout gives the viewer layout's study
        // and series lists their new keys, but their rows stay until something else fills them.
        if (!bothLayouts && layout != current)
            continue;
        if (CListStudy* list = gListStudy[layout])
            list->FillList();
        if (CListSerie* list = gListSerie[layout])
            list->FillList();
    }
}

void CListPatient::Load(int clear) {
    std::string name, id;
    if (!SelectedPatient(name, id))
        return;
    browser::LoadIntoTree(0, clear, name, id, {});
}

void CListPatient::OnClick(NMHDR*, LRESULT* pResult) {
    std::string name, id;
    if (SelectedPatient(name, id))
        HandOver(name, id, true);
    *pResult = 0;
}

void CListPatient::OnRightClick(NMHDR*, LRESULT* pResult) {
    std::string name, id;
    if (SelectedPatient(name, id))
        HandOver(name, id, false);
    *pResult = 0;
}

void CListPatient::OnDoubleClick(NMHDR*, LRESULT* pResult) {
    // Read before the load, so the test below concerns the layout that was double-clicked,
    // whatever the load does to the current one.
    const bool fromListLayout = CurrentLayout() == kListLayout;
    Load();
    if (fromListLayout)
        if (CListPatient* viewer = gListPatient[kViewerLayout])
            viewer->FillList();
    *pResult = 0;
}

void CListPatient::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    // The base handler does the sorting; this override takes its place in the message map, so it
    // has to call it.
    CMyListEditView::OnColumnClick(pNMHDR, pResult);
    if (CListStudy* list = gListStudy[CurrentLayout()]) {
        list->SetPatientName(m_patientName);
        list->SetPatientId(m_patientId);
    }
}

void CListPatient::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_RETURN)
        Load();
    // The list moves the selection first; the keys then hand over the row selected after the move.
    Default();
    // If Shift has extended the selection to several rows, SelectedPatient returns false and the
    // lists below stay as they are.
    if (nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_UP || nChar == VK_DOWN) {
        std::string name, id;
        if (SelectedPatient(name, id))
            HandOver(name, id, false);
    }
    (void)nRepCnt;
    (void)nFlags;
}

void CListPatient::OnRowMenuCommand(UINT id) {
    if (id == ID_PATIENT_ADD)
        Load(0);
}
