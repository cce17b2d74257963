// The control's side of the loupe: opening and closing the process's one loupe window from this control,
// the values forwarded to it, and the part of the display bitmap it magnifies. Also the header dialog of the
// image shown.
#include <cmath>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "dicomlib/DcmData.h"
#include "pixels/DcmDataPipeline.h"
#include "platform/mfc/CDC.h"
#include "tools/CDicomImageInfo.h"

namespace {

CLoupDlg* Loupe() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    return module ? &module->m_loupe : nullptr;
}

} // namespace

void CMorvaneCtrl::OpenLoupe() {
    CLoupDlg* loupe = Loupe();
    if (!loupe || loupe->m_shown || !m_hWnd)
        return;
    FireLoupFromMenuContext(TRUE);
    loupe->Open(this, this);
}

void CMorvaneCtrl::ShowGlass(SHORT) {
    OpenLoupe();
}

void CMorvaneCtrl::OnLoupeCommand() {
    OpenLoupe();
}

void CMorvaneCtrl::CloseLope() {
    if (CLoupDlg* loupe = Loupe())
        loupe->Close(this);
}

void CMorvaneCtrl::SetGlasse() {
    CLoupDlg* loupe = Loupe();
    if (!loupe)
        return;
    if (loupe->m_shown)
        loupe->Close(this);
    else
        OpenLoupe();
}

void CMorvaneCtrl::SetLoopZoom(double zoom) {
    CLoupDlg* loupe = Loupe();
    if (loupe && loupe->m_shown && std::isfinite(zoom))
        loupe->SetZoom(static_cast<float>(zoom), TRUE);
}

SHORT CMorvaneCtrl::SetLoupMamoStyle() {
    CLoupDlg* loupe = Loupe();
    if (!loupe || CLoupDlg::s_mammoStyle)
        return 0;
    CLoupDlg::s_mammoStyle = TRUE;
    if (loupe->m_shown) {
        loupe->Close(this);
        OpenLoupe();
    }
    return 0;
}

BOOL CMorvaneCtrl::GetLoupeQuality() {
    CLoupDlg* loupe = Loupe();
    return loupe ? loupe->GetQuality() : 0;
}

void CMorvaneCtrl::SetLoupeQuality(BOOL quality) {
    if (CLoupDlg* loupe = Loupe())
        loupe->SetQuality(quality);
    SetModifiedFlag();
}

SHORT CMorvaneCtrl::GetCurrentModLoupSetting(LPCSTR) {
    return 0;
}

void CMorvaneCtrl::SetCurrentModLoupSetting(LPCSTR modality, SHORT) {
    if (CLoupDlg* loupe = Loupe())
        loupe->ChangeModality(modality ? modality : "");
}

FLOAT CMorvaneCtrl::GetLoupZoom() {
    CLoupDlg* loupe = Loupe();
    return loupe ? loupe->GetTotalZoom() : 0.0f;
}

void CMorvaneCtrl::SetLoupZoom(FLOAT zoom) {
    CLoupDlg* loupe = Loupe();
    if (loupe && loupe->SetTotalZoom(zoom))
        SetModifiedFlag();
}

BOOL CMorvaneCtrl::DrawImagePart(CDC* dc, const CRect& destination, const CRect& source, int quality) {
    if (!dc || !m_state.m_imageLoaded)
        return FALSE;
    return m_engine->DrawPicturePart(dc, destination, source, quality);
}

void CMorvaneCtrl::ShowDicomInfo() {
    if (!m_state.m_imageLoaded || !m_dataset)
        return;
    CDicomImageInfo info;
    // Without the right to see VIP patients, the header hides the name as the overlay does.
    if (m_dataset->m_vipRight)
        info.m_text = m_dataset->DumpElts();
    else
        DumpElementsText(*m_dataset, info.m_text, true);
    info.m_data = m_dataset;
    info.DoModal();
}
