// The study browser's lists on the sample disc, driven through injected clicks and keys: what they show at
// start, sorting by every column, type-ahead, the keys each list hands to the others in both layouts, and
// loading into the series tree by double-click and Enter.
#include <algorithm>

#include "tests/browser/BrowserFixture.h"

namespace browsertest {
namespace {

// Names as the disc stores them: '^' read as a blank, padded to an even length.
const std::string kDoe = "DOE JOHN", kMuller = "M\xDCLLER ANNA ", kRoe = "ROE RICHARD ";

TEST_F(BrowserLists, StartShowsThePatientsWithTheFirstPatientsStudyAndSeries) {
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        const CListCtrl& patients = m_patient[layout]->GetListCtrl();
        EXPECT_EQ(Column(patients, 1), (std::vector<std::string>{kDoe, kMuller, kRoe}));
        EXPECT_EQ(Column(patients, 0), (std::vector<std::string>{"GALD0001", "GALD0002", "GALD0003"}));
        // The disc's patient records carry no birth date or sex: blank cells.
        EXPECT_EQ(Column(patients, 3), (std::vector<std::string>{" ", " ", " "}));
        EXPECT_TRUE(SelectedRows(patients).empty());

        const CListCtrl& studies = m_study[layout]->GetListCtrl();
        EXPECT_EQ(Column(studies, 0), (std::vector<std::string>{"20240115", "20240116"}));
        EXPECT_EQ(Column(studies, 3), (std::vector<std::string>{"CT phantom", "MR phantom"}));
        EXPECT_EQ(Column(studies, 5), (std::vector<std::string>{"3", "2"}));
        EXPECT_EQ(Column(studies, 6), (std::vector<std::string>{" ", " "})); // the hidden column is blank
        EXPECT_EQ(SelectedRows(studies), std::vector<int>{0});

        const CListCtrl& series = m_serie[layout]->GetListCtrl();
        EXPECT_EQ(Column(series, 1), (std::vector<std::string>{"CT", "CT", "CT"}));
        EXPECT_EQ(Column(series, 3), (std::vector<std::string>{"4", "1", "1"}));
        EXPECT_EQ(SelectedRows(series), std::vector<int>{0});

        const CListCtrl& flat = m_root[layout]->GetListCtrl();
        EXPECT_EQ(Column(flat, 1), (std::vector<std::string>{kDoe, kDoe, kMuller, kRoe, kRoe, kRoe}));
        EXPECT_EQ(Column(flat, 5), (std::vector<std::string>{"CT", "MR", "XA", "XA", "CR", "CT"}));
        EXPECT_EQ(Column(flat, 7), (std::vector<std::string>{"3", "2", "5", "3", "2", "3"}));
        EXPECT_EQ(SelectedRows(flat), std::vector<int>{0});
    }
    EXPECT_EQ(m_patient[0]->GetListCtrl().GetColumnWidth(1), 150);
    EXPECT_EQ(m_study[0]->GetListCtrl().GetColumnWidth(6), 0); // the hidden UID column
    uitest::GrabToPng(m_frames[kListLayout]->m_hWnd, "browser_lists_start");
}

TEST_F(BrowserLists, CaptionsFollowTheLanguageForSeriesAndFlatStudies) {
    struct Case {
        int language;
        const char* seriesCount;
        const char* flatName;
    };
    const Case cases[] = {{1, "Nombre d'images", "Nom patient"},
                          {2, "Number of images", "Patient name"},
                          {3, "N\xFAmero de im\xE1genes", "Nombre del paciente"}};
    for (const Case& c : cases) {
        gUiLanguage = c.language;
        auto* series = Make<CListSerie>(m_frames[0], CRect(0, 0, 300, 100), -1);
        auto* flat = Make<CListStudyRoot>(m_frames[0], CRect(0, 100, 300, 200), -1);
        ::SendMessageA(series->m_hWnd, WM_INITIALUPDATE, 0, 0);
        ::SendMessageA(flat->m_hWnd, WM_INITIALUPDATE, 0, 0);
        char caption[64] = {};
        LVCOLUMN column{};
        column.mask = LVCF_TEXT;
        column.pszText = caption;
        column.cchTextMax = sizeof caption;
        ASSERT_TRUE(series->GetListCtrl().GetColumn(3, &column));
        EXPECT_STREQ(caption, c.seriesCount) << c.language;
        ASSERT_TRUE(flat->GetListCtrl().GetColumn(1, &column));
        EXPECT_STREQ(caption, c.flatName) << c.language;
        // The patient captions stay French.
        ASSERT_TRUE(m_patient[0]->GetListCtrl().GetColumn(1, &column));
        EXPECT_STREQ(caption, "Nom patient");
        series->DestroyWindow();
        flat->DestroyWindow();
    }
}

TEST_F(BrowserLists, HeaderClicksSortThePatientsByEachColumn) {
    struct Case {
        int column;
        std::vector<std::string> descending, ascending; // patient IDs after the first and second click
    };
    // The rows keep the order of the previous sort where a column holds equal texts.
    const Case cases[] = {
        {0, {"GALD0003", "GALD0002", "GALD0001"}, {"GALD0001", "GALD0002", "GALD0003"}},
        {1, {"GALD0003", "GALD0002", "GALD0001"}, {"GALD0001", "GALD0002", "GALD0003"}},
        {3, {"GALD0001", "GALD0002", "GALD0003"}, {"GALD0001", "GALD0002", "GALD0003"}},
    };
    CListPatient* list = m_patient[kListLayout];
    for (const Case& c : cases) {
        ClickHeader(list, c.column);
        EXPECT_EQ(Column(list->GetListCtrl(), 0), c.descending) << "column " << c.column;
        EXPECT_EQ(list->GetSortColumn(), c.column);
        EXPECT_EQ(list->GetHeaderBitmap(c.column), 178);
        EXPECT_EQ(list->GetColumnSpecs()[c.column].sortState, 1);
        ClickHeader(list, c.column);
        EXPECT_EQ(Column(list->GetListCtrl(), 0), c.ascending) << "column " << c.column;
        EXPECT_EQ(list->GetHeaderBitmap(c.column), 179);
        EXPECT_EQ(list->GetColumnSpecs()[c.column].sortState, 0);
        for (int other = 0; other < CListPatient::kColumns; ++other) {
            if (other != c.column) {
                EXPECT_EQ(list->GetColumnSpecs()[other].sortState, -1) << other;
            }
        }
    }
    uitest::GrabToPng(list->m_hWnd, "browser_patients_sorted");
}

// The arrow a column's header shows, read from its pixels: the dark ink at the right end of the header item,
// 1 pointing up (its widest row at the bottom), -1 pointing down, 0 none.
int ShownArrow(CListEditView* view, int column) {
    const CListCtrl& list = view->GetListCtrl();
    RECT first{};
    list.GetItemRect(0, &first, LVIR_BOUNDS);
    int left = 0;
    for (int i = 0; i < column; ++i)
        left += list.GetColumnWidth(i);
    const int right = left + list.GetColumnWidth(column);
    const RECT strip{right - 16, 0, right - 1, first.top};
    const std::vector<DWORD> pixels = uitest::GrabPixels(view->m_hWnd, strip);
    const int width = strip.right - strip.left;
    std::vector<int> inked; // per row of the strip
    for (int y = 0; y < strip.bottom; ++y) {
        int count = 0;
        for (int x = 0; x < width; ++x) {
            const DWORD c = pixels[static_cast<std::size_t>(y * width + x)];
            count += c != CLR_INVALID && GetRValue(c) < 140 && GetRValue(c) == GetGValue(c) &&
                     GetGValue(c) == GetBValue(c);
        }
        if (count > 0)
            inked.push_back(count);
    }
    if (inked.size() < 3)
        return 0;
    return inked.back() > inked.front() ? 1 : inked.front() > inked.back() ? -1 : 0;
}

// The sort column's header shows the arrow of its order, and only it: up for ascending, down for
// descending, flipped by each click, gone from a column no longer sorted.
TEST_F(BrowserLists, TheSortedColumnsHeaderShowsTheArrowOfItsOrder) {
    CListPatient* list = m_patient[kListLayout];
    uitest::GrabToPng(list->m_hWnd, "browser_sort_arrow_start");
    EXPECT_EQ(ShownArrow(list, 0), 1) << "column 0 ascending at start";
    EXPECT_EQ(ShownArrow(list, 1), 0);
    ClickHeader(list, 1);
    uitest::GrabToPng(list->m_hWnd, "browser_sort_arrow_descending");
    EXPECT_EQ(ShownArrow(list, 1), -1) << "a first click sorts descending";
    EXPECT_EQ(ShownArrow(list, 0), 0) << "the old sort column loses its arrow";
    ClickHeader(list, 1);
    uitest::GrabToPng(list->m_hWnd, "browser_sort_arrow_ascending");
    EXPECT_EQ(ShownArrow(list, 1), 1) << "the second click flips it";
    ClickHeader(list, 1);
    EXPECT_EQ(ShownArrow(list, 1), -1);
}

// The cells of the sort column are tinted (235, 235, 255) and the others white; the tint follows a header
// click to the column sorted.
TEST_F(BrowserLists, TheSortColumnsCellsAreTinted) {
    CListPatient* list = m_patient[kListLayout];
    const CListCtrl& ctrl = list->GetListCtrl();
    ASSERT_TRUE(SelectedRows(ctrl).empty()) << "a selected row keeps the selection's colours";
    // The share of a cell's pixels (inside its grid lines, text included) that have the colour.
    const auto share = [&](int row, int column, COLORREF colour) {
        RECT cell{};
        ctrl.GetItemRect(row, &cell, LVIR_BOUNDS);
        for (int i = 0; i < column; ++i)
            cell.left += ctrl.GetColumnWidth(i);
        cell.right = cell.left + ctrl.GetColumnWidth(column);
        const RECT inside{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
        const std::vector<DWORD> pixels = uitest::GrabPixels(list->m_hWnd, inside);
        const auto n = std::count(pixels.begin(), pixels.end(), static_cast<DWORD>(colour));
        return pixels.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(pixels.size());
    };
    const COLORREF tint = RGB(235, 235, 255), white = RGB(255, 255, 255);
    uitest::GrabToPng(list->m_hWnd, "browser_sort_column_tint_0");
    for (int row = 0; row < ctrl.GetItemCount(); ++row) {
        EXPECT_GT(share(row, 0, tint), 0.5) << "row " << row << ": column 0 is sorted";
        EXPECT_GT(share(row, 1, white), 0.5) << "row " << row;
    }
    ClickHeader(list, 1);
    uitest::GrabToPng(list->m_hWnd, "browser_sort_column_tint_1");
    const std::vector<int> selected = SelectedRows(ctrl); // the sort selects its first row again
    for (int row = 0; row < ctrl.GetItemCount(); ++row) {
        if (std::count(selected.begin(), selected.end(), row))
            continue;
        EXPECT_GT(share(row, 1, tint), 0.5) << "row " << row << ": column 1 is sorted";
        EXPECT_GT(share(row, 0, white), 0.5) << "row " << row;
    }
}

// A person widens a column by dragging the divider at its right end in the header, and narrows it back; a
// column widened stays so when the list is filled again (another patient's studies).
TEST_F(BrowserLists, DraggingAHeaderDividerResizesItsColumn) {
    CListStudy* list = m_study[kListLayout];
    CListCtrl& ctrl = list->GetListCtrl();
    const int column = 0;
    const int before = ctrl.GetColumnWidth(column);
    const POINT middle = HeaderPoint(ctrl, list->GetColumnSpecs(), column);
    const int divider = before;
    const auto drag = [&](int from, int to) {
        uitest::MouseMove(list->m_hWnd, {from, middle.y});
        uitest::MousePress(list->m_hWnd, {from, middle.y});
        for (int step = 1; step <= 4; ++step)
            uitest::MouseMove(list->m_hWnd, {from + (to - from) * step / 4, middle.y}, MK_LBUTTON);
        uitest::MouseRelease(list->m_hWnd, {to, middle.y});
        uitest::PumpPending();
    };
    drag(divider - 1, divider + 39);
    EXPECT_EQ(ctrl.GetColumnWidth(column), before + 40);
    drag(divider + 39, divider - 1);
    EXPECT_EQ(ctrl.GetColumnWidth(column), before);
    drag(divider - 1, divider + 59);
    ClickRow(m_patient[kListLayout], 1);
    ASSERT_EQ(list->GetPatientName(), kMuller) << "the studies are filled again";
    EXPECT_EQ(ctrl.GetColumnWidth(column), before + 60);
}

TEST_F(BrowserLists, HeaderClicksSortTheFlatStudiesByDateAndSeriesCount) {
    struct Case {
        int column;
        std::vector<std::string> descending, ascending; // study dates after the first and second click
    };
    const Case cases[] = {
        {0,
         {"20240307", "20240306", "20240305", "20240220", "20240116", "20240115"},
         {"20240115", "20240116", "20240220", "20240305", "20240306", "20240307"}},
        // 5, the three studies of 3 series, then the two of 2 series in their previous order; and back.
        {7,
         {"20240220", "20240115", "20240305", "20240306", "20240116", "20240307"},
         {"20240116", "20240307", "20240115", "20240305", "20240306", "20240220"}},
    };
    CListStudyRoot* list = m_root[kListLayout];
    for (const Case& c : cases) {
        ClickHeader(list, c.column);
        EXPECT_EQ(Column(list->GetListCtrl(), 0), c.descending) << "column " << c.column;
        ClickHeader(list, c.column);
        EXPECT_EQ(Column(list->GetListCtrl(), 0), c.ascending) << "column " << c.column;
    }
    // The selected study stays selected through the sorts.
    EXPECT_EQ(SelectedText(list->GetListCtrl(), 0), "20240115");
}

// Every row's cells joined, the rows in text order: what a sort must keep.
std::vector<std::string> WholeRows(const CListEditView& list) {
    const CListCtrl& ctrl = list.GetListCtrl();
    std::vector<std::string> rows;
    for (int row = 0; row < ctrl.GetItemCount(); ++row) {
        std::string whole;
        for (int c = 0; c < list.GetColumnCount(); ++c)
            whole += std::string(ctrl.GetItemText(row, c).GetString()) + "|";
        rows.push_back(whole);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Every shown column of every list sorts its rows one way and then the other, keeping every row whole.
TEST_F(BrowserLists, EveryColumnOfEveryListSortsBothWays) {
    CListEditView* lists[] = {m_patient[0], m_study[0], m_serie[0], m_root[0]};
    ClickRow(m_patient[0], 2); // ROE RICHARD: three studies to sort
    for (CListEditView* list : lists) {
        const CListCtrl& ctrl = list->GetListCtrl();
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            if (!list->GetColumnSpecs()[column].visible)
                continue;
            const std::vector<std::string> rowsBefore = WholeRows(*list);
            for (int pass = 0; pass < 2; ++pass) {
                ClickHeader(list, column);
                const std::vector<std::string> texts = Column(ctrl, column);
                const bool ascending = list->IsAscending() != 0;
                EXPECT_EQ(ascending, pass == 1) << "column " << column;
                for (std::size_t i = 1; i < texts.size(); ++i) {
                    const int order = CListEditView::CompareTexts(texts[i - 1], texts[i]);
                    EXPECT_TRUE(ascending ? order <= 0 : order >= 0)
                        << "column " << column << ": " << texts[i - 1] << " then " << texts[i];
                }
                EXPECT_EQ(WholeRows(*list), rowsBefore) << "column " << column;
            }
        }
    }
    uitest::GrabToPng(m_frames[kListLayout]->m_hWnd, "browser_lists_sorted");
}

TEST_F(BrowserLists, HeaderClickOnAnEmptyListMovesOnlyTheArrow) {
    m_study[0]->SetPatientName("NOBODY");
    m_study[0]->FillList();
    ASSERT_EQ(m_study[0]->GetListCtrl().GetItemCount(), 0);
    // No row to find the header by: the header lies at the top of the list.
    uitest::MouseClick(m_study[0]->m_hWnd, POINT{95, 8});
    uitest::PumpPending();
    EXPECT_EQ(m_study[0]->GetSortColumn(), 1);
    EXPECT_EQ(m_study[0]->GetHeaderBitmap(1), 178);
    EXPECT_EQ(m_study[0]->GetHeaderBitmap(0), -1);
}

TEST_F(BrowserLists, TypingALetterSelectsTheNextRowStartingWithItInEitherCase) {
    CListPatient* list = m_patient[0];
    ClickHeader(list, 1);
    ClickHeader(list, 1); // names ascending: DOE, MÜLLER, ROE
    ClickRow(list, 0);
    const struct {
        char typed;
        std::string selected;
    } steps[] = {{'m', kMuller}, {'r', kRoe},    {'d', kDoe} /* wraps */,
                 {'D', kDoe},    {'M', kMuller}, {'x', kMuller}};
    for (const auto& step : steps) {
        Key(list, std::toupper(static_cast<unsigned char>(step.typed)), step.typed);
        EXPECT_EQ(SelectedText(list->GetListCtrl(), 1), step.selected) << "typed " << step.typed;
    }
}

TEST_F(BrowserLists, ClickingAPatientHandsItsNameToEveryListBelowInBothLayouts) {
    ClickRow(m_patient[kListLayout], 1);
    EXPECT_EQ(m_patient[kViewerLayout]->GetPatientName(), kMuller);
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        EXPECT_EQ(Column(m_study[layout]->GetListCtrl(), 0), std::vector<std::string>{"20240220"}) << layout;
        EXPECT_EQ(SelectedRows(m_study[layout]->GetListCtrl()), std::vector<int>{0});
        EXPECT_EQ(Column(m_serie[layout]->GetListCtrl(), 1),
                  (std::vector<std::string>{"XA", "OT", "XA", "OT", "OT"}))
            << layout;
        // The series remembered from the first patient is not among these: nothing is selected.
        EXPECT_TRUE(SelectedRows(m_serie[layout]->GetListCtrl()).empty()) << layout;
        EXPECT_EQ(m_serie[layout]->GetPatientName(), kMuller);
    }
    uitest::GrabToPng(m_frames[kListLayout]->m_hWnd, "browser_lists_patient_clicked");
}

TEST_F(BrowserLists, ArrowKeysInThePatientListRefillOnlyTheCurrentLayout) {
    ClickRow(m_patient[kListLayout], 1);
    Key(m_patient[kListLayout], VK_DOWN);
    EXPECT_EQ(SelectedText(m_patient[kListLayout]->GetListCtrl(), 1), kRoe);
    EXPECT_EQ(Column(m_study[kListLayout]->GetListCtrl(), 3),
              (std::vector<std::string>{"Coronary angiography", "Chest X-ray ", "CT chest"}));
    // The viewer layout's lists know the name but keep their rows until shown.
    EXPECT_EQ(m_study[kViewerLayout]->GetPatientName(), kRoe);
    EXPECT_EQ(Column(m_study[kViewerLayout]->GetListCtrl(), 0), std::vector<std::string>{"20240220"});
    EXPECT_EQ(m_patient[kViewerLayout]->GetPatientName(), kMuller);
}

TEST_F(BrowserLists, ClickingAStudyRefillsTheCurrentSeriesListAndForgetsTheSeriesNumber) {
    m_serie[kListLayout]->SetSeriesNumber("7");
    m_serie[kViewerLayout]->SetSeriesNumber("7");
    ClickRow(m_study[kListLayout], 1); // DOE's MR study
    const std::string mrUid = m_study[kListLayout]->GetListCtrl().GetItemText(1, 1).GetString();
    EXPECT_EQ(Column(m_serie[kListLayout]->GetListCtrl(), 1), (std::vector<std::string>{"MR", "MR"}));
    EXPECT_EQ(Column(m_serie[kViewerLayout]->GetListCtrl(), 1), (std::vector<std::string>{"CT", "CT", "CT"}));
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        EXPECT_EQ(m_serie[layout]->GetStudyUid(), mrUid);
        EXPECT_EQ(m_serie[layout]->GetSeriesNumber(), "");
        EXPECT_EQ(m_root[layout]->GetStudyUid(), mrUid);
    }
    // A right click hands the study over but keeps the series number.
    m_serie[kListLayout]->SetSeriesNumber("7");
    ClickRow(m_study[kListLayout], 0, uitest::Button::Right);
    EXPECT_EQ(Column(m_serie[kListLayout]->GetListCtrl(), 1), (std::vector<std::string>{"CT", "CT", "CT"}));
    EXPECT_EQ(m_serie[kListLayout]->GetSeriesNumber(), "7");
}

TEST_F(BrowserLists, TheFlatStudyListHandsNameAndStudyToEveryList) {
    ClickRow(m_root[kListLayout], 4); // ROE's chest X-ray
    const std::string uid = m_root[kListLayout]->GetListCtrl().GetItemText(4, 10).GetString();
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        EXPECT_EQ(m_patient[layout]->GetPatientName(), kRoe);
        EXPECT_EQ(m_study[layout]->GetPatientName(), kRoe);
        EXPECT_EQ(m_study[layout]->GetStudyUid(), uid);
        EXPECT_EQ(m_serie[layout]->GetStudyUid(), uid);
    }
    EXPECT_EQ(Column(m_serie[kListLayout]->GetListCtrl(), 1), (std::vector<std::string>{"CR", "CR"}));
    Key(m_root[kListLayout], VK_DOWN);
    EXPECT_EQ(SelectedText(m_root[kListLayout]->GetListCtrl(), 3), "CT chest");
    EXPECT_EQ(Column(m_serie[kListLayout]->GetListCtrl(), 1), (std::vector<std::string>{"CT", "CT", "CT"}));
}

