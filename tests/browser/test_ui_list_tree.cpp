// The series tree on a small record tree of its own: what a load by keys inserts and selects, the
// navigation through a series as tables, selections suppressed or swallowed, the two layouts rebuilt
// around the caret, and items deleted by the tree's commands.
#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/ui/resource_module.h"
#include "tests/browser/BrowserFixture.h"
#include "tests/dicomlib/LogCapture.h"

namespace browsertest {
namespace {

// Two patients; the first has a study with series numbered 1 (30 images), 2 (3) and 10 (2), and a
// second study of one series.
class Records {
public:
    Records() {
        DirPatientRecord* doe = Patient("DOE JOHN ");
        DirStudyRecord* head = Study(doe, "1.2.3", "20240115", "Head");
        Series(head, "1", "1.2.3.1", 30);
        Series(head, "2", "1.2.3.2", 3);
        Series(head, "10", "1.2.3.10", 2);
        Series(Study(doe, "1.2.4", "20240116", "Neck"), "1", "1.2.4.1", 4);
        Series(Study(Patient("ROE RICHARD"), "1.2.5", "20240117", "Chest"), "1", "1.2.5.1", 1);
    }
    DirPatientRecord* Head() { return m_patients.front().get(); }
    // A patient MANY SERIES with one study 9.9 of `count` series of two images, numbered in record order
    // 1, 2, 3... except the last, which repeats number 7; their series numbers in record order.
    std::vector<std::string> ManySeries(int count) {
        DirStudyRecord* study = Study(Patient("MANY SERIES"), "9.9", "20240118", "Many");
        std::vector<std::string> numbers;
        for (int i = 1; i <= count; ++i) {
            numbers.push_back(std::to_string(i < count ? i : 7));
            Series(study, numbers.back().c_str(), ("9.9." + std::to_string(i)).c_str(), 2);
        }
        return numbers;
    }

private:
    template <class T> static void Append(T*& first, T* added) {
        T** at = &first;
        while (*at)
            at = &(*at)->next;
        *at = added;
    }
    DirPatientRecord* Patient(const char* name) {
        m_patients.push_back(std::make_unique<DirPatientRecord>());
        DirPatientRecord* p = m_patients.back().get();
        p->name = name;
        if (m_patients.size() > 1)
            m_patients[m_patients.size() - 2]->next = p;
        return p;
    }
    DirStudyRecord* Study(DirPatientRecord* p, const char* uid, const char* date, const char* description) {
        m_studies.push_back(std::make_unique<DirStudyRecord>());
        DirStudyRecord* s = m_studies.back().get();
        s->studyInstanceUid = uid;
        s->studyDate = date;
        s->studyDescription = description;
        Append(p->firstStudy, s);
        return s;
    }
    void Series(DirStudyRecord* s, const char* number, const char* uid, int images) {
        m_series.push_back(std::make_unique<DirSeriesRecord>());
        DirSeriesRecord* e = m_series.back().get();
        e->seriesNumber = number;
        e->seriesInstanceUid = uid;
        Append(s->firstSeries, e);
        for (int i = 1; i <= images; ++i) {
            m_images.push_back(std::make_unique<DirImageRecord>());
            DirImageRecord* image = m_images.back().get();
            image->instanceNumber = std::to_string(i);
            image->referencedFileId = std::string("DICOM\\") + uid + "\\IM" + std::to_string(i);
            Append(e->firstImage, image);
        }
    }
    std::vector<std::unique_ptr<DirPatientRecord>> m_patients;
    std::vector<std::unique_ptr<DirStudyRecord>> m_studies;
    std::vector<std::unique_ptr<DirSeriesRecord>> m_series;
    std::vector<std::unique_ptr<DirImageRecord>> m_images;
};

class SeriesTree : public ::testing::Test {
protected:
    void SetUp() override {
        gDicomDirPatients = m_records.Head();
        gBrowserFrame = &m_frame;
        m_window = new CFrameWnd;
        ASSERT_TRUE(
            m_window->Create(nullptr, "tree", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 320, 700)));
        m_tree = new CListTree;
        ASSERT_TRUE(m_tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW | TVS_HASLINES | TVS_HASBUTTONS,
                                   CRect(0, 0, 300, 660), m_window, 900, nullptr));
        uitest::PumpPending();
    }
    void TearDown() override {
        if (::IsWindow(m_window->m_hWnd))
            m_window->DestroyWindow();
        uitest::PumpPending();
        gBrowserFrame = nullptr;
        gDicomDirPatients = nullptr;
        gUiLanguage = 1;
        CListTree::SetTreeMode(1);
    }

