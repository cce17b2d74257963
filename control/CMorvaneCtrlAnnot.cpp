// The mouse tools the host and the context menu choose, the annotation layer's commands, the overlay texts,
// and the stored annotation layers exchanged with the per-image state store.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "measure/CAnnotManager.h"
#include "measure/CDrawManager.h"
#include "measure/DrawObjKind.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/afxmt.h"
#include "tools/PartZoomDlg.h"

namespace {

using enum morvane::Command;

// The tool commands of the context menu and the annotation type each arms.
struct ToolCommand {
    UINT id;
    int annotType;
};
constexpr ToolCommand kToolCommands[] = {
    {kCmdToolText, 4},       {kCmdToolArrow, 6},         {kCmdToolLine, 1},     {kCmdToolRectangle, 2},
    {kCmdToolEllipse, 3},    {kCmdToolAngle, 8},         {kCmdToolFreehand, 5}, {kCmdToolLocalZoom, 10},
    {kCmdToolCobbAngle, 11}, {kCmdToolParallelLines, 12}};

ControlSharedState* AnnotShared() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    return module ? &module->m_shared : nullptr;
}

// The four fields of "name|study|series|instance", each cut to what the store keeps of it; a field the key
// lacks is empty, and the last one holds the rest of the key.
void SplitLayerKey(std::string_view key, std::string_view (&fields)[4]) {
    for (int i = 0; i < 4; ++i) {
        const std::size_t bar = i < 3 ? key.find('|') : std::string_view::npos;
        fields[i] = key.substr(0, std::min(bar, CMorvaneCtrl::kKeyFieldChars[i]));
        key = bar == std::string_view::npos ? std::string_view() : key.substr(bar + 1);
    }
}

} // namespace

// ---- tools and the selection rectangle

void CMorvaneCtrl::UndoLastAnnotate() {
    if (CDrawManager* layer = m_engine->BindLayer())
        layer->UndoLast();
}

void CMorvaneCtrl::SupAnnotation(BOOL) {
    if (m_state.m_imageLoaded)
        m_engine->ResetSelectionRect();
}

void CMorvaneCtrl::SetbSelect() {
    if (m_state.m_imageLoaded)
        m_engine->ArmSelectionRect();
}

void CMorvaneCtrl::CancelSelected() {
    if (!m_state.m_imageLoaded || !m_engine->ClearSelectionRect() || !m_hWnd)
        return;
    CClientDC dc(this);
    m_engine->DrawView(&dc);
}

SelectionRect CMorvaneCtrl::SelectedRectOnScreen() {
    SelectionRect result;
    CDrawManager* layer = m_engine->GetLayer();
    if (!layer)
        return result;
    CRect rect = layer->GetSelectRect();
    if (m_hWnd)
        ClientToScreen(&rect);
    result.left = rect.left;
    result.top = rect.top;
    result.right = rect.right;
    result.bottom = rect.bottom;
    return result;
}

VARIANT CMorvaneCtrl::GetSelectedRect() {
    const SelectionRect rect = SelectedRectOnScreen();
    // The four edges over the variant's first 16 bytes, read there by the host of the same process: the
    // variant has no type of its own and is never cleared.
    static_assert(sizeof rect == 16 && sizeof(VARIANT) >= sizeof rect);
    VARIANT value;
    std::memset(&value, 0, sizeof value);
    std::memcpy(&value, &rect, sizeof rect);
    return value;
}

// ---- overlay texts

void CMorvaneCtrl::SetHideShowText(LONG value) {
    if (m_state.m_printWindowMode) {
        m_engine->SetTextLevel(value);
        m_printOverlay = value ? TRUE : FALSE;
        return;
    }
    // 1 hides, 0 shows, whatever the host: the flag the mouse's overlay restore reads says the same as
    // the level, so a click or a drag never brings back texts the host hid, nor keeps hidden those it showed.
    m_engine->SetTextLevel(value ? 0 : 1);
    if (ControlSharedState* shared = AnnotShared())
        shared->m_textsHidden = value != 0;
}

