// The finished pages of a document handed to Qt's print support: a PDF file, or a printer of the system's
// print service.
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/detail/printer_job.h"
#include "platform/gdi/detail/qt_runtime.h"

namespace wingdi {

namespace {

// Qt's PDF engine does not report a failed write: a full medium leaves a file without its trailer. A PDF
// is complete when its last line, blanks aside, is the end-of-file marker.
bool CompletePdf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 16)
        return false;
    char tail[64];
    const off_t at = st.st_size - static_cast<off_t>(sizeof tail) > 0 ? st.st_size - off_t{sizeof tail} : 0;
    const ssize_t n = ::pread(fd, tail, sizeof tail, at);
    if (n <= 0)
        return false;
    std::string end(tail, static_cast<std::size_t>(n));
    while (!end.empty() && (end.back() == '\n' || end.back() == '\r' || end.back() == ' '))
        end.pop_back();
    return end.size() >= 5 && end.compare(end.size() - 5, 5, "%%EOF") == 0;
}

// The file written aside in the target's folder, removed unless it was put in place.
struct AsideFile {
    std::string path;
    bool placed = false;
    explicit AsideFile(const std::string& target) {
        std::vector<char> name(target.begin(), target.end());
        const char suffix[] = ".XXXXXX";
        name.insert(name.end(), suffix, suffix + sizeof suffix);
        const int fd = ::mkstemp(name.data());
        if (fd >= 0 && ::close(fd) == 0)
            path = name.data();
    }
    ~AsideFile() {
        if (!placed && !path.empty())
            ::unlink(path.c_str());
    }
    // Checked, on the medium, then renamed over the target; a replaced file keeps its permissions.
    bool PutInPlace(const std::string& target) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st {};
        const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
        const bool written = CompletePdf(fd) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
        if (::close(fd) != 0 || !written || ::rename(path.c_str(), target.c_str()) != 0)
            return false;
        placed = true;
        return true;
    }
};

} // namespace

bool WritePrintedPages(const PrinterJob& job, platform::PrintFileFault cut, bool& fileFault) {
    fileFault = false;
    if (job.pages.empty() || !EnsureQtGui())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // A PDF goes aside first: an earlier file of the name stays until the new one is whole.
    std::unique_ptr<AsideFile> aside;
    if (!job.outputFile.empty()) {
        aside = std::make_unique<AsideFile>(job.outputFile);
        if (aside->path.empty()) {
            fileFault = true;
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(aside->path));
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!job.target.printer.empty())
            printer.setPrinterName(QString::fromStdString(job.target.printer));
        if (!printer.isValid())
            return false;
    }
    printer.setResolution(job.dotsPerInch);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(job.paperSize == DMPAPER_LETTER ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(job.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait);
    printer.setCopyCount(job.copies);
    printer.setCollateCopies(job.collate);
    printer.setDocName(QString::fromLatin1(job.docName.c_str()));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect paper(0, 0, printer.width(), printer.height());
    bool first = true;
    for (const std::shared_ptr<Surface>& page : job.pages) {
        if (!first && !printer.newPage()) {
            painter.end();
            return false;
        }
        first = false;
        std::lock_guard<std::mutex> guard(page->Mutex());
        const QImage picture(page->Bits(), page->Width(), page->Height(),
                             static_cast<qsizetype>(page->Format().stride), QImage::Format_RGB32);
        painter.drawImage(paper, picture);
    }
    if (!painter.end())
        return false;
    if (!aside)
        return true;
    if (cut)
        cut(aside->path);
    if (!aside->PutInPlace(job.outputFile)) {
        fileFault = true;
        return false;
    }
    return true;
}

} // namespace wingdi