    CTreeCtrl& Tree() { return m_tree->GetTreeCtrl(); }
    std::string Text(HTREEITEM item) { return item ? Tree().GetItemText(item).GetString() : "(none)"; }
    std::string Caret() { return Text(Tree().GetSelectedItem()); }

    void Load(int level, const char* name, const char* study = "", const char* series = "") {
        m_tree->SetKeys(name, "", study, "", series);
        m_tree->LoadByKeys(level, 1);
        uitest::PumpPending();
    }
    // The item of a series of the first study of the first patient by its text.
    HTREEITEM SeriesItem(const std::string& text) {
        for (HTREEITEM p = Tree().GetRootItem(); p; p = Tree().GetNextSiblingItem(p))
            for (HTREEITEM s = m_tree->GetLevel(p) == kLevelStudy ? p : Tree().GetChildItem(p); s;
                 s = Tree().GetNextSiblingItem(s))
                for (HTREEITEM e = Tree().GetChildItem(s); e; e = Tree().GetNextSiblingItem(e))
                    if (Text(e) == text)
                        return e;
        return nullptr;
    }
    std::vector<std::string> Children(HTREEITEM parent) {
        std::vector<std::string> texts;
        for (HTREEITEM c = Tree().GetChildItem(parent); c; c = Tree().GetNextSiblingItem(c))
            texts.push_back(Text(c));
        return texts;
    }

    Records m_records;
    RecordingFrame m_frame;
    CFrameWnd* m_window = nullptr;
    CListTree* m_tree = nullptr;
};

TEST_F(SeriesTree, ASeriesLoadShowsItsPatientStudyAndEverySeriesInTextOrder) {
    Load(2, "DOE JOHN", "1.2.3", "1.2.3.10");
    // A study or series load names its patient by the list's key.
    HTREEITEM patient = Tree().GetRootItem();
    EXPECT_EQ(Text(patient), "DOE JOHN");
    EXPECT_EQ(Tree().GetNextSiblingItem(patient), nullptr);
    EXPECT_EQ(Children(patient), std::vector<std::string>{"20240115 - (Head)"});
    HTREEITEM study = Tree().GetChildItem(patient);
    EXPECT_EQ(Children(study),
              (std::vector<std::string>{"Serie n\xB0 - 1", "Serie n\xB0 - 10", "Serie n\xB0 - 2"}));
    EXPECT_EQ(Caret(), "Serie n\xB0 - 10");
    EXPECT_EQ(Children(SeriesItem("Serie n\xB0 - 10")),
              (std::vector<std::string>{"Image n\xB0 - 1", "Image n\xB0 - 2"}));
    ASSERT_EQ(m_frame.loaded.size(), 1u);
    EXPECT_EQ(m_frame.loaded[0], Tree().GetSelectedItem());
    HTREEITEM third = Tree().GetChildItem(SeriesItem("Serie n\xB0 - 2"));
    for (int i = 1; i < 3 && third; ++i)
        third = Tree().GetNextSiblingItem(third);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(m_tree->FindItemOfPath("..\\DICOM\\1.2.3.2\\IM3"), third);
    EXPECT_EQ(m_tree->FindItemOfPath("..\\DICOM\\1.2.3.2\\im3"), nullptr);
    uitest::GrabToPng(m_window->m_hWnd, "series_tree_hierarchical");
}

