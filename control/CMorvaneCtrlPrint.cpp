// A control as one cell of a print page that an outside print-layout program lays out: its print records
// keyed by page and position, the page operations on them (delete, shift, print scale, cut, copy and paste by
// menu or middle button) told to the host by events, and the hand-over of the shown image to the print
// program through the file "param" and registered messages. The print program is not part of this system:
// its windows are found by title among this process's windows, and every message goes to this process only.
//
// Events are never fired while the store's lock is held (a host's handler may call into any control).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "control/PrintRaster.h"
#include "control/SaveDialogPlace.h"
#include "dicomlib/CDicomObject.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/cDir.h"
#include "measure/CAnnotManager.h"
#include "pixels/JpegExport.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/win32/codepage.h"
#include "platform/win32/output_file.h"
#include "platform/win32/paths.h"

namespace {

using enum morvane::Command;

// Page and position of a print key "WINPRINT|page|position|base": the texts between the first three '|',
// each read as a decimal integer. False for a key without "WINPRINT" or with fewer than three '|'.
struct PrintKeyParts {
    int page = 0;
    int position = 0;
    std::string base;
};
bool ParsePrintKey(const char* key, PrintKeyParts& parts) {
    if (!key || !std::strstr(key, "WINPRINT"))
        return false;
    const char* first = std::strchr(key, '|');
    const char* second = first ? std::strchr(first + 1, '|') : nullptr;
    const char* third = second ? std::strchr(second + 1, '|') : nullptr;
    if (!third)
        return false;
    parts.page = std::atoi(std::string(first + 1, second).c_str());
    parts.position = std::atoi(std::string(second + 1, third).c_str());
    parts.base = third + 1;
    return true;
}

std::string PrintKey(int page, int position, const std::string& base) {
    return "WINPRINT|" + std::to_string(page) + "|" + std::to_string(position) + "|" + base;
}

std::string CellPrefix(int page, int position) {
    return "WINPRINT|" + std::to_string(page) + "|" + std::to_string(position) + "|";
}

int CurrentPrintPage() {
    const MorvaneModuleObjects* module = GetMorvaneModule();
    return module ? static_cast<int>(module->m_shared.m_containerValue.load()) : 1;
}

// The print-scale percentage of a command; -1 for another id.
int ScaleOfCommand(UINT id) {
    switch (id) {
    case kCmdScale400:
        return 400;
    case kCmdScale200:
        return 200;
    case kCmdScale150:
        return 150;
    case kCmdScale100:
    case kCmdScaleRealSize:
        return 100;
    case kCmdScale80:
        return 80;
    case kCmdScale60:
        return 60;
    case kCmdScale50:
        return 50;
    case kCmdScale40:
        return 40;
    case kCmdScale20:
        return 20;
    case kCmdScale10:
        return 10;
    case kCmdScaleAuto:
        return 0;
    default:
        return -1;
    }
}

} // namespace

// ---- print modes and selections

void CMorvaneCtrl::SetPrintDependance(BOOL dependent) {
    if (MorvaneModuleObjects* module = GetMorvaneModule())
        module->m_shared.m_printDependence = dependent != FALSE;
}

void CMorvaneCtrl::SetImgZoom4PrintSelected() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module || !m_engine->IsPrintSelected())
        return;
    const int zoom[2] = {m_engine->GetCoarseSteps(), m_engine->GetFineSteps()};
    CSingleLock lock(&module->m_storeLock, TRUE);
    module->m_annotManager.SetZoom(m_state.m_imageStateKey, zoom);
}

void CMorvaneCtrl::SetSerieEtat4PrintFromIndepToDep(LPCSTR seriesUid, LPCSTR orientation) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module || !seriesUid)
        return;
    std::vector<CString>& list = module->m_printWindowSeries;
    if (std::find(list.begin(), list.end(), CString(seriesUid)) != list.end())
        return;
    {
        CSingleLock lock(&module->m_storeLock, TRUE);
        module->m_annotManager.SetSeriesOrientation(seriesUid, orientation ? orientation : "", 1,
                                                    m_state.m_printWindowMode ? 1 : 0);
    }
    list.emplace_back(seriesUid);
}