TEST_F(BrowserLists, KeysMatchWithBlanksAtBothEndsIgnoredAndExactCase) {
    // A patient is named by name and ID together, each compared the same way.
    const struct {
        const char* name;
        const char* id;
        int rows;
    } cases[] = {{"ROE RICHARD", "GALD0003", 3},
                 {"  ROE RICHARD  ", " GALD0003 ", 3},
                 {"roe richard", "GALD0003", 0},
                 {"ROE  RICHARD", "GALD0003", 0},
                 {"", "GALD0003", 0},
                 {"ROE RICHARD", "", 0},
                 {"ROE RICHARD", "gald0003", 0},
                 {"ROE RICHARD", "GALD0001", 0}};
    for (const auto& c : cases) {
        m_study[0]->SetPatientName(c.name);
        m_study[0]->SetPatientId(c.id);
        m_study[0]->FillList();
        EXPECT_EQ(m_study[0]->GetListCtrl().GetItemCount(), c.rows)
            << '"' << c.name << "\" \"" << c.id << '"';
    }
    m_patient[0]->SetPatientName(" " + kMuller + " ");
    m_patient[0]->SetPatientId("GALD0002 ");
    m_patient[0]->FillList();
    EXPECT_EQ(SelectedText(m_patient[0]->GetListCtrl(), 1), kMuller);
    // An unknown study falls back to the first patient's first study in the series list.
    m_serie[0]->SetPatientName("NOBODY");
    m_serie[0]->SetSeriesUid("");
    m_serie[0]->FillList();
    EXPECT_EQ(Column(m_serie[0]->GetListCtrl(), 1), (std::vector<std::string>{"CT", "CT", "CT"}));
    EXPECT_EQ(SelectedRows(m_serie[0]->GetListCtrl()), std::vector<int>{0});
}

