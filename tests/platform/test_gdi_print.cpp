// Printing: the print dialog's record, a printer DC's capabilities, the order of a document's steps, and
// the pages drawn with the screen's DC operations coming out of a PDF file as drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/print.h"
#include "platform/gdi/text.h"
#include "platform/ui/commdlg.h"
#include "platform/win32/errors.h"
#include "tests/platform/last_error.h"
#include "tests/support/BuildPath.h"
#include "tests/support/PdfPages.h"
#include "tests/support/TempDir.h"

namespace {

using platformtest::kSentinel;

// 210 mm / 25.4 x 100 = 826.8 and 297 mm / 25.4 x 100 = 1169.3, rounded to the nearest dot.
constexpr int kDpi = 100; // A4: 827 x 1169 dots

// The answer the next dialog gives, and what it was asked.
platform::PrintDialogAnswer g_answer;
// The hooks are plain function pointers with no room for context, so the test and its presenter
// exchange data through these globals.
platform::PrintDialogRequest g_request;
bool g_accept = true;
int g_shown = 0;

// Stands in for the person at the dialog: it counts the call, keeps a copy of the request, and
// writes the answer only when accepting. A cancelled dialog thus leaves the caller's answer
// untouched.
bool Presenter(const platform::PrintDialogRequest& request, platform::PrintDialogAnswer& answer) {
    ++g_shown;
    g_request = request;
    if (g_accept)
        answer = g_answer;
    return g_accept;
}

// This value counts only while g_refusing is set, which is why SetUp resets the flag and not the
// step.
platform::PrintStep g_refused = platform::PrintStep::StartDoc;
bool g_refusing = false;

// True makes the printing code treat the given step as failed, as if the printer had refused it.
bool Fault(platform::PrintStep step) {
    return g_refusing && step == g_refused;
}

class Print : public ::testing::Test {
protected:
    // The globals outlive each test, so they are reset here; otherwise a refusal or a cancelled
    // answer would carry over into the next test. The previous presenter is kept for TearDown to
    // put back.
    void SetUp() override {
        m_previous = platform::SetPrintDialogPresenter(&Presenter);
        platform::SetPrintFault(&Fault);
        g_refusing = false;
        g_accept = true;
        g_shown = 0;
        g_answer = platform::PrintDialogAnswer{};
        g_answer.target.outputFile = Pdf();
        g_answer.dotsPerInch = kDpi;
    }
    void TearDown() override {
        platform::SetPrintDialogPresenter(m_previous);
        platform::SetPrintFault(nullptr);
    }
    // The path lies in the fixture's own directory, and every test gets a new fixture, so a file
    // found there can only come from the test that is running.
    std::string Pdf() const { return m_tmp / "page.pdf"; }
    static DEVMODEA Mode(short orientation) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        // dmFields names the members that count. A positive print quality is a resolution in dots
        // per inch, which ties the page to kDpi.
        mode.dmFields = DM_ORIENTATION | DM_PRINTQUALITY;
        mode.dmOrientation = orientation;
        mode.dmPrintQuality = kDpi;
        return mode;
    }
    HDC PdfDc(short orientation = DMORIENT_PORTRAIT) const {
        platform::PrintTarget target;
        target.outputFile = Pdf();
        return platform::CreatePrinterDC(target, Mode(orientation));
    }

    TempDir m_tmp;
    platform::PrintDialogPresenter m_previous = nullptr;
};

TEST_F(Print, ThePrinterDcMeasuresItsPaperAndResetTurnsIt) {
    HDC dc = PdfDc();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), kDpi);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), kDpi);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 827);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1169);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 297);
    // Turning the paper swaps the two extents and leaves the resolution alone. ResetDCA returns
    // the handle it was given, so the caller's DC stays valid.
    const DEVMODEA landscape = Mode(DMORIENT_LANDSCAPE);
    EXPECT_EQ(ResetDCA(dc, &landscape), dc);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1169);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 827);
    // (1168, 826) is the last dot of the turned page, so it also shows that the drawing surface
    // was resized; column 1169 in the next check is one past the edge.
    EXPECT_EQ(GetPixel(dc, 1168, 826), RGB(255, 255, 255)) << "a blank page is white";
    EXPECT_EQ(GetPixel(dc, 1169, 0), CLR_INVALID);
    DeleteDC(dc);

    // A screen DC is no printer.
    HDC screen = CreateCompatibleDC(nullptr);
    SetLastError(kSentinel);
    // The document record is null as well, yet the error reported is the one about the handle.
    EXPECT_EQ(StartDocA(screen, nullptr), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(ResetDCA(screen, &landscape), nullptr);
    DeleteDC(screen);
}

