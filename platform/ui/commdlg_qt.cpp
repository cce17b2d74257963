// The common dialogs as Qt's dialogs.
#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/gdi/detail/qt_runtime.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/detail/no_file_target.h"
#include "platform/ui/detail/qt_gui_thread.h"
#include "platform/ui/detail/ui_language_qt.h"

namespace {

// Runs the dialog on the GUI thread, the calling thread waiting when it is another one.
bool OnGui(const std::function<bool()>& show) {
    if (!wingdi::EnsureQtGui() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // Qt's dialogs speak the program's language.
    const auto translatedShow = [&] {
        winui::ApplyQtTranslation();
        return show();
    };
    if (winui::OnWidgetThread())
        return translatedShow();
    bool answer = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { answer = translatedShow(); }, Qt::BlockingQueuedConnection);
    return answer;
}

QColor ToQColor(COLORREF c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

COLORREF FromQColor(const QColor& c) {
    return static_cast<COLORREF>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QFont ToQFont(const LOGFONTA& lf) {
    QFont font(winui::ToQString(std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE))));
    const int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    font.setPixelSize(height > 0 ? height : 16);
    if (lf.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(static_cast<int>(lf.lfWeight), 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

void FromQFont(const QFont& font, LOGFONTA& lf) {
    const std::string face = winui::FromQString(font.family());
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    const int pixels = font.pixelSize() > 0 ? font.pixelSize()
                                            : static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    lf.lfHeight = -pixels;
    lf.lfWidth = 0;
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
}

// Icons and types of the file views by name and kind only. Qt's own provider reads the first bytes of a file
// without a known extension to guess its type, and the read of some files never returns (/proc/kmsg, a
// FIFO's writer gone, a device): the view, its completer or the dialog's end (which waits for the thread
// that asked) then froze the program. Asked from the model's own thread too, so the icons are made first.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    NameOnlyIconProvider() {
        QStyle* style = QApplication::style();
        m_file = style->standardIcon(QStyle::SP_FileIcon);
        m_folder = style->standardIcon(QStyle::SP_DirIcon);
        m_link = style->standardIcon(QStyle::SP_FileLinkIcon);
        m_drive = style->standardIcon(QStyle::SP_DriveHDIcon);
        m_computer = style->standardIcon(QStyle::SP_ComputerIcon);
    }

    QIcon icon(IconType type) const override {
        switch (type) {
        case Computer:
            return m_computer;
        case Drive:
            return m_drive;
        case Folder:
            return m_folder;
        default:
            return m_file;
        }
    }

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot())
            return m_drive;
        if (info.isDir())
            return m_folder;
        return info.isSymLink() ? m_link : m_file;
    }

    QString type(const QFileInfo& info) const override {
        // A drive, a folder, a link or anything but a file is named without a read.
        if (!info.isFile())
            return QAbstractFileIconProvider::type(info);
        const QMimeType mime =
            QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QIcon m_file, m_folder, m_link, m_drive, m_computer;
};

// Every file view of a dialog Qt built (a completer's model) names its files by name only.
void NameFilesByNameOnly(QWidget& dialog, NameOnlyIconProvider& provider) {
    for (QFileSystemModel* model : dialog.findChildren<QFileSystemModel*>())
        model->setIconProvider(&provider);
}

// A file dialog whose views name files by name only. It opens on a folder of the caller's (a dialog opened
// on none would open on the last one visited, listed before the provider is in place).
bool ExecFileDialog(QFileDialog& dialog, NameOnlyIconProvider& provider, const QString& folder) {
    dialog.setIconProvider(&provider);
    NameFilesByNameOnly(dialog, provider);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    return dialog.exec() == QDialog::Accepted;
}

QString FolderOrTemporary(const QString& folder) {
    return folder.isEmpty() || !QFileInfo(folder).isDir() ? QDir::tempPath() : folder;
}

// The print dialog's "..." asks for its file through a file dialog of this system's, not Qt's own.
void BrowseForPrintFile(QWidget& printDialog, NameOnlyIconProvider& provider) {
    auto* browse = printDialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
    auto* name = printDialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!browse || !name)
        return;
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, &printDialog, [&printDialog, &provider, name] {
        const QFileInfo typed(name->text());
        const QString folder = FolderOrTemporary(typed.absolutePath());
        QFileDialog dialog(&printDialog, QString(), folder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!typed.fileName().isEmpty())
            dialog.selectFile(typed.fileName());
        if (ExecFileDialog(dialog, provider, QString()) && !dialog.selectedFiles().isEmpty())
            name->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
    });
}

// The print dialog's own check of its output file opens the file to see that it may be written, and opening a
// FIFO waits for a reader that may never come (the whole program with it), opening a device acts on it. Its
// OK looks first: what is no file is refused as the file dialogs refuse it, unopened, and the dialog stays;
// anything else goes on to the dialog's own check.
void RefuseNoFileBeforeTheDialogsCheck(QPrintDialog& dialog, HWND owner) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!buttons || !name ||
        !QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields())))
        return;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, owner, name] {
        if (name->isEnabled()) {
            // As the dialog takes the name: a relative one from the user's own folder.
            QString path = name->text();
            if (QDir::isRelativePath(path))
                path = QDir::homePath() + QDir::separator() + path;
            if (platform::detail::RefuseNoFileTarget(owner, path.toStdString(),
                                                     winui::FromQString(dialog.windowTitle())))
                return;
        }
        QMetaObject::invokeMethod(&dialog, "_q_checkFields");
    });
}

