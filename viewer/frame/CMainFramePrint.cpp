// The print command: the viewport grid as it shows, on one landscape page.
#include <cstdio>

#include "CMainFrame.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/OutputFailureText.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/mfc/afxmsgbox.h"
#include "platform/ui/commdlg.h"
#include "platform/win32/errors.h"
#include "viewer/shell/ViewerProduct.h"
#include "viewer/view/ImageViewCommands.h"

namespace {

// Inset of the drawing rectangle from every edge of the page, in device units.
constexpr int kPageInset = 20;

// The device mode and DC the print dialog hands over, released on every way out.
struct PrintDialogResult {
    PRINTDLG pd{};
    ~PrintDialogResult() {
        if (pd.hDC)
            ::DeleteDC(pd.hDC);
        if (pd.hDevMode)
            ::GlobalFree(pd.hDevMode);
    }
};

// The device mode turned to landscape and the DC reset with it.
bool SetLandscape(PrintDialogResult& dialog) {
    auto* mode = static_cast<DEVMODE*>(::GlobalLock(dialog.pd.hDevMode));
    if (!mode)
        return false;
    mode->dmOrientation = DMORIENT_LANDSCAPE;
    mode->dmFields |= DM_ORIENTATION;
    const bool reset = ::ResetDC(dialog.pd.hDC, mode) != nullptr;
    ::GlobalUnlock(dialog.pd.hDevMode);
    return reset;
}

} // namespace

void CMainFrame::OnUpdatePrintPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(gViewerLayoutActive && ImageViewCommands() ? TRUE : FALSE);
}

void CMainFrame::PrintCurrentPage() {
    // The command belongs to the viewer layout: the list layout has no grid to print.
    IImageViewCommands* view = ImageViewCommands();
    if (!gViewerLayoutActive || !view)
        return;
    PrintDialogResult dialog;
    dialog.pd.lStructSize = sizeof dialog.pd;
    dialog.pd.hwndOwner = m_hWnd;
    dialog.pd.Flags =
        PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE;
    dialog.pd.nCopies = 1;
    if (!::PrintDlg(&dialog.pd)) {
        // Cancel prints nothing and says nothing; a dialog that could not give a printer is a failed print.
        if (::CommDlgExtendedError() != 0)
            AfxMessageBox(gLangFile.GetText("MsgGaldricMainFram_ImpCanceled"));
        return;
    }
    bool printed = dialog.pd.hDC && SetLandscape(dialog);
    CDC dc;
    dc.Attach(dialog.pd.hDC);
    CPrintInfo info;
    info.SetMaxPage(1);
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    info.m_rectDraw.DeflateRect(kPageInset, kPageInset);

    char title[128];
    std::snprintf(title, sizeof title, "Images - %s", ProductName);
    printed = printed && dc.StartDoc(title) > 0;
    view->OnBeginPrinting(&dc, &info);
    if (printed) {
        printed = dc.StartPage() > 0;
        if (printed) {
            info.m_nCurPage = 1;
            view->OnPrint(&dc, &info);
            printed = dc.EndPage() > 0;
        }
    }
    view->OnEndPrinting(&dc, &info);
    // A file that could not be written is said as such, with its path and the cause: the earlier file is
    // kept.
    bool fileNotWritten = false;
    if (printed) {
        printed = dc.EndDoc() > 0;
        fileNotWritten = !printed && ::GetLastError() == ERROR_WRITE_FAULT;
    }
    dc.Detach(); // the dialog's result deletes it
    if (!printed) {
        ::AbortDoc(dialog.pd.hDC);
        if (fileNotWritten)
            AfxMessageBox(
                OutputFailureText("MsgGaldricMainFram_PrintFileNotWritten", winfile::LastOutputFailure())
                    .c_str());
        else
            AfxMessageBox(gLangFile.GetText("MsgGaldricMainFram_ImpCanceled"));
    }
}
