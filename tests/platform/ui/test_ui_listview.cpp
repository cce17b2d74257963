// The list view behind its messages: columns, items and subitems, states and the notifications their
// changes send, clicks and keys injected through Qt turned into the parent's notifications in order,
// sorting by a callback that reads the list, and the rendered report with grid lines and a selected row.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/CListCtrl.h"
#include "platform/ui/detail/qt_widget.h"
#include "platform/ui/listview.h"
#include "platform/ui/sysinfo.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// One notification as the parent saw it.
struct Note {
    UINT code;
    int item = -1;
    UINT newState = 0;
    UINT oldState = 0;
    bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Note& n) {
    return os << "{" << static_cast<int>(n.code) << ", item " << n.item << ", new " << n.newState << ", old "
              << n.oldState << "}";
}

class UiListView : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_parent = Keep(MakeTop(40, 40, 360, 240, WS_OVERLAPPED | WS_VISIBLE));
        Handlers::Get().On(m_parent, WM_NOTIFY, [this](HWND, WPARAM, LPARAM lParam) -> LRESULT {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->code == NM_CUSTOMDRAW) // every paint asks; the default drawing is answered
                return CDRF_DODEFAULT;
            Note note{header->code};
            if (header->code == LVN_ITEMCHANGING || header->code == LVN_ITEMCHANGED ||
                header->code == LVN_COLUMNCLICK || header->code == LVN_INSERTITEM ||
                header->code == LVN_DELETEITEM) {
                const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
                note.item = header->code == LVN_COLUMNCLICK ? nm->iSubItem : nm->iItem;
                note.newState = nm->uNewState;
                note.oldState = nm->uOldState;
            } else if (header->code == NM_CLICK || header->code == NM_DBLCLK || header->code == NM_RCLICK) {
                note.item = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
            } else if (header->code == LVN_KEYDOWN) {
                note.item = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
            }
            if (header->hwndFrom == m_list.m_hWnd && header->idFrom == 5)
                m_notes.push_back(note);
            return header->code == LVN_ITEMCHANGING && note.item == m_refused ? TRUE : FALSE;
        });
        CWnd* parent = CWnd::FromHandle(m_parent);
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                                  RECT{10, 10, 330, 200}, parent, 5));
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
        m_list.InsertColumn(1, "Size", LVCFMT_RIGHT, 80);
        m_list.InsertColumn(2, "Date", LVCFMT_CENTER, 100);
        const char* rows[][3] = {{"Beta", "9", "01/02/2010"}, {"alpha", "10", "15/01/2011"}, {"Gamma", "2", ""}};
        for (int i = 0; i < 3; ++i) {
            m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, i, rows[i][0], 0, 0, 0, i);
            m_list.SetItemText(i, 1, rows[i][1]);
            m_list.SetItemText(i, 2, rows[i][2]);
        }
        PumpPending();
        m_notes.clear();
    }
    void TearDown() override {
        if (m_list.m_hWnd)
            m_list.DestroyWindow();
        UiTest::TearDown();
    }
    std::vector<Note> Take() {
        PumpPending();
        std::vector<Note> notes;
        notes.swap(m_notes);
        return notes;
    }
    // The client point in the middle of a row's first cell.
    POINT RowPoint(int row) {
        RECT r{};
        EXPECT_TRUE(m_list.GetItemRect(row, &r, LVIR_BOUNDS));
        return POINT{r.left + 20, (r.top + r.bottom) / 2};
    }
    // A client point of the list on its window's widget, which holds the border too.
    QPoint HostPoint(POINT client) {
        POINT origin{0, 0};
        RECT window{};
        ClientToScreen(m_list.m_hWnd, &origin);
        GetWindowRect(m_list.m_hWnd, &window);
        return QPoint(client.x + origin.x - window.left, client.y + origin.y - window.top);
    }
    std::vector<std::string> Column(int column) {
        std::vector<std::string> texts;
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            texts.emplace_back(static_cast<LPCSTR>(m_list.GetItemText(i, column)));
        return texts;
    }

    HWND m_parent = nullptr;
    CListCtrl m_list;
    std::vector<Note> m_notes;
    int m_refused = -2;
};

constexpr UINT kSelFocus = LVIS_SELECTED | LVIS_FOCUSED;

