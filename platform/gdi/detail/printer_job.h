#pragma once
// The state behind a printer DC: where it prints, the device mode's settings, the document being made and
// its finished pages. Its own mutex guards it; it is never held while a DC's or a surface's is taken.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/detail/surface.h"
#include "platform/gdi/print.h"

namespace wingdi {

class PrinterJob {
public:
    std::mutex mutex;
    platform::PrintTarget target;
    short orientation = DMORIENT_PORTRAIT;
    short paperSize = DMPAPER_A4;
    short copies = 1;
    bool collate = false;
    int dotsPerInch = 300;
    std::string docName;
    std::string outputFile; // the document's own output (DOCINFO), else the target's
    bool inDoc = false;
    bool inPage = false;
    std::vector<std::shared_ptr<Surface>> pages;

    // The paper in dots, turned for landscape.
    int PageWidth() const;
    int PageHeight() const;
};

// What GetDeviceCaps answers of a device: its kind (DT_RASDISPLAY, DT_RASPRINTER), size in pixels,
// resolution and pixel aspect; the rest is alike for the screen and a printer.
struct DeviceTraits {
    int technology;
    int width;
    int height;
    int dotsPerInch;
    int aspect;   // ASPECTX and ASPECTY
    int aspectXY; // the diagonal
};
int DeviceCaps(const DeviceTraits& device, int index);
// The device capability of a printer DC (GetDeviceCaps).
int PrinterCaps(PrinterJob& job, int index);
// Prints the job's pages through the system's print service (print_qt.cpp); false when it refuses. A PDF
// file goes through the outputs' one road (winfile::OutputFile): put in place only once complete, a target
// that is no file refused unopened (fileFault: the file could not be written, any earlier file of that name
// is kept, and winfile::LastOutputFailure says why).
bool WritePrintedPages(const PrinterJob& job, bool& fileFault);

} // namespace wingdi
