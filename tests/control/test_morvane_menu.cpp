// The viewport's context menu: what it offers in each case and language, its item states, and each item's
// command reaching the control from a person's right click and menu choice; the series and study submenus
// from the host's history list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "control/CMFramesDlg.h"
#include "dicomlib/CLangFile.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DrawObjKind.h"
#include "platform/mfc/CMenu.h"
#include "platform/ui/commdlg.h"
#include "platform/win32/codepage.h"
#include "platform/win32/msgbox.h"
#include "tests/control/PlayFixture.h"
#include "tests/support/dialog_test_support.h"
#include "tools/CDicomImageInfo.h"
#include "tools/ViewerTable.h"

namespace playtest {
namespace {

using Strings = std::vector<std::string>;

// A popup as a person reads it: "-" a separator, "Caption >" a submenu, "[x]" a check mark, "(grey)" greyed.
Strings Read(HMENU menu) {
    Strings items;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // GetMenuState packs a submenu's item count into the high byte, where MF_SEPARATOR (0x800)
        // also lives. A submenu of 11 entries reports 0x0B00 there and would pass for a separator,
        // so a popup is ruled out before the row is taken as "-".
        if ((state & MF_SEPARATOR) && !(state & MF_POPUP)) {
            items.push_back("-");
            continue;
        }
        char text[256] = {};
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        // Menu texts are in code page 1252 while the expected captions here are UTF-8, so accented
        // captions such as "Créer" match only after this conversion.
        std::string item = Cp1252ToUtf8(text);
        // The marks are added in a fixed order, submenu, check, grey, so a greyed submenu reads
        // "Series > (grey)". Expected lists must spell them in that order.
        if (state & MF_POPUP)
            item += " >";
        if (state & MF_CHECKED)
            item += " [x]";
        if (state & MF_GRAYED)
            item += " (grey)";
        items.push_back(item);
    }
    return items;
}

std::string LanguageFile(int language) {
    // The order is the one MenuCase.language counts in. The index is not checked, so callers must
    // stay within 0 to 2.
    const char* names[] = {"FrLang.lang", "EngLang.lang", "EspLang.lang"};
    return std::string(GALDRIC_RESOURCES_DIR) + "/" + names[language];
}

void UseLanguage(int language) {
    // The table is shared by the whole process, so the earlier language is emptied first. The
    // assertion needs a void function and leaves only this helper: a caller goes on after a failed
    // load, with the test already marked as failed.
    gLangFile.Clear();
    ASSERT_EQ(gLangFile.Load(LanguageFile(language).c_str()), 1);
}

template <class T> std::string ArgText(T value) {
    // A null string becomes "(null)" so that it can be told from an empty one. Numbers are widened
    // to long long, so a SHORT of 4 reads "4" and a character type would read as its code, not as
    // a letter.
    if constexpr (std::is_same_v<T, LPCSTR>)
        return value ? value : "(null)";
    else
        return std::to_string(static_cast<long long>(value));
}

// The menus a right click built, read at the moment they would show.
Strings g_shown;
UINT g_answer = 0;
UINT ChooseRecorded(HMENU menu, UINT, int, int, HWND) {
    // The chooser is a plain function and can capture nothing, so the reading goes to a global. It
    // is written only when a menu opens: a test must empty g_shown before its click, or an earlier
    // menu would still be there.
    g_shown = Read(menu);
    return g_answer;
}
std::vector<std::string> g_fileRequests;
bool CancelFile(const platform::FileDialogRequest& request, platform::FileDialogAnswer&) {
    // Only the proposed name is kept. Returning false with the answer unfilled plays a person who
    // cancels, so an export stops at its file dialog.
    g_fileRequests.push_back(Cp1252ToUtf8(request.fileName.c_str()));
    return false;
}
std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
    // The box is recorded and answered with OK at once, so code that puts up a message goes on
    // without anyone to press the button.
    g_boxes.push_back(Cp1252ToUtf8(text));
    return IDOK;
}

