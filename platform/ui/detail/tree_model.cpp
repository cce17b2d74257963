/*
 * Keeps the items of a tree view as nodes in a map by id, each with its parent's id, its
 * children's ids in order and its own index among its siblings; parent 0 stands for the root list.
 * Handle is the way in for messages: it first places whatever waiting insertions the message
 * depends on, then passes the work to the method for it. TVI_SORT insertions wait in m_unplaced,
 * so a long run is sorted once instead of item by item. Changes reach the owner through its
 * callbacks, and the parent is asked or told through Notify. The parent may send messages back
 * while it is being notified, so code that goes on afterwards looks its items up again by id.
 */
#include "platform/ui/detail/tree_model.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <new>

namespace winui {

namespace {

// The most bytes taken from a caller's text; anything longer is cut there.
constexpr std::size_t kMaxText = 1u << 16;
// Trees deeper than this are refused: no tree of the system comes near it, and it bounds every walk.
constexpr int kMaxDepth = 64;

// A null pointer gives an empty text, and strnlen keeps the read within kMaxText even when no
// terminator comes.
std::string TakeText(LPCSTR text) {
    return text ? std::string(text, strnlen(text, kMaxText)) : std::string();
}

// Texts compared ignoring case, as the tree orders TVI_SORT insertions.
bool TextLess(const std::string& a, const std::string& b) {
    // Texts that differ only in case count as equal: neither is less, so their order is left to
    // whoever sorts them.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter: tolower is undefined for a negative char, which bytes above 127 can
        // be.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// The number of levels from the parent up to the root: 0 for the root list, 1 when the parent is a
// root item. Insert refuses a parent at 64, so a tree has at most 64 levels. The count stops at 65
// even if the parent links went round in a circle.
int Depth(const std::unordered_map<TreeModel::Id, TreeModel::Node>& nodes, TreeModel::Id parent) {
    int depth = 0;
    while (parent != 0 && depth <= kMaxDepth) {
        const auto it = nodes.find(parent);
        if (it == nodes.end())
            break;
        parent = it->second.parent;
        ++depth;
    }
    return depth;
}

} // namespace

// The pointer stays good while other items are inserted, since an unordered_map does not move its
// elements, but not past the erasing of this item.
const TreeModel::Node* TreeModel::Find(Id item) const {
    const auto it = m_nodes.find(item);
    return it == m_nodes.end() ? nullptr : &it->second;
}

TreeModel::Node* TreeModel::FindMutable(Id item) {
    const auto it = m_nodes.find(item);
    return it == m_nodes.end() ? nullptr : &it->second;
}

// The list that holds the parent's children, or null for an unknown parent. Insert keeps this
// pointer while it adds a node to m_nodes, which is sound because growing the map leaves the nodes
// where they are.
std::vector<TreeModel::Id>* TreeModel::SiblingsOf(Id parent) {
    if (parent == 0)
        return &m_roots;
    Node* node = FindMutable(parent);
    return node ? &node->children : nullptr;
}

// Null only when the item or its parent is unknown. An item still waiting in m_unplaced gets its
// parent's list although it is not in it yet.
const std::vector<TreeModel::Id>* TreeModel::SiblingsOfItem(Id item) const {
    const Node* node = Find(item);
    if (!node)
        return nullptr;
    if (node->parent == 0)
        return &m_roots;
    const Node* parent = Find(node->parent);
    return parent ? &parent->children : nullptr;
}

// Restores the rule that a node's index is its position in its list; to be called after each
// change of a list, from the first position that moved. Inserting at 2 in a list of five renumbers
// positions 2 to 5.
void TreeModel::Renumber(const std::vector<Id>& siblings, std::size_t from) {
    for (std::size_t i = from; i < siblings.size(); ++i)
        if (Node* node = FindMutable(siblings[i]))
            node->index = i;
}

// Tells whether the parent's children are known to be in TextLess order. The parent must exist, as
// the node is used unchecked; callers have got its list from SiblingsOf or hold one of its
// children.
bool& TreeModel::SortedFlagOf(Id parent) {
    if (parent == 0)
        return m_rootsSorted;
    return FindMutable(parent)->childrenSorted;
}

// Whether the list is still in TVI_SORT order with the item just put at `at`.
void TreeModel::NoteInsertedAt(Id parent, const std::vector<Id>& siblings, std::size_t at) {
    // Comparing the two neighbours is enough because the rest was in order before. With "a", "c"
    // and a "b" put at 1 the flag stays; with a "d" put at 1 it falls, since "c" is less than "d".
    // Once lost it is not regained here, as two good neighbours say nothing of the rest.
    bool& sorted = SortedFlagOf(parent);
    if (!sorted)
        return;
    const std::string& text = Find(siblings[at])->text;
    sorted = (at == 0 || !TextLess(text, Find(siblings[at - 1])->text)) &&
             (at + 1 >= siblings.size() || !TextLess(Find(siblings[at + 1])->text, text));
}

void TreeModel::Settle() {
    if (m_unplaced.empty())
        return;
    // The waiting items are swapped out first, so m_unplaced is already empty while they are
    // placed. The parents may come in any order: one that is itself waiting is already in m_nodes,
    // and its child list can be filled before it has a place of its own.
    std::unordered_map<Id, std::vector<Id>> unplaced;
    unplaced.swap(m_unplaced);
    for (auto& [parent, items] : unplaced)
        Place(parent, items);
}

void TreeModel::SettleChildrenOf(Id parent) {
    const auto found = m_unplaced.find(parent);
    if (found == m_unplaced.end())
        return;
    // Moved out before the erase, which destroys the entry and the list in it.
    std::vector<Id> items = std::move(found->second);
    m_unplaced.erase(found);
    Place(parent, items);
}

// Puts a parent's waiting items into its list, in the order they were inserted. A sorted list is
// merged in one pass; an unsorted one needs a search for each item.
void TreeModel::Place(Id parent, std::vector<Id>& items) {
    std::vector<Id>* siblings = SiblingsOf(parent);
    if (!siblings) { // a parent is deleted only once its children are placed: never here
        for (Id id : items)
            m_nodes.erase(id);
        return;
    }
    try {
        if (SortedFlagOf(parent)) {
            // One insertion after another puts each new text after every equal one, older ones first: a
            // stable sort of the new ones merged after the equal old ones gives the same order.
            using Keyed = std::pair<const std::string*, Id>;
            // Pairs each id with a pointer to its text, so the sort and the merge compare without
            // looking nodes up in the map.
            const auto keyed = [this](const std::vector<Id>& ids) {
                std::vector<Keyed> out;
                out.reserve(ids.size());
                for (Id id : ids)
                    out.emplace_back(&Find(id)->text, id);
                return out;
            };
            const auto less = [](const Keyed& a, const Keyed& b) { return TextLess(*a.first, *b.first); };
            std::vector<Keyed> old = keyed(*siblings), added = keyed(items), merged;
            std::stable_sort(added.begin(), added.end(), less);
            merged.reserve(old.size() + added.size());
            // For equal texts std::merge takes from the first range, so old items stay ahead. Old
            // "a", "b" with new "B", "a" gives old "a", new "a", "b", "B".
            std::merge(old.begin(), old.end(), added.begin(), added.end(), std::back_inserter(merged), less);
            // The last step here that can run out of memory. Until it succeeds the list is
            // untouched, so a failure loses the new items only.
            siblings->resize(merged.size());
            for (std::size_t i = 0; i < merged.size(); ++i)
                (*siblings)[i] = merged[i].second;
            Renumber(*siblings, 0);
            return;
        }
        // The list is in no known order, so each item goes before the first one with a greater
        // text. Adding "b" to "c", "a" gives "b", "c", "a", because the search stops at "c".
        for (Id& id : items) {
            const std::string& text = Find(id)->text;
            std::size_t at = 0;
            while (at < siblings->size() && !TextLess(text, Find((*siblings)[at])->text))
                ++at;
            siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(at), id);
            // Marks the item as placed, so the handler below does not drop its node.
            id = 0;
            Renumber(*siblings, at);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: items that did not get into the list lose their nodes, and handles
        // already given out for them are then unknown. The renumbering covers an insertion that
        // was cut short.
        for (Id id : items)
            if (id != 0 && std::find(siblings->begin(), siblings->end(), id) == siblings->end())
                m_nodes.erase(id);
        Renumber(*siblings, 0);
    }
}

// Fills in handle, state and data only, and the mask says so; the text has to be asked for. For an
// item that is gone, state and data stay as the caller set them.
void TreeModel::FillItem(Id id, TVITEMA& out) const {
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    out.hItem = Handle(id);
    if (const Node* node = Find(id)) {
        out.state = node->state;
        out.lParam = node->data;
    }
}

// Either id may be 0, which leaves that half of the structure zeroed. Without a notify callback
// the answer is 0, which the callers read as consent.
LRESULT TreeModel::Notify(UINT code, UINT action, Id oldItem, Id newItem) {
    NMTREEVIEWA nm{};
    nm.hdr.code = code;
    nm.action = action;
    if (oldItem)
        FillItem(oldItem, nm.itemOld);
    if (newItem)
        FillItem(newItem, nm.itemNew);
    return m_owner.notify ? m_owner.notify(nm.hdr) : 0;
}

// Adds one item and returns its handle, or null for an unknown parent, too deep a level or lack of
// memory. The waiting children of the parent must be placed first unless the item itself is a
// TVI_SORT one; Handle sees to that.
HTREEITEM TreeModel::Insert(const TVINSERTSTRUCTA& in) {
    const Id parent = (in.hParent == nullptr || in.hParent == TVI_ROOT) ? 0 : IdOf(in.hParent);
    std::vector<Id>* siblings = SiblingsOf(parent);
    if (!siblings || Depth(m_nodes, parent) >= kMaxDepth)
        return nullptr;
    Node node;
    node.parent = parent;
    if (in.item.mask & TVIF_TEXT)
        node.text = TakeText(in.item.pszText);
    if (in.item.mask & TVIF_PARAM)
        node.data = in.item.lParam;
    if (in.item.mask & TVIF_IMAGE)
        node.image = in.item.iImage;
    if (in.item.mask & TVIF_SELECTEDIMAGE)
        node.selectedImage = in.item.iSelectedImage;
    // TVIS_SELECTED is not taken from the caller, because it has to go with m_caret, which only
    // Select and Delete move.
    if (in.item.mask & TVIF_STATE)
        node.state = in.item.state & in.item.stateMask & (TVIS_BOLD | TVIS_CUT | TVIS_EXPANDED);
    // Ids count upwards and are not handed out again on deletion, so an old handle does not come
    // to mean a newer item.
    const Id id = m_nextId++;
    if (in.hInsertAfter == TVI_SORT) {
        // Placed with the others of its run when the order is next read.
        try {
            // The node exists at once, so the handle works and children can be added under it;
            // only its place in the list is put off. If queueing fails, the node is taken out
            // again.
            m_nodes.emplace(id, std::move(node));
            m_unplaced[parent].push_back(id);
        } catch (const std::bad_alloc&) {
            m_nodes.erase(id);
            return nullptr;
        }
        if (m_owner.reset)
            m_owner.reset();
        return Handle(id);
    }
    std::size_t at = siblings->size();
    if (in.hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (in.hInsertAfter != TVI_LAST && in.hInsertAfter != nullptr) {
        const Node* after = Find(IdOf(in.hInsertAfter));
        // The index is right only because the parent's waiting children were placed before this
        // call.
        if (after && after->parent == parent)
            at = after->index + 1; // an unknown sibling appends, as TVI_LAST
    }
    try {
        m_nodes.emplace(id, std::move(node));
        siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(at), id);
    } catch (const std::bad_alloc&) {
        m_nodes.erase(id);
        return nullptr;
    }
    Renumber(*siblings, at);
    NoteInsertedAt(parent, *siblings, at);
    if (m_owner.reset)
        m_owner.reset();
    return Handle(id);
}

// An item counts as containing itself, which Delete relies on when the caret is the deleted item.
bool TreeModel::Contains(Id ancestor, Id item) const {
    for (int depth = 0; item != 0 && depth <= kMaxDepth; ++depth) {
        if (item == ancestor)
            return true;
        const Node* node = Find(item);
        item = node ? node->parent : 0;
    }
    return false;
}

// Appends the item's subtree with children before their parent: A with children B and D, and C
// under B, gives C, B, D, A.
void TreeModel::Collect(Id item, std::vector<Id>& out, int depth) const {
    const Node* node = Find(item);
    if (!node || depth > kMaxDepth)
        return;
    for (Id child : node->children)
        Collect(child, out, depth + 1);
    out.push_back(item);
}

// Removes an item with all below it, or the whole tree for 0. The ids are gathered before anything
// is announced, because the parent may change the tree from within a notification; each is looked
// up again before it is used.
bool TreeModel::Delete(Id item) {
    std::vector<Id> doomed;
    if (item == 0) {
        for (Id root : m_roots)
            Collect(root, doomed, 0);
    } else {
        if (!Find(item))
            return false;
        Collect(item, doomed, 0);
    }
    // Children before their parent, each announced while it still exists.
    for (Id id : doomed)
        if (Find(id))
            Notify(TVN_DELETEITEMA, TVC_UNKNOWN, id, 0);
    // Looked up only now, since a notification may already have deleted the item; then nothing is
    // left to remove.
    const Node* gone = Find(item);
    Id replacement = 0;
    // The caret is lost when it is the deleted item or lies anywhere below it.
    const bool caretGoes = m_caret != 0 && (item == 0 || Contains(item, m_caret));
    if (caretGoes && gone) {
        // The caret moves to the next sibling, else the previous one, else the parent.
        const std::vector<Id>& siblings = *SiblingsOf(gone->parent);
        if (gone->index + 1 < siblings.size())
            replacement = siblings[gone->index + 1];
        else if (gone->index > 0)
            replacement = siblings[gone->index - 1];
        else
            replacement = gone->parent;
    }
    if (item == 0) {
        // Empty lists count as sorted, so the next TVI_SORT run can take the merge.
        m_roots.clear();
        m_rootsSorted = true;
        m_nodes.clear();
    } else if (gone) {
        const std::size_t at = gone->index;
        // No check of the order is needed: removing an item from a sorted list leaves it sorted.
        if (std::vector<Id>* siblings = SiblingsOf(gone->parent); siblings && at < siblings->size()) {
            siblings->erase(siblings->begin() + static_cast<std::ptrdiff_t>(at));
            Renumber(*siblings, at);
        }
        for (Id id : doomed)
            m_nodes.erase(id);
    }
    if (m_owner.reset)
        m_owner.reset();
    if (caretGoes) {
        // The deleted caret cannot stay, so the parent's answer is not asked for.
        Notify(TVN_SELCHANGINGA, TVC_UNKNOWN, 0, replacement);
        // Checked again because the parent may have deleted the replacement while it was told of
        // the change; then there is no caret.
        m_caret = Find(replacement) ? replacement : 0;
        if (Node* node = FindMutable(m_caret))
            node->state |= TVIS_SELECTED;
        Notify(TVN_SELCHANGEDA, TVC_UNKNOWN, 0, m_caret);
    }
    return true;
}

// Moves the caret, with 0 for none. Selecting the present caret again succeeds without a
// notification.
bool TreeModel::Select(Id item, UINT action) {
    Settle();
    if (item != 0 && !Find(item))
        return false;
    if (item == m_caret)
        return true;
    // A nonzero answer refuses the change, and nothing has been altered by then.
    if (Notify(TVN_SELCHANGINGA, action, m_caret, item) != 0)
        return false;
    if (item != 0 && !Find(item)) // the parent deleted it meanwhile
        return false;
    // Read after the notification, which may have moved or deleted the old caret.
    const Id old = Find(m_caret) ? m_caret : 0;
    if (Node* node = FindMutable(old))
        node->state &= ~static_cast<UINT>(TVIS_SELECTED);
    m_caret = item;
    bool opened = false;
    if (Node* node = FindMutable(item)) {
        node->state |= TVIS_SELECTED;
        // Opens every closed ancestor so that the new caret has a row. This sends no expanding
        // notifications and leaves TVIS_EXPANDEDONCE alone, so a later Expand on such an ancestor
        // can still announce itself.
        for (Id up = node->parent; Node* ancestor = FindMutable(up); up = ancestor->parent) {
            opened = opened || !(ancestor->state & TVIS_EXPANDED);
            ancestor->state |= TVIS_EXPANDED;
        }
    }
    // A step within what is open changes two items' looks, not the tree's rows.
    if (!opened && m_owner.caretMoved)
        m_owner.caretMoved(old, item);
    else if (m_owner.reset)
        m_owner.reset();
    Notify(TVN_SELCHANGEDA, action, old, item);
    return true;
}

bool TreeModel::Expand(Id item, UINT code, bool byUser) {
    Settle();
    Node* node = FindMutable(item);
    if (!node || node->children.empty())
        return false;
    const bool expanded = (node->state & TVIS_EXPANDED) != 0;
    // Leaves TVE_COLLAPSE (1), TVE_EXPAND (2) or both, which is TVE_TOGGLE (3). Other bits are
    // dropped, so a collapse keeps the children.
    const UINT action = code & TVE_TOGGLE;
    const bool expand = action == TVE_TOGGLE ? !expanded : action == TVE_EXPAND;
    // An item already as wanted counts as success and is not announced; a code without either bit
    // fails.
    if (action == 0 || expand == expanded)
        return action != 0;
    // A person's action is announced each time, a program's only until the item has been expanded
    // once through here.
    const bool announce = byUser || !(node->state & TVIS_EXPANDEDONCE);
    NMTREEVIEWA nm{};
    if (announce) {
        nm.hdr.code = TVN_ITEMEXPANDINGA;
        nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
        FillItem(item, nm.itemNew);
        if (m_owner.notify && m_owner.notify(nm.hdr) != 0)
            return false;
        // The parent often fills in or removes items while it handles this notification, so the
        // old pointer may be stale.
        node = FindMutable(item);
        if (!node)
            return false;
    }
    node->state = expand ? node->state | TVIS_EXPANDED | TVIS_EXPANDEDONCE : node->state & ~static_cast<UINT>(TVIS_EXPANDED);
    if (m_owner.reset)
        m_owner.reset();
    if (announce) {
        nm.hdr.code = TVN_ITEMEXPANDEDA;
        // Filled in again, so the second notification carries the new state.
        FillItem(item, nm.itemNew);
        if (m_owner.notify)
            m_owner.notify(nm.hdr);
    }
    return true;
}

bool TreeModel::SetItem(const TVITEMA& in) {
    const Id id = IdOf(in.hItem);
    Node* node = FindMutable(id);
    if (!node)
        return false;
    if (in.mask & TVIF_TEXT) {
        node->text = TakeText(in.pszText);
        // The item keeps its place under its new text, but that text may break the order, so it is
        // checked against its neighbours as an insertion would be.
        if (const std::vector<Id>* siblings = SiblingsOfItem(id); siblings && node->index < siblings->size())
            NoteInsertedAt(node->parent, *siblings, node->index);
    }
    if (in.mask & TVIF_PARAM)
        node->data = in.lParam;
    if (in.mask & TVIF_IMAGE)
        node->image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE)
        node->selectedImage = in.iSelectedImage;
    if (in.mask & TVIF_STATE) {
        // Selected and expanded cannot be set here; they change through Select and Expand, which
        // keep the caret and the notifications in step.
        const UINT mask = in.stateMask & (TVIS_BOLD | TVIS_CUT | TVIS_DROPHILITED);
        node->state = (node->state & ~mask) | (in.state & mask);
    }
    if (m_owner.itemChanged)
        m_owner.itemChanged(id);
    return true;
}

bool TreeModel::GetItem(TVITEMA& out) const {
    const Node* node = Find(IdOf(out.hItem));
    if (!node)
        return false;
    if ((out.mask & TVIF_TEXT) && out.pszText && out.cchTextMax > 0) {
        // One byte is kept for the terminator: "Hello" into a buffer of 4 gives "Hel".
        const std::size_t n = std::min(node->text.size(), static_cast<std::size_t>(out.cchTextMax - 1));
        std::memcpy(out.pszText, node->text.data(), n);
        out.pszText[n] = '\0';
    }
    if (out.mask & TVIF_PARAM)
        out.lParam = node->data;
    if (out.mask & TVIF_IMAGE)
        out.iImage = node->image;
    if (out.mask & TVIF_SELECTEDIMAGE)
        out.iSelectedImage = node->selectedImage;
    if (out.mask & TVIF_STATE)
        out.state = node->state & out.stateMask;
    if (out.mask & TVIF_CHILDREN)
        out.cChildren = node->children.empty() ? 0 : 1;
    return true;
}

// The rows from top to bottom as if nothing were scrolled away: root A, open with children B and
// C, then root D gives A, B, C, D. It reads the lists as they stand, so waiting insertions have to
// be placed beforehand.
std::vector<TreeModel::Id> TreeModel::VisibleItems() const {
    std::vector<Id> out;
    // Depth-first, children of expanded items only; an explicit stack bounds nothing but memory.
    std::vector<std::pair<const std::vector<Id>*, std::size_t>> stack{{&m_roots, 0}};
    while (!stack.empty()) {
        auto& [list, at] = stack.back();
        if (at >= list->size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before anything is pushed, because emplace_back may move the
        // stack's storage and leave list and at dangling.
        const Id id = (*list)[at++];
        out.push_back(id);
        const Node* node = Find(id);
        if (node && (node->state & TVIS_EXPANDED) && !node->children.empty() &&
            stack.size() <= static_cast<std::size_t>(kMaxDepth))
            stack.emplace_back(&node->children, 0);
    }
    return out;
}

// Visible means that every ancestor is expanded; scrolling plays no part, nor does whether the
// item itself is open.
bool TreeModel::IsVisible(Id item) const {
    const Node* node = Find(item);
    for (int depth = 0; node && depth <= kMaxDepth; ++depth) {
        if (node->parent == 0)
            return true;
        node = Find(node->parent);
        if (!node || !(node->state & TVIS_EXPANDED))
            return false;
    }
    return false;
}

// The row below the item, or 0 after the last. IsVisible has shown that the item and its ancestors
// exist, so the lookups that follow go unchecked.
TreeModel::Id TreeModel::NextVisible(Id item) const {
    if (!IsVisible(item))
        return 0;
    const Node* node = Find(item);
    if ((node->state & TVIS_EXPANDED) && !node->children.empty())
        return node->children.front();
    // Else the next sibling of the item or of its nearest ancestor that has one.
    for (int depth = 0; node && depth <= kMaxDepth; ++depth) {
        // If B is the last child of A and D follows A, the first pass finds nothing after B, the
        // second climbs to A and returns D. Past a root item the lookup of parent 0 ends the loop.
        const std::vector<Id>& siblings = node->parent == 0 ? m_roots : Find(node->parent)->children;
        if (node->index + 1 < siblings.size())
            return siblings[node->index + 1];
        node = Find(node->parent);
    }
    return 0;
}

// Follows the last child of each open item downwards; a closed or childless item is its own
// answer.
TreeModel::Id TreeModel::LastVisibleUnder(Id item) const {
    const Node* node = Find(item);
    for (int depth = 0;
         node && (node->state & TVIS_EXPANDED) && !node->children.empty() && depth <= kMaxDepth; ++depth) {
        item = node->children.back();
        node = Find(item);
    }
    return item;
}

TreeModel::Id TreeModel::PreviousVisible(Id item) const {
    if (!IsVisible(item))
        return 0;
    const Node* node = Find(item);
    // Above a first child stands its parent, and above the first root nothing, which its parent 0
    // expresses. Otherwise it is the lowest row under the previous sibling.
    if (node->index == 0)
        return node->parent;
    const std::vector<Id>& siblings = node->parent == 0 ? m_roots : Find(node->parent)->children;
    return LastVisibleUnder(siblings[node->index - 1]);
}

TreeModel::Id TreeModel::LastVisible() const {
    return m_roots.empty() ? 0 : LastVisibleUnder(m_roots.back());
}

TreeModel::Id TreeModel::Next(Id item, UINT relation) const {
    const Node* node = Find(item);
    switch (relation) {
    case TVGN_ROOT:
        return m_roots.empty() ? 0 : m_roots.front();
    case TVGN_CARET:
        return m_caret;
    case TVGN_PARENT:
        return node ? node->parent : 0;
    case TVGN_CHILD:
        if (item == 0 || reinterpret_cast<HTREEITEM>(item) == TVI_ROOT)
            return m_roots.empty() ? 0 : m_roots.front();
        return node && !node->children.empty() ? node->children.front() : 0;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        // A list found here also proves that node is not null, so its index can be used.
        const std::vector<Id>* siblings = SiblingsOfItem(item);
        if (!siblings)
            return 0;
        if (relation == TVGN_NEXT)
            return node->index + 1 < siblings->size() ? (*siblings)[node->index + 1] : 0;
        return node->index > 0 ? (*siblings)[node->index - 1] : 0;
    }
    case TVGN_FIRSTVISIBLE:
        return m_roots.empty() ? 0 : m_roots.front();
    case TVGN_NEXTVISIBLE:
        return NextVisible(item);
    case TVGN_PREVIOUSVISIBLE:
        return PreviousVisible(item);
    case TVGN_LASTVISIBLE:
        return LastVisible();
    default:
        return 0;
    }
}

bool TreeModel::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // A run of sorted insertions stays unplaced through further insertions, and through an item's data, image
    // or state set or read; an insertion at a given place needs its own parent's children placed, a read of
    // whether an item has children that item's. Any other message reads or changes the order: all are placed.
    if (message == TVM_INSERTITEMA && lParam) {
        const auto& in = *reinterpret_cast<const TVINSERTSTRUCTA*>(lParam);
        if (in.hInsertAfter != TVI_SORT)
            SettleChildrenOf(in.hParent == nullptr || in.hParent == TVI_ROOT ? 0 : IdOf(in.hParent));
    } else if ((message == TVM_SETITEMA || message == TVM_GETITEMA) && lParam) {
        const auto& item = *reinterpret_cast<const TVITEMA*>(lParam);
        // A waiting item is sorted by the text it has when it is placed, so all are placed before
        // a text changes; otherwise the new text would decide where earlier insertions land.
        if (item.mask & TVIF_TEXT && message == TVM_SETITEMA)
            Settle();
        else if (item.mask & TVIF_CHILDREN)
            SettleChildrenOf(IdOf(item.hItem));
    } else {
        Settle();
    }
    switch (message) {
    case TVM_INSERTITEMA:
        result = lParam ? reinterpret_cast<LRESULT>(Insert(*reinterpret_cast<const TVINSERTSTRUCTA*>(lParam))) : 0;
        return true;
    case TVM_DELETEITEM: {
        const auto item = reinterpret_cast<HTREEITEM>(lParam);
        result = Delete(item == TVI_ROOT || item == nullptr ? 0 : IdOf(item));
        return true;
    }
    case TVM_EXPAND:
        result = Expand(IdOf(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam), false);
        return true;
    case TVM_GETCOUNT:
        result = static_cast<LRESULT>(m_nodes.size());
        return true;
    case TVM_GETINDENT:
        result = m_indent;
        return true;
    case TVM_SETINDENT:
        m_indent = std::max(0, static_cast<int>(wParam));
        result = TRUE;
        return true;
    case TVM_SETIMAGELIST:
        // The answer is the list set before, so it is read before the new one replaces it.
        result = reinterpret_cast<LRESULT>(wParam == TVSIL_NORMAL ? m_images : nullptr);
        if (wParam == TVSIL_NORMAL) {
            m_images = reinterpret_cast<HIMAGELIST>(lParam);
            if (m_owner.reset)
                m_owner.reset();
        }
        return true;
    case TVM_GETIMAGELIST:
        result = reinterpret_cast<LRESULT>(wParam == TVSIL_NORMAL ? m_images : nullptr);
        return true;
    case TVM_GETNEXTITEM: {
        const auto item = reinterpret_cast<HTREEITEM>(lParam);
        result = reinterpret_cast<LRESULT>(Handle(Next(item == TVI_ROOT ? 0 : IdOf(item), static_cast<UINT>(wParam))));
        return true;
    }
    case TVM_SELECTITEM:
        if (wParam == TVGN_CARET) {
            result = Select(IdOf(reinterpret_cast<HTREEITEM>(lParam)), TVC_UNKNOWN);
        } else if (wParam == TVGN_DROPHILITE || wParam == TVGN_FIRSTVISIBLE) {
            result = lParam == 0 || Find(IdOf(reinterpret_cast<HTREEITEM>(lParam))) != nullptr;
        } else {
            result = FALSE;
        }
        return true;
    case TVM_GETITEMA:
        result = lParam && GetItem(*reinterpret_cast<TVITEMA*>(lParam));
        return true;
    case TVM_SETITEMA:
        result = lParam && SetItem(*reinterpret_cast<const TVITEMA*>(lParam));
        return true;
    case TVM_SORTCHILDREN: {
        std::vector<Id>* children = SiblingsOf(IdOf(reinterpret_cast<HTREEITEM>(lParam)) ==
                                                        IdOf(TVI_ROOT)
                                                    ? 0
                                                    : IdOf(reinterpret_cast<HTREEITEM>(lParam)));
        result = children != nullptr;
        if (children) {
            // Sorts this one level only; items whose texts differ only in case keep their order.
            // The indexes no longer match afterwards and are all renumbered.
            std::stable_sort(children->begin(), children->end(),
                             [&](Id a, Id b) { return TextLess(Find(a)->text, Find(b)->text); });
            Renumber(*children, 0);
            // Known to be in order again, so later TVI_SORT runs under this parent can be merged.
            SortedFlagOf(IdOf(reinterpret_cast<HTREEITEM>(lParam)) == IdOf(TVI_ROOT)
                             ? 0
                             : IdOf(reinterpret_cast<HTREEITEM>(lParam))) = true;
            if (m_owner.reset)
                m_owner.reset();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace winui
