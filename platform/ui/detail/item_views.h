#pragma once
// What the list and tree views share: on the Qt side colours from COLORREF, the selection's colours, cells
// drawn from the item's own colours only, and an image list's pictures as pixmaps; in the class procedures
// the first steps of a click and of a key.
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>

#include <cstdint>
#include <map>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/detail/control_class.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/input.h"

namespace winui::controls {

inline QColor ColourOf(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A cell's colour for the background or foreground role: the highlight while its item is selected, else none
// for the background and the window text for the foreground. Nothing for any other role.
QVariant SelectionColour(int role, bool selected);

// The view's empty part in the window colour, as the common controls paint it.
void PaintBaseInWindowColour(QWidget& view);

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

// The pictures of one image list, made once each while the list stays and keeps its pictures. A picture made
// anew at each reset of a view's items would be a new pixmap each time, which Qt's pixmap cache keeps.
class ImageListIcons {
public:
    // The picture, or nothing for no list, a negative index or one the list does not have.
    QVariant Icon(HIMAGELIST list, int image) const;

private:
    mutable std::map<int, QPixmap> m_icons;
    mutable HIMAGELIST m_list = nullptr; // the list and its changes the pictures were made from
    mutable uint64_t m_changes = 0;
};

// The first step of a click in a view's items: the focus comes to the control. False when the control did not
// outlive the focus change.
template <class View> bool FocusForClick(HWND hwnd, const QPointer<View>& alive) {
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    return !alive.isNull();
}

// The first steps of a key: the parent hears of it (a KeyDown record with `code`, LVN_KEYDOWN or
// TVN_KEYDOWN), then of Return as NM_RETURN. True when the key is left to the view to move by: not Return,
// and the control outlived the notification.
template <class KeyDown, class View>
bool KeyToParent(HWND hwnd, UINT code, WPARAM key, const QPointer<View>& alive) {
    KeyDown nm{};
    nm.hdr.code = code;
    nm.wVKey = static_cast<WORD>(key);
    NotifyParent(hwnd, nm.hdr);
    if (alive.isNull())
        return false;
    if (key == VK_RETURN) {
        NMHDR header{};
        header.code = NM_RETURN;
        NotifyParent(hwnd, header);
        return false;
    }
    return true;
}

// The messages a list or tree view leaves to the common default, except characters and key releases, which
// are its own: a key is answered when it is pressed.
LRESULT ItemViewDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace winui::controls
