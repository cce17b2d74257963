// The engine's calls into the annotation layer of the shown image and into the per-image state store.
#include "control/CMorvane.h"
#include "control/MorvaneModule.h"
#include "dicomlib/DcmData.h"
#include "measure/CAnnotManager.h"
#include "measure/CDrawManager.h"
#include "pixels/OrientationTransform.h"

void CMorvane::LayerImageRect() {
    // The objects lie on the image's pixels as shown (turned or not), never on the window's rectangle of
    // the image: a mirror or turn the host applies later goes about that extent.
    if (m_layer)
        m_layer->SetImageRect(CRect(0, 0, m_dib.GetWidth(), m_dib.GetHeight()));
}

void CMorvane::LayerTransform(int labelTransform, int width, int height) {
    if (!m_layer)
        return;
    // The exact extent: halves alone cannot tell an odd width from the even one below it.
    m_layer->SetImageRect(CRect(0, 0, width, height));
    switch (labelTransform) {
    case CTextManager::LABELS_FLIP_VERTICAL:
        m_layer->FlipVertical(width / 2, height / 2);
        break;
    case CTextManager::LABELS_FLIP_HORIZONTAL:
        m_layer->FlipHorizontal(width / 2, height / 2);
        break;
    case CTextManager::LABELS_ROTATE_RIGHT:
        m_layer->RotateRight(width - 1, height - 1);
        break;
    case CTextManager::LABELS_ROTATE_LEFT:
        m_layer->RotateLeft(width - 1, height - 1);
        break;
    default:
        break;
    }
}

void CMorvane::LayerChangeOrientation(const char* from, const char* to) {
    if (m_layer)
        m_layer->ChangeOrientation(from, to, m_zoom);
}

void CMorvane::LayerFollowsPicture() {
    if (!m_layer)
        return;
    const OrientationState drawn(m_layer->m_szOrientation);
    m_layer->ChangeOrientation(drawn, m_dib.GetOrientation(), m_zoom);
}

void CMorvane::LayerDraw(CDC* dc, int quality, CPoint origin, float zoom, bool print) {
    if (!m_layer || !dc)
        return;
    BindLayer();
    m_layer->SetDataset(m_data);
    m_layer->SetShownFrame(m_dib.GetCurrentFrame());
    if (print) {
        m_layer->EndTextEdit();
        m_layer->Unselect();
        m_layer->SetPrintRender();
    }
    m_layer->SetViewTransform(m_imageRect, origin.x, origin.y, zoom);
    // Measurement labels keep clear of the view's texts on screen, also in a drawing without them (a
    // creation's, around the object): the texts stay from the last whole drawing, and a label placed
    // otherwise there would be drawn over them, beside its place of the whole drawing.
    m_layer->SetKeepClear(!print && !m_playMode ? m_texts.PlacedBoxes(m_textLevel, dc, m_textDrawState)
                                                : std::vector<RECT>());
    m_layer->Draw(dc, quality);
    if (print) {
        m_layer->SetScreenRender();
        // The screen's transform again, for the hit tests that follow.
        m_layer->SetViewTransform(m_imageRect, m_origin.x, m_origin.y, m_zoom);
    }
}

CDrawManager* CMorvane::BindLayer() {
    if (m_layer)
        m_layer->SetOwner(m_control ? m_control->GetEngineWindow() : nullptr);
    return m_layer;
}

void CMorvane::LayerHalfResolution(BOOL on) {
    if (m_layer)
        m_layer->SetHalfResolution(on);
}

CCutLineRef* CMorvane::GetFirstCutLine() const {
    MorvaneModuleObjects* module = GetMorvaneModule();
    return module ? module->m_cutLines.GetFirstNode() : nullptr;
}

// The host hands the lines in the pixels of the full-size image; a half-size companion shows each of them
// as half a pixel, as the annotations are.
int CMorvane::CutLinesReduction() const {
    return m_data && m_data->m_reducedCompanion ? 2 : 1;
}

CutLineTurn CMorvane::CutLinesTurn() const {
    // The lines are in the stored image's pixels; the bitmap shows it turned by its orientation.
    const char* letters = m_dib.GetOrientation();
    const bool quarter = IsQuarterTurnedState(letters);
    const int reduction = CutLinesReduction();
    return CutLineTurn{letters, (quarter ? m_dib.GetHeight() : m_dib.GetWidth()) * reduction,
                       (quarter ? m_dib.GetWidth() : m_dib.GetHeight()) * reduction};
}

void CMorvane::DrawCutLines(CDC* dc) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!dc || !module || !m_control)
        return;
    const CString image = m_control->GetSopInstanceUID();
    // At the origin, where the image itself is drawn, so that a click finds the line where it shows; the
    // numbers keep clear of the view's texts drawn over them.
    const std::vector<RECT> texts =
        !m_playMode ? m_texts.PlacedBoxes(m_textLevel, dc, m_textDrawState) : std::vector<RECT>();
    module->m_cutLines.Draw(image, m_origin.x, m_origin.y, m_zoom / float(CutLinesReduction()), dc,
                            CutLinesTurn(), texts);
}

const CCutLineRef* CMorvane::HitCutLine(int x, int y, int* lineId) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module || !m_control)
        return nullptr;
    CSingleLock lock(&m_engineLock, TRUE);
    return module->m_cutLines.HitTest(m_control->GetSopInstanceUID(), m_origin.x, m_origin.y,
                                      m_zoom / float(CutLinesReduction()), x, y, lineId, CutLinesTurn());
}

void CMorvane::SelectCutLines(const char* seriesUID, const int* lineIds, int count, CDC* dc) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module || !m_control)
        return;
    CSingleLock lock(&m_engineLock, TRUE);
    module->m_cutLines.SelectLines(seriesUID, m_control->GetSopInstanceUID(), lineIds, count);
    DrawCutLines(dc);
}

AnnotationLayerTransforms* CMorvane::LayerTransforms() {
    return m_layer;
}

void CMorvane::StoreForgetView() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module || !m_control)
        return;
    CAnnotManager& store = module->m_annotManager;
    CSingleLock lock(&module->m_storeLock, TRUE);
    const BOOL print = m_control->IsPrintWindowMode();
    if (m_control->IsDependentMode()) {
        const CString series = m_control->GetSeriesUID();
        store.ResetSeriesOrientation(series, 1, print ? 1 : 0);
        store.ResetSeriesContrast(series, 1, print ? 1 : 0);
        store.ResetSeriesZoom(series);
        return;
    }
    const CString key = m_control->GetImageStateKey();
    CHistoric* record = store.Find(key);
    if (!record)
        return;
    static constexpr int kNoZoom[2] = {0, 0};
    store.SetOrientation(key, "LTRB", 0);
    store.SetContrast(key, m_cachedCentre, m_cachedWidth, m_presetIndex, 0, record->m_bContrast);
    store.SetZoom(key, kNoZoom);
}

void CMorvane::DeleteSelectedObject() {
    if (m_layer && m_layer->GetSelected())
        m_layer->RemoveObject(m_layer->GetSelected());
}

void CMorvane::DeleteArrowText() {
    if (m_layer && m_layer->GetSelected())
        m_layer->DeleteArrowText(m_layer->GetSelected());
}

void CMorvane::EditArrowText() {
    if (m_layer && m_layer->GetSelected())
        m_layer->EditArrowText(m_layer->GetSelected());
}
