// The "SysListView32" class in report mode on Qt's table view. The items live in a ListModel; the table
// only shows them. Clicks and keys reach the class procedure as messages, which selects as Windows does
// and notifies the parent; the header and the scroll bars get the input replayed. Each paint asks the
// parent for its colours through NM_CUSTOMDRAW (the whole list, then each item, then each cell when the
// parent wants them). The header's window ("SysHeader32", made when first asked for) hands its messages to
// the list, whose columns are its items.
#include <QBitmap>
#include <QEvent>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/ui/detail/control_class.h"
#include "platform/ui/detail/item_views.h"
#include "platform/ui/detail/list_model.h"
#include "platform/ui/input.h"
#include "platform/ui/listview.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/window_paint.h"

namespace winui::controls {

namespace {

// The header item's bitmap drawn at the right of its caption.
constexpr int kRightBitmapRole = Qt::UserRole + 1;

// A header that draws the bitmaps its items want at the right of their captions.
class BitmapHeader final : public QHeaderView {
public:
    explicit BitmapHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        // The style may leave the painter clipped to nothing once the section is drawn.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const QVariant bitmap =
            model() ? model()->headerData(logicalIndex, Qt::Horizontal, kRightBitmapRole) : QVariant();
        if (!bitmap.canConvert<QPixmap>())
            return;
        QPixmap picture = bitmap.value<QPixmap>();
        // The bitmap's corner is the face it was drawn on: the header's own face shows there instead.
        if (!picture.isNull())
            picture.setMask(
                picture.createMaskFromColor(QColor(picture.toImage().pixel(0, 0)), Qt::MaskInColor));
        constexpr int kMargin = 4;
        if (picture.isNull() || rect.width() < picture.width() + 2 * kMargin)
            return;
        painter->save();
        painter->setClipRect(rect);
        painter->drawPixmap(rect.right() - kMargin - picture.width(),
                            rect.top() + (rect.height() - picture.height()) / 2, picture);
        painter->restore();
    }
};

// What the table asks for, read from the model.
class ListAdapter final : public QAbstractTableModel {
public:
    ListAdapter(ListModel& model, QObject* parent) : QAbstractTableModel(parent), m_model(model) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_model.Count(); }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_model.Columns().size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row(), column = index.column();
        if (row < 0 || row >= m_model.Count())
            return QVariant();
        const ListModel::Item& item = m_model.At(row);
        const bool fullRow = (m_model.ExtendedStyle() & LVS_EX_FULLROWSELECT) != 0;
        const bool selected = (item.state & LVIS_SELECTED) && (column == 0 || fullRow);
        switch (role) {
        case Qt::DisplayRole:
            return ToQt(m_model.CellText(row, column));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Alignment(column) | Qt::AlignVCenter);
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
            return SelectionColour(role, selected);
        case Qt::DecorationRole:
            return column == 0 ? m_icons.Icon(m_model.ImageList(LVSIL_SMALL), item.image) : QVariant();
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_model.Columns().size()))
            return QVariant();
        if (role == Qt::DisplayRole)
            return ToQt(m_model.Columns()[static_cast<std::size_t>(section)].text);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Alignment(section) | Qt::AlignVCenter);
        const ListModel::Column& column = m_model.Columns()[static_cast<std::size_t>(section)];
        // A bitmap goes before the caption, as Qt draws a decoration, or after it (HDF_BITMAP_ON_RIGHT).
        const bool onRight = (column.headerFormat & HDF_BITMAP_ON_RIGHT) != 0;
        if (role == (onRight ? kRightBitmapRole : int(Qt::DecorationRole)) &&
            (column.headerFormat & HDF_BITMAP) && column.headerBitmap) {
            const QImage picture = ImageOfBitmap(column.headerBitmap);
            return picture.isNull() ? QVariant() : QVariant(QPixmap::fromImage(picture));
        }
        return QVariant();
    }

    void Reset() {
        beginResetModel();
        endResetModel();
    }
    void RowsChanged(int first, int last) {
        if (columnCount(QModelIndex()) > 0)
            emit dataChanged(index(first, 0), index(last, columnCount(QModelIndex()) - 1));
    }
    void ColumnsChanged() { Reset(); }