class MorvaneMenu : public PlayFixture {
protected:
    // Puts the control in French and listens to all its events before a test body runs. The
    // captions in the tests are therefore French unless a test loads another language.
    void SetUp() override {
        PlayFixture::SetUp();
        // A fatal failure in the base's SetUp only returns from that function, so it has to be
        // asked for here. Going on would use a control that may not have been made.
        if (HasFatalFailure())
            return;
        UseLanguage(0);
        // Attach takes over the reference that Create returns. A plain assignment would add a
        // second one that nothing gives back.
        m_all.Attach(CEventSink::Create(DIID__DMorvaneEvents));
#define MENU_RECORD_ROW(id, Kind, Name, Type, ...)                                                           \
    m_all->On<MorvaneEvents::Name>([this](auto... args) {                                                    \
        std::string text = #Name;                                                                            \
        ((text += " " + ArgText(args)), ...);                                                                \
        m_texts.push_back(text);                                                                             \
    });
        MORVANE_EVENTS(MENU_RECORD_ROW)
#undef MENU_RECORD_ROW
        ASSERT_EQ(m_all->Connect(static_cast<IDispatch*>(m_ctrl)), S_OK);
        // The presenter in place before is kept so that TearDown can put it back: it belongs to
        // the process, not to this fixture.
        m_previousBox = platform::SetMessageBoxPresenter(&RecordBox);
        g_boxes.clear();
    }
    // GoogleTest runs this even when SetUp stopped halfway, hence the null checks on the sink and
    // on the windows.
    void TearDown() override {
        platform::SetPopupMenuChooser(nullptr);
        platform::SetDragPerformer(nullptr);
        platform::SetMessageBoxPresenter(m_previousBox);
        // The handlers capture this fixture, so the sink is cut off before the base's TearDown and
        // before the members are destroyed.
        if (m_all)
            m_all->Disconnect();
        // The play test ends with its run still playing, so the players are cleaned up before the
        // base's TearDown.
        CleanMultiFramePlayers();
        if (m_addition)
            m_addition->DestroyWindow();
        if (m_layout)
            m_layout->DestroyWindow();
        gLangFile.Clear();
        PlayFixture::TearDown();
    }
    HWND Hwnd() const {
        return m_ctrl->m_hWnd;
    }
    static std::string SampleCt() {
        // The control is given Windows paths, so the native path of the sample is converted first.
        return winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P1/ST1/SE1/IM1");
    }
    void Show(const std::string& path) {
        // The assertion leaves only this helper, so a test goes on after a failed load, already
        // marked as failed. Once the image is shown, the events of loading are pumped out and
        // dropped, so a test counts only what follows.
        ASSERT_EQ(m_ctrl->BuildBitmapFromFile(path.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
        PumpPending();
        m_texts.clear();
    }
    void RightClick(POINT at = {100, 100}) {
        // Press and release fall on the same point, which makes this a click and not a drag. A
        // test must set its chooser or arm its choice beforehand, since the menu opens and is
        // answered before this function returns.
        uitest::MousePress(Hwnd(), at, uitest::Button::Right);
        uitest::MouseRelease(Hwnd(), at, uitest::Button::Right);
        PumpPending();
    }
    // The events of the kinds named, since the last call.
    Strings Events(const Strings& kinds) {
        // Events still waiting in the message queue are let through first, or they would turn up
        // in a later call.
        PumpPending();
        Strings rows;
        // The outer loop runs over the events, so the rows keep the order of firing whatever order
        // the kinds are named in. A kind matches on its whole name, alone or followed by a blank,
        // so a longer name that begins with the same letters is not taken for it.
        for (const std::string& t : m_texts)
            for (const std::string& k : kinds)
                if (t.rfind(k + " ", 0) == 0 || t == k)
                    rows.push_back(t);
        // Everything is dropped, including events of kinds that were not asked for. A test that
        // needs two kinds from one action must name both in the same call.
        m_texts.clear();
        return rows;
    }

    // The other programs' windows, stood in by windows of this process bearing their titles.
    void OpenAdditionWindow() {
        // The title is looked up in the language table in force, so the language must be chosen
        // before the window is opened.
        m_addition = OpenTitled("MsgZT_MiniViewFrame_AddImage_Add_Soustraire");
    }
    void OpenPrintLayout() {
        m_layout = OpenTitled("Msgkx_planche");
    }
    static std::unique_ptr<CWnd> OpenTitled(const char* key) {
        auto window = std::make_unique<CWnd>();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The window is returned even when its creation failed.
        EXPECT_TRUE(window->CreateEx(0, AfxRegisterWndClass(0), gLangFile.GetText(key),
                                     WS_OVERLAPPED | WS_VISIBLE, 400, 0, 50, 50, nullptr, nullptr));
        return window;
    }

    CComPtr<CEventSink> m_all;
    // One line of text for each event, oldest first, since Show or Events last emptied it.
    Strings m_texts;
    platform::MessageBoxPresenter m_previousBox = nullptr;
    // Held for as long as the addition program is to seem open. The drop test resets it between
    // its rows.
    std::unique_ptr<CWnd> m_addition;
    std::unique_ptr<CWnd> m_layout;
};

// ---- the menu built for each case

struct MenuCase {
    // Printed when the case fails, as the only way to tell which row of the table it was.
    const char* name;
    ContextMenuCase c;
    int language; // 0 French, 1 English, 2 Spanish
    // The popup expected, in the notation of Read.
    Strings items;
};

ContextMenuCase DiscViewerImage() {
    // The starting point that other cases copy and change by a flag or two, so that a difference
    // between two menus can be put down to those flags.
    ContextMenuCase c;
    c.imageShown = true;
    c.discViewer = true;
    c.hasShutter = true;
    return c;
}

TEST_F(MorvaneMenu, EachCaseOffersWhatItShould) {
    // With the measure shown the menu offers to hide it. The ellipse below leaves that flag alone
    // and is offered "Afficher mesure" instead.
    ContextMenuCase line = DiscViewerImage();
    line.selectedKind = KindLine;
    line.measureShown = true;
    ContextMenuCase emptyPrint;
    emptyPrint.printWindow = true;
    emptyPrint.nothingToPaste = false;
    // Differs from emptyPrint in one flag, so the missing "Coller" in its row is due to that flag
    // alone.
    ContextMenuCase emptyPrintNothing = emptyPrint;
    emptyPrintNothing.nothingToPaste = true;
    // Starts from the full disc viewer case on purpose: its menu shrinks to "Supprimer image",
    // which shows that the booklet flag overrides the rest.
    ContextMenuCase booklet = DiscViewerImage();
    booklet.booklet = true;
    ContextMenuCase ellipse;
    ellipse.imageShown = true;
    ellipse.selectedKind = KindEllipse;
    // Ellipse, circle and RGB circle are a chain in which each adds one flag: the shutter item
    // comes with the circle and goes again with the RGB image.
    ContextMenuCase circle = ellipse;
    circle.selectedIsCircle = true;
    ContextMenuCase rgbCircle = circle;
    rgbCircle.rgbImage = true;
    ContextMenuCase printImage;
    printImage.imageShown = true;
    printImage.printWindow = true;
    printImage.hasPrintPercent = true;
    printImage.printPercent = 100;
    printImage.nothingToPaste = false;
    // Two flags change here. "Coller" goes as it does for the empty viewport, and with print
    // windows on the scale submenu is gone as well.
    ContextMenuCase printNothing = printImage;
    printNothing.nothingToPaste = true;
    printNothing.printWindows = true;
    ContextMenuCase normal;
    normal.imageShown = true;
    normal.appMode = 1;
    // Adds only the visible print layout to the normal case: the first item turns from adding the
    // image into loading it for print, and the other items stay the same.
    ContextMenuCase layout = normal;
    layout.printLayoutVisible = true;
    ContextMenuCase addImage;
    addImage.imageShown = true;
    addImage.addImage = true;

    // The history passed to the builder is empty in each case of this test, yet "Series" and
    // "Examen" are greyed only in the disc viewer rows. An empty history alone does not grey them.
    const Strings discFrench = {"&Zoom >",
                                "Annuler le zoom",
                                "-",
                                "&Miroir >",
                                "&Rotation >",
                                "Inverser image",
                                "-",
                                "&Lecture",
                                "Créer la &vidéo",
                                "-",
                                "Image de références (grey)",
                                "Exporter JPG",
                                "Outil Loupe",
                                "Annuler Shutter",
                                "-",
                                "&Etendre la série (grey)",
                                "Information Dicom de l'image",
                                "-",
                                "Series > (grey)",
                                "Examen > (grey)"};
    ContextMenuCase noShutter = DiscViewerImage();
    noShutter.hasShutter = false;
    // Derived from the full list so that the two cannot drift apart. The caption must be present
    // in discFrench, because erasing at end() is undefined.
    Strings discNoShutter = discFrench;
    discNoShutter.erase(std::find(discNoShutter.begin(), discNoShutter.end(), "Annuler Shutter"));
    // The last two submenus, "Series" and "Examen", keep the same captions in all three languages.
    // The other items of the disc viewer menu are translated.
    const MenuCase cases[] = {
        {"disc viewer, an image with a shutter", DiscViewerImage(), 0, discFrench},
        {"disc viewer, an image without: the same less its shutter item", noShutter, 0, discNoShutter},
        {"the same in English",
         DiscViewerImage(),
         1,
         {"&Zoom >",
          "Undo zoom",
          "-",
          "&Mirror >",
          "&Rotation >",
          "Invert image",
          "-",
          "&Play",
          "Create &video",
          "-",
          "Reference image (grey)",
          "Export JPG",
          "Magnifier",
          "Remove shutter",
          "-",
          "&Extend the series (grey)",
          "DICOM information of the image",
          "-",
          "Series > (grey)",
          "Examen > (grey)"}},
        {"the same in Spanish",
         DiscViewerImage(),
         2,
         {"&Zoom >",
          "Deshacer el zoom",
          "-",
          "&Espejo >",
          "&Rotación >",
          "Invertir imagen",
          "-",
          "&Reproducir",
          "Crear &vídeo",
          "-",
          "Imagen de referencia (grey)",
          "Exportar JPG",
          "Lupa",
          "Quitar obturador",
          "-",
          "&Extender la serie (grey)",
          "Información DICOM de la imagen",
          "-",
          "Series > (grey)",
          "Examen > (grey)"}},
        {"a selected line in the disc viewer", line, 0, {"Supprimer", "Cacher mesure", "Calibrer (grey)"}},
        {"the same in English", line, 1, {"Delete", "Hide measure", "Calibrate (grey)"}},
        {"an ellipse that is not a circle", ellipse, 0, {"Supprimer", "Afficher mesure"}},
        {"a circle gives a shutter", circle, 2, {"Borrar", "-", "Aplicar obturador", "Mostrar medida"}},
        {"never on an RGB run", rgbCircle, 0, {"Supprimer", "Afficher mesure"}},
        {"empty viewport in print-window mode",
         emptyPrint,
         0,
         {"Décaler les images", "Coller", "Series >", "Examen >"}},
        {"the same with nothing to paste",
         emptyPrintNothing,
         1,
         {"Shift the images", "Series >", "Examen >"}},
        {"empty viewport otherwise", ContextMenuCase{}, 0, {"Series >", "Examen >"}},
        {"booklet", booklet, 0, {"Supprimer image"}},
        {"print window, 100 % scale",
         printImage,
         0,
         {"Créer annotation >", "Supprimer image", "Echelle de l'impression >", "Inverser image", "-",
          "Information Dicom de l'image", "Afficher la réglette >", "-", "Couper", "Copier", "Coller",
          "Series >", "Examen >"}},
        {"print window, nothing to paste, print windows on",
         printNothing,
         1,
         {"Create annotation >", "Delete image", "Invert image", "-", "DICOM information of the image",
          "Show the ruler >", "-", "Cut", "Copy", "Series >", "Examen >"}},
        {"ModeApp 1 without the print layout",
         normal,
         0,
         {"Additionner image",
          "-",
          "&Zoom >",
          "Annuler le zoom",
          "-",
          "&Miroir >",
          "&Rotation >",
          "Inverser image",
          "-",
          "&Lecture",
          "Créer la &vidéo",
          "-",
          "Créer annotation >",
          "-",
          "Image de références",
          "Exporter JPG",
          "Outil Loupe",
          "-",
          "Information Dicom de l'image",
          "-",
          "Series >",
          "Examen >"}},
        {"the print layout shown offers loading for print",
         layout,
         0,
         {"Charger image pour impression",
          "-",
          "&Zoom >",
          "Annuler le zoom",
          "-",
          "&Miroir >",
          "&Rotation >",
          "Inverser image",
          "-",
          "&Lecture",
          "Créer la &vidéo",
          "-",
          "Créer annotation >",
          "-",
          "Image de références",
          "Exporter JPG",
          "Outil Loupe",
          "-",
          "Information Dicom de l'image",
          "-",
          "Series >",
          "Examen >"}},
        {"add-image mode",
         addImage,
         0,
         {"&Zoom >", "Annuler le zoom", "&Miroir >", "&Rotation >", "Inverser image", "-", "Series >",
          "Examen >"}},
    };
    for (const MenuCase& m : cases) {
        // Loaded before the build, since the captions are put into the menu while it is being
        // built and a later change of language would not alter them.
        UseLanguage(m.language);
        CMenu menu;
        // The builder is static and works from the case alone, without a control on the screen. It
        // returns the position of the right popup within the menu, which is why the popup is
        // fetched with GetSubMenu. A negative value means there is none.
        const int popup = CMorvaneCtrl::BuildContextMenu(m.c, menu, {}, "");
        ASSERT_GE(popup, 0) << m.name;
        EXPECT_EQ(Read(::GetSubMenu(menu.m_hMenu, popup)), m.items) << m.name;
    }
}

TEST_F(MorvaneMenu, ThePrintScaleOfThePercentageIsChecked) {
    ContextMenuCase c;
    c.imageShown = true;
    c.printWindow = true;
    c.hasPrintPercent = true;
    // Only the first entry names std::pair, which fixes the type for the other braced entries. 400
    // % stands at position 0, 100 % at 3 and 10 % at 9. The value 0 belongs to the last position
    // tested, 10.
    for (const auto& [percent, position] : {std::pair{400, 0}, {100, 3}, {10, 9}, {0, 10}}) {
        c.printPercent = percent;
        CMenu menu;
        ASSERT_EQ(CMorvaneCtrl::BuildContextMenu(c, menu, {}, ""), 0);
        HMENU image = ::GetSubMenu(menu.m_hMenu, 0);
        // Position 2 is the scale submenu: in the print window's menu it comes after "Créer
        // annotation" (0) and "Supprimer image" (1).
        HMENU scale = ::GetSubMenu(image, 2);
        ASSERT_NE(scale, nullptr);
        // Each entry is compared, not just the expected one, so a second check mark left on
        // another scale fails as well.
        for (int i = 0; i < ::GetMenuItemCount(scale); ++i)
            EXPECT_EQ((::GetMenuState(scale, i, MF_BYPOSITION) & MF_CHECKED) != 0, i == position) << percent;
    }
}

TEST_F(MorvaneMenu, DoubleSeparatorsGoAndSingleOnesStay) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // Ten items go in and seven come out: the run of three separators and the final pair shrink to
    // one each, while the single ones at the start and between b and c stay. All the items share
    // the id 1, so a removal that went by id could not give this result.
    for (const char* item : {"-", "a", "-", "-", "-", "b", "-", "c", "-", "-"})
        menu.AppendMenu(*item == '-' ? MF_SEPARATOR : MF_STRING, 1, *item == '-' ? nullptr : item);
    CMorvaneCtrl::RemoveDoubleSeparators(&menu);
    EXPECT_EQ(Read(menu.m_hMenu), (Strings{"-", "a", "-", "b", "-", "c", "-"}));
}

TEST_F(MorvaneMenu, WithoutALanguageTableTheResourceCaptionsStay) {
    // SetUp has loaded French, so the table must be emptied again to see the captions as the
    // resource holds them.
    gLangFile.Clear();
    CMenu menu;
    ASSERT_EQ(CMorvaneCtrl::BuildContextMenu(DiscViewerImage(), menu, {}, ""), 0);
    const Strings items = Read(::GetSubMenu(menu.m_hMenu, 0));
    ASSERT_FALSE(items.empty());
    // The two blanks are intended: the resource caption ends in a blank of its own and Read adds "
    // >" after it.
    EXPECT_EQ(items[0], "&Zoom  >");
    EXPECT_EQ(items[1], "&Annuler Zoom");
}

// ---- the series submenus

std::vector<CString> TwoStudies() {
    // The host's flat form of a history, 27 strings. A study opens with four strings (description,
    // date, time, UID) and a "|", then come its series, four strings each, the first three being
    // number, description and UID. A "#" parts one study from the next. The first study takes
    // entries 0 to 12, the marker 13, the second study 14 to 26.
    return {"CT thorax", "12/03/2020", "10:02",   "1.2.1",   "|", "1",   "Axial", "1.2.1.1", "3",
            "2",         "Coronal",    "1.2.1.2", "4",       "#", "IRM", "2021",  "9:00",    "1.2.2",
            "|",         "1",          "T1",      "1.2.2.1", "7", "2",   "T2",    "1.2.2.2", "8"};
}

TEST_F(MorvaneMenu, HistoryWalksStopAtTheListsEnd) {
    struct Row {
        const char* name;
        std::vector<CString> list;
        std::size_t studies;
        // Number of series of the last study that was kept, which shows where the walk stopped
        // inside a study.
        std::size_t lastSeries;
    };
    std::vector<CString> cutHeader = TwoStudies();
    // Entries 0 to 16 remain, so the list ends at "9:00": the second header has three of its five
    // strings. The study is dropped whole and the first, with its two series, becomes the last.
    cutHeader.resize(17); // the second header without its marker
    std::vector<CString> cutSeries = TwoStudies();
    // Entries 0 to 24 remain, so the last series has only "2" and "T2" of its four strings. That
    // series is dropped, but its study stays with the one before it.
    cutSeries.resize(25); // the second study's last series cut short
    const Row rows[] = {
        {"two studies", TwoStudies(), 2, 2},
        {"a header without its five strings", cutHeader, 1, 2},
        {"a series without its four", cutSeries, 2, 1},
        {"empty", {}, 0, 0},
        {"a marker alone", {"#"}, 0, 0},
    };
    for (const Row& r : rows) {
        const std::vector<HistoryStudy> studies = ParsePatientHistory(r.list);
        ASSERT_EQ(studies.size(), r.studies) << r.name;
        // back() on an empty vector is undefined, so the series are counted only when a study was
        // kept.
        if (!studies.empty()) {
            EXPECT_EQ(studies.back().series.size(), r.lastSeries) << r.name;
        }
    }
}

TEST_F(MorvaneMenu, SeriesListTheControlsStudyAndExamenEveryStudy) {
    CMenu menu;
    ContextMenuCase c = DiscViewerImage();
    // The UID passed is the second study's, so "Series" must list T1 and T2 and nothing of the
    // first study.
    ASSERT_EQ(CMorvaneCtrl::BuildContextMenu(c, menu, ParsePatientHistory(TwoStudies()), "1.2.2"), 0);
    HMENU image = ::GetSubMenu(menu.m_hMenu, 0);
    // The two submenus are found from the end, where they always stand in this menu, so items
    // added higher up do not disturb the test.
    const int count = ::GetMenuItemCount(image);
    HMENU series = ::GetSubMenu(image, count - 2);
    HMENU studies = ::GetSubMenu(image, count - 1);
    EXPECT_EQ(Read(series), (Strings{"N° 1 - T1", "N° 2 - T2"}));
    // Commands of the "Series" submenu count up from 11074, one for each series.
    EXPECT_EQ(::GetMenuItemID(series, 0), 11074u);
    EXPECT_EQ(Read(studies), (Strings{"Exm :CT thorax .le 12/03/2020 , 10:02", "      Se N° 1 - Axial",
                                      "      Se N° 2 - Coronal", "Exm :IRM .le 2021 , 9:00",
                                      "      Se N° 1 - T1", "      Se N° 2 - T2"}));
    // In "Examen" headings and series are numbered together, from 21074. The sixth row is
    // therefore 21074 + 5 = 21079, although it is only the fourth series.
    EXPECT_EQ(::GetMenuItemID(studies, 0), 21074u);
    EXPECT_EQ(::GetMenuItemID(studies, 5), 21079u);
    // Series from the 30th on take the ids that are served, up to the 41st.
    EXPECT_EQ(seriesmenu::SeriesCommand(28), 11102u);
    // The index counts from 0. Index 28 gives 11074 + 28 = 11102, index 29 jumps to 11123, and
    // index 40 gives 11123 + 11 = 11134. Index 41 has no command and yields 0. SeriesOfCommand has
    // to undo the same jump.
    EXPECT_EQ(seriesmenu::SeriesCommand(29), 11123u);
    EXPECT_EQ(seriesmenu::SeriesCommand(40), 11134u);
    EXPECT_EQ(seriesmenu::SeriesCommand(41), 0u);
    EXPECT_EQ(seriesmenu::SeriesOfCommand(11123), 29);
}

// ---- through a person's right click

TEST_F(MorvaneMenu, ARightClickOnTheSampleCtShowsItsMenuWithPlayGreyed) {
    Show(SampleCt());
    platform::SetPopupMenuChooser(&ChooseRecorded);
    g_answer = 0;
    // Emptied before the click so that the check below proves a menu opened now, not in an earlier
    // test.
    g_shown.clear();
    RightClick();
    ASSERT_FALSE(g_shown.empty()) << "no menu";
    EXPECT_NE(std::find(g_shown.begin(), g_shown.end(), "&Lecture (grey)"), g_shown.end());
    EXPECT_NE(std::find(g_shown.begin(), g_shown.end(), "Créer la &vidéo (grey)"), g_shown.end());
    // A right drag opens none.
    g_shown.clear();
    // The pointer travels 20 by 30 pixels with the button held, and that travel is all that sets
    // this apart from the click above.
    uitest::MousePress(Hwnd(), {100, 100}, uitest::Button::Right);
    uitest::MouseMove(Hwnd(), {120, 130}, MK_RBUTTON);
    uitest::MouseRelease(Hwnd(), {120, 130}, uitest::Button::Right);
    PumpPending();
    EXPECT_TRUE(g_shown.empty());
}

// An object of the kind that the image point p selects: its defining points, its box's left side, its
// text's top-left corner, its point list or its first construction point at p.
std::unique_ptr<CDrawObj> ObjectAt(DrawObjKind kind, CPoint p, const CDrawManager& layer) {
    // The corners run clockwise on the screen from p, 30 wide and 20 high, so the first defining
    // point is the one that will be clicked.
    auto o = std::make_unique<CDrawObj>(p.x, p.y, p.x + 30, p.y, p.x + 30, p.y + 20, p.x, p.y + 20);
    o->m_nKind = kind;
    // The box spans 10 above to 10 below p, which puts p in the middle of its left side and away
    // from its corners.
    o->m_rect = CDoubleRect(p.x, p.y - 10, p.x + 30, p.y + 10);
    o->m_rcText = CRect(0, 0, 40, 20);
    // These two kinds are built up through point methods of their own. The others take a plain
    // list of points, of which the first is p.
    if (kind == KindGonometry) {
        o->AddGonometryPoint(p, nullptr);
    } else if (kind == KindCoxometry) {
        o->AddCoxometryPoint(p, nullptr);
    } else {
        for (CPoint q : {p, CPoint(p.x + 30, p.y), CPoint(p.x, p.y + 20)})
            o->AddPoint(q, nullptr);
    }
    // The object gets the layer's own zoom, offset, frame, page and index, so that it belongs to
    // the view on which the click will land.
    o->m_fZoom = layer.m_fZoom;
    o->m_ptOffset = CPoint(layer.m_nOffsetX, layer.m_nOffsetY);
    o->m_nFrame = layer.m_nFrame;
    o->m_nPage = layer.m_nPage;
    o->m_nIndex = layer.m_nIndex;
    return o;
}

// What a right click on a selected object offers, for every kind, with its measure shown and hidden.
TEST_F(MorvaneMenu, ARightClickOnEachKindOffersItsOwnItems) {
    Show(SampleCt());
    CDrawManager* layer = m_ctrl->GetEngine().BindLayer();
    ASSERT_NE(layer, nullptr);
    // The zoom is a divisor further down, where the clicked point is turned into an image point.
    ASSERT_GT(layer->m_fZoom, 0.0f);
    platform::SetPopupMenuChooser(&ChooseRecorded);
    // No item is chosen, so the click runs no command on the object and it can still be compared
    // and removed afterwards.
    g_answer = 0;
    struct Row {
        DrawObjKind kind;
        bool label; // a text that labels a line
        Strings shown, hidden;
    };
    const Strings shutter = {"Supprimer", "-", "Appliquer Shutter"};
    // Takes the list by value, so each row extends a copy and the shared lists stay as they are.
    const auto with = [](Strings items, const char* more) {
        items.push_back(more);
        return items;
    };
    const Strings hide = {"Supprimer", "Cacher mesure"}, show = {"Supprimer", "Afficher mesure"};
    // Three kinds of row stand out. The rulers offer no "Cacher mesure", only "Afficher mesure"
    // once the measure is hidden. A text has measure items only when it labels a line. A contour
    // gets the shutter but no measure item in either state.
    const Row rows[] = {
        {KindLine, false, with(hide, "Calibrer"), with(show, "Calibrer")},
        {KindRectangle, false, with(shutter, "Cacher mesure"), with(shutter, "Afficher mesure")},
        {KindEllipse, false, hide, show},
        {KindAngle, false, hide, show},
        {KindText, false, {"Supprimer"}, {"Supprimer"}},
        {KindText, true, hide, show},
        {KindArrow, false, hide, show},
        {KindFreehand, false, with(shutter, "Cacher mesure"), with(shutter, "Afficher mesure")},
        {KindSelectRect, false, {"Supprimer", "Copier"}, {"Supprimer", "Copier"}},
        {KindVerticalRuler, false, {"Supprimer"}, show},
        {KindHorizontalRuler, false, {"Supprimer"}, show},
        {KindLocalZoom, false, {"Supprimer"}, {"Supprimer"}},
        {KindCobbAngle, false, hide, show},
        {KindParallelLines, false, hide, show},
        {KindGonometry, false, hide, show},
        {KindCoxometry, false, hide, show},
        {KindContour, false, shutter, shutter},
        {KindStitchPoints, false, {"Supprimer"}, {"Supprimer"}},
    };
    // A kind added to the table gets its row here.
    for (const DrawObjKindTraits& kind : kDrawObjKinds)
        EXPECT_TRUE(
            std::any_of(std::begin(rows), std::end(rows), [&](const Row& r) { return r.kind == kind.kind; }))
            << "kind " << kind.kind << " has no row";
    // To reach the image point, the offset is taken off first and the rest divided by the zoom,
    // cut to a whole number: with an offset of 20 and a zoom of 2, 100 becomes 40.
    const POINT at{100, 100};
    // The image point under it, as the layer hit-tests it.
    const CPoint p(static_cast<int>((at.x - layer->m_nOffsetX) / layer->m_fZoom),
                   static_cast<int>((at.y - layer->m_nOffsetY) / layer->m_fZoom));
    for (const Row& r : rows) {
        for (const bool measureShown : {true, false}) {
            SCOPED_TRACE("kind " + std::to_string(r.kind) + (r.label ? " (a label)" : "") +
                         (measureShown ? ", measure shown" : ", measure hidden"));
            auto object = ObjectAt(r.kind, p, *layer);
            // The raw pointer is taken before the layer becomes the owner, since the unique_ptr is
            // empty after the move.
            CDrawObj* clicked = object.get();
            clicked->m_bShowMeasure = measureShown;
            layer->AddObject(std::move(object), TRUE);
            if (r.label) {
                // Its line lies far below, where the click does not reach.
                auto owner = ObjectAt(KindLine, CPoint(p.x, p.y + 60), *layer);
                // Label and line point at each other without owning: both belong to the layer. The
                // links are set before the line is moved in, while owner can still be used.
                owner->m_pLabel = clicked;
                clicked->m_pOwner = owner.get();
                layer->AddObject(std::move(owner), TRUE);
            }
            // Selected, as it is once drawn: an unselected selection rectangle goes at the press.
            layer->Select(clicked);
            g_shown.clear();
            RightClick(at);
            // The selection must outlast the click, or the menu read would not be the one for this
            // object.
            EXPECT_EQ(layer->GetSelected(), clicked);
            EXPECT_EQ(g_shown, measureShown ? r.shown : r.hidden);
            // Unselected before the removal, so the layer does not keep a selected object that is
            // no longer in its list.
            layer->Unselect();
            // The list shrinks with each removal, so the front is taken until nothing is left.
            // This also clears the line that came with a label.
            while (!layer->GetObjects().empty())
                layer->RemoveObject(layer->GetObjects().front());
        }
    }
}

TEST_F(MorvaneMenu, EveryItemsCommandReachesTheControl) {
    Show(SampleCt());
    struct Item {
        Strings path;
    };
    // The order matters in two ways: each path is matched with the id at the same place in ids,
    // and the commands act in turn on one control, each on the state the one before left.
    const std::vector<Item> items = {
        {{"&Zoom", "Arrière"}},
        {{"&Zoom", "Avant"}},
        {{"Annuler le zoom"}},
        {{"&Miroir", "Miroir horizontal"}},
        {{"&Miroir", "Miroir vertical"}},
        {{"&Rotation", "Rotation 90° gauche"}},
        {{"&Rotation", "Rotation 90° droite"}},
        {{"Inverser image"}},
        {{"Créer annotation", "&Ligne"}},
        {{"Créer annotation", "Distance entre lignes parallèles"}},
        {{"Image de références"}},
        {{"Exporter JPG"}},
        {{"Outil Loupe"}},
        {{"&Etendre la série"}},
        {{"Information Dicom de l'image"}},
        {{"Additionner image"}},
    };
    const UINT ids[] = {32768, 32769, 32777, 32770, 32779, 32772, 32773, 32774,
                        32775, 32845, 32869, 32788, 32792, 32820, 32839, 32854};
    // In print-window mode: the rulers, the print scale, the print page's commands.
    // The image's deletion last: it leaves the control empty.
    const std::vector<Item> printItems = {
        {{"Afficher la réglette", "Vertical"}},
        {{"Afficher la réglette", "Horizontal"}},
        {{"Echelle de l'impression", "Ajustement Automatique"}},
        {{"Inverser image"}},
        {{"Couper"}},
        {{"Créer annotation", "&Texte"}},
        {{"Supprimer image"}},
    };
    const UINT printIds[] = {32853, 32855, 32834, 32816, 32859, 32782, 32803};
    const auto chooseEach = [this](const std::vector<Item>& list, const UINT* expected) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            // A fresh recorder for each item, so a command sent for an earlier item cannot count
            // for this one.
            uitest::MessageRecorder recorder;
            recorder.Watch(Hwnd());
            // Armed before the click, because the menu is already closed when RightClick returns.
            // The path is followed by caption, so it depends on the French table.
            const auto choice = uitest::ChooseFromNextMenu(list[i].path);
            RightClick();
            ASSERT_TRUE(choice->chosen) << list[i].path.back();
            bool reached = false;
            // A menu choice arrives as WM_COMMAND with the id in the low word of wParam. Other
            // messages may come before or after it, so the whole record is searched.
            for (const platform::MessageRecord& r : recorder.Take())
                reached = reached || (r.message == WM_COMMAND && LOWORD(r.wParam) == expected[i]);
            EXPECT_TRUE(reached) << list[i].path.back();
        }
    };
    // chooseEach reads the ids by the index of the item, so a shorter table would be read past its
    // end.
    ASSERT_EQ(std::size(ids), items.size());
    g_fileRequests.clear();
    const platform::FileDialogPresenter previous = platform::SetFileDialogPresenter(&CancelFile);
    // Must exist before the items are chosen: the header dialog is modal, and the click that opens
    // it does not return until the dialog has been answered.
    uitest::DialogAnswerer header("Information Dicom", IDCANCEL, CDicomImageInfo::IDC_TEXT);
    chooseEach(items, ids);
    platform::SetFileDialogPresenter(previous);
    // "Exporter JPG" proposes the patient's name as the file name, its parts apart by a blank.
    EXPECT_EQ(std::string(m_ctrl->GetState().m_patientName), "DOE^JOHN");
    // The name is stored as "DOE^JOHN", with "^" between its parts. One request also shows that no
    // other item of the list opened a file dialog.
    EXPECT_EQ(g_fileRequests, (Strings{"DOE JOHN"}));
    // The header dialog listed the CT's elements; the loupe opened from the menu.
    const std::vector<uitest::DialogAnswerer::Answered> headers = header.Take();
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_NE(headers[0].itemText.find("(0008,0060)"), std::string::npos);
    EXPECT_TRUE(GetMorvaneModule()->m_loupe.m_shown);
    // The loupe is not modal and would stay open for the rest of the test.
    m_ctrl->CloseLope();
    // Sent by "&Etendre la série", once, with the study, the series and the patient's name.
    EXPECT_EQ(Events({"TruncRequestEvent"}),
              (Strings{"TruncRequestEvent " + std::string(m_ctrl->GetState().m_studyUid) + " " +
                       m_ctrl->GetState().m_seriesUid + " " + m_ctrl->GetState().m_patientName}));
    // The extended series' control left the viewer table.
    EXPECT_LT(GetViewerTable().Find(m_ctrl), 0);
    // Every command of this menu is in this version: none says otherwise.
    EXPECT_TRUE(g_boxes.empty());
    // Emptied between the two halves, so a box from the first is not reported again in the second.
    g_boxes.clear();
    // The scale submenu is offered only while the control has a print percentage. Without this
    // call the "Echelle de l'impression" path would find nothing to choose.
    m_ctrl->GetEngine().SetZoomFromPrintPercent(TRUE);
    m_ctrl->SetWinPrint(TRUE);
    ASSERT_EQ(std::size(printIds), printItems.size());
    m_texts.clear();
    chooseEach(printItems, printIds);
    // The print page's commands tell the host.
    EXPECT_TRUE(g_boxes.empty());
    // Events gives the rows in the order of firing, so this checks the sequence as well as the
    // arguments.
    EXPECT_EQ(
        Events({"SendEventPrintReelSize", "sendEvenDeplacer", "sendEvenCouper", "sendEvenClear"}),
        (Strings{"SendEventPrintReelSize 0 0", "sendEvenDeplacer 0", "sendEvenCouper 0", "sendEvenClear 0"}));
}

