// The context menu of a viewport: menu 189 loaded, translated and pruned for the case at hand, its "Series"
// and "Examen" submenus built from the host's patient history, shown at the click and its command sent back
// to the control; the print and series members the menu reads.
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/DataConnect.h"
#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DrawObjKind.h"
#include "pixels/PixelState.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMenu.h"
#include "tools/ViewerTable.h"

namespace {

using enum morvane::Command;

constexpr int kImageMenu = 0;
constexpr int kObjectMenu = 1;
// Language texts are replaced only when the table has the key: a missing language file must not turn every
// caption into the table's "not found" text.
constexpr const char* kMissingText = "Language File not found or not loaded";

struct Caption {
    UINT id;
    const char* key;
};
// Popup 0 by command id, its submenus by the first command they hold.
constexpr Caption kImageCaptions[] = {
    {kCmdLoadImageForPrint, "Msgkx_load_4_print"},
    {kCmdAddImage, "Msgkx_add_Img"},
    {kCmdTopologicalView, "Msgkx_topo_order"},
    {kCmdZoomOut, "Msgkx_out"},
    {kCmdZoomIn, "Msgkx_in"},
    {kCmdUndoZoom, "TipZandrel_imgToolBar_undoZoom"},
    {kCmdMirrorHorizontal, "Msgkx_flip_Horiz"},
    {kCmdMirrorVertical, "Msgkx_flip_vertical"},
    {kCmdRotateLeft, "Msgkx_Rotation_90L"},
    {kCmdRotateRight, "Msgkx_Rotation_90R"},
    {kCmdInvertImage, "Msgkx_negatif"},
    {kCmdLaunchPlayer, "Msgkx_play"},
    {kCmdCreateVideo, "Msgkx_creat_video"},
    {kCmdToolText, "Msgkx_creat_text"},
    {kCmdToolArrow, "Msgkx_Arrow"},
    {kCmdToolLine, "Msgkx_Line"},
    {kCmdToolRectangle, "Msgkx_Rectangle"},
    {kCmdToolEllipse, "Msgkx_ellipse"},
    {kCmdToolAngle, "Msgkx_angle"},
    {kCmdToolFreehand, "Msgkx_free_form"},
    {kCmdToolLocalZoom, "Msgkx_local_zoom"},
    {kCmdToolCobbAngle, "Msgkx_open_angle"},
    {kCmdToolParallelLines, "Msgkx_dist_parallel"},
    {kCmdDeleteAnnotation, "Msgkx_delete_annot"},
    {kCmdReferenceImage, "Msgkx_img_ref"},
    {kCmdExportJpeg, "Msgkx_Export_jpg"},
    {kCmdLoupe, "Msgkx_loupe"},
    {kCmdDeletePrintImage, "Msgkx_Delete_img"},
    {kCmdRemoveShutter, "Msgkx_Cancel_Shutter"},
    {kCmdAbout, "Msgkx_About"},
    {kCmdShiftImages, "Msgkx_Shift_images"},
    {kCmdScale100, "Msgkx_100_real_size"},
    {kCmdScaleAuto, "Msgkx_ajust_auto"},
    {kCmdPrintInvert, "Msgkx_negatif"},
    {kCmdExtendSeries, "Msgkx_expand_serie"},
    {kCmdDicomInfo, "Msgkx_img_dicom_info"},
    {kCmdVolume3D, "Msgkx_volum_3D"},
    {kCmdRulerVertical, "Msgkx_Vertical"},
    {kCmdRulerHorizontal, "Msgkx_Horizontal"},
    {kCmdCut, "Msgkx_cut"},
    {kCmdCopy, "Msgkx_copy"},
    {kCmdPaste, "Msgkx_paste"},
};
constexpr Caption kImagePopupCaptions[] = {
    {kCmdZoomOut, "Msgkx_Zoom"},         {kCmdMirrorHorizontal, "Msgkx_Mirror"},
    {kCmdRotateLeft, "Msgkx_Rotation"},  {kCmdToolText, "Msgkx_creat_annot"},
    {kCmdScale400, "Msgkx_scale_print"}, {kCmdRulerVertical, "Msgkx_show_rule"},
};
constexpr Caption kObjectCaptions[] = {
    {kCmdDeleteObject, "Msgkx_Remove"},       {kCmdApplyShutter, "Msgkx_applay_shuter"},
    {kCmdChooseColour, "Msgkx_choose_color"}, {kCmdEditText, "Msgkx_edit_text"},
    {kCmdHideMeasure, "Msgkx_hide_measure"},  {kCmdShowMeasure, "Msgkx_show_measure"},
    {kCmdCopyRegion, "Msgkx_copy"},           {kCmdCalibrate, "Msgkx_Calibrer"},
};

// The language text of the key; null when the table lacks it.
const char* LanguageText(const char* key) {
    const CString& text = gLangFile.GetText(key);
    return text == kMissingText ? nullptr : static_cast<const char*>(text);
}

void DeleteId(HMENU menu, UINT id) {
    ::DeleteMenu(menu, id, MF_BYCOMMAND);
}
void DeletePos(HMENU menu, int position) {
    ::DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
}
void DeleteIds(HMENU menu, std::initializer_list<UINT> ids) {
    for (UINT id : ids)
        DeleteId(menu, id);
}
void DeletePositions(HMENU menu, std::initializer_list<int> positions) {
    for (int position : positions)
        DeletePos(menu, position);
}
// What names an item: its command, the first command of a submenu, 0 for a separator.
UINT ItemKey(HMENU menu, int position) {
    if (HMENU sub = ::GetSubMenu(menu, position))
        return ::GetMenuItemID(sub, 0);
    return ::GetMenuItemID(menu, position);
}
// The position of the item of that key; -1 when the menu lacks it.
int PositionOf(HMENU menu, UINT key) {
    const int count = ::GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position)
        if (ItemKey(menu, position) == key)
            return position;
    return -1;
}
// The separator just before the item of that key.
bool IsSeparatorBefore(HMENU menu, int position, UINT key) {
    return ItemKey(menu, position) == 0 && ItemKey(menu, position + 1) == key;
}
void DeleteSeparatorBefore(HMENU menu, UINT key) {
    if (const int position = PositionOf(menu, key);
        position > 0 && IsSeparatorBefore(menu, position - 1, key))
        DeletePos(menu, position - 1);
}
void DeleteSeparatorAfter(HMENU menu, UINT key) {
    if (const int position = PositionOf(menu, key);
        position >= 0 && ItemKey(menu, position + 1) == 0 && position + 1 < ::GetMenuItemCount(menu))
        DeletePos(menu, position + 1);
}
// The submenu holding the command first; null for none.
HMENU PopupHolding(HMENU menu, UINT key) {
    const int position = PositionOf(menu, key);
    return position >= 0 ? ::GetSubMenu(menu, position) : nullptr;
}
void DeleteKey(HMENU menu, UINT key) {
    if (const int position = PositionOf(menu, key); position >= 0)
        DeletePos(menu, position);
}
// Deletes positions from `from` down to 0, keeping those for which keep(position) is true.
template <class Keep> void DeleteDownTo0(HMENU menu, int from, Keep keep) {
    for (int position = from; position >= 0; --position)
        if (!keep(position))
            DeletePos(menu, position);
}

