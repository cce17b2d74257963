// The "SysTreeView32" class on Qt's tree view. The items live in a TreeModel; the view only shows them.
// Clicks and keys reach the class procedure as messages, which selects and expands as Windows does and
// notifies the parent; the scroll bars get the input replayed.
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <cstring>
#include <map>
#include <memory>

#include "platform/ui/detail/control_class.h"
#include "platform/ui/detail/item_views.h"
#include "platform/ui/detail/tree_model.h"
#include "platform/ui/input.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/treeview.h"

namespace winui::controls {

namespace {

using Id = TreeModel::Id;

// The tree as Qt asks for it. An index's internal id is the item's id.
class TreeAdapter final : public QAbstractItemModel {
public:
    TreeAdapter(TreeModel& model, QObject* parent) : QAbstractItemModel(parent), m_model(model) {}

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const std::vector<Id>* children = ChildrenOf(parent);
        if (column != 0 || !children || row < 0 || row >= static_cast<int>(children->size()))
            return QModelIndex();
        return createIndex(row, 0, static_cast<quintptr>((*children)[static_cast<std::size_t>(row)]));
    }
    QModelIndex parent(const QModelIndex& child) const override {
        const TreeModel::Node* node = child.isValid() ? m_model.Find(child.internalId()) : nullptr;
        return node ? IndexOf(node->parent) : QModelIndex();
    }
    int rowCount(const QModelIndex& parent) const override {
        const std::vector<Id>* children = ChildrenOf(parent);
        return children ? static_cast<int>(children->size()) : 0;
    }
    int columnCount(const QModelIndex&) const override { return 1; }

    QVariant data(const QModelIndex& index, int role) const override {
        const TreeModel::Node* node = index.isValid() ? m_model.Find(index.internalId()) : nullptr;
        if (!node)
            return QVariant();
        const bool selected = (node->state & TVIS_SELECTED) != 0;
        switch (role) {
        case Qt::DisplayRole:
            return ToQt(node->text);
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
            return SelectionColour(role, selected);
        case Qt::DecorationRole:
            return m_icons.Icon(m_model.ImageList(), selected ? node->selectedImage : node->image);
        default:
            return QVariant();
        }
    }

    QModelIndex IndexOf(Id id) const {
        const TreeModel::Node* node = m_model.Find(id);
        const std::vector<Id>* siblings = m_model.SiblingsOfItem(id);
        if (!node || !siblings || node->index >= siblings->size())
            return QModelIndex();
        return createIndex(static_cast<int>(node->index), 0, static_cast<quintptr>(id));
    }

    void Reset() {
        beginResetModel();
        endResetModel();
    }
    void Changed(Id id) {
        const QModelIndex i = IndexOf(id);
        if (i.isValid())
            emit dataChanged(i, i);
    }

private:
    const std::vector<Id>* ChildrenOf(const QModelIndex& parent) const {
        if (!parent.isValid())
            return &m_model.RootItems();
        const TreeModel::Node* node = m_model.Find(parent.internalId());
        return node ? &node->children : nullptr;
    }


    TreeModel& m_model;
    ImageListIcons m_icons;
};

class TreeWidget final : public QTreeView {
public:
    TreeWidget(HWND hwnd, QWidget* host)
        : QTreeView(host), m_model(std::make_shared<TreeModel>(MakeOwner(hwnd, this))),
          m_adapter(new TreeAdapter(*m_model, this)) {
        setModel(m_adapter);
        setItemDelegate(new PlainDelegate(this));
        setHeaderHidden(true);
        // Every item has the one height, as in the Windows control; Qt then places a row by its number
        // instead of adding up the heights of the rows above it.
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFocusPolicy(Qt::StrongFocus);
        setExpandsOnDoubleClick(false);
        setItemsExpandable(false); // expanding follows the model, through the class procedure
        PaintBaseInWindowColour(*this);
    }

    const std::shared_ptr<TreeModel>& Model() const { return m_model; }

    // A change of the items is shown once, at the next turn of the loop or before anything reads the view,
    // whichever comes first: a run of insertions costs one showing, not one each.
    void SyncLater() {
        if (m_syncDue)
            return;
        m_syncDue = true;
        QMetaObject::invokeMethod(
            this, [this] { SyncIfDue(); }, Qt::QueuedConnection);
    }
    void SyncIfDue() {
        if (!m_syncDue)
            return;
        m_syncDue = false;
        Sync();
    }

