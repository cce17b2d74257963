/*
 * Holds the rows and columns of a list view and answers the LVM_ and HDM_ messages that read or
 * change them. Handle decodes a message and passes it to the matching method, which updates
 * m_items or m_columns and then tells the owner through its callbacks: reset, rowsChanged and
 * columnsChanged for the view, notify for the parent's LVN_ records. Item states change only
 * through ChangeState, where the parent may refuse. A parent may alter the list while it is being
 * notified, so an index is checked again after a notification and no reference to an item is used
 * across one. Inserts and deletes advance m_generation, by which Sort detects that the list
 * changed under it.
 */
#include "platform/ui/detail/list_model.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace winui {

namespace {

// Lives as long as the process, so CellText can return a reference to it when there is no text to
// show.
const std::string kEmpty;

// Text handed in by a caller: at most this much is taken, so a missing terminator cannot run away.
constexpr std::size_t kMaxText = 1u << 16;

// Copies the text, so the caller's buffer may go away after the message. A null pointer gives an
// empty string; longer text is cut at 65536 characters.
std::string TakeText(LPCSTR text) {
    if (!text)
        return std::string();
    return std::string(text, strnlen(text, kMaxText));
}

// A merge sort of the positions by the caller's comparison: whatever the comparison answers, every position
// stays in range and appears once.
template <class Less> void MergeSort(std::vector<int>& order, Less less) {
    // Each pass merges neighbouring runs of width positions from order into buffer, then swaps the
    // two, so the latest result is always back in order. With 5 positions the widths are 1, 2 and
    // 4; the last pass merges positions 0-3 with position 4.
    std::vector<int> buffer(order.size());
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        for (std::size_t lo = 0; lo < order.size(); lo += 2 * width) {
            // Both bounds are clamped because the last run may be short or have no partner. With 5
            // positions and width 1, lo = 4 gives mid = hi = 5, and the lone position is just
            // copied.
            const std::size_t mid = std::min(lo + width, order.size());
            const std::size_t hi = std::min(lo + 2 * width, order.size());
            std::size_t a = lo, b = mid, out = lo;
            // The right-hand position is taken only when it is strictly less, so items that
            // compare equal keep their earlier order.
            while (a < mid && b < hi)
                buffer[out++] = less(order[b], order[a]) ? order[b++] : order[a++];
            while (a < mid)
                buffer[out++] = order[a++];
            while (b < hi)
                buffer[out++] = order[b++];
        }
        order.swap(buffer);
    }
}

} // namespace

// The text at a row and a column position. The reference points into the item itself, so it must
// not be kept across a change of the list.
const std::string& ListModel::CellText(int row, int column) const {
    if (!Valid(row) || column < 0 || column >= static_cast<int>(m_columns.size()))
        return kEmpty;
    const Item& item = At(row);
    // A column shows the text its subItem names, not the one at its own position: a first column
    // with subItem 2 shows texts[2]. An item may hold fewer texts than there are columns, hence
    // the size check.
    const std::size_t sub = static_cast<std::size_t>(m_columns[static_cast<std::size_t>(column)].subItem);
    return sub < item.texts.size() ? item.texts[sub] : kEmpty;
}

// Builds the NMLISTVIEW record and returns the parent's answer. Without a notify callback the
// answer is 0, which the callers take as consent. An item of -1, as for LVN_DELETEALLITEMS,
// carries an lParam of 0. The list may be different when this returns.
LRESULT ListModel::Notify(UINT code, int item, UINT newState, UINT oldState, UINT changed) {
    NMLISTVIEW nm{};
    nm.hdr.code = code;
    nm.iItem = item;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.lParam = Valid(item) ? At(item).data : 0;
    return m_owner.notify ? m_owner.notify(nm.hdr) : 0;
}

