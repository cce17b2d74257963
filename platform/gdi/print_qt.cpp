// The finished pages of a document handed to Qt's print support: a PDF file, or a printer of the system's
// print service.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QString>

#include <memory>
#include <string>

#include "platform/gdi/detail/printer_job.h"
#include "platform/gdi/detail/qt_runtime.h"
#include "platform/win32/output_file.h"

namespace wingdi {

namespace {

// The page settings a printer or a PDF takes from the job.
QPageLayout LayoutOf(const PrinterJob& job) {
    return QPageLayout(QPageSize(job.paperSize == DMPAPER_LETTER ? QPageSize::Letter : QPageSize::A4),
                       job.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// Each page's picture over the whole paper of the device, a new page between two.
template <class NewPage> bool PaintPages(const PrinterJob& job, QPaintDevice& device, NewPage newPage) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRect paper(0, 0, device.width(), device.height());
    bool first = true;
    for (const std::shared_ptr<Surface>& page : job.pages) {
        if (!first && !newPage()) {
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

// A PDF made in memory, then written through the outputs' one road: every write of it is checked (Qt's
// engine tells no failed write), a target that is no file is refused before anything opens it, a link to a
// file has that file replaced, and an earlier file of the name stays until the new one is whole.
bool WritePdf(const PrinterJob& job, bool& fileFault) {
    winfile::OutputFile output;
    if (!output.OpenNative(job.outputFile)) {
        fileFault = true;
        return false;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return false;
        QPdfWriter pdf(&buffer);
        pdf.setResolution(job.dotsPerInch);
        pdf.setPageLayout(LayoutOf(job));
        pdf.setTitle(QString::fromLatin1(job.docName.c_str()));
        if (!PaintPages(job, pdf, [&] { return pdf.newPage(); }))
            return false;
    }
    if (!output.Write(bytes.constData(), static_cast<std::size_t>(bytes.size())) || !output.Commit()) {
        fileFault = true;
        return false;
    }
    return true;
}

} // namespace

bool WritePrintedPages(const PrinterJob& job, bool& fileFault) {
    fileFault = false;
    if (job.pages.empty() || !EnsureQtGui())
        return false;
    if (!job.outputFile.empty())
        return WritePdf(job, fileFault);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    if (!job.target.printer.empty())
        printer.setPrinterName(QString::fromStdString(job.target.printer));
    if (!printer.isValid())
        return false;
    printer.setResolution(job.dotsPerInch);
    printer.setFullPage(true);
    printer.setPageLayout(LayoutOf(job));
    printer.setCopyCount(job.copies);
    printer.setCollateCopies(job.collate);
    printer.setDocName(QString::fromLatin1(job.docName.c_str()));
    return PaintPages(job, printer, [&] { return printer.newPage(); });
}

} // namespace wingdi