// The "Series" submenu lists the series of the control's study, "Examen" every study and its series.
void FillSeriesPopups(HMENU imageMenu, const std::vector<HistoryStudy>& history, const char* studyUid) {
    HMENU series = PopupHolding(imageMenu, kCmdSeriesPlaceholder);
    HMENU studies = PopupHolding(imageMenu, kCmdStudyPlaceholder);
    if (series) {
        std::size_t n = 0;
        for (const HistoryStudy& study : history) {
            if (!studyUid || study.uid != studyUid)
                continue;
            for (const HistorySeries& s : study.series) {
                const UINT id = seriesmenu::SeriesCommand(n);
                if (id == 0)
                    break;
                CString text;
                text.Format("N\xB0 %s - %s", static_cast<const char*>(s.number),
                            static_cast<const char*>(s.text));
                ::AppendMenuA(series, MF_STRING, id, text);
                ++n;
            }
        }
        DeleteId(series, kCmdSeriesPlaceholder);
    }
    if (studies) {
        UINT id = seriesmenu::kStudyFirst;
        for (const HistoryStudy& study : history) {
            if (id > seriesmenu::kStudyLast)
                break;
            CString text;
            text.Format("Exm :%s .le %s , %s", static_cast<const char*>(study.label),
                        static_cast<const char*>(study.date), static_cast<const char*>(study.time));
            ::AppendMenuA(studies, MF_STRING, id++, text);
            for (const HistorySeries& s : study.series) {
                if (id > seriesmenu::kStudyLast)
                    break;
                text.Format("      Se N\xB0 %s - %s", static_cast<const char*>(s.number),
                            static_cast<const char*>(s.text));
                ::AppendMenuA(studies, MF_STRING, id++, text);
            }
        }
        DeleteId(studies, kCmdStudyPlaceholder);
    }
}