private:
    // The leftmost column is always left-aligned, as on Windows.
    Qt::Alignment Alignment(int column) const {
        if (column <= 0)
            return Qt::AlignLeft;
        const int fmt = m_model.Columns()[static_cast<std::size_t>(column)].fmt;
        return fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    }


    ListModel& m_model;
    ImageListIcons m_icons;
};

class ListTable;

// Cells in the colours the parent gives them while the table paints.
class CustomDrawDelegate final : public QStyledItemDelegate {
public:
    explicit CustomDrawDelegate(ListTable* table);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ListTable* m_table;
};

class ListTable final : public QTableView {
public:
    ListTable(HWND hwnd, QWidget* host)
        : QTableView(host), m_hwnd(hwnd), m_model(std::make_shared<ListModel>(MakeOwner(hwnd, this))),
          m_adapter(new ListAdapter(*m_model, this)) {
        setHorizontalHeader(new BitmapHeader(this));
        setModel(m_adapter);
        setItemDelegate(new CustomDrawDelegate(this));
        setSelectionMode(QAbstractItemView::NoSelection); // the model's states are shown, not Qt's
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFocusPolicy(Qt::StrongFocus);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setSectionsClickable(true);
        horizontalHeader()->setStretchLastSection(false);
        horizontalHeader()->setMinimumSectionSize(0);
        setShowGrid(false);
        setWordWrap(false);
        setCornerButtonEnabled(false);
        PaintBaseInWindowColour(*this);
        QObject::connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [hwnd, this](int section) {
            QPointer<ListTable> alive(this);
            NMLISTVIEW nm{};
            nm.hdr.code = LVN_COLUMNCLICK;
            nm.iItem = -1;
            nm.iSubItem = section;
            NotifyParent(hwnd, nm.hdr);
            if (alive) // Qt flips its arrow on a click; the arrows are the header items' own
                SyncSortIndicator();
        });
        QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                         [this](int section, int, int size) {
                             if (m_syncing)
                                 return;
                             // A person's drag asks the list once whether this column may be tracked.
                             if (m_trackAnswer < 0)
                                 m_trackAnswer = AskBeginTrack(section) ? 1 : 0;
                             if (m_trackAnswer == 0) {
                                 SyncColumns();
                                 return;
                             }
                             LRESULT ignored = 0;
                             m_model->Handle(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(section), MAKELPARAM(size, 0),
                                             ignored);
                         });
    }

    const std::shared_ptr<ListModel>& Model() const { return m_model; }

    // A change of the rows is shown once, at the next turn of the loop or before anything reads the table,
    // whichever comes first: a list filled row by row costs one showing, not one a row.
    void ResetLater() {
        if (m_resetDue)
            return;
        m_resetDue = true;
        QMetaObject::invokeMethod(
            this, [this] { ResetIfDue(); }, Qt::QueuedConnection);
    }
    void ResetIfDue() {
        if (!m_resetDue)
            return;
        m_resetDue = false;
        m_adapter->Reset();
    }
    void RowsChanged(int first, int last) {
        if (!m_resetDue) // else the coming showing shows them
            m_adapter->RowsChanged(first, last);
    }

    // The header and the grid as the columns and extended styles say.
    void SyncColumns() {
        m_resetDue = false; // the rows are shown again with the columns
        m_adapter->ColumnsChanged();
        m_syncing = true;
        const auto& columns = m_model->Columns();
        for (int i = 0; i < static_cast<int>(columns.size()); ++i)
            horizontalHeader()->resizeSection(i, columns[static_cast<std::size_t>(i)].cx);
        m_syncing = false;
        setShowGrid((m_model->ExtendedStyle() & LVS_EX_GRIDLINES) != 0);
        horizontalHeader()->setVisible(!(GetStyleBits() & LVS_NOCOLUMNHEADER));
        SyncSortIndicator();
    }

    // The first column whose header item has HDF_SORTUP or HDF_SORTDOWN shows its arrow.
    void SyncSortIndicator() {
        const auto& columns = m_model->Columns();
        for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
            const int fmt = columns[static_cast<std::size_t>(i)].headerFormat;
            if (fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
                horizontalHeader()->setSortIndicatorShown(true);
                // Qt draws its descending order as the upward arrow HDF_SORTUP shows.
                horizontalHeader()->setSortIndicator(i, (fmt & HDF_SORTUP) ? Qt::DescendingOrder
                                                                           : Qt::AscendingOrder);
                return;
            }
        }
        horizontalHeader()->setSortIndicatorShown(false);
    }

    // The width of a text in the list's font. Lists are filled again and again with the same texts (a study's
    // thousands of series numbers and dates), and measuring one shapes it: each is measured once per font.
    int TextWidth(const std::string& text) {
        if (const auto known = m_widths.find(text); known != m_widths.end())
            return known->second;
        const int width = fontMetrics().horizontalAdvance(ToQt(text));
        if (m_widths.size() >= kMaxWidthsKept)
            m_widths.clear();
        m_widths.emplace(text, width);
        return width;
    }

    // The width that shows every item of the column whole, and its header's text when asked.
    int FittedWidth(int column, bool withHeader) {
        int width = 0;
        const int rows = m_model->Count();
        for (int row = 0; row < rows; ++row)
            width = std::max(width, TextWidth(m_model->CellText(row, column)));
        if (width > 0)
            width += 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
        if (withHeader) {
            // The caption between the header's margins, and room for the sort arrow, which a click on
            // the header may add later.
            const QHeaderView* header = horizontalHeader();
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
            const QString caption = ToQt(m_model->Columns()[static_cast<std::size_t>(column)].text);
            width = std::max({width, header->sectionSizeHint(column),
                              header->fontMetrics().horizontalAdvance(caption) + 3 * margin + mark});
        }
        return width;
    }

    // The header's window, made hidden the first time it is asked for: the table draws the header.
    HWND Header() {
        if (!IsWindow(m_header))
            m_header = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD, 0, 0, width(),
                                       horizontalHeader()->height(), m_hwnd, nullptr, nullptr, nullptr);
        return m_header;
    }

    // The colours of a cell from the parent's answers while the table paints; false to keep the table's.
    bool CellColours(int row, int column, COLORREF& text, COLORREF& back) {
        if (!m_painting || !(m_drawAnswer & CDRF_NOTIFYITEMDRAW) || row < 0 || row >= m_model->Count())
            return false;
        const ListModel::Item& item = m_model->At(row);
        if (row != m_drawRow) {
            m_drawRow = row;
            NMLVCUSTOMDRAW nm = CustomDraw(CDDS_ITEMPREPAINT, row, 0, GetSysColor(COLOR_WINDOWTEXT),
                                           GetSysColor(COLOR_WINDOW));
            m_itemAnswer = m_drawAnswerOfLast;
            m_itemText = nm.clrText;
            m_itemBack = nm.clrTextBk;
        }
        text = m_itemText;
        back = m_itemBack;
        if (m_itemAnswer & CDRF_NOTIFYSUBITEMDRAW) {
            const NMLVCUSTOMDRAW nm = CustomDraw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, row, column, text, back);
            text = nm.clrText;
            back = nm.clrTextBk;
        }
        // A selected item keeps the selection's colours, as on Windows.
        const bool fullRow = (m_model->ExtendedStyle() & LVS_EX_FULLROWSELECT) != 0;
        return !((item.state & LVIS_SELECTED) && (column == 0 || fullRow));
    }

