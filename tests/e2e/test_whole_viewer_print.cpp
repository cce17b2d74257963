// The whole viewer printing: Ctrl+P on four viewports of the sample CT, the print dialog answered by the
// test with a PDF file, the page turned into a picture by poppler and checked against what the viewports
// show; a cancelled dialog prints nothing, a target lost after the dialog is said as a failure with its path
// and cause, a path typed into the real dialog opens none of the files it lists, and what is no file typed
// there is refused unopened while a link to a file is printed through.
#include "tests/e2e/WholeViewer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "platform/gdi/print.h"
#include "platform/mfc/CRect.h"
#include "platform/ui/commdlg.h"
#include "platform/win32/codepage.h"
#include "platform/win32/output_file.h"
#include "tests/support/BuildPath.h"
#include "tests/support/OutputTargets.h"
#include "tests/support/PdfPages.h"
#include "tests/support/TempDir.h"
#include "tests/support/msgbox_test_support.h"
#include "tests/support/ui_test_support.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/frame/MainFrameIds.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/CImageView.h"

namespace wholeviewer {
namespace {

// Fine enough that the overlay texts' strokes keep their ink when the grid is scaled onto the page.
constexpr int kDpi = 200; // A4 landscape: 2339 x 1654 dots
constexpr int kInset = 20;

struct Dialog {
    static inline std::string pdf;
    static inline bool accept = true;
    static inline int shown = 0;
    static bool Answer(const platform::PrintDialogRequest&, platform::PrintDialogAnswer& answer) {
        ++shown;
        if (!accept)
            return false;
        answer.target.outputFile = pdf;
        answer.dotsPerInch = kDpi;
        return true;
    }
};

class WholeViewerPrint : public ViewerSuite {
protected:
    static void SetUpTestSuite() {
        s_started = StartViewer(StartOptions::OnDisc(GALDRIC_DISC_DIR));
    }
    static void TearDownTestSuite() { StopViewer(); }

    void SetUp() override {
        ASSERT_TRUE(s_started) << s_started.message();
        Dialog::pdf = (std::filesystem::temp_directory_path() / "galdric_whole_viewer_print.pdf").string();
        std::filesystem::remove(Dialog::pdf);
        Dialog::shown = 0;
        m_previous = platform::SetPrintDialogPresenter(&Dialog::Answer);
    }
    void TearDown() override {
        platform::SetPrintDialogPresenter(m_previous);
        std::filesystem::remove(Dialog::pdf);
    }

    // Ctrl+P as a person types it, in the window that has the focus.
    static void PressCtrlP() {
        HWND target = ::GetFocus();
        if (!target)
            target = Frame()->m_hWnd;
        uitest::KeyPress(target, VK_CONTROL, 0, MK_CONTROL);
        uitest::KeyClick(target, 'P', 0, MK_CONTROL);
        uitest::KeyRelease(target, VK_CONTROL);
        Pump();
    }

    static inline ::testing::AssertionResult s_started = ::testing::AssertionFailure();
    platform::PrintDialogPresenter m_previous = nullptr;
};

// Where a point of the grid's client area lands on the page, as the grid lays itself out there: scaled to
// fit the drawing rectangle with its shape kept, centred.
struct Placement {
    double scale = 1;
    double left = 0, top = 0;

    static Placement Of(const CRect& client, int pageWidth, int pageHeight) {
        const CRect area(kInset, kInset, pageWidth - kInset, pageHeight - kInset);
        Placement p;
        p.scale = std::min(double(area.Width()) / client.Width(), double(area.Height()) / client.Height());
        p.left = area.left + (area.Width() - std::lround(client.Width() * p.scale)) / 2;
        p.top = area.top + (area.Height() - std::lround(client.Height() * p.scale)) / 2;
        return p;
    }
    POINT At(double x, double y) const {
        return POINT{static_cast<LONG>(left + x * scale), static_cast<LONG>(top + y * scale)};
    }
};

TEST_F(WholeViewerPrint, CtrlPPrintsTheFourViewportsOnALandscapePage) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(ChooseGrid(4));
    ASSERT_TRUE(PumpUntil([] {
        for (int v = 0; v < 4; ++v)
            if (!Shows(v, 3, 1, 1, 1 + v))
                return false;
        return true;
    }));
    std::vector<Picture> shown;
    for (int v = 0; v < 4; ++v)
        shown.push_back(Grab(v, "whole_viewer_print_viewport_" + std::to_string(v)));