// In the disc viewer no one hears the calibration, the series extension or the reference image, and no
// history fills the series and study submenus: they are greyed where they stand, so deletions by position
// still take the items meant.
void GreyWhatTheDiscViewerDoesNotHear(HMENU image, HMENU object) {
    for (UINT id : {kCmdExtendSeries, kCmdReferenceImage})
        ::EnableMenuItem(image, id, MF_BYCOMMAND | MF_GRAYED);
    for (UINT placeholder : {kCmdSeriesPlaceholder, kCmdStudyPlaceholder})
        if (const int position = PositionOf(image, placeholder); position >= 0)
            ::EnableMenuItem(image, static_cast<UINT>(position), MF_BYPOSITION | MF_GRAYED);
    ::EnableMenuItem(object, kCmdCalibrate, MF_BYCOMMAND | MF_GRAYED);
}

// The popup-1 steps for a selected object: what its kind offers, as the kinds' table says.
void PruneObjectMenu(HMENU menu, const ContextMenuCase& c) {
    const DrawObjKind k = *c.selectedKind;
    const DrawObjKindTraits* row = TraitsOf(k);
    const bool shutterAllowed = ShutterOf(k, c.selectedIsCircle) != KindShutter::None && !c.rgbImage;
    DeleteId(menu, c.measureShown ? kCmdShowMeasure : kCmdHideMeasure);
    switch (MeasureItemsOf(k, c.selectedHasOwner)) {
    case KindMeasureItems::None:
    case KindMeasureItems::AsLabel:
        DeleteIds(menu, {kCmdHideMeasure, kCmdShowMeasure});
        break;
    case KindMeasureItems::ShowOnly:
        DeleteId(menu, kCmdHideMeasure);
        break;
    case KindMeasureItems::HideAndShow:
        break;
    }
    if (!row || !row->copiesRegion)
        DeleteId(menu, kCmdCopyRegion);
    DeleteIds(menu, {kCmdChooseColour, kCmdEditText});
    if (!shutterAllowed || c.discViewer || c.printWindow) {
        // The separator after "Supprimer" goes; the shutter item too, with its own, when it is not offered.
        if (!shutterAllowed) {
            DeleteSeparatorAfter(menu, kCmdApplyShutter);
            DeleteId(menu, kCmdApplyShutter);
        }
        DeleteSeparatorAfter(menu, kCmdDeleteObject);
    } else {
        DeleteSeparatorAfter(menu, kCmdApplyShutter);
    }
    if (!row || !row->calibrates)
        DeleteId(menu, kCmdCalibrate);
}

// The print-scale item of the percentage; 0 for a percentage the menu does not offer.
UINT ScaleCommand(int percent) {
    constexpr std::pair<int, UINT> kScales[] = {{400, kCmdScale400}, {200, kCmdScale200}, {150, kCmdScale150},
                                                {100, kCmdScale100}, {80, kCmdScale80},   {60, kCmdScale60},
                                                {50, kCmdScale50},   {40, kCmdScale40},   {20, kCmdScale20},
                                                {10, kCmdScale10},   {0, kCmdScaleAuto}};
    for (const auto& [scale, id] : kScales)
        if (scale == percent)
            return id;
    return 0;
}

