#pragma once
// Printing: a printer DC with its device mode and capabilities, and the steps of a document. A printer DC
// draws with every DC operation the screen uses into a white page the size of the paper in printer dots
// (HORZRES x VERTRES at LOGPIXELSX dots an inch). EndPage keeps the page; EndDoc hands the kept pages to the
// printer, or to the PDF file the print dialog chose, through the system's print service. AbortDoc, or a DC
// deleted before EndDoc, prints nothing. The print dialog itself is in commdlg.h (PrintDlgA).
#include <string>

#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"

#define CCHDEVICENAME 32

#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_COPIES 0x00000100L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLLATE 0x00008000L
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

// The part of a device mode the system reads and writes. dmPrintQuality is the resolution in dots an inch.
typedef struct _devicemodeA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSize;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmCopies;
    short dmPrintQuality;
    short dmCollate;
} DEVMODEA, *LPDEVMODEA, DEVMODE, *LPDEVMODE;

typedef struct _DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput; // a file to print into instead of the chosen printer (native or Windows form), or null
    LPCSTR lpszDatatype;
    DWORD fwType;
} DOCINFOA, *LPDOCINFOA, DOCINFO, *LPDOCINFO;

#define SP_ERROR (-1)
#define DT_RASPRINTER 2

// A positive job number, or SP_ERROR: not a printer DC, a document already started, a step refused.
PLATFORM_API int StartDocA(HDC hdc, const DOCINFOA* info);
// > 0, or SP_ERROR outside a document (or a page, for EndPage) or when the step is refused. StartPage
// gives a new white page.
PLATFORM_API int StartPage(HDC hdc);
PLATFORM_API int EndPage(HDC hdc);
// Prints the document's pages (a page still open is ended first); SP_ERROR when there is no document or the
// printer or file refuses it, and then nothing is printed. A PDF file goes through the outputs' one road
// (platform/win32/output_file.h); one that could not be written leaves ERROR_WRITE_FAULT as the last error
// and its cause in winfile::LastOutputFailure.
PLATFORM_API int EndDoc(HDC hdc);
// Forgets the document and its pages; SP_ERROR when none was started.
PLATFORM_API int AbortDoc(HDC hdc);
// The device mode's orientation, paper, copies, collation and resolution (each as dmFields says) become
// the DC's; its page is blank again. The DC, or nullptr for anything but a printer DC outside a page.
PLATFORM_API HDC ResetDCA(HDC hdc, const DEVMODEA* mode);

#define StartDoc StartDocA
#define ResetDC ResetDCA

namespace platform {

// Where a printer DC prints: a printer by name (empty: the system's default one), or a PDF file.
struct PrintTarget {
    std::string printer;
    std::string outputFile; // native path; empty: the printer
};

// A printer DC for the target with the device mode's settings; nullptr with the last error set.
PLATFORM_API HDC CreatePrinterDC(const PrintTarget& target, const DEVMODEA& mode);

// The steps a test may make the print service refuse.
enum class PrintStep { StartDoc, StartPage, EndPage, EndDoc };
// Answers true to refuse the step.
using PrintFault = bool (*)(PrintStep step);
// Installs the fault seam for every later step, process-wide; returns the one it replaces.
PLATFORM_API PrintFault SetPrintFault(PrintFault fault);

} // namespace platform