protected:
    // Qt reads the rows only once they are shown as they are.
    bool event(QEvent* e) override {
        ResetIfDue();
        if (e->type() == QEvent::FontChange)
            m_widths.clear();
        return QTableView::event(e);
    }
    bool viewportEvent(QEvent* e) override {
        ResetIfDue();
        return QTableView::viewportEvent(e);
    }

    void paintEvent(QPaintEvent* event) override {
        m_drawDc = GetDC(m_hwnd);
        m_drawRow = -1;
        CustomDraw(CDDS_PREPAINT, 0, 0, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
        m_drawAnswer = m_drawAnswerOfLast;
        m_painting = true;
        QTableView::paintEvent(event);
        m_painting = false;
        if (m_drawAnswer & CDRF_NOTIFYPOSTPAINT)
            CustomDraw(CDDS_POSTPAINT, 0, 0, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
        ReleaseDC(m_hwnd, m_drawDc);
        m_drawDc = nullptr;
    }

public:
    DWORD GetStyleBits() const { return m_style; }
    void SetStyleBits(DWORD style) { m_style = style; }

    // The viewport's origin in the control's client area (below the header).
    QPoint ViewportOrigin() const { return viewport()->mapTo(this, QPoint(0, 0)); }
    bool InViewport(QPoint client) const {
        return viewport()->geometry().contains(client);
    }
    bool InHeader(QPoint client) const {
        return horizontalHeader()->isVisible() && horizontalHeader()->geometry().contains(client);
    }
    int RowAt(QPoint client) const {
        if (!InViewport(client))
            return -1;
        const QPoint local = client - ViewportOrigin();
        const int row = rowAt(local.y());
        if (row < 0)
            return -1;
        // Without full-row selection only the first column's cell is the item.
        if (!(m_model->ExtendedStyle() & LVS_EX_FULLROWSELECT) && columnAt(local.x()) != 0)
            return -1;
        return row;
    }
    int ColumnAt(QPoint client) const { return columnAt(client.x() - ViewportOrigin().x()); }
    QRect ItemRect(int row) const {
        QRect r = visualRect(m_adapter->index(row, 0));
        const int width = horizontalHeader()->length() - horizontalOffset();
        r.setLeft(-horizontalOffset());
        r.setWidth(width);
        return r.translated(ViewportOrigin());
    }
    void EnsureVisible(int row) {
        if (row >= 0 && row < m_model->Count())
            scrollTo(m_adapter->index(row, 0));
    }
    int TopIndex() const { return std::max(0, rowAt(0)); }
    int CountPerPage() const {
        const int height = verticalHeader()->defaultSectionSize();
        return height > 0 ? viewport()->height() / height : 0;
    }
    void ScrollBy(int dx, int dy) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
        const int height = verticalHeader()->defaultSectionSize();
        if (height > 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + dy / height);
    }

    // A left click in the client area went down on an item (or nowhere); NM_CLICK comes when it is released.
    bool m_pressed = false;
    // The list's answer to HDN_BEGINTRACK for the drag under way: -1 not asked yet, 0 refused, 1 allowed.
    int m_trackAnswer = -1;

    // HDN_BEGINTRACK from the header to the list view (its parent): TRUE refuses the drag.
    bool AskBeginTrack(int section) {
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        item.cxy = horizontalHeader()->sectionSize(section);
        NMHEADERA nm{};
        const HWND header = Header();
        nm.hdr.hwndFrom = header;
        nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(header));
        nm.hdr.code = HDN_BEGINTRACKA;
        nm.iItem = section;
        nm.pitem = &item;
        return SendMessageA(m_hwnd, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) == 0;
    }