// The popup-0 steps for an image without a selected object.
void PruneImageMenu(HMENU menu, const ContextMenuCase& c) {
    const bool scaleOffered = c.hasPrintPercent && !c.printWindows;
    const bool otherMode = !c.printWindow && !c.addImage && !c.stitching;
    if (c.printWindow) {
        // Before the 3D volume: the annotations, the print page's own items and the DICOM information.
        DeleteDownTo0(menu, PositionOf(menu, kCmdVolume3D), [&](int p) {
            const UINT key = ItemKey(menu, p);
            return key == kCmdToolText || key == kCmdDeletePrintImage || key == kCmdPrintInvert ||
                   key == kCmdDicomInfo || (key == kCmdRemoveShutter && c.hasShutter) ||
                   (key == kCmdScale400 && scaleOffered) || IsSeparatorBefore(menu, p, kCmdDicomInfo);
        });
    } else if (c.addImage || c.stitching) {
        // Up to the ruler: the zoom, the mirrors, the turns and the inversion.
        DeleteDownTo0(menu, PositionOf(menu, kCmdRulerVertical), [menu](int p) {
            const UINT key = ItemKey(menu, p);
            return key == kCmdZoomOut || key == kCmdUndoZoom || key == kCmdMirrorHorizontal ||
                   key == kCmdRotateLeft || key == kCmdInvertImage;
        });
    }
    if (c.printWindow && scaleOffered)
        if (HMENU scale = PopupHolding(menu, kCmdScale400); scale && ScaleCommand(c.printPercent) != 0)
            ::CheckMenuItem(scale, ScaleCommand(c.printPercent), MF_BYCOMMAND | MF_CHECKED);
    if (otherMode && c.booklet) {
        DeleteDownTo0(menu, ::GetMenuItemCount(menu) - 1,
                      [menu](int p) { return ItemKey(menu, p) == kCmdDeletePrintImage; });
        return;
    }
    if (otherMode) {
        DeleteKey(menu, kCmdScale400);
        DeleteSeparatorBefore(menu, kCmdAbout);
        DeleteIds(menu,
                  {kCmdShiftImages, kCmdAbout, kCmdDeletePrintImage, kCmdDeleteAnnotation, kCmdPrintInvert});
        DeleteId(menu, c.printLayoutVisible ? kCmdAddImage : kCmdLoadImageForPrint);
        // The ruler and the 3D volume never; ModeApp 1 takes the series extension too.
        DeleteKey(menu, kCmdRulerVertical);
        DeleteId(menu, kCmdVolume3D);
        if (c.appMode == 1) {
            DeleteSeparatorBefore(menu, kCmdExtendSeries);
            DeleteId(menu, kCmdExtendSeries);
        }
        if (c.printLayoutVisible)
            DeleteSeparatorBefore(menu, kCmdCut);
        // The disc viewer loads nothing for print and adds no image, and creates no annotation from here.
        if (c.discViewer) {
            DeleteIds(menu, {kCmdLoadImageForPrint, kCmdAddImage});
            DeleteSeparatorAfter(menu, kCmdTopologicalView);
            DeleteKey(menu, kCmdToolText);
            if (c.appMode == 1)
                DeleteSeparatorAfter(menu, kCmdDicomInfo);
            else
                DeleteSeparatorBefore(menu, kCmdDicomInfo);
        }
    } else if (c.discViewer) {
        // In the print window and the image addition the disc viewer's deletions land by position on what
        // the mode's own steps left (ModeApp and the print layout find nothing more to take there).
        DeletePositions(menu, {0, 1, 11, 18});
    }
    // The positions of the other modes are those of a menu that still holds "Annuler Shutter": taking it out
    // first would shift them onto other items.
    if (!c.hasShutter)
        DeleteId(menu, kCmdRemoveShutter);
    DeleteId(menu, kCmdTopologicalView);
    if (c.modeExecution == 0)
        DeleteId(menu, kCmdAddImage);
    if (!c.printWindow)
        DeleteIds(menu, {kCmdCut, kCmdCopy, kCmdPaste});
    else if (c.nothingToPaste)
        DeleteId(menu, kCmdPaste);
    CMorvaneCtrl::RemoveDoubleSeparators(CMenu::FromHandle(menu));
}