bool CMorvaneCtrl::TextsHiddenByHost() const {
    if (m_state.m_printWindowMode)
        return !m_printOverlay;
    const ControlSharedState* shared = AnnotShared();
    return shared && shared->m_textsHidden;
}

BSTR CMorvaneCtrl::GetAnnotateLevel() {
    return CString(m_engine->GetAnnotateLevel()).AllocSysString();
}

void CMorvaneCtrl::SetAnnotateLevel(LPCSTR levels) {
    m_engine->SetAnnotateLevel(levels);
    m_engine->ApplyAnnotateLevel();
    Refresh();
}

// ---- the layer's upkeep

void CMorvaneCtrl::CloseTheEditCtrl() {
    if (CDrawManager* layer = m_engine->GetLayer())
        layer->EndTextEdit();
}

void CMorvaneCtrl::RefreshAnnot() {
    CDrawManager* layer = m_engine->GetLayer();
    if (!m_state.m_imageLoaded || !layer)
        return;
    for (CDrawObj* object : layer->GetObjects())
        object->RefreshMeasure();
}

BSTR CMorvaneCtrl::GetMessageCoxoGono() {
    if (const CDrawManager* layer = m_engine->GetLayer())
        m_lastGuidedPrompt = layer->m_strGuidedPrompt;
    return m_lastGuidedPrompt.AllocSysString();
}

LONG CMorvaneCtrl::GetDemarCoxoGono() {
    if (const CDrawManager* layer = m_engine->GetLayer())
        m_lastGuidedState = layer->m_nGuidedStatus;
    return m_lastGuidedState;
}

// ---- stored layers

void CMorvaneCtrl::LoadAllHistoAnn(LONGLONG layersAddress, LONG count) {
    const auto* layers = reinterpret_cast<CDrawManager* const*>(static_cast<intptr_t>(layersAddress));
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!layers || count <= 0 || !module)
        return;
    {
        CSingleLock lock(&module->m_storeLock, TRUE);
        for (LONG i = 0; i < count; ++i) {
            const CDrawManager* stored = layers[i];
            if (!stored)
                continue;
            std::unique_ptr<CDrawManager> copy =
                m_layerMaker ? m_layerMaker(this) : std::make_unique<CDrawManager>(this);
            copy->CopyFrom(stored);
            copy->SetOwner(this);
            const CString key = stored->m_strKey;
            std::string_view fields[4];
            SplitLayerKey(std::string_view(key.GetString(), static_cast<std::size_t>(key.GetLength())),
                          fields);
            if (CHistoric* record = module->m_annotManager.Find(key)) {
                if (m_state.m_printWindowMode && !m_winPrint3D)
                    break; // the copy goes with this scope
                record->m_pLayer = std::move(copy);
                continue;
            }
            static constexpr int kNoZoom[2] = {0, 0};
            const std::string seriesUid(fields[2]);
            module->m_annotManager.Add(std::move(copy), key, seriesUid.c_str(), CHistoric::kUnsetWindow,
                                       CHistoric::kUnsetWindow, -1, "LTRB", 0, kNoZoom);
        }
    }
    RebindEngineLayers();
}

LONGLONG CMorvaneCtrl::GetHistoAnn() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    return module ? reinterpret_cast<LONGLONG>(&module->m_annotManager) : 0;
}

void CMorvaneCtrl::UpdateHistoAnnot(LPCSTR key, SHORT stateLocked) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module || !key)
        return;
    {
        CSingleLock lock(&module->m_storeLock, TRUE);
        module->m_annotManager.RemoveUnlocked(key, stateLocked);
    }
    RebindEngineLayers();
}

void CMorvaneCtrl::RemoveAllHistoAnn() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module)
        return;
    {
        CSingleLock lock(&module->m_storeLock, TRUE);
        module->m_annotManager.RemoveAll();
    }
    RebindEngineLayers();
}

