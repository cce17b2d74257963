/*
 * Keeps the loaded patients, studies, series and images as a tree of nodes in m_patients and
 * mirrors them in a Windows tree control. The Insert methods copy disc records into nodes and
 * create an item for each, and the Select methods move the caret. A caret move arrives in
 * OnSelChanged, which loads the item into the viewports unless s_suppressSelection tells it not
 * to. Nodes and items refer to each other by item handle, so code that removes or recreates items
 * must also update the nodes, m_imagePositions and m_seriesOfItemValid.
 */
#include "viewer/browser/CListTree.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "dicomlib/CLogFile.h"
#include "platform/com/olectl.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CThreadPlayer.h"
#include "viewer/browser/CThreadReader.h"
#include "viewer/browser/SeriesCache.h"
#include "viewer/browser/SeriesView.h"
#include "viewer/browser/TreePictures.h"
#include "viewer/browser/cDCMDir.h"

IMPLEMENT_DYNCREATE(CListTree, CTreeView)

BEGIN_MESSAGE_MAP(CListTree, CTreeView)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
ON_NOTIFY_REFLECT(TVN_SELCHANGING, OnNothing)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, OnNothing)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnNothing)
ON_NOTIFY_REFLECT(NM_CLICK, OnNothing)
ON_MESSAGE(CThreadPlayer::kStepMessage, OnCineStep)
ON_COMMAND(32774, OnDeleteItem)
ON_COMMAND(32776, ClearTree)
END_MESSAGE_MAP()

int CListTree::s_suppressSelection = 0;
// 1 nests studies under patient items. 0 puts them at the root, where their text has to carry the
// patient's name.
int CListTree::s_hierarchical = 1;

namespace {

// Images of the tree's picture list.
enum TreeImage { kImagePatient = 0, kImageSeries = 1, kImageImage = 2, kImageStudy = 3, kImageShown = 4 };

// An image's path keeps this much of its file ID after the disc folder.
constexpr std::size_t kStudyTextChars = 79, kFileIdChars = 64, kInstanceChars = 12;

// A synchronisation pass is waited for this long at most, so a stuck pass never freezes the tree.
constexpr auto kSyncWaitLimit = std::chrono::seconds(5);

// "DOE  " becomes "DOE", and a text of blanks only becomes empty.
std::string TrimRight(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which accented characters can have where char is signed.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Rewrites a date in place as day/month/year: "20240131" and "2024-01-31" both become
// "31/01/2024". Anything else is left as it was, including null, a wrong length, a non-digit or a
// month such as 13. The day is checked against 31 only, not against the length of the month. The
// result is longer than an eight-digit input, so the buffer must have room beyond the text.
void FormatDicomDate(char* text) {
    if (!text)
        return;
    std::string_view date(text);
    while (!date.empty() && date.back() == ' ')
        date.remove_suffix(1);
    const bool dashed = date.size() == 10 && date[4] == '-' && date[7] == '-';
    if (date.size() != 8 && !dashed)
        return;
    std::string digits;
    // Positions 4 and 7 hold the dashes; leaving them out gives both forms the same eight digits.
    for (std::size_t i = 0; i < date.size(); ++i)
        if (!dashed || (i != 4 && i != 7))
            digits += date[i];
    // Must come before std::stoi, which throws on text that does not start with a number.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    const int month = std::stoi(digits.substr(4, 2)), day = std::stoi(digits.substr(6, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return;
    // 10 characters and the terminator: the caller's buffer holds 11.
    const std::string formatted = digits.substr(6, 2) + "/" + digits.substr(4, 2) + "/" + digits.substr(0, 4);
    std::memcpy(text, formatted.c_str(), formatted.size() + 1);
}

// The reader thread object is shared, so a second tree uses the one that already exists.
CListTree::CListTree() {
    if (!gThreadReader)
        gThreadReader = new CThreadReader;
}

CListTree::~CListTree() {
    if (gListTree == this)
        gListTree = nullptr;
    // The prefetch reads into the cache the tree's series filled: it ends before either goes.
    if (gThreadReader)
        gThreadReader->Stop(1);
    // If another tree has registered itself in the meantime, the shared datasets, file list and
    // reader still belong to it and stay.
    if (!gListTree) {
        FreeSeriesDatasets(gSeriesView);
        FreeSeriesFileList();
        delete gThreadReader;
        gThreadReader = nullptr;
    }
}

// gListTree is set last, so a tree whose creation failed is never published. Returning -1 makes
// the window creation fail.
int CListTree::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CTreeView::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_images.Create(IDB_TREE_PICTURES, 18, 0, RGB(239, 239, 237))) {
        gLogFile.LOG_fn_Write("Cannot create tree image list in CListTree");
        return -1;
    }
    GetTreeCtrl().SetImageList(&m_images, TVSIL_NORMAL);
    gListTree = this;
    return 0;
}

