#pragma once
// The series tree of the viewer layout: the patient, study or series the lists chose, with its images.
// Its selection is what the viewports show; every move through a series (next and previous page, first
// and last image, cine, wheel) is a change of its selection. It keeps its own nodes beside the items.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/mfc/CImageList.h"
#include "platform/mfc/CTreeView.h"
#include "viewer/browser/DirRecords.h"
#include "viewer/browser/SeriesCache.h"

class ISeriesView;

struct TreeImageNode {
    std::string path; // "..\" and the image's referenced file ID
    std::string instanceNumber;
    HTREEITEM item = nullptr;
};

struct TreeSeriesNode {
    std::string seriesNumber;
    std::string seriesInstanceUid;
    HTREEITEM item = nullptr;
    std::vector<TreeImageNode> images;
    std::vector<HTREEITEM> imageItems; // the images' items in the tree's order
};

struct TreeStudyNode {
    std::string studyInstanceUid;
    std::string studyText; // the hierarchical study text
    HTREEITEM item = nullptr;
    std::vector<std::unique_ptr<TreeSeriesNode>> series;
    std::unordered_set<std::string> seriesUids; // of `series`: a series is inserted once, found at once
};

struct TreePatientNode {
    std::string name;
    std::string patientId;
    HTREEITEM item = nullptr; // null for a patient of the flat layout
    std::vector<std::unique_ptr<TreeStudyNode>> studies;
};

// Item levels, kept as each item's data.
enum TreeLevel { kLevelNone = 0, kLevelImage = 1, kLevelSeries = 2, kLevelStudy = 3, kLevelPatient = 4 };

// Rewrites a DICOM date (YYYYMMDD, or YYYY-MM-DD, trailing blanks ignored) as DD/MM/YYYY, the lists' date
// form, which they sort as dates. Any other text (a date with dots, a date already with '/', a partial or
// impossible date) stays as it stands. The buffer holds at least 11 characters.
void FormatDicomDate(char* text);

class CListTree : public CTreeView {
    DECLARE_DYNCREATE(CListTree)

public:
    static constexpr int kMarkedItems = 20;

    CListTree();
    ~CListTree() override;

    // The keys the lists write before they ask for a load; the patient's name and ID name it together.
    void SetKeys(std::string_view name, std::string_view patientId, std::string_view studyUid,
                 std::string_view seriesNumber, std::string_view seriesUid);
    // Level 0 patient, 1 study, 2 series; clear empties the tree first.
    void LoadByKeys(int level, int clear);

    static const DirPatientRecord* FindPatientRecord(std::string_view name, std::string_view patientId);
    static const DirStudyRecord* FindStudyRecord(std::string_view name, std::string_view patientId,
                                                 std::string_view studyUid);

    int SelectNextImage();
    int SelectPreviousImage();
    void SelectFirstImage();
    void SelectLastImage();
    // Selects the n-th (1-based) child of parent, or its last one (answer 0) when it has fewer.
    int SelectNthImage(HTREEITEM parent, int n, int suppress);
    void SelectImageAtCount();
    void MarkDisplayedImages();
    HTREEITEM FindItemOfPath(std::string_view path) const;
    // The item of each path the nodes hold, as FindItemOfPath gives it; valid while the nodes stay.
    std::unordered_map<std::string_view, HTREEITEM> ItemsByPath() const;

    void BuildPatientTree();
    void BuildStudyTree();
    void ClearTree();
    void OnDeleteItem();

    // 1 hierarchical (patients at the root), 0 flat (studies at the root).
    static void SetTreeMode(int hierarchical) { s_hierarchical = hierarchical ? 1 : 0; }
    static int GetTreeMode() { return s_hierarchical; }
    static int s_suppressSelection;

    HTREEITEM GetCurrentItem() const { return m_currentItem; }
    int GetClickFlag() const { return m_clickFlag; }
    void SetClickFlag(int flag) { m_clickFlag = flag; }
    int GetRelinkFlag() const { return m_relink; }
    const std::vector<std::unique_ptr<TreePatientNode>>& GetNodes() const { return m_patients; }
    int GetLevel(HTREEITEM item) const;

