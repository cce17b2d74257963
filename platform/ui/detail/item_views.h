#pragma once
// What the list and tree views share on the Qt side: colours from COLORREF, cells drawn from the item's own
// colours only, and an image list's pictures as pixmaps.
#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QVariant>

#include <map>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/imagelist.h"

namespace winui::controls {

inline QColor ColourOf(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Qt's own current-cell and selection looks are left out: the control's states give the colours.
class PlainDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    }
};

// The pictures of one image list, made once each until Clear (a new list, or new items).
class ImageListIcons {
public:
    // The picture, or nothing for no list, a negative index or one the list does not have.
    QVariant Icon(HIMAGELIST list, int image) const;
    void Clear() { m_icons.clear(); }

private:
    mutable std::map<int, QPixmap> m_icons;
};

} // namespace winui::controls