// Each key gets its own length limit. The keys have no effect until LoadByKeys or a Select method
// uses them.
void CListTree::SetKeys(std::string_view name, std::string_view patientId, std::string_view studyUid,
                        std::string_view seriesNumber, std::string_view seriesUid) {
    m_patientName = browser::Key(name, browser::kNameKeyChars);
    m_patientId = browser::Key(patientId, browser::kPatientIdKeyChars);
    m_studyUid = browser::Key(studyUid, browser::kStudyKeyChars);
    m_seriesNumber = browser::Key(seriesNumber, browser::kSeriesNumberKeyChars);
    m_seriesUid = browser::Key(seriesUid, browser::kSeriesKeyChars);
}

// Without a frame the answer is 1, so the callers' "nothing free" test does not block. Otherwise 4
// viewports with 1 pinned give 3.
int CListTree::FreeViewports() const {
    if (!gBrowserFrame)
        return 1;
    return gBrowserFrame->GetViewportCount() - gBrowserFrame->GetPinnedCount();
}

// The level is the item data that InsertItemWith stored.
int CListTree::GetLevel(HTREEITEM item) const {
    return item ? static_cast<int>(GetTreeCtrl().GetItemData(item)) : kLevelNone;
}

const DirPatientRecord* CListTree::FindPatientRecord(std::string_view name, std::string_view patientId) {
    return browser::FindPatient(gDicomDirPatients, name, patientId);
}

const DirStudyRecord* CListTree::FindStudyRecord(std::string_view name, std::string_view patientId,
                                                 std::string_view studyUid) {
    return browser::FindStudy(FindPatientRecord(name, patientId), studyUid);
}

// Level 0 loads a patient, level 1 a study. Level 2 also loads the whole study but puts the caret
// on the series given by m_seriesUid. Other levels do nothing.
void CListTree::LoadByKeys(int level, int clear) {
    if (FreeViewports() <= 0)
        return;
    if (level == 0) {
        const DirPatientRecord* patient = FindPatientRecord(m_patientName, m_patientId);
        if (!patient)
            return;
        // The record is looked up before the tree is cleared, so unknown keys leave the present
        // tree intact.
        if (clear)
            ClearTree();
        InsertPatient(*patient);
        SelectPatientItem();
        return;
    }
    if (level != 1 && level != 2)
        return;
    const DirStudyRecord* study = FindStudyRecord(m_patientName, m_patientId, m_studyUid);
    if (!study)
        return;
    if (clear)
        ClearTree();
    InsertStudy(m_patientName, m_patientId, *study, nullptr);
    if (level == 1)
        SelectStudyItem();
    else
        SelectSeriesItem();
}

TreePatientNode* CListTree::FindPatientNode(std::string_view name, std::string_view patientId) {
    for (auto& p : m_patients)
        if (!browser::KeysDiffer(p->name, name) && !browser::KeysDiffer(p->patientId, patientId))
            return p.get();
    return nullptr;
}

TreeStudyNode* CListTree::FindStudyNode(TreePatientNode& patient, std::string_view studyUid) {
    for (auto& s : patient.studies)
        if (!browser::KeysDiffer(s->studyInstanceUid, studyUid))
            return s.get();
    return nullptr;
}

// A null parent means the root. The level is stored right after insertion because GetLevel, and
// with it all navigation, depends on it.
HTREEITEM CListTree::InsertItemWith(const std::string& text, int image, int level, HTREEITEM parent,
                                    HTREEITEM after) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM item = tree.InsertItem(text.c_str(), image, image, parent ? parent : TVI_ROOT, after);
    if (item)
        tree.SetItemData(item, static_cast<DWORD_PTR>(level));
    return item;
}