// The studies of the module's history list.
std::vector<HistoryStudy> ModuleHistory() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    return module ? ParsePatientHistory(module->m_patientHistory) : std::vector<HistoryStudy>();
}

} // namespace

// ---- the patient history list

std::vector<HistoryStudy> ParsePatientHistory(const std::vector<CString>& list) {
    std::vector<HistoryStudy> studies;
    const std::size_t n = list.size();
    std::size_t i = 0;
    while (i < n) {
        if (list[i] == "#") {
            ++i;
            continue;
        }
        if (n - i < 5 || list[i + 4] != "|")
            break;
        HistoryStudy study{list[i], list[i + 1], list[i + 2], list[i + 3], {}};
        i += 5;
        while (i < n && list[i] != "#") {
            if (n - i < 4 || list[i + 1] == "#" || list[i + 2] == "#" || list[i + 3] == "#")
                break;
            study.series.push_back({list[i], list[i + 1], list[i + 2], list[i + 3]});
            i += 4;
        }
        studies.push_back(std::move(study));
        // A series cut short: the walk ends with the studies read so far.
        if (i < n && list[i] != "#")
            break;
    }
    return studies;
}

UINT seriesmenu::SeriesCommand(std::size_t k) {
    constexpr std::size_t kFirstRun = kSeriesLast - kSeriesFirst + 1;
    if (k < kFirstRun)
        return kSeriesFirst + static_cast<UINT>(k);
    if (k < kMaxSeries)
        return kSeriesMoreFirst + static_cast<UINT>(k - kFirstRun);
    return 0;
}

int seriesmenu::SeriesOfCommand(UINT id) {
    if (id >= kSeriesFirst && id <= kSeriesLast)
        return static_cast<int>(id - kSeriesFirst);
    if (id >= kSeriesMoreFirst && id <= kSeriesMoreLast)
        return static_cast<int>(id - kSeriesMoreFirst + (kSeriesLast - kSeriesFirst + 1));
    return -1;
}

// ---- building the menu