// The header dialog keeps the patient's name from a viewer without the right to see VIP patients, as the
// overlay does; the right is the host's, given through the dispatch map.
TEST_F(MorvaneMenu, TheHeaderDialogShowsTheNameOnlyWithTheVipRight) {
    Show(SampleCt());
    // The run without the right comes first, then the right is granted on the same control, which
    // shows that the menu command looks at it again each time.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "with the right" : "without the right");
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_BOOL;
        arg.boolVal = right ? VARIANT_TRUE : VARIANT_FALSE;
        // One positional argument and no named ones. The right travels as a VARIANT_BOOL, whose
        // true value is -1, hence VARIANT_TRUE and not TRUE.
        DISPPARAMS params{&arg, nullptr, 1, 0};
        ASSERT_EQ(static_cast<IDispatch*>(m_ctrl)->Invoke(187, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                                                         nullptr, nullptr),
                  S_OK);
        uitest::DialogAnswerer header("Information Dicom", IDCANCEL, CDicomImageInfo::IDC_TEXT);
        const auto choice = uitest::ChooseFromNextMenu({"Information Dicom de l'image"});
        RightClick();
        ASSERT_TRUE(choice->chosen);
        const std::vector<uitest::DialogAnswerer::Answered> shown = header.Take();
        ASSERT_EQ(shown.size(), 1u);
        const std::string& text = shown[0].itemText;
        const std::size_t name = text.find("(0010,0010)");
        ASSERT_NE(name, std::string::npos);
        // Cuts out the one line of the patient's name, from its tag to the line end. If no line
        // end follows, npos less the start is still larger than what is left, and substr takes the
        // rest.
        const std::string line = text.substr(name, text.find("\r\n", name) - name);
        EXPECT_EQ(line.find("DOE^JOHN") != std::string::npos, right) << line;
        EXPECT_EQ(line.ends_with("[********]"), !right) << line;
        // The whole listing is searched too, so the name must not show up under another element
        // when the right is missing.
        EXPECT_EQ(text.find("DOE^JOHN") != std::string::npos, right);
        // Every other element is listed either way.
        EXPECT_NE(text.find("(0008,0060)"), std::string::npos);
    }
}