TEST_F(BrowserLists, ABlankCellIsFoundByABlankOrAnEmptyText) {
    CMyListEditView* list = m_study[0];
    for (const char* key : {" ", ""}) {
        list->GetListCtrl().SetItemState(0, 0, LVIS_SELECTED);
        list->GetListCtrl().SetItemState(1, 0, LVIS_SELECTED);
        list->FindAndSelect(key, 6);
        EXPECT_EQ(SelectedRows(list->GetListCtrl()), std::vector<int>{0}) << '"' << key << '"';
    }
}

TEST_F(BrowserLists, SeriesListKeysSelectAllMoveAndReselect) {
    ClickRow(m_patient[0], 1); // five series
    CListSerie* list = m_serie[0];
    ClickRow(list, 0);
    const struct {
        int vk;
        unsigned keys;
        std::vector<int> selected;
    } steps[] = {{VK_UP, 0, {0}},   {'A', MK_CONTROL, {0, 1, 2, 3, 4}},
                 {VK_HOME, 0, {4}}, {VK_DOWN, 0, {4}},
                 {VK_UP, 0, {3}},   {VK_END, 0, {3}}};
    for (const auto& step : steps) {
        Key(list, step.vk, 0, step.keys);
        EXPECT_EQ(SelectedRows(list->GetListCtrl()), step.selected) << "key " << step.vk;
    }
}

