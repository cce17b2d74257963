// The "ComboBox" and "ListBox" classes on QComboBox and QListWidget: strings with an item datum each,
// sorted on insertion with CBS_SORT / LBS_SORT, and the user's choices told to the parent. Changes made by
// messages are not notified, as on Windows.
#include <algorithm>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "platform/ui/detail/control_class.h"

namespace winui::controls {

namespace {

// Role of the item datum. It is also the role QComboBox::insertItem gives its user data, so a
// datum passed there and one set by CB_SETITEMDATA share one slot.
constexpr int kDataRole = Qt::UserRole;

// A null lParam reads as the empty string, so the callers need no check of their own.
QString ArgText(LPARAM lParam) {
    return ToQt(lParam ? reinterpret_cast<const char*>(lParam) : "");
}

// Where a sorted list takes a new string: before the first that compares greater, ignoring case.
int SortedPlace(int count, const std::function<QString(int)>& textOf, const QString& text) {
    int i = 0;
    // Equal strings are passed over, so a new one lands after those already there: "b" added to
    // "a", "B", "c" goes to index 2. The scan is linear and expects the list to be in order
    // already.
    while (i < count && textOf(i).compare(text, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

// Where CB_ADDSTRING / LB_ADDSTRING (add) or CB_INSERTSTRING / LB_INSERTSTRING put a string: the end, its
// sorted place, or the index asked (-1: the end); -1 for an index past the end.
int InsertionPlace(bool add, bool sorted, int index, int count, const std::function<QString(int)>& textOf,
                   const QString& text) {
    // Adding ignores the index; inserting ignores the sort style.
    if (add)
        return sorted ? SortedPlace(count, textOf, text) : count;
    if (index == -1)
        return count;
    // An index equal to the count is still good: with 3 items, 3 appends, while 4 and -2 give -1.
    return index >= 0 && index <= count ? index : -1;
}

// ---- ComboBox ----

class ComboWidget final : public QComboBox {
public:
    ComboWidget(HWND hwnd, QWidget* parent) : QComboBox(parent), m_hwnd(hwnd) {}
    void showPopup() override {
        // Sent before the popup opens, while CBN_CLOSEUP follows its closing. Both are direct
        // calls, not Qt signals, so the blocker in ComboMessage does not hold them back and
        // CB_SHOWDROPDOWN notifies too.
        NotifyCommand(m_hwnd, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        NotifyCommand(m_hwnd, CBN_CLOSEUP);
    }

    // The drop-down kinds keep one line's height; the simple box shows its list in its own window.
    bool DropsDown() const { return (StyleOf(m_hwnd) & 3) != CBS_SIMPLE; }
    // A height set by CB_SETITEMHEIGHT wins over the font's. With a font 16 high the field is 18
    // and the closed window 24.
    int SelectionHeight() const { return m_selectionHeight > 0 ? m_selectionHeight : fontMetrics().height() + 2; }
    int ItemHeight() const { return m_itemHeight > 0 ? m_itemHeight : fontMetrics().height(); }
    // The window's height when closed: the selection field within its edges.
    int ClosedHeight() const { return SelectionHeight() + 6; }
    void SetSelectionHeight(int height) { m_selectionHeight = height; }
    void SetItemHeight(int height) {
        m_itemHeight = height;
        FitList();
    }
    int DroppedHeight() const { return m_dropped; }
    // The height counts the field as well as the list: 200 with a closed height of 24 and items of
    // 16 shows (200 - 24) / 16 = 11 items. A height of 0 gives a negative quotient, raised to 1.
    void SetDroppedHeight(int height) {
        m_dropped = height;
        FitList();
    }

private:
    // As many items as the dropped height holds below the field, one at least.
    void FitList() { setMaxVisibleItems(std::max(1, (m_dropped - ClosedHeight()) / std::max(1, ItemHeight()))); }

    HWND m_hwnd;
    // Pixels from the window's top to the bottom of the open list; taken from the creation height
    // and from later resizes.
    int m_dropped = 0;
    int m_selectionHeight = 0; // 0: from the font
    // One height for all items; 0 means the font's.
    int m_itemHeight = 0;
};

// Sizes the window to the closed height, keeping its width.
void FitClosed(HWND hwnd, const ComboWidget& combo) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The height asked for is the closed one, so the WM_WINDOWPOSCHANGING case in ComboProc does
    // not mistake it for a new dropped height.
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, combo.ClosedHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

QWidget* MakeCombo(HWND hwnd, QWidget* host, DWORD style, const char* text) {
    auto* combo = new ComboWidget(hwnd, host);
    // The low two bits hold the kind as a number, not as separate flags, so they are masked and
    // compared whole.
    const DWORD kind = style & 3;
    combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // Otherwise Qt would add the typed text to the list when Enter is pressed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The first text is set before the signals are connected, so creating the box notifies nobody.
    // A box without an edit field ignores the text.
    if (combo->isEditable())
        combo->setEditText(ToQt(text));
    // The combo is the context object, so the connection ends with the widget.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [hwnd] { NotifyCommand(hwnd, CBN_SELCHANGE); });
    QObject::connect(combo, &QComboBox::editTextChanged, combo, [hwnd, combo] {
        // The text can change without typing, so the parent is told only while the edit field has
        // the focus.
        if (combo->isEditable() && combo->lineEdit() && combo->lineEdit()->hasFocus()) {
            NotifyCommand(hwnd, CBN_EDITUPDATE);
            NotifyCommand(hwnd, CBN_EDITCHANGE);
        }
    });
    return combo;
}

LRESULT ComboMessage(HWND hwnd, ComboWidget* combo, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Holds back the box's own signals until return, which keeps changes made by messages from
    // reaching the handlers connected in MakeCombo.
    const QSignalBlocker quiet(combo);
    // The count before the message acts; a case that changes the list must ask the box again, as
    // CB_DELETESTRING does.
    const int count = combo->count();
    // Through the signed type, so that a wParam of -1 stays -1 and can mean "the end" or "none".
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    const auto textOf = [combo](int i) { return combo->itemText(i); };
    const bool valid = index >= 0 && index < count;
    switch (msg) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const QString text = ArgText(lParam);
        const int at = InsertionPlace(msg == CB_ADDSTRING, StyleOf(hwnd) & CBS_SORT, index, count, textOf, text);
        if (at < 0)
            return CB_ERR;
        // An existing selection needs no repair: Qt keeps it on its item, so with item 2 chosen an
        // insertion at 0 makes it item 3.
        const int before = combo->currentIndex();
        combo->insertItem(at, text, QVariant::fromValue<qulonglong>(0));
        // Qt selects the first item added to an empty box; Windows selects nothing.
        if (before < 0)
            combo->setCurrentIndex(-1);
        return at;
    }
    case CB_DELETESTRING:
        if (!valid)
            return CB_ERR;
        combo->removeItem(index);
        return combo->count();
    case CB_RESETCONTENT:
        combo->clear();
        // Typed text belongs to no item, so it is emptied separately.
        if (combo->isEditable())
            combo->setEditText(QString());
        return CB_OKAY;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return combo->currentIndex();
    case CB_SETCURSEL:
        // Any index outside the list, -1 included, clears the selection and answers CB_ERR, even
        // when clearing was what the caller wanted.
        combo->setCurrentIndex(valid ? index : -1);
        if (!valid && combo->isEditable())
            combo->setEditText(QString());
        return valid ? index : CB_ERR;
    case CB_GETLBTEXT:
        if (!valid)
            return CB_ERR;
        // The message carries no buffer size, so the limit passed is in effect none. The caller
        // must provide the length from CB_GETLBTEXTLEN plus the terminator.
        return CopyOut(FromQt(combo->itemText(index)), reinterpret_cast<char*>(lParam), ~std::size_t{0} >> 1);
    case CB_GETLBTEXTLEN:
        // Counts the bytes of the converted text, which is what CB_GETLBTEXT copies, not Qt's
        // characters.
        return valid ? static_cast<LRESULT>(FromQt(combo->itemText(index)).size()) : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid)
            return CB_ERR;
        combo->setItemData(index, QVariant::fromValue(static_cast<qulonglong>(lParam)), kDataRole);
        return TRUE;
    case CB_GETITEMDATA:
        // A stored datum of -1 cannot be told from CB_ERR by the result alone.
        return valid ? static_cast<LRESULT>(combo->itemData(index, kDataRole).toULongLong()) : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return FindItem(count, textOf, index, ArgText(lParam), msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        const int found = FindItem(count, textOf, index, ArgText(lParam), false);
        // With no match the selection stays as it was and the negative result is returned.
        if (found >= 0)
            combo->setCurrentIndex(found);
        return found;
    }
    case CB_LIMITTEXT:
        // Zero asks for the largest limit; anything larger is cut to it first, so the cast to int
        // cannot overflow.
        if (combo->lineEdit())
            combo->lineEdit()->setMaxLength(wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE);
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam)
            combo->showPopup();
        else
            combo->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return combo->view() && combo->view()->isVisible() ? TRUE : FALSE;
    case CB_SETITEMHEIGHT: {
        const auto height = static_cast<int>(lParam);
        if (height <= 0 || height > 255 || (index < -1))
            return CB_ERR;
        // Index -1 sets the selection field, which also changes the closed height: 20 makes the
        // window 26 high. Any other index sets the height common to all items.
        if (index == -1) {
            combo->SetSelectionHeight(height);
            if (combo->DropsDown())
                FitClosed(hwnd, *combo);
        } else {
            combo->SetItemHeight(height);
        }
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
        if (index < -1)
            return CB_ERR;
        return index == -1 ? combo->SelectionHeight() : combo->ItemHeight();
    case CB_GETDROPPEDCONTROLRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out)
            return CB_ERR;
        GetWindowRect(hwnd, out);
        // Only the bottom moves: a box from 100 to 124 with a dropped height of 200 reports 300.
        // The result is at least the window's present height.
        if (combo->DropsDown())
            out->bottom = out->top + std::max<LONG>(combo->DroppedHeight(), out->bottom - out->top);
        return TRUE;
    }
    case CB_INITSTORAGE:
        // Nothing is reserved; the answer is the present count plus the items announced, 105 for 5
        // and 100.
        return count + static_cast<LRESULT>(wParam);
    case WM_SETTEXT:
        // With an edit field the text is simply set. A drop-down list can only show one of its
        // items, so it selects the exact match or fails.
        if (combo->isEditable()) {
            combo->setEditText(ArgText(lParam));
        } else {
            const int found = FindItem(count, textOf, -1, ArgText(lParam), true);
            if (found < 0)
                return CB_ERR;
            combo->setCurrentIndex(found);
        }
        return TRUE;
    case WM_GETTEXT:
        return CopyOut(FromQt(combo->currentText()), reinterpret_cast<char*>(lParam), static_cast<std::size_t>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(FromQt(combo->currentText()).size());
    default:
        return CB_ERR;
    }
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* combo = WidgetAs<ComboWidget>(hwnd);
    // Messages in this range that ComboMessage has no case for get CB_ERR and do not reach the
    // default procedure.
    if (combo && ((msg >= CB_LIMITTEXT && msg <= CB_INITSTORAGE) || msg == WM_SETTEXT || msg == WM_GETTEXT ||
                  msg == WM_GETTEXTLENGTH)) {
        const LRESULT result = ComboMessage(hwnd, combo, msg, wParam, lParam);
        // The window's own text is set as well, but the caller gets the box's result.
        if (msg == WM_SETTEXT)
            DefWindowProcA(hwnd, msg, wParam, lParam);
        return result;
    }
    if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS)
        NotifyCommand(hwnd, msg == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
    // A simple box skips these cases and keeps the height it is given.
    if (combo && combo->DropsDown()) {
        switch (msg) {
        case WM_CREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            // The creation height describes the open box, so it is saved before the window shrinks
            // to one line.
            combo->SetDroppedHeight(cs ? cs->cy : 0);
            FitClosed(hwnd, *combo);
            break;
        }
        case WM_WINDOWPOSCHANGING:
            // A new height is the dropped one; the window stays one line high.
            if (auto* pos = reinterpret_cast<WINDOWPOS*>(lParam); pos && !(pos->flags & SWP_NOSIZE)) {
                // With a closed height of 24, a request for 200 becomes the dropped height and the
                // window stays at 24; a request for 24 leaves the dropped height alone.
                if (pos->cy != combo->ClosedHeight())
                    combo->SetDroppedHeight(pos->cy);
                pos->cy = combo->ClosedHeight();
            }
            break;
        case WM_SETFONT: {
            // The default procedure goes first because the closed height is measured from the
            // widget's font.
            const LRESULT result = DefControlProc(hwnd, msg, wParam, lParam);
            FitClosed(hwnd, *combo); // the field follows the font's height
            return result;
        }
        default:
            break;
        }
    }
    return DefControlProc(hwnd, msg, wParam, lParam);
}

// ---- ListBox ----

class ListWidget final : public QListWidget {
public:
    using QListWidget::QListWidget;
};

bool MultipleSelection(HWND hwnd) {
    return (StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

QWidget* MakeList(HWND hwnd, QWidget* host, DWORD style, const char*) {
    auto* list = new ListWidget(host);
    // When both bits are set, extended selection wins.
    list->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::SingleSelection);
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE));
    list->setFrameShape((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    list->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Without LBS_NOTIFY the parent hears of neither selection nor double clicks; ListProc applies
    // the same rule to focus changes.
    if (style & LBS_NOTIFY) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [hwnd] { NotifyCommand(hwnd, LBN_SELCHANGE); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, [hwnd] { NotifyCommand(hwnd, LBN_DBLCLK); });
    }
    return list;
}

LRESULT ListMessage(HWND hwnd, ListWidget* list, UINT msg, WPARAM wParam, LPARAM lParam) {
    const QSignalBlocker quiet(list);
    const int count = list->count();
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    // Valid only for rows within the count, since item() gives null for others.
    const auto textOf = [list](int i) { return list->item(i)->text(); };
    const bool valid = index >= 0 && index < count;
    const bool multiple = MultipleSelection(hwnd);
    switch (msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        const QString text = ArgText(lParam);
        const int at = InsertionPlace(msg == LB_ADDSTRING, StyleOf(hwnd) & LBS_SORT, index, count, textOf, text);
        if (at < 0)
            return LB_ERR;
        // Made only once the place is known to be good; insertItem then hands ownership to the
        // list.
        auto* item = new QListWidgetItem(text);
        item->setData(kDataRole, QVariant::fromValue<qulonglong>(0));
        list->insertItem(at, item);
        return at;
    }
    case LB_DELETESTRING:
        if (!valid)
            return LB_ERR;
        // takeItem gives the item back to the caller, so it must be deleted here.
        delete list->takeItem(index);
        return list->count();
    case LB_RESETCONTENT:
        list->clear();
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_GETCURSEL:
        if (multiple)
            return list->currentRow() >= 0 ? list->currentRow() : 0; // the caret item
        // Asks for the selected item, not the current row: Qt can keep a current row after the
        // selection is cleared.
        return list->selectedItems().isEmpty() ? LB_ERR : list->row(list->selectedItems().front());
    case LB_SETCURSEL:
        if (multiple)
            return LB_ERR;
        // Clearing comes before the index check, so -1 leaves nothing selected and still answers
        // LB_ERR.
        list->clearSelection();
        if (!valid)
            return LB_ERR;
        list->setCurrentRow(index);
        list->item(index)->setSelected(true);
        list->scrollToItem(list->item(index));
        return index;
    case LB_GETSEL: {
        const auto i = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (i < 0 || i >= count)
            return LB_ERR;
        return list->item(i)->isSelected() ? 1 : 0;
    }
    case LB_SETSEL: {
        if (!multiple)
            return LB_ERR;
        // The item comes in lParam here and wParam says on or off, so the index and valid flag
        // worked out above do not apply.
        const auto i = static_cast<int>(lParam);
        if (i == -1) {
            for (int k = 0; k < count; ++k)
                list->item(k)->setSelected(wParam != 0);
            return 0;
        }
        if (i < 0 || i >= count)
            return LB_ERR;
        list->item(i)->setSelected(wParam != 0);
        return 0;
    }
    case LB_GETSELCOUNT:
        return multiple ? static_cast<LRESULT>(list->selectedItems().size()) : LB_ERR;
    case LB_GETSELITEMS: {
        if (!multiple)
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        LRESULT n = 0;
        // wParam is the room in the caller's array: with items 1, 3 and 4 selected and room for 2,
        // it gets 1 and 3 and the result is 2. A null array gives 0.
        for (int k = 0; k < count && out && static_cast<WPARAM>(n) < wParam; ++k)
            if (list->item(k)->isSelected())
                out[n++] = k;
        return n;
    }
    case LB_GETTEXT:
        if (!valid)
            return LB_ERR;
        return CopyOut(FromQt(list->item(index)->text()), reinterpret_cast<char*>(lParam), ~std::size_t{0} >> 1);
    case LB_GETTEXTLEN:
        return valid ? static_cast<LRESULT>(FromQt(list->item(index)->text()).size()) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid)
            return LB_ERR;
        list->item(index)->setData(kDataRole, QVariant::fromValue(static_cast<qulonglong>(lParam)));
        return TRUE;
    case LB_GETITEMDATA:
        return valid ? static_cast<LRESULT>(list->item(index)->data(kDataRole).toULongLong()) : LB_ERR;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return FindItem(count, textOf, index, ArgText(lParam), msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        if (multiple)
            return LB_ERR;
        const int found = FindItem(count, textOf, index, ArgText(lParam), false);
        // Reuses LB_SETCURSEL. The inner call's blocker restores the state it found, so signals
        // stay blocked until this call returns too.
        if (found >= 0)
            ListMessage(hwnd, list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        return found;
    }
    case LB_GETTOPINDEX: {
        // Probes just inside the top left corner; an empty list has no item there and answers 0.
        const QModelIndex top = list->indexAt(QPoint(2, 2));
        return top.isValid() ? top.row() : 0;
    }
    case LB_SETTOPINDEX:
        if (!valid)
            return LB_ERR;
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
        return 0;
    default:
        return LB_ERR;
    }
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* list = WidgetAs<ListWidget>(hwnd);
    // As with the combo box, a message in this range without a case answers LB_ERR.
    if (list && msg >= LB_ADDSTRING && msg <= LB_FINDSTRINGEXACT)
        return ListMessage(hwnd, list, msg, wParam, lParam);
    if ((msg == WM_SETFOCUS || msg == WM_KILLFOCUS) && (StyleOf(hwnd) & LBS_NOTIFY))
        NotifyCommand(hwnd, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
    return DefControlProc(hwnd, msg, wParam, lParam);
}

// CS_DBLCLKS lets windows of the class receive double-click messages.
const ControlClassRegistrar kCombo{{WC_COMBOBOXA, ComboProc, MakeCombo, CS_DBLCLKS, WM_CTLCOLOREDIT}};
const ControlClassRegistrar kList{{WC_LISTBOXA, ListProc, MakeList, CS_DBLCLKS, WM_CTLCOLORLISTBOX}};

} // namespace

} // namespace winui::controls