TEST_F(UiListView, ItemsKeepTheirTextsDataAndColumns) {
    EXPECT_EQ(m_list.GetItemCount(), 3);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Beta", "alpha", "Gamma"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"9", "10", "2"}));
    EXPECT_EQ(m_list.GetItemData(1), 1u);
    EXPECT_EQ(m_list.GetColumnWidth(1), 80);
    EXPECT_TRUE(m_list.SetColumnWidth(2, 0)); // a hidden column keeps its texts
    EXPECT_EQ(m_list.GetColumnWidth(2), 0);
    EXPECT_EQ(static_cast<std::string>(static_cast<LPCSTR>(m_list.GetItemText(1, 2))), "15/01/2011");
    char small[4];
    EXPECT_EQ(m_list.GetItemText(2, 0, small, sizeof small), 3); // cut to the buffer, terminated
    EXPECT_STREQ(small, "Gam");
    EXPECT_EQ(m_list.GetItemText(7, 0, small, sizeof small), 0);
    EXPECT_EQ(m_list.InsertItem(99, "Delta"), 3); // past the end appends
    EXPECT_TRUE(m_list.DeleteItem(0));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"alpha", "Gamma", "Delta"}));
    EXPECT_FALSE(m_list.DeleteItem(3));
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_INSERTITEM, 3}, {LVN_DELETEITEM, 0}}));
}

TEST_F(UiListView, StringWidthsAndAutomaticColumnWidths) {
    // LVM_GETSTRINGWIDTH: the text's width in the list's font, growing with the text, 0 for none.
    const int one = m_list.GetStringWidth("W");
    EXPECT_GT(one, 0);
    EXPECT_GT(m_list.GetStringWidth("WWWW"), 3 * one);
    EXPECT_EQ(m_list.GetStringWidth(""), 0);
    EXPECT_EQ(::SendMessageA(m_list.m_hWnd, LVM_GETSTRINGWIDTHA, 0, 0), 0);

    // LVSCW_AUTOSIZE: the widest item, between its margins; LVSCW_AUTOSIZE_USEHEADER: the caption too.
    m_list.SetItemText(1, 1, "1234567890123");
    EXPECT_TRUE(m_list.SetColumnWidth(1, LVSCW_AUTOSIZE));
    const int items = m_list.GetColumnWidth(1);
    EXPECT_GT(items, m_list.GetStringWidth("1234567890123"));
    EXPECT_LT(items, m_list.GetStringWidth("1234567890123") + 20);
    LVCOLUMNA caption{};
    caption.mask = LVCF_TEXT;
    caption.pszText = const_cast<LPSTR>("A caption far wider than every item");
    ASSERT_TRUE(m_list.SetColumn(1, &caption));
    EXPECT_TRUE(m_list.SetColumnWidth(1, LVSCW_AUTOSIZE));
    EXPECT_EQ(m_list.GetColumnWidth(1), items);
    EXPECT_TRUE(m_list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER));
    EXPECT_GT(m_list.GetColumnWidth(1), m_list.GetStringWidth("A caption far wider than every item"));
    EXPECT_FALSE(m_list.SetColumnWidth(7, LVSCW_AUTOSIZE));
}

TEST_F(UiListView, StatesChangeWithNotificationsAndOneFocusedItem) {
    EXPECT_TRUE(m_list.SetItemState(1, kSelFocus, kSelFocus));
    EXPECT_TRUE(m_list.SetItemState(2, kSelFocus, kSelFocus)); // single selection: item 1 lets go first
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_ITEMCHANGING, 1, kSelFocus, 0},
                                         {LVN_ITEMCHANGED, 1, kSelFocus, 0},
                                         {LVN_ITEMCHANGING, 1, LVIS_SELECTED, kSelFocus},
                                         {LVN_ITEMCHANGED, 1, LVIS_SELECTED, kSelFocus},
                                         {LVN_ITEMCHANGING, 1, 0, LVIS_SELECTED},
                                         {LVN_ITEMCHANGED, 1, 0, LVIS_SELECTED},
                                         {LVN_ITEMCHANGING, 2, kSelFocus, 0},
                                         {LVN_ITEMCHANGED, 2, kSelFocus, 0}}));
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), 2);
    EXPECT_EQ(m_list.GetNextItem(2, LVNI_SELECTED), -1);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_ALL), 0);
    EXPECT_EQ(m_list.GetNextItem(2, LVNI_ABOVE), 1);
    EXPECT_EQ(m_list.GetSelectedCount(), 1u);

    m_refused = 0; // a parent that answers LVN_ITEMCHANGING with TRUE keeps the item as it was
    EXPECT_FALSE(m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(m_list.GetItemState(0, LVIS_SELECTED), 0u);
    EXPECT_FALSE(m_list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED));
}