    uitest::MessageBoxAnswers boxes({"OK"});
    PressCtrlP();
    ASSERT_TRUE(PumpUntil([] { return std::filesystem::exists(Dialog::pdf); }));
    EXPECT_EQ(Dialog::shown, 1);
    EXPECT_TRUE(boxes.Seen().empty()) << boxes.Seen()[0].text;
    EXPECT_EQ(pdftest::Info(Dialog::pdf, "Pages"), "1");
    EXPECT_EQ(pdftest::Info(Dialog::pdf, "Title"), "Images - Tarvino");

    const pdftest::Page page = pdftest::RenderFirstPage(
        Dialog::pdf, kDpi, (GaldricBuildRoot() / "whole_viewer_print_page").string());
    ASSERT_FALSE(page.Empty());
    EXPECT_NEAR(page.width, 2339, 1) << "landscape";
    EXPECT_NEAR(page.height, 1654, 1);
    // The margin of the drawing rectangle stays white.
    for (POINT p : {POINT{10, 10}, POINT{page.width - 11, 10}, POINT{10, page.height - 11},
                    POINT{page.width - 11, page.height - 11}})
        EXPECT_GT(page.Grey(p.x, p.y), 240) << p.x << "," << p.y;

    CRect client;
    Grid()->GetClientRect(&client);
    const Placement place = Placement::Of(client, page.width, page.height);
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        const Picture& picture = shown[v];
        ASSERT_GT(picture.width, 40);
        CRect cell;
        Viewport(v)->GetWindowRect(&cell);
        Grid()->ScreenToClient(&cell);
        // The cell's pixels, sampled on a grid away from its edges, against the page (resampled, so compared
        // on the whole rather than pixel by pixel).
        int points = 0, close = 0, lit = 0;
        double total = 0;
        for (int j = 1; j < 24; ++j)
            for (int i = 1; i < 24; ++i) {
                const int x = picture.width * i / 24, y = picture.height * j / 24;
                const POINT at = place.At(cell.left + x + 0.5, cell.top + y + 0.5);
                const int expected = Grey(picture.At(x, y)), seen = page.Grey(at.x, at.y);
                const int difference = std::abs(seen - expected);
                total += difference;
                close += difference <= 40;
                lit += expected > 60;
                ++points;
            }
        EXPECT_GT(lit, points / 10) << "the viewport shows an image";
        EXPECT_LT(total / points, 14.0);
        EXPECT_GT(close, points * 9 / 10);

        // The overlay texts of the top-left corner: strokes of their orange ink on the black background, on
        // the page too.
        const auto ink = [](long rgb) {
            return rgb >= 0 && ((rgb >> 16) & 0xFF) > 140 && (rgb & 0xFF) < 110;
        };
        const int cornerWidth = std::min(picture.width / 2, 140),
                  cornerHeight = std::min(picture.height / 4, 60);
        int bright = 0, printedBright = 0, printedPixels = 0;
        for (int y = 0; y < cornerHeight; ++y)
            for (int x = 0; x < cornerWidth; ++x)
                bright += ink(long(GetRValue(picture.At(x, y))) << 16 |
                              long(GetGValue(picture.At(x, y))) << 8 | GetBValue(picture.At(x, y)));
        const POINT from = place.At(cell.left, cell.top);
        const POINT to = place.At(cell.left + cornerWidth, cell.top + cornerHeight);
        for (int y = from.y; y < to.y; ++y)
            for (int x = from.x; x < to.x; ++x) {
                printedBright += ink(page.At(x, y));
                ++printedPixels;
            }
        ASSERT_GT(bright, 30) << "the viewport shows its texts";
        const double shownShare = double(bright) / (cornerWidth * cornerHeight);
        const double printedShare = double(printedBright) / std::max(printedPixels, 1);
        EXPECT_GT(printedShare, shownShare * 0.5);
        EXPECT_LT(printedShare, shownShare * 2.0);
    }
}

TEST_F(WholeViewerPrint, ACancelledDialogPrintsNothing) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    Dialog::accept = false;
    uitest::MessageBoxAnswers boxes({"OK"});
    PressCtrlP();
    Pump();
    Dialog::accept = true;
    EXPECT_EQ(Dialog::shown, 1);
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_FALSE(std::filesystem::exists(Dialog::pdf));
}

