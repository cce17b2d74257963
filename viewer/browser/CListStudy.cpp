/*
 * Shows the studies of one patient, read from the disc's record tree, and keeps the series lists
 * in step with the study chosen. FillList looks up the patient by the stored name and ID, writes
 * one row per study, then passes the three keys on and has every series list fill itself. User
 * input takes a shorter path: the handlers read the UID of the selected row, and HandOver or Load
 * sends it on. The keys must therefore be set before FillList runs.
 */
#include "viewer/browser/CListStudy.h"

#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListSerie.h"
#include "viewer/browser/CListStudyRoot.h"
#include "viewer/browser/ListMenus.h"
#include "viewer/browser/cDCMDir.h"

IMPLEMENT_DYNCREATE(CListStudy, CMyListEditView)

BEGIN_MESSAGE_MAP(CListStudy, CMyListEditView)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {

// The octal \351 in the doctor caption is deliberate: after \xE9 the letters d, e and c would be
// read as further hex digits. In "s\xE9ries" the r ends the escape, so hex works there.
const char* const kCaptions[CListStudy::kColumns] = {
    "Date", "ID examen", "Description", "Modalit\xE9", "Nom m\351decin", "Nbr s\xE9ries", "UID"};
const int kAlignments[CListStudy::kColumns] = {2, 0, 0, 2, 0, 2, 0};

} // namespace

CListStudy::CListStudy()
    : m_columns{{1, 90, 1}, {1, 70, -1}, {1, 120, -1}, {1, 75, -1}, {1, 100, -1}, {1, 75, -1}, {0, 135, -1}} {
    SetSortBitmaps(179, 178);
    SetColumnSpecs(m_columns, kColumns);
    SetMenuSpec(&kStudyMenus);
}

// Other lists call through each non-null slot of gListStudy, so the view has to leave that table
// before it is gone.
CListStudy::~CListStudy() {
    ForgetList(gListStudy, this);
}

// m_layout stays -1 when RegisterList refuses the slot.
void CListStudy::SetLayout(int layout) {
    if (RegisterList(gListStudy, this, layout))
        m_layout = layout;
}

void CListStudy::SetPatientName(std::string_view name) {
    m_patientName = browser::Key(name, browser::kNameKeyChars);
}

void CListStudy::SetPatientId(std::string_view id) {
    m_patientId = browser::Key(id, browser::kPatientIdKeyChars);
}

void CListStudy::SetStudyUid(std::string_view uid) {
    m_studyUid = browser::Key(uid, browser::kStudyKeyChars);
}

// An unknown patient leaves the list empty, but the keys still go out below, so the series lists
// are refilled as well.
void CListStudy::FillList() {
    GetListCtrl().DeleteAllItems();
    if (const DirPatientRecord* patient =
            browser::FindPatient(gDicomDirPatients, m_patientName, m_patientId)) {
        int row = 0;
        for (const DirStudyRecord* s = patient->firstStudy; s; s = s->next, ++row) {
            SetCell(s->studyDate.c_str(), 0, row);
            SetCell(s->studyInstanceUid.c_str(), 1, row);
            SetCell(s->studyId.c_str(), 2, row);
            SetCell(s->studyDescription.c_str(), 3, row);
            SetCell(s->referringPhysician.c_str(), 4, row);
            SetCell(std::to_string(browser::CountSeries(*s)).c_str(), 5, row);
            SetCell("", 6, row);
        }
    }
    // Selecting comes after the rows exist. Column 1 is where the loop above put the study
    // instance UID.
    FindAndSelect(m_studyUid.c_str(), 1);
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        if (CListSerie* list = gListSerie[layout]) {
            // All three keys are set before the series list's FillList. The flat study lists below
            // get the keys without a refill.
            list->SetStudyUid(m_studyUid);
            list->SetPatientName(m_patientName);
            list->SetPatientId(m_patientId);
            list->FillList();
        }
        if (CListStudyRoot* list = gListStudyRoot[layout]) {
            list->SetStudyUid(m_studyUid);
            list->SetPatientName(m_patientName);
            list->SetPatientId(m_patientId);
        }
    }
}

// The columns must exist before FillList writes cells into them.
void CListStudy::OnInitialUpdate() {
    CMyListEditView::OnInitialUpdate();
    InsertColumns(kCaptions, kAlignments, kColumns);
    FillList();
}

// Answers false and leaves uid untouched unless exactly one row is selected, so an empty or
// multiple selection starts nothing.
bool CListStudy::SelectedUid(std::string& uid) const {
    if (GetListCtrl().GetSelectedCount() != 1)
        return false;
    uid = GetListCtrl().GetItemText(FirstSelectedRow(), 1).GetString();
    return true;
}

// Stores the UID in every layout, this list included, but refills just the series list of the
// current layout. FillList, by contrast, refills them all.
void CListStudy::HandOver(const std::string& uid, bool forgetSeriesNumber) {
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        if (CListStudy* list = gListStudy[layout])
            list->SetStudyUid(uid);
        if (CListStudyRoot* list = gListStudyRoot[layout])
            list->SetStudyUid(uid);
        if (CListSerie* list = gListSerie[layout]) {
            list->SetStudyUid(uid);
            if (forgetSeriesNumber)
                list->SetSeriesNumber({});
        }
    }
    if (CListSerie* list = gListSerie[CurrentLayout()])
        list->FillList();
}

// Clear is 1 unless the add command passes 0.
void CListStudy::Load(int clear) {
    std::string uid;
    if (SelectedUid(uid))
        browser::LoadIntoTree(1, clear, m_patientName, m_patientId, uid);
}

void CListStudy::OnClick(NMHDR*, LRESULT* pResult) {
    std::string uid;
    if (SelectedUid(uid))
        HandOver(uid, true);
    *pResult = 0;
}

void CListStudy::OnRightClick(NMHDR*, LRESULT* pResult) {
    std::string uid;
    if (SelectedUid(uid))
        HandOver(uid, false);
    *pResult = 0;
}

void CListStudy::OnDoubleClick(NMHDR*, LRESULT* pResult) {
    Load();
    *pResult = 0;
}

void CListStudy::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_RETURN)
        Load();
    // The control moves its selection inside Default, so the UID is read afterwards. With row 3
    // selected, the down key hands over row 4; read earlier, it would still be row 3.
    Default();
    if (nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_UP || nChar == VK_DOWN) {
        std::string uid;
        if (SelectedUid(uid))
            HandOver(uid, false);
    }
}

// The report uses the stored keys, not the selected row. A right-click on a single selected row
// has already stored its UID through HandOver.
void CListStudy::OnRowMenuCommand(UINT id) {
    if (id == ID_STUDY_ADD)
        Load(0);
    else if (id == ID_STUDY_REPORT)
        OpenStudyReport(m_patientName, m_patientId, m_studyUid);
}