// A study's series listed again, as each selection handed from list to list lists them again: the rows the
// list shows are kept, in their order, with what a fill leaves (the remembered series selected, or the first
// row, and no other), and the table does not lay them out anew; rows sorted by a column since are listed
// again in the study's order.
TEST_F(BrowserLists, ListingTheSameSeriesAgainKeepsTheRowsAndRedoesTheSelection) {
    ClickRow(m_patient[kListLayout], 1); // MÜLLER: five series
    CListSerie* list = m_serie[kListLayout];
    CListCtrl& rows = list->GetListCtrl();
    const std::vector<std::string> numbers = Column(rows, 2);
    ASSERT_EQ(numbers.size(), 5u);
    ClickRow(list, 1);
    uitest::MouseClick(list->m_hWnd, RowPoint(rows, 3), uitest::Button::Left, MK_CONTROL);
    uitest::PumpPending();
    ASSERT_EQ(SelectedRows(rows), (std::vector<int>{1, 3}));
    // The study clicked again: the series remembered (the one clicked alone) is the only one selected.
    EXPECT_EQ(uitest::ViewShowings(list->m_hWnd, [&] { ClickRow(m_study[kListLayout], 0); }), 0);
    EXPECT_EQ(Column(rows, 2), numbers);
    EXPECT_EQ(SelectedRows(rows), std::vector<int>{1});
    EXPECT_EQ(rows.GetSelectionMark(), 1);
    // Sorted by their numbers, then listed again: the study's order.
    ClickHeader(list, 2);
    ASSERT_NE(Column(rows, 2), numbers);
    ClickRow(m_study[kListLayout], 0);
    EXPECT_EQ(Column(rows, 2), numbers);
    EXPECT_EQ(SelectedRows(rows), std::vector<int>{1});
}