TEST_F(SeriesTree, LoadsFindTheirRecordsWithBlanksAtBothEndsIgnoredAndExactCase) {
    const struct {
        int level;
        const char* name;
        const char* study;
        const char* series;
        const char* caret;
    } cases[] = {
        {0, "DOE JOHN    ", "", "", "DOE JOHN "},
        {0, "doe john", "", "", "(none)"},
        {1, "DOE JOHN", " 1.2.4 ", "", "20240116 - (Neck)"},
        {1, "DOE JOHN", "1.2.5", "", "(none)"}, // another patient's study
        {2, "ROE RICHARD", "1.2.5", "1.2.5.1", "Serie n\xB0 - 1"},
        {2, "ROE RICHARD", "1.2.5", "1.2.5.9", "(none)"},
    };
    for (const auto& c : cases) {
        m_tree->ClearTree();
        m_frame.loaded.clear();
        Load(c.level, c.name, c.study, c.series);
        EXPECT_EQ(Caret(), c.caret) << c.name << " / " << c.study;
        EXPECT_EQ(m_frame.loaded.size(), std::string(c.caret) == "(none)" ? 0u : 1u) << c.name;
    }
}

TEST_F(SeriesTree, NavigatesThroughASeries) {
    enum Op { Next, Previous, First, Last };
    struct Case {
        int viewports, pinned;
        int from; // image number, 0 for the series item itself
        Op op;
        int to;
        int answer; // -1 when the move answers nothing
    };
    const Case cases[] = {
        {1, 0, 1, Next, 2, 1},     {1, 0, 30, Next, 30, 0},   {1, 0, 0, Next, 2, 1},
        {3, 0, 9, Previous, 4, 1}, {3, 0, 2, Previous, 1, 0}, {1, 0, 1, Previous, 1, 0},
        {4, 2, 9, Previous, 6, 1}, {1, 0, 12, First, 1, -1},  {1, 0, 12, Last, 30, -1},
        {1, 0, 0, Last, 30, -1},   {1, 0, 0, First, 1, -1},
    };
    Load(2, "DOE JOHN", "1.2.3", "1.2.3.1");
    HTREEITEM series = SeriesItem("Serie n\xB0 - 1");
    ASSERT_NE(series, nullptr);
    for (const Case& c : cases) {
        m_frame.viewports = c.viewports;
        m_frame.pinned = c.pinned;
        if (c.from == 0)
            Tree().SelectItem(series);
        else
            m_tree->SelectNthImage(series, c.from, 1);
        m_frame.loaded.clear();
        int answer = -1;
        switch (c.op) {
        case Next:
            answer = m_tree->SelectNextImage();
            break;
        case Previous:
            answer = m_tree->SelectPreviousImage();
            break;
        case First:
            m_tree->SelectFirstImage();
            break;
        case Last:
            m_tree->SelectLastImage();
            break;
        }
        const std::string expected = "Image n\xB0 - " + std::to_string(c.to);
        EXPECT_EQ(Caret(), expected) << "from " << c.from << " op " << c.op;
        EXPECT_EQ(answer, c.answer) << "from " << c.from << " op " << c.op;
        // A move that selects another item has it loaded.
        const bool moved = c.from != c.to;
        EXPECT_EQ(m_frame.loaded.size(), moved ? 1u : 0u) << "from " << c.from << " op " << c.op;
    }
}