// Changes the state bits chosen by mask in one item, asking the parent first and telling it
// afterwards. The caller must pass a valid index, as it is not checked before the first access.
// False means that the parent refused or that the item is gone.
bool ListModel::ChangeState(int index, UINT state, UINT mask) {
    Item& item = m_items[static_cast<std::size_t>(index)];
    const UINT old = item.state;
    // Bits outside mask keep their value. With old = focused and selected (3), state = 0 and mask
    // = selected (2), the result is 1: still focused, no longer selected.
    const UINT wanted = (old & ~mask) | (state & mask);
    // An unchanged state counts as success and sends nothing, so setting the same state again
    // raises no notifications.
    if (wanted == old)
        return true;
    if (Notify(LVN_ITEMCHANGING, index, wanted, old, LVIF_STATE) != 0)
        return false;
    if (!Valid(index)) // the parent changed the list meanwhile
        return false;
    // The item is looked up afresh, since the notification may have moved the items in memory and
    // left the earlier reference dangling.
    m_items[static_cast<std::size_t>(index)].state = wanted;
    if (m_owner.rowsChanged)
        m_owner.rowsChanged(index, index);
    Notify(LVN_ITEMCHANGED, index, wanted, old, LVIF_STATE);
    return true;
}

// Sets the state bits chosen by mask on one item, or on all items for index -1. Only bits set in
// both mask and state are gained, and only those make other items give up focus or, in a
// single-selection list, selection.
bool ListModel::SetState(int index, UINT state, UINT mask) {
    if (index != -1 && !Valid(index))
        return false;
    const bool single = (m_style & LVS_SINGLESEL) != 0;
    // Items that must lose focus or selection first, so that a parent never sees two at once.
    auto clearOthers = [&](UINT bit) {
        for (int i = 0; i < Count(); ++i)
            if (i != index && (At(i).state & bit))
                ChangeState(i, 0, bit);
    };
    if (index == -1) {
        for (int i = 0; i < Count(); ++i) {
            UINT m = mask;
            if ((state & LVIS_FOCUSED) && i > 0)
                m &= ~static_cast<UINT>(LVIS_FOCUSED); // only one item can have the focus
            if ((state & LVIS_SELECTED) && single && i > 0)
                m &= ~static_cast<UINT>(LVIS_SELECTED);
            ChangeState(i, state, m);
        }
        // The answer is true even if the parent refused the change for some of the items.
        return true;
    }
    if (mask & state & LVIS_FOCUSED)
        clearOthers(LVIS_FOCUSED);
    if (single && (mask & state & LVIS_SELECTED))
        clearOthers(LVIS_SELECTED);
    // Clearing the other items sent notifications, during which the parent may have removed this
    // one.
    if (!Valid(index))
        return false;
    const bool ok = ChangeState(index, state, mask);
    // The selection mark follows an item that is selected by its own index; selecting all items
    // with -1 leaves the mark alone.
    if (ok && (mask & state & LVIS_SELECTED))
        m_selectionMark = index;
    return ok;
}

