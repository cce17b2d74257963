#pragma once
// What a list view holds, and the messages that work on it alone: columns, items with their subitem texts,
// data, images and states, finding, sorting and walking by state. The control that owns the model sends
// the notifications the model asks for and shows the changes it reports; no Qt here.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/listview.h"

namespace winui {

class ListModel {
public:
    struct Column {
        std::string text;
        int fmt = LVCFMT_LEFT;
        int cx = 0;
        int subItem = 0;
        int headerFormat = 0; // the header item's HDF_ bits beyond the alignment (sort arrows, bitmap)
        HBITMAP headerBitmap = nullptr; // the caller's
        LPARAM headerData = 0;
    };
    struct Item {
        std::vector<std::string> texts; // by subitem
        LPARAM data = 0;
        UINT state = 0;
        int image = 0;
    };

    // What the owner does for the model: send a notification to the parent (the result of WM_NOTIFY) and
    // show a change (rows first..last changed, or everything when first is -1).
    struct Owner {
        std::function<LRESULT(NMHDR& header)> notify;
        std::function<void()> reset;
        std::function<void(int first, int last)> rowsChanged;
        std::function<void()> columnsChanged;
    };

    explicit ListModel(Owner owner) : m_owner(std::move(owner)) {}

    // Handles a list view message that needs nothing but the data; false for any other message.
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Changes the states of one item (-1: every item) under the mask, with LVN_ITEMCHANGING (a nonzero
    // answer keeps that item as it was) and LVN_ITEMCHANGED for each item that changes. Keeps one focused
    // item, and one selected item with LVS_SINGLESEL. False for a bad index.
    bool SetState(int index, UINT state, UINT mask);
    // A click's selection: the item alone selected and focused (nothing selected for -1), or with the
    // control key its selection toggled and focus given.
    void SelectByUser(int index, bool toggle);

    int Count() const { return static_cast<int>(m_items.size()); }
    const std::vector<Column>& Columns() const { return m_columns; }
    const Item& At(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    // The text of a cell shown in a column.
    const std::string& CellText(int row, int column) const;
    int NextItem(int start, UINT flags) const;

    void SetStyle(DWORD style) { m_style = style; }
    DWORD Style() const { return m_style; }
    DWORD ExtendedStyle() const { return m_exStyle; }
    HIMAGELIST ImageList(int which) const { return which >= 0 && which < 3 ? m_images[which] : nullptr; }

private:
    LRESULT Notify(UINT code, int item, UINT newState = 0, UINT oldState = 0, UINT changed = 0);
    bool ChangeState(int index, UINT state, UINT mask);
    int InsertItem(const LVITEMA& item);
    bool SetItem(const LVITEMA& item);
    bool GetItem(LVITEMA& item) const;
    bool DeleteItem(int index);
    void DeleteAll();
    int InsertColumn(int index, const LVCOLUMNA& column);
    bool SetColumn(int index, const LVCOLUMNA& column);
    bool GetColumn(int index, LVCOLUMNA& column) const;
    bool SetHeaderItem(int index, const HDITEMA& item);
    bool GetHeaderItem(int index, HDITEMA& item) const;
    int FindItem(int start, const LVFINDINFOA& info) const;
    bool Sort(PFNLVCOMPARE compare, LPARAM context);
    int CopyText(const std::string& text, LPSTR buffer, int size) const;
    bool Valid(int index) const { return index >= 0 && index < Count(); }

    Owner m_owner;
    std::vector<Column> m_columns;
    std::vector<Item> m_items;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    HIMAGELIST m_images[3] = {nullptr, nullptr, nullptr};
    int m_selectionMark = -1;
    unsigned m_generation = 0; // changes with every insertion and deletion, so a sort sees them
};

} // namespace winui
