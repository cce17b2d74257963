// The per-image state of the shown image: its key, its record in the module's store (window, zoom counters,
// orientation, pan, annotation layer), restored when the image comes back and made when it is new.
//
// Events are never fired while the store's lock is held: a host's handler may call into any control, on
// this thread or through another one, and either would otherwise wait on the lock we hold.
#include <cstring>
#include <memory>
#include <string>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "dicomlib/CAutoContrast.h"
#include "measure/CAnnotManager.h"
#include "measure/CDrawManager.h"
#include "tools/ViewerTable.h"

namespace {

constexpr int kNoWindow = CHistoric::kUnsetWindow;

// The view values of one image as the store gives them.
struct StoredView {
    int centre = kNoWindow;
    int width = kNoWindow;
    int preset = -1;
    char orientation[5] = "LTRB";
    int zoom[2] = {0, 0};

    bool HasWindow() const { return centre != kNoWindow || width != kNoWindow; }
    void SetOrientation(const char* text) {
        if (text && std::strlen(text) == 4)
            std::memcpy(orientation, text, 5);
    }
};

// The window of the first automatic preset matching the dataset, over the view's unset window.
void ApplyAutoPreset(const MorvaneModuleObjects& module, DcmData* data, StoredView& view) {
    if (view.HasWindow() || module.m_autoPresets.empty())
        return;
    CAutoContrastList presets;
    for (const auto& preset : module.m_autoPresets)
        presets.push_back(preset.get());
    int centre = 0, width = 0;
    if (FindAutoContrast(presets, data, &centre, &width)) {
        view.centre = centre;
        view.width = width;
    }
}

void ReadRecordView(const CHistoric& record, StoredView& view) {
    view.centre = record.m_nWindowCentre;
    view.width = record.m_nWindowWidth;
    view.preset = record.m_nPreset;
    view.SetOrientation(record.m_szOrientation);
    view.zoom[0] = record.m_nZoom[0];
    view.zoom[1] = record.m_nZoom[1];
}

void ReadImageView(CAnnotManager& store, const char* key, StoredView& view) {
    store.GetContrast(key, view.centre, view.width, view.preset);
    view.SetOrientation(store.GetOrientation(key));
    store.GetZoom(key, view.zoom);
}

void ReadSeriesView(CAnnotManager& store, const char* series, int printKind, StoredView& view) {
    int contrast = 0;
    store.GetSeriesContrast(view.centre, view.width, series, contrast, view.preset, printKind);
    view.SetOrientation(store.GetSeriesOrientation(series, printKind));
    store.GetSeriesZoom(series, view.zoom, printKind);
}

// The values of `from` over `view` where `from` has them.
void TakeSetValues(const StoredView& from, StoredView& view) {
    if (from.HasWindow()) {
        view.centre = from.centre;
        view.width = from.width;
        view.preset = from.preset;
    }
    if (std::strcmp(from.orientation, "LTRB") != 0)
        view.SetOrientation(from.orientation);
    if (from.zoom[0] || from.zoom[1]) {
        view.zoom[0] = from.zoom[0];
        view.zoom[1] = from.zoom[1];
    }
}

bool AllUnset(const StoredView& view) {
    return !view.HasWindow() && std::strcmp(view.orientation, "LTRB") == 0 && !view.zoom[0] && !view.zoom[1];
}

// The engine takes the view: the bitmap unturned with the view's orientation pending, the window (its own
// when none is stored) and the zoom counters.
void TakeView(CMorvane& e, const StoredView& view) {
    static_assert(kNoWindow == CMorvane::kNoWindow, "the store and the engine mark an unset window alike");
    e.TakeStoredView(view.orientation, view.centre, view.width, view.preset, view.zoom[0], view.zoom[1]);
}

} // namespace

