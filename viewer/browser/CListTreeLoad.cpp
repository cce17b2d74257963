// The series tree's loader: what a selection puts into the viewports.
#include <algorithm>

#include "dicomlib/CLogFile.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/CThreadReader.h"
#include "viewer/browser/SeriesCache.h"
#include "viewer/browser/SeriesPaging.h"
#include "viewer/browser/SeriesView.h"
#include "viewer/browser/SeriesViewports.h"

namespace {

constexpr std::size_t kFirstPathChars = 67;
const char kLoadLog[] = "CListTree :: ReadDataAndPixelFromFile :: ";

// Callers subtract this from the viewport count to get the free viewports, which is the length of
// a page.
int PinnedViewports(ISeriesView& view) {
    int pinned = 0;
    for (int j = 0; j < view.GetViewportCount(); ++j)
        pinned += view.IsViewportPinned(j) ? 1 : 0;
    return pinned;
}

} // namespace

// Answers from the positions kept at insertion when the item has one, else counts the siblings
// before it: an item with two earlier siblings gives 1 + 2 = 3.
int CListTree::PositionOf(HTREEITEM item) const {
    if (const auto kept = m_imagePositions.find(item); kept != m_imagePositions.end())
        return kept->second;
    int position = 1;
    for (HTREEITEM i = GetTreeCtrl().GetPrevSiblingItem(item); i; i = GetTreeCtrl().GetPrevSiblingItem(i))
        ++position;
    return position;
}

// An image answers its parent. A patient or study goes down through first children until the level
// is series, so a patient passes 4, 3, 2. A missing child ends the walk and gives null.
HTREEITEM CListTree::SeriesItemOf(HTREEITEM item) const {
    CTreeCtrl& tree = GetTreeCtrl();
    int level = GetLevel(item);
    if (level == kLevelImage)
        return tree.GetParentItem(item);
    for (; item && level > kLevelSeries; level = GetLevel(item))
        item = tree.GetChildItem(item);
    return level == kLevelSeries ? item : nullptr;
}

// The study and patient outputs are written only when the item is found, so callers set them to
// null beforehand. A null item or one that is not a series item answers null.
const TreeSeriesNode* CListTree::FindSeriesNode(HTREEITEM item, const TreeStudyNode** study,
                                                const TreePatientNode** patient) const {
    if (!item)
        return nullptr;
    // The index holds raw pointers into the node tree, so whatever changes the nodes or their
    // items must clear the valid flag, or a search could follow a pointer to a freed node.
    if (!m_seriesOfItemValid) {
        m_seriesOfItem.clear();
        for (const auto& p : m_patients)
            for (const auto& s : p->studies)
                for (const auto& e : s->series)
                    if (e->item)
                        m_seriesOfItem.emplace(e->item, SeriesPlace{e.get(), s.get(), p.get()});
        m_seriesOfItemValid = true;
    }
    const auto found = m_seriesOfItem.find(item);
    if (found == m_seriesOfItem.end())
        return nullptr;
    if (study)
        *study = found->second.study;
    if (patient)
        *patient = found->second.patient;
    return found->second.series;
}

// An item with no series node counts as another series, which sends the caller to a full load and
// not to the cache.
int CListTree::IsOtherSeries(HTREEITEM seriesItem) const {
    const TreeStudyNode* study = nullptr;
    const TreeSeriesNode* series = FindSeriesNode(seriesItem, &study);
    if (!series || !study)
        return TRUE;
    return browser::KeysDiffer(series->seriesInstanceUid, m_loadedSeriesUid) ||
           browser::KeysDiffer(study->studyInstanceUid, m_loadedStudyKey);
}

