/*
 * Lists every study of the disc in one flat table that repeats the patient's data in each row.
 * BuildRows flattens the patient and study records once into the shared s_rows, and FillList
 * copies those rows into the control. When the user picks a row, HandOver reads its name, ID and
 * UID back from the cells, stores them in the lists of all layouts and refills the series list of
 * the current one. Load sends the same three values to the tree. BuildRows has to run before
 * FillList, which does not build rows itself.
 */
#include "viewer/browser/CListStudyRoot.h"

#include <string>

#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListPatient.h"
#include "viewer/browser/CListSerie.h"
#include "viewer/browser/CListStudy.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/JpegExporter.h"
#include "viewer/browser/ListMenus.h"
#include "viewer/browser/cDCMDir.h"
#include "viewer/shell/UiLanguage.h"

IMPLEMENT_DYNCREATE(CListStudyRoot, CMyListEditView)

BEGIN_MESSAGE_MAP(CListStudyRoot, CMyListEditView)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
ON_WM_KEYDOWN()
ON_WM_HSCROLL()
END_MESSAGE_MAP()

std::unique_ptr<std::vector<StudyRootRow>> CListStudyRoot::s_rows;

namespace {

// The three caption tables share one column order. FillList's cell array follows it, and columns
// 1, 2 and 10 are read back as patient name, patient ID and study UID, so a moved column must be
// changed in all these places.
const char* const kCaptionsFrench[CListStudyRoot::kColumns] = {
    "Date",           "Nom patient",         "ID patient", "Description",    "ID examen", "Modality",
    "Nom m\351decin", "Nombre de s\xE9ries", "Sexe",       "Date naissance", "UID"};
const char* const kCaptionsEnglish[CListStudyRoot::kColumns] = {
    "Date",        "Patient name",     "Patient ID", "Description",   "Examen ID", "Modality",
    "Doctor name", "Number of series", "Sex",        "Date of Birth", "UID"};
const char* const kCaptionsSpanish[CListStudyRoot::kColumns] = {
    "Fecha",     "Nombre del paciente",  "ID paciente",         "Descripci\xF3n", "ID examen",
    "Modalidad", "Nombre del m\351dico", "N\xFAmero de series", "Sexo",           "Fecha de nacimiento",
    "UID"};
const int kAlignments[CListStudyRoot::kColumns] = {2, 0, 0, 0, 0, 2, 0, 2, 2, 2, 0};

} // namespace

CListStudyRoot::CListStudyRoot()
    : m_columns{{1, 85, 1},   {1, 150, -1}, {1, 70, -1}, {1, 150, -1}, {1, 90, -1}, {1, 65, -1},
                {1, 100, -1}, {1, 80, -1},  {1, 75, -1}, {1, 90, -1},  {0, 135, -1}} {
    SetSortBitmaps(179, 178);
    SetColumnSpecs(m_columns, kColumns);
    SetMenuSpec(&kStudyRootMenus);
}

CListStudyRoot::~CListStudyRoot() {
    ForgetList(gListStudyRoot, this);
    s_rows.reset();
}

// As long as RegisterList has not accepted the view, m_layout keeps its -1.
void CListStudyRoot::SetLayout(int layout) {
    if (RegisterList(gListStudyRoot, this, layout))
        m_layout = layout;
}

void CListStudyRoot::SetPatientName(std::string_view name) {
    m_patientName = browser::Key(name, browser::kNameKeyChars);
}
void CListStudyRoot::SetPatientId(std::string_view id) {
    m_patientId = browser::Key(id, browser::kPatientIdKeyChars);
}
void CListStudyRoot::SetStudyUid(std::string_view uid) {
    m_studyUid = browser::Key(uid, browser::kStudyKeyChars);
}