// Page Down and Page Up in the tree move through the series a page of rows at a time, and each move loads
// the image it lands on, as the arrows do.
TEST_F(SeriesTree, PageKeysMoveThroughTheSeriesAndLoad) {
    Load(2, "DOE JOHN", "1.2.3", "1.2.3.1");
    HTREEITEM series = SeriesItem("Serie n\xB0 - 1");
    ASSERT_NE(series, nullptr);
    // A short pane, so a page is fewer rows than the series has images.
    m_tree->MoveWindow(0, 0, 300, 140);
    m_tree->SelectNthImage(series, 2, 1);
    uitest::PumpPending();
    RECT row{}, client{};
    ASSERT_TRUE(Tree().GetItemRect(Tree().GetRootItem(), &row, FALSE));
    m_tree->GetClientRect(&client);
    Tree().EnsureVisible(Tree().GetRootItem());
    ASSERT_TRUE(Tree().GetItemRect(Tree().GetRootItem(), &row, FALSE));
    const int page = (client.bottom - 2 * row.top) / (row.bottom - row.top);
    ASSERT_GE(page, 3);
    ASSERT_LT(2 + 2 * page, 30);

    // A click on the caret's own row gives the tree the keys.
    RECT caret{};
    ASSERT_TRUE(Tree().GetItemRect(Tree().GetSelectedItem(), &caret, TRUE));
    uitest::MouseClick(m_tree->m_hWnd, POINT{caret.left + 4, (caret.top + caret.bottom) / 2});
    uitest::PumpPending();
    ASSERT_EQ(Caret(), "Image n\xB0 - 2");
    m_frame.loaded.clear();
    uitest::KeyClick(m_tree->m_hWnd, VK_NEXT);
    uitest::PumpPending();
    EXPECT_EQ(Caret(), "Image n\xB0 - " + std::to_string(2 + page));
    uitest::KeyClick(m_tree->m_hWnd, VK_NEXT);
    uitest::PumpPending();
    EXPECT_EQ(Caret(), "Image n\xB0 - " + std::to_string(2 + 2 * page));
    uitest::KeyClick(m_tree->m_hWnd, VK_PRIOR);
    uitest::PumpPending();
    EXPECT_EQ(Caret(), "Image n\xB0 - " + std::to_string(2 + page));
    ASSERT_EQ(m_frame.loaded.size(), 3u);
    EXPECT_EQ(m_frame.loaded.back(), Tree().GetSelectedItem());
    // From the second image a page up passes the first and the series to the study's row.
    m_tree->SelectNthImage(series, 2, 1);
    uitest::KeyClick(m_tree->m_hWnd, VK_PRIOR);
    uitest::PumpPending();
    EXPECT_EQ(Caret(), page >= 4 ? "DOE JOHN" : "20240115 - (Head)");
}

TEST_F(SeriesTree, NthImageSelectionIsSuppressedWhenAskedAndFallsBackToTheLast) {
    Load(2, "DOE JOHN", "1.2.3", "1.2.3.2");
    HTREEITEM series = SeriesItem("Serie n\xB0 - 2");
    m_frame.loaded.clear();
    EXPECT_EQ(m_tree->SelectNthImage(series, 2, 1), 1);
    EXPECT_EQ(Caret(), "Image n\xB0 - 2");
    EXPECT_TRUE(m_frame.loaded.empty());
    EXPECT_EQ(m_tree->SelectNthImage(series, 7, 0), 0);
    EXPECT_EQ(Caret(), "Image n\xB0 - 3");
    EXPECT_EQ(m_frame.loaded.size(), 1u);
    EXPECT_EQ(m_tree->SelectNthImage(series, 0, 0), 0);
    EXPECT_EQ(m_tree->SelectNthImage(nullptr, 1, 0), 0);
    EXPECT_EQ(Caret(), "Image n\xB0 - 3");
    // A grown grid shows the image at the viewport count of the caret's series.
    Tree().SelectItem(series);
    m_frame.viewports = 2;
    m_frame.loaded.clear();
    m_tree->SelectImageAtCount();
    EXPECT_EQ(Caret(), "Image n\xB0 - 2");
    EXPECT_TRUE(m_frame.loaded.empty());
}