private:
    static ListModel::Owner MakeOwner(HWND hwnd, ListTable* self) {
        QPointer<ListTable> table(self);
        ListModel::Owner owner;
        owner.notify = [hwnd](NMHDR& header) { return NotifyParent(hwnd, header); };
        owner.reset = [table] {
            if (table)
                table->ResetLater();
        };
        owner.rowsChanged = [table](int first, int last) {
            if (table)
                table->RowsChanged(first, last);
        };
        owner.columnsChanged = [table] {
            if (table)
                table->SyncColumns();
        };
        return owner;
    }

    // One NM_CUSTOMDRAW to the parent; its answer is left in m_drawAnswerOfLast.
    NMLVCUSTOMDRAW CustomDraw(DWORD stage, int row, int column, COLORREF text, COLORREF back) {
        NMLVCUSTOMDRAW nm{};
        nm.nmcd.hdr.code = NM_CUSTOMDRAW;
        nm.nmcd.dwDrawStage = stage;
        nm.nmcd.hdc = m_drawDc;
        const QRect r = (stage & CDDS_ITEM) ? ItemRect(row) : rect();
        nm.nmcd.rc = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        if (stage & CDDS_ITEM) {
            const ListModel::Item& item = m_model->At(row);
            nm.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
            nm.nmcd.uItemState = ((item.state & LVIS_SELECTED) ? CDIS_SELECTED : 0u) |
                                 ((item.state & LVIS_FOCUSED) ? CDIS_FOCUS : 0u);
            nm.nmcd.lItemlParam = item.data;
        }
        nm.clrText = text;
        nm.clrTextBk = back;
        nm.iSubItem = column;
        m_drawAnswerOfLast = NotifyParent(m_hwnd, nm.nmcd.hdr);
        return nm;
    }

    // Before the model and adapter: Qt sends events while they are made.
    bool m_resetDue = false;
    static constexpr std::size_t kMaxWidthsKept = 1 << 18;
    std::unordered_map<std::string, int> m_widths; // text widths in the current font
    HWND m_hwnd;
    std::shared_ptr<ListModel> m_model;
    ListAdapter* m_adapter;
    DWORD m_style = 0;
    bool m_syncing = false;
    HWND m_header = nullptr;
    // The paint under way: the DC handed to the parent, its answers, and the item asked last.
    HDC m_drawDc = nullptr;
    bool m_painting = false;
    LRESULT m_drawAnswer = 0;
    LRESULT m_drawAnswerOfLast = 0;
    int m_drawRow = -1;
    LRESULT m_itemAnswer = 0;
    COLORREF m_itemText = 0;
    COLORREF m_itemBack = 0;
};