// The steps in and out of order: each row one call and its result, from a fresh DC.
TEST_F(Print, StepsOutOfOrderAreRefused) {
    enum Call { kStartDoc, kStartPage, kEndPage, kEndDoc, kAbort, kReset };
    struct Case {
        const char* name;
        // The two lists run in parallel: entry i of the second says whether call i of the first
        // succeeds, so they must have the same length. Calls after a refusal are still made.
        std::vector<Call> calls;
        std::vector<bool> succeed;
    };
    const Case cases[] = {
        {"page before document", {kStartPage}, {false}},
        {"end page without page", {kStartDoc, kEndPage}, {true, false}},
        {"end document without document", {kEndDoc}, {false}},
        {"abort without document", {kAbort}, {false}},
        {"document twice", {kStartDoc, kStartDoc}, {true, false}},
        {"page twice", {kStartDoc, kStartPage, kStartPage}, {true, true, false}},
        {"reset inside a page", {kStartDoc, kStartPage, kReset}, {true, true, false}},
        {"reset between pages",
         {kStartDoc, kStartPage, kEndPage, kReset, kAbort},
         {true, true, true, true, true}},
        {"abort ends the document", {kStartDoc, kAbort, kEndDoc}, {true, true, false}},
    };
    const DEVMODEA landscape = Mode(DMORIENT_LANDSCAPE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row has its own DC, so a document left open by one row cannot influence the next.
        HDC dc = PdfDc();
        ASSERT_NE(dc, nullptr);
        DOCINFOA info{};
        info.cbSize = sizeof info;
        info.lpszDocName = "steps";
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            bool ok = false;
            switch (c.calls[i]) {
            case kStartDoc:
                // The document calls report success with a positive number and failure with zero
                // or less, so the test is for > 0 and not for non-zero.
                ok = StartDocA(dc, &info) > 0;
                break;
            case kStartPage:
                ok = StartPage(dc) > 0;
                break;
            case kEndPage:
                ok = EndPage(dc) > 0;
                break;
            case kEndDoc:
                ok = EndDoc(dc) > 0;
                break;
            case kAbort:
                ok = AbortDoc(dc) > 0;
                break;
            case kReset:
                // ResetDCA follows another convention: it returns the DC on success and null on
                // failure.
                ok = ResetDCA(dc, &landscape) == dc;
                break;
            }
            EXPECT_EQ(ok, c.succeed[i]) << "call " << i;
        }
        DeleteDC(dc);
        // No row gets as far as a successful EndDoc, and several delete the DC with a document
        // still open. In none of them may a file remain.
        EXPECT_FALSE(std::filesystem::exists(Pdf())) << "nothing was printed";
    }
}