// With "20240131 - (CHEST)" as study text, the nested layout shows just that. The flat one shows
// "DOE - 20240131 - (CHEST)" for a new item and "DOE - {20240131 - (CHEST)}" after a rebuild.
std::string CListTree::StudyText(const TreePatientNode& patient, const TreeStudyNode& study,
                                 bool rebuilt) const {
    if (s_hierarchical)
        return study.studyText;
    return rebuilt ? patient.name + " - {" + study.studyText + "}" : patient.name + " - " + study.studyText;
}

std::string CListTree::ImageText(const TreeImageNode& image) const {
    return std::string(gUiLanguage == 3 ? "Imagen n\xB0" : "Image n\xB0") + " - " + image.instanceNumber;
}

// A patient already in the tree is reused, so loading the same one again adds only the studies and
// series that are not there yet.
void CListTree::InsertPatient(const DirPatientRecord& patient) {
    TreePatientNode* node = FindPatientNode(patient.name, patient.patientId);
    if (!node) {
        auto made = std::make_unique<TreePatientNode>();
        made->name = browser::Key(patient.name, browser::kNameKeyChars);
        made->patientId = browser::Key(patient.patientId, browser::kPatientIdKeyChars);
        made->item = InsertItemWith(made->name, kImagePatient, kLevelPatient, nullptr, TVI_SORT);
        // The pointer is taken before the move. It stays valid when m_patients grows, because the
        // vector moves the owning pointers and not the nodes.
        node = made.get();
        m_patients.push_back(std::move(made));
    }
    for (const DirStudyRecord* s = patient.firstStudy; s; s = s->next)
        InsertStudy(node->name, node->patientId, *s, node->item);
}

void CListTree::InsertStudy(const std::string& name, const std::string& patientId,
                            const DirStudyRecord& study, HTREEITEM parent) {
    TreePatientNode* patient = FindPatientNode(name, patientId);
    // Without a parent the study comes straight from LoadByKeys, or its patient has no item. The
    // patient node is then created if needed; in the flat layout it exists without an item and
    // only groups its studies.
    if (!parent) {
        if (!patient) {
            auto made = std::make_unique<TreePatientNode>();
            made->name = browser::Key(name, browser::kNameKeyChars);
            made->patientId = browser::Key(patientId, browser::kPatientIdKeyChars);
            if (s_hierarchical)
                made->item = InsertItemWith(made->name, kImagePatient, kLevelPatient, nullptr, TVI_LAST);
            patient = made.get();
            m_patients.push_back(std::move(made));
        }
        parent = s_hierarchical ? patient->item : nullptr;
    }
    // A given parent item without a matching patient node has nothing to own the study, so nothing
    // is inserted.
    if (!patient)
        return;
    TreeStudyNode* node = FindStudyNode(*patient, study.studyInstanceUid);
    if (!node) {
        auto made = std::make_unique<TreeStudyNode>();
        made->studyInstanceUid = browser::Key(study.studyInstanceUid, browser::kStudyKeyChars);
        made->studyText =
            browser::Key(study.studyDate + " - (" + study.studyDescription + ")", kStudyTextChars);
        made->item =
            InsertItemWith(StudyText(*patient, *made, false), kImageStudy, kLevelStudy, parent, TVI_SORT);
        node = made.get();
        patient->studies.push_back(std::move(made));
    }
    // Runs for a study that was already present too; InsertSeries drops the series it knows.
    for (const DirSeriesRecord* s = study.firstSeries; s; s = s->next)
        InsertSeries(*node, *s, node->item);
}

void CListTree::InsertSeries(TreeStudyNode& study, const DirSeriesRecord& series, HTREEITEM parent) {
    std::string uid = browser::Key(series.seriesInstanceUid, browser::kStudyKeyChars);
    // The set's insert also tests for duplicates: a UID seen before in this study ends the call
    // before any node or item is made. Images are therefore not merged into an existing series.
    if (!study.seriesUids.insert(uid).second)
        return;
    auto node = std::make_unique<TreeSeriesNode>();
    node->seriesNumber = browser::Key(series.seriesNumber, browser::kSeriesNumberKeyChars);
    node->seriesInstanceUid = std::move(uid);
    node->item =
        InsertItemWith("Serie n\xB0 - " + node->seriesNumber, kImageSeries, kLevelSeries, parent, TVI_SORT);
    // The limit grows with the disc folder's length, so a long folder does not use up the room for
    // the file ID.
    const std::size_t pathChars = gDicomDir.GetDiscFolder().size() + kFileIdChars;
    for (const DirImageRecord* i = series.firstImage; i; i = i->next)
        node->images.push_back(
            TreeImageNode{browser::Key(browser::DiscImagePath(i->referencedFileId), pathChars),
                          browser::Key(i->instanceNumber, kInstanceChars), nullptr});
    InsertImages(*node);
    study.series.push_back(std::move(node));
    // The flag is cleared wherever series nodes are added or removed or get new items, so that a
    // lookup from item to series is not used with old handles.
    m_seriesOfItemValid = false;
}

