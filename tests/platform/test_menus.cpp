// Menus: items by position and by command (searched through submenus), separators, submenus owned by their
// item, checks and greying, the refusals of bad handles and loops, and popups chosen by a test or shown as
// Qt menus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/gdi/pens_brushes.h"
#include "platform/mfc/CMenu.h"
#include "platform/ui/menus.h"
#include "platform/win32/errors.h"
#include "tests/platform/last_error.h"
#include "tests/platform/qt_test_app.h"

namespace {

using platformtest::kSentinel;
// All bits set: the answer for a missing item, and from GetMenuItemID also for an item that opens
// a submenu. As a UINT it compares with both results without a sign mismatch.
const UINT kNone = static_cast<UINT>(-1);

// "menu": Open 10, separator, Zoom > (In 20, Out 21), Play 11 (greyed), separator, Quit 12.
struct Sample {
    // Both menus start out independent. The MF_POPUP append below makes zoom part of top, so from
    // then on destroying top destroys zoom too.
    HMENU top = CreatePopupMenu();
    HMENU zoom = CreatePopupMenu();
    Sample() {
        AppendMenuA(zoom, MF_STRING, 20, "In");
        AppendMenuA(zoom, MF_STRING | MF_CHECKED, 21, "Out");
        AppendMenuA(top, MF_STRING, 10, "&Open");
        AppendMenuA(top, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(top, MF_POPUP, reinterpret_cast<UINT_PTR>(zoom), "&Zoom");
        AppendMenuA(top, MF_STRING | MF_GRAYED, 11, "Play");
        AppendMenuA(top, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(top, MF_STRING, 12, "Quit");
    }
    // Frees zoom only while it is still attached. A test that detaches zoom must find it another
    // owner, and one that destroys top itself must clear the member first.
    ~Sample() { DestroyMenu(top); }
};

// The buffer starts as "?", so a failed lookup that writes nothing can be told from a separator,
// whose text is empty.
std::string Text(HMENU menu, UINT item, UINT flags) {
    char buffer[64] = "?";
    GetMenuStringA(menu, item, buffer, sizeof buffer, flags);
    return buffer;
}

// The texts of the menu's items, separators as "-".
std::vector<std::string> Texts(HMENU menu) {
    std::vector<std::string> texts;
    // Items are read by position because ids cannot tell them apart here: separators have id 0 and
    // a submenu's item has none.
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        texts.push_back(GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR ? "-" : Text(menu, i, MF_BYPOSITION));
    return texts;
}

TEST(Menus, PositionsIdsStatesAndTexts) {
    Sample s;
    // Six items make 0 to 5 the valid positions, so 6 and -1 in the table below are the nearest
    // misses on either side.
    ASSERT_EQ(GetMenuItemCount(s.top), 6);
    struct Row {
        int position;
        UINT id;
        UINT state;
        const char* text;
    };
    // MF_STRING is 0, so a plain enabled item has no state bits at all. For Zoom the expected
    // state is MF_POPUP (0x10) with the count 2 shifted up by 8, which gives 0x210.
    const Row rows[] = {
        {0, 10, MF_STRING, "&Open"},
        {1, 0, MF_SEPARATOR, ""},
        {2, kNone, MF_POPUP | (2u << 8), "&Zoom"}, // a submenu: id -1, its item count in the high byte
        {3, 11, MF_GRAYED, "Play"},
        {5, 12, MF_STRING, "Quit"},
        {6, kNone, kNone, "?"}, // past the end
        {-1, kNone, kNone, "?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        EXPECT_EQ(GetMenuItemID(s.top, row.position), row.id);
        // The cast turns -1 into the largest UINT, so here the negative row is tested as a
        // position far past the end.
        EXPECT_EQ(GetMenuState(s.top, static_cast<UINT>(row.position), MF_BYPOSITION), row.state);
        EXPECT_EQ(Text(s.top, static_cast<UINT>(row.position), MF_BYPOSITION), row.text);
    }
    EXPECT_EQ(GetSubMenu(s.top, 2), s.zoom);
    EXPECT_EQ(GetSubMenu(s.top, 0), nullptr);
    EXPECT_EQ(GetSubMenu(s.top, 9), nullptr);
    // The length, and a text cut to the buffer.
    EXPECT_EQ(GetMenuStringA(s.top, 10, nullptr, 0, MF_BYCOMMAND), 5);
    // Three bytes hold two characters and the terminator, and the result is the number of
    // characters copied, not the full length of 5.
    char small[3];
    EXPECT_EQ(GetMenuStringA(s.top, 10, small, sizeof small, MF_BYCOMMAND), 2);
    EXPECT_STREQ(small, "&O");
}

TEST(Menus, ByCommandSearchesSubmenusAndReportsThePreviousState) {
    Sample s;
    // Item 21 is in zoom, yet the question goes to top: a lookup by command descends into
    // submenus.
    EXPECT_EQ(GetMenuState(s.top, 21, MF_BYCOMMAND), MF_CHECKED);
    // Each call returns the state from before its change, so these lines depend on their order.
    // Sample checks item 21, the first call reports that and clears it, and the second reports it
    // cleared.
    EXPECT_EQ(CheckMenuItem(s.top, 21, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(s.top, 21, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(EnableMenuItem(s.top, 11, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(s.top, 20, MF_BYCOMMAND | MF_DISABLED), static_cast<BOOL>(MF_ENABLED));
    // MF_DISABLED and MF_GRAYED are different bits, and the state keeps the one that was set.
    EXPECT_EQ(GetMenuState(s.zoom, 0, MF_BYPOSITION), MF_DISABLED);
    // Position 3 is item 11, enabled by command a few lines above, so its previous state is now
    // MF_ENABLED.
    EXPECT_EQ(EnableMenuItem(s.top, 3, MF_BYPOSITION | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    // Missing items.
    EXPECT_EQ(CheckMenuItem(s.top, 99, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    // A missing item gives -1, which as a BOOL is also nonzero. Callers have to compare with -1,
    // since 0 means the item was enabled before.
    EXPECT_EQ(EnableMenuItem(s.top, 99, MF_BYCOMMAND), -1);
    EXPECT_EQ(GetMenuState(s.top, 99, MF_BYCOMMAND), kNone);
    EXPECT_EQ(GetMenuStringA(s.top, 99, nullptr, 0, MF_BYCOMMAND), 0);
}

TEST(Menus, InsertBeforeThePositionOrTheCommand) {
    Sample s;
    ASSERT_TRUE(InsertMenuA(s.top, 1, MF_BYPOSITION | MF_STRING, 13, "Save"));
    ASSERT_TRUE(InsertMenuA(s.top, 100, MF_BYPOSITION | MF_STRING, 14, "Last")); // past the end: appended
    ASSERT_TRUE(InsertMenuA(s.top, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 15, "Very last"));
    // Command 21 is found at position 1 of zoom, so the new item goes between "In" and "Out"
    // although top was the menu passed in.
    ASSERT_TRUE(InsertMenuA(s.top, 21, MF_BYCOMMAND | MF_STRING, 22, "Fit")); // into the submenu
    EXPECT_EQ(Texts(s.top), (std::vector<std::string>{"&Open", "Save", "-", "&Zoom", "Play", "-", "Quit", "Last",
                                                       "Very last"}));
    EXPECT_EQ(Texts(s.zoom), (std::vector<std::string>{"In", "Fit", "Out"}));

    SetLastError(kSentinel);
    // An unknown command fails and appends nothing, unlike a position past the end.
    EXPECT_FALSE(InsertMenuA(s.top, 99, MF_BYCOMMAND | MF_STRING, 23, "Nowhere"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
}

// Deleting by position works on the menu as it is after the earlier deletions, as a caller trimming a
// resource menu relies on.
TEST(Menus, DeletionsByPositionShiftTheLaterItems) {
    struct Row {
        std::vector<UINT> positions;
        std::vector<std::string> left;
    };
    // Positions count in the menu as it is at that moment. In {1, 1} the first deletion takes the
    // separator, Zoom moves up to 1, and the second takes Zoom. In {3, 2, 1, 0} the order is
    // descending, so no pending position shifts and the first four original items go.
    const Row rows[] = {
        {{0}, {"-", "&Zoom", "Play", "-", "Quit"}},
        {{5, 0}, {"-", "&Zoom", "Play", "-"}},
        {{1, 1}, {"&Open", "Play", "-", "Quit"}},
        {{3, 2, 1, 0}, {"-", "Quit"}},
    };
    for (const Row& row : rows) {
        // A fresh menu for each row, because the deletions change it.
        Sample s;
        for (UINT position : row.positions)
            ASSERT_TRUE(DeleteMenu(s.top, position, MF_BYPOSITION));
        EXPECT_EQ(Texts(s.top), row.left);
    }
}

TEST(Menus, DeleteDestroysTheSubmenuRemoveHandsItBack) {
    {
        Sample s;
        ASSERT_TRUE(DeleteMenu(s.top, 2, MF_BYPOSITION));
        EXPECT_FALSE(IsMenu(s.zoom));
    }
    {
        Sample s;
        // Removing takes the item away but leaves its submenu alive and without an owner. Whoever
        // removes it has to destroy it or attach it again.
        ASSERT_TRUE(RemoveMenu(s.top, 2, MF_BYPOSITION));
        ASSERT_TRUE(IsMenu(s.zoom));
        // Free again, so another menu may hold it.
        HMENU other = CreatePopupMenu();
        // This succeeds only because zoom was detached: a submenu that already belongs to an item
        // is refused, as BadHandlesAndLoopsAreRefused shows.
        EXPECT_TRUE(AppendMenuA(other, MF_POPUP, reinterpret_cast<UINT_PTR>(s.zoom), "Zoom"));
        // Destroying the new owner also frees zoom, which the Sample destructor no longer reaches
        // through top.
        DestroyMenu(other);
        EXPECT_FALSE(IsMenu(s.zoom));
    }
    {
        Sample s;
        // Replacing the submenu's item by a plain one destroys the submenu.
        ASSERT_TRUE(ModifyMenuA(s.top, 2, MF_BYPOSITION | MF_STRING, 30, "Reset zoom"));
        EXPECT_FALSE(IsMenu(s.zoom));
        // The replacement stays in the old item's place, so the positions after it do not move and
        // Quit is still at 5 below.
        EXPECT_EQ(GetMenuItemID(s.top, 2), 30u);
        // Modifying by command reaches into submenus and keeps the position.
        ASSERT_TRUE(ModifyMenuA(s.top, 12, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 31, "Exit"));
        EXPECT_EQ(GetMenuItemID(s.top, 5), 31u);
        EXPECT_EQ(GetMenuState(s.top, 5, MF_BYPOSITION), MF_CHECKED);
    }
    {
        Sample s;
        // Destroying the whole menu destroys its submenus.
        DestroyMenu(s.top);
        EXPECT_FALSE(IsMenu(s.zoom));
        // Keeps the destructor from destroying the same handle a second time.
        s.top = nullptr;
    }
}

TEST(Menus, RadioCheckClearsTheRestOfTheRange) {
    // Every item starts checked, so a cleared mark shows exactly which items the call touched.
    HMENU menu = CreatePopupMenu();
    for (UINT id = 40; id < 45; ++id)
        AppendMenuA(menu, MF_STRING | MF_CHECKED, id, "scale");
    ASSERT_TRUE(CheckMenuRadioItem(menu, 1, 3, 2, MF_BYPOSITION));
    // The range is positions 1 to 3 and the chosen one is 2: items 1 and 3 lose their marks, while
    // 0 and 4 lie outside and keep theirs.
    const UINT expected[] = {MF_CHECKED, 0, MF_CHECKED, 0, MF_CHECKED};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED, expected[i]) << i;
    ASSERT_TRUE(CheckMenuRadioItem(menu, 40, 44, 44, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(menu, 44, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(menu, 40, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_FALSE(CheckMenuRadioItem(menu, 1, 3, 4, MF_BYPOSITION)); // the item is outside the range
    DestroyMenu(menu);
}

TEST(Menus, BadHandlesAndLoopsAreRefused) {
    HMENU stale = CreateMenu();
    ASSERT_TRUE(DestroyMenu(stale));
    // Four ways to be wrong: a handle that was valid and then destroyed, an arbitrary number, a
    // live handle of another kind (a brush), and null. All must get the same error.
    const HMENU forged[] = {stale, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(0x12345)),
                            reinterpret_cast<HMENU>(GetStockObject(WHITE_BRUSH)), nullptr};
    for (HMENU bad : forged) {
        SetLastError(kSentinel);
        // The count is -1 rather than 0, so a bad handle is not mistaken for an empty menu.
        EXPECT_EQ(GetMenuItemCount(bad), -1);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
        SetLastError(kSentinel);
        EXPECT_FALSE(AppendMenuA(bad, MF_STRING, 1, "x"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
        EXPECT_FALSE(DestroyMenu(bad));
        EXPECT_FALSE(IsMenu(bad));
    }

    Sample s;
    // A menu inside its own submenu, a submenu given to a second item, and a dead submenu.
    SetLastError(kSentinel);
    // zoom already hangs below top, so this would close a circle that a search or a recursive
    // destroy could never leave.
    EXPECT_FALSE(AppendMenuA(s.zoom, MF_POPUP, reinterpret_cast<UINT_PTR>(s.top), "loop"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // zoom belongs to the Zoom item, and a second owner would mean that two items destroy the same
    // menu.
    EXPECT_FALSE(AppendMenuA(s.top, MF_POPUP, reinterpret_cast<UINT_PTR>(s.zoom), "twice"));
    EXPECT_FALSE(AppendMenuA(s.top, MF_POPUP, reinterpret_cast<UINT_PTR>(s.top), "itself"));
    SetLastError(kSentinel);
    // A dead submenu is reported as a bad menu handle, whereas a loop among live menus is a bad
    // parameter.
    EXPECT_FALSE(AppendMenuA(s.top, MF_POPUP, reinterpret_cast<UINT_PTR>(stale), "dead"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    // None of the refused calls may leave a half-made item behind.
    EXPECT_EQ(GetMenuItemCount(s.top), 6);
}

TEST(Menus, ClassLibraryMenuOwnsWhatItCreatesAndBorrowsSubmenus) {
    // Declared outside the block so that the handle can be checked after its CMenu is gone.
    HMENU kept;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        CMenu sub;
        ASSERT_TRUE(sub.CreatePopupMenu());
        sub.AppendMenu(MF_STRING, 5, "five");
        // Detach gives up ownership as the handle is passed on. Without it the destructor of sub
        // would destroy a menu that now belongs to the item.
        ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "sub"));
        // The pointer is borrowed: the test never deletes it, and the submenu stays owned by its
        // item.
        CMenu* borrowed = menu.GetSubMenu(0);
        ASSERT_NE(borrowed, nullptr);
        EXPECT_EQ(borrowed, menu.GetSubMenu(0)); // one object per handle
        CString text;
        EXPECT_EQ(borrowed->GetMenuString(5, text, MF_BYCOMMAND), 4);
        EXPECT_EQ(std::string(static_cast<LPCSTR>(text)), "five");
        EXPECT_EQ(menu.GetSubMenu(1), nullptr);
        kept = menu.m_hMenu;
    }
    EXPECT_FALSE(IsMenu(kept)); // destroyed with its CMenu

    CMenu detached;
    detached.CreateMenu();
    // After Detach the CMenu no longer destroys the menu, so the test has to do it by hand.
    HMENU handle = detached.Detach();
    EXPECT_TRUE(IsMenu(handle));
    DestroyMenu(handle);
}

// Popups chosen by a test instead of a person.
UINT g_choice = 0;
HMENU g_shown = nullptr;
// Stands in for the person at the menu: it opens nothing, records which menu was offered and
// returns g_choice, where 0 means dismissed.
UINT Choose(HMENU menu, UINT, int, int, HWND) {
    g_shown = menu;
    return g_choice;
}
std::vector<std::pair<HWND, UINT>> g_posted;
// Records the command instead of sending it, since the owner in these tests is not a real window.
BOOL Post(HWND owner, UINT command) {
    g_posted.emplace_back(owner, command);
    return TRUE;
}

// The address of a static is non-null and the same on every call, which is all the tests need. It
// must never be used as a real window.
HWND FakeOwner() {
    static int window;
    return reinterpret_cast<HWND>(&window);
}

// Installs the chooser and poster for one test and puts the previous ones back. The globals they
// write to are shared, so the constructor resets them first.
class PopupTest : public ::testing::Test {
protected:
    PopupTest() {
        g_choice = 0;
        g_shown = nullptr;
        g_posted.clear();
        m_chooser = platform::SetPopupMenuChooser(Choose);
        m_poster = platform::SetMenuCommandPoster(Post);
    }
    ~PopupTest() override {
        platform::SetPopupMenuChooser(m_chooser);
        platform::SetMenuCommandPoster(m_poster);
    }

private:
    platform::PopupMenuChooser m_chooser = nullptr;
    platform::MenuCommandPoster m_poster = nullptr;
};

TEST_F(PopupTest, ReturnCommandOrPostItToTheOwner) {
    Sample s;
    g_choice = 21;
    // With TPM_RETURNCMD the result is the command itself and nothing is posted. Command 21 comes
    // from the submenu.
    EXPECT_EQ(TrackPopupMenu(s.top, TPM_RETURNCMD | TPM_CENTERALIGN, 10, 10, 0, FakeOwner(), nullptr), 21);
    EXPECT_EQ(g_shown, s.top);
    EXPECT_TRUE(g_posted.empty());

    // Without TPM_RETURNCMD the result only says that the call worked, and the command goes to the
    // owner through the poster.
    EXPECT_TRUE(TrackPopupMenu(s.top, TPM_CENTERALIGN, 10, 10, 0, FakeOwner(), nullptr));
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0], std::make_pair(FakeOwner(), 21u));

    // Dismissed: nothing posted, 0 with TPM_RETURNCMD.
    g_choice = 0;
    EXPECT_EQ(TrackPopupMenu(s.top, TPM_RETURNCMD, 0, 0, 0, FakeOwner(), nullptr), 0);
    EXPECT_TRUE(TrackPopupMenu(s.top, 0, 0, 0, 0, FakeOwner(), nullptr));
    // Still the one entry from the earlier choice, so neither dismissal posted anything.
    EXPECT_EQ(g_posted.size(), 1u);

    SetLastError(kSentinel);
    EXPECT_FALSE(TrackPopupMenu(s.top, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// The popup as a Qt menu: a timer looks at it while it is open, as a person would, then picks an item
// with the keyboard.
TEST(QtPopupMenu, ShowsTheItemsAndReturnsTheCommandChosen) {
    EnsureTestApplication();
    // Null selects the real Qt menu. The expected null result also shows that the fixture above
    // left no chooser installed.
    ASSERT_EQ(platform::SetPopupMenuChooser(nullptr), nullptr);
    Sample s;
    AppendMenuA(s.top, MF_STRING, 50, "Arri\xE8re"); // Windows-1252
    // The two flags start at the opposite of what is expected, so the test fails if the timer
    // never gets to look at the menu.
    struct Seen {
        QStringList texts;
        bool playEnabled = true;
        bool zoomHasSubmenu = false;
    } seen;
    // TrackPopupMenu blocks until the menu closes, so the inspection has to be queued before the
    // call. The zero timer fires once the menu's event loop runs.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            seen.texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->text() == QLatin1String("Play"))
                seen.playEnabled = action->isEnabled();
            if (action->menu())
                seen.zoomHasSubmenu = action->menu()->actions().size() == 2;
        }
        // The last action is item 50, appended above, so Return must yield 50.
        menu->setActiveAction(menu->actions().last());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    EXPECT_EQ(TrackPopupMenu(s.top, TPM_RETURNCMD, 100, 100, 0, FakeOwner(), nullptr), 50);
    EXPECT_EQ(seen.texts, (QStringList{"&Open", "-", "&Zoom", "Play", "-", "Quit", QString::fromUtf8("Arrière")}));
    EXPECT_FALSE(seen.playEnabled);
    EXPECT_TRUE(seen.zoomHasSubmenu);

    // Escape closes it without a command.
    QTimer::singleShot(0, [] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        if (QWidget* menu = QApplication::activePopupWidget())
            QApplication::sendEvent(menu, &escape);
    });
    EXPECT_EQ(TrackPopupMenu(s.top, TPM_RETURNCMD, 100, 100, 0, FakeOwner(), nullptr), 0);
}

} // namespace