void CMorvaneCtrl::TranslateContextMenu(CMenu& menu, int popup) {
    HMENU sub = ::GetSubMenu(menu.m_hMenu, popup);
    if (!sub)
        return;
    const auto setCaption = [](HMENU m, UINT id, const char* key) {
        if (const char* text = LanguageText(key); text && ::GetMenuState(m, id, MF_BYCOMMAND) != UINT(-1)) {
            const UINT state = ::GetMenuState(m, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
            ::ModifyMenuA(m, id, MF_BYCOMMAND | MF_STRING | state, id, text);
        }
    };
    if (popup == kObjectMenu) {
        for (const Caption& c : kObjectCaptions)
            setCaption(sub, c.id, c.key);
        return;
    }
    for (const Caption& c : kImageCaptions)
        setCaption(sub, c.id, c.key);
    for (const Caption& c : kImagePopupCaptions) {
        const int position = PositionOf(sub, c.id);
        HMENU inner = position >= 0 ? ::GetSubMenu(sub, position) : nullptr;
        if (const char* text = LanguageText(c.key); text && inner)
            ::ModifyMenuA(sub, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP,
                          reinterpret_cast<UINT_PTR>(inner), text);
    }
}

void CMorvaneCtrl::RemoveDoubleSeparators(CMenu* popup) {
    if (!popup)
        return;
    // A submenu's state holds its item count in the high byte, which can look like MF_SEPARATOR.
    const auto separator = [popup](int position) {
        const UINT state = popup->GetMenuState(static_cast<UINT>(position), MF_BYPOSITION);
        return state != UINT(-1) && !(state & MF_POPUP) && (state & MF_SEPARATOR);
    };
    for (int position = popup->GetMenuItemCount() - 2; position >= 0; --position)
        if (separator(position) && separator(position + 1))
            popup->DeleteMenu(static_cast<UINT>(position), MF_BYPOSITION);
}

int CMorvaneCtrl::BuildContextMenu(const ContextMenuCase& c, CMenu& menu,
                                   const std::vector<HistoryStudy>& history, const char* studyUid) {
    if (!menu.Attach(::LoadMenuA(MorvaneResourceHandle(), MAKEINTRESOURCE(IDR_MORVANE_CONTEXT))))
        return -1;
    HMENU image = ::GetSubMenu(menu.m_hMenu, kImageMenu);
    HMENU object = ::GetSubMenu(menu.m_hMenu, kObjectMenu);
    if (!image || !object)
        return -1;
    if (c.discViewer)
        GreyWhatTheDiscViewerDoesNotHear(image, object);
    if (!c.imageShown) {
        if (c.printWindow) {
            TranslateContextMenu(menu, kImageMenu);
            // The submenus are filled here too: their placeholders are not items a person can use.
            FillSeriesPopups(image, history, studyUid);
            // Before the clipboard's items only the shift of the images stays.
            DeleteDownTo0(image, PositionOf(image, kCmdCut) - 1,
                          [image](int p) { return ItemKey(image, p) == kCmdShiftImages; });
            DeleteIds(image, {kCmdCut, kCmdCopy});
            if (c.nothingToPaste)
                DeleteId(image, kCmdPaste);
            RemoveDoubleSeparators(CMenu::FromHandle(image));
        } else {
            FillSeriesPopups(image, history, studyUid);
            // Every item before the two history submenus, the menu's last.
            DeleteDownTo0(image, ::GetMenuItemCount(image) - 3, [](int) { return false; });
        }
        return kImageMenu;
    }
    TranslateContextMenu(menu, kImageMenu);
    TranslateContextMenu(menu, kObjectMenu);
    FillSeriesPopups(image, history, studyUid);
    if (c.selectedKind) {
        PruneObjectMenu(object, c);
        RemoveDoubleSeparators(CMenu::FromHandle(object));
        return kObjectMenu;
    }
    PruneImageMenu(image, c);
    return kImageMenu;
}

ContextMenuCase CMorvaneCtrl::GetContextMenuCase() const {
    ContextMenuCase c;
    const MorvaneModuleObjects* module = GetMorvaneModule();
    c.imageShown = m_state.m_imageLoaded;
    c.printWindow = m_state.m_printWindowMode;
    c.addImage = m_state.m_addImageMode;
    c.stitching = m_state.m_stitchingMode;
    c.discViewer = IsViewerMode() != FALSE;
    c.booklet = m_state.m_livret;
    c.printWindows = m_state.m_printWindows;
    if (module) {
        c.nothingToPaste = module->m_printLayout.m_nothingToPaste != 0;
        c.appMode = module->m_shared.m_appMode;
    }
    c.modeExecution = GetModeExecution();
    // The print layout is another program; on this system only a window of this process can bear its title.
    const HWND layout = ::FindWindowA(nullptr, gLangFile.GetText("Msgkx_planche"));
    c.printLayoutVisible = layout && ::IsWindowVisible(layout);
    if (m_dataset)
        c.hasShutter = PixelsOf(*m_dataset).GetShutterKind() != 0;
    if (const DcmData* frames = m_loader.GetDataset())
        c.rgbImage = frames->GetPhotometricCode() == PHOTOMETRIC_RGB;
    c.hasPrintPercent = m_engine->IsZoomFromPrintPercent() != FALSE;
    c.printPercent = m_engine->GetPrintPercent();
    if (CDrawManager* layer = m_engine->BindLayer(); layer && c.imageShown) {
        if (const CDrawObj* selected = layer->GetSelected()) {
            c.selectedKind = selected->m_nKind;
            c.selectedIsCircle = selected->IsCircle() != FALSE;
            c.selectedHasOwner = selected->m_pOwner != nullptr;
            c.measureShown = selected->m_bShowMeasure != FALSE;
        }
    }
    return c;
}

void CMorvaneCtrl::OpenContextMenu(CPoint point) {
    CMenu menu;
    const int popup = BuildContextMenu(GetContextMenuCase(), menu, ModuleHistory(), m_state.m_studyUid);
    CMenu* shown = popup >= 0 ? menu.GetSubMenu(popup) : nullptr;
    if (!shown)
        return;
    ClientToScreen(&point);
    shown->TrackPopupMenu(TPM_CENTERALIGN, point.x, point.y, this);
}

// ---- the menu's states and commands

void CMorvaneCtrl::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    COleControl::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    // Items whose handlers come with other work stay as the menu has them.
    if (!bSysMenu)
        UpdateMenuItems(this, pPopupMenu, FALSE);
}

