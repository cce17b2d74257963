// The control's side of the reference lines: the host's references fed to the module's store, switched,
// selected and queried; a click on a line and the events that tell the host; the image position getters;
// the reference-line commands.
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "dicomlib/DcmData.h"
#include "measure/CCutLines.h"
#include "pixels/DcmDataPipeline.h"
#include "platform/mfc/CClientDC.h"
#include "platform/win32/paths.h"

namespace {

CCutLines* CutLineStore() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    return module ? &module->m_cutLines : nullptr;
}

// Line ids read from a host's list at most.
constexpr LONG kMaxLineIds = 100000;

} // namespace

void CMorvaneCtrl::SendProjections(LONGLONG references) {
    // The host runs in this process and keeps its list: the store takes copies.
    if (CCutLines* store = CutLineStore())
        store->AddReferences(reinterpret_cast<const CCutLineRef*>(references));
}

BOOL CMorvaneCtrl::SetCurrentProjection(LPCSTR imageUID, LPCSTR seriesUID) {
    CCutLines* store = CutLineStore();
    if (!store)
        return TRUE;
    const int previous = store->Toggle(seriesUID, imageUID);
    if (!m_hWnd || !m_state.m_imageLoaded)
        return TRUE;
    // Switched off, the whole view goes again to take the lines away; switched on, the lines go over it.
    CClientDC dc(this);
    if (previous || !store->HasActive())
        m_engine->DrawView(&dc);
    else
        m_engine->RedrawCutLines(&dc);
    return TRUE;
}

void CMorvaneCtrl::SetClickedProjections(LPCSTR seriesUID, LONGLONG lineIds, LONG count) {
    const int* ids = reinterpret_cast<const int*>(lineIds);
    if (!ids || count <= 0 || count > kMaxLineIds)
        return;
    CClientDC dc(this);
    m_engine->SelectCutLines(seriesUID, ids, static_cast<int>(count), m_hWnd ? &dc : nullptr);
}

void CMorvaneCtrl::UpdateClickedCutLines() {
    CCutLines* store = CutLineStore();
    if (!store)
        return;
    int id = 0;
    const CCutLineRef* ref = store->TakeClickedLine(&id);
    if (!ref)
        return;
    // The host may hand new references while it handles the event: the series is read first.
    const CString series = ref->m_seriesUID;
    SendClickedProjection(series, id);
}

LONGLONG CMorvaneCtrl::GetCutLines() {
    return reinterpret_cast<LONGLONG>(CutLineStore());
}

BOOL CMorvaneCtrl::DrawAllProjection(LPCSTR seriesList) {
    m_projections.clear();
    std::vector<CString> listed;
    const std::string_view text = seriesList ? seriesList : "";
    for (std::size_t start = 0;;) {
        const std::size_t bar = text.find('|', start);
        listed.emplace_back(std::string(text.substr(start, bar - start)).c_str());
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    FireGetProjections(reinterpret_cast<LONGLONG>(m_dataset), m_state.m_seriesUid, m_state.m_studyUid,
                       m_state.m_patientName);
    CCutLines* store = CutLineStore();
    if (!store)
        return TRUE;
    // The nodes to ask for are gathered first: the host answers the events and may replace references.
    std::vector<CString> asked;
    for (const CCutLineRef* ref = store->GetFirstNode(); ref; ref = ref->m_next) {
        if (!ref->MatchesImage(m_state.m_sopUid) || ref->m_seriesUID.CompareNoCase(m_state.m_seriesUid) == 0)
            continue;
        for (const CString& series : listed)
            if (ref->m_seriesUID.CompareNoCase(series) == 0 && !store->IsActive(m_state.m_sopUid, series))
                asked.push_back(ref->m_seriesUID);
    }
    const SHORT index = m_state.m_index;
    for (const CString& series : asked)
        FireCutLinesActivation(index, series, SHORT(4));
    return TRUE;
}

double CMorvaneCtrl::GetImgPositionX() {
    double x = 0, y = 0, z = 0;
    if (m_dataset)
        GetImagePosition(*m_dataset, x, y, z);
    return x;
}

double CMorvaneCtrl::GetImgPositionY() {
    double x = 0, y = 0, z = 0;
    if (m_dataset)
        GetImagePosition(*m_dataset, x, y, z);
    return y;
}

double CMorvaneCtrl::GetImgPositionZ() {
    if (!m_dataset)
        return 0;
    float location = 0, thickness = 0;
    if (GetSliceLocationAndThickness(*m_dataset, location, thickness))
        return location;
    double x = 0, y = 0, z = 0;
    GetImagePosition(*m_dataset, x, y, z);
    return z;
}

double CMorvaneCtrl::GetEpaisseur() {
    float location = 0, thickness = 0;
    if (m_dataset && GetSliceLocationAndThickness(*m_dataset, location, thickness))
        return thickness;
    return 0;
}

BOOL CMorvaneCtrl::ClickOnProjection(int x, int y) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module)
        return FALSE;
    if (!IsDependentMode() && !m_state.m_printWindowMode) {
        const CPoint pan = m_engine->GetPan();
        module->m_annotManager.SetPan(m_state.m_imageStateKey, pan.x, pan.y);
        module->m_shared.m_panStored = true;
    }
    int id = 0;
    const CCutLineRef* ref = m_engine->HitCutLine(x, y, &id);
    if (!ref)
        return FALSE;
    const CString series = ref->m_seriesUID;
    if (m_hWnd) {
        CClientDC dc(this);
        m_engine->RedrawCutLines(&dc);
    }
    m_engine->SkipNextSelectionDrag();
    // The host shows the clicked slice; the same file may come again and must be read again.
    m_sameFileReload = true;
    SendClickedProjection(series, id);
    return TRUE;
}

void CMorvaneCtrl::SendClickedProjection(const char* seriesUID, LONG lineId) {
    FireSendClickedProjection(seriesUID, m_state.m_path, lineId, static_cast<LONG>(m_state.m_index));
}

void CMorvaneCtrl::OnProjectionCommand(UINT id) {
    // Ids up to 500 name an entry of the projection list, which nothing fills: they do nothing.
    if (id > kLastProjectionListCommand && id <= kLastProjectionCommand) {
        const CString number = std::to_string(id - kLastProjectionListCommand).c_str();
        FireCutLinesActivation(m_state.m_index, number, SHORT(5));
    }
}

void CMorvaneCtrl::OnReferenceImage() {
    FireStartCutLine("tete");
}

CString CMorvaneCtrl::FolderOfPath(const char* path) {
    if (!path || !*path)
        return CString();
    // A bare name has no folder to cut away.
    if (!std::strpbrk(path, "\\/"))
        return path;
    // Either separator may stand in the path: it is cut as a path, never at a byte.
    const std::filesystem::path native(winpath::ToNativeLexical(path));
    if (!native.has_parent_path() || native.parent_path() == native)
        return path;
    return winpath::FromNative(native.parent_path().string()).c_str();
}

void CMorvaneCtrl::OnStart3D() {
    if (!m_dataset || !m_dataset->m_filePath[0])
        return;
    FireStart3D(FolderOfPath(m_dataset->m_filePath));
}