void CMorvaneCtrl::ChangeNumPageAndIndex4Mesure(LPCSTR path, SHORT oldPage, SHORT newPage, SHORT oldIndex,
                                                SHORT newIndex) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module || !path || !*path)
        return;
    CMultiFrameLoader file;
    if (!file.OpenFile(path, nullptr, nullptr))
        return;
    CDicomObject identity;
    identity.SetFromDcmData(file.GetDataset());
    file.Close();
    // The base key as the cell's image made it.
    ControlState plain;
    const std::string base = static_cast<const char*>(BuildImageStateKey(identity, plain, 0));
    const std::string oldKey = PrintKey(oldPage, oldIndex, base);
    const std::string newKey = PrintKey(newPage, newIndex, base);
    CSingleLock lock(&module->m_storeLock, TRUE);
    if (module->m_annotManager.Find(oldKey.c_str()))
        module->m_annotManager.Rekey(oldKey.c_str(), newKey.c_str());
}

// ---- page operations

void CMorvaneCtrl::OnDeletePrintImage() {
    const LONG index = m_state.m_index;
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (m_state.m_printWindowMode) {
        FireSetCurrentPageNbr();
        m_deletingFromPage = TRUE;
        ClearBitmap();
        m_deletingFromPage = FALSE;
        if (module) {
            const std::string prefix = CellPrefix(CurrentPrintPage(), index);
            CSingleLock lock(&module->m_storeLock, TRUE);
            CAnnotManager& store = module->m_annotManager;
            std::string found;
            for (CHistoric* r = store.GetFirst(); r; r = store.GetNext())
                if (std::strstr(r->m_szKey, prefix.c_str())) {
                    found = r->m_szKey.c_str();
                    break;
                }
            if (!found.empty()) {
                m_engine->SetLayer(nullptr);
                store.Remove(found.c_str());
            }
        }
        RebindEngineLayers();
        FiresendEvenClear(index);
    }
    if (m_state.m_livret)
        FireSendEvenDeleteImage(index);
}

int CMorvaneCtrl::ShiftPrintRecords(int page0, int position0) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module)
        return 0;
    CSingleLock lock(&module->m_storeLock, TRUE);
    CAnnotManager& store = module->m_annotManager;
    struct Move {
        CHistoric* record;
        PrintKeyParts parts;
        int page;
        int position;
    };
    std::vector<Move> moves;
    // The last cell of a page: the highest position its records held before the shift, and on the page
    // shifted the cell shifted into, which may have been emptied. The control knows no count of cells per
    // page; a page before a filled one is itself full, so its last record marks its end.
    std::map<int, int> lastCell{{page0, position0}};
    int lastAny = position0;
    for (CHistoric* r = store.GetFirst(); r; r = store.GetNext()) {
        PrintKeyParts parts;
        if (!ParsePrintKey(r->m_szKey, parts))
            continue;
        lastAny = std::max(lastAny, parts.position);
        auto [at, fresh] = lastCell.emplace(parts.page, parts.position);
        if (!fresh)
            at->second = std::max(at->second, parts.position);
        moves.push_back({r, parts, parts.page, parts.position});
    }
    // Records of later cells move one cell back; the cells they leave and keep are known before any record
    // goes to the page before, so that one never lands on a cell still held.
    std::map<int, std::vector<int>> held;
    std::vector<Move*> toPrevious;
    for (Move& m : moves) {
        const bool later = m.parts.page > page0 || (m.parts.page == page0 && m.parts.position > position0);
        if (later && m.parts.position <= 0) {
            toPrevious.push_back(&m);
            continue;
        }
        if (later)
            --m.position;
        held[m.page].push_back(m.position);
    }
    for (Move* m : toPrevious) {
        m->page = m->parts.page - 1;
        const auto previous = lastCell.find(m->page);
        m->position = previous != lastCell.end() ? previous->second : lastAny;
        std::vector<int>& cells = held[m->page];
        while (std::find(cells.begin(), cells.end(), m->position) != cells.end())
            ++m->position;
        cells.push_back(m->position);
    }
    for (const Move& m : moves)
        if (m.page != m.parts.page || m.position != m.parts.position)
            store.Rekey(m.record, PrintKey(m.page, m.position, m.parts.base).c_str());
    return static_cast<int>(toPrevious.size());
}

