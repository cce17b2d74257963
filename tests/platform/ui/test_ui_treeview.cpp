// The tree view behind its messages: items under parents in sorted or appended order, walking by relation,
// the caret moved by messages, clicks and keys with the notifications in order, expanding, deleting the
// caret item, refused handles, and the rendered tree with its image list.
#include <QAbstractItemModel>
#include <QPixmap>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/bitmaps.h"
#include "platform/mfc/CTreeCtrl.h"
#include "platform/ui/detail/qt_widget.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/treeview.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

struct Note {
    UINT code;
    UINT action = 0;
    std::string oldText = {};
    std::string newText = {};
    bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Note& n) {
    return os << "{" << static_cast<int>(n.code) << ", action " << n.action << ", '" << n.oldText << "' -> '"
              << n.newText << "'}";
}

class UiTreeView : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_parent = Keep(MakeTop(40, 40, 300, 260, WS_OVERLAPPED | WS_VISIBLE));
        Handlers::Get().On(m_parent, WM_NOTIFY, [this](HWND, WPARAM, LPARAM lParam) -> LRESULT {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom != m_tree.m_hWnd || header->code == TVN_DELETEITEM)
                return 0;
            Note note{header->code};
            if (header->code == TVN_SELCHANGING || header->code == TVN_SELCHANGED ||
                header->code == TVN_ITEMEXPANDING || header->code == TVN_ITEMEXPANDED) {
                const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
                note.action = nm->action;
                note.oldText = Text(nm->itemOld.hItem);
                note.newText = Text(nm->itemNew.hItem);
                // The items carry their data, as the parent reads it.
                if (nm->itemNew.hItem) {
                    EXPECT_EQ(static_cast<DWORD_PTR>(nm->itemNew.lParam), m_tree.GetItemData(nm->itemNew.hItem));
                }
            }
            m_notes.push_back(note);
            return header->code == TVN_SELCHANGING && note.newText == m_refused ? TRUE : FALSE;
        });
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                  RECT{10, 10, 270, 230}, CWnd::FromHandle(m_parent), 9));
        m_patient = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "DOE^JOHN", 0, 0, 0, 0, 4, TVI_ROOT, TVI_SORT);
        m_study = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "20100102 - (Chest)", 0, 0, 0, 0, 3, m_patient, TVI_SORT);
        for (const char* series : {"Serie n\xB0 - 2", "Serie n\xB0 - 10", "Serie n\xB0 - 1"})
            m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, series, 1, 1, 0, 0, 2, m_study,
                              TVI_SORT);
        m_series = m_tree.GetChildItem(m_study);
        for (const char* image : {"Image n\xB0 - 1", "Image n\xB0 - 2", "Image n\xB0 - 3"})
            m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, image, 2, 2, 0, 0, 1,
                              m_series, TVI_LAST);
        PumpPending();
        m_notes.clear();
    }
    void TearDown() override {
        if (m_tree.m_hWnd)
            m_tree.DestroyWindow();
        UiTest::TearDown();
    }
    std::string Text(HTREEITEM item) const {
        return item ? std::string(static_cast<LPCSTR>(m_tree.GetItemText(item))) : std::string();
    }
    std::vector<std::string> Children(HTREEITEM parent) const {
        std::vector<std::string> texts;
        for (HTREEITEM i = m_tree.GetChildItem(parent); i; i = m_tree.GetNextSiblingItem(i))
            texts.push_back(Text(i));
        return texts;
    }
    std::vector<Note> Take() {
        PumpPending();
        std::vector<Note> notes;
        notes.swap(m_notes);
        return notes;
    }
    POINT LabelPoint(HTREEITEM item) {
        RECT r{};
        EXPECT_TRUE(m_tree.GetItemRect(item, &r, TRUE));
        return POINT{r.left + 6, (r.top + r.bottom) / 2};
    }

    HWND m_parent = nullptr;
    CTreeCtrl m_tree;
    HTREEITEM m_patient = nullptr, m_study = nullptr, m_series = nullptr;
    std::vector<Note> m_notes;
    std::string m_refused = "-";
};

