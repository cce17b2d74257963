// Printer DCs and the steps of a document: each page is a white surface the DC draws into with the same
// operations as the screen; the finished pages go to the print service only at EndDoc, so a document that
// fails or is aborted leaves nothing printed and no partial file.
#include "platform/gdi/print.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/gdi/detail/dc_object.h"
#include "platform/gdi/detail/gdi_object.h"
#include "platform/gdi/detail/printer_job.h"
#include "platform/win32/errors.h"
#include "platform/win32/paths.h"

namespace wingdi {

namespace {

// Shared by all printer DCs and threads, hence atomic.
std::atomic<platform::PrintFault> s_fault{nullptr};
// Starts at 1 because StartDocA must return a positive number.
std::atomic<int> s_nextJob{1};

// Resolutions a device mode may ask for; others keep the DC's.
constexpr int kMinDotsPerInch = 72;
constexpr int kMaxDotsPerInch = 600;

// The pointer is loaded once, so a concurrent SetPrintFault cannot change it between the test and
// the call. The callers hold the job's mutex, so a fault must not call back into the same DC's
// print functions.
bool Refused(platform::PrintStep step) {
    const platform::PrintFault fault = s_fault.load();
    return fault && fault(step);
}

// Rounds to the nearest dot: 210 mm at 300 dots an inch is 2480.3, so 2480.
int Dots(double millimetres, int dotsPerInch) {
    return static_cast<int>(std::lround(millimetres * dotsPerInch / 25.4));
}

// Takes only the fields flagged in dmFields, and a flagged but unsupported value leaves the job's
// setting as it was. It does not lock: the job must be unshared or its mutex held.
void Apply(PrinterJob& job, const DEVMODEA& mode) {
    if ((mode.dmFields & DM_ORIENTATION) &&
        (mode.dmOrientation == DMORIENT_PORTRAIT || mode.dmOrientation == DMORIENT_LANDSCAPE))
        job.orientation = mode.dmOrientation;
    if ((mode.dmFields & DM_PAPERSIZE) &&
        (mode.dmPaperSize == DMPAPER_A4 || mode.dmPaperSize == DMPAPER_LETTER))
        job.paperSize = mode.dmPaperSize;
    if ((mode.dmFields & DM_COPIES) && mode.dmCopies > 0)
        job.copies = mode.dmCopies;
    if (mode.dmFields & DM_COLLATE)
        job.collate = mode.dmCollate == DMCOLLATE_TRUE;
    // Negative quality codes fall below the minimum and are ignored too.
    if ((mode.dmFields & DM_PRINTQUALITY) && mode.dmPrintQuality >= kMinDotsPerInch &&
        mode.dmPrintQuality <= kMaxDotsPerInch)
        job.dotsPerInch = mode.dmPrintQuality;
}

// A white page of the job's size; nullptr with the error set.
std::shared_ptr<Surface> BlankPage(const PrinterJob& job, DWORD& error) {
    DibFormat format;
    // Asks for a 32-bit surface, not a monochrome one; PaintPages later wraps the page's bytes as
    // a 32-bit picture and depends on that.
    if (!DeviceFormat(job.PageWidth(), job.PageHeight(), false, format, error))
        return nullptr;
    std::shared_ptr<Surface> page = Surface::Create(format, error);
    if (!page)
        return nullptr;
    std::lock_guard<std::mutex> guard(page->Mutex());
    std::memset(page->Bits(), 0xFF, format.ImageBytes());
    return page;
}

// Either both pointers are set or both are null, so callers test only the job. Sharing ownership
// keeps DC and job alive for the whole call even if the handle is deleted meanwhile.
struct Printer {
    std::shared_ptr<DcObject> dc;
    std::shared_ptr<PrinterJob> job;
};

Printer ResolvePrinter(HDC hdc) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    std::shared_ptr<PrinterJob> job = dc ? dc->Printer() : nullptr;
    // Only a live DC that is no printer sets the error here; for a handle that did not resolve,
    // the last error is left alone.
    if (dc && !job)
        SetLastError(ERROR_INVALID_HANDLE);
    // Braced initialisers run left to right, so job is tested before it is moved from.
    return {job ? std::move(dc) : nullptr, std::move(job)};
}

// Gives the DC a new white page; false with the error set.
bool NewPage(DcObject& dc, const PrinterJob& job) {
    DWORD error = ERROR_SUCCESS;
    std::shared_ptr<Surface> page = BlankPage(job, error);
    if (!page) {
        SetLastError(error);
        return false;
    }
    // Swapped in only once the new page exists, so a failure leaves the DC its old surface.
    dc.ReplaceSurface(std::move(page));
    return true;
}

} // namespace