// Gives each image of the series an item and records its place, counted from 1. An image whose
// insertion failed gets no place, so the numbers stay without gaps and match imageItems: place 3
// is imageItems[2].
void CListTree::InsertImages(TreeSeriesNode& series) {
    series.imageItems.clear();
    for (TreeImageNode& image : series.images) {
        image.item = InsertItemWith(ImageText(image), kImageImage, kLevelImage, series.item, TVI_LAST);
        if (!image.item)
            continue;
        series.imageItems.push_back(image.item);
        m_imagePositions[image.item] = static_cast<int>(series.imageItems.size());
    }
}

// Must run while the study's nodes still exist, since their item lists name the entries to erase.
void CListTree::ForgetImageItems(const TreeStudyNode& study) {
    for (const auto& series : study.series)
        for (HTREEITEM item : series->imageItems)
            m_imagePositions.erase(item);
}

// The flag is set first because SelectItem sends the change notification before it returns. With
// suppress 0 the new caret item is loaded into the viewports; with 1 only the caret moves.
void CListTree::Select(HTREEITEM item, int suppress) {
    s_suppressSelection = suppress;
    GetTreeCtrl().SelectItem(item);
}

// Ignores case and trailing blanks in the name. Patients without an item, as in the flat layout,
// are passed over.
void CListTree::SelectPatientItem() {
    const std::string key = TrimRight(m_patientName);
    for (const auto& p : m_patients)
        if (p->item && EqualIgnoringCase(TrimRight(p->name), key) &&
            !browser::KeysDiffer(p->patientId, m_patientId)) {
            Select(p->item, 0);
            return;
        }
}

void CListTree::SelectStudyItem() {
    if (TreePatientNode* patient = FindPatientNode(m_patientName, m_patientId))
        if (TreeStudyNode* study = FindStudyNode(*patient, m_studyUid); study && study->item)
            Select(study->item, 0);
}

// Compares the series UID exactly. If no series matches, the caret stays where it is.
void CListTree::SelectSeriesItem() {
    if (TreePatientNode* patient = FindPatientNode(m_patientName, m_patientId))
        if (TreeStudyNode* study = FindStudyNode(*patient, m_studyUid))
            for (const auto& s : study->series)
                if (s->seriesInstanceUid == m_seriesUid && s->item) {
                    Select(s->item, 0);
                    return;
                }
}