CustomDrawDelegate::CustomDrawDelegate(ListTable* table) : QStyledItemDelegate(table), m_table(table) {}

void CustomDrawDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Qt's own current-cell and selection looks are left out: the control's states give the colours.
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    COLORREF text = 0, back = 0;
    if (m_table->CellColours(index.row(), index.column(), text, back)) {
        option->palette.setColor(QPalette::Text, ColourOf(text));
        option->backgroundBrush = QBrush(ColourOf(back));
    }
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= HDM_FIRST && msg < HDM_FIRST + 0x100)
        return SendMessageA(GetParent(hwnd), msg, wParam, lParam);
    return DefControlProc(hwnd, msg, wParam, lParam);
}

QWidget* MakeListView(HWND hwnd, QWidget* host, DWORD style, const char*) {
    auto* table = new ListTable(hwnd, host);
    table->SetStyleBits(style);
    table->Model()->SetStyle(style);
    table->SyncColumns();
    return table;
}

void NotifyItem(HWND hwnd, UINT code, int item, int subItem, POINT pt) {
    NMITEMACTIVATE nm{};
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.ptAction = pt;
    NotifyParent(hwnd, nm.hdr);
}

// Moves focus and selection by a navigation key; false for any other key.
bool Navigate(ListTable& table, ListModel& model, int vk) {
    const int count = model.Count();
    if (count == 0)
        return false;
    const int focused = model.NextItem(-1, LVNI_FOCUSED);
    const int page = std::max(1, table.CountPerPage() - 1);
    int target = -1;
    switch (vk) {
    case VK_UP:
        target = focused < 0 ? 0 : std::max(0, focused - 1);
        break;
    case VK_DOWN:
        target = focused < 0 ? 0 : std::min(count - 1, focused + 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    case VK_PRIOR:
        target = std::max(0, (focused < 0 ? 0 : focused) - page);
        break;
    case VK_NEXT:
        target = std::min(count - 1, (focused < 0 ? 0 : focused) + page);
        break;
    default:
        return false;
    }
    model.SelectByUser(target, false);
    table.EnsureVisible(target);
    return true;
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* table = WidgetAs<ListTable>(hwnd);
    if (!table)
        return DefControlProc(hwnd, msg, wParam, lParam);
    // Kept alive while the message is answered: the parent may destroy the control from a notification.
    const std::shared_ptr<ListModel> model = table->Model();
    QPointer<ListTable> guard(table);
    const DWORD style = StyleOf(hwnd);
    model->SetStyle(style);
    if (table->GetStyleBits() != style) {
        table->SetStyleBits(style);
        table->SyncColumns();
    }
    LRESULT result = 0;
    if (msg == LVM_SETCOLUMNWIDTH) {
        // The automatic widths are the table's to measure; the model keeps the width found.
        const int width = static_cast<short>(LOWORD(lParam));
        if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
            const int column = static_cast<int>(wParam);
            if (column < 0 || column >= static_cast<int>(model->Columns().size()))
                return FALSE;
            model->Handle(msg, wParam,
                          MAKELPARAM(table->FittedWidth(column, width == LVSCW_AUTOSIZE_USEHEADER), 0),
                          result);
            return result;
        }
    }
    if (model->Handle(msg, wParam, lParam, result))
        return result;
    // What follows reads the table: it shows the rows as they are. A text's width, the header's window and
    // the background colour do not depend on them (a list filled row by row asks the widths as it goes).
    if (msg != LVM_GETSTRINGWIDTHA && msg != LVM_GETHEADER && msg != LVM_GETBKCOLOR)
        table->ResetIfDue();
    const QPoint client(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const POINT pt{client.x(), client.y()};
    switch (msg) {
    case LVM_ENSUREVISIBLE:
        table->EnsureVisible(static_cast<int>(wParam));
        return model->Count() > static_cast<int>(wParam);
    case LVM_GETTOPINDEX:
        return table->TopIndex();
    case LVM_GETCOUNTPERPAGE:
        return table->CountPerPage();
    case LVM_SCROLL:
        table->ScrollBy(static_cast<int>(wParam), static_cast<int>(lParam));
        return TRUE;
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        const int row = table->RowAt(QPoint(info->pt.x, info->pt.y));
        info->iItem = row;
        info->iSubItem = row >= 0 ? table->ColumnAt(QPoint(info->pt.x, info->pt.y)) : 0;
        info->flags = row >= 0 ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        return row;
    }
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        const int row = static_cast<int>(wParam);
        if (!rect || row < 0 || row >= model->Count())
            return FALSE;
        const QRect r = table->ItemRect(row);
        *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        return TRUE;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(table->Header());
    case LVM_GETSTRINGWIDTHA:
        return lParam ? table->TextWidth(reinterpret_cast<const char*>(lParam)) : 0;
    case LVM_GETBKCOLOR:
        return static_cast<LRESULT>(GetSysColor(COLOR_WINDOW));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        if (!table->InViewport(client)) {
            table->m_trackAnswer = -1; // a drag of a header divider may begin
            return DefControlProc(hwnd, msg, wParam, lParam); // the header and the scroll bars
        }
        if (!FocusForClick(hwnd, guard))
            return 0;
        const int row = table->RowAt(client);
        const bool right = msg == WM_RBUTTONDOWN;
        // A right click keeps a selection that holds the item; a control click toggles the item.
        if (!(right && row >= 0 && (model->At(row).state & LVIS_SELECTED)))
            model->SelectByUser(row, !right && row >= 0 && (wParam & MK_CONTROL) && !(style & LVS_SINGLESEL));
        if (!guard)
            return 0;
        if (msg == WM_LBUTTONDBLCLK) {
            table->m_pressed = false;
            NotifyItem(hwnd, NM_DBLCLK, row, row >= 0 ? table->ColumnAt(client) : 0, pt);
        } else if (right) {
            NotifyItem(hwnd, NM_RCLICK, row, row >= 0 ? table->ColumnAt(client) : 0, pt);
            // The context menu follows, as the default procedure of a right click gives it.
            POINT screen = pt;
            ClientToScreen(hwnd, &screen);
            if (IsWindow(hwnd))
                SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
        } else {
            table->m_pressed = true;
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (table->m_pressed) {
            table->m_pressed = false;
            const int row = table->RowAt(client);
            NotifyItem(hwnd, NM_CLICK, row, row >= 0 ? table->ColumnAt(client) : 0, pt);
            return 0;
        }
        return DefControlProc(hwnd, msg, wParam, lParam);
    case WM_RBUTTONUP:
        if (table->InViewport(client))
            return 0;
        if (table->InHeader(client)) {
            // The header's default right click: the context menu, naming the header as the window clicked.
            POINT screen = pt;
            ClientToScreen(hwnd, &screen);
            SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(table->Header()),
                         MAKELPARAM(screen.x, screen.y));
            return 0;
        }
        return DefControlProc(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
        if (KeyToParent<NMLVKEYDOWN>(hwnd, LVN_KEYDOWN, wParam, guard))
            Navigate(*table, *model, static_cast<int>(wParam));
        return 0;
    default:
        return ItemViewDefault(hwnd, msg, wParam, lParam);
    }
}

const ControlClassRegistrar kListView{{WC_LISTVIEWA, ListViewProc, MakeListView, CS_DBLCLKS, 0}};
const ControlClassRegistrar kHeader{{WC_HEADERA, HeaderProc, nullptr, 0, 0}};

} // namespace

} // namespace winui::controls