TEST_F(UiTreeView, ItemsSitUnderTheirParentsInTheirOrder) {
    // Sorted by text: series 10 comes before series 2.
    EXPECT_EQ(Children(m_study), (std::vector<std::string>{"Serie n\xB0 - 1", "Serie n\xB0 - 10", "Serie n\xB0 - 2"}));
    EXPECT_EQ(Children(m_series), (std::vector<std::string>{"Image n\xB0 - 1", "Image n\xB0 - 2", "Image n\xB0 - 3"}));
    EXPECT_EQ(m_tree.GetRootItem(), m_patient);
    EXPECT_EQ(m_tree.GetParentItem(m_series), m_study);
    EXPECT_EQ(m_tree.GetParentItem(m_patient), nullptr);
    EXPECT_EQ(m_tree.GetNextSiblingItem(m_patient), nullptr);
    const HTREEITEM last = m_tree.GetNextSiblingItem(m_tree.GetNextSiblingItem(m_tree.GetChildItem(m_series)));
    EXPECT_EQ(Text(m_tree.GetPrevSiblingItem(last)), "Image n\xB0 - 2");
    EXPECT_EQ(m_tree.GetItemData(m_study), 3u);
    EXPECT_EQ(m_tree.GetCount(), 8u);
    EXPECT_TRUE(m_tree.ItemHasChildren(m_series));
    EXPECT_FALSE(m_tree.ItemHasChildren(last));
    // TVI_FIRST puts an item before its siblings; an unknown parent is refused.
    const HTREEITEM first = m_tree.InsertItem("first", m_study, TVI_FIRST);
    EXPECT_EQ(m_tree.GetChildItem(m_study), first);
    EXPECT_EQ(m_tree.InsertItem("orphan", reinterpret_cast<HTREEITEM>(0x7777), TVI_LAST), nullptr);
}