// Appends the files in the order of the tree's children, so file index n belongs to the image at
// position n + 1; the loader's start - 1 rests on this. Nothing is emptied here: the caller hands
// over a fresh list.
void CListTree::BuildFileList(HTREEITEM seriesItem) {
    SeriesFileList* list = gSeriesFileList;
    CTreeCtrl& tree = GetTreeCtrl();
    if (!list || !seriesItem || !tree.GetChildItem(seriesItem) || !tree.GetParentItem(seriesItem))
        return;
    const TreeStudyNode* study = nullptr;
    const TreePatientNode* patient = nullptr;
    const TreeSeriesNode* series = FindSeriesNode(seriesItem, &study, &patient);
    if (!series)
        return;
    // The image nodes by item, found once for the series, not searched for each of its files.
    std::unordered_map<HTREEITEM, const TreeImageNode*> images;
    for (const TreeImageNode& i : series->images)
        images.emplace(i.item, &i);
    for (HTREEITEM child = tree.GetChildItem(seriesItem); child; child = tree.GetNextSiblingItem(child)) {
        const auto image = images.find(child);
        // A child without an image node still takes a place, with an empty path, so that the files
        // after it keep their index.
        list->Add(image != images.end() ? image->second->path : std::string(), child);
    }
    list->patientName = patient ? patient->name : std::string();
    list->studyUid = study ? study->studyInstanceUid : std::string();
}

void CListTree::ForgetLoadedSeries() {
    m_loadedSeriesUid.clear();
    m_loadedStudyKey.clear();
    m_loadedSeriesItem = nullptr;
    m_lastShown = -1;
}

void CListTree::StopMultiFramePlay(ISeriesView* view) {
    // A pinned first viewport keeps its image, and with it a play its own load would have stopped. Nothing
    // in the viewer starts a play through the tree, so the control's own report is asked, not only the flag.
    if (view && view->IsMultiFramePlaying())
        view->StopMultiFramePlay();
    m_multiFrameStarted = 0;
}

// Turns the item into a series and a starting position, then either pages within the series on
// screen or replaces the file list and cache and fills the free viewports. The current item is set
// before any early return, because ShowFromCache works from it.
void CListTree::LoadItemIntoViewports(HTREEITEM item) {
    m_currentItem = item;
    ISeriesView* view = gSeriesView;
    if (!view || !item)
        return;
    const int count = view->GetViewportCount();
    const int freeViewports = count - PinnedViewports(*view);
    if (freeViewports <= 0)
        return;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM seriesItem = nullptr;
    int start = 1;
    switch (GetLevel(item)) {
    case kLevelImage:
        seriesItem = tree.GetParentItem(item);
        start = PositionOf(item);
        break;
    case kLevelSeries:
        seriesItem = item;
        break;
    case kLevelStudy:
        seriesItem = tree.GetChildItem(item);
        break;
    case kLevelPatient:
        // The patient's first study is selected, which loads it.
        if (HTREEITEM study = tree.GetChildItem(item))
            Select(study, 0);
        return;
    default:
        return;
    }
    if (!seriesItem)
        return;
    if (!IsOtherSeries(seriesItem)) {
        ShowFromCache();
        return;
    }

    // From here the old series is taken down. The thread reader is told to stop before the
    // datasets and file list are replaced, and Start is called only once the first page is up.
    StopMultiFramePlay(view);
    if (gThreadReader)
        gThreadReader->Stop(1);
    const TreeStudyNode* study = nullptr;
    const TreeSeriesNode* series = FindSeriesNode(seriesItem, &study);
    // The keys are copied out of the nodes, and IsOtherSeries compares the next selection with
    // these copies. They must be set before the NONDICOM test below reads the UID.
    m_loadedSeriesItem = seriesItem;
    m_loadedSeriesUid = series ? series->seriesInstanceUid : std::string();
    m_loadedStudyKey = study ? study->studyInstanceUid : std::string();
    FreeSeriesDatasets(view);
    FreeSeriesFileList();
    gSeriesFileList = new SeriesFileList;
    BuildFileList(seriesItem);
    view->ResetSync(0);
    if (m_loadedSeriesUid.find("NONDICOM") != std::string::npos) {
        LoadNonDicom(seriesItem, start, freeViewports);
        return;
    }
    gNonDicomMode = 0;
    // The cache is sized by the file count, so the file list has to be built first.
    gSeriesDatasetCache = new SeriesDatasetCache(gSeriesFileList->count, m_fileReader);
    if (gSeriesFileList->count == 0) {
        ShowSeriesWithoutImage(*view, seriesItem);
        return;
    }

    view->BeginWait();
    // Positions count from 1, files from 0. With four viewports, the second one pinned, and the
    // fifth image chosen, start is 5: viewports 0, 2 and 3 get files 4, 5 and 6, and the last
    // shown position becomes 3 + 5 - 1 = 7.
    int file = start - 1;
    bool first = true;
    for (int j = 0; j < count; ++j) {
        if (view->IsViewportPinned(j))
            continue;
        // Past the end of the series the index no longer moves, so each later free viewport takes
        // this branch too.
        if (file >= gSeriesFileList->count) {
            series::ShowFileOrClear(*view, file, j);
            continue;
        }
        const int read = ReadSeriesFile(file, kLoadLog);
        // A file that cannot be shown does not stop the series: its viewport says why, the others show their
        // images, and paging back to it reads it again.
        if (read)
            series::ShowInViewport(*view, gSeriesDatasetCache->slots[file], j, file,
                                   gSeriesFileList->items[file]);
        else
            series::ShowUnshownFile(*view, j, file, gSeriesFileList->paths[file],
                                    gSeriesFileList->items[file]);
        // The toggle is asked for only while the viewer layout is inactive; otherwise just this
        // viewport is updated.
        if (gBrowserFrame && !gBrowserFrame->IsViewerLayoutActive())
            gBrowserFrame->ToggleViewerLayout();
        else
            view->UpdateViewport(j);
        view->SetLastShownFile(file);
        // The page's first path is kept whether or not its file could be read.
        if (first)
            m_firstShownPath = browser::Key(gSeriesFileList->paths[file], kFirstPathChars);
        first = false;
        ++file;
    }
    view->UndoZoom();
    m_clickFlag = 0; // the click that chose this series is spent
    // This may lie past the end: ten images, start 9 and four free viewports give 12.
    // SelectNthImage then takes the last image, while m_lastShown stays 12. Suppress is 1 here,
    // unlike the patient case above, where the selection is meant to load.
    m_lastShown = freeViewports + start - 1;
    SelectNthImage(seriesItem, freeViewports + start - 1, 1);
    view->EndWait();
    if (gThreadReader)
        gThreadReader->Start();
}

