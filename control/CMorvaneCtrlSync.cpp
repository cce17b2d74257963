// The members the host calls to carry one viewport's pan, zoom and window over to the others.
#include <cstdlib>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "pixels/PixelState.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/afxmt.h"

// Each change of pan, zoom or window goes to the engine first, and what the engine then holds is
// written to the module's annotation manager, under the series UID or the image's own key. That
// store is how linked viewports come to share a view. A zoom arrives as signed steps, a pan as a
// movement in x and y, a window as centre and width. The loupe is redrawn after the engine has
// changed, so that it shows the new state.
void CMorvaneCtrl::StoreWindow(bool printAware) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    DcmData* data = m_engine->GetDataset();
    if (!module || !data)
        return;
    // A pinned view keeps its window to itself: the preset index is cleared and neither store is
    // touched.
    if (m_engine->IsPinned()) {
        m_engine->SetPresetIndex(-1);
        return;
    }
    const ControlSharedState& shared = module->m_shared;
    const bool print = m_state.m_printWindowMode;
    const int dependent = shared.m_dependentMode;
    CSingleLock lock(&module->m_storeLock, TRUE);
    // With printAware, a print sheet looks at m_printDependence alone and a screen view needs
    // dependent mode 1 without a mammo layout. Without it, print mode plays no part in the choice.
    const bool series = printAware ? (dependent == 1 && !m_engine->IsMammoLayout() && !print) ||
                                         (print && shared.m_printDependence)
                                   : dependent == 1 && !m_engine->IsMammoLayout();
    if (series)
        module->m_annotManager.SetSeriesContrast(
            m_state.m_seriesUid, PixelsOf(*data).GetDisplayCenter(), PixelsOf(*data).GetDisplayWidth(),
            m_engine->GetPresetIndex(), m_engine->GetDib().GetOrientation(), dependent, 1, print ? 1 : 0);
    else
        module->m_annotManager.SetContrast(m_state.m_imageStateKey, m_engine->GetCachedCentre(),
                                           m_engine->GetCachedWidth(), m_engine->GetPresetIndex(), dependent,
                                           1);
}

void CMorvaneCtrl::RefreshLoupe() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (module && module->m_loupe.GetSafeHwnd())
        module->m_loupe.Refresh();
}

SHORT CMorvaneCtrl::MovImage(SHORT dx, SHORT dy, SHORT draw) {
    // The pan is added before the image check, so a movement sent to an empty viewport still
    // counts although the call returns 0.
    m_engine->AddPan(dx, dy);
    if (!m_state.m_imageLoaded)
        return 0;
    CClientDC dc(this);
    m_engine->MoveImage(dx, dy, m_hWnd ? &dc : nullptr, draw);
    RefreshLoupe();
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (module && IsDependentMode() && !m_state.m_printWindowMode) {
        const CPoint pan = m_engine->GetPan();
        module->m_annotManager.SetSeriesPan(m_state.m_seriesUid, pan.x, pan.y);
        module->m_shared.m_seriesPanStored = true;
    }
    return 1;
}

SHORT CMorvaneCtrl::ZoomImage(SHORT steps, SHORT draw) {
    // The sign gives the direction: -3 runs ZoomOut three times, and 0 runs nothing but still
    // reaches the storing below.
    for (int i = 0; i < std::abs(steps); ++i) {
        if (steps > 0)
            m_engine->ZoomIn(nullptr, -1);
        else
            m_engine->ZoomOut(nullptr, -1);
    }
    // SetZoomImg raises m_scrollZoom when the coarse count already agrees. It serves one call and
    // is cleared below, whether or not anything was stored.
    if (m_scrollZoom && IsDependentMode())
        StoreZoomSteps(ViewStore::kSeries);
    if (m_engine->IsPrintSelected())
        StoreZoomSteps(ViewStore::kImage);
    m_scrollZoom = false;
    if (steps) {
        m_engine->UpdateZoomText();
        m_engine->UpdateImageRect();
        if ((m_state.m_printWindowMode || draw == 1) && !IsDependentMode() && !m_engine->IsPrintSelected() &&
            m_hWnd)
            Invalidate(FALSE);
        RefreshLoupe();
    }
    CheckPrintPercent();
    return 1;
}

BOOL CMorvaneCtrl::AppliContrast(LONG centre, LONG width, SHORT /*ignored*/, SHORT draw) {
    CClientDC dc(this);
    if (m_engine->ApplyWindow(centre, width, m_hWnd ? &dc : nullptr, m_state.m_imageLoaded ? 1 : 0, draw) &&
        m_engine->GetDataset()) {
        StoreWindow();
        RefreshLoupe();
    }
    return TRUE;
}