// Applies a user's click. With toggle, the clicked item's selection flips and it takes the focus,
// while the others keep their selection unless the list is single-selection. Without it, the
// clicked item ends as the one to select and focus, and an invalid index only clears the
// selection.
void ListModel::SelectByUser(int index, bool toggle) {
    if (toggle && Valid(index)) {
        const UINT selected = At(index).state & LVIS_SELECTED;
        // The mask names both bits, so the one missing from the state is cleared. For a selected
        // item the state is LVIS_FOCUSED alone: it loses its selection and gains the focus.
        SetState(index, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return;
    }
    // Other items lose their selection, and the focus when it moves, in one change each; a click on no
    // item keeps the focus where it was.
    const UINT drop = Valid(index) ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
    for (int i = 0; i < Count(); ++i)
        if (i != index && (At(i).state & drop))
            ChangeState(i, 0, drop);
    // This comes after the others have been cleared, and checks the index again because those
    // notifications may have shortened the list.
    if (Valid(index))
        SetState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Finds the nearest item before or after start that has all the wanted state bits; with no state
// bits asked for, every item matches. The item at start is itself never returned.
int ListModel::NextItem(int start, UINT flags) const {
    const UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    const bool up = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) != 0;
    auto matches = [&](int i) { return (At(i).state & wanted) == wanted; };
    if (up) {
        // A start past the end is pulled back to the count: with 4 items and start = 10, the
        // search begins at item 3.
        for (int i = std::min(start, Count()) - 1; i >= 0; --i)
            if (matches(i))
                return i;
        return -1;
    }
    // A start of -1 begins at item 0, which is how a caller asks for the first match.
    for (int i = std::max(start + 1, 0); i < Count(); ++i)
        if (matches(i))
            return i;
    return -1;
}

// Copies as much as fits and always terminates it: "Name" into a buffer of 3 stores "Na" and
// returns 2. A null buffer or a size of zero or less writes nothing.
int ListModel::CopyText(const std::string& text, LPSTR buffer, int size) const {
    if (!buffer || size <= 0)
        return 0;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Inserts a row and returns its position, or -1 for a nonzero iSubItem or when memory runs out.
int ListModel::InsertItem(const LVITEMA& in) {
    if (in.iSubItem != 0)
        return -1;
    Item item;
    try {
        // At least one text is made even before any column exists, so that texts[0] can be
        // assigned.
        item.texts.resize(std::max<std::size_t>(1, m_columns.size()));
        if (in.mask & LVIF_TEXT)
            item.texts[0] = TakeText(in.pszText);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (in.mask & LVIF_PARAM)
        item.data = in.lParam;
    if (in.mask & LVIF_IMAGE)
        item.image = in.iImage;
    // The state is kept aside and not stored in the new item, so that it goes through SetState
    // below, with its notifications and its focus and selection rules.
    const UINT state = (in.mask & LVIF_STATE) ? in.state & in.stateMask : 0;
    // A position out of range is clamped: with 3 items, 100 appends at 3 and a negative one
    // inserts at 0.
    const int index = std::clamp(in.iItem, 0, Count());
    try {
        m_items.insert(m_items.begin() + index, std::move(item));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    ++m_generation;
    // The mark stays on the same item: a mark at 3 becomes 4 after an insert at 1 or at 3. A mark
    // of -1 is below every index and stays as it is.
    if (m_selectionMark >= index)
        ++m_selectionMark;
    // The view is told before the parent, so it already knows the new row if the parent's handler
    // leads back to it.
    if (m_owner.reset)
        m_owner.reset();
    Notify(LVN_INSERTITEM, index);
    if (state && Valid(index))
        SetState(index, state, in.stateMask);
    return index;
}

bool ListModel::SetItem(const LVITEMA& in) {
    // The upper limit bounds how far a single message can grow the item's list of texts.
    if (!Valid(in.iItem) || in.iSubItem < 0 || in.iSubItem > 255)
        return false;
    Item& item = m_items[static_cast<std::size_t>(in.iItem)];
    if (in.mask & LVIF_TEXT) {
        try {
            // A text may be set for a subitem that no column shows yet; the texts skipped over are
            // left empty.
            if (item.texts.size() <= static_cast<std::size_t>(in.iSubItem))
                item.texts.resize(static_cast<std::size_t>(in.iSubItem) + 1);
            item.texts[static_cast<std::size_t>(in.iSubItem)] = TakeText(in.pszText);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // Data and image belong to the whole item, so they are taken only with subitem 0; the same
    // holds for the state below.
    if (in.iSubItem == 0) {
        if (in.mask & LVIF_PARAM)
            item.data = in.lParam;
        if (in.mask & LVIF_IMAGE)
            item.image = in.iImage;
    }
    if (m_owner.rowsChanged)
        m_owner.rowsChanged(in.iItem, in.iItem);
    // State goes last because it notifies the parent, after which the item reference may no longer
    // hold. The result is then that of SetState, so a refused state gives false although the text
    // is already stored.
    if ((in.mask & LVIF_STATE) && in.iSubItem == 0)
        return SetState(in.iItem, in.state, in.stateMask);
    return true;
}

// Fills only the fields the mask asks for. A subitem without a text gives an empty string, not a
// failure.
bool ListModel::GetItem(LVITEMA& out) const {
    if (!Valid(out.iItem) || out.iSubItem < 0)
        return false;
    const Item& item = At(out.iItem);
    if (out.mask & LVIF_TEXT) {
        const std::size_t sub = static_cast<std::size_t>(out.iSubItem);
        CopyText(sub < item.texts.size() ? item.texts[sub] : kEmpty, out.pszText, out.cchTextMax);
    }
    if (out.mask & LVIF_PARAM)
        out.lParam = item.data;
    if (out.mask & LVIF_IMAGE)
        out.iImage = item.image;
    if (out.mask & LVIF_STATE)
        out.state = item.state & out.stateMask;
    return true;
}

bool ListModel::DeleteItem(int index) {
    if (!Valid(index))
        return false;
    // Sent while the item is still there, so the parent can read its data and free what it refers
    // to.
    Notify(LVN_DELETEITEM, index);
    if (!Valid(index))
        return false;
    m_items.erase(m_items.begin() + index);
    ++m_generation;
    // The mark is dropped with its own item and moves down with a later one: a mark at 5 becomes 4
    // when item 2 is deleted.
    if (m_selectionMark == index)
        m_selectionMark = -1;
    else if (m_selectionMark > index)
        --m_selectionMark;
    if (m_owner.reset)
        m_owner.reset();
    return true;
}

void ListModel::DeleteAll() {
    // An empty list sends no notifications and does not reset the view.
    if (m_items.empty())
        return;
    // A parent that answers nonzero to LVN_DELETEALLITEMS wants no LVN_DELETEITEM for each item.
    if (Notify(LVN_DELETEALLITEMS, -1) == 0)
        for (int i = 0; i < Count(); ++i)
            Notify(LVN_DELETEITEM, i);
    // The items go only after the notifications, so each item's data can still be read while
    // LVN_DELETEITEM is answered.
    m_items.clear();
    ++m_generation;
    m_selectionMark = -1;
    if (m_owner.reset)
        m_owner.reset();
}

int ListModel::InsertColumn(int index, const LVCOLUMNA& in) {
    if (index < 0)
        return -1;
    Column column;
    column.text = (in.mask & LVCF_TEXT) ? TakeText(in.pszText) : std::string();
    column.fmt = (in.mask & LVCF_FMT) ? in.fmt & LVCFMT_JUSTIFYMASK : LVCFMT_LEFT;
    column.cx = (in.mask & LVCF_WIDTH) ? std::max(0, in.cx) : 0;
    // An index past the end appends: with 3 columns, 10 becomes 3. This comes before the subItem
    // default below, which would otherwise be 10.
    index = std::min(index, static_cast<int>(m_columns.size()));
    // Without LVCF_SUBITEM the column shows the text of its own position at insertion. Columns
    // moved along by the insert keep their subItem, and so their text.
    column.subItem = (in.mask & LVCF_SUBITEM) ? std::max(0, in.iSubItem) : index;
    try {
        m_columns.insert(m_columns.begin() + index, std::move(column));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (m_owner.columnsChanged)
        m_owner.columnsChanged();
    return index;
}

bool ListModel::SetColumn(int index, const LVCOLUMNA& in) {
    if (index < 0 || index >= static_cast<int>(m_columns.size()))
        return false;
    Column& column = m_columns[static_cast<std::size_t>(index)];
    if (in.mask & LVCF_TEXT)
        column.text = TakeText(in.pszText);
    if (in.mask & LVCF_FMT)
        column.fmt = in.fmt & LVCFMT_JUSTIFYMASK;
    if (in.mask & LVCF_WIDTH)
        column.cx = std::max(0, in.cx);
    if (m_owner.columnsChanged)
        m_owner.columnsChanged();
    return true;
}

bool ListModel::GetColumn(int index, LVCOLUMNA& out) const {
    if (index < 0 || index >= static_cast<int>(m_columns.size()))
        return false;
    const Column& column = m_columns[static_cast<std::size_t>(index)];
    if (out.mask & LVCF_TEXT)
        CopyText(column.text, out.pszText, out.cchTextMax);
    if (out.mask & LVCF_FMT)
        out.fmt = column.fmt;
    if (out.mask & LVCF_WIDTH)
        out.cx = column.cx;
    if (out.mask & LVCF_SUBITEM)
        out.iSubItem = column.subItem;
    return true;
}

// The header's items are the columns: the same text, width and alignment, with the header's own format
// bits, bitmap and data beside them.
bool ListModel::SetHeaderItem(int index, const HDITEMA& in) {
    if (index < 0 || index >= static_cast<int>(m_columns.size()))
        return false;
    Column& column = m_columns[static_cast<std::size_t>(index)];
    if (in.mask & HDI_TEXT)
        column.text = TakeText(in.pszText);
    if (in.mask & HDI_WIDTH)
        column.cx = std::max(0, in.cxy);
    if (in.mask & HDI_FORMAT) {
        column.fmt = in.fmt & HDF_JUSTIFYMASK;
        // The alignment lives in fmt, shared with the list's columns. HDF_STRING is not stored,
        // because GetHeaderItem always adds it.
        column.headerFormat = in.fmt & ~(HDF_JUSTIFYMASK | HDF_STRING);
    }
    if (in.mask & HDI_BITMAP)
        column.headerBitmap = in.hbm;
    if (in.mask & HDI_LPARAM)
        column.headerData = in.lParam;
    if (m_owner.columnsChanged)
        m_owner.columnsChanged();
    return true;
}

bool ListModel::GetHeaderItem(int index, HDITEMA& out) const {
    if (index < 0 || index >= static_cast<int>(m_columns.size()))
        return false;
    const Column& column = m_columns[static_cast<std::size_t>(index)];
    if (out.mask & HDI_TEXT)
        CopyText(column.text, out.pszText, out.cchTextMax);
    if (out.mask & HDI_WIDTH)
        out.cxy = column.cx;
    if (out.mask & HDI_FORMAT)
        out.fmt = column.fmt | column.headerFormat | HDF_STRING;
    if (out.mask & HDI_BITMAP)
        out.hbm = column.headerBitmap;
    if (out.mask & HDI_LPARAM)
        out.lParam = column.headerData;
    return true;
}

// Searches from the item after start. LVFI_PARAM compares the item's data and takes precedence
// over text; otherwise the first text is compared ignoring case, whole or, with LVFI_PARTIAL, by
// its beginning, so that "rep" finds "Report".
int ListModel::FindItem(int start, const LVFINDINFOA& info) const {
    const int count = Count();
    const int first = std::max(start + 1, 0);
    const std::string wanted = (info.flags & (LVFI_STRING | LVFI_PARTIAL)) ? TakeText(info.psz) : std::string();
    auto matches = [&](const Item& item) {
        if (info.flags & LVFI_PARAM)
            return item.data == info.lParam;
        const std::string& text = item.texts.empty() ? kEmpty : item.texts[0];
        const bool partial = (info.flags & LVFI_PARTIAL) != 0;
        // The length check comes first because std::equal reads as many characters from text as
        // wanted has.
        if (partial ? text.size() < wanted.size() : text.size() != wanted.size())
            return false;
        return std::equal(wanted.begin(), wanted.end(), text.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    for (int i = first; i < count; ++i)
        if (matches(At(i)))
            return i;
    // The wrapped part runs up to and including start: with 5 items and start = 2, the order is 3,
    // 4, 0, 1, 2.
    if (info.flags & LVFI_WRAP)
        for (int i = 0; i < std::min(first, count); ++i)
            if (matches(At(i)))
                return i;
    return -1;
}

// Orders the rows by the caller's comparison, which is given the items' data values and context.
// It sorts positions first and moves the items afterwards.
bool ListModel::Sort(PFNLVCOMPARE compare, LPARAM context) {
    if (!compare)
        return false;
    // The items stay where they are while the comparison runs, so it may read the list (find an item by
    // its data, read its texts); the new order is applied at the end, unless the list changed meanwhile.
    std::vector<int> order(m_items.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // The data values are copied so that the comparison never reads through m_items, which its own
    // code may change.
    const unsigned generation = m_generation;
    std::vector<LPARAM> data(m_items.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = m_items[i].data;
    MergeSort(order, [&](int a, int b) {
        return compare(data[static_cast<std::size_t>(a)], data[static_cast<std::size_t>(b)], context) < 0;
    });
    // An insert followed by a delete leaves the count equal but not the generation. On false the
    // rows keep the order they had.
    if (generation != m_generation || order.size() != m_items.size())
        return false;
    std::vector<Item> sorted;
    // Reserving first means that running out of memory strikes before any item has been moved out
    // of the list.
    sorted.reserve(m_items.size());
    int mark = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The mark follows its item to the new position: with order {2, 0, 1} and a mark at 0, the
        // new mark is 1.
        if (order[i] == m_selectionMark)
            mark = static_cast<int>(i);
        sorted.push_back(std::move(m_items[static_cast<std::size_t>(order[i])]));
    }
    m_items.swap(sorted);
    m_selectionMark = mark;
    if (m_owner.reset)
        m_owner.reset();
    return true;
}

// Returns true when the message was answered here, with the answer in result. False leaves result
// untouched and the message to the caller.
bool ListModel::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Many messages carry a row or column in wParam; the signed cast keeps -1 (all items, or a
    // search from the top) as -1. Messages that use wParam otherwise read it themselves.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case LVM_GETITEMCOUNT:
        result = Count();
        return true;
    case HDM_GETITEMCOUNT:
        result = static_cast<LRESULT>(m_columns.size());
        return true;
    case HDM_SETITEMA:
        result = lParam && SetHeaderItem(index, *reinterpret_cast<const HDITEMA*>(lParam));
        return true;
    case HDM_GETITEMA:
        result = lParam && GetHeaderItem(index, *reinterpret_cast<HDITEMA*>(lParam));
        return true;
    case LVM_INSERTITEMA:
        result = lParam ? InsertItem(*reinterpret_cast<const LVITEMA*>(lParam)) : -1;
        return true;
    case LVM_SETITEMA:
        result = lParam && SetItem(*reinterpret_cast<const LVITEMA*>(lParam));
        return true;
    case LVM_GETITEMA:
        result = lParam && GetItem(*reinterpret_cast<LVITEMA*>(lParam));
        return true;
    case LVM_SETITEMTEXTA: {
        if (!lParam) {
            result = FALSE;
            return true;
        }
        // Works on a copy, since the caller's structure is const. The row comes from wParam and
        // the mask is forced to text, so whatever the caller left in those fields has no effect.
        LVITEMA item = *reinterpret_cast<const LVITEMA*>(lParam);
        item.iItem = index;
        item.mask = LVIF_TEXT;
        result = SetItem(item);
        return true;
    }
    case LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        result = 0;
        // The row comes from wParam and the structure's mask is not looked at. The answer is the
        // number of characters copied, 0 for a bad row.
        if (item && Valid(index) && item->iSubItem >= 0) {
            const std::size_t sub = static_cast<std::size_t>(item->iSubItem);
            const Item& it = At(index);
            result = CopyText(sub < it.texts.size() ? it.texts[sub] : kEmpty, item->pszText, item->cchTextMax);
        }
        return true;
    }
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        result = item && SetState(index, item->state, item->stateMask);
        return true;
    }
    case LVM_GETITEMSTATE:
        result = Valid(index) ? At(index).state & static_cast<UINT>(lParam) : 0;
        return true;
    case LVM_DELETEITEM:
        result = DeleteItem(index);
        return true;
    case LVM_DELETEALLITEMS:
        DeleteAll();
        result = TRUE;
        return true;
    case LVM_GETNEXTITEM:
        result = NextItem(index, static_cast<UINT>(lParam));
        return true;
    case LVM_FINDITEMA:
        result = lParam ? FindItem(index, *reinterpret_cast<const LVFINDINFOA*>(lParam)) : -1;
        return true;
    case LVM_GETSELECTEDCOUNT:
        result = std::count_if(m_items.begin(), m_items.end(),
                               [](const Item& item) { return (item.state & LVIS_SELECTED) != 0; });
        return true;
    case LVM_GETSELECTIONMARK:
        result = m_selectionMark;
        return true;
    case LVM_SETSELECTIONMARK: {
        const int old = m_selectionMark;
        // An index that is not a row clears the mark to -1; the answer is the previous mark.
        m_selectionMark = static_cast<int>(lParam) >= 0 && Valid(static_cast<int>(lParam)) ? static_cast<int>(lParam) : -1;
        result = old;
        return true;
    }
    case LVM_SORTITEMS:
        result = Sort(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
        return true;
    case LVM_INSERTCOLUMNA:
        result = lParam ? InsertColumn(index, *reinterpret_cast<const LVCOLUMNA*>(lParam)) : -1;
        return true;
    case LVM_SETCOLUMNA:
        result = lParam && SetColumn(index, *reinterpret_cast<const LVCOLUMNA*>(lParam));
        return true;
    case LVM_GETCOLUMNA:
        result = lParam && GetColumn(index, *reinterpret_cast<LVCOLUMNA*>(lParam));
        return true;
    case LVM_DELETECOLUMN:
        result = index >= 0 && index < static_cast<int>(m_columns.size());
        if (result) {
            // The items keep all their texts, and the remaining columns keep their subItem. After
            // deleting the middle one of subitems 0, 1, 2, position 1 shows texts[2].
            m_columns.erase(m_columns.begin() + index);
            if (m_owner.columnsChanged)
                m_owner.columnsChanged();
        }
        return true;
    case LVM_GETCOLUMNWIDTH:
        result = index >= 0 && index < static_cast<int>(m_columns.size())
                     ? m_columns[static_cast<std::size_t>(index)].cx
                     : 0;
        return true;
    case LVM_SETCOLUMNWIDTH: {
        // The width is the low word read as signed, so 0xFFFF becomes -1 and is refused below.
        const int width = static_cast<int>(static_cast<short>(LOWORD(lParam)));
        result = index >= 0 && index < static_cast<int>(m_columns.size()) && width >= 0;
        if (result) {
            m_columns[static_cast<std::size_t>(index)].cx = width;
            if (m_owner.columnsChanged)
                m_owner.columnsChanged();
        }
        return true;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // A wParam of 0 replaces all the bits; otherwise only those in the mask change. With an
        // old style of 0x01, mask 0x20 and lParam 0x20, the result is 0x21. The answer is the
        // previous style.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~DWORD{0};
        result = m_exStyle;
        m_exStyle = (m_exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        if (m_owner.columnsChanged)
            m_owner.columnsChanged();
        return true;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        result = m_exStyle;
        return true;
    case LVM_SETIMAGELIST:
        // Guards the m_images access: only slots 0 to 2 are accepted.
        if (index < 0 || index > 2) {
            result = 0;
            return true;
        }
        // The previous list is handed back to the caller and not destroyed here.
        result = reinterpret_cast<LRESULT>(m_images[index]);
        m_images[index] = reinterpret_cast<HIMAGELIST>(lParam);
        if (m_owner.reset)
            m_owner.reset();
        return true;
    case LVM_GETIMAGELIST:
        result = reinterpret_cast<LRESULT>(ImageList(index));
        return true;
    default:
        return false;
    }
}

} // namespace winui