// A print whose target goes between the dialog and the write, its folder removed or its medium full, is
// said as a failure in the interface's language, never as a cancel: the person cancelled nothing.
TEST_F(WholeViewerPrint, ATargetLostAfterTheDialogIsSaidAsAFailure) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    static std::filesystem::path lostFolder;
    struct Lost {
        static bool Answer(const platform::PrintDialogRequest& request, platform::PrintDialogAnswer& answer) {
            Dialog::Answer(request, answer);
            std::filesystem::remove_all(lostFolder);
            return true;
        }
        static int Full(const std::string&) { return ENOSPC; }
    };
    const struct {
        const char* what;
        bool removed;
        const char* cause;
    } cases[] = {
        {"folder removed", true, "MsgOutput_MissingFolder"},
        {"medium full", false, "MsgOutput_Full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        lostFolder = dir / "target";
        std::filesystem::create_directories(lostFolder);
        Dialog::pdf = (lostFolder / "page.pdf").string();
        platform::SetPrintDialogPresenter(c.removed ? &Lost::Answer : &Dialog::Answer);
        const auto fault = winfile::SetOutputCommitFault(c.removed ? nullptr : &Lost::Full);
        uitest::MessageBoxAnswers boxes({"OK"});
        PressCtrlP();
        winfile::SetOutputCommitFault(fault);
        ASSERT_EQ(boxes.Seen().size(), 1u);
        const std::string text = boxes.Seen()[0].text;
        // The document's sentence, the file as it was chosen, the cause.
        EXPECT_EQ(text, Cp1252ToUtf8(static_cast<const char*>(
                            gLangFile.GetText("MsgGaldricMainFram_PrintFileNotWritten"))) +
                            "\n" + Dialog::pdf + "\n" +
                            Cp1252ToUtf8(static_cast<const char*>(gLangFile.GetText(c.cause))));
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        EXPECT_EQ(lower.find("cancel"), std::string::npos) << text;
        EXPECT_EQ(lower.find("annul"), std::string::npos) << text;
    }
}

// The files of a folder that something opens, as the kernel tells them (the folder's own listing aside).
class OpenedFiles {
public:
    explicit OpenedFiles(const std::string& folder) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenedFiles() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Watching() const { return m_fd >= 0; }
    std::set<std::string> Take() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (!(e->mask & IN_ISDIR) && e->len)
                    m_opened.insert(e->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return m_opened;
    }

private:
    int m_fd = -1;
    std::set<std::string> m_opened;
};

void SendKey(QWidget* w, int key, const QString& text = QString(),
             Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, keys, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, keys, text);
    QApplication::sendEvent(w, &release);
}

// Acts from inside the print dialog's own loop, once it shows.
void OnceThePrintDialogShows(QTimer& poll, const std::function<void(QWidget*)>& act) {
    QObject::connect(&poll, &QTimer::timeout, [&poll, act] {
        if (QWidget* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            act(dialog);
        }
    });
    poll.start(5);
}

// The PDF file printer chosen in the real print dialog, the path typed into its output file, then Enter.
void PrintToTypedFile(QWidget* dialog, const std::string& path) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(dialog, &release);
    if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
        SendKey(printers, Qt::Key_End);
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
        SendKey(name, Qt::Key_A, QString(), Qt::ControlModifier);
        SendKey(name, Qt::Key_unknown, QString::fromStdString(path));
        SendKey(name, Qt::Key_Return);
    }
}

// After the print dialog, left with Escape or printed to a file, a line drawn with the distance tool shows
// its length as before: its label's light ink beside the line.
TEST_F(WholeViewerPrint, ALineDrawnAfterThePrintDialogShowsItsLength) {
    ASSERT_TRUE(ChooseGrid(1));
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    HWND control = Viewport(0)->m_hWnd;
    RECT client{};
    ::GetClientRect(control, &client);
    // Across the phantom's grey, below its inserts.
    const POINT from{client.right * 3 / 8, client.bottom * 2 / 3},
        to{client.right * 5 / 8, client.bottom * 2 / 3};
    const auto light = [](DWORD c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200; };
    // The light pixels a line drawn by two clicks adds to the viewport; the line is deleted after.
    const auto labelInk = [&](const std::string& name) {
        const Picture before = Grab(0);
        ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolDistance);
        uitest::MouseClick(control, from);
        uitest::MouseMove(control, to);
        uitest::MouseClick(control, to);
        Pump();
        const Picture after = Grab(0, name);
        int ink = 0;
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x)
                ink += light(after.At(x, y)) && !light(before.At(x, y));
        EXPECT_TRUE(DeleteFromItsMenu(control, to));
        return ink;
    };
    EXPECT_GT(labelInk("whole_viewer_line_before_print"), 40) << "the length shows";

    // The dialog a person meets, on the program's own loop: Ctrl+P pressed in the viewer, Ctrl let go while
    // the dialog shows (its release goes to the dialog), then Escape, or the PDF printer, a file and Enter.
    platform::SetPrintDialogPresenter(&platform::QtPrintDialogPresenter);
    HWND focus = ::GetFocus() ? ::GetFocus() : Frame()->m_hWnd;
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "printed" : "escape");
        QTimer inside;
        OnceThePrintDialogShows(inside, [&](QWidget* dialog) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
            QApplication::sendEvent(dialog, &release);
            if (!print) {
                SendKey(dialog, Qt::Key_Escape);
                return;
            }
            if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
                SendKey(printers, Qt::Key_End);
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
                SendKey(name, Qt::Key_A, QString(), Qt::ControlModifier);
                SendKey(name, Qt::Key_unknown, QString::fromStdString(Dialog::pdf));
                SendKey(name, Qt::Key_Return);
            }
        });
        uitest::MessageBoxAnswers boxes({"OK"});
        uitest::KeyPress(focus, VK_CONTROL, 0, MK_CONTROL);
        uitest::KeyPress(focus, 'P', 0, MK_CONTROL);
        Pump();
        inside.stop();
        EXPECT_TRUE(boxes.Seen().empty());
        EXPECT_EQ(std::filesystem::exists(Dialog::pdf), print);
        const std::string shot = std::string("whole_viewer_line_after_") + (print ? "print" : "escape");
        EXPECT_GT(labelInk(shot), 40) << "the length shows";
    }
}

