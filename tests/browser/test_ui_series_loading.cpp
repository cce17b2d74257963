// The series loader behind the tree's selection, on a record tree of its own (a 10-image series, a
// 5-image series, a non-DICOM series) with datasets made without files: what each viewport shows after
// a load, paging through the cache, failures, and who frees the datasets of pinned viewports.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "pixels/LoadDicomImage.h"
#include "tests/browser/BrowserFixture.h"
#include "tests/browser/FakeSeriesView.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/BuildPath.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CThreadPlayer.h"
#include "viewer/browser/CThreadReader.h"
#include "viewer/shell/ViewerSettingsValues.h"

namespace browsertest {
namespace {

class Records {
public:
    Records() {
        m_patient.name = "DOE JOHN";
        m_study.studyInstanceUid = "1.2.3";
        m_study.studyDate = "20240115";
        m_study.studyDescription = "Head";
        m_patient.firstStudy = &m_study;
        DirSeriesRecord** next = &m_study.firstSeries;
        for (auto [number, uid, images] : {std::tuple{"1", "1.2.3.1", 10}, std::tuple{"2", "1.2.3.2", 5},
                                           std::tuple{"3", "1.2.3.NONDICOM", 3},
                                           // records of another kind (an RT dose) only
                                           std::tuple{"4", "1.2.3.4", 0}}) {
            auto& series = m_series.emplace_back(std::make_unique<DirSeriesRecord>());
            series->seriesNumber = number;
            series->seriesInstanceUid = uid;
            *next = series.get();
            next = &series->next;
            DirImageRecord** image = &series->firstImage;
            for (int i = 1; i <= images; ++i) {
                auto& record = m_images.emplace_back(std::make_unique<DirImageRecord>());
                record->instanceNumber = std::to_string(i);
                record->referencedFileId = std::string("DICOM\\S") + number + "\\IM" + std::to_string(i);
                *image = record.get();
                image = &record->next;
            }
        }
    }
    DirPatientRecord* Head() { return &m_patient; }

private:
    DirPatientRecord m_patient;
    DirStudyRecord m_study;
    std::vector<std::unique_ptr<DirSeriesRecord>> m_series;
    std::vector<std::unique_ptr<DirImageRecord>> m_images;
};

// The main frame as the loader sees it: the viewer layout is on screen and the tree's loads go to the tree.
class LoaderFrame : public IBrowserFrame {
public:
    explicit LoaderFrame(FakeSeriesView*& view) : m_view(view) {}
    int IsViewerLayoutActive() override { return viewerLayout; }
    void ToggleViewerLayout() override {
        viewerLayout = 1 - viewerLayout;
        ++toggles;
    }
    void DisableMouseMove() override {}
    int GetViewportCount() override { return m_view->GetViewportCount(); }
    int GetPinnedCount() override {
        int pinned = 0;
        for (int j = 0; j < m_view->GetViewportCount(); ++j)
            pinned += m_view->IsViewportPinned(j);
        return pinned;
    }
    int IsSyncRunning() override { return syncRunning.load(); }
    void LoadItemIntoViewports(HTREEITEM item) override {
        passCallsServedFirst = passCallServed.load();
        gListTree->LoadItemIntoViewports(item);
    }
    HTREEITEM GetViewportItem(int viewport) override {
        return viewport < m_view->GetViewportCount() ? m_view->GetViewportItem(viewport) : nullptr;
    }
    int viewerLayout = 1, toggles = 0;
    // A synchronisation pass standing in: it runs until its call to this thread's window was served.
    std::atomic<int> syncRunning{0};
    std::atomic<bool> passCallServed{false};
    bool passCallsServedFirst = false;

private:
    FakeSeriesView*& m_view;
};

class SeriesLoading : public ::testing::Test {
protected:
    void SetUp() override {
        FakeReads::Reset();
        gDicomDirPatients = m_records.Head();
        gBrowserFrame = &m_frame;
        UseGrid(4);
        m_window = new CFrameWnd;
        ASSERT_TRUE(m_window->Create(nullptr, "tree", WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 700)));
        m_tree = new CListTree;
        m_tree->SetFileReader(FakeReads::Read);
        ASSERT_TRUE(m_tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW | TVS_HASLINES | TVS_HASBUTTONS,
                                   CRect(0, 0, 300, 660), m_window, 900, nullptr));
        uitest::PumpPending();
        Fresh(4);
    }
    void TearDown() override {
        m_tree->UnloadSeries();
        if (::IsWindow(m_window->m_hWnd))
            m_window->DestroyWindow();
        uitest::PumpPending();
        gSeriesView = nullptr;
        gBrowserFrame = nullptr;
        gDicomDirPatients = nullptr;
    }