// A page drawn with the screen's operations comes out of the PDF where it was drawn; a refused step, an
// aborted document or a DC deleted before the end prints nothing.
TEST_F(Print, ThePageDrawnComesOutOfThePdf) {
    HDC dc = PdfDc(DMORIENT_LANDSCAPE);
    ASSERT_NE(dc, nullptr);
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = "Images - test";
    ASSERT_GT(StartDocA(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    // At 100 dots per inch this is 4 by 3 inches, one inch in from the left and top edges.
    const RECT red{100, 100, 500, 400}; // dots
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &red, brush);
    // The brush was passed to FillRect and never selected, so it can be deleted while the page is
    // still open.
    DeleteObject(brush);
    // A 2 x 2 picture stretched over a square, as a viewport's picture is.
    HDC memory = CreateCompatibleDC(nullptr);
    // The bitmap is made to match the printer DC. Made from the memory DC, which still holds its
    // monochrome default, it would have one bit per pixel and lose the blue.
    HBITMAP picture = CreateCompatibleBitmap(dc, 2, 2);
    HGDIOBJ old = SelectObject(memory, picture);
    SetPixel(memory, 0, 0, RGB(0, 0, 255));
    SetPixel(memory, 1, 0, RGB(0, 0, 255));
    SetPixel(memory, 0, 1, RGB(0, 0, 0));
    SetPixel(memory, 1, 1, RGB(0, 0, 0));
    // Each source pixel grows to 200 x 200 dots, so the blue row covers y from 100 to 299 and the
    // black row y from 300 to 499.
    EXPECT_TRUE(StretchBlt(dc, 700, 100, 400, 400, memory, 0, 0, 2, 2, SRCCOPY));
    // The old bitmap goes back first, because the picture cannot be deleted while it is selected.
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    ASSERT_TRUE(std::filesystem::exists(Pdf()));
    EXPECT_EQ(pdftest::Info(Pdf(), "Pages"), "1");
    EXPECT_EQ(pdftest::Info(Pdf(), "Title"), "Images - test");
    std::filesystem::create_directories(GDI_ARTIFACT_DIR);
    // Rendering at the resolution of the printer DC gives one pixel per dot, so the probes below
    // can use the coordinates of the drawing calls.
    const pdftest::Page page =
        pdftest::RenderFirstPage(Pdf(), kDpi, std::string(GDI_ARTIFACT_DIR) + "/printed_page");
    ASSERT_FALSE(page.Empty());
    EXPECT_NEAR(page.width, 1169, 1); // the PDF page is in points, rounded by the renderer
    EXPECT_NEAR(page.height, 827, 1);
    // The probes lie well inside their areas, away from blurred edges: the middle of the red
    // rectangle, the blue and the black half of the picture, two margins, and (600, 250) in the
    // gap between red's right edge at 500 and the picture's left edge at 700.
    struct Probe {
        int x, y;
        long rgb;
    } const probes[] = {
        {300, 250, 0xFF0000}, {50, 50, 0xFFFFFF},    {900, 200, 0x0000FF},
        {900, 400, 0x000000}, {1150, 800, 0xFFFFFF}, {600, 250, 0xFFFFFF},
    };
    for (const Probe& p : probes) {
        const long seen = page.At(p.x, p.y);
        // The channels are compared one at a time, since a tolerance on the packed number would
        // let a small error in blue pass and reject the same error in red. 12 of 255 leaves room
        // for the renderer's rounding.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR((seen >> shift) & 0xFF, (p.rgb >> shift) & 0xFF, 12) << p.x << "," << p.y;
    }
}

TEST_F(Print, ARefusedStepPrintsNothing) {
    for (platform::PrintStep step : {platform::PrintStep::StartDoc, platform::PrintStep::StartPage,
                                     platform::PrintStep::EndPage, platform::PrintStep::EndDoc}) {
        SCOPED_TRACE(static_cast<int>(step));
        g_refusing = true;
        g_refused = step;
        HDC dc = PdfDc();
        DOCINFOA info{};
        info.cbSize = sizeof info;
        // Each step runs only if the one before it succeeded, as a printing program would do it,
        // so the chain stops at the refused step.
        const bool started = StartDocA(dc, &info) > 0;
        const bool paged = started && StartPage(dc) > 0;
        const bool ended = paged && EndPage(dc) > 0;
        const bool printed = ended && EndDoc(dc) > 0;
        EXPECT_FALSE(printed);
        EXPECT_EQ(started, step != platform::PrintStep::StartDoc);
        // A refusal at StartPage or EndPage leaves the document open, and it must still be
        // possible to abort it. After a refused StartDoc there is no document to abort.
        if (started && !printed && step != platform::PrintStep::EndDoc) {
            EXPECT_GT(AbortDoc(dc), 0);
        }
        DeleteDC(dc);
        EXPECT_FALSE(std::filesystem::exists(Pdf()));
    }
}

TEST_F(Print, ADcDeletedBeforeTheEndPrintsNothing) {
    HDC dc = PdfDc();
    DOCINFOA info{};
    info.cbSize = sizeof info;
    ASSERT_GT(StartDocA(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    // The page is complete but the document is not, and deleting the DC must discard it instead of
    // finishing it.
    DeleteDC(dc);
    EXPECT_FALSE(std::filesystem::exists(Pdf()));
}

// The dialog's record: what it asks the person, what it hands back in the device mode and the DC.
TEST_F(Print, TheDialogFillsTheDeviceModeAndGivesAPrinterDc) {
    g_answer.copies = 3;
    g_answer.collate = true;
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    // PD_RETURNDC asks for a ready printer DC, and PD_USEDEVMODECOPIESANDCOLLATE sends the number
    // of copies and the collation to the device mode, which is why nCopies keeps the 1 it is given
    // below.
    pd.Flags =
        PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE;
    pd.nCopies = 1;
    ASSERT_TRUE(PrintDlgA(&pd));
    EXPECT_EQ(g_shown, 1);
    EXPECT_EQ(g_request.flags, pd.Flags);
    ASSERT_NE(pd.hDevMode, nullptr);
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(pd.nCopies, 1) << "the copies are the device mode's";
    // The device mode comes as a global memory handle, so it has to be locked to get a pointer,
    // and that pointer is good only until the unlock.
    auto* mode = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->dmCopies, 3);
    EXPECT_EQ(mode->dmCollate, DMCOLLATE_TRUE);
    EXPECT_EQ(mode->dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_TRUE(mode->dmFields & DM_ORIENTATION);
    GlobalUnlock(pd.hDevMode);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), kDpi);
    // Both the DC and the memory block now belong to the caller, who releases each with its own
    // function.
    DeleteDC(pd.hDC);
    GlobalFree(pd.hDevMode);

    // Cancel: FALSE, no fault, nothing handed over.
    g_accept = false;
    PRINTDLGA cancelled{};
    cancelled.lStructSize = sizeof cancelled;
    cancelled.Flags = PD_RETURNDC;
    EXPECT_FALSE(PrintDlgA(&cancelled));
    // PrintDlgA returns FALSE for a cancel and for a failure alike; an extended error of 0 is what
    // marks the cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(cancelled.hDC, nullptr);
    EXPECT_EQ(cancelled.hDevMode, nullptr);

    // A record of the wrong size is a fault, and no dialog is shown.
    g_shown = 0;
    PRINTDLGA wrong{};
    // One byte short is enough: the size identifies the layout of the record and has to match
    // exactly.
    wrong.lStructSize = sizeof wrong - 1;
    EXPECT_FALSE(PrintDlgA(&wrong));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    EXPECT_EQ(g_shown, 0);
}

} // namespace