TEST_F(SeriesTree, ClicksSelectAndLoadUnlessEveryViewportIsPinned) {
    Load(2, "DOE JOHN", "1.2.3", "1.2.3.2");
    HTREEITEM image = Tree().GetChildItem(SeriesItem("Serie n\xB0 - 2"));
    Tree().Expand(SeriesItem("Serie n\xB0 - 2"), TVE_EXPAND);
    uitest::PumpPending();
    RECT r{};
    ASSERT_TRUE(Tree().GetItemRect(image, &r, TRUE));
    const POINT at{r.left + 4, (r.top + r.bottom) / 2};
    m_frame.loaded.clear();
    m_frame.pinned = 1;
    uitest::MouseClick(m_tree->m_hWnd, at);
    uitest::PumpPending();
    EXPECT_EQ(Caret(), "Serie n\xB0 - 2");
    EXPECT_TRUE(m_frame.loaded.empty());
    m_tree->SetKeys("ROE RICHARD", "", "", "", "");
    m_tree->LoadByKeys(0, 1); // nowhere to show it
    EXPECT_EQ(Text(Tree().GetRootItem()), "DOE JOHN");

    m_frame.pinned = 0;
    uitest::MouseClick(m_tree->m_hWnd, at);
    uitest::PumpPending();
    EXPECT_EQ(Caret(), "Image n\xB0 - 1");
    ASSERT_EQ(m_frame.loaded.size(), 1u);
    EXPECT_EQ(m_frame.loaded[0], image);
    EXPECT_EQ(m_tree->GetClickFlag(), 1);
    // The image shown in viewport 0 wears the mark, and gives it up when another is shown.
    int shown = 0, selected = 0;
    Tree().GetItemImage(image, shown, selected);
    EXPECT_EQ(shown, 4);
    m_tree->SelectNextImage();
    Tree().GetItemImage(image, shown, selected);
    EXPECT_EQ(shown, 2);
}

TEST_F(SeriesTree, RebuildsInEitherLayoutAroundTheCaret) {
    Load(0, "DOE JOHN");
    m_tree->SelectNthImage(SeriesItem("Serie n\xB0 - 1"), 8, 1);
    m_frame.loaded.clear();
    m_tree->BuildStudyTree();
    // Studies at the root, in node order, each with the patient's name.
    std::vector<std::string> roots;
    for (HTREEITEM r = Tree().GetRootItem(); r; r = Tree().GetNextSiblingItem(r))
        roots.push_back(Text(r));
    EXPECT_EQ(roots, (std::vector<std::string>{"DOE JOHN  - {20240115 - (Head)}",
                                               "DOE JOHN  - {20240116 - (Neck)}"}));
    EXPECT_EQ(Caret(), "Image n\xB0 - 7");
    EXPECT_EQ(Text(Tree().GetParentItem(Tree().GetSelectedItem())), "Serie n\xB0 - 1");
    EXPECT_EQ(m_frame.loaded.size(), 1u);
    uitest::GrabToPng(m_window->m_hWnd, "series_tree_flat");

    m_frame.viewports = 4;
    m_frame.pinned = 1;
    m_tree->BuildPatientTree();
    EXPECT_EQ(Text(Tree().GetRootItem()), "DOE JOHN ");
    EXPECT_EQ(Caret(), "Image n\xB0 - 4"); // 1 + 7 - 4
}

TEST_F(SeriesTree, AStudyLoadedInTheFlatLayoutSitsAtTheRootWithItsPatientsName) {
    CListTree::SetTreeMode(0);
    gUiLanguage = 3;
    Load(1, "ROE RICHARD", "1.2.5");
    HTREEITEM root = Tree().GetRootItem();
    EXPECT_EQ(Text(root), "ROE RICHARD - 20240117 - (Chest)");
    EXPECT_EQ(m_tree->GetLevel(root), kLevelStudy);
    EXPECT_EQ(Children(Tree().GetChildItem(root)), std::vector<std::string>{"Imagen n\xB0 - 1"});
}