    void UseGrid(int count) {
        m_view = std::make_unique<FakeSeriesView>(count);
        m_viewPtr = m_view.get();
        gSeriesView = m_view.get();
    }
    // Nothing loaded, a grid of `count` viewports, the study in the tree (its selection loads nothing
    // while there is no image view).
    void Fresh(int count) {
        if (gSeriesView)
            m_tree->UnloadSeries();
        UseGrid(count);
        gSeriesView = nullptr;
        m_tree->SetKeys("DOE JOHN", "", "1.2.3", "", "");
        m_tree->LoadByKeys(1, 1);
        uitest::PumpPending();
        gSeriesView = m_view.get();
        FakeReads::reads = 0;
    }
    CTreeCtrl& Tree() { return m_tree->GetTreeCtrl(); }
    HTREEITEM SeriesItem(int n) {
        HTREEITEM series = Tree().GetChildItem(Tree().GetChildItem(Tree().GetRootItem()));
        for (int i = 1; series && i < n; ++i)
            series = Tree().GetNextSiblingItem(series);
        return series;
    }
    // Selects image k of series n as a keyboard move would (no click).
    void SelectImage(int n, int k) {
        m_tree->SelectNthImage(SeriesItem(n), k, 0);
        uitest::PumpPending();
    }
    void SelectSeries(int n) {
        Tree().SelectItem(SeriesItem(n));
        uitest::PumpPending();
    }
    // The position of the caret image in its series, 0 when the caret is not on an image.
    int CaretPosition() {
        HTREEITEM caret = Tree().GetSelectedItem();
        if (m_tree->GetLevel(caret) != kLevelImage)
            return 0;
        int position = 1;
        for (HTREEITEM i = Tree().GetPrevSiblingItem(caret); i; i = Tree().GetPrevSiblingItem(i))
            ++position;
        return position;
    }
    static void WaitForPrefetch() {
        while (gThreadReader->IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    Records m_records;
    std::unique_ptr<FakeSeriesView> m_view;
    FakeSeriesView* m_viewPtr = nullptr;
    LoaderFrame m_frame{m_viewPtr};
    CFrameWnd* m_window = nullptr;
    CListTree* m_tree = nullptr;
};

TEST_F(SeriesLoading, NewSeriesFillsTheFreeViewportsFromTheSelectedImage) {
    struct Case {
        int viewports;
        std::vector<int> pins;
        int image; // 0: the series item
        std::vector<int> files;
        int caret;
    };
    const Case cases[] = {
        {4, {}, 7, {6, 7, 8, 9}, 10},
        {4, {}, 9, {8, 9, -1, -1}, 10},
        {6, {1, 3}, 1, {0, -1, 1, -1, 2, 3}, 4},
        {6, {1, 3}, 8, {7, -1, 8, -1, 9, -1}, 10},
        {1, {}, 0, {0}, 1},
        {4, {}, 0, {0, 1, 2, 3}, 4},
    };
    for (const Case& c : cases) {
        Fresh(c.viewports);
        // A different series first, so the chosen one is not on screen.
        SelectSeries(2);
        for (int pin : c.pins)
            m_view->Pin(pin);
        if (c.image)
            SelectImage(1, c.image);
        else
            SelectSeries(1);
        std::vector<int> files = m_view->Files();
        for (int pin : c.pins)
            files[pin] = -1; // a pinned viewport keeps the other series' image
        EXPECT_EQ(files, c.files) << c.viewports << " viewports, image " << c.image;
        EXPECT_EQ(CaretPosition(), c.caret) << c.viewports << " viewports, image " << c.image;
        EXPECT_EQ(m_view->waits, 0);
        ASSERT_NE(gSeriesFileList, nullptr);
        EXPECT_EQ(gSeriesFileList->count, 10);
        EXPECT_EQ(m_tree->GetFirstShownPath(), "..\\DICOM\\S1\\IM" + std::to_string(c.files[0] + 1));
    }
}

TEST_F(SeriesLoading, TheSeriesOnScreenIsShownAgainFromTheCacheWithoutReading) {
    SelectSeries(1);
    WaitForPrefetch();
    EXPECT_EQ(FakeReads::reads.load(), 10);
    SelectImage(1, 7);
    EXPECT_EQ(m_view->Files(), (std::vector<int>{6, 7, 8, 9}));
    SelectSeries(1);
    EXPECT_EQ(m_view->Files(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(CaretPosition(), 4);
    EXPECT_EQ(FakeReads::reads.load(), 10);
}

// The selection moves as the tree's next and previous page moves do; the first free viewport then shows
// the first image of the wanted page.
TEST_F(SeriesLoading, PagingThroughTheSeries) {
    enum Move { Next, Previous, Click };
    struct Case {
        int viewports;
        std::vector<int> pins;
        std::vector<std::pair<Move, int>> moves; // a click names its image
        std::vector<int> firstShown;             // after each move, the first free viewport's image
    };
    const Case cases[] = {
        {3,
         {},
         {{Next, 0}, {Next, 0}, {Next, 0}, {Previous, 0}, {Previous, 0}, {Previous, 0}},
         {4, 7, 10, 7, 4, 1}},
        {1, {}, {{Next, 0}, {Next, 0}, {Previous, 0}, {Previous, 0}, {Previous, 0}}, {2, 3, 2, 1, 1}},
        {4, {1, 2}, {{Next, 0}, {Next, 0}, {Previous, 0}, {Previous, 0}}, {3, 5, 3, 1}},
        {4, {}, {{Click, 5}, {Click, 3}, {Next, 0}, {Click, 10}}, {5, 1, 5, 10}},
        {1, {}, {{Click, 1}, {Click, 2}, {Previous, 0}}, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        Fresh(c.viewports);
        for (int pin : c.pins)
            m_view->Pin(pin);
        SelectSeries(1);
        int free = 0;
        while (m_view->viewports.at(free).pinned)
            ++free;
        std::vector<int> firstShown;
        for (auto [move, image] : c.moves) {
            if (move == Next)
                m_tree->SelectNextImage();
            else if (move == Previous)
                m_tree->SelectPreviousImage();
            else {
                m_tree->SetClickFlag(1);
                m_tree->SelectNthImage(SeriesItem(1), image, 0);
            }
            uitest::PumpPending();
            firstShown.push_back(m_view->viewports[free].file + 1);
        }
        EXPECT_EQ(firstShown, c.firstShown) << c.viewports << " viewports, " << c.pins.size() << " pinned";
    }
}

TEST_F(SeriesLoading, NonDicomSeriesIsShownByPathWithoutCacheOrPrefetch) {
    SelectSeries(3);
    EXPECT_EQ(m_view->filesShown, 3);
    EXPECT_EQ(m_view->shown, 0);
    EXPECT_EQ(m_view->Files(), (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(gNonDicomMode, 1);
    EXPECT_EQ(gSeriesDatasetCache, nullptr);
    EXPECT_FALSE(gThreadReader->IsRunning());
    EXPECT_EQ(FakeReads::reads.load(), 0);
    EXPECT_EQ(m_view->densityResets, 1); // viewport 0 has the focus
}

// A file that cannot be read does not stop the series: its viewport stands for it and says why (the fake
// disc has no files, so the diagnosis is "missing"), the others show their images, and the file is read again
// when it comes back on screen.
TEST_F(SeriesLoading, FileThatCannotBeReadIsSaidInItsViewportAndTheOthersAreShown) {
    const int missing = static_cast<int>(ImageFault::kMissing);
    for (const char* failing : {"..\\DICOM\\S1\\IM2", "..\\DICOM\\S1\\IM1"}) {
        SCOPED_TRACE(failing);
        Fresh(4);
        {
            std::lock_guard<std::mutex> hold(FakeReads::lock);
            FakeReads::failing.insert(failing);
        }
        SelectSeries(1);
        ASSERT_NE(gSeriesFileList, nullptr);
        ASSERT_NE(gSeriesDatasetCache, nullptr);
        EXPECT_EQ(m_view->Files(), (std::vector<int>{0, 1, 2, 3}));
        const int bad = failing[std::strlen(failing) - 1] - '1';
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(m_view->viewports[j].fault, j == bad ? missing : 0) << "viewport " << j;
            EXPECT_EQ(m_view->viewports[j].data == nullptr, j == bad) << "viewport " << j;
        }
        EXPECT_EQ(m_view->viewports[bad].path, failing);
        EXPECT_EQ(gSeriesFileList->loaded[bad], 0);
        EXPECT_EQ(m_view->waits, 0);
        EXPECT_EQ(CaretPosition(), 4);
        EXPECT_EQ(m_tree->GetFirstShownPath(), "..\\DICOM\\S1\\IM1");
        // The prefetch reads every other file ahead, passing the one that failed without reading it again.
        WaitForPrefetch();
        for (int i = 0; i < gSeriesFileList->count; ++i)
            EXPECT_EQ(gSeriesFileList->loaded[i], i != bad) << "file " << i;
        EXPECT_EQ(FakeReads::reads, gSeriesFileList->count);

        // Readable again: shown when it comes back on screen.
        gThreadReader->Stop(1);
        FakeReads::Reset();
        SelectSeries(1);
        EXPECT_EQ(m_view->Files(), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(m_view->viewports[bad].fault, 0);
        EXPECT_NE(m_view->viewports[bad].data, nullptr);
        WaitForPrefetch();
    }
}

// A series whose records are no images opens to a viewport that says so and names the series (the others
// cleared, the frame in the viewer layout); the log says so too. Nothing is read, nothing prefetched.
TEST_F(SeriesLoading, ASeriesWithoutImagesSaysSoInItsFirstFreeViewport) {
    LogCapture log;
    SelectSeries(1);
    gThreadReader->Stop(1);
    m_frame.viewerLayout = 0;
    FakeReads::reads = 0;
    SelectSeries(4);
    EXPECT_EQ(m_view->withoutImage, 1);
    EXPECT_EQ(m_view->viewports[0].path, "Serie n\xB0 - 4");
    EXPECT_EQ(m_view->Files(), (std::vector<int>{-1, -1, -1, -1}));
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(m_view->viewports[j].data, nullptr) << "viewport " << j;
    EXPECT_EQ(m_frame.viewerLayout, 1);
    EXPECT_EQ(FakeReads::reads, 0);
    EXPECT_FALSE(gThreadReader->IsRunning());
    EXPECT_TRUE(
        log.Contains("CListTree :: ReadDataAndPixelFromFile :: the series 1.2.3.4 holds no image record"));
}

// Under the address sanitizer: a pinned image survives the change of series and is freed exactly once.
TEST_F(SeriesLoading, PinnedViewportKeepsItsImageAcrossSeriesAndUnloadFreesIt) {
    SelectSeries(1);
    gThreadReader->Stop(1);
    m_view->Pin(1);
    DcmData* pinned = m_view->viewports[1].data;
    ASSERT_NE(pinned, nullptr);
    SelectSeries(2);
    EXPECT_EQ(m_view->viewports[1].data, pinned);
    EXPECT_EQ(m_view->viewports[1].file, 1);
    EXPECT_EQ(m_view->viewports[1].controlStat, 0); // the control owns it now
    EXPECT_EQ(m_view->Files(), (std::vector<int>{0, 1, 1, 2}));
    pinned->DeleteAllElts(); // still alive
    SelectSeries(1);         // and again: the control keeps it
    EXPECT_EQ(m_view->viewports[1].data, pinned);
    m_tree->UnloadSeries();
    EXPECT_EQ(m_view->viewports[1].data, nullptr);
    EXPECT_EQ(m_view->viewports[1].pinned, 0);
    EXPECT_EQ(m_view->viewports[1].controlStat, 1);
}

TEST_F(SeriesLoading, RelinkFindsTheFilesAfterTheTreeIsRebuilt) {
    SelectSeries(1);
    m_tree->BuildStudyTree();
    m_tree->RelinkFileItems();
    ASSERT_NE(gSeriesFileList, nullptr);
    for (int i = 0; i < gSeriesFileList->count; ++i)
        EXPECT_EQ(gSeriesFileList->items[i], m_tree->FindItemOfPath(gSeriesFileList->paths[i])) << i;
    EXPECT_NE(gSeriesFileList->items[0], nullptr);
    m_tree->BuildPatientTree();
}

// The real read on the sample disc: the 30-slice CT series read through the viewer's one load.
TEST(SeriesLoadingOnDisc, CtSeriesIsReadIntoTheCacheAndShown) {
    cDCMDir dir;
    gDicomDirPatients = dir.LoadDicomDir(GALDRIC_DISC_DIR);
    ASSERT_NE(gDicomDirPatients, nullptr);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(GALDRIC_DISC_DIR) / "PELLIX");
    FakeSeriesView view(4);
    FakeSeriesView* viewPtr = &view;
    LoaderFrame frame(viewPtr);
    gBrowserFrame = &frame;
    auto* window = new CFrameWnd;
    ASSERT_TRUE(window->Create(nullptr, "tree", WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 700)));
    auto* tree = new CListTree;
    ASSERT_TRUE(
        tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 300, 660), window, 900, nullptr));
    const DirSeriesRecord* ct = nullptr;
    const DirPatientRecord* patient = nullptr;
    const DirStudyRecord* study = nullptr;
    for (const DirPatientRecord* p = gDicomDirPatients; p; p = p->next)
        for (const DirStudyRecord* s = p->firstStudy; s; s = s->next)
            for (const DirSeriesRecord* e = s->firstSeries; e; e = e->next)
                if (browser::CountImages(*e) == 30)
                    ct = e, patient = p, study = s;
    ASSERT_NE(ct, nullptr);
    gSeriesView = &view;
    tree->SetKeys(patient->name, patient->patientId, study->studyInstanceUid, ct->seriesNumber,
                  ct->seriesInstanceUid);
    tree->LoadByKeys(2, 1);
    uitest::PumpPending();
    gThreadReader->Stop(1);
    EXPECT_EQ(view.Files(), (std::vector<int>{0, 1, 2, 3}));
    for (int j = 0; j < 4; ++j) {
        DcmData* data = view.viewports[j].data;
        ASSERT_NE(data, nullptr) << j;
        EXPECT_TRUE(data->IsCTImage());
        EXPECT_STREQ(data->m_filePath, gSeriesFileList->paths[j].c_str());
    }
    tree->UnloadSeries();
    window->DestroyWindow();
    uitest::PumpPending();
    gSeriesView = nullptr;
    gBrowserFrame = nullptr;
    gDicomDirPatients = nullptr;
    std::filesystem::current_path(before);
}

// A selection made while a synchronisation pass runs waits for the pass, serving the calls the pass makes
// to this thread's windows meanwhile (a pass calls the controls, which live on this thread).
class SelectionDuringSync : public SeriesLoading {};

TEST_F(SelectionDuringSync, PassCallsAreServedWhileTheSelectionWaits) {
    m_frame.syncRunning = 1;
    std::thread pass([this] {
        ::SendMessageA(m_tree->m_hWnd, WM_NULL, 0, 0);
        m_frame.passCallServed = true;
        m_frame.syncRunning = 0;
    });
    SelectSeries(1);
    uitest::PumpUntil([this] { return m_frame.passCallServed.load(); }); // never join a blocked sender
    pass.join();
    EXPECT_TRUE(m_frame.passCallsServedFirst);
    EXPECT_EQ(m_view->Files(), (std::vector<int>{0, 1, 2, 3}));
}

// The automatic cine steps one viewport through the series on the tree's thread while the prefetch fills
// the cache; the series changes under both (run under the thread sanitizer).
class CineAndPrefetch : public SeriesLoading {
protected:
    void TearDown() override {
        StopCine();
        SeriesLoading::TearDown();
        gCineSpeed = 50;
    }
    void StartCine(int direction) {
        gCinePlayer = new CThreadPlayer(m_tree->m_hWnd, direction);
        ASSERT_TRUE(gCinePlayer->Start());
        ASSERT_TRUE(gCinePlayer->Start()); // no second worker
    }
    void StopCine() {
        if (!gCinePlayer)
            return;
        gCinePlayer->Stop();
        delete gCinePlayer;
        gCinePlayer = nullptr;
    }
    // The images viewport 0 shows, one entry per change, until `until` holds: from the view's history, so
    // a loaded machine that runs two cine steps in one pass of the loop loses neither.
    std::vector<int> Watch(const std::function<bool(const std::vector<int>&)>& until) {
        std::vector<int> seen{m_view->viewports[0].file + 1};
        size_t next = m_view->history.size();
        uitest::PumpUntil([&] {
            for (; next < m_view->history.size(); ++next) {
                const auto [viewport, file] = m_view->history[next];
                if (viewport == 0 && seen.back() != file + 1) {
                    seen.push_back(file + 1);
                    if (until(seen))
                        return true;
                }
            }
            return until(seen);
        });
        return seen;
    }
};

TEST_F(CineAndPrefetch, ForwardWrapsToTheFirstImageBackwardToTheLast) {
    gCineSpeed = 100;
    for (int direction : {0, 1}) {
        Fresh(1);
        SelectSeries(1);
        SelectImage(1, direction == 0 ? 8 : 3);
        StartCine(direction);
        const std::vector<int> seen = Watch([](const std::vector<int>& s) { return s.size() >= 6; });
        StopCine();
        const std::vector<int> expected =
            direction == 0 ? std::vector<int>{8, 9, 10, 1, 2, 3} : std::vector<int>{3, 2, 1, 10, 9, 8};
        EXPECT_EQ(seen, expected) << "direction " << direction;
    }
}

TEST_F(CineAndPrefetch, SeriesChangesWhileCineAndPrefetchRun) {
    gCineSpeed = 100;
    Fresh(1);
    for (int round = 0; round < 3; ++round) {
        SelectSeries(1);
        StartCine(0);
        Watch([](const std::vector<int>& s) { return s.size() >= 4; });
        SelectSeries(2); // the loader stops the prefetch and frees the cache under the running cine
        const std::vector<int> seen = Watch([](const std::vector<int>& s) {
            return std::count(s.begin(), s.end(), 1) >= 2; // through the 5 images and round again
        });
        for (int file : seen)
            EXPECT_LE(file, 5);
        StopCine();
        ASSERT_NE(gSeriesDatasetCache, nullptr);
        for (int j = 0; j < 1; ++j)
            EXPECT_EQ(m_view->viewports[j].data, gSeriesDatasetCache->slots[m_view->viewports[j].file]);
    }
}

// Paging while the prefetch is inside the read of a file, held there by the gate.
class PagingDuringPrefetch : public SeriesLoading {
protected:
    void SetUp() override {
        SeriesLoading::SetUp();
        m_tree->SetFileReader(GatedReads::Read);
    }
    void TearDown() override {
        GatedReads::Open();
        SeriesLoading::TearDown();
    }
    static std::string Path(int image) { return "..\\DICOM\\S1\\IM" + std::to_string(image); }
};

// A page of files already read shows at once, and a page of files not read yet is read by the page itself,
// while the prefetch is still inside the read of another file; no file is read twice.
TEST_F(PagingDuringPrefetch, PagesShowWhileThePrefetchReadsAnotherFile) {
    enum Move { Next, Click9 };
    const struct {
        int gated; // the image whose read the prefetch is held in
        Move move;
        std::vector<int> files;
    } cases[] = {{10, Next, {4, 5, 6, 7}}, {5, Click9, {8, 9, -1, -1}}};
    for (const auto& c : cases) {
        Fresh(4);
        GatedReads::Close(Path(c.gated));
        SelectSeries(1);
        GatedReads::WaitInRead();
        if (c.move == Next) {
            m_tree->SelectNextImage();
        } else {
            m_tree->SetClickFlag(1);
            m_tree->SelectNthImage(SeriesItem(1), 9, 0);
        }
        uitest::PumpPending();
        EXPECT_TRUE(GatedReads::IsClosed()) << "the page waited for the prefetch's read of image " << c.gated;
        EXPECT_EQ(m_view->Files(), c.files) << "held in image " << c.gated;
        for (const FakeSeriesView::Viewport& v : m_view->viewports) {
            if (v.file >= 0) {
                EXPECT_NE(v.data, nullptr) << "file " << v.file;
            }
        }
        GatedReads::Open();
        WaitForPrefetch();
        for (int image = 1; image <= 10; ++image)
            EXPECT_EQ(GatedReads::ReadsOf(Path(image)), 1) << "image " << image;
    }
}

// A page that needs the very file the prefetch is reading waits for that read and shows its dataset.
TEST_F(PagingDuringPrefetch, PageWaitsForTheFileThePrefetchReadsAndShowsItsDataset) {
    GatedReads::Close(Path(5));
    SelectSeries(1);
    GatedReads::WaitInRead();
    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        GatedReads::Open();
    });
    m_tree->SelectNextImage();
    uitest::PumpPending();
    opener.join();
    EXPECT_EQ(m_view->Files(), (std::vector<int>{4, 5, 6, 7}));
    WaitForPrefetch();
    EXPECT_EQ(GatedReads::ReadsOf(Path(5)), 1);
    EXPECT_EQ(m_view->viewports[0].data, gSeriesDatasetCache->slots[4]);
}

// A Down step whose first file the prefetch is reading reads the page's other files while that read goes
// on, and waits only for it; the viewports show the files in order, the last one kept as the last shown.
TEST_F(PagingDuringPrefetch, PageReadsItsOtherFilesWhileThePrefetchReadsItsFirst) {
    GatedReads::Close(Path(5));
    SelectSeries(1);
    GatedReads::WaitInRead();
    const auto othersRead = [] {
        std::lock_guard<std::mutex> hold(GatedReads::lock);
        return GatedReads::readsOf[Path(6)] && GatedReads::readsOf[Path(7)] && GatedReads::readsOf[Path(8)];
    };
    // The gate opens once the page has read images 6 to 8, or after a time no page waits.
    std::atomic<bool> readMeanwhile{false};
    std::thread opener([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!othersRead() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        readMeanwhile.store(othersRead());
        GatedReads::Open();
    });
    uitest::KeyClick(m_tree->m_hWnd, VK_DOWN);
    uitest::PumpPending();
    opener.join();
    EXPECT_TRUE(readMeanwhile.load()) << "the page waited for image 5 before reading the others";
    EXPECT_EQ(m_view->Files(), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(m_view->lastShownFile, 7);
    WaitForPrefetch();
    for (int image = 1; image <= 10; ++image)
        EXPECT_EQ(GatedReads::ReadsOf(Path(image)), 1) << "image " << image;
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(m_view->viewports[j].data, gSeriesDatasetCache->slots[4 + j]) << "viewport " << j;
}

} // namespace
} // namespace browsertest