// The header dialog and the loupe close on Escape, as a person closes a window without a window manager.
TEST_F(MorvaneMenu, TheHeaderDialogAndTheLoupeCloseOnEscape) {
    Show(SampleCt());
    // The click blocks inside the modal dialog, so Escape has to come from the step that RunModal
    // carries out while the dialog is open. RightClick returns only after that.
    const INT_PTR header = uitest::RunModal(
        [this] {
            const auto choice = uitest::ChooseFromNextMenu({"Information Dicom de l'image"});
            RightClick();
            EXPECT_TRUE(choice->chosen);
            return INT_PTR{0};
        },
        {[](HWND hDlg) { uitest::PressKey(hDlg, VK_ESCAPE); }});
    EXPECT_EQ(header, 0);
    EXPECT_EQ(uitest::ActiveDialog(), nullptr) << "the header dialog is still open";
    // The loupe is not modal: the click returns with the window still open, so here the key can be
    // pressed in plain sequence and the messages pumped afterwards.
    const auto choice = uitest::ChooseFromNextMenu({"Outil Loupe"});
    RightClick();
    ASSERT_TRUE(choice->chosen);
    CLoupDlg& loupe = GetMorvaneModule()->m_loupe;
    ASSERT_TRUE(loupe.m_shown);
    // The key goes through the program's own loop, which lets the focused window's dialog take it.
    uitest::PressKey(loupe.m_hWnd, VK_ESCAPE);
    uitest::PumpUntil([&] { return !loupe.m_shown; }, 2000, [] {
        MSG msg;
        // AfxPumpMessage waits when the queue is empty, which would defeat the limit of 2000 ms. A
        // look that leaves the message in place makes sure there is one to fetch.
        if (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            AfxPumpMessage();
    });
    EXPECT_FALSE(loupe.m_shown);
    // Either outcome is accepted, the window destroyed or only hidden.
    EXPECT_FALSE(loupe.m_hWnd && ::IsWindowVisible(loupe.m_hWnd));
    // The loupe belongs to the module, not to this fixture, so one left open by a failure would
    // carry over into later tests.
    if (loupe.m_shown)
        m_ctrl->CloseLope();
}

// A control whose series is extended leaves the viewer table, yet its layer is still given up when the
// host empties the per-image store: it is never drawn from freed memory.
TEST_F(MorvaneMenu, AnExtendedSeriesControlLeavesTheTableAndDropsTheLayerTheStoreFrees) {
    Show(SampleCt());
    // Both conditions are checked at the start, since the table entry and the layer being absent
    // later proves nothing unless they were there before.
    ASSERT_GE(GetViewerTable().Find(m_ctrl), 0);
    ASSERT_NE(m_ctrl->GetEngine().GetLayer(), nullptr);
    const auto choice = uitest::ChooseFromNextMenu({"&Etendre la série"});
    RightClick();
    ASSERT_TRUE(choice->chosen);
    EXPECT_EQ(Events({"TruncRequestEvent"}).size(), 1u);
    EXPECT_LT(GetViewerTable().Find(m_ctrl), 0);
    // A call without arguments still needs a DISPPARAMS, here with both counts at 0.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(static_cast<IDispatch*>(m_ctrl)->Invoke(65, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                                                     nullptr),
              S_OK);
    EXPECT_EQ(m_ctrl->GetEngine().GetLayer(), nullptr);
    // Invalidate only marks the window and UpdateWindow paints it at once. If the control still
    // held the freed layer, the painting would reach it here.
    m_ctrl->Invalidate(FALSE);
    m_ctrl->UpdateWindow();
    PumpPending();
}