// A series whose DICOMDIR records are none of them images (an RT dose, a structure set, a report): the first
// free viewport says so instead of staying blank, the others are cleared, and the log names the series.
void CListTree::ShowSeriesWithoutImage(ISeriesView& view, HTREEITEM seriesItem) {
    std::string line = std::string(kLoadLog) + "the series " + m_loadedSeriesUid + " holds no image record";
    gLogFile.LOG_fn_Write(line.c_str());
    const std::string label(GetTreeCtrl().GetItemText(seriesItem).GetString());
    bool said = false;
    for (int j = 0; j < view.GetViewportCount(); ++j) {
        if (view.IsViewportPinned(j))
            continue;
        if (said) {
            // The file list is empty when this runs, so file 0 does not exist for the remaining
            // viewports.
            series::ShowFileOrClear(view, 0, j);
            continue;
        }
        view.ShowSeriesWithoutImage(j, label.c_str());
        if (gBrowserFrame && !gBrowserFrame->IsViewerLayoutActive())
            gBrowserFrame->ToggleViewerLayout();
        else
            view.UpdateViewport(j);
        said = true;
    }
    m_firstShownPath.clear();
    m_clickFlag = 0;
    m_lastShown = 0;
}

// Uses the file list the caller has just built, and makes no dataset cache. The caller has already
// checked that the view exists.
void CListTree::LoadNonDicom(HTREEITEM seriesItem, int start, int freeViewports) {
    ISeriesView& view = *gSeriesView;
    gNonDicomMode = 1;
    view.BeginWait();
    int file = start - 1;
    bool first = true;
    for (int j = 0; j < view.GetViewportCount(); ++j) {
        if (view.IsViewportPinned(j))
            continue;
        series::ShowNonDicomOrClear(view, j, file);
        if (gSeriesFileList->Valid(file)) {
            if (first)
                m_firstShownPath = browser::Key(gSeriesFileList->paths[file], kFirstPathChars);
            first = false;
        }
        // Counts on past the end of the list, so the validity test above guards each use of the
        // path.
        ++file;
    }
    m_lastShown = freeViewports + start - 1;
    SelectNthImage(seriesItem, freeViewports + start - 1, 1);
    view.EndWait();
}