void CListTree::OnSelChanged(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    // Recorded before the suppression test, so m_currentItem follows caret moves that load nothing
    // as well.
    m_currentItem = GetTreeCtrl().GetSelectedItem();
    if (!m_currentItem)
        return;
    if (s_suppressSelection) {
        // The flag covers one notification only and resets itself here.
        s_suppressSelection = 0;
        return;
    }
    if (!gBrowserFrame)
        return;
    const auto deadline = std::chrono::steady_clock::now() + kSyncWaitLimit;
    if (gBrowserFrame->IsSyncRunning()) {
        // The pass calls the controls this thread owns: their calls are served while it is waited for,
        // or the pass could only go on once the wait gave up.
        HANDLE never = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
        DWORD index = 0;
        // The event is never signalled; it only gives the wait a handle. The loop therefore looks
        // again at short intervals whether the pass has ended or the five seconds are over.
        while (gBrowserFrame->IsSyncRunning() && std::chrono::steady_clock::now() < deadline) {
            if (!never || FAILED(::CoWaitForMultipleHandles(0, 10, 1, &never, &index)))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (never)
            ::CloseHandle(never);
    }
    // DeleteAllItems sets m_relink because every earlier item handle is then void. The relinking
    // has to come before the load, which works with items.
    if (m_relink)
        RelinkFileItems();
    m_relink = 0;
    gBrowserFrame->LoadItemIntoViewports(m_currentItem);
    // Comes after the load, because it asks each viewport which item it now holds.
    MarkDisplayedImages();
}

// The answer 0 lets the tree carry on; for the selecting and expanding notifications, a nonzero
// result would forbid the change.
void CListTree::OnNothing(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
}

LRESULT CListTree::OnCineStep(WPARAM direction, LPARAM) {
    // A step posted just before the cine stopped is dropped.
    if (!gCinePlayer || !gCinePlayer->IsRunning())
        return 0;
    SetFocus();
    // Direction 0 plays forwards and any other value backwards. At either end the cine wraps
    // round: after the last image comes the first, and before the first comes the last.
    if (direction == 0) {
        if (!SelectNextImage())
            SelectFirstImage();
    } else if (!SelectPreviousImage()) {
        SelectLastImage();
    }
    gCinePlayer->StepDone();
    return 0;
}

void CListTree::OnLButtonDown(UINT nFlags, CPoint point) {
    m_clickFlag = 1;
    // With every viewport pinned there is nowhere to show a new selection.
    if (FreeViewports() <= 0)
        return;
    CTreeView::OnLButtonDown(nFlags, point);
}

// First gives the previously marked items their ordinary picture back, then marks those now shown.
// An item that stays on screen is thus reset and marked again.
void CListTree::MarkDisplayedImages() {
    CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM& item : m_marked) {
        if (item)
            tree.SetItemImage(item, kImageImage, kImageImage);
        item = nullptr;
    }
    if (!gBrowserFrame)
        return;
    // The cap keeps the index within m_marked when the frame has more viewports than marks.
    const int count = std::min(gBrowserFrame->GetViewportCount(), kMarkedItems);
    for (int i = 0; i < count; ++i)
        if (HTREEITEM item = gBrowserFrame->GetViewportItem(i)) {
            m_marked[i] = item;
            tree.SetItemImage(item, kImageShown, kImageShown);
        }
}

HTREEITEM CListTree::FindItemOfPath(std::string_view path) const {
    for (const auto& p : m_patients)
        for (const auto& s : p->studies)
            for (const auto& e : s->series)
                for (const TreeImageNode& i : e->images)
                    if (i.path == path)
                        return i.item;
    return nullptr;
}

// The keys are views into the nodes' path strings, so the map may be used only while the nodes
// stay unchanged. It saves repeated full searches when many paths are looked up.
std::unordered_map<std::string_view, HTREEITEM> CListTree::ItemsByPath() const {
    std::unordered_map<std::string_view, HTREEITEM> items;
    for (const auto& p : m_patients)
        for (const auto& s : p->studies)
            for (const auto& e : s->series)
                for (const TreeImageNode& i : e->images)
                    items.emplace(i.path, i.item); // the first of a path, as FindItemOfPath finds it
    return items;
}

// Gives the selected image, or the first image below a selected series, study or patient by
// following first children. The loop relies on levels growing from image to patient. A branch
// without children gives null.
HTREEITEM CListTree::StartImage() const {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM item = tree.GetSelectedItem();
    for (int level = GetLevel(item); item && level > kLevelImage; level = GetLevel(item))
        item = tree.GetChildItem(item);
    return item && GetLevel(item) == kLevelImage ? item : nullptr;
}

// Answers 0 at the last image and leaves the caret there, so the caller can decide whether to
// wrap.
int CListTree::SelectNextImage() {
    HTREEITEM start = StartImage();
    HTREEITEM next = start ? GetTreeCtrl().GetNextSiblingItem(start) : nullptr;
    if (!next)
        return 0;
    Select(next, 0);
    return 1;
}

// Goes back by a page and not by one image. With 4 free viewports showing images 5 to 8 and the
// caret on 8, 7 steps lead to image 1. With the caret on 5 and m_lastShown at 8, the 3 images
// between are taken off, and 4 steps lead to image 1 again.
int CListTree::SelectPreviousImage() {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM item = tree.GetSelectedItem();
    if (GetLevel(item) == kLevelNone)
        return 0;
    // Back to the first image of the page before the one on screen: from the last image shown, or from
    // the series' last image when the last page was not full.
    int steps = std::max(0, 2 * FreeViewports() - 1);
    if (m_lastShown > 0 && GetLevel(item) == kLevelImage) {
        const int position = PositionOf(item);
        if (position < m_lastShown)
            steps = std::max(0, steps - (m_lastShown - position));
    }
    int answer = 1;
    for (int i = 0; i < steps; ++i) {
        HTREEITEM previous = tree.GetPrevSiblingItem(item);
        if (!previous) {
            // Fewer images than steps: the first one is still selected, but the answer 0 tells the
            // cine to wrap.
            answer = 0;
            break;
        }
        item = previous;
    }
    Select(item, 0);
    return answer;
}