    // The series loader: shows the item's series in the free viewports, reading it when it is not the
    // series on screen, else from the dataset cache.
    void LoadItemIntoViewports(HTREEITEM item);
    // TRUE when the series item's series UID or study key differs from the series on screen.
    int IsOtherSeries(HTREEITEM seriesItem) const;
    void ShowFromCache();
    void BuildFileList(HTREEITEM seriesItem);
    // Empties the viewer: viewports, pins, cine, cache, file list and tree.
    void UnloadSeries();
    // The file list's items are found again by path after the tree's items were rebuilt.
    void RelinkFileItems();
    const std::string& GetFirstShownPath() const { return m_firstShownPath; }
    // Set when a multi-frame play is started in the first viewport; the next series load and the unload
    // stop it and clear this, the main frame's close in the viewer layout clears it.
    int GetMultiFrameStarted() const { return m_multiFrameStarted; }
    void SetMultiFrameStarted(int started) { m_multiFrameStarted = started; }
    int GetLastShownPosition() const { return m_lastShown; }
    // How the series' files are read into the dataset cache made at the next series load (null: the viewer's
    // own load); tests give one that slows a read down or makes one fail.
    void SetFileReader(SeriesFileReader reader) { m_fileReader = reader; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnNothing(NMHDR* pNMHDR, LRESULT* pResult);
    // One step of the automatic cine, posted by its worker.
    afx_msg LRESULT OnCineStep(WPARAM direction, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    TreePatientNode* FindPatientNode(std::string_view name, std::string_view patientId);
    TreeStudyNode* FindStudyNode(TreePatientNode& patient, std::string_view studyUid);
    void InsertPatient(const DirPatientRecord& patient);
    void InsertStudy(const std::string& name, const std::string& patientId, const DirStudyRecord& study,
                     HTREEITEM parent);
    void InsertSeries(TreeStudyNode& study, const DirSeriesRecord& series, HTREEITEM parent);
    HTREEITEM InsertItemWith(const std::string& text, int image, int level, HTREEITEM parent,
                             HTREEITEM after);
    void InsertImages(TreeSeriesNode& series);
    void SelectPatientItem();
    void SelectStudyItem();
    void SelectSeriesItem();
    void Select(HTREEITEM item, int suppress);
    // The image a move starts from: the caret item or the first image below it.
    HTREEITEM StartImage() const;
    void DeleteAllItems();
    void Rebuild(int hierarchical);
    std::string StudyText(const TreePatientNode& patient, const TreeStudyNode& study, bool rebuilt) const;
    std::string ImageText(const TreeImageNode& image) const;
    int FreeViewports() const;
    // Position (1-based) of an item among its siblings.
    int PositionOf(HTREEITEM item) const;
    // The image items of a study leave the positions kept for them.
    void ForgetImageItems(const TreeStudyNode& study);
    // The series item an item of any level stands for: itself, its parent or its first series.
    HTREEITEM SeriesItemOf(HTREEITEM item) const;
    const TreeSeriesNode* FindSeriesNode(HTREEITEM item, const TreeStudyNode** study = nullptr,
                                         const TreePatientNode** patient = nullptr) const;
    void ShowPageFrom(int start);
    void LoadNonDicom(HTREEITEM seriesItem, int start, int freeViewports);
    void ShowSeriesWithoutImage(ISeriesView& view, HTREEITEM seriesItem);
    void ForgetLoadedSeries();
    void StopMultiFramePlay(ISeriesView* view);

    std::string m_patientName, m_patientId, m_studyUid, m_seriesNumber, m_seriesUid;
    std::vector<std::unique_ptr<TreePatientNode>> m_patients;
    CImageList m_images;
    HTREEITEM m_currentItem = nullptr;
    int m_clickFlag = 1;
    int m_relink = 0;
    HTREEITEM m_marked[kMarkedItems] = {};
    // Each image item's position in its series, kept as the items go in: paging asks it at every step, and
    // counting the siblings before the item would make a step cost more the further it is in the series.
    std::unordered_map<HTREEITEM, int> m_imagePositions;
    // The series node of each series item, with its study and patient, made again at the first search after
    // the nodes or their items change: paging asks it at every step, in studies of thousands of series.
    struct SeriesPlace {
        const TreeSeriesNode* series;
        const TreeStudyNode* study;
        const TreePatientNode* patient;
    };
    mutable std::unordered_map<HTREEITEM, SeriesPlace> m_seriesOfItem;
    mutable bool m_seriesOfItemValid = false;
    // The series on screen: its keys, and where the last page started and ended.
    std::string m_loadedSeriesUid, m_loadedStudyKey;
    HTREEITEM m_loadedSeriesItem = nullptr;
    std::string m_firstShownPath; // up to 67 characters
    int m_lastShown = -1;
    int m_multiFrameStarted = 0;
    SeriesFileReader m_fileReader = nullptr;

    static int s_hierarchical;
};