CString BuildImageStateKey(const CDicomObject& identity, const ControlState& state, long containerValue) {
    std::string name = identity.m_PatientName.GetString();
    if (!name.empty() && name.back() == ' ')
        name.pop_back();
    std::string key = name + "|" + identity.m_StudyUID.GetString() + "|" + identity.m_SeriesUID.GetString() +
                      "|" + identity.m_InstanceUID.GetString();
    const char* prefix = state.m_printWindowMode ? "WINPRINT"
                         : state.m_addImageMode  ? "ADDIMG"
                         : state.m_stitchingMode ? "STITCHING"
                                                 : nullptr;
    if (prefix)
        key = std::string(prefix) + "|" + std::to_string(containerValue) + "|" +
              std::to_string(state.m_index) + "|" + key;
    if (key.size() > ControlState::kKeyChars - 1u)
        key.resize(ControlState::kKeyChars - 1u);
    return CString(key.c_str());
}

BOOL CMorvaneCtrl::IsShownElsewhere(const char* sopUid, short index) const {
    if (!sopUid || !*sopUid)
        return FALSE;
    for (ViewerWindow* window : GetViewerTable().Snapshot()) {
        if (!window)
            break;
        const auto* other = dynamic_cast<const CMorvaneCtrl*>(window);
        if (!other || other->m_state.m_index == index || !other->m_state.m_imageLoaded)
            continue;
        if (other->m_engine->IsPinned() && std::strcmp(other->m_state.m_sopUid, sopUid) == 0)
            return TRUE;
    }
    return FALSE;
}

std::unique_ptr<CDrawManager> CMorvaneCtrl::NewLayer() {
    auto layer = std::make_unique<CDrawManager>(this);
    if (m_engine->GetDataset() && m_engine->GetDataset()->m_reducedCompanion)
        layer->SetHalfResolution(TRUE);
    return layer;
}

void CMorvaneCtrl::AttachImageState(const CDicomObject& identity) {
    // The windows belong to the layer that goes; the new layer's local zooms get theirs at the refresh.
    CloseAllLocalZoomWindows();
    // An image without a full identity has no record, and never the previous image's annotations.
    if (!identity.IsComplete(3)) {
        m_engine->SetLayer(nullptr);
        return;
    }
    FireSetCurrentPageNbr();
    MorvaneModuleObjects* module = GetMorvaneModule();
    const CString key =
        BuildImageStateKey(identity, m_state, module ? module->m_shared.m_containerValue.load() : 0);
    CopyBounded(m_state.m_imageStateKey, sizeof m_state.m_imageStateKey, key);
    if (!module)
        return;
    CAnnotManager& store = module->m_annotManager;
    ControlSharedState& shared = module->m_shared;
    CMorvane& e = *m_engine;
    const bool print = m_state.m_printWindowMode;
    // A new image's record starts from the series' view, after the host has handed its presets: the event
    // fires before the store decides, with its lock free. Only the store's answer below is the decision.
    bool known = false;
    {
        CSingleLock lock(&module->m_storeLock, TRUE);
        known = store.Find(key) != nullptr;
    }
    const bool presetsAsked = !known && module->m_autoPresets.empty();
    if (presetsAsked)
        FireSetAutoContrastListe();
    StoredView view;
    {
        CSingleLock lock(&module->m_storeLock, TRUE);
        // A new image: an empty layer, named after the image, filled from the unprefixed record of a print
        // cell.
        auto newRecord = [&](CHistoric& record) {
            std::unique_ptr<CDrawManager> layer = NewLayer();
            if (print) {
                if (const char* plain = SkipKeyPrefix(key); CHistoric* source = store.Find(plain)) {
                    if (source->m_pLayer)
                        layer->CopyFrom(source->m_pLayer.get());
                }
                layer->ResetRenderMode();
            }
            CreateImageState(identity, record);
            return layer;
        };
        bool created = false;
        CDrawManager* attached = store.AttachOrCreate(key, identity.m_SeriesUID, newRecord, &created);
        CHistoric* record = store.Find(key);
        if (created) {
            e.SetLayer(attached);
            ReadImageView(store, key, view);
        } else if (!record) {
            // The store refused the key: the new image's view without a record, and no layer.
            CHistoric unkept;
            CreateImageState(identity, unkept);
            e.SetLayer(nullptr);
            ReadRecordView(unkept, view);
        } else {
            if (print) {
                // A print cell draws on a layer of its own, a copy of the record's; the record goes back in
                // at the head with it, its own layer freed by the store.
                std::unique_ptr<CDrawManager> layer = NewLayer();
                if (record->m_pLayer)
                    layer->CopyFrom(record->m_pLayer.get());
                layer->ResetRenderMode();
                const std::string series = record->m_szSeriesUid.c_str();
                const std::string orientation = record->m_szOrientation;
                const int centre = record->m_nWindowCentre, width = record->m_nWindowWidth;
                const int preset = record->m_nPreset, contrast = record->m_bContrast;
                const int zoom[2] = {record->m_nZoom[0], record->m_nZoom[1]};
                store.Remove(key);
                record = store.Add(std::move(layer), key, series.c_str(), centre, width, preset,
                                   orientation.c_str(), contrast, zoom);
                e.SetLayer(record ? record->m_pLayer.get() : nullptr);
            } else if (IsShownElsewhere(identity.m_InstanceUID, m_state.m_index)) {
                // Pinned in another control: that control edits the image's annotations.
                e.SetLayer(nullptr);
            } else {
                e.SetLayer(attached);
                if (CDrawManager* layer = e.GetLayer()) {
                    layer->SetHalfResolution(e.GetDataset() && e.GetDataset()->m_reducedCompanion ? TRUE : FALSE);
                    layer->Unselect();
                }
            }
            if (!print)
                RestoreImagePan(store, key, shared);
            if (!IsDependentMode() || identity.IsCR() || print)
                ReadImageView(store, key, view);
            else
                ReadSeriesView(store, identity.m_SeriesUID, print ? 1 : 0, view);
        }
    }
    // The host hands its presets in answer to this event; it runs with the lock released.
    if (!presetsAsked && !view.HasWindow() && module->m_autoPresets.empty())
        FireSetAutoContrastListe();
    ApplyAutoPreset(*module, e.GetDataset(), view);
    {
        CSingleLock lock(&module->m_storeLock, TRUE);
        if (CHistoric* record = store.Find(key)) {
            record->m_nWindowCentre = view.centre;
            record->m_nWindowWidth = view.width;
            record->m_nPreset = view.preset;
            record->SetOrientation(view.orientation);
            record->m_nZoom[0] = view.zoom[0];
            record->m_nZoom[1] = view.zoom[1];
        }
    }
    TakeView(*m_engine, view);
}

