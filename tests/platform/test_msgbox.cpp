// Message boxes: what MessageBoxA hands to the presenter and answers, the default presenter's output and
// default button, and the class library's box with its caption and default icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afxmsgbox.h"
#include "platform/win32/errors.h"
#include "platform/win32/msgbox.h"

namespace {

// Keeps the strings as copies, because the pointers given to a presenter need not outlive the
// call.
struct Shown {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

std::vector<Shown> g_shown;
int g_answer = IDOK;

// Builds std::string straight from both pointers, so it relies on MessageBoxA replacing null text
// and captions before the presenter sees them.
int Recorder(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    g_shown.push_back({owner, text, caption, type});
    return g_answer;
}

// Puts Recorder in place for one test and restores the previous presenter afterwards. The record
// and the answer are globals, so they are reset for each test.
class MessageBoxTest : public ::testing::Test {
protected:
    MessageBoxTest() {
        g_shown.clear();
        g_answer = IDOK;
        m_previous = platform::SetMessageBoxPresenter(Recorder);
    }
    ~MessageBoxTest() override { platform::SetMessageBoxPresenter(m_previous); }

private:
    platform::MessageBoxPresenter m_previous = nullptr;
};

HWND FakeOwner() {
    static int anything;
    return reinterpret_cast<HWND>(&anything);
}

TEST_F(MessageBoxTest, PresenterGetsTheBoxAndItsAnswerIsReturned) {
    // A marker value: showing a box successfully must leave the last error untouched.
    SetLastError(0xDEADBEEF);
    g_answer = IDNO;
    EXPECT_EQ(MessageBoxA(FakeOwner(), "Delete?", "Viewer", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDNO);
    EXPECT_EQ(GetLastError(), 0xDEADBEEFu);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].owner, FakeOwner());
    EXPECT_EQ(g_shown[0].text, "Delete?");
    EXPECT_EQ(g_shown[0].caption, "Viewer");
    // The type arrives whole, with the icon and default button bits and not just the button set.
    EXPECT_EQ(g_shown[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);

    g_answer = IDOK;
    // Null text becomes an empty string and a null caption becomes "Error", as the checks below
    // expect.
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[1].text, "");
    EXPECT_EQ(g_shown[1].caption, "Error");
}

TEST_F(MessageBoxTest, UndefinedButtonSetIsRefusedUnshown) {
    // The button set is the low four bits, and 6 (MB_CANCELTRYCONTINUE) is the last one defined. 7
    // is the first value beyond it, 0xF the largest, and the third case shows that an icon bit
    // does not hide a bad set.
    for (UINT type : {7u, 0xFu, 0x7u | MB_ICONERROR}) {
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", type), 0) << type;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE)) << type;
    }
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(MessageBoxTest, InstallingReturnsThePreviousPresenterAndNullRestoresTheDefault) {
    // The fixture installed Recorder, so that is what comes back. In the next line null stands for
    // the default presenter.
    EXPECT_EQ(platform::SetMessageBoxPresenter(nullptr), &Recorder);
    EXPECT_EQ(platform::SetMessageBoxPresenter(Recorder), nullptr);
    ::testing::internal::CaptureStderr();
    platform::SetMessageBoxPresenter(nullptr);
    // Recorder would have answered IDOK. IDRETRY, the first button of the set, shows that the
    // default presenter replied. Its output is captured to keep it out of the test log.
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_RETRYCANCEL), IDRETRY);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(g_shown.empty());
}