TEST_F(UiListView, ClicksAndKeysSelectAndNotifyInOrder) {
    MouseClick(m_list, RowPoint(1));
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_ITEMCHANGING, 1, kSelFocus, 0},
                                         {LVN_ITEMCHANGED, 1, kSelFocus, 0},
                                         {NM_CLICK, 1}}));
    MouseDoubleClick(m_list, RowPoint(0));
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_ITEMCHANGING, 1, 0, kSelFocus},
                                         {LVN_ITEMCHANGED, 1, 0, kSelFocus},
                                         {LVN_ITEMCHANGING, 0, kSelFocus, 0},
                                         {LVN_ITEMCHANGED, 0, kSelFocus, 0},
                                         {NM_CLICK, 0},
                                         {NM_DBLCLK, 0}}));
    KeyClick(m_list, VK_DOWN);
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_KEYDOWN, VK_DOWN},
                                         {LVN_ITEMCHANGING, 0, 0, kSelFocus},
                                         {LVN_ITEMCHANGED, 0, 0, kSelFocus},
                                         {LVN_ITEMCHANGING, 1, kSelFocus, 0},
                                         {LVN_ITEMCHANGED, 1, kSelFocus, 0}}));
    // A right click on a selected row keeps the selection; below the rows it clears it.
    MouseClick(m_list, RowPoint(1), Button::Right);
    EXPECT_EQ(Take(), (std::vector<Note>{{NM_RCLICK, 1}}));
    MouseClick(m_list, POINT{60, 170});
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_ITEMCHANGING, 1, LVIS_FOCUSED, kSelFocus},
                                         {LVN_ITEMCHANGED, 1, LVIS_FOCUSED, kSelFocus},
                                         {NM_CLICK, -1}}));
}

// A person's mouse reaches the widget under the pointer, inside the list's own window: the click is the
// list's as ever, at the same point.
TEST_F(UiListView, AClickOnTheListsInnerWidgetSelectsAsAClickOnTheList) {
    const QPoint inHost = HostPoint(RowPoint(1));
    QWidget* host = PlatformWidgetOf(m_list.m_hWnd);
    QWidget* inner = host->childAt(inHost);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(inner, host);
    const QPointF local = inner->mapFrom(host, QPointF(inHost));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, local, inner->mapToGlobal(local), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(inner, &event);
    }
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_ITEMCHANGING, 1, kSelFocus, 0},
                                         {LVN_ITEMCHANGED, 1, kSelFocus, 0},
                                         {NM_CLICK, 1}}));
}

// A person's double click comes from the window system as two presses and releases, and Qt finds the double
// click itself: the list's replay of the first click must leave it able to.
TEST_F(UiListView, ADoubleClickFromTheWindowSystemIsADoubleClick) {
    QWidget* host = PlatformWidgetOf(m_list.m_hWnd);
    QWidget* top = host->window();
    ASSERT_NE(top->windowHandle(), nullptr);
    // A while after the start, as a person's clicks are: the window system's clock has moved on.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          host->mapTo(top, HostPoint(RowPoint(2))));
    Take();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, host->mapTo(top, HostPoint(RowPoint(0))));
    const std::vector<Note> notes = Take();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), Note{NM_DBLCLK, 0}), 1);
}

TEST_F(UiListView, AHeaderClickNamesItsColumn) {
    RECT first{};
    ASSERT_TRUE(m_list.GetItemRect(0, &first, LVIR_BOUNDS));
    MouseClick(m_list, POINT{120 + 40, first.top / 2}); // the middle of the second header item
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_COLUMNCLICK, 1}}));
}

TEST_F(UiListView, ASubclassThatEatsTheClickStopsTheSelection) {
    static WNDPROC s_old = nullptr;
    s_old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            return m == WM_LBUTTONDOWN ? 0 : CallWindowProcA(s_old, h, m, w, l);
        })));
    MouseClick(m_list, RowPoint(2));
    EXPECT_EQ(Take(), (std::vector<Note>{}));
    EXPECT_EQ(m_list.GetSelectedCount(), 0u);
}