TEST_F(MorvaneMenu, ChoosingASeriesOrAStudyTellsTheHost) {
    Show(SampleCt());
    // The index comes back as the last number of the events expected below.
    m_ctrl->SetIndexCurrent(1);
    MorvaneModuleObjects* module = GetMorvaneModule();
    std::vector<CString> list = TwoStudies();
    // Entry 3 is the UID slot of the first study. With the control's own UID there, "Series" lists
    // Axial and Coronal.
    list[3] = m_ctrl->GetState().m_studyUid; // the control's study is the first
    CMorvaneCtrl::HostStringList host(list.begin(), list.end());
    // The list crosses as an address held in a LONGLONG, so host must be of the exact type the
    // control casts back to and must live through the call.
    m_ctrl->GetListeHistoryOfPatient("", reinterpret_cast<LONGLONG>(&host));
    ASSERT_EQ(module->m_patientHistory.size(), list.size());
    struct Row {
        Strings path;
        Strings events;
    };
    const std::string study = m_ctrl->GetState().m_studyUid;
    const Row rows[] = {
        {{"Series", "N° 2 - Coronal"}, {"SendSerieUIDToOpendIt 1.2.1.2 4 1"}},
        {{"Examen", "Exm :IRM .le 2021 , 9:00"}, {"SendSendAddStFromMenu 1.2.2 IRM 1"}},
        {{"Examen", "      Se N° 1 - T1"},
         {"SendSendAddStFromMenu 1.2.2 IRM 1", "SendSerieUIDToOpendIt 1.2.2.1 7 1"}},
    };
    for (const Row& r : rows) {
        const auto choice = uitest::ChooseFromNextMenu(r.path);
        RightClick();
        ASSERT_TRUE(choice->chosen) << r.path.back();
        EXPECT_EQ(Events({"SendSerieUIDToOpendIt", "SendSendAddStFromMenu"}), r.events) << r.path.back();
    }
    // An address of 0 empties the history. It is kept in the module, so this also leaves nothing
    // behind for other tests.
    m_ctrl->GetListeHistoryOfPatient("", 0);
    EXPECT_TRUE(module->m_patientHistory.empty());
}