bool CMorvaneCtrl::IsHeldLayer(const CDrawManager* layer) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module || !layer)
        return false;
    // Compared by address only: a layer freed with its record is never read.
    CSingleLock lock(&module->m_storeLock, TRUE);
    for (CHistoric* record = module->m_annotManager.GetFirst(); record;
         record = module->m_annotManager.GetNext())
        if (record->m_pLayer.get() == layer)
            return true;
    return false;
}

void CMorvaneCtrl::RebindEngineLayers() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module)
        return;
    ControlSharedState* shared = AnnotShared();
    if (!shared)
        return;
    // Every live control, not the viewer table's: a control whose series was extended left the table.
    for (CMorvaneCtrl* ctrl : std::vector<CMorvaneCtrl*>(shared->m_controls)) {
        if (!ctrl->m_engine->GetLayer())
            continue;
        if (IsHeldLayer(ctrl->m_engine->GetLayer()))
            continue;
        CDrawManager* current = nullptr;
        {
            CSingleLock lock(&module->m_storeLock, TRUE);
            if (const CHistoric* own = module->m_annotManager.Find(ctrl->m_state.m_imageStateKey))
                current = own->m_pLayer.get();
        }
        // The engine's layer was freed with its record: it must not be drawn or hit again.
        ctrl->m_engine->ReplaceLayer(current);
    }
}

void CMorvaneCtrl::SetBaseAnnotKey(LPCSTR key) {
    if (ControlSharedState* shared = AnnotShared())
        shared->m_viewerMode = key && std::strcmp(key, kDiscViewerKey) == 0;
}

// ---- context menu commands

void CMorvaneCtrl::OnToolCommand(UINT id) {
    for (const ToolCommand& tool : kToolCommands) {
        if (tool.id != id)
            continue;
        const ControlSharedState* shared = AnnotShared();
        if (shared && shared->m_viewerMode) {
            if (m_engine->SetToolFromAnnotType(tool.annotType))
                Refresh();
        } else
            FireCheckBottonToolBar(static_cast<SHORT>(tool.annotType), SHORT(1));
        return;
    }
}

void CMorvaneCtrl::OnDeleteAnnotation() {
    if (!m_state.m_imageLoaded)
        return;
    m_engine->ResetSelectionRect();
    m_engine->SetSelectionArmed(FALSE);
}

void CMorvaneCtrl::OnDeleteObject() {
    CDrawManager* layer = m_engine->BindLayer();
    CDrawObj* selected = layer ? layer->GetSelected() : nullptr;
    if (!selected)
        return;
    if (PartZoomDlg* window = selected->m_nKind == KindLocalZoom ? LocalZoomWindowOf(selected) : nullptr)
        window->OnCloseButton();
    else if (selected->m_nKind == KindHorizontalRuler)
        FireSetRegletteHotizontal();
    else if (selected->m_nKind == KindVerticalRuler)
        FireSetRegletteVertical();
    // A host answering the event may have changed the image: the layer is asked again.
    m_engine->DeleteSelectedObject();
}

void CMorvaneCtrl::OnHideMeasure() {
    m_engine->BindLayer();
    m_engine->DeleteArrowText();
}

void CMorvaneCtrl::OnShowMeasure() {
    m_engine->BindLayer();
    m_engine->EditArrowText();
}

void CMorvaneCtrl::OnVolume3D() {
    if (!m_engine->GetDataset())
        return;
    const CString modality = GetModality();
    if (modality.IsEmpty())
        return;
    if (modality == "CT" || modality == "MR" || modality == "PT")
        FireStart3D(m_state.m_seriesUid);
    else
        MessageBoxA(m_hWnd, gLangFile.GetText("MsgZT_LocalData_JustForCTMR"),
                    gLangFile.GetText("MsgMorvaneCtrl_KX_Morvane"), MB_OK);
}