// Compares the texts of column g_column found through the items' data, as the study lists do: numbers as
// numbers, other texts byte-wise.
int g_column = 0;
CListCtrl* g_sorted = nullptr;
int CALLBACK CompareThroughTheList(LPARAM a, LPARAM b, LPARAM ascending) {
    LVFINDINFO find{};
    find.flags = LVFI_PARAM;
    find.lParam = a;
    const int ia = g_sorted->FindItem(&find);
    find.lParam = b;
    const int ib = g_sorted->FindItem(&find);
    if (ia < 0 || ib < 0)
        return 0;
    const CString ta = g_sorted->GetItemText(ia, g_column), tb = g_sorted->GetItemText(ib, g_column);
    const bool numbers = std::strspn(ta, "0123456789") == std::strlen(ta) &&
                         std::strspn(tb, "0123456789") == std::strlen(tb);
    const int order = numbers ? std::atoi(ta) - std::atoi(tb) : std::strcmp(ta, tb);
    return ascending ? order : -order;
}

TEST_F(UiListView, SortingCallsBackWithTheItemsDataWhileTheListStaysReadable) {
    g_sorted = &m_list;
    struct Row {
        int column;
        LPARAM ascending;
        std::vector<std::string> firstColumn;
    } const rows[] = {
        {1, 1, {"Gamma", "Beta", "alpha"}}, // 2, 9, 10 as numbers
        {1, 0, {"alpha", "Beta", "Gamma"}},
        {0, 1, {"Beta", "Gamma", "alpha"}}, // byte-wise: capitals first
        {2, 1, {"Gamma", "Beta", "alpha"}}, // the empty cell first
    };
    m_list.SetItemState(1, kSelFocus, kSelFocus);
    for (const Row& row : rows) {
        g_column = row.column;
        EXPECT_TRUE(m_list.SortItems(CompareThroughTheList, static_cast<DWORD_PTR>(row.ascending)));
        EXPECT_EQ(Column(0), row.firstColumn) << "column " << row.column;
    }
    // The selection travels with its item.
    EXPECT_EQ(static_cast<std::string>(static_cast<LPCSTR>(m_list.GetItemText(m_list.GetNextItem(-1, LVNI_SELECTED), 0))),
              "alpha");
    // A comparison that contradicts itself leaves every item once.
    EXPECT_TRUE(m_list.SortItems(+[](LPARAM, LPARAM, LPARAM) -> int { return std::rand() % 3 - 1; }, 0));
    std::vector<std::string> names = Column(0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Beta", "Gamma", "alpha"}));
    g_sorted = nullptr;
}

TEST_F(UiListView, TheReportShowsHeaderGridAndTheSelectedRow) {
    m_list.SetItemState(1, kSelFocus, kSelFocus);
    PumpPending();
    GrabToPng(m_list, "listview_report");
    const POINT selected = RowPoint(1);
    const POINT plain = RowPoint(2);
    // Full-row selection: the highlight runs through the last column; the other rows stay white.
    EXPECT_EQ(GrabPixel(m_list, 300 - 10, selected.y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(GrabPixel(m_list, 150, plain.y - 4), GetSysColor(COLOR_WINDOW));
    // Some ink of the text in the first cell of a plain row, and a grid line between rows 2 and 3.
    int dark = 0;
    for (int x = 2; x < 60; ++x)
        for (int y = plain.y - 5; y <= plain.y + 5; ++y)
            dark += (GrabPixel(m_list, x, y) & 0xFF) < 128;
    EXPECT_GT(dark, 10);
    RECT r2{};
    m_list.GetItemRect(2, &r2, LVIR_BOUNDS);
    EXPECT_NE(GrabPixel(m_list, 150, r2.bottom), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(GrabPixel(m_list, 150, r2.bottom + 3), GetSysColor(COLOR_WINDOW));
}

// The header's items are the columns: HDM_SETITEM gives a column its sort arrow (HDF_SORTUP or
// HDF_SORTDOWN), which a click on another header does not move, and HDM_GETITEM reads the item back.
TEST_F(UiListView, HeaderItemsReadBackAndShowTheirSortArrow) {
    CHeaderCtrl* header = m_list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(m_list.GetHeaderCtrl()->m_hWnd, header->m_hWnd);
    EXPECT_EQ(header->GetItemCount(), 3);
    RECT first{};
    m_list.GetItemRect(0, &first, LVIR_BOUNDS);
    const RECT sizeHeader{120, 0, 200, first.top};
    const RECT nameHeader{0, 0, 120, first.top};
    auto setFormat = [&](int column, int fmt) {
        HDITEM item{};
        item.mask = HDI_FORMAT;
        item.fmt = fmt;
        return header->SetItem(column, &item);
    };
    PumpPending();
    const std::vector<DWORD> plain = GrabPixels(m_list, sizeHeader);
    const std::vector<DWORD> plainName = GrabPixels(m_list, nameHeader);
    ASSERT_TRUE(setFormat(1, HDF_RIGHT | HDF_STRING | HDF_SORTUP));
    PumpPending();
    const std::vector<DWORD> up = GrabPixels(m_list, sizeHeader);
    ASSERT_TRUE(setFormat(1, HDF_RIGHT | HDF_STRING | HDF_SORTDOWN));
    PumpPending();
    GrabToPng(m_list, "listview_sort_down"); // the arrow points down
    const std::vector<DWORD> down = GrabPixels(m_list, sizeHeader);
    EXPECT_NE(up, plain);
    EXPECT_NE(down, plain);
    EXPECT_NE(up, down);
    EXPECT_EQ(GrabPixels(m_list, nameHeader), plainName);

    HDITEM item{};
    item.mask = HDI_FORMAT | HDI_WIDTH;
    ASSERT_TRUE(header->GetItem(1, &item));
    EXPECT_EQ(item.fmt, HDF_RIGHT | HDF_STRING | HDF_SORTDOWN);
    EXPECT_EQ(item.cxy, 80);
    EXPECT_FALSE(header->GetItem(3, &item));

    MouseClick(m_list, POINT{60, first.top / 2});
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_COLUMNCLICK, 0}}));
    EXPECT_EQ(GrabPixels(m_list, sizeHeader), down);
    ASSERT_TRUE(setFormat(1, HDF_RIGHT | HDF_STRING));
    PumpPending();
    EXPECT_EQ(GrabPixels(m_list, sizeHeader), plain);
}