    // Shows the model's items again, with their expanded states and the caret in view.
    void Sync() {
        m_model->Settle();
        int cx = 0, cy = 0;
        if (m_model->ImageList() && ImageList_GetIconSize(m_model->ImageList(), &cx, &cy))
            setIconSize(QSize(cx, cy));
        m_adapter->Reset();
        ApplyExpanded(QModelIndex(), 0);
        if (m_model->Caret())
            scrollTo(m_adapter->IndexOf(m_model->Caret()));
    }
    void Changed(Id id) {
        if (!m_syncDue) // else the coming showing shows it
            m_adapter->Changed(id);
    }
    void CaretMoved(Id from, Id to) {
        if (m_syncDue) // the coming showing brings the caret into view
            return;
        m_adapter->Changed(from);
        m_adapter->Changed(to);
        if (to)
            EnsureVisible(to);
    }

    QPoint ViewportOrigin() const { return viewport()->mapTo(this, QPoint(0, 0)); }
    bool InViewport(QPoint client) const { return viewport()->geometry().contains(client); }
    // The item under a client point and where on it: the expand button left of its row, or the row.
    Id ItemAt(QPoint client, UINT& flags) const {
        flags = TVHT_NOWHERE;
        if (!InViewport(client))
            return 0;
        const QPoint local = client - ViewportOrigin();
        const QModelIndex index = indexAt(local);
        if (!index.isValid())
            return 0;
        const QRect rect = visualRect(index);
        const int buttonRight = rect.left();
        const int buttonLeft = buttonRight - indentation();
        if (local.x() < buttonRight)
            flags = local.x() >= buttonLeft ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
        else if (local.x() < rect.right())
            flags = TVHT_ONITEMLABEL;
        else
            flags = TVHT_ONITEMRIGHT;
        return index.internalId();
    }
    QRect ItemRect(Id id, bool textOnly) const {
        const QModelIndex index = m_adapter->IndexOf(id);
        if (!index.isValid())
            return QRect();
        QRect r = visualRect(index);
        if (!textOnly)
            r.setLeft(0), r.setRight(viewport()->width() - 1);
        else if (m_model->ImageList())
            r.setLeft(r.left() + iconSize().width() + 4); // the label starts after the picture
        return r.translated(ViewportOrigin());
    }
    // The rows the viewport shows whole, as a page key moves the caret.
    int FullyVisibleRows() const {
        const QModelIndex top = indexAt(QPoint(0, 0));
        const int row = top.isValid() ? rowHeight(top) : 0;
        return row > 0 ? viewport()->height() / row : 0;
    }
    void EnsureVisible(Id id) {
        const QModelIndex index = m_adapter->IndexOf(id);
        if (index.isValid())
            scrollTo(index);
    }

protected:
    // Qt reads the items only once they are shown as they are.
    bool event(QEvent* e) override {
        SyncIfDue();
        return QTreeView::event(e);
    }
    bool viewportEvent(QEvent* e) override {
        SyncIfDue();
        return QTreeView::viewportEvent(e);
    }

private:
    void ApplyExpanded(const QModelIndex& parent, int depth) {
        if (depth > 64)
            return;
        for (int row = 0; row < m_adapter->rowCount(parent); ++row) {
            const QModelIndex index = m_adapter->index(row, 0, parent);
            const TreeModel::Node* node = m_model->Find(index.internalId());
            if (node && (node->state & TVIS_EXPANDED) && !node->children.empty()) {
                setExpanded(index, true);
                ApplyExpanded(index, depth + 1);
            }
        }
    }

    static TreeModel::Owner MakeOwner(HWND hwnd, TreeWidget* self) {
        QPointer<TreeWidget> tree(self);
        TreeModel::Owner owner;
        owner.notify = [hwnd](NMHDR& header) { return NotifyParent(hwnd, header); };
        owner.reset = [tree] {
            if (tree)
                tree->SyncLater();
        };
        owner.itemChanged = [tree](Id id) {
            if (tree)
                tree->Changed(id);
        };
        owner.caretMoved = [tree](Id from, Id to) {
            if (tree)
                tree->CaretMoved(from, to);
        };
        return owner;
    }

