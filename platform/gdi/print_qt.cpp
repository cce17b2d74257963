// The finished pages of a document handed to Qt's print support: a PDF file, or a printer of the system's
// print service.
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include "platform/gdi/detail/printer_job.h"
#include "platform/gdi/detail/qt_runtime.h"

namespace wingdi {

bool WritePrintedPages(const PrinterJob& job) {
    if (job.pages.empty() || !EnsureQtGui())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!job.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(job.outputFile));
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
    return painter.end();
}

} // namespace wingdi