namespace {

// The paper's side in millimetres: across (the page's width) or down, turned for landscape.
double PaperSide(short paperSize, short orientation, bool across) {
    // The long side runs across exactly when the paper is landscape. A4 portrait across compares
    // true with false and gives 210; down compares false with false and gives 297.
    const bool longSide = across == (orientation == DMORIENT_LANDSCAPE);
    if (paperSize == DMPAPER_LETTER)
        return longSide ? 279.4 : 215.9;
    return longSide ? 297.0 : 210.0;
}

} // namespace

// Reads the settings without locking, as PrinterCaps and the document steps already hold the job's
// mutex.
int PrinterJob::PageWidth() const {
    return Dots(PaperSide(paperSize, orientation, true), dotsPerInch);
}

int PrinterJob::PageHeight() const {
    return Dots(PaperSide(paperSize, orientation, false), dotsPerInch);
}

int DeviceCaps(const DeviceTraits& device, int index) {
    switch (index) {
    case TECHNOLOGY:
        return device.technology;
    case HORZSIZE:
        // Dots times 25.4 over the resolution, kept in whole numbers by scaling both by 10: 2480
        // dots at 300 give 2480 * 254 / 3000, rounded to 210.
        return MulDiv(device.width, 254, device.dotsPerInch * 10);
    case VERTSIZE:
        return MulDiv(device.height, 254, device.dotsPerInch * 10);
    case HORZRES:
        return device.width;
    case VERTRES:
        return device.height;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // The answer for devices deeper than 8 bits a pixel.
        return -1;
    case ASPECTX:
    case ASPECTY:
        return device.aspect;
    case ASPECTXY:
        return device.aspectXY;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return device.dotsPerInch;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    default:
        return 0;
    }
}

int PrinterCaps(PrinterJob& job, int index) {
    // Held so that width, height and resolution come from one device mode while ResetDCA may be
    // changing it.
    std::lock_guard<std::mutex> guard(job.mutex);
    const int dpi = job.dotsPerInch;
    // The diagonal aspect is the resolution times the square root of 2: 300 gives 424.
    return DeviceCaps({DT_RASPRINTER, job.PageWidth(), job.PageHeight(), dpi, dpi,
                       static_cast<int>(std::lround(dpi * std::sqrt(2.0)))},
                      index);
}

} // namespace wingdi

using wingdi::PrinterJob;