void CMorvaneCtrl::OnShiftImages() {
    if (!m_state.m_printWindowMode)
        return;
    const LONG index = m_state.m_index;
    const int moved = ShiftPrintRecords(CurrentPrintPage(), index);
    for (int i = 0; i < moved; ++i)
        FireSetNbrOcxInPlanche();
    FireSendEvenDecalPlanche(index);
    FireSetCurrentPageNbr();
}

void CMorvaneCtrl::OnPrintScale(UINT id) {
    int percent = ScaleOfCommand(id);
    if (percent < 0 || !m_state.m_printWindowMode)
        return;
    // Choosing the scale already marked returns to the automatic one.
    if (percent == m_engine->GetPrintPercent())
        percent = 0;
    FireSendEventPrintReelSize(static_cast<LONG>(m_state.m_index), static_cast<LONG>(percent));
    m_engine->SetPrintPercent(percent);
    if (MorvaneModuleObjects* module = GetMorvaneModule())
        module->m_lastZoomText.Format("%.2f", m_engine->GetZoom());
    if (m_hWnd && m_state.m_imageLoaded) {
        CClientDC dc(this);
        m_engine->DrawView(&dc);
    }
}

void CMorvaneCtrl::OnCutImage() {
    FiresendEvenDeplacer(0);
    FiresendEvenCouper(static_cast<LONG>(m_state.m_index));
    if (MorvaneModuleObjects* module = GetMorvaneModule()) {
        module->m_printLayout.m_nothingToPaste = 0;
        module->m_printLayout.m_lastCopyWasCut = 1;
    }
}

void CMorvaneCtrl::OnCopyImage() {
    FiresendEvenDeplacer(0);
    FiresendEvenCopier(static_cast<LONG>(m_state.m_index));
    if (MorvaneModuleObjects* module = GetMorvaneModule()) {
        module->m_printLayout.m_nothingToPaste = 0;
        module->m_printLayout.m_lastCopyWasCut = 0;
    }
}

void CMorvaneCtrl::OnPasteImage() {
    FiresendEvenDeplacer(0);
    FiresendEvenColler(static_cast<LONG>(m_state.m_index));
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (module && module->m_printLayout.m_lastCopyWasCut)
        module->m_printLayout.m_nothingToPaste = 1;
}

void CMorvaneCtrl::OnMButtonDown(UINT nFlags, CPoint point) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (m_state.m_printWindowMode) {
        OnLButtonUp(nFlags, point);
        if (module)
            module->m_printLayout.m_middleButtonMove = 1;
        FiresendEvenDeplacer(1);
        FiresendEvenCouper(static_cast<LONG>(m_state.m_index));
    }
    COleControl::OnMButtonDown(nFlags, point);
}

void CMorvaneCtrl::OnMButtonUp(UINT nFlags, CPoint point) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (module)
        module->m_printLayout.m_middleButtonMove = 0;
    if (m_state.m_printWindowMode) {
        FiresendEvenDeplacer(1);
        FiresendEvenColler(static_cast<LONG>(m_state.m_index));
        if (module)
            module->m_printLayout.m_nothingToPaste = 1;
    }
    COleControl::OnMButtonUp(nFlags, point);
}

// ---- the hand-over to the print program

CString CMorvaneCtrl::PrintProgramTitle() {
    CString title;
    title.Format(kPrintProgramTitle, "Tarvino", "2009");
    return title;
}

CString CMorvaneCtrl::BuildPrintParam() const {
    const CMorvane& e = *m_engine;
    const CPoint pan = e.GetPan();
    CString text;
    text.Format("%d|%s|%s|%s|%s|%s|%d|%d|%d|%d|%d|%d|%d|%s", e.GetLayer() ? 1 : 0, m_state.m_path,
                m_state.m_sopUid, m_state.m_seriesUid, m_state.m_studyUid, m_state.m_patientName,
                e.IsOwnWindow() ? 1 : 0, e.GetDib().GetWindowCenter(), e.GetDib().GetWindowWidth(), pan.x,
                pan.y, e.GetCoarseSteps(), std::max(1, e.GetDib().GetCurrentFrame()),
                e.GetDib().GetOrientation());
    return text;
}