// Existing rows are kept as they are, so a change in the record tree shows only after s_rows has
// been released. A patient with three studies gives three rows with the same patient data; one
// without studies gives none. The modality is that of the first series, and is empty for a study
// without series.
void CListStudyRoot::BuildRows() {
    if (s_rows)
        return;
    s_rows = std::make_unique<std::vector<StudyRootRow>>();
    for (const DirPatientRecord* p = gDicomDirPatients; p; p = p->next)
        for (const DirStudyRecord* s = p->firstStudy; s; s = s->next)
            s_rows->push_back(StudyRootRow{p->name, p->birthDate, p->sex, p->patientId, s->studyDate,
                                           s->studyDescription, s->referringPhysician, s->studyId,
                                           s->studyInstanceUid, std::to_string(browser::CountSeries(*s)),
                                           s->firstSeries ? s->firstSeries->modality : std::string()});
}

// Without built rows the table is just emptied, while the stored keys still go to the series
// lists.
void CListStudyRoot::FillList() {
    GetListCtrl().DeleteAllItems();
    int row = 0;
    if (s_rows)
        for (const StudyRootRow& r : *s_rows) {
            // Pointers in column order let one loop write the row without copying its strings.
            const std::string* cells[kColumns] = {&r.studyDate,          &r.patientName,     &r.patientId,
                                                  &r.studyDescription,   &r.studyId,         &r.modality,
                                                  &r.referringPhysician, &r.seriesCount,     &r.sex,
                                                  &r.birthDate,          &r.studyInstanceUid};
            for (int column = 0; column < kColumns; ++column)
                SetCell(cells[column]->c_str(), column, row);
            ++row;
        }
    // The row is looked for by UID, patient name and patient ID together, using the columns
    // FillList has just written.
    FindAndSelectRow({{10, m_studyUid}, {1, m_patientName}, {2, m_patientId}});
    for (CListSerie* list : gListSerie)
        if (list) {
            list->SetStudyUid(m_studyUid);
            list->SetPatientName(m_patientName);
            list->SetPatientId(m_patientId);
        }
    // Every series list has received the keys above, but only the one in the other layout is
    // refilled here. The current layout's list is refilled by HandOver.
    if (CListSerie* list = gListSerie[OtherLayout()])
        list->FillList();
}

// Order matters: columns first, then the shared rows, then the cells made from them.
void CListStudyRoot::OnInitialUpdate() {
    CMyListEditView::OnInitialUpdate();
    InsertColumns(ByUiLanguage<const char* const*>(kCaptionsFrench, kCaptionsEnglish, kCaptionsSpanish),
                  kAlignments, kColumns);
    BuildRows();
    FillList();
}

// Needs exactly one selected row. On false the four outputs keep the caller's values, which is why
// the callers stop there.
bool CListStudyRoot::SelectedKeys(std::string& name, std::string& id, std::string& uid, int& row) const {
    if (GetListCtrl().GetSelectedCount() != 1)
        return false;
    row = FirstSelectedRow();
    name = GetListCtrl().GetItemText(row, 1).GetString();
    id = GetListCtrl().GetItemText(row, 2).GetString();
    uid = GetListCtrl().GetItemText(row, 10).GetString();
    return true;
}

// The keys are read into local strings first, since the loop also overwrites the keys of this
// list. Nothing changes anywhere when the selection is not a single row.
void CListStudyRoot::HandOver(bool forgetSeriesNumber) {
    std::string name, id, uid;
    int row = -1;
    if (!SelectedKeys(name, id, uid, row))
        return;
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        if (CListSerie* list = gListSerie[layout]) {
            list->SetPatientName(name);
            list->SetPatientId(id);
            list->SetStudyUid(uid);
            if (forgetSeriesNumber)
                list->SetSeriesNumber({});
        }
        if (CListPatient* list = gListPatient[layout]) {
            list->SetPatientName(name);
            list->SetPatientId(id);
        }
        if (CListStudy* list = gListStudy[layout]) {
            list->SetPatientName(name);
            list->SetPatientId(id);
            list->SetStudyUid(uid);
        }
        if (CListStudyRoot* list = gListStudyRoot[layout]) {
            list->SetPatientName(name);
            list->SetPatientId(id);
            list->SetStudyUid(uid);
        }
    }
    m_selectedRow = row;
    // Runs after the loop, so the series list fills itself from the new patient and study together
    // and not from a mix of old and new keys.
    if (CListSerie* list = gListSerie[CurrentLayout()])
        list->FillList();
}

