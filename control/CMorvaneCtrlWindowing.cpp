// The window of the shown image set, read and stored; window presets, inversion and the draw mode.
#include <cstring>

#include "control/CMorvaneCtrl.h"
#include "control/HostWindowRecord.h"
#include "control/MorvaneModule.h"
#include "dicomlib/CAutoContrast.h"
#include "dicomlib/DcmData.h"
#include "pixels/PixelState.h"
#include "platform/mfc/CClientDC.h"

namespace {

// The record's series UID equals the control's, read no further than its field allows: a UID longer than
// 64 characters, or a field without its terminator, matches nothing.
bool RecordSeriesIs(const HostWindowRecord& record, const char* seriesUid) {
    const std::size_t length = strnlen(record.m_seriesUid, HostWindowRecord::kSeriesUidChars);
    if (length > HostWindowRecord::kSeriesUidLength)
        return false;
    // Lengths are compared first, so memcmp reads only bytes that both sides have. Two empty UIDs
    // count as equal.
    return std::strlen(seriesUid) == length && std::memcmp(record.m_seriesUid, seriesUid, length) == 0;
}

// The further windows of the dataset when it holds more than one: window count - 1 values.
const double* FurtherWindows(const DcmData* data, const std::vector<double> DcmData::*values) {
    if (!data || data->m_windowCount < 2)
        return nullptr;
    const std::vector<double>& further = data->*values;
    // A count of 3 needs two stored values, since the first window is not among them.
    if (further.size() < static_cast<std::size_t>(data->m_windowCount - 1))
        return nullptr; // a count the arrays do not back is never handed out
    // The pointer leads into the dataset's own vector: it lasts only as long as that vector is
    // unchanged, and the receiver must not free it.
    return further.data();
}

} // namespace

// The host gives width before centre here, the reverse of ApplyWindow and AppliContrast. The
// window is stored only if the engine accepted it.
void CMorvaneCtrl::ApplyNewContrast(LONG width, LONG centre) {
    CClientDC dc(this);
    if (!m_engine->ApplyWindow(centre, width, m_hWnd ? &dc : nullptr, m_state.m_imageLoaded ? 1 : 0, 1))
        return;
    RefreshLoupe();
    // With false, the choice between series and image store leaves print mode out.
    StoreWindow(false);
}

// The host passes the record as an address in this process, and 0 means there is none. This call
// stores nothing and leaves the loupe alone; it only applies the window.
BOOL CMorvaneCtrl::AppliqContrast1(LONG centre, LONG width, LONGLONG recordAddress) {
    const auto* record = reinterpret_cast<const HostWindowRecord*>(static_cast<intptr_t>(recordAddress));
    CClientDC dc(this);
    CDC* target = m_hWnd ? &dc : nullptr;
    const int apply = m_state.m_imageLoaded ? 1 : 0;
    if (m_seriesWindowMode) {
        // In series mode an unshared record for this very series supplies its own window. A shared
        // one counts only on a print sheet, where the centre and width arguments are used instead.
        // Any other case leaves the window as it is.
        if (record && record->m_shared == 0 && RecordSeriesIs(*record, m_state.m_seriesUid))
            m_engine->ApplyWindow(record->m_centre, record->m_width, target, apply, 1);
        else if (m_state.m_printWindowMode && record && record->m_shared)
            m_engine->ApplyWindow(centre, width, target, apply, 1);
    } else if (centre != 0 || width != 0) {
        // Zero for both means no window was given; centre 0 with width 400 is applied.
        m_engine->ApplyWindow(centre, width, target, apply, 1);
    }
    return TRUE;
}

// Gives 0 without a dataset, as GetCurCenter does, where 0 can also be a real centre.
LONG CMorvaneCtrl::GetCurWidth() {
    DcmData* data = m_engine->GetDataset();
    return data ? PixelsOf(*data).GetDisplayWidth() : 0;
}

LONG CMorvaneCtrl::GetCurCenter() {
    DcmData* data = m_engine->GetDataset();
    return data ? PixelsOf(*data).GetDisplayCenter() : 0;
}

// Returns the address of an array of doubles as an integer, or 0 when the dataset has no further
// windows.
LONGLONG CMorvaneCtrl::GetOrgWidths() {
    return reinterpret_cast<LONGLONG>(FurtherWindows(m_engine->GetDataset(), &DcmData::m_windowWidths));
}

LONGLONG CMorvaneCtrl::GetOrgCenters() {
    return reinterpret_cast<LONGLONG>(FurtherWindows(m_engine->GetDataset(), &DcmData::m_windowCenters));
}

BOOL CMorvaneCtrl::IsImageCT() {
    // A substring test: any modality text containing CT passes.
    return m_engine->GetDataset() && GetModality().Find("CT") >= 0;
}

void CMorvaneCtrl::SetAutoContrastList(LONGLONG list) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    const auto* presets = reinterpret_cast<const CAutoContrastList*>(static_cast<intptr_t>(list));
    // The first list that yields a preset stays for the whole module; later lists are ignored.
    if (!module || !presets || !module->m_autoPresets.empty())
        return;
    // Each preset is copied, so the module's list does not depend on the host's objects after the
    // call. Null entries are skipped.
    for (const CAutoContrast* preset : *presets)
        if (preset)
            module->m_autoPresets.push_back(std::make_unique<CAutoContrast>(*preset));
}

void CMorvaneCtrl::SetDisplySetting(SHORT mode) {
    // Only the three painters exist; another value would leave the view unpainted.
    if (mode >= CMorvane::DRAW_DRAWDIB && mode <= CMorvane::DRAW_OFFSCREEN)
        m_engine->SetDrawMode(mode);
}

void CMorvaneCtrl::InverserImage(SHORT) {
    if (m_state.m_imageLoaded)
        OnInvertImage();
}

// The dataset's flag decides while there is a dataset; the bitmap's state answers only without
// one.
BOOL CMorvaneCtrl::GetInvers() {
    if (const DcmData* data = m_engine->GetDataset())
        return PixelsOf(*data).GetInvert() ? TRUE : FALSE;
    return m_engine->GetDib().GetInvertState();
}

// Here the host is told only for an unpinned screen view in dependent mode. OnPrintInvert is the
// counterpart that reports from a print sheet.
void CMorvaneCtrl::OnInvertImage() {
    if (!m_state.m_imageLoaded)
        return;
    {
        // The block releases the DC before the loupe, the host event and the refresh.
        CClientDC dc(this);
        m_engine->Invert(m_hWnd ? &dc : nullptr);
    }
    RefreshLoupe();
    if (!m_state.m_printWindowMode && !m_engine->IsPinned() && IsDependentMode())
        FireSetEvenEff(m_state.m_index, SHORT(2), m_engine->GetDib().GetOrientation());
    Refresh();
}

// Inverts in any mode but fires the event only on a print sheet, and does not call Refresh
// afterwards.
void CMorvaneCtrl::OnPrintInvert() {
    if (!m_state.m_imageLoaded)
        return;
    {
        CClientDC dc(this);
        m_engine->Invert(m_hWnd ? &dc : nullptr);
    }
    RefreshLoupe();
    if (m_state.m_printWindowMode)
        FireSetEvenEff(m_state.m_index, SHORT(2), m_engine->GetDib().GetOrientation());
}
