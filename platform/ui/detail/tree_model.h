#pragma once
// What a tree view holds, and the messages that work on it alone: items under parents, their texts, data,
// images and states, the caret item, expanding and walking by relation. An item handle is a number never
// reused within the tree, so a deleted or forged one is refused. No Qt here.
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/treeview.h"

namespace winui {

class TreeModel {
public:
    using Id = ULONG_PTR; // 0: none (the root's parent)

    struct Node {
        Id parent = 0;
        std::vector<Id> children;
        std::string text;
        LPARAM data = 0;
        int image = 0;
        int selectedImage = 0;
        UINT state = 0;
        // Its place among its siblings, renumbered by every insertion, removal and sort, so walking to a
        // sibling or asking an item's row never searches.
        std::size_t index = 0;
        // The children stand in TVI_SORT order (as they do while every insertion is sorted), so a sorted
        // insertion finds its place by halving instead of walking them.
        bool childrenSorted = true;
    };

    // What the owner does for the model: send a notification to the parent (the result of WM_NOTIFY) and
    // show a change (the whole tree again, or one item's look).
    struct Owner {
        std::function<LRESULT(NMHDR& header)> notify;
        std::function<void()> reset;
        std::function<void(Id item)> itemChanged;
        // The caret moved from one item to another with no item opened on the way: their looks changed, and
        // the new one comes into view. Without it, the whole tree is shown again.
        std::function<void(Id from, Id to)> caretMoved;
    };

    explicit TreeModel(Owner owner) : m_owner(std::move(owner)) {}

    // Handles a tree view message that needs nothing but the data; false for any other message.
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Puts the items of sorted insertions not yet placed among their siblings. A run of TVI_SORT insertions
    // (a study's thousands of series) waits for the first message that reads or changes the order, and is
    // then placed in one merge; the result is the order the insertions one by one give. The owner settles
    // before its view reads the items.
    void Settle();

    // Makes the item the caret item (0: none) with TVN_SELCHANGING, which may refuse, and TVN_SELCHANGED;
    // its ancestors are expanded. False when refused or for a bad item.
    bool Select(Id item, UINT action);
    // Expands, collapses or toggles an item that has children. By the user (or the first time by
    // TVM_EXPAND) it sends TVN_ITEMEXPANDING, which may refuse, and TVN_ITEMEXPANDED.
    bool Expand(Id item, UINT code, bool byUser);

    const Node* Find(Id item) const;
    const std::vector<Id>& RootItems() const { return m_roots; }
    Id Caret() const { return m_caret; }
    HIMAGELIST ImageList() const { return m_images; }
    // Items in display order that are visible (every ancestor expanded).
    std::vector<Id> VisibleItems() const;
    // The same order one step at a time, each step bounded by the depth, not by the item's place: true when
    // every ancestor of the item is expanded; the visible item after or before it (0: none, or the item is
    // not visible); the last visible item.
    bool IsVisible(Id item) const;
    Id NextVisible(Id item) const;
    Id PreviousVisible(Id item) const;
    Id LastVisible() const;
    // The siblings of an item (its parent's children, or the roots); null for an unknown item.
    const std::vector<Id>* SiblingsOfItem(Id item) const;
    static HTREEITEM Handle(Id id) { return reinterpret_cast<HTREEITEM>(id); }
    static Id IdOf(HTREEITEM item) { return reinterpret_cast<Id>(item); }

private:
    Node* FindMutable(Id item);
    std::vector<Id>* SiblingsOf(Id parent);
    void Renumber(const std::vector<Id>& siblings, std::size_t from);
    bool& SortedFlagOf(Id parent);
    // Places the unplaced children of one parent (those the next message asks for, when it needs no more).
    void SettleChildrenOf(Id parent);
    void Place(Id parent, std::vector<Id>& items);
    void NoteInsertedAt(Id parent, const std::vector<Id>& siblings, std::size_t at);
    Id LastVisibleUnder(Id item) const;
    LRESULT Notify(UINT code, UINT action, Id oldItem, Id newItem);
    void FillItem(Id id, TVITEMA& out) const;
    HTREEITEM Insert(const TVINSERTSTRUCTA& in);
    bool Delete(Id item);
    bool SetItem(const TVITEMA& in);
    bool GetItem(TVITEMA& out) const;
    Id Next(Id item, UINT relation) const;
    bool Contains(Id ancestor, Id item) const;
    void Collect(Id item, std::vector<Id>& out, int depth) const;

    Owner m_owner;
    std::unordered_map<Id, Node> m_nodes;
    std::vector<Id> m_roots;
    bool m_rootsSorted = true;
    // Items inserted with TVI_SORT and not placed yet, by parent, in the order of their insertion.
    std::unordered_map<Id, std::vector<Id>> m_unplaced;
    Id m_caret = 0;
    Id m_nextId = 1;
    HIMAGELIST m_images = nullptr;
    int m_indent = 19;
};

} // namespace winui
