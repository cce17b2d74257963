/*
 * Shows the result of one of three measurements in a single dialog window: a stenosis, an ejection
 * fraction or a pixel size calibration. Each Show call picks the visible controls, records its
 * mode and whether there is a valid result, and fills the texts; painting and the report button
 * later act on that recorded state. The window has to exist before texts can appear, though the
 * calculations run without it. Outcomes go back to the owner as a code: 0 for a report written, 1
 * for a calibration confirmed, 2 for the save button.
 */
#include "cardiac/CQcaLvaDlg.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "cardiac/CardiacAnalysis.h"
#include "cardiac/QcaAnalysis.h"
#include "cardiac/ReportDrawing.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/OutputFailureText.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/cp1252_literal.h"
#include "platform/win32/msgbox.h"

extern const std::span<const unsigned char> kSchema245Png;

namespace {

using platform::res::Dialog;
using platform::res::DialogItem;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kText = kChild | SS_LEFT;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// The save button lies over the four Simpson texts, so a Show call makes at most one of the two
// visible: the calibration hides the texts, the ejection fraction hides the button.
constexpr DialogItem kResultItems[] = {
    {"Button", "Rapport", CQcaLvaDlg::IDC_REPORT, kPush | BS_DEFPUSHBUTTON, 0, 62, 89, 44, 15},
    {"Static", "", CQcaLvaDlg::IDC_TEXT_55, kText, 0, 8, 61, 75, 9},
    {"Static", "", CQcaLvaDlg::IDC_TEXT_57, kText, 0, 87, 61, 76, 9},
    {"Static", "", CQcaLvaDlg::IDC_TEXT_52, kText, 0, 8, 73, 75, 9},
    {"Static", "", CQcaLvaDlg::IDC_TEXT_53, kText, 0, 87, 73, 76, 9},
    {"Static", "", CQcaLvaDlg::IDC_TEXT_58, kText, 0, 8, 17, 75, 9},
    {"Static", "", CQcaLvaDlg::IDC_TEXT_59, kText, 0, 87, 17, 76, 9},
    {"Static", "", CQcaLvaDlg::IDC_TEXT_54, kText, 0, 8, 29, 75, 9},
    {"Static", "", CQcaLvaDlg::IDC_TEXT_56, kText, 0, 87, 29, 76, 9},
    {"Button", "Méthode Simpson:"_cp1252, CQcaLvaDlg::IDC_GROUP_SIMPSON, kChild | BS_GROUPBOX, 0, 2, 3, 163,
     40},
    {"Button", "Méthode Dodge:"_cp1252, CQcaLvaDlg::IDC_GROUP_DODGE, kChild | BS_GROUPBOX, 0, 2, 47, 163, 40},
    {"Button", "Enregistrer avec fichier", CQcaLvaDlg::IDC_SAVE_IN_FILE, kPush, 0, 42, 17, 83, 19},
};

constexpr Dialog kDialogs[] = {
    {CQcaLvaDlg::IDD, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 167, 107,
     "Dialog", "MS Shell Dlg", 8, kResultItems},
};

// Not constexpr like the tables above: the span of the picture's bytes is only declared here, so
// its value is no constant expression.
const platform::res::Picture kPictures[] = {
    {CLvaAnalysis::kSchemaBackground, platform::res::PictureKind::Bitmap, kSchema245Png},
};

const platform::res::ModuleResources kResources{"cardiac dialogs", {}, {}, {}, kDialogs, {}, kPictures};

// The format must hold exactly one conversion for a double; a text longer than 63 characters is
// cut, not written past the buffer.
std::string DialogText(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

QcaWaitCursor::QcaWaitCursor() : m_old(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}

QcaWaitCursor::~QcaWaitCursor() {
    ::SetCursor(m_old);
}

// The static local registers the resources once, on the first call; later calls return the same
// handle. The constructor and CreateIfMissing must name the same module for the template to be
// found.
HINSTANCE CardiacDialogModule() {
    static const HINSTANCE module = platform::RegisterResourceModule(&kResources);
    return module;
}

BEGIN_MESSAGE_MAP(CQcaLvaDlg, CDialog)
ON_WM_PAINT()
ON_WM_CLOSE()
ON_BN_CLICKED(CQcaLvaDlg::IDC_REPORT, OnReport)
ON_BN_CLICKED(CQcaLvaDlg::IDC_SAVE_IN_FILE, OnSaveInFile)
END_MESSAGE_MAP()

CQcaLvaDlg::CQcaLvaDlg() : CDialog(MAKEINTRESOURCE(IDD), nullptr, CardiacDialogModule()) {}

CQcaLvaDlg::~CQcaLvaDlg() {
    if (m_hWnd)
        DestroyWindow();
}

BOOL CQcaLvaDlg::CreateIfMissing(CWnd* parent) {
    // An existing window, even a hidden one, is kept where the user left it; only a new one is
    // placed beside the parent.
    if (m_hWnd)
        return TRUE;
    if (!CreateFrom(CardiacDialogModule(), MAKEINTRESOURCE(IDD), parent))
        return FALSE;
    // Beside the viewport, not over the vessel being measured: right of it, else left of it when the screen
    // has no room on the right.
    if (parent && parent->GetSafeHwnd()) {
        CRect viewport, own;
        ::GetWindowRect(parent->GetSafeHwnd(), viewport);
        ::GetWindowRect(m_hWnd, own);
        // With a viewport from 1000 to 1500, a dialog 300 wide and a screen of 1600, x starts at
        // 1504; its right edge, 1804, is too far, and 1000 - 4 - 300 = 696 is on the screen, so
        // 696 is taken. With room on neither side it stays on the right.
        int x = viewport.right + 4;
        if (x + own.Width() > GetSystemMetrics(SM_CXSCREEN) && viewport.left - 4 - own.Width() >= 0)
            x = viewport.left - 4 - own.Width();
        ::SetWindowPos(m_hWnd, nullptr, x, viewport.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

void CQcaLvaDlg::HideAndDestroy() {
    if (!m_hWnd)
        return;
    ShowWindow(SW_HIDE);
    DestroyWindow();
}

void CQcaLvaDlg::HideAndDestroyShown() {
    // A window that is already hidden stays alive, so it can be shown again without being created
    // anew.
    if (m_hWnd && IsWindowVisible())
        HideAndDestroy();
}

void CQcaLvaDlg::ShowItems(std::initializer_list<int> ids, bool visible) {
    if (!m_hWnd)
        return;
    for (int id : ids)
        if (CWnd* item = GetDlgItem(id))
            item->ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void CQcaLvaDlg::SetText(int id, const char* text) {
    // Skipping the text without a window lets ShowStenosis and ShowLva calculate, and set their
    // mode, before the dialog exists.
    if (m_hWnd)
        SetDlgItemText(id, text);
}

// ShowCalibration hides two of these four texts, and neither ShowStenosis nor ShowLva brings them
// back: a caller changing mode needs this call for that.
void CQcaLvaDlg::SetResultsVisible(bool visible) {
    ShowItems({IDC_TEXT_55, IDC_TEXT_57, IDC_TEXT_52, IDC_TEXT_53, IDC_REPORT}, visible);
}

BOOL CQcaLvaDlg::ShowStenosis() {
    ShowItems({IDC_GROUP_SIMPSON, IDC_GROUP_DODGE, IDC_TEXT_58, IDC_TEXT_59, IDC_TEXT_54, IDC_TEXT_56,
               IDC_SAVE_IN_FILE},
              false);
    m_mode = kModeQca;
    // Cleared before the drawing is tried, so after a failure OnPaint does not draw an earlier
    // schema.
    m_valid = false;
    // The drawing gives its real size back through these two, so every call has to start again
    // from the full size rather than from the last result.
    m_schemaWidth = kSchemaWidth;
    m_schemaHeight = kSchemaHeight;
    // The analysis falls back to the dataset's column spacing itself when its calibration is below 0.0001.
    if (!m_qca || !m_qca->DrawShema(m_schemaWidth, m_schemaHeight))
        return FALSE;
    const QcaResult& result = m_qca->GetResult();
    m_valid = true;
    const QcaDialogLines lines = QcaResultLines(result);
    SetText(IDC_TEXT_55, lines.minimum.c_str());
    SetText(IDC_TEXT_57, lines.reference.c_str());
    SetText(IDC_TEXT_52, lines.reduction.c_str());
    SetText(IDC_TEXT_53, lines.length.c_str());
    if (m_hWnd) {
        SetWindowText("Calcul de la sténose"_cp1252);
        SetDlgItemText(IDC_REPORT, "Rapport");
        Invalidate();
    }
    return TRUE;
}

BOOL CQcaLvaDlg::ShowLva() {
    ShowItems({IDC_GROUP_SIMPSON, IDC_GROUP_DODGE, IDC_TEXT_58, IDC_TEXT_59, IDC_TEXT_54, IDC_TEXT_56}, true);
    ShowItems({IDC_SAVE_IN_FILE}, false);
    m_mode = kModeLva;
    m_valid = false;
    if (!m_lva || !m_lva->CalculateEjectionFraction())
        return FALSE;
    const LvaResult& r = m_lva->m_result;
    // Without an end-diastolic volume a method has no fraction: "N/A", never a division by zero.
    SetText(IDC_TEXT_58, "Fraction d'éjection :"_cp1252);
    SetText(IDC_TEXT_59, FormatLvaFraction("%.1f %%", r.fSimpsonFraction, r.bSimpsonFractionValid));
    // The results are a thousand times the millilitres shown: 125000 reads "EDV: 125.00 ml".
    SetText(IDC_TEXT_54, DialogText("EDV: %.2f ml", r.fSimpsonDiastole / 1000.0).c_str());
    SetText(IDC_TEXT_56, DialogText("ESV: %.2f ml", r.fSimpsonSystole / 1000.0).c_str());
    // The texts that carry the stenosis lines in the other mode serve here as the Dodge group.
    SetText(IDC_TEXT_55, "Fraction d'éjection :"_cp1252);
    SetText(IDC_TEXT_57, FormatLvaFraction("%.1f %%", r.fDodgeFraction, r.bDodgeFractionValid));
    SetText(IDC_TEXT_52, DialogText("EDV: %.2f ml", r.dDodgeDiastole / 1000.0).c_str());
    SetText(IDC_TEXT_53, DialogText("ESV: %.2f ml", r.dDodgeSystole / 1000.0).c_str());
    m_valid = true;
    if (m_hWnd) {
        SetWindowText("Calcul de la fraction d'éjection"_cp1252);
        SetDlgItemText(IDC_REPORT, "Rapport");
        Invalidate();
    }
    return TRUE;
}

BOOL CQcaLvaDlg::ShowCalibration(float value) {
    ShowItems({IDC_GROUP_SIMPSON, IDC_GROUP_DODGE, IDC_TEXT_58, IDC_TEXT_59, IDC_TEXT_54, IDC_TEXT_56,
               IDC_TEXT_52, IDC_TEXT_53},
              false);
    ShowItems({IDC_SAVE_IN_FILE}, true);
    m_mode = kModeCalibration;
    m_valid = true;
    char text[96];
    // One value stands for both directions: 0.25 gives "0.250 / 0.250".
    std::snprintf(text, sizeof text, "%.3f / %.3f", static_cast<double>(value), static_cast<double>(value));
    SetText(IDC_TEXT_55, "Taille du pixel:");
    SetText(IDC_TEXT_57, text);
    // Both texts are hidden here, but SetResultsVisible can show them again; blanking them keeps
    // the previous measurement's figures from coming back with them.
    SetText(IDC_TEXT_52, " ");
    SetText(IDC_TEXT_53, " ");
    if (m_hWnd) {
        SetWindowText("Calibration de l'image");
        SetDlgItemText(IDC_REPORT, "Ok");
        Invalidate();
    }
    return TRUE;
}

void CQcaLvaDlg::OnPaint() {
    // Constructed before any early return: it begins and ends the paint, which marks the area as
    // drawn. Without it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_valid || m_mode != kModeQca || !m_qca)
        return;
    const QcaSchema& schema = m_qca->GetSchema();
    // The loops below index the grey samples without further checks, so the buffer must cover the
    // whole schema. Widening before the product keeps it from overflowing an int.
    if (schema.width <= 0 || schema.height <= 0 ||
        schema.grey.size() < static_cast<std::size_t>(schema.width) * schema.height)
        return;
    // The schema's own area, its size as the drawing gave it back: the picture's margin is left out.
    QcaPicture picture;
    picture.width = std::min(m_schemaWidth, schema.width);
    picture.height = std::min(m_schemaHeight, schema.height);
    if (picture.width <= 0 || picture.height <= 0)
        return;
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
    // Rows are stepped by the schema's full width even when fewer columns are copied. The
    // multiplication repeats the grey in all three colour bytes: 0x80 becomes 0x808080.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(schema.grey[static_cast<std::size_t>(y) * schema.width + x] * 0x010101u);
    ReportPicture(dc.GetSafeHdc(), picture, kSchemaLeft, kSchemaTop, kSchemaShownWidth, kSchemaShownHeight);
}

void CQcaLvaDlg::OnClose() {
    if (m_owner)
        m_owner->FireQcaFormState(1, 0);
    // Hidden, not destroyed: m_hWnd stays set, so the next CreateIfMissing finds this window.
    ShowWindow(SW_HIDE);
}

void CQcaLvaDlg::ReportWritten(const std::string& path) {
    m_lastReport = path;
    // The owner hears of the report before the message box, which holds this call until the user
    // closes it.
    if (m_owner)
        m_owner->FireQcaFinished(0);
    // The report may have gone to the temporary folder (a read-only disc): the user is told where.
    CString text = gLangFile.GetText("MsgQD_QcaLvaDlg_ReportSaved");
    text += " ";
    text += path.c_str();
    MessageBoxA(m_hWnd, text, "", MB_OK | MB_ICONINFORMATION);
}

void CQcaLvaDlg::OnReport() {
    // The same button is labelled "Ok" in this mode: it confirms the calibration and writes no
    // report.
    if (m_mode == kModeCalibration) {
        if (m_owner)
            m_owner->FireQcaFinished(1);
        return;
    }
    if (!m_owner)
        return;
    std::string path;
    // A report the target refused is said with the file and the cause; one that could not be drawn, alone.
    winfile::ClearLastOutputFailure();
    if (m_mode == kModeQca) {
        if (!m_qca)
            return;
        QcaPicture snapshot;
        // Declared outside the block so that the wait cursor is gone, and the old one back, before
        // a message box opens.
        bool made = false;
        {
            QcaWaitCursor wait;
            if (!m_owner->MakeReportSnapshot(snapshot))
                return;
            made = GenererRapportQCA(*m_qca, &snapshot, nullptr, &path) == 1;
        }
        if (made) {
            ReportWritten(path);
            return;
        }
        gLogFile.LOG_fn_Write("Failed when generating QCA repport");
        const std::string text =
            OutputFailureText("MsgQD_QcaLvaDlg_CantCreateStenoeRap", winfile::LastOutputFailure());
        MessageBoxA(m_hWnd, text.c_str(), "", MB_OK | MB_ICONERROR);
        return;
    }
    // A default that MakeLvaReport can replace through the pointer with a more exact reason, so
    // the text is looked up only after the call.
    const char* failureKey = "MsgQD_QcaLvaDlg_CantCreateLVARap";
    int made = 0;
    {
        QcaWaitCursor wait;
        made = m_owner->MakeLvaReport(&path, &failureKey);
    }
    if (made) {
        ReportWritten(path);
        return;
    }
    const std::string text = OutputFailureText(failureKey, winfile::LastOutputFailure());
    MessageBoxA(m_hWnd, text.c_str(), "", MB_OK | MB_ICONERROR);
}

// Reached from the calibration only, the one mode that shows this button; the window stays open,
// and the saving is left to the owner.
void CQcaLvaDlg::OnSaveInFile() {
    if (m_owner)
        m_owner->FireQcaFinished(2);
}