    // Before the model and adapter: Qt sends events while they are made.
    bool m_syncDue = false;
    std::shared_ptr<TreeModel> m_model;
    TreeAdapter* m_adapter;
};

QWidget* MakeTreeView(HWND hwnd, QWidget* host, DWORD style, const char*) {
    auto* tree = new TreeWidget(hwnd, host);
    tree->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    return tree;
}

LRESULT NotifyCode(HWND hwnd, UINT code) {
    NMHDR header{};
    header.code = code;
    return NotifyParent(hwnd, header);
}

// The caret moved by a key, a page being the rows fully in view; false for a key that does not move it.
// Each step walks from the caret, so a move costs the same wherever the caret stands.
bool Navigate(TreeModel& model, int vk, int page) {
    const Id first = model.RootItems().empty() ? 0 : model.RootItems().front();
    if (!first)
        return false;
    const Id caret = model.Caret();
    const TreeModel::Node* node = model.Find(caret);
    // A caret hidden under a collapsed ancestor (or none) goes to the first item on any move up or down.
    const bool shown = model.IsVisible(caret);
    const auto walk = [&](int steps, bool down) {
        if (!shown)
            return first;
        Id at = caret;
        for (int i = 0; i < steps; ++i) {
            const Id next = down ? model.NextVisible(at) : model.PreviousVisible(at);
            if (!next)
                break; // clamped to the first or last item
            at = next;
        }
        return at;
    };
    Id target = 0;
    switch (vk) {
    case VK_UP:
    case VK_DOWN:
        target = walk(1, vk == VK_DOWN);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        target = walk(std::max(1, page), vk == VK_NEXT);
        break;
    case VK_HOME:
        target = first;
        break;
    case VK_END:
        target = model.LastVisible();
        break;
    case VK_LEFT:
        if (node && (node->state & TVIS_EXPANDED) && !node->children.empty())
            return model.Expand(caret, TVE_COLLAPSE, true);
        target = node ? node->parent : 0;
        break;
    case VK_RIGHT:
        if (node && !node->children.empty() && !(node->state & TVIS_EXPANDED))
            return model.Expand(caret, TVE_EXPAND, true);
        target = node && !node->children.empty() ? node->children.front() : 0;
        break;
    default:
        return false;
    }
    return target != 0 && model.Select(target, TVC_BYKEYBOARD);
}

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* tree = WidgetAs<TreeWidget>(hwnd);
    if (!tree)
        return DefControlProc(hwnd, msg, wParam, lParam);
    // Kept alive while the message is answered: the parent may destroy the control from a notification.
    const std::shared_ptr<TreeModel> model = tree->Model();
    QPointer<TreeWidget> guard(tree);
    LRESULT result = 0;
    if (model->Handle(msg, wParam, lParam, result))
        return result;
    // What follows reads the view: it shows the items as they are.
    tree->SyncIfDue();
    const QPoint client(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (msg) {
    case TVM_ENSUREVISIBLE: {
        const Id id = TreeModel::IdOf(reinterpret_cast<HTREEITEM>(lParam));
        if (!model->Find(id))
            return FALSE;
        tree->EnsureVisible(id);
        return TRUE;
    }
    case TVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return FALSE;
        // The item comes in the rectangle's first bytes, as on Windows.
        HTREEITEM item = nullptr;
        std::memcpy(&item, rect, sizeof item);
        const QRect r = tree->ItemRect(TreeModel::IdOf(item), wParam != 0);
        if (r.isNull())
            return FALSE;
        *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        return TRUE;
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        const Id id = tree->ItemAt(QPoint(info->pt.x, info->pt.y), info->flags);
        info->hItem = TreeModel::Handle(id);
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        if (!tree->InViewport(client))
            return DefControlProc(hwnd, msg, wParam, lParam);
        if (!FocusForClick(hwnd, guard))
            return 0;
        UINT flags = 0;
        const Id id = tree->ItemAt(client, flags);
        if (msg == WM_RBUTTONDOWN) {
            NotifyCode(hwnd, NM_RCLICK);
            return 0;
        }
        if (id && (flags & TVHT_ONITEMBUTTON)) {
            model->Expand(id, TVE_TOGGLE, true);
            return 0;
        }
        if (msg == WM_LBUTTONDBLCLK) {
            // The default answer to a double click (a zero result of NM_DBLCLK) toggles the item.
            if (NotifyCode(hwnd, NM_DBLCLK) == 0 && guard && id)
                model->Expand(id, TVE_TOGGLE, true);
            return 0;
        }
        // NM_CLICK comes before the selection moves, and a nonzero answer keeps it where it was.
        if (NotifyCode(hwnd, NM_CLICK) == 0 && guard && id && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMRIGHT)))
            model->Select(id, TVC_BYMOUSE);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        return tree->InViewport(client) ? 0 : DefControlProc(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
        if (KeyToParent<NMTVKEYDOWN>(hwnd, TVN_KEYDOWN, wParam, guard))
            Navigate(*model, static_cast<int>(wParam), tree->FullyVisibleRows());
        return 0;
    default:
        return ItemViewDefault(hwnd, msg, wParam, lParam);
    }
}

const ControlClassRegistrar kTreeView{{WC_TREEVIEWA, TreeViewProc, MakeTreeView, CS_DBLCLKS, 0}};

} // namespace

} // namespace winui::controls
