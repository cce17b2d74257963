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

namespace {

constexpr int kImageMenu = 0;
constexpr int kObjectMenu = 1;
constexpr int kSeriesPopup = 38;
constexpr int kStudyPopup = 39;
// Language texts are replaced only when the table has the key: a missing language file must not turn every
// caption into the table's "not found" text.
constexpr const char* kMissingText = "Language File not found or not loaded";

struct Caption {
    UINT id;
    const char* key;
};
// Popup 0 by command id, its submenus by position.
constexpr Caption kImageCaptions[] = {
    {32802, "Msgkx_load_4_print"},
    {32854, "Msgkx_add_Img"},
    {32856, "Msgkx_topo_order"},
    {32768, "Msgkx_out"},
    {32769, "Msgkx_in"},
    {32777, "TipZandrel_imgToolBar_undoZoom"},
    {32770, "Msgkx_flip_Horiz"},
    {32779, "Msgkx_flip_vertical"},
    {32772, "Msgkx_Rotation_90L"},
    {32773, "Msgkx_Rotation_90R"},
    {32774, "Msgkx_negatif"},
    {32798, "Msgkx_play"},
    {32799, "Msgkx_creat_video"},
    {32782, "Msgkx_creat_text"},
    {32790, "Msgkx_Arrow"},
    {32775, "Msgkx_Line"},
    {32780, "Msgkx_Rectangle"},
    {32784, "Msgkx_ellipse"},
    {32800, "Msgkx_angle"},
    {32781, "Msgkx_free_form"},
    {32836, "Msgkx_local_zoom"},
    {32837, "Msgkx_open_angle"},
    {32845, "Msgkx_dist_parallel"},
    {32786, "Msgkx_delete_annot"},
    {32869, "Msgkx_img_ref"},
    {32788, "Msgkx_Export_jpg"},
    {32792, "Msgkx_loupe"},
    {32803, "Msgkx_Delete_img"},
    {32811, "Msgkx_Cancel_Shutter"},
    {32796, "Msgkx_About"},
    {32812, "Msgkx_Shift_images"},
    {32822, "Msgkx_100_real_size"},
    {32834, "Msgkx_ajust_auto"},
    {32816, "Msgkx_negatif"},
    {32820, "Msgkx_expand_serie"},
    {32839, "Msgkx_img_dicom_info"},
    {32849, "Msgkx_volum_3D"},
    {32853, "Msgkx_Vertical"},
    {32855, "Msgkx_Horizontal"},
    {32859, "Msgkx_cut"},
    {32862, "Msgkx_copy"},
    {32861, "Msgkx_paste"},
};
constexpr Caption kImagePopupCaptions[] = {
    {4, "Msgkx_Zoom"},         {7, "Msgkx_Mirror"},       {8, "Msgkx_Rotation"},
    {14, "Msgkx_creat_annot"}, {25, "Msgkx_scale_print"}, {33, "Msgkx_show_rule"},
};
constexpr Caption kObjectCaptions[] = {
    {32795, "Msgkx_Remove"},    {32804, "Msgkx_applay_shuter"}, {32789, "Msgkx_choose_color"},
    {32791, "Msgkx_edit_text"}, {32840, "Msgkx_hide_measure"},  {32842, "Msgkx_show_measure"},
    {32844, "Msgkx_copy"},      {32858, "Msgkx_Calibrer"},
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
// Deletes positions from `from` down to 0, keeping those for which keep(position) is true.
template <class Keep> void DeleteDownTo0(HMENU menu, int from, Keep keep) {
    for (int position = from; position >= 0; --position)
        if (!keep(position))
            DeletePos(menu, position);
}

// The "Series" submenu lists the series of the control's study, "Examen" every study and its series.
void FillSeriesPopups(HMENU imageMenu, const std::vector<HistoryStudy>& history, const char* studyUid) {
    HMENU series = ::GetSubMenu(imageMenu, kSeriesPopup);
    HMENU studies = ::GetSubMenu(imageMenu, kStudyPopup);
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
        DeletePos(series, 0);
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
        DeletePos(studies, 0);
    }
}

// In the disc viewer no one hears the calibration, the series extension or the reference image, and no
// history fills the series and study submenus: they are greyed where they stand, so deletions by position
// still take the items meant.
void GreyWhatTheDiscViewerDoesNotHear(HMENU image, HMENU object) {
    for (UINT id : {32820u, 32869u})
        ::EnableMenuItem(image, id, MF_BYCOMMAND | MF_GRAYED);
    for (int position : {kSeriesPopup, kStudyPopup})
        ::EnableMenuItem(image, static_cast<UINT>(position), MF_BYPOSITION | MF_GRAYED);
    ::EnableMenuItem(object, 32858, MF_BYCOMMAND | MF_GRAYED);
}

// The popup-1 steps for a selected object of kind k.
void PruneObjectMenu(HMENU menu, const ContextMenuCase& c) {
    const int k = c.selectedKind;
    const bool shutterAllowed = (k == KindRectangle || k == KindFreehand || k == KindContour ||
                                 (k == KindEllipse && c.selectedIsCircle)) &&
                                !c.rgbImage;
    DeleteId(menu, c.measureShown ? 32842 : 32840);
    if ((k == KindText && !c.selectedHasOwner) || k == KindSelectRect || k == KindLocalZoom ||
        k == KindContour || k == KindStitchPoints)
        DeleteIds(menu, {32840, 32842});
    if (k != KindSelectRect)
        DeleteId(menu, 32844);
    if (k == KindHorizontalRuler || k == KindVerticalRuler)
        DeleteId(menu, 32840);
    if (!shutterAllowed || c.discViewer || c.printWindow) {
        if (!shutterAllowed) {
            DeleteId(menu, 32804);
            DeletePos(menu, 1);
        }
        DeleteIds(menu, {32789, 32791});
        DeletePos(menu, 1);
    } else {
        DeleteIds(menu, {32789, 32791});
        DeletePos(menu, 3);
    }
    if (k != KindLine)
        DeleteId(menu, 32858);
}

// The print-scale item of the percentage, by position; -1 for a percentage the menu does not offer.
int ScalePosition(int percent) {
    constexpr int kPercents[] = {400, 200, 150, 100, 80, 60, 50, 40, 20, 10, 0};
    for (int i = 0; i < static_cast<int>(std::size(kPercents)); ++i)
        if (kPercents[i] == percent)
            return i;
    return -1;
}

// The print-scale submenu: the one holding "400 %".
HMENU ScalePopup(HMENU menu) {
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (HMENU sub = ::GetSubMenu(menu, i); sub && ::GetMenuState(sub, 32832, MF_BYCOMMAND) != UINT(-1))
            return sub;
    return nullptr;
}

// The popup-0 steps for an image without a selected object; false when the menu is complete at once.
void PruneImageMenu(HMENU menu, const ContextMenuCase& c) {
    const bool scaleOffered = c.hasPrintPercent && !c.printWindows;
    const bool otherMode = !c.printWindow && !c.addImage && !c.stitching;
    if (c.printWindow) {
        for (int position = 31; position >= 0; --position) {
            if (position == 25) {
                if (!scaleOffered)
                    DeletePos(menu, 25);
            } else if (position == 21) {
                if (!c.hasShutter)
                    DeleteId(menu, 32811);
            } else if (position != 14 && position != 20 && position != 26 && position != 29 &&
                       position != 30) {
                DeletePos(menu, position);
            }
        }
        DeleteId(menu, 32849);
    } else if (c.addImage || c.stitching) {
        DeletePos(menu, 33);
        DeleteDownTo0(menu, 31, [](int p) { return p == 4 || p == 5 || p == 7 || p == 8 || p == 9; });
        DeleteId(menu, 32849);
    }
    if (c.printWindow && scaleOffered)
        if (HMENU scale = ScalePopup(menu); scale && ScalePosition(c.printPercent) >= 0)
            ::CheckMenuItem(scale, static_cast<UINT>(ScalePosition(c.printPercent)),
                            MF_BYPOSITION | MF_CHECKED);
    if (otherMode && c.booklet) {
        DeleteDownTo0(menu, 39, [](int p) { return p == 20; });
        return;
    }
    if (otherMode) {
        DeletePos(menu, 25);
        DeleteId(menu, 32812);
        DeletePositions(menu, {23, 22});
        DeleteIds(menu, {32803, 32786, 32816, 32840});
        if (c.printLayoutVisible)
            DeleteId(menu, 32854);
        else
            DeletePos(menu, 0);
    }
    if (c.appMode == 1) {
        DeleteId(menu, 32820);
        DeletePositions(menu, {19, 23, 22});
    } else {
        DeletePositions(menu, {25, 24});
    }
    if (c.printLayoutVisible) {
        if (c.appMode == 1)
            DeletePositions(menu, {23, 22});
        else
            DeletePositions(menu, {25, 24});
    }
    if (c.discViewer) {
        DeletePositions(menu, {0, 1, 11, 18});
        DeleteId(menu, 32849);
    }
    // The positions above are those of a menu that still holds "Annuler Shutter": taking it out first would
    // shift them onto other items (the DICOM information of the disc viewer, for one).
    if (!c.hasShutter)
        DeleteId(menu, 32811);
    DeleteId(menu, 32856);
    if (c.modeExecution == 0)
        DeleteId(menu, 32854);
    if (!c.printWindow)
        DeleteIds(menu, {32859, 32862, 32861});
    else if (c.nothingToPaste)
        DeleteId(menu, 32861);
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
        HMENU inner = ::GetSubMenu(sub, static_cast<int>(c.id));
        if (const char* text = LanguageText(c.key); text && inner)
            ::ModifyMenuA(sub, c.id, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(inner), text);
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
            DeleteDownTo0(image, 28, [](int p) { return p == 24; });
            DeleteIds(image, {32816, 32849, 32839});
            DeletePositions(image, {4, 3, 2, 1});
            DeleteIds(image, {32859, 32862});
            if (c.nothingToPaste)
                DeleteId(image, 32861);
            RemoveDoubleSeparators(CMenu::FromHandle(image));
        } else {
            FillSeriesPopups(image, history, studyUid);
            DeleteDownTo0(image, 37, [](int) { return false; });
        }
        return kImageMenu;
    }
    TranslateContextMenu(menu, kImageMenu);
    TranslateContextMenu(menu, kObjectMenu);
    FillSeriesPopups(image, history, studyUid);
    if (c.selectedKind >= 0) {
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
    if (module) {
        c.booklet = module->m_printLayout.m_livret != 0;
        c.printWindows = module->m_printLayout.m_printWindows != 0;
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
    // The control stays in the viewer table: the loupe and the other viewports keep seeing it while the
    // host extends the series.
    FireTruncRequestEvent(static_cast<LPCSTR>(m_state.m_studyUid), static_cast<LPCSTR>(m_state.m_seriesUid),
                          static_cast<LPCSTR>(m_state.m_patientName));
}

// ---- print and series members

void CMorvaneCtrl::SetWinPrint(BOOL on) {
    m_state.m_printWindowMode = on != FALSE;
}

void CMorvaneCtrl::SetLivret(BOOL on) {
    if (MorvaneModuleObjects* module = GetMorvaneModule())
        module->m_printLayout.m_livret = on ? 1 : 0;
}

void CMorvaneCtrl::SetPrintWindows(BOOL on) {
    if (MorvaneModuleObjects* module = GetMorvaneModule())
        module->m_printLayout.m_printWindows = on ? 1 : 0;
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