TEST_F(BrowserLists, DoubleClickingASeriesLoadsItIntoTheTreeAndRefillsTheViewerLists) {
    ClickRow(m_patient[kListLayout], 1);
    m_frame.loaded.clear();
    DoubleClickRow(m_serie[kListLayout], 1); // MÜLLER's colour bars
    ASSERT_EQ(m_frame.loaded.size(), 1u);
    // Numbers are shown as the disc stores them, padded to an even length.
    CTreeCtrl& tree = m_tree->GetTreeCtrl();
    EXPECT_EQ(tree.GetItemText(m_frame.loaded[0]).GetString(), std::string("Serie n\xB0 - 2 "));
    EXPECT_EQ(m_tree->GetLevel(m_frame.loaded[0]), kLevelSeries);
    HTREEITEM patient = tree.GetRootItem();
    EXPECT_EQ(tree.GetItemText(patient).GetString(), kMuller);
    HTREEITEM study = tree.GetChildItem(patient);
    EXPECT_EQ(std::string(tree.GetItemText(study).GetString()).rfind("20240220 - (", 0), 0u);
    HTREEITEM first = tree.GetChildItem(study);
    EXPECT_EQ(tree.GetItemText(first).GetString(), std::string("Serie n\xB0 - 1 "));
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(first)).GetString(), std::string("Image n\xB0 - 1 "));
    EXPECT_EQ(m_frame.mouseMoveDisabled, 1);
    EXPECT_EQ(SelectedText(m_patient[kViewerLayout]->GetListCtrl(), 1), kMuller);
    EXPECT_EQ(Column(m_serie[kViewerLayout]->GetListCtrl(), 1),
              (std::vector<std::string>{"XA", "OT", "XA", "OT", "OT"}));
    uitest::GrabToPng(m_frames[kViewerLayout]->m_hWnd, "browser_viewer_layout_loaded");
}