// Goes up to the series and down to its first child, so it also works from the middle of a series.
void CListTree::SelectFirstImage() {
    if (HTREEITEM start = StartImage())
        Select(GetTreeCtrl().GetChildItem(GetTreeCtrl().GetParentItem(start)), 0);
}

void CListTree::SelectLastImage() {
    HTREEITEM item = StartImage();
    if (!item)
        return;
    if (const TreeSeriesNode* series = FindSeriesNode(GetTreeCtrl().GetParentItem(item));
        series && !series->imageItems.empty()) {
        Select(series->imageItems.back(), 0);
        return;
    }
    // Walks the siblings when the series node gives no items, and ends on the last one.
    for (HTREEITEM next = GetTreeCtrl().GetNextSiblingItem(item); next;
         next = GetTreeCtrl().GetNextSiblingItem(next))
        item = next;
    Select(item, 0);
}

// Counts n from 1. If the series has fewer images, the last one is selected and the answer is 0:
// for n = 6 and 4 images, the caret goes to image 4.
int CListTree::SelectNthImage(HTREEITEM parent, int n, int suppress) {
    if (!parent || n < 1)
        return 0;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM child = nullptr, last = nullptr;
    if (const TreeSeriesNode* series = FindSeriesNode(parent)) {
        // The series keeps its items in order: the n-th is read, not walked to.
        const std::vector<HTREEITEM>& items = series->imageItems;
        if (static_cast<std::size_t>(n) <= items.size())
            child = items[static_cast<std::size_t>(n) - 1];
        else if (!items.empty())
            last = items.back();
    } else {
        child = tree.GetChildItem(parent);
        for (int i = 1; child && i < n; ++i) {
            last = child;
            child = tree.GetNextSiblingItem(child);
        }
    }
    const int answer = child ? 1 : 0;
    HTREEITEM target = child ? child : last;
    // Selecting the item that already has the caret would send no notification. A suppress of 1
    // would then remain set and swallow the next real selection.
    if (target && target != tree.GetSelectedItem())
        Select(target, suppress);
    return answer;
}

// Moves the caret from a patient, study or series to the image that fills the last viewport: with
// 4 viewports, the fourth image, or the last one of a shorter series. The selection is suppressed,
// so nothing is loaded by it.
void CListTree::SelectImageAtCount() {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM item = tree.GetSelectedItem();
    int level = GetLevel(item);
    if (level == kLevelNone || level == kLevelImage)
        return;
    // Down to the series: a study's first series, a patient's first study's first series.
    for (; item && level > kLevelSeries; level = GetLevel(item))
        item = tree.GetChildItem(item);
    if (item)
        SelectNthImage(item, gBrowserFrame ? gBrowserFrame->GetViewportCount() : 1, 1);
}

// Removes the items but leaves m_patients alone, which is what lets Rebuild create new items from
// the same nodes.
void CListTree::DeleteAllItems() {
    CTreeCtrl& tree = GetTreeCtrl();
    while (HTREEITEM root = tree.GetRootItem()) {
        // Set again for each root, because OnSelChanged resets the flag when a deletion moves the
        // caret to another item.
        s_suppressSelection = 1;
        tree.DeleteItem(root);
    }
    // A deletion that moved no selection must not swallow the next real one.
    s_suppressSelection = 0;
    m_imagePositions.clear();
    m_seriesOfItemValid = false;
    m_relink = 1;
    std::fill(std::begin(m_marked), std::end(m_marked), nullptr);
    m_currentItem = nullptr;
}

// Drops the nodes as well as the items, unlike DeleteAllItems.
void CListTree::ClearTree() {
    m_seriesOfItemValid = false;
    m_patients.clear();
    DeleteAllItems();
    m_currentItem = nullptr;
}

void CListTree::BuildPatientTree() {
    Rebuild(1);
}

void CListTree::BuildStudyTree() {
    Rebuild(0);
}