// NM_CUSTOMDRAW: the parent is asked for the whole paint, then for each item, then for each cell of the
// items it wants, and the cells take the colours it returns; a selected row keeps the selection's.
TEST_F(UiListView, CustomDrawColoursItemsAndCells) {
    const COLORREF tint = RGB(235, 235, 255), red = RGB(255, 0, 0);
    struct Stage {
        DWORD stage;
        int item;
        int subItem;
        bool operator==(const Stage&) const = default;
    };
    std::vector<Stage> stages;
    LRESULT prepaint = CDRF_NOTIFYITEMDRAW;
    Handlers::Get().On(m_parent, WM_NOTIFY, [&](HWND, WPARAM, LPARAM lParam) -> LRESULT {
        auto* nm = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        if (nm->nmcd.hdr.code != NM_CUSTOMDRAW || nm->nmcd.hdr.hwndFrom != m_list.m_hWnd)
            return 0;
        const bool item = (nm->nmcd.dwDrawStage & CDDS_ITEM) != 0;
        stages.push_back({nm->nmcd.dwDrawStage, item ? static_cast<int>(nm->nmcd.dwItemSpec) : -1,
                          item ? nm->iSubItem : -1});
        switch (nm->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return prepaint;
        case CDDS_ITEMPREPAINT:
            nm->clrTextBk = tint;
            return nm->nmcd.dwItemSpec == 2 ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            if (nm->iSubItem == 1)
                nm->clrTextBk = red;
            return CDRF_DODEFAULT;
        default:
            return CDRF_DODEFAULT;
        }
    });
    m_list.SetItemState(0, kSelFocus, kSelFocus);
    PumpPending();
    stages.clear();
    GrabToPng(m_list, "listview_custom_draw");
    const DWORD sub = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    EXPECT_EQ(stages, (std::vector<Stage>{{CDDS_PREPAINT, -1, -1},
                                          {CDDS_ITEMPREPAINT, 0, 0},
                                          {CDDS_ITEMPREPAINT, 1, 0},
                                          {CDDS_ITEMPREPAINT, 2, 0},
                                          {sub, 2, 0},
                                          {sub, 2, 1},
                                          {sub, 2, 2}}));
    struct Cell {
        int row, x;
        COLORREF expected;
    } const cells[] = {
        {0, 290, GetSysColor(COLOR_HIGHLIGHT)}, {1, 125, tint}, {1, 290, tint}, {2, 125, red}, {2, 290, tint},
    };
    for (const Cell& cell : cells)
        EXPECT_EQ(GrabPixel(m_list, cell.x, RowPoint(cell.row).y), cell.expected)
            << cell.row << " " << cell.x;
    // Without CDRF_NOTIFYITEMDRAW the items are not asked and keep their colours.
    prepaint = CDRF_DODEFAULT;
    stages.clear();
    EXPECT_EQ(GrabPixel(m_list, 290, RowPoint(1).y), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(stages, (std::vector<Stage>{{CDDS_PREPAINT, -1, -1}}));
}

} // namespace
} // namespace uitest