bool CMorvaneCtrl::WritePrintParam(const CString& text) {
    // The current folder, the one the print program reads; none when it was removed under the program.
    const std::string current = printraster::CurrentFolder();
    if (!current.empty() && printraster::WriteWholeNative(
                                std::filesystem::path(current) / kPrintParamFileName,
                                static_cast<const char*>(text), static_cast<std::size_t>(text.GetLength())))
        return true;
    gLogFile.LOG_fn_Write("param could not be written");
    TellCannotOpen(kPrintParamFileName);
    return false;
}

void CMorvaneCtrl::AddImageForPrint() {
    if (!::FindWindowA(nullptr, PrintProgramTitle()))
        return;
    if (!WritePrintParam(BuildPrintParam()))
        return;
    OnBroadcastPrint();
}

void CMorvaneCtrl::OnBroadcastPrint() {
    // The path's address means something only to a receiver in this process, the only one it reaches.
    ::SendMessageA(HWND_BROADCAST, m_msgDicomPrint, reinterpret_cast<WPARAM>(m_state.m_path),
                   static_cast<LPARAM>(m_state.m_index));
}

void CMorvaneCtrl::OnLoadImageForPrint() {
    if (MorvaneModuleObjects* module = GetMorvaneModule())
        module->m_printLayout.m_nothingToPaste = 1;
    const HWND page = ::FindWindowA(nullptr, gLangFile.GetText("Msgkx_planche"));
    if (!page || !::IsWindowVisible(page))
        return;
    if (const std::string current = printraster::CurrentFolder(); !current.empty()) {
        const std::string native = (std::filesystem::path(current) / kPrintParamFileName).string();
        const std::string param = winpath::FromNative(native);
        // Only a file of that name goes: what is no file there (a FIFO, a folder) stays, and the write that
        // follows refuses it.
        cDir dir;
        if (!winfile::IsNoFileOutput(native) && dir.FileExists(param.c_str()))
            dir.RemoveFile(param.c_str());
    }
    CString text;
    text.Format("%s|%d", m_state.m_sopUid, std::max(1, m_engine->GetDib().GetCurrentFrame()));
    if (!WritePrintParam(text))
        return;
    m_zoomHandedOver = m_engine->GetZoom();
    ::SendMessageA(page, m_msgLoadToPrint, reinterpret_cast<WPARAM>(&m_zoomHandedOver), 0);
}

// ---- JPEG export of the shown image

void CMorvaneCtrl::OnUpdateExportJpeg(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_engine->GetDataset() != nullptr);
}

void CMorvaneCtrl::OnExportJpeg() {
    if (!m_state.m_path[0] || !m_state.m_imageLoaded)
        return;
    const std::string proposed = CleanFileName(m_state.m_patientName);
    CFileDialog dialog(FALSE, "jpg", proposed.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "JPEG (*.jpg)|*.jpg||", nullptr);
    const std::string folder = SaveDialogFolder();
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    if (const ControlSharedState* shared = GetMorvaneModule() ? &GetMorvaneModule()->m_shared : nullptr)
        ::SetCurrentDirectoryA(shared->m_workingFolder);
    const CString chosen = dialog.GetPathName();
    if (chosen.IsEmpty())
        return;
    const WORD frame = static_cast<WORD>(std::max(1, m_engine->GetDib().GetCurrentFrame()));
    if (ExportDicomToJpeg(m_state.m_path, chosen, frame))
        return;
    // The target said nothing against the file: the shown image's own file could not be read again (the disc
    // taken out, the file changed), and the target is not to be blamed.
    if (winfile::LastOutputFailure().fault != winfile::OutputFault::None) {
        TellCannotOpen(chosen);
        return;
    }
    const char* key = cDir().FileExists(m_state.m_path) ? "Msgkx_export_unreadable" : "Msgkx_export_missing";
    CString text;
    text.Format(gLangFile.GetText(key), Utf8ToCp1252(winpath::Resolve(m_state.m_path)).c_str());
    MessageBoxA(m_hWnd, text, gLangFile.GetText("MsgMorvaneCtrl_KX_Morvane"), MB_OK);
}
