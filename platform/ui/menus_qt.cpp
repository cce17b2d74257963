// Popup menus shown through Qt: each item becomes an action that carries its command id.
#include <QAction>
#include <QMenu>
#include <QString>

#include <cstdio>

#include "platform/ui/detail/menu_object.h"
#include "platform/ui/detail/qt_gui_thread.h"

namespace winui {

namespace {

// Adds one action per entry, in order, and calls itself for the entries of a submenu. The choice
// is read back from the number stored in the action, so a plain item stores its command id there;
// separators and submenus store none.
void Fill(QMenu& menu, const std::vector<MenuEntry>& items, const SubmenuOpening& opening) {
    UINT position = 0;
    for (const MenuEntry& entry : items) {
        // Separators count too, so this is the item's position in the menu, counted from 0, as the
        // owner knows it.
        const UINT here = position++;
        if (entry.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        QAction* action;
        if (entry.flags & MF_POPUP) {
            QMenu* sub = menu.addMenu(ToQString(entry.text));
            Fill(*sub, entry.popup, opening);
            action = sub->menuAction();
            if (opening && entry.handle) {
                // The owner may change the submenu as it opens: show its items as they are then.
                const HMENU handle = entry.handle;
                QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, handle, here, opening] {
                    opening(handle, here);
                    std::vector<MenuEntry> fresh;
                    // When no snapshot can be taken, the submenu keeps the items it had.
                    if (!SnapshotMenu(handle, fresh))
                        return;
                    sub->clear();
                    Fill(*sub, fresh, opening);
                });
            }
        } else {
            action = menu.addAction(ToQString(entry.text));
            action->setData(entry.id);
            if (entry.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
        action->setEnabled((entry.flags & (MF_GRAYED | MF_DISABLED)) == 0);
    }
}

} // namespace

bool ShowQtPopupMenu(const std::vector<MenuEntry>& items, UINT flags, int x, int y, UINT& command,
                     const SubmenuOpening& opening) {
    command = 0;
    if (!OnWidgetThread()) {
        std::fputs("TrackPopupMenu: menus are shown on the GUI thread only\n", stderr);
        return false;
    }
    QMenu menu;
    menu.setObjectName(QStringLiteral("TrackPopupMenu"));
    Fill(menu, items, opening);
    // Measured after Fill, since the size depends on the items. A menu 120 wide at x 500 starts at
    // 440 when centred and at 380 when right-aligned.
    const QSize size = menu.sizeHint();
    if (flags & TPM_CENTERALIGN)
        x -= size.width() / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= size.width();
    if (flags & TPM_VCENTERALIGN)
        y -= size.height() / 2;
    else if (flags & TPM_BOTTOMALIGN)
        y -= size.height();
    // exec blocks until the menu closes and gives null when nothing was picked; command then stays
    // 0 while the result is still true.
    if (QAction* chosen = menu.exec(QPoint(x, y)))
        command = chosen->data().toUInt();
    return true;
}

} // namespace winui