TEST_F(BrowserLists, EnterLoadsFromEachList) {
    struct Case {
        CListEditView* list;
        int row;
        bool keyUp; // the series list loads when Enter is released
        int level;
        std::string text;
    };
    const Case cases[] = {
        {m_patient[kListLayout], 2, false, kLevelPatient, kRoe},
        {m_study[kListLayout], 1, false, kLevelStudy, "20240307 - (Chest X-ray )"},
        {m_root[kListLayout], 5, false, kLevelStudy, "20240305 - (CT chest)"},
        {m_serie[kListLayout], 0, true, kLevelSeries, "Serie n\xB0 - 1 "},
    };
    for (const Case& c : cases) {
        ClickRow(c.list, c.row);
        m_frame.loaded.clear();
        Key(c.list, VK_RETURN);
        ASSERT_EQ(m_frame.loaded.size(), 1u) << c.text;
        EXPECT_EQ(m_tree->GetLevel(m_frame.loaded[0]), c.level);
        EXPECT_EQ(m_tree->GetTreeCtrl().GetItemText(m_frame.loaded[0]).GetString(), c.text);
    }
    EXPECT_EQ(m_frame.mouseMoveDisabled, 4);
    // From the viewer layout the image view keeps following the mouse.
    m_frame.viewerLayout = 1;
    ClickRow(m_patient[kViewerLayout], 0);
    Key(m_patient[kViewerLayout], VK_RETURN);
    EXPECT_EQ(m_frame.mouseMoveDisabled, 4);
    EXPECT_EQ(m_tree->GetTreeCtrl().GetItemText(m_tree->GetTreeCtrl().GetRootItem()).GetString(), kDoe);
}

} // namespace
} // namespace browsertest