// The default presenter shows "caption: text" (Windows-1252 written as UTF-8) and answers the default button.
TEST(MessageBoxDefault, WritesCaptionAndTextAndAnswersTheDefaultButton) {
    ::testing::internal::CaptureStderr();
    // The newline inside the text is kept and another is added at the end. Each 0xE9 byte becomes
    // the two UTF-8 bytes C3 A9, and the third button of Yes, No, Cancel is the answer.
    const int answer = platform::DefaultMessageBoxPresenter(nullptr, "Fichier introuvable\n\xE9t\xE9",
                                                            "Galdric", MB_YESNOCANCEL | MB_DEFBUTTON3);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Galdric: Fichier introuvable\n\xC3\xA9t\xC3\xA9\n");
    EXPECT_EQ(answer, IDCANCEL);

    // The MB_DEFBUTTON bits pick a button by its place in the set, and a place beyond the set
    // falls back to the first. MB_OKCANCEL with MB_DEFBUTTON4 asks for the fourth of two and gets
    // IDOK. Icon and topmost bits have no effect, and an undefined set gives 0.
    const struct {
        UINT type;
        int button;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK}, // no second button: the first
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON4, IDOK},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TOPMOST, IDNO},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDTRYAGAIN},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
        {7, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::DefaultMessageBoxButton(c.type), c.button) << std::hex << c.type;
}

TEST_F(MessageBoxTest, ClassLibraryBoxHasTheProgramCaptionAndADefaultIcon) {
    EXPECT_STREQ(AfxGetAppName(), "platform_tests");
    // An icon is added only where the type has none: an exclamation mark for OK and OK/Cancel, a
    // question mark for the Yes/No sets. The retry sets stay without one, and an icon given by the
    // caller is kept.
    const struct {
        UINT type;
        UINT shown;
    } cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_OKCANCEL | MB_DEFBUTTON2, MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION},
        {MB_YESNO, MB_YESNO | MB_ICONQUESTION},
        {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},
        {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
        {MB_OK | MB_ICONINFORMATION, MB_OK | MB_ICONINFORMATION},
        {MB_YESNO | MB_ICONSTOP, MB_YESNO | MB_ICONSTOP},
    };
    g_answer = IDYES;
    for (const auto& c : cases) {
        g_shown.clear();
        // The third argument, 17, appears in nothing the presenter receives. IDYES comes back even
        // from boxes without a Yes button, so the presenter's answer is passed on as it is.
        EXPECT_EQ(AfxMessageBox("JpegFile :\nCan't open x\n", c.type, 17), IDYES);
        ASSERT_EQ(g_shown.size(), 1u);
        EXPECT_EQ(g_shown[0].owner, nullptr);
        EXPECT_EQ(g_shown[0].text, "JpegFile :\nCan't open x\n");
        EXPECT_EQ(g_shown[0].caption, "platform_tests");
        EXPECT_EQ(g_shown[0].type, c.shown) << std::hex << c.type;
    }
    g_shown.clear();
    // With the type left out the box is MB_OK, which then gets the exclamation icon like the first
    // row above.
    EXPECT_EQ(AfxMessageBox("one"), IDYES);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].type, MB_OK | MB_ICONEXCLAMATION);
}

// The values the system compares answers and styles with are those of Windows.
static_assert(IDOK == 1 && IDCANCEL == 2 && IDABORT == 3 && IDRETRY == 4 && IDIGNORE == 5 && IDYES == 6 &&
              IDNO == 7 && IDTRYAGAIN == 10 && IDCONTINUE == 11);
static_assert(MB_YESNO == 4 && MB_ICONEXCLAMATION == 0x30 && MB_DEFBUTTON2 == 0x100 &&
              MB_TASKMODAL == 0x2000);

} // namespace

#include <QAbstractButton>
#include <thread>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "tests/platform/qt_test_app.h"

