// A message box shown for an owner window belongs to that window's top-level window; a bad owner is none.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/ui/detail/qt_widget.h"
#include "platform/win32/msgbox.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

class UiMessageBoxOwner : public UiTest {};

TEST_F(UiMessageBoxOwner, BoxIsHeldByTheOwnersTopLevelWindow) {
    HWND owner = Keep(MakeTop(0, 0, 200, 100, WS_OVERLAPPED | WS_VISIBLE));
    HWND child = MakeChild(owner, 1, 10, 10, 50, 20);
    HWND stale = MakeTop(0, 0, 10, 10);
    // The handle value is kept after its window is gone, to stand for an owner that no longer
    // exists.
    DestroyWindow(stale);
    struct Row {
        HWND given;
        QWidget* expected;
    };
    const Row rows[] = {{child, PlatformWidgetOf(owner)}, {owner, PlatformWidgetOf(owner)}, {stale, nullptr}};
    for (const Row& row : rows) {
        // Neither null nor a real widget: if the timer callback never stored a parent, the row
        // that expects nullptr would fail too instead of passing by accident.
        QWidget* parent = reinterpret_cast<QWidget*>(1);
        // Queued before the box is shown because the presenter blocks until the box closes. The
        // callback runs inside the box's modal loop, reads its parent and clicks the button that
        // ends it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            parent = box->parentWidget();
            box->buttons().front()->click();
        });
        EXPECT_EQ(platform::QtMessageBoxPresenter(row.given, "text", "caption", MB_OK), IDOK);
        EXPECT_EQ(parent, row.expected);
    }
}

} // namespace
} // namespace uitest