TEST_F(UiTreeView, SelectingByMessageNotifiesAndShowsTheItem) {
    const HTREEITEM image2 = m_tree.GetNextSiblingItem(m_tree.GetChildItem(m_series));
    EXPECT_TRUE(m_tree.SelectItem(image2));
    EXPECT_EQ(Take(), (std::vector<Note>{{TVN_SELCHANGING, TVC_UNKNOWN, "", "Image n\xB0 - 2"},
                                         {TVN_SELCHANGED, TVC_UNKNOWN, "", "Image n\xB0 - 2"}}));
    EXPECT_EQ(m_tree.GetSelectedItem(), image2);
    // Its ancestors were expanded to show it.
    EXPECT_TRUE(m_tree.GetItemState(m_series, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(m_tree.GetItemState(image2, TVIS_SELECTED) & TVIS_SELECTED);
    EXPECT_TRUE(m_tree.SelectItem(image2)); // already the caret: nothing sent
    EXPECT_EQ(Take(), (std::vector<Note>{}));

    m_refused = "Image n\xB0 - 3";
    const HTREEITEM image3 = m_tree.GetNextSiblingItem(image2);
    EXPECT_FALSE(m_tree.SelectItem(image3));
    EXPECT_EQ(m_tree.GetSelectedItem(), image2);
    EXPECT_EQ(Take().size(), 1u); // the refused TVN_SELCHANGING only
}

TEST_F(UiTreeView, ClicksAndKeysMoveTheCaretAfterNmClick) {
    m_tree.Expand(m_patient, TVE_EXPAND);
    m_tree.Expand(m_study, TVE_EXPAND);
    Take();
    MouseClick(m_tree, LabelPoint(m_study));
    EXPECT_EQ(Take(), (std::vector<Note>{{NM_CLICK},
                                         {TVN_SELCHANGING, TVC_BYMOUSE, "", "20100102 - (Chest)"},
                                         {TVN_SELCHANGED, TVC_BYMOUSE, "", "20100102 - (Chest)"}}));
    KeyClick(m_tree, VK_DOWN);
    EXPECT_EQ(Take(), (std::vector<Note>{{TVN_KEYDOWN},
                                         {TVN_SELCHANGING, TVC_BYKEYBOARD, "20100102 - (Chest)", "Serie n\xB0 - 1"},
                                         {TVN_SELCHANGED, TVC_BYKEYBOARD, "20100102 - (Chest)", "Serie n\xB0 - 1"}}));
    // A double click on the series (selected by its first click) expands it.
    MouseDoubleClick(m_tree, LabelPoint(m_series));
    EXPECT_EQ(Take(), (std::vector<Note>{{NM_CLICK},
                                         {NM_DBLCLK},
                                         {TVN_ITEMEXPANDING, TVE_EXPAND, "", "Serie n\xB0 - 1"},
                                         {TVN_ITEMEXPANDED, TVE_EXPAND, "", "Serie n\xB0 - 1"}}));
    EXPECT_TRUE(m_tree.GetItemState(m_series, TVIS_EXPANDED) & TVIS_EXPANDED);
}

// Insertions, removals and sorts in the middle of a parent's children: every item then finds its siblings
// both ways and its row, as its place says.
TEST_F(UiTreeView, SiblingsAndRowsFollowInsertionsRemovalsAndSorts) {
    struct Op {
        enum Kind { InsertAfter, InsertFirst, InsertLast, InsertSorted, InsertElsewhere, Remove, Sort } kind;
        std::string text;       // the item inserted or removed
        std::string after = {}; // InsertAfter: the sibling it follows
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        std::vector<std::string> order;
    };
    using O = Op;
    const Case cases[] = {
        {"after the middle one", {{O::InsertAfter, "c2", "c"}}, {"a", "b", "c", "c2", "d", "e"}},
        {"after the first one", {{O::InsertAfter, "a2", "a"}}, {"a", "a2", "b", "c", "d", "e"}},
        {"after the last one", {{O::InsertAfter, "f", "e"}}, {"a", "b", "c", "d", "e", "f"}},
        {"first", {{O::InsertFirst, "0"}}, {"0", "a", "b", "c", "d", "e"}},
        {"sorted into the middle", {{O::InsertSorted, "bb"}}, {"a", "b", "bb", "c", "d", "e"}},
        {"after another parent's item: appended",
         {{O::InsertElsewhere, "x"}},
         {"a", "b", "c", "d", "e", "x"}},
        {"the middle one removed", {{O::Remove, "c"}}, {"a", "b", "d", "e"}},
        {"the first one removed", {{O::Remove, "a"}}, {"b", "c", "d", "e"}},
        {"the last one removed", {{O::Remove, "e"}}, {"a", "b", "c", "d"}},
        {"moved back: removed, then put after the first",
         {{O::Remove, "d"}, {O::InsertAfter, "d", "a"}},
         {"a", "d", "b", "c", "e"}},
        {"moved to the end, then another removed before it",
         {{O::Remove, "b"}, {O::InsertLast, "b"}, {O::Remove, "c"}},
         {"a", "d", "e", "b"}},
        {"sorted after appending out of order",
         {{O::InsertLast, "0"}, {O::InsertFirst, "z"}, {O::Sort, ""}},
         {"0", "a", "b", "c", "d", "e", "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_tree.DeleteAllItems();
        const HTREEITEM parent = m_tree.InsertItem("parent");
        const HTREEITEM other = m_tree.InsertItem("other");
        m_tree.InsertItem("elsewhere", other);
        for (const char* text : {"a", "b", "c", "d", "e"})
            m_tree.InsertItem(text, parent, TVI_LAST);
        const auto child = [&](const std::string& text) {
            for (HTREEITEM i = m_tree.GetChildItem(parent); i; i = m_tree.GetNextSiblingItem(i))
                if (Text(i) == text)
                    return i;
            return HTREEITEM{};
        };
        for (const Op& op : c.ops) {
            switch (op.kind) {
            case O::InsertAfter:
                ASSERT_NE(m_tree.InsertItem(op.text.c_str(), parent, child(op.after)), nullptr);
                break;
            case O::InsertFirst:
                ASSERT_NE(m_tree.InsertItem(op.text.c_str(), parent, TVI_FIRST), nullptr);
                break;
            case O::InsertLast:
                ASSERT_NE(m_tree.InsertItem(op.text.c_str(), parent, TVI_LAST), nullptr);
                break;
            case O::InsertSorted:
                ASSERT_NE(m_tree.InsertItem(op.text.c_str(), parent, TVI_SORT), nullptr);
                break;
            case O::InsertElsewhere:
                ASSERT_NE(m_tree.InsertItem(op.text.c_str(), parent, m_tree.GetChildItem(other)), nullptr);
                break;
            case O::Remove:
                ASSERT_TRUE(m_tree.DeleteItem(child(op.text)));
                break;
            case O::Sort:
                ASSERT_TRUE(m_tree.SortChildren(parent));
                break;
            }
        }
        m_tree.Expand(parent, TVE_EXPAND);
        PumpPending();
        EXPECT_EQ(Children(parent), c.order);
        // Back from the last child, and each child's row one below the one before it.
        std::vector<HTREEITEM> items;
        for (HTREEITEM i = m_tree.GetChildItem(parent); i; i = m_tree.GetNextSiblingItem(i))
            items.push_back(i);
        ASSERT_EQ(items.size(), c.order.size());
        std::vector<std::string> backwards;
        for (HTREEITEM i = items.back(); i; i = m_tree.GetPrevSiblingItem(i))
            backwards.push_back(Text(i));
        EXPECT_EQ(backwards, std::vector<std::string>(c.order.rbegin(), c.order.rend()));
        RECT above{};
        ASSERT_TRUE(m_tree.GetItemRect(parent, &above, FALSE));
        for (std::size_t k = 0; k < items.size(); ++k) {
            RECT row{};
            ASSERT_TRUE(m_tree.GetItemRect(items[k], &row, FALSE)) << k;
            EXPECT_EQ(row.top, above.bottom) << c.order[k];
            above = row;
            EXPECT_EQ(m_tree.GetNextVisibleItem(items[k]), k + 1 < items.size() ? items[k + 1] : other)
                << c.order[k];
        }
        EXPECT_EQ(m_tree.GetNextSiblingItem(parent), other);
        EXPECT_EQ(m_tree.GetPrevSiblingItem(other), parent);
    }
}

// TVI_SORT puts an item before the first sibling whose text sorts after its own, ignoring case, so an equal
// text goes after those already there: runs of sorted insertions, between appends, renamings, sorts and
// removals that may leave the children out of order, give the order of that rule applied one insertion at a
// time, whenever the tree is read; and the view lays its rows out once for a run, not once an insertion.
TEST_F(UiTreeView, RunsOfSortedInsertionsFollowTheRuleOfOneInsertionAtATime) {
    const auto less = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    };
    m_tree.DeleteAllItems();
    const HTREEITEM parent = m_tree.InsertItem("parent");
    std::vector<std::string> expected;
    std::vector<HTREEITEM> items;
    unsigned seed = 81;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const auto text = [&] {
        static const char* const kTexts[] = {"a", "B", "b", "c10", "c2", "C2", "d", "Serie 1", "serie 10"};
        return std::string(kTexts[next(9)]) + (next(3) == 0 ? "x" : "");
    };
    const auto find = [&](const std::string& t) { return std::find(expected.begin(), expected.end(), t); };
    for (int step = 0; step < 400; ++step) {
        const unsigned op = next(20);
        if (op < 14) { // sorted
            const std::string t = text();
            auto place = expected.begin();
            while (place != expected.end() && !less(t, *place))
                ++place;
            expected.insert(place, t);
            ASSERT_NE(m_tree.InsertItem(t.c_str(), parent, TVI_SORT), nullptr);
        } else if (op < 16) { // appended, or put first: the order may break
            const std::string t = text();
            const bool first = op == 15;
            expected.insert(first ? expected.begin() : expected.end(), t);
            ASSERT_NE(m_tree.InsertItem(t.c_str(), parent, first ? TVI_FIRST : TVI_LAST), nullptr);
        } else if (op == 16 && !expected.empty()) { // renamed
            const std::size_t k = next(static_cast<unsigned>(expected.size()));
            HTREEITEM item = m_tree.GetChildItem(parent);
            for (std::size_t i = 0; i < k; ++i)
                item = m_tree.GetNextSiblingItem(item);
            expected[k] = text();
            ASSERT_TRUE(m_tree.SetItemText(item, expected[k].c_str()));
        } else if (op == 17 && !expected.empty()) { // removed
            HTREEITEM item = m_tree.GetChildItem(parent);
            const std::string t = Text(item);
            ASSERT_TRUE(m_tree.DeleteItem(item));
            expected.erase(find(t));
        } else if (op == 18) {
            std::stable_sort(expected.begin(), expected.end(), less);
            ASSERT_TRUE(m_tree.SortChildren(parent));
        } else { // read
            ASSERT_EQ(Children(parent), expected) << "step " << step;
        }
    }
    EXPECT_EQ(Children(parent), expected);

    // A run of a thousand sorted insertions is shown once.
    m_tree.DeleteAllItems();
    PumpPending();
    const HTREEITEM study = m_tree.InsertItem("study");
    EXPECT_EQ(ViewShowings(m_tree.m_hWnd,
                           [&] {
                               for (int i = 1000; i >= 1; --i)
                                   m_tree.InsertItem(("Serie n\xB0 - " + std::to_string(i)).c_str(), study,
                                                     TVI_SORT);
                           }),
              1);
    const std::vector<std::string> series = Children(study);
    ASSERT_EQ(series.size(), 1000u);
    EXPECT_TRUE(std::is_sorted(series.begin(), series.end(), less));
    EXPECT_EQ(series.front(), "Serie n\xB0 - 1");
    EXPECT_EQ(series[1], "Serie n\xB0 - 10");
}

// Keys move the caret among the visible items (every level, as shown), a page being the rows the view
// shows whole: clamped to the first and last, notified as any move by key, and silent when it stays.
TEST_F(UiTreeView, KeysMoveTheCaretByRowAndByPage) {
    for (int i = 4; i <= 40; ++i)
        m_tree.InsertItem(("Image n\xB0 - " + std::to_string(i)).c_str(), m_series, TVI_LAST);
    m_tree.Expand(m_patient, TVE_EXPAND);
    m_tree.Expand(m_study, TVE_EXPAND);
    m_tree.Expand(m_series, TVE_EXPAND);
    // The visible order: patient, study, series 1 with its 40 images, series 10 and 2.
    std::vector<std::string> shown{"DOE^JOHN", "20100102 - (Chest)", "Serie n\xB0 - 1"};
    for (int i = 1; i <= 40; ++i)
        shown.push_back("Image n\xB0 - " + std::to_string(i));
    shown.insert(shown.end(), {"Serie n\xB0 - 10", "Serie n\xB0 - 2"});
    const int last = static_cast<int>(shown.size()) - 1;
    const auto itemAt = [&](int k) {
        for (HTREEITEM i = m_tree.GetRootItem(); i; i = m_tree.GetNextVisibleItem(i))
            if (Text(i) == shown[static_cast<std::size_t>(k)])
                return i;
        return HTREEITEM{};
    };
    // Fully visible rows: the client height less the frame above and below, in whole rows.
    m_tree.SelectItem(m_patient);
    PumpPending();
    MouseClick(m_tree, LabelPoint(m_patient)); // the keys go to the tree
    RECT first{}, client{};
    ASSERT_TRUE(m_tree.GetItemRect(m_patient, &first, FALSE));
    ::GetClientRect(m_tree.m_hWnd, &client);
    const int rowHeight = first.bottom - first.top;
    ASSERT_GT(rowHeight, 0);
    const int page = (client.bottom - 2 * first.top) / rowHeight;
    ASSERT_GE(page, 3);
    ASSERT_LT(2 * page, last);

    struct Case {
        int from;
        int key;
        int to;
    } cases[] = {
        {0, VK_NEXT, page},
        {page, VK_NEXT, 2 * page},
        {last - 1, VK_NEXT, last},
        {last - page, VK_NEXT, last},
        {last, VK_NEXT, last},
        {last, VK_PRIOR, last - page},
        {2 * page + 1, VK_PRIOR, page + 1},
        {page - 1, VK_PRIOR, 0},
        {0, VK_PRIOR, 0},
        {20, VK_DOWN, 21},
        {20, VK_UP, 19},
        {42, VK_DOWN, 43}, // from the series' last image to the next series
        {43, VK_UP, 42},
        {2, VK_UP, 1},
        {last, VK_DOWN, last},
        {0, VK_UP, 0},
        {5, VK_END, last},
        {30, VK_HOME, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        ASSERT_TRUE(m_tree.SelectItem(itemAt(c.from)));
        Take();
        KeyClick(m_tree, c.key);
        const std::vector<Note> notes = Take();
        EXPECT_EQ(Text(m_tree.GetSelectedItem()), shown[static_cast<std::size_t>(c.to)]);
        std::vector<Note> expected{{TVN_KEYDOWN}};
        if (c.to != c.from) {
            const std::string from = shown[static_cast<std::size_t>(c.from)],
                              to = shown[static_cast<std::size_t>(c.to)];
            expected.push_back({TVN_SELCHANGING, TVC_BYKEYBOARD, from, to});
            expected.push_back({TVN_SELCHANGED, TVC_BYKEYBOARD, from, to});
        }
        EXPECT_EQ(notes, expected);
    }
}

TEST_F(UiTreeView, ExpandingByMessageNotifiesTheFirstTimeOnly) {
    EXPECT_TRUE(m_tree.Expand(m_patient, TVE_EXPAND));
    EXPECT_TRUE(m_tree.Expand(m_patient, TVE_COLLAPSE));
    EXPECT_TRUE(m_tree.Expand(m_patient, TVE_TOGGLE));
    EXPECT_EQ(Take(), (std::vector<Note>{{TVN_ITEMEXPANDING, TVE_EXPAND, "", "DOE^JOHN"},
                                         {TVN_ITEMEXPANDED, TVE_EXPAND, "", "DOE^JOHN"}}));
    EXPECT_FALSE(m_tree.Expand(m_tree.GetChildItem(m_series), TVE_EXPAND)); // no children
}

TEST_F(UiTreeView, DeletingTheCaretMovesItAndStaleHandlesAreRefused) {
    const HTREEITEM image1 = m_tree.GetChildItem(m_series);
    const HTREEITEM image2 = m_tree.GetNextSiblingItem(image1);
    m_tree.SelectItem(image1);
    Take();
    EXPECT_TRUE(m_tree.DeleteItem(image1));
    EXPECT_EQ(Take(), (std::vector<Note>{{TVN_SELCHANGING, TVC_UNKNOWN, "", "Image n\xB0 - 2"},
                                         {TVN_SELCHANGED, TVC_UNKNOWN, "", "Image n\xB0 - 2"}}));
    EXPECT_EQ(m_tree.GetSelectedItem(), image2);
    EXPECT_FALSE(m_tree.DeleteItem(image1));
    EXPECT_FALSE(m_tree.SelectItem(image1));
    EXPECT_EQ(m_tree.GetItemData(image1), 0u);
    EXPECT_EQ(m_tree.GetNextSiblingItem(image1), nullptr);

    EXPECT_TRUE(m_tree.DeleteAllItems()); // the caret goes with everything else
    EXPECT_EQ(Take(), (std::vector<Note>{{TVN_SELCHANGING, TVC_UNKNOWN, "", ""},
                                         {TVN_SELCHANGED, TVC_UNKNOWN, "", ""}}));
    EXPECT_EQ(m_tree.GetCount(), 0u);
    EXPECT_EQ(m_tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_tree.GetRootItem(), nullptr);
}

// Three 18 x 17 pictures added to the list: red, green and blue squares on the key colour. The index of the
// first, -1 on failure.
int AddSquares(CImageList& images) {
    const int w = 54, h = 17;
    std::vector<DWORD> pixels(static_cast<std::size_t>(w) * h, 0x00EFEFED);
    for (int y = 3; y < 14; ++y)
        for (int x = 0; x < w; ++x)
            if (x % 18 >= 3 && x % 18 < 15)
                pixels[static_cast<std::size_t>(y) * w + x] = x < 18 ? 0x00FF0000 : x < 36 ? 0x0000FF00 : 0x000000FF;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP strip = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memcpy(bits, pixels.data(), pixels.size() * 4);
    const int first = ImageList_AddMasked(images, strip, RGB(237, 239, 239));
    DeleteObject(strip);
    return first;
}

TEST_F(UiTreeView, TheTreeShowsItsImagesTextsAndTheSelection) {
    CImageList images;
    ASSERT_TRUE(images.Create(18, 17, ILC_COLOR24 | ILC_MASK, 3, 0));
    EXPECT_EQ(AddSquares(images), 0);
    m_tree.SetImageList(&images, TVSIL_NORMAL);
    const HTREEITEM image2 = m_tree.GetNextSiblingItem(m_tree.GetChildItem(m_series));
    m_tree.SelectItem(image2);
    PumpPending();
    GrabToPng(m_tree, "treeview_series");

    RECT label{};
    ASSERT_TRUE(m_tree.GetItemRect(image2, &label, TRUE));
    EXPECT_EQ(GrabPixel(m_tree, label.left + 4, (label.top + label.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));
    // The blue square of picture 2 sits left of the label of each image item.
    int blue = 0;
    for (int x = label.left - 24; x < label.left; ++x)
        blue += GrabPixel(m_tree, x, (label.top + label.bottom) / 2) == RGB(0, 0, 255);
    EXPECT_GE(blue, 6);
    // The series shows the green picture.
    RECT series{};
    ASSERT_TRUE(m_tree.GetItemRect(m_series, &series, TRUE));
    int green = 0;
    for (int x = series.left - 24; x < series.left; ++x)
        green += GrabPixel(m_tree, x, (series.top + series.bottom) / 2) == RGB(0, 255, 0);
    EXPECT_GE(green, 6);
    m_tree.SetImageList(nullptr, TVSIL_NORMAL);
}

// An item's picture is made once while its image list keeps its pictures, whatever becomes of the items (each
// insertion, removal or caret move shows the items again): a picture made anew each time is a new pixmap that
// Qt's pixmap cache keeps, so paging through a long series grew the program by a picture a step. A picture
// the list gains is shown once it is there.
TEST_F(UiTreeView, AnItemsPictureIsMadeOnceWhileItsListKeepsItsPictures) {
    CImageList images;
    ASSERT_TRUE(images.Create(18, 17, ILC_COLOR24 | ILC_MASK, 6, 0));
    ASSERT_EQ(AddSquares(images), 0);
    m_tree.SetImageList(&images, TVSIL_NORMAL);
    const HTREEITEM first = m_tree.GetChildItem(m_series);
    m_tree.SelectItem(first);
    PumpPending();
    auto* view = PlatformWidgetOf(m_tree.m_hWnd)->findChild<QTreeView*>();
    if (!view)
        view = qobject_cast<QTreeView*>(PlatformWidgetOf(m_tree.m_hWnd));
    ASSERT_NE(view, nullptr);
    const auto picture = [view](int row) {
        // Patient, study, first series, the image of that row.
        const QAbstractItemModel* model = view->model();
        const QModelIndex series = model->index(0, 0, model->index(0, 0, model->index(0, 0)));
        return model->data(model->index(row, 0, series), Qt::DecorationRole).value<QPixmap>();
    };
    const qint64 made = picture(0).cacheKey();
    ASSERT_FALSE(picture(0).isNull());
    for (int step = 0; step < 20; ++step) {
        const HTREEITEM added = m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE,
                                                  "Image n\xB0 - 4", 2, 2, 0, 0, 0, m_series, TVI_LAST);
        m_tree.SelectItem(added);
        PumpPending();
        m_tree.DeleteItem(added);
        m_tree.SelectItem(first);
        PumpPending();
    }
    EXPECT_EQ(picture(0).cacheKey(), made) << "the same picture, not one made again";

    m_tree.SetItemImage(first, 4, 4);
    EXPECT_TRUE(picture(0).isNull()) << "the list has no picture 4 yet";
    ASSERT_EQ(AddSquares(images), 3);
    EXPECT_FALSE(picture(0).isNull()) << "the list's new picture";
    m_tree.SetImageList(nullptr, TVSIL_NORMAL);
}

} // namespace
} // namespace uitest