// Waits, serving the program's loop, until the condition holds or the time runs out (10 s).
bool WaitInside(const std::function<bool()>& condition, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs && !condition(); waited += 5) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        ::usleep(5000);
    }
    return condition();
}

// A path typed into the print dialog's output file, and the folder its "..." button then shows, list a
// folder's files by name only: nothing opens a file to guess its type. Some files never answer a read
// (/proc/kmsg, a device), and the program froze there for good.
TEST_F(WholeViewerPrint, APathTypedIntoThePrintDialogOpensNoFile) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    TempDir dir;
    for (const char* name : {"kmsg", "notes", "page.pdf"})
        std::ofstream(dir / name) << "some text, no known kind";
    OpenedFiles opened(dir.path());
    ASSERT_TRUE(opened.Watching());
    // The dialog a person meets on a display: Qt's, on the program's own loop.
    platform::SetPrintDialogPresenter(&platform::QtPrintDialogPresenter);
    const QString folder = QString::fromStdString(dir.path() + "/");
    bool typed = false, listed = false, browsed = false, listedAgain = false;
    std::set<std::string> whileTyping, whileBrowsing;
    QTimer poll;
    OnceThePrintDialogShows(poll, [&](QWidget* dialog) {
        // The PDF file printer, the last of the list, then the path typed into the file's box.
        if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
            SendKey(printers, Qt::Key_End);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (name && name->isEnabled()) {
            name->setFocus();
            SendKey(name, Qt::Key_A, QString(), Qt::ControlModifier);
            // As a person types: the completion lists each folder as its name is typed.
            for (const QChar c : folder) {
                SendKey(name, Qt::Key_unknown, QString(c));
                WaitInside([] { return false; }, 20);
            }
            typed = name->text() == folder;
            listed = WaitInside([&] {
                return name->completer() && name->completer()->popup()->isVisible() &&
                       name->completer()->completionCount() >= 3;
            });
            WaitInside([] { return false; }, 300); // the completion's view asks for each row's icon meanwhile
            whileTyping = opened.Take();
            SendKey(name->completer()->popup(), Qt::Key_Escape);
        }
        if (auto* browse = dialog->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"))) {
            QTimer::singleShot(0, [&] {
                QFileDialog* files = nullptr;
                browsed = WaitInside(
                    [&] { return (files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); });
                // Its folder listed, with each file's kind named.
                const QFileSystemModel* model = files ? files->findChild<QFileSystemModel*>() : nullptr;
                listedAgain = model && WaitInside([&] {
                                  const QModelIndex at = model->index(folder.chopped(1));
                                  if (model->rowCount(at) < 3)
                                      return false;
                                  for (int row = 0; row < 3; ++row)
                                      if (model->data(model->index(row, 2, at)).toString().isEmpty())
                                          return false;
                                  return true;
                              });
                whileBrowsing = opened.Take();
                if (files)
                    files->reject();
            });
            browse->click();
        }
        if (auto* d = qobject_cast<QDialog*>(dialog))
            d->reject();
    });
    uitest::MessageBoxAnswers boxes({"OK"});
    PressCtrlP();
    poll.stop();
    EXPECT_TRUE(typed);
    EXPECT_TRUE(listed) << "the completion lists the folder's files";
    EXPECT_TRUE(browsed) << "the output file's button opens a file dialog";
    EXPECT_TRUE(listedAgain) << "the file dialog lists the folder's files with their kinds";
    EXPECT_EQ(whileTyping, std::set<std::string>{});
    EXPECT_EQ(whileBrowsing, std::set<std::string>{});
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(Dialog::shown, 0);
}