namespace platform {

HDC CreatePrinterDC(const PrintTarget& target, const DEVMODEA& mode) {
    std::shared_ptr<PrinterJob> job;
    try {
        job = std::make_shared<PrinterJob>();
        // Copying the target's strings can run out of memory as well, so it stays inside the try.
        job->target = target;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // No lock is needed yet, since no other thread can reach the job before SetPrinter attaches
    // it.
    wingdi::Apply(*job, mode);
    DWORD error = ERROR_SUCCESS;
    std::shared_ptr<wingdi::Surface> page = wingdi::BlankPage(*job, error);
    if (!page) {
        SetLastError(error);
        return nullptr;
    }
    HDC hdc = wingdi::CreateSurfaceDC(std::move(page), POINT{0, 0}, nullptr);
    if (!hdc)
        return nullptr;
    wingdi::ResolveDc(hdc)->SetPrinter(std::move(job));
    return hdc;
}

PrintFault SetPrintFault(PrintFault fault) {
    // Handing back the previous fault lets a caller restore it afterwards.
    return wingdi::s_fault.exchange(fault);
}

} // namespace platform

int StartDocA(HDC hdc, const DOCINFOA* info) {
    const wingdi::Printer p = wingdi::ResolvePrinter(hdc);
    if (!p.job)
        return SP_ERROR;
    // A null info is accepted and means no name and the target's own output; a given one must have
    // exactly the expected size.
    if (info && info->cbSize != static_cast<int>(sizeof(DOCINFOA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    {
        std::lock_guard<std::mutex> guard(p.job->mutex);
        if (p.job->inDoc || wingdi::Refused(platform::PrintStep::StartDoc)) {
            SetLastError(ERROR_INVALID_FUNCTION);
            return SP_ERROR;
        }
        p.job->docName = info && info->lpszDocName
                             ? std::string(info->lpszDocName, strnlen(info->lpszDocName, 1024))
                             : std::string();
        // A non-empty lpszOutput wins over the file chosen with the target, and if both are empty
        // the document goes to the printer. It is set anew for each document, so one document's
        // file does not carry over to the next.
        p.job->outputFile =
            info && info->lpszOutput && *info->lpszOutput
                ? winpath::Resolve(std::string(info->lpszOutput, strnlen(info->lpszOutput, 4096)))
                : p.job->target.outputFile;
        p.job->pages.clear();
        p.job->inDoc = true;
        p.job->inPage = false;
    }
    return wingdi::s_nextJob.fetch_add(1);
}

int StartPage(HDC hdc) {
    const wingdi::Printer p = wingdi::ResolvePrinter(hdc);
    if (!p.job)
        return SP_ERROR;
    std::lock_guard<std::mutex> guard(p.job->mutex);
    if (!p.job->inDoc || p.job->inPage || wingdi::Refused(platform::PrintStep::StartPage)) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return SP_ERROR;
    }
    // inPage is set only after the page exists; on failure the document stays open and StartPage
    // can be tried again.
    if (!wingdi::NewPage(*p.dc, *p.job))
        return SP_ERROR;
    p.job->inPage = true;
    return 1;
}

namespace {

// Keeps the DC's page as the document's next one. Job mutex held.
int KeepPage(const wingdi::Printer& p) {
    // inPage is true only within a document, so this test also refuses EndPage outside one.
    if (!p.job->inPage || wingdi::Refused(platform::PrintStep::EndPage)) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return SP_ERROR;
    }
    // If the list cannot grow, inPage stays true and the drawn page remains in the DC.
    try {
        p.job->pages.push_back(p.dc->Snapshot().surface);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return SP_ERROR;
    }
    p.job->inPage = false;
    // Drawing between pages must not reach the page just kept.
    return wingdi::NewPage(*p.dc, *p.job) ? 1 : SP_ERROR;
}

void Forget(PrinterJob& job) {
    job.pages.clear();
    job.inDoc = false;
    job.inPage = false;
}

} // namespace

int EndPage(HDC hdc) {
    const wingdi::Printer p = wingdi::ResolvePrinter(hdc);
    if (!p.job)
        return SP_ERROR;
    std::lock_guard<std::mutex> guard(p.job->mutex);
    return KeepPage(p);
}

int EndDoc(HDC hdc) {
    const wingdi::Printer p = wingdi::ResolvePrinter(hdc);
    if (!p.job)
        return SP_ERROR;
    std::lock_guard<std::mutex> guard(p.job->mutex);
    if (!p.job->inDoc) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return SP_ERROR;
    }
    // Failing to end the open page drops the whole document, so nothing is printed short of a
    // page.
    if (p.job->inPage && KeepPage(p) == SP_ERROR) {
        Forget(*p.job);
        return SP_ERROR;
    }
    bool fileFault = false;
    // A refused step never reaches the writer, so fileFault stays false. A document without pages
    // also fails, because WritePrintedPages returns false for it.
    const bool printed =
        !wingdi::Refused(platform::PrintStep::EndDoc) && wingdi::WritePrintedPages(*p.job, fileFault);
    // Runs whatever the result, so a failed document cannot be ended again and must be restarted
    // with StartDocA.
    Forget(*p.job);
    if (!printed) {
        // A file that could not be written is told apart: the caller may say so, with the cause that
        // winfile::LastOutputFailure holds.
        SetLastError(fileFault ? ERROR_WRITE_FAULT : ERROR_INVALID_FUNCTION);
        return SP_ERROR;
    }
    return 1;
}

int AbortDoc(HDC hdc) {
    const wingdi::Printer p = wingdi::ResolvePrinter(hdc);
    if (!p.job)
        return SP_ERROR;
    std::lock_guard<std::mutex> guard(p.job->mutex);
    if (!p.job->inDoc) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return SP_ERROR;
    }
    // The DC keeps its current surface; the next StartPage replaces it with a white one.
    Forget(*p.job);
    return 1;
}

HDC ResetDCA(HDC hdc, const DEVMODEA* mode) {
    const wingdi::Printer p = wingdi::ResolvePrinter(hdc);
    if (!p.job)
        return nullptr;
    if (!mode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(p.job->mutex);
    // Refused only inside a page, whose drawing would be lost; between pages of an open document
    // it is allowed.
    if (p.job->inPage) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    wingdi::Apply(*p.job, *mode);
    // The paper or resolution may have changed, so the DC needs a surface of the new size.
    return wingdi::NewPage(*p.dc, *p.job) ? hdc : nullptr;
}