// Shows the page that begins at a 1-based position and notes its first path. The path stays as it
// was when every viewport is pinned or the position has no file.
void CListTree::ShowPageFrom(int start) {
    ISeriesView& view = *gSeriesView;
    const int file = start - 1;
    series::ShowPage(view, file);
    // The first free viewport's file, when there is one.
    for (int j = 0; j < view.GetViewportCount(); ++j) {
        if (view.IsViewportPinned(j))
            continue;
        if (gSeriesFileList && gSeriesFileList->Valid(file))
            m_firstShownPath = browser::Key(gSeriesFileList->paths[file], kFirstPathChars);
        break;
    }
}

// Pages within the loaded series from m_currentItem. An image item lets PageForSelection choose
// the page; a series, study or patient item shows the first page.
void CListTree::ShowFromCache() {
    ISeriesView* view = gSeriesView;
    if (!view || !gSeriesFileList)
        return; // nothing loaded
    const int freeViewports = view->GetViewportCount() - PinnedViewports(*view);
    HTREEITEM seriesItem = SeriesItemOf(m_currentItem);
    if (freeViewports <= 0 || !seriesItem)
        return;
    if (GetLevel(m_currentItem) == kLevelImage) {
        // The click flag affects the choice of one page only: it is passed on here and cleared
        // straight after.
        const SeriesPage page = PageForSelection(PositionOf(m_currentItem), freeViewports, m_clickFlag);
        m_clickFlag = 0;
        ShowPageFrom(page.start);
        m_lastShown = page.lastShown;
        SelectNthImage(seriesItem, page.lastShown, 1);
        return;
    }
    ShowPageFrom(1);
    if (!gNonDicomMode)
        m_lastShown = freeViewports;
    // With four free viewports this selects the fourth image, or the last one in a shorter series.
    SelectNthImage(seriesItem, freeViewports, 1);
}

// The order matters: the reader is stopped first, viewports are cleared before the cached datasets
// are freed, and the file list, which holds tree items, goes before the tree.
void CListTree::UnloadSeries() {
    if (gThreadReader)
        gThreadReader->Stop(1);
    ISeriesView* view = gSeriesView;
    StopMultiFramePlay(view);
    if (view) {
        for (int j = 0; j < view->GetViewportCount(); ++j) {
            view->SetLockingStat(j, FALSE);
            // A pinned viewport's control may own what it shows: it is deleted once nothing shows it.
            DcmData* owned = nullptr;
            // Ownership must be settled while the viewport still has its dataset, since clearing
            // comes next. A dataset found in the cache is left to FreeSeriesDatasets, so it is not
            // deleted twice.
            if (view->GetControlStat(j) == 0 && !IsCachedDataset(view->GetViewportDataset(j)))
                owned = view->GetViewportDataset(j);
            view->ClearViewport(j);
            if (owned) {
                view->SetControlStat(j, 1);
                DeleteDatasetIfUnshown(view, owned, -1);
            }
        }
        view->ClearPins();
        view->EndCineModes();
    }
    FreeSeriesDatasets(view);
    if (view) {
        view->CloseLoupeOnAll();
        view->ResetSync(0);
    }
    FreeSeriesFileList();
    ClearTree();
    // With the keys gone, choosing the same series again is a full load, not a page from a cache
    // that no longer exists.
    ForgetLoadedSeries();
}

// Paths and their order stay; only the items change. A file whose path is no longer in the tree
// gets a null item.
void CListTree::RelinkFileItems() {
    if (!gSeriesFileList)
        return;
    // One walk of the tree for all the files, not one a file.
    const std::unordered_map<std::string_view, HTREEITEM> items = ItemsByPath();
    // The map's keys are views of the nodes' path strings, so the nodes must not change during
    // this loop.
    for (int i = 0; i < gSeriesFileList->count; ++i) {
        const auto found = items.find(gSeriesFileList->paths[i]);
        gSeriesFileList->items[i] = found != items.end() ? found->second : nullptr;
    }
}