// Answers the boxes Qt's own print dialog shows itself (never the program's, which the test's person
// answers), with the button given, for as long as it lives.
class QtBoxAnswers {
public:
    explicit QtBoxAnswers(QMessageBox::StandardButton answer) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, answer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w);
                    box && box->isVisible() && box->objectName() != QStringLiteral("MessageBox")) {
                    m_texts.push_back(box->text().toStdString());
                    // Its button clicked, as the dialog reads the answer from the button.
                    if (QAbstractButton* button = box->button(answer))
                        button->click();
                    else
                        box->reject();
                }
        });
        m_poll.start(5);
    }
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    QTimer m_poll;
    std::vector<std::string> m_texts;
};

// What is no file (a FIFO, a socket, a device, a folder, a link to a FIFO), typed as the print's output file
// into the real print dialog, is refused at once by its OK with the file dialogs' words and the path, the
// dialog staying open, before anything opens it: a FIFO no reader opens held the program in the dialog's own
// check for good, and a device confirmed for overwriting was replaced. A link to a file prints through it:
// the link stays, the file it leads to holds the document.
TEST_F(WholeViewerPrint, ThePrintDialogRefusesWhatIsNoFileAndPrintsThroughALink) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    TempDir dir;
    std::vector<outputtest::NoFile> targets = outputtest::MakeNoFiles(dir.path(), "page", ".pdf");
    ASSERT_EQ(targets.size(), 4u);
    ASSERT_EQ(::symlink(targets[0].path.c_str(), (dir / "to_fifo.pdf").c_str()), 0);
    targets.push_back({"link to a FIFO", dir / "to_fifo.pdf"});
    outputtest::FifoGuard guard(targets[0].path);
    platform::SetPrintDialogPresenter(&platform::QtPrintDialogPresenter);
    for (const outputtest::NoFile& target : targets) {
        SCOPED_TRACE(target.what);
        const outputtest::Node before = outputtest::NodeAt(target.path);
        bool stayed = false;
        QTimer inside;
        OnceThePrintDialogShows(inside, [&](QWidget* dialog) {
            PrintToTypedFile(dialog, target.path);
            stayed = dialog->isVisible();
            SendKey(dialog, Qt::Key_Escape);
        });
        QtBoxAnswers qtBoxes(QMessageBox::No);
        uitest::MessageBoxAnswers boxes({"OK"});
        if (target.what == "FIFO")
            boxes.KeepPictures("whole_viewer_print_refuses_a_fifo");
        PressCtrlP();
        inside.stop();
        EXPECT_TRUE(stayed) << "the dialog stays for another name";
        EXPECT_EQ(qtBoxes.Texts(), std::vector<std::string>{}) << "the dialog's own check never ran";
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].text, target.path +
                                            "\nCe n'est pas un fichier : rien ne peut y \xC3\xAAtre "
                                            "enregistr\xC3\xA9.\nChoisissez un autre nom.");
        EXPECT_EQ(outputtest::NodeAt(target.path), before) << "what stood there is untouched";
    }
    EXPECT_FALSE(guard.Written()) << "nothing opened the FIFO for writing";

    dir.Write("kept.pdf", "an earlier document");
    ASSERT_EQ(::symlink((dir / "kept.pdf").c_str(), (dir / "link.pdf").c_str()), 0);
    QTimer inside;
    OnceThePrintDialogShows(inside, [&](QWidget* dialog) { PrintToTypedFile(dialog, dir / "link.pdf"); });
    QtBoxAnswers qtBoxes(QMessageBox::Yes); // "already exists: replace it?"
    uitest::MessageBoxAnswers boxes({"OK"});
    PressCtrlP();
    inside.stop();
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(qtBoxes.Texts().size(), 1u) << "the dialog asked before replacing";
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.pdf"));
    EXPECT_EQ(pdftest::Info(dir / "kept.pdf", "Pages"), "1");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept.pdf", "link.pdf", "page_device.pdf", "page_fifo.pdf",
                                               "page_folder.pdf", "page_socket.pdf", "to_fifo.pdf"}))
        << "nothing left beside them";
}

} // namespace
} // namespace wholeviewer