TEST_F(MorvaneMenu, PlayFromARightClickPlaysTheSampleRun) {
    Show(SampleXa());
    const auto choice = uitest::ChooseFromNextMenu({"&Lecture"});
    RightClick();
    ASSERT_TRUE(choice->chosen) << "the run's menu offers Play";
    CMFramesDlg* dialog = gMultiFrameDialogs[0].get();
    ASSERT_NE(dialog, nullptr);
    // Playing starts some time after the command, and the player may not exist at first, so it is
    // tested before it is asked.
    ASSERT_TRUE(PumpUntil([dialog] { return dialog->GetPlayer() && dialog->GetPlayer()->IsPlaying(); }));
    // Taken once the run is playing. The frame only has to differ from this one, whatever the
    // speed.
    const int first = dialog->GetPlayer()->GetCurrentFrame();
    EXPECT_TRUE(PumpUntil([dialog, first] { return dialog->GetPlayer()->GetCurrentFrame() != first; }))
        << "the frames move on";
}

// ---- the drag of a print-window viewport's image

platform::DragBlocks g_dragged;
HWND g_dropOn = nullptr;
// Starts at a value that is no drop effect, so a drag that never ran cannot be mistaken for a
// refusal, which is DROPEFFECT_NONE or 0.
DWORD g_dropEffect = 0xFFFF;
DWORD CarryToOtherControl(const platform::DragBlocks& blocks, DWORD) {
    g_dragged = blocks;
    RECT r{};
    ::GetWindowRect(g_dropOn, &r);
    // Stands in for the person's drag: the blocks are dropped at once on the middle of the target
    // window, and its answer is returned as the result of the drag.
    g_dropEffect =
        platform::DropBlocksOn(g_dropOn, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, blocks, 0);
    return g_dropEffect;
}

