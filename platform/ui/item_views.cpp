/*
 * Supplies item views with system colours as Qt roles and palette entries, a default message
 * handler, and image list pictures as cached pixmaps.
 */
#include "platform/ui/detail/item_views.h"

#include <QImage>

#include <vector>

#include "platform/ui/detail/imagelist_pixels.h"
#include "platform/ui/sysinfo.h"

namespace winui::controls {

QVariant SelectionColour(int role, bool selected) {
    // An unselected item gets no background of its own, so the view's Base colour shows through.
    if (role == Qt::BackgroundRole)
        return selected ? QVariant(ColourOf(GetSysColor(COLOR_HIGHLIGHT))) : QVariant();
    if (role == Qt::ForegroundRole)
        return selected ? QVariant(ColourOf(GetSysColor(COLOR_HIGHLIGHTTEXT)))
                        : QVariant(ColourOf(GetSysColor(COLOR_WINDOWTEXT)));
    return QVariant();
}

void PaintBaseInWindowColour(QWidget& view) {
    QPalette p = view.palette();
    p.setColor(QPalette::Base, ColourOf(GetSysColor(COLOR_WINDOW)));
    view.setPalette(p);
}

LRESULT ItemViewDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR || msg == WM_KEYUP)
        return 0;
    return DefControlProc(hwnd, msg, wParam, lParam);
}

QVariant ImageListIcons::Icon(HIMAGELIST list, int image) const {
    if (!list || image < 0)
        return QVariant();
    const uint64_t changes = ImageListChanges(list);
    // The cache holds one list at one change count; another list, or a change to this one, empties
    // it.
    if (list != m_list || changes != m_changes) {
        m_icons.clear();
        m_list = list;
        m_changes = changes;
    }
    auto it = m_icons.find(image);
    if (it == m_icons.end()) {
        std::vector<unsigned> argb;
        int cx = 0, cy = 0;
        QPixmap pixmap;
        // The QImage only borrows argb, so copy() detaches the pixels before the vector goes. A
        // failed picture is cached as a null pixmap and not tried again until the cache is
        // emptied.
        if (ImageListPicture(list, image, argb, cx, cy))
            pixmap = QPixmap::fromImage(
                QImage(reinterpret_cast<const uchar*>(argb.data()), cx, cy, cx * 4, QImage::Format_ARGB32).copy());
        it = m_icons.emplace(image, pixmap).first;
    }
    return it->second.isNull() ? QVariant() : QVariant(it->second);
}

} // namespace winui::controls