void CMorvaneCtrl::OnSeriesCommand(UINT nID) {
    const int wanted = seriesmenu::SeriesOfCommand(nID);
    if (wanted < 0)
        return;
    int k = 0;
    for (const HistoryStudy& study : ModuleHistory()) {
        if (study.uid != m_state.m_studyUid)
            continue;
        for (const HistorySeries& s : study.series) {
            if (k++ == wanted) {
                FireSendSerieUIDToOpendIt(static_cast<LPCSTR>(s.uid), static_cast<LONG>(std::atol(s.value)),
                                          static_cast<LONG>(m_state.m_index));
                return;
            }
        }
    }
}

void CMorvaneCtrl::OnStudyCommand(UINT nID) {
    if (nID < seriesmenu::kStudyFirst || nID > seriesmenu::kStudyLast)
        return;
    UINT k = nID - seriesmenu::kStudyFirst;
    const LONG index = m_state.m_index;
    for (const HistoryStudy& study : ModuleHistory()) {
        if (k == 0) {
            FireSendSendAddStFromMenu(static_cast<LPCSTR>(study.uid), static_cast<LPCSTR>(study.label),
                                      index);
            return;
        }
        --k;
        if (k < study.series.size()) {
            const HistorySeries& s = study.series[k];
            FireSendSendAddStFromMenu(static_cast<LPCSTR>(study.uid), static_cast<LPCSTR>(study.label),
                                      index);
            FireSendSerieUIDToOpendIt(static_cast<LPCSTR>(s.uid), static_cast<LONG>(std::atol(s.value)),
                                      index);
            return;
        }
        k -= static_cast<UINT>(study.series.size());
    }
}

void CMorvaneCtrl::OnExtendSeries() {
    if (!m_state.m_imageLoaded)
        return;
    UnregisterViewer(this);
    FireTruncRequestEvent(static_cast<LPCSTR>(m_state.m_studyUid), static_cast<LPCSTR>(m_state.m_seriesUid),
                          static_cast<LPCSTR>(m_state.m_patientName));
}

// ---- print and series members

void CMorvaneCtrl::SetWinPrint(BOOL on) {
    m_state.m_printWindowMode = on != FALSE;
}

void CMorvaneCtrl::SetLivret(BOOL on) {
    m_state.m_livret = on != FALSE;
}

void CMorvaneCtrl::SetPrintWindows(BOOL on) {
    m_state.m_printWindows = on != FALSE;
    if (!on)
        return;
    m_engine->SetPrintPercent(0);
    if (m_state.m_imageLoaded && m_hWnd) {
        CClientDC dc(this);
        m_engine->DrawView(&dc);
    }
}

void CMorvaneCtrl::GetListeHistoryOfPatient(LPCSTR, LONGLONG list) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module)
        return;
    module->m_patientHistory.clear();
    if (const auto* given = reinterpret_cast<const HostStringList*>(static_cast<intptr_t>(list)))
        module->m_patientHistory = *given;
}

void CMorvaneCtrl::GetListeSerieOfStudy(LPCSTR, LONGLONG list) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module)
        return;
    module->m_seriesMenu.clear();
    if (const auto* given = reinterpret_cast<const HostStringList*>(static_cast<intptr_t>(list)))
        module->m_seriesMenu = *given;
}

void CMorvaneCtrl::DeleteAllFromListe() {
    if (MorvaneModuleObjects* module = GetMorvaneModule())
        module->m_printWindowSeries.clear();
}