TEST_F(MorvaneMenu, APrintViewportsImageDraggedOntoAnotherControlIsOfferedAndRefusedThere) {
    Show(SampleCt());
    m_ctrl->SetWinPrint(TRUE);
    m_ctrl->SetIndexCurrent(3);
    // A second control of the same process, in its own host, listening for what a drop would fire.
    CWnd otherHost;
    ASSERT_TRUE(otherHost.CreateEx(0, AfxRegisterWndClass(0), "other", WS_OVERLAPPED | WS_VISIBLE, 330, 0,
                                   200, 200, nullptr, nullptr));
    // Held by a raw pointer, so the end of the test must release it by hand, after its window is
    // destroyed.
    auto* other = new CMorvaneCtrl;
    const RECT rect{0, 0, 150, 150};
    HWND otherHwnd = nullptr;
    ASSERT_EQ(other->CreateControlWindow(otherHost.m_hWnd, &rect, 2, WS_VISIBLE, &otherHwnd), S_OK);
    Strings otherEvents;
    CComPtr<CEventSink> otherSink;
    otherSink.Attach(CEventSink::Create(DIID__DMorvaneEvents));
    otherSink->On<MorvaneEvents::SendEvenDragDropSerie>([&](LPCSTR text, SHORT index) {
        otherEvents.push_back(std::string(text) + " " + std::to_string(index));
    });
    ASSERT_EQ(otherSink->Connect(static_cast<IDispatch*>(other)), S_OK);
    g_dropOn = otherHwnd;
    g_dragged.clear();
    platform::SetDragPerformer(&CarryToOtherControl);
    // Ctrl held, the left button pressed and moved: the drag starts.
    uitest::KeyPress(Hwnd(), VK_CONTROL);
    PumpPending();
    uitest::MousePress(Hwnd(), {100, 100}, uitest::Button::Left, MK_CONTROL);
    PumpPending();
    // The move of 10 by 4 pixels with button and Ctrl held is what starts the drag. Ctrl is given
    // both as a key press and in the mouse flags.
    uitest::MouseMove(Hwnd(), {110, 104}, MK_LBUTTON | MK_CONTROL);
    PumpPending();
    uitest::MouseRelease(Hwnd(), {110, 104}, uitest::Button::Left, MK_CONTROL);
    uitest::KeyRelease(Hwnd(), VK_CONTROL);
    PumpPending();
    platform::SetDragPerformer(nullptr);
    ASSERT_EQ(g_dragged.size(), 1u) << "one drag, of one block";
    EXPECT_EQ(g_dragged[0].first, CDropSource::kPayloadFormat);
    // The block has a fixed size whatever its text, so the text is compared only up to its first
    // null character.
    EXPECT_EQ(g_dragged[0].second.size(), CDropSource::kBlockBytes);
    EXPECT_EQ(std::string(g_dragged[0].second.c_str()), std::string(m_ctrl->BuildDragPayload()));
    // The 9 is MK_LBUTTON (1) plus MK_CONTROL (8), followed by the position of the move.
    EXPECT_EQ(Events({"OnMouseMoveS"}), Strings{"OnMouseMoveS 9 110 104"});
    // The other viewport does not take the print page's format: nothing dropped, nothing fired.
    EXPECT_EQ(g_dropEffect, DWORD(DROPEFFECT_NONE));
    EXPECT_TRUE(otherEvents.empty());
    // Its text, dragged the same way, reaches it.
    const platform::DragBlocks text = {{CF_TEXT, "x@1.2.3"}};
    // Set back to the start value before the second drop. The text is cut after its at sign, and
    // the index is 0 because none was set on the second control.
    g_dropEffect = 0xFFFF;
    CarryToOtherControl(text, DROPEFFECT_COPY);
    EXPECT_EQ(otherEvents, Strings{"1.2.3 0"});
    // The handler holds a reference to otherEvents, so the sink is disconnected while that list
    // still exists.
    otherSink->Disconnect();
    other->DestroyControlWindow();
    other->Release();
    otherHost.DestroyWindow();
}

// ---- texts dropped on a viewport

struct DropRow {
    const char* name;
    // Runs after the control has been put back to a plain state, so a row states only what it
    // needs.
    std::function<void()> setup;
    std::string text;
    Strings events;
    // Message texts expected, in English. An empty list means that no box may appear.
    Strings boxes;
    const char* paramAddImg; // the hand-over file's content, null: none written
};

TEST_F(MorvaneMenu, DroppedTextsDoWhatTheirModeSays) {
    namespace fs = std::filesystem;
    // The language comes first: the expected messages are English, and the title of the addition
    // window is taken from the same table.
    UseLanguage(1);
    const std::string ct = SampleCt();
    const std::string fifo = m_temp / "fifo";
    // Opening a FIFO to read waits for a writer, and none ever comes. If the control opened one of
    // these, the test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoWin = winpath::FromNative(fifo);
    const auto print = [this] { m_ctrl->SetWinPrint(TRUE); };
    const auto add = [this] {
        m_ctrl->SetAdd2Img(TRUE);
        OpenAdditionWindow();
    };
    const auto stitch = [this] { m_ctrl->SetStitching(TRUE); };
    const auto none = [] {};
    // "1.2.3@" is six characters long, so substr(6) below is the run of 5000 x that must arrive
    // uncut.
    const std::string longText = "1.2.3@" + std::string(5000, 'x');
    const Strings kinds = {"LoadImagesForPrint", "SendEvenDragDropSerie", "LoadImagesStitching",
                           "AddSoustractionImage"};
    const std::string notAFile = "The dropped name is not a readable regular file: it is not opened.";
    // An A right before the at sign is replaced by the control's index, 4 unless a row sets
    // another: "IMG_A@" becomes "IMG_4@" and "ADA@" becomes "AD4@". In "AD@" the letter before the
    // sign is a D, so it stays. A head with a bar ends there, so "AD|A@" leaves "AD".
    const DropRow rows[] = {
        {"print window: the A before the at sign is the index",
         print,
         "IMG_A@rest|x",
         {"LoadImagesForPrint IMG_4@"},
         {},
         nullptr},
        {"print window on control 12: longer",
         [this] {
             m_ctrl->SetWinPrint(TRUE);
             m_ctrl->SetIndexCurrent(12);
         },
         "IMG_A@rest",
         {"LoadImagesForPrint IMG_12@"},
         {},
         nullptr},
        {"print window without an at sign: nothing", print, "plain", {}, {}, nullptr},
        {"other mode: after the first at sign",
         none,
         "abc@1.2.3|x@y",
         {"SendEvenDragDropSerie 1.2.3|x@y 4"},
         {},
         nullptr},
        {"other mode: the whole text without one",
         none,
         "1.2.3",
         {"SendEvenDragDropSerie 1.2.3 4"},
         {},
         nullptr},
        {"other mode: an over-long text",
         none,
         longText,
         {"SendEvenDragDropSerie " + longText.substr(6) + " 4"},
         {},
         nullptr},
        {"stitching: the head before its bar",
         stitch,
         "ST|1A@x|" + ct,
         {"LoadImagesStitching ST"},
         {},
         nullptr},
        {"stitching: a FIFO is never opened", stitch, "ST|1A@x|" + fifoWin, {}, {notAFile}, nullptr},
        {"stitching on a run: refused",
         [this] {
             Show(SampleXa());
             m_ctrl->SetStitching(TRUE);
         },
         "ST|1A@x|" + ct,
         {},
         {"Stitching takes single-frame monochrome images only."},
         nullptr},
        {"add image without the addition window: nothing",
         [this] { m_ctrl->SetAdd2Img(TRUE); },
         "AD|A@x|" + ct,
         {},
         {},
         nullptr},
        {"add image: the head handed over", add, "ADA@x|" + ct, {"AddSoustractionImage"}, {}, "AD4@"},
        {"add image: the head cut at its bar", add, "AD|A@x|" + ct, {"AddSoustractionImage"}, {}, "AD"},
        {"add image: a FIFO is never opened", add, "AD@x|" + fifoWin, {}, {notAFile}, nullptr},
        {"add image: a file outside the disc that is no image",
         add,
         "AD@x|" + winpath::FromNative("/etc/passwd"),
         {"AddSoustractionImage"},
         {},
         "AD@"},
    };
    // Each dropped image that is read is first shown in the header dialog, which the person closes.
    uitest::DialogAnswerer headers("Information Dicom", IDCANCEL, CDicomImageInfo::IDC_TEXT);
    int headersShown = 0;
    for (const DropRow& r : rows) {
        // All modes are switched off and the image is cleared before each row, since the rows
        // share one control and would otherwise inherit the mode of the one before.
        m_ctrl->SetWinPrint(FALSE);
        m_ctrl->SetAdd2Img(FALSE);
        m_ctrl->SetStitching(FALSE);
        m_ctrl->ClearBitmap();
        m_ctrl->SetIndexCurrent(4);
        // A hand-over file left by an earlier row would satisfy, or spoil, the check at the end of
        // this one.
        fs::remove(fs::path(m_temp / "PELLIX/paramAddImg"));
        r.setup();
        g_boxes.clear();
        // Called for its side effect: the events that the setup caused are thrown away before the
        // drop.
        Events(kinds);
        uitest::DragAndDrop(Hwnd(), POINT{30, 30}, r.text, {});
        EXPECT_EQ(Events(kinds), r.events) << r.name;
        EXPECT_EQ(g_boxes, r.boxes) << r.name;
        for (const uitest::DialogAnswerer::Answered& header : headers.Take()) {
            EXPECT_NE(header.itemText.find("(0028,0010)"), std::string::npos) << r.name << ": the listing";
            ++headersShown;
        }
        const fs::path written = fs::path(m_temp / "PELLIX/paramAddImg");
        if (r.paramAddImg) {
            std::ifstream in(written, std::ios::binary);
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(content, r.paramAddImg) << r.name;
        } else {
            EXPECT_FALSE(fs::exists(written)) << r.name;
        }
        m_addition.reset();
    }
    EXPECT_EQ(headersShown, 4) << "the stitched CT, the refused one, and the two added CTs";
}