// Switches between the nested and the flat layout without reading the disc records again. The
// caret's place is kept as UIDs and a number, because all item handles change.
void CListTree::Rebuild(int hierarchical) {
    CTreeCtrl& tree = GetTreeCtrl();
    // Where the caret was: its series and its place in it.
    HTREEITEM caret = tree.GetSelectedItem();
    std::string studyUid, seriesUid;
    int position = 1;
    bool hadCaret = false;
    if (HTREEITEM image = StartImage(); caret && image) {
        // The position is counted only for a caret on an image; on a series, study or patient it
        // stays 1.
        if (GetLevel(caret) == kLevelImage)
            for (HTREEITEM i = tree.GetPrevSiblingItem(image); i; i = tree.GetPrevSiblingItem(i))
                ++position;
        const HTREEITEM seriesItem = tree.GetParentItem(image);
        for (const auto& p : m_patients)
            for (const auto& s : p->studies)
                for (const auto& e : s->series)
                    if (e->item == seriesItem) {
                        studyUid = s->studyInstanceUid;
                        seriesUid = e->seriesInstanceUid;
                        hadCaret = true;
                    }
    }
    // The mode changes before the items are made, since StudyText and the choice of patient items
    // depend on it.
    SetTreeMode(hierarchical);
    DeleteAllItems();
    m_seriesOfItemValid = false;
    for (auto& p : m_patients) {
        p->item = s_hierarchical ? InsertItemWith(p->name, kImagePatient, kLevelPatient, nullptr, TVI_LAST)
                                 : nullptr;
        for (auto& s : p->studies) {
            s->item = InsertItemWith(StudyText(*p, *s, true), kImageStudy, kLevelStudy, p->item, TVI_LAST);
            for (auto& e : s->series) {
                e->item = InsertItemWith("Serie n\xB0 - " + e->seriesNumber, kImageSeries, kLevelSeries,
                                         s->item, TVI_LAST);
                InsertImages(*e);
            }
        }
    }
    if (!hadCaret)
        return;
    const int pinned = gBrowserFrame ? gBrowserFrame->GetPinnedCount() : 0;
    const int count = gBrowserFrame ? gBrowserFrame->GetViewportCount() : 1;
    for (const auto& p : m_patients)
        for (const auto& s : p->studies)
            for (const auto& e : s->series)
                if (s->studyInstanceUid == studyUid && e->seriesInstanceUid == seriesUid) {
                    // SelectNthImage refuses numbers below 1, hence the lower bound. With no pins,
                    // 4 viewports and position 2 the sum is -2, and the first image is selected.
                    SelectNthImage(e->item, std::max(1, pinned + position - count), 0);
                    return;
                }
}

// On a patient item this removes the patient. On a study, a series or an image it removes the
// whole study that holds it.
void CListTree::OnDeleteItem() {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM caret = tree.GetSelectedItem();
    const int level = GetLevel(caret);
    if (level == kLevelNone)
        return;
    m_seriesOfItemValid = false;
    for (auto p = m_patients.begin(); p != m_patients.end(); ++p) {
        if (level == kLevelPatient) {
            if ((*p)->item != caret)
                continue;
            // The image positions are forgotten while the nodes still list their items.
            for (const auto& study : (*p)->studies)
                ForgetImageItems(*study);
            tree.DeleteItem(caret);
            m_patients.erase(p);
            return;
        }
        // The study that holds the caret item.
        HTREEITEM study = caret;
        // Climbs one parent per level, so it needs consecutive level numbers from image to study:
        // two steps from an image, one from a series, none from a study.
        for (int l = level; study && l < kLevelStudy; ++l)
            study = tree.GetParentItem(study);
        auto& studies = (*p)->studies;
        for (auto s = studies.begin(); s != studies.end(); ++s) {
            if ((*s)->item != study)
                continue;
            ForgetImageItems(**s);
            studies.erase(s);
            if (studies.empty()) {
                // The handle is copied first, because erasing p destroys the node that holds it.
                // The return below also matters, as neither iterator may be used after its erase.
                HTREEITEM patientItem = (*p)->item;
                m_patients.erase(p);
                // The patient goes with its last study; in the flat layout it has no item of its own.
                tree.DeleteItem(s_hierarchical && patientItem ? patientItem : study);
            } else {
                tree.DeleteItem(study);
            }
            return;
        }
    }
}