namespace {

// The Qt box, looked at while it is open and answered by a click or a key, as a person would.
TEST(QtMessageBox, ButtonsIconDefaultAndEscapeAsTheTypeSays) {
    EnsureTestApplication();
    struct Row {
        UINT type;
        QStringList buttons;
        QMessageBox::Icon icon;
        QString defaultButton;
        int action; // index of the button to click, or -1 for Escape
        int answer;
    };
    // Escape answers Cancel where there is one, and a lone OK box answers IDOK. The other rows
    // click a button that is not always the default, so the answer has to come from the click.
    const Row rows[] = {
        {MB_OK, {"OK"}, QMessageBox::NoIcon, "OK", 0, IDOK},
        {MB_OK | MB_ICONHAND, {"OK"}, QMessageBox::Critical, "OK", -1, IDOK},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, {"OK", "Cancel"}, QMessageBox::Warning, "OK", -1, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {"&Yes", "&No"}, QMessageBox::Question, "&No", 0, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {"&Yes", "&No", "Cancel"}, QMessageBox::NoIcon, "Cancel", 1, IDNO},
        {MB_ABORTRETRYIGNORE | MB_ICONASTERISK, {"&Abort", "&Retry", "&Ignore"}, QMessageBox::Information, "&Abort",
         2, IDIGNORE},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, {"&Retry", "Cancel"}, QMessageBox::NoIcon, "Cancel", 0, IDRETRY},
        {MB_CANCELTRYCONTINUE, {"Cancel", "&Try Again", "&Continue"}, QMessageBox::NoIcon, "Cancel", 2, IDCONTINUE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        struct Seen {
            QString title, text, defaultButton;
            QStringList buttons;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
        } seen;
        // The presenter blocks until the box is closed, so the look and the click are queued first
        // and run inside the box's own event loop. The locals captured by reference outlive that
        // call.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            for (QAbstractButton* b : box->buttons())
                seen.buttons << b->text();
            if (row.action >= 0) {
                // The button is found by its text, because the order in which Qt lists the buttons
                // need not be that of the row.
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == row.buttons[row.action])
                        b->click();
            } else {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
            }
        });
        // The literal is split before the last "e" because a hex escape takes every hex digit that
        // follows, and \xE9e would be read as one number.
        EXPECT_EQ(platform::QtMessageBoxPresenter(nullptr, "Fen\xEAtre ferm\xE9" "e", "Viewer", row.type), row.answer);
        EXPECT_EQ(seen.title, QStringLiteral("Viewer"));
        EXPECT_EQ(seen.text, QString::fromUtf8("Fenêtre fermée"));
        EXPECT_EQ(seen.icon, row.icon);
        EXPECT_EQ(seen.defaultButton, row.defaultButton);
        // Sorted copies compare which buttons there are and ignore their order, which Qt lays out
        // by platform.
        QStringList sortedSeen = seen.buttons, sortedRow = row.buttons;
        sortedSeen.sort();
        sortedRow.sort();
        EXPECT_EQ(sortedSeen, sortedRow);
    }
}

// A box without Cancel cannot be escaped: Escape and closing do nothing, a button must be pressed.
TEST(QtMessageBox, EscapeDoesNothingWithoutCancel) {
    EnsureTestApplication();
    bool stillOpen = false;
    // Tries both ways out, Escape and closing the window. A box that gave way to either would end
    // the presenter's call before the No button is pressed.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
        box->close();
        // A second timer looks only after control has returned to the event loop, so a box about
        // to close would have done so. box is captured by value because the outer lambda's local
        // is gone by then, while stillOpen belongs to the test.
        QTimer::singleShot(0, [&, box] {
            stillOpen = box->isVisible();
            for (QAbstractButton* b : static_cast<QMessageBox*>(box)->buttons())
                if (b->text() == QLatin1String("&No"))
                    b->click();
        });
    });
    EXPECT_EQ(platform::QtMessageBoxPresenter(nullptr, "Delete?", "Viewer", MB_YESNO), IDNO);
    EXPECT_TRUE(stillOpen);
}

// From a worker thread the box is shown by the GUI thread, and the worker gets the answer.
TEST(QtMessageBox, WorkerThreadWaitsForTheAnswerShownOnTheGuiThread) {
    EnsureTestApplication();
    int answer = 0;
    bool done = false;
    std::thread worker([&] {
        answer = platform::QtMessageBoxPresenter(nullptr, "From a worker", "Viewer", MB_OKCANCEL);
        done = true;
    });
    // The GUI thread serves the box while it waits for the worker, as a message loop would.
    QTimer clicker;
    // The moment the box appears depends on the worker, so the timer repeats and does nothing on
    // ticks without a box.
    QObject::connect(&clicker, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QLatin1String("Cancel"))
                    b->click();
    });
    clicker.start(5);
    // Events must be processed here before joining. If this thread went straight to join, it could
    // not show the box, the worker would never get its answer, and both would wait forever.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(answer, IDCANCEL);
}

} // namespace