// A filter as Qt shows it: "JPEG (*.jpg)", the patterns in the brackets.
QString NameFilter(const std::pair<std::string, std::string>& filter) {
    QString description = winui::ToQString(filter.first).trimmed();
    const int bracket = description.lastIndexOf(QLatin1Char('('));
    if (bracket > 0 && description.endsWith(QLatin1Char(')')))
        description = description.left(bracket).trimmed();
    QString patterns = winui::ToQString(filter.second);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

} // namespace

namespace platform {

bool QtFileDialogPresenter(const FileDialogRequest& request, FileDialogAnswer& answer) {
    return OnGui([&] {
        NameOnlyIconProvider provider;
        const QString folder = FolderOrTemporary(QString::fromStdString(request.initialFolder));
        QFileDialog dialog(nullptr, QString(), folder);
        dialog.setWindowTitle(winui::ToQString(request.title));
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile
                                        : (request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
        // Replacing a file is asked by the caller, once the default extension is on the name.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        QStringList filters;
        for (const auto& f : request.filters)
            filters << NameFilter(f);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            dialog.selectNameFilter(filters.value(request.filterIndex));
        }
        if (!request.fileName.empty())
            dialog.selectFile(QString::fromStdString(request.fileName));
        if (!ExecFileDialog(dialog, provider, QString()))
            return false;
        for (const QString& file : dialog.selectedFiles())
            answer.paths.push_back(file.toStdString());
        answer.filterIndex = std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
        return !answer.paths.empty();
    });
}

bool QtFontDialogPresenter(HWND, DWORD flags, LOGFONTA& font, COLORREF& colour) {
    return OnGui([&] {
        // Qt's font chooser has no colour: with effects, a colour button sits below it, as the colour list
        // sits in the effects of the original chooser.
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Font"));
        auto* layout = new QVBoxLayout(&dialog);
        auto* chooser = new QFontDialog(ToQFont(font), &dialog);
        chooser->setWindowFlags(Qt::Widget);
        chooser->setOptions(QFontDialog::NoButtons);
        layout->addWidget(chooser);
        QColor chosenColour = ToQColor(colour);
        if (flags & CF_EFFECTS) {
            auto* row = new QHBoxLayout;
            auto* swatch = new QLabel(&dialog);
            swatch->setFixedSize(40, 20);
            const auto paint = [swatch, &chosenColour] {
                swatch->setStyleSheet(QStringLiteral("background:%1;border:1px solid black").arg(chosenColour.name()));
            };
            paint();
            auto* pick = new QPushButton(QStringLiteral("Colour..."), &dialog);
            QObject::connect(pick, &QPushButton::clicked, &dialog, [&, paint] {
                const QColor c = QColorDialog::getColor(chosenColour, &dialog);
                if (c.isValid()) {
                    chosenColour = c;
                    paint();
                }
            });
            row->addWidget(swatch);
            row->addWidget(pick);
            row->addStretch();
            layout->addLayout(row);
        }
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        FromQFont(chooser->currentFont(), font);
        colour = FromQColor(chosenColour);
        return true;
    });
}

bool QtColorDialogPresenter(HWND, COLORREF& colour, COLORREF* custom) {
    return OnGui([&] {
        for (int i = 0; custom && i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ToQColor(custom[i]));
        const QColor c = QColorDialog::getColor(ToQColor(colour), nullptr, QStringLiteral("Colour"));
        for (int i = 0; custom && i < 16 && i < QColorDialog::customCount(); ++i)
            custom[i] = FromQColor(QColorDialog::customColor(i));
        if (!c.isValid())
            return false;
        colour = FromQColor(c);
        return true;
    });
}

bool QtFolderDialogPresenter(HWND, const std::string& title, std::string& folder) {
    return OnGui([&] {
        NameOnlyIconProvider provider;
        QFileDialog dialog(nullptr, winui::ToQString(title),
                           FolderOrTemporary(QString::fromStdString(folder)));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!ExecFileDialog(dialog, provider, QString()) || dialog.selectedFiles().isEmpty())
            return false;
        folder = dialog.selectedFiles().constFirst().toStdString();
        return !folder.empty();
    });
}

bool QtPrintDialogPresenter(const PrintDialogRequest& request, PrintDialogAnswer& answer) {
    return OnGui([&] {
        NameOnlyIconProvider provider;
        QPrinter printer(QPrinter::HighResolution);
        printer.setCopyCount(request.copies);
        printer.setCollateCopies(request.collate);
        printer.setPageOrientation(request.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
        QPrintDialog dialog(&printer);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, !(request.flags & PD_NOSELECTION));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, !(request.flags & PD_NOPAGENUMS));
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        // The PDF file is this system's file printer (where Windows offered a printer-data file), and often
        // the only printer there is: it stays offered whatever the flags.
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        // The output file's box completes paths as they are typed.
        NameFilesByNameOnly(dialog, provider);
        BrowseForPrintFile(dialog, provider);
        RefuseNoFileBeforeTheDialogsCheck(dialog, request.owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
            answer.target.outputFile = printer.outputFileName().toStdString();
        } else {
            answer.target.printer = printer.printerName().toStdString();
        }
        answer.copies = static_cast<short>(std::clamp(printer.copyCount(), 1, 999));
        answer.collate = printer.collateCopies();
        answer.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE
                                                                                          : DMORIENT_PORTRAIT;
        answer.paperSize =
            printer.pageLayout().pageSize().id() == QPageSize::Letter ? DMPAPER_LETTER : DMPAPER_A4;
        return true;
    });
}

} // namespace platform