TEST_F(SeriesTree, TheTreesCommandsDeleteAStudyAndClearEverything) {
    Load(0, "DOE JOHN");
    HTREEITEM patient = Tree().GetRootItem();
    ASSERT_EQ(Children(patient).size(), 2u);
    m_tree->SelectNthImage(SeriesItem("Serie n\xB0 - 2"), 1, 1);
    ::SendMessageA(m_tree->m_hWnd, WM_COMMAND, 32774, 0);
    EXPECT_EQ(Children(Tree().GetRootItem()), std::vector<std::string>{"20240116 - (Neck)"});
    ASSERT_EQ(m_tree->GetNodes().size(), 1u);
    EXPECT_EQ(m_tree->GetNodes()[0]->studies.size(), 1u);
    // The last study takes its patient with it.
    Tree().SelectItem(Tree().GetChildItem(Tree().GetRootItem()));
    ::SendMessageA(m_tree->m_hWnd, WM_COMMAND, 32774, 0);
    EXPECT_EQ(Tree().GetRootItem(), nullptr);
    EXPECT_TRUE(m_tree->GetNodes().empty());

    Load(0, "ROE RICHARD");
    ::SendMessageA(m_tree->m_hWnd, WM_COMMAND, 32776, 0);
    EXPECT_EQ(Tree().GetCount(), 0u);
    EXPECT_TRUE(m_tree->GetNodes().empty());
    EXPECT_EQ(m_tree->GetCurrentItem(), nullptr);
}

// A study of 1,500 series: the load inserts them all, each under its study in the order one sorted insertion
// after another gives (the texts compared ignoring case, an equal one after those before it), and the tree's
// view lays out its rows once for all of them; a step down the opened series moves the caret without laying
// the rows out again.
TEST_F(SeriesTree, AStudyOfThousandsOfSeriesIsShownOnceInTextOrderAndPagedWithoutRelayout) {
    std::vector<std::string> expected;
    for (const std::string& number : m_records.ManySeries(1500))
        expected.push_back("Serie n\xB0 - " + number);
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    const int showings =
        uitest::ViewShowings(m_tree->m_hWnd, [&] { Load(2, "MANY SERIES", "9.9", "9.9.1"); });
    EXPECT_GE(showings, 1);
    EXPECT_LE(showings, 2);
    const HTREEITEM study = Tree().GetChildItem(Tree().GetRootItem());
    ASSERT_EQ(Text(Tree().GetRootItem()), "MANY SERIES");
    ASSERT_EQ(Text(study), "20240118 - (Many)");
    ASSERT_EQ(Children(study), expected);
    // The two series numbered 7 in record order: the first is 9.9.7, with its images.
    HTREEITEM seventh = SeriesItem("Serie n\xB0 - 7");
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(Text(Tree().GetNextSiblingItem(seventh)), "Serie n\xB0 - 7");
    EXPECT_EQ(Caret(), "Serie n\xB0 - 1");

    m_tree->SelectNthImage(SeriesItem("Serie n\xB0 - 1"), 1, 1);
    uitest::PumpPending();
    ::SetFocus(m_tree->m_hWnd);
    EXPECT_EQ(uitest::ViewShowings(m_tree->m_hWnd, [&] { uitest::KeyClick(m_tree->m_hWnd, VK_DOWN); }), 0);
    EXPECT_EQ(Caret(), "Image n\xB0 - 2");
    uitest::GrabToPng(m_tree->m_hWnd, "tree_many_series");
}

// A tree whose pictures cannot be had is not made, and the log says why; with them it is.
TEST_F(SeriesTree, WithoutItsPicturesTheTreeIsNotCreated) {
    const platform::res::ModuleResources bare{"bare", {}, {}, {}, {}, {}, {}};
    const HINSTANCE without = platform::RegisterResourceModule(&bare);
    ASSERT_NE(without, nullptr);
    const HINSTANCE own = AfxGetResourceHandle();
    LogCapture log;
    AfxSetResourceHandle(without);
    auto* tree = new CListTree; // a failed creation deletes the view, as a destroyed one
    const BOOL made = tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 100, 100), m_window, 901,
                                   nullptr);
    AfxSetResourceHandle(own);
    platform::UnregisterResourceModule(without);
    EXPECT_FALSE(made);
    EXPECT_EQ(::GetDlgItem(m_window->m_hWnd, 901), nullptr);
    EXPECT_TRUE(log.Contains("Cannot create tree image list in CListTree")) << testing::PrintToString(log.Lines());
    EXPECT_NE(Tree().GetImageList(TVSIL_NORMAL), nullptr) << "the fixture's tree, made with its pictures";
}

} // namespace
} // namespace browsertest