TEST_F(MorvaneMenu, TheHandOverFileGoesWhereItCanBeWrittenOrTheFailureIsSaid) {
    namespace fs = std::filesystem;
    Show(SampleCt());
    // The program's folder gone (as a read-only disc refuses a file): the settings folder takes it.
    const fs::path gone = fs::path(m_temp / "gone");
    fs::create_directories(gone);
    // Once inside, the folder is removed. On Linux the process keeps its deleted working folder,
    // in which no file can be created, so the first place to write to fails.
    fs::current_path(gone);
    fs::remove(gone);
    const auto choice = uitest::ChooseFromNextMenu({"Additionner image"});
    RightClick();
    ASSERT_TRUE(choice->chosen);
    EXPECT_EQ(Events({"AddSoustractionImage"}), Strings{"AddSoustractionImage"});
    std::ifstream in(m_temp / "windows/paramAddImg", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, m_ctrl->GetState().m_sopUid);
    // Nowhere to write: said on the screen, nothing fired.
    const std::string settings = getenv("PLATFORM_WINDOWS_DIR");
    // A regular file where a folder is needed: "blocker/windows" can neither be opened nor created
    // below it, so the second place fails too.
    std::ofstream(m_temp / "blocker") << "x";
    setenv("PLATFORM_WINDOWS_DIR", (m_temp / "blocker/windows").c_str(), 1);
    const auto again = uitest::ChooseFromNextMenu({"Additionner image"});
    RightClick();
    // Put back before the assertions, because a fatal one returns at once and would leave the
    // changed setting to later tests.
    setenv("PLATFORM_WINDOWS_DIR", settings.c_str(), 1);
    ASSERT_TRUE(again->chosen);
    EXPECT_TRUE(Events({"AddSoustractionImage"}).empty());
    EXPECT_EQ(g_boxes,
              Strings{"Le fichier d'échange de l'addition d'images (paramAddImg) n'a pas pu être écrit."});
    // The working folder also belongs to the whole process, and the present one no longer exists.
    fs::current_path(m_temp / "PELLIX");
}

// A data object whose text block is not terminated, or that offers only file names.
class BlockData final : public CComObjectOf<IDataObject, &IID_IDataObject> {
public:
    // The bytes are kept exactly as given, with no terminator added.
    BlockData(std::string bytes, CLIPFORMAT format) : m_bytes(std::move(bytes)), m_format(format) {}
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
        return f && f->cfFormat == m_format ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* medium) override {
        if (QueryGetData(f) != S_OK)
            return DV_E_FORMATETC;
        // The block is asked for at the size of the bytes, with no room for a null character. With
        // no releasing object named in the medium, the receiver has to free it.
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, m_bytes.size());
        std::memcpy(::GlobalLock(block), m_bytes.data(), m_bytes.size());
        ::GlobalUnlock(block);
        *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
        return S_OK;
    }

private:
    std::string m_bytes;
    CLIPFORMAT m_format;
};

TEST(MorvaneDropTarget, ATextIsBoundedByItsBlockAndFilesChangeNothing) {
    std::vector<std::string> got;
    CComPtr<CMorvaneDropTarget> target;
    target.Attach(CMorvaneDropTarget::Create([&](const char* t, std::size_t n) { got.emplace_back(t, n); }));
    struct Row {
        std::string bytes;
        CLIPFORMAT format;
        // The effect expected when the drag enters. Dropping files is welcomed with a copy there,
        // although the drop itself then delivers nothing.
        DWORD enterEffect;
        std::vector<std::string> received;
    };
    // The length 5 keeps what stands behind the inner null character. Without it the string would
    // end at "ab" and the row would not test a terminator inside the block.
    const Row rows[] = {
        {"abc@xyz", CF_TEXT, DROPEFFECT_COPY, {"abc@xyz"}},           // not terminated
        {std::string("ab\0cd", 5), CF_TEXT, DROPEFFECT_COPY, {"ab"}}, // a terminator inside
        {"files", CF_HDROP, DROPEFFECT_COPY, {}},                     // welcome, ignored
        {"bitmap", 2, DROPEFFECT_NONE, {}},                           // refused
    };
    for (const Row& r : rows) {
        got.clear();
        CComPtr<IDataObject> data;
        data.Attach(new BlockData(r.bytes, r.format));
        // The effect goes in as what the source allows and comes out as what the target takes, so
        // it is set anew before each call.
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragEnter(data, 0, POINTL{0, 0}, &effect);
        EXPECT_EQ(effect, r.enterEffect) << r.bytes;
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->Drop(data, 0, POINTL{0, 0}, &effect);
        // Reported as none even for a text that was taken, so a source that offered a move is not
        // told to remove its original.
        EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
        EXPECT_EQ(got, r.received) << r.bytes;
    }
    // Without a data object the call fails early, and the null effect pointer must not be written
    // through.
    EXPECT_EQ(target->Drop(nullptr, 0, POINTL{0, 0}, nullptr), E_INVALIDARG);
}

TEST(MorvaneDropTarget, TheEffectFollowsTheKeysAndWhatIsOffered) {
    constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    struct Row {
        bool allowed;
        DWORD keys;
        DWORD offered;
        DWORD effect;
    };
    // Ctrl with Shift asks for a link, Ctrl for a copy, Shift for a move. A key whose effect is
    // not offered gives none and does not fall back on another: Shift with only a copy offered is
    // refused. Without keys the first one offered is taken, in the order copy, move, link.
    const Row rows[] = {
        {false, 0, kAll, DROPEFFECT_NONE},
        {true, MK_CONTROL | MK_SHIFT, kAll, DROPEFFECT_LINK},
        {true, MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_NONE},
        {true, MK_CONTROL, kAll, DROPEFFECT_COPY},
        {true, MK_SHIFT, kAll, DROPEFFECT_MOVE},
        {true, MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_NONE},
        {true, 0, kAll, DROPEFFECT_COPY},
        {true, 0, DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_MOVE},
        {true, 0, DROPEFFECT_LINK, DROPEFFECT_LINK},
        {true, 0, 0, DROPEFFECT_NONE},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CMorvaneDropTarget::ComputeEffect(r.allowed, r.keys, r.offered), r.effect)
            << r.allowed << " " << r.keys << " " << r.offered;
}

TEST_F(MorvaneMenu, TheDragPayloadIsCutToItsField) {
    Show(SampleCt());
    const CString payload = m_ctrl->BuildDragPayload();
    const ControlState& s = m_ctrl->GetState();
    // Six fields joined by "|": path, image UID, series UID, study UID, patient's name and a
    // closing 0. The receiver can only tell them apart by their order.
    EXPECT_EQ(std::string(payload), std::string(s.m_path) + "|" + s.m_sopUid + "|" + s.m_seriesUid + "|" +
                                        s.m_studyUid + "|" + s.m_patientName + "|0");
    // A path as long as its field: the payload stops at 1,023 characters.
    m_ctrl->SetCurrentPath(std::string(1023, 'p').c_str());
    // The path alone fills the whole payload, so the bars and the five fields after it are lost.
    const CString cut = m_ctrl->BuildDragPayload();
    EXPECT_EQ(cut.GetLength(), CMorvaneCtrl::kDragPayloadChars);
}

} // namespace
} // namespace playtest