void CMorvaneCtrl::RestoreImagePan(CAnnotManager& store, const char* key, ControlSharedState& shared) {
    if (IsDependentMode()) {
        shared.m_panStored = false;
        return;
    }
    // The store keeps the pan, the shift from the fitted place, not the corner: the fit that follows the
    // attach keeps it, at whatever size the viewport now has.
    int x = 0, y = 0;
    if (shared.m_panStored && store.GetPan(key, x, y))
        m_engine->SetPan(CPoint(x, y));
}

void CMorvaneCtrl::CreateImageState(const CDicomObject& identity, CHistoric& record) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module)
        return;
    CAnnotManager& store = module->m_annotManager;
    const CString key = m_state.m_imageStateKey;
    const bool print = m_state.m_printWindowMode;
    const char* plain = print ? SkipKeyPrefix(key) : nullptr;
    StoredView view;
    ReadSeriesView(store, identity.m_SeriesUID, print ? 1 : 0, view);
    if (plain) {
        StoredView own;
        if (store.Find(plain))
            ReadImageView(store, plain, own);
        auto& printed = module->m_printWindowSeries;
        bool listed = false;
        for (const CString& uid : printed)
            listed = listed || uid.CompareNoCase(identity.m_SeriesUID) == 0;
        if (!module->m_shared.m_printDependence || !listed)
            TakeSetValues(own, view);
        else if (AllUnset(view))
            view = own;
        if (module->m_shared.m_printDependence && !listed)
            printed.push_back(identity.m_SeriesUID);
    }
    record.m_nWindowCentre = view.centre;
    record.m_nWindowWidth = view.width;
    record.m_nPreset = view.preset;
    record.SetOrientation(view.orientation);
    record.m_bContrast = 1;
    record.m_nZoom[0] = view.zoom[0];
    record.m_nZoom[1] = view.zoom[1];
}