// Takes the keys from the selected cells, not from the members, so it works even if no HandOver
// came before.
void CListStudyRoot::Load(int clear) {
    std::string name, id, uid;
    int row = -1;
    if (SelectedKeys(name, id, uid, row))
        browser::LoadIntoTree(1, clear, name, id, uid);
}

void CListStudyRoot::OnClick(NMHDR*, LRESULT* pResult) {
    HandOver(true);
    *pResult = 0;
}

void CListStudyRoot::OnRightClick(NMHDR*, LRESULT* pResult) {
    HandOver(false);
    *pResult = 0;
}

void CListStudyRoot::OnDoubleClick(NMHDR*, LRESULT* pResult) {
    // The layout is read before Load, so the test below still tells where the double-click
    // happened even if loading switches layouts.
    const bool fromListLayout = CurrentLayout() == kListLayout;
    Load();
    if (fromListLayout)
        if (CListSerie* list = gListSerie[kViewerLayout])
            list->FillList();
    *pResult = 0;
}

void CListStudyRoot::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The base class handles the key first; the arrow keys have then moved the selection, and
    // HandOver reads the new row.
    CMyListEditView::OnKeyDown(nChar, nRepCnt, nFlags);
    if (nChar == VK_UP || nChar == VK_DOWN) {
        HandOver(true);
    } else if (nChar == VK_RETURN) {
        // Enter follows the same steps as a double-click, including the early reading of the
        // layout.
        const bool fromListLayout = CurrentLayout() == kListLayout;
        Load();
        if (fromListLayout)
            if (CListSerie* list = gListSerie[kViewerLayout])
                list->FillList();
    }
}

void CListStudyRoot::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    CMyListEditView::OnHScroll(nSBCode, nPos, pScrollBar);
    // Read after the base class has scrolled, so the stored value is the new position.
    m_scrollPosition = GetScrollPos(SB_HORZ);
}

void CListStudyRoot::OnRowMenuCommand(UINT id) {
    if (id == ID_STUDY_ROOT_ADD) {
        Load(0);
        return;
    }
    CListCtrl& list = GetListCtrl();
    if (id == ID_STUDY_ROOT_REPORT) {
        // The report takes the keys stored by the last hand-over, whereas the export below reads
        // the selected row itself.
        OpenStudyReport(m_patientName, m_patientId, m_studyUid);
    } else if (id == ID_STUDY_ROOT_EXPORT_JPG && list.GetSelectedCount() == 1) {
        const int row = FirstSelectedRow();
        const std::string name = list.GetItemText(row, 1).GetString();
        const std::string id = list.GetItemText(row, 2).GetString();
        const std::string uid = list.GetItemText(row, 10).GetString();
        const DirPatientRecord* patient = CListTree::FindPatientRecord(name, id);
        // The UID is searched only within the patient found by name and ID. If no study is found,
        // the loop below does not run and total stays 0.
        const DirStudyRecord* study = browser::FindStudy(patient, uid);
        int total = 0;
        // Adds up the images of all series in the study: two series of 20 and 30 images give a
        // total of 50.
        for (const DirSeriesRecord* series = study ? study->firstSeries : nullptr; series; series = series->next)
            total += browser::CountImages(*series);
        // The record's own name and ID: a row of a blank name shows a blank, which names no folder.
        JpegExporter exporter;
        exporter.ExportStudy(this, uid, patient ? patient->name : name, total,
                             patient ? patient->patientId : id);
    }
}
