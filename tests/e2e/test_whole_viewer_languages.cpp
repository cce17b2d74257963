// The whole viewer in each of its languages, as a person meets it: the list layout, the viewer layout on the
// CT, the tool rows (their pictures, tooltips and enabled buttons) and the settings dialogs. Every text on
// the screen is the language's wherever the language table or the design gives one, the lists' columns
// are wide enough for their texts, and each screen is kept as a PNG in the build's artifact folder. One
// suite per language: each starts the viewer once, and ctest runs each suite in a process of its own. A print
// refused by its target is said in the language, with the file and the cause.
#include "tests/e2e/WholeViewer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/listview.h"
#include "platform/ui/menus.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeview.h"
#include "platform/win32/codepage.h"
#include "tests/support/BuildPath.h"
#include "tests/support/OutputTargets.h"
#include "tests/support/TempDir.h"
#include "tests/support/dialog_test_support.h"
#include "tests/support/msgbox_test_support.h"
#include "tests/support/ui_test_support.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/shell/CImageToolBar.h"
#include "viewer/shell/CSettings.h"
#include "viewer/shell/SettingsDialogResources.h"
#include "viewer/view/CDicomView.h"

namespace wholeviewer {
namespace {

using namespace frame_ids;

// A language file's texts by key.
std::map<std::string, std::string> ReadLanguageFile(const std::string& path) {
    std::map<std::string, std::string> texts;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos && hash > 0)
            texts[line.substr(0, hash)] = line.substr(hash + 1);
    }
    return texts;
}

// A text as a person reads it: no mnemonic ampersand, no blanks at the ends.
std::string Plain(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    while (!text.empty() && blank(text.front()))
        text.erase(text.begin());
    return text;
}

// The French texts of the screens that English and Spanish say otherwise (the dialogs' resources and the
// captions of the lists that follow the language), as the design gives them.
const char* const kFrenchScreenTexts[] = {
    "Configuration de la d\xE9pendence",
    "Appliquer les effets sur toutes les images de la m\xEAme s\xE9rie",
    "Oui",
    "Annuler",
    "Configuration des Annotations",
    "Annotations \xE0 afficher",
    "Espacement",
    "Constructeur",
    "Num\xE9ro de la s\xE9rie",
    "Num\xE9ro de l'image",
    "Description du study",
    "Nom du patient",
    "Date de l'image",
    "Temps de l'image",
    "Toutes",
    "Aucune",
    "Choix d'application",
    "Sur toutes les images",
    "Uniquement sur la premi\xE8re image",
    "Configuration de l'affichage",
    "Choisir le mode d'affichage a appliqu\xE9",
    "Affichage sans qualit\xE9  (rapide)",
    "Affichage avec qualit\xE9 (moin rapide)",
    "Affichage automatique (recommand\xE9)",
    "Configuration du mode cin\xE9ma",
    "Sens du d\xE9"
    "filement des Images",
    "Ascendant",
    "Descendant",
    "Vitesse du d\xE9"
    "filement des images",
    "Nom patient",
    "ID patient",
    "Nom m\xE9"
    "decin",
    "Nombre de s\xE9ries",
    "Sexe",
    "Date naissance",
    "Modalit\xE9",
    "N\xB0 de la s\xE9rie",
    "Nombre d'images",
};

struct Language {
    const char* code;      // in Language.lang
    const char* file;      // its language file
    const char* name;      // of the screenshots
    const char* maleSexId; // the overlay's sex and ID of the CT's patient (a man)
};

const Language kEnglish{"ENG", "EngLang.lang", "english", "M GALD0001"};
const Language kSpanish{"ESP", "EspLang.lang", "spanish", "V GALD0001"};
const Language kFrench{"FR", "FrLang.lang", "french", "H GALD0001"};

// What a screen shows: texts with where they were seen.
struct SeenText {
    std::string text;
    std::string where;
};

bool Visible(HWND hwnd) {
    RECT r{};
    return ::IsWindowVisible(hwnd) && ::GetWindowRect(hwnd, &r) && r.right > r.left && r.bottom > r.top;
}

std::string ClassOf(HWND hwnd) {
    char name[64] = {};
    ::GetClassNameA(hwnd, name, sizeof name);
    return name;
}

void CollectMenu(HMENU menu, const std::string& where, std::vector<SeenText>& seen) {
    for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
        char text[256] = {};
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (*text)
            seen.push_back({text, where + " menu"});
        CollectMenu(::GetSubMenu(menu, i), where, seen);
    }
}

void CollectTree(HWND tree, HTREEITEM item, std::vector<SeenText>& seen) {
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        char text[260] = {};
        TVITEMA tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        if (::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv)))
            seen.push_back({text, "tree item"});
        CollectTree(tree,
                    reinterpret_cast<HTREEITEM>(
                        ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                    seen);
    }
}

// Every text the visible windows under the window show: window texts, the lists' column captions, the
// tree's labels.
// A list's columns that are shown (wider than nothing): index, caption and width.
struct ShownColumn {
    int index;
    std::string caption;
    int width;
};
std::vector<ShownColumn> ShownColumns(HWND list) {
    std::vector<ShownColumn> columns;
    for (int column = 0;; ++column) {
        char caption[128] = {};
        LVCOLUMNA info{};
        info.mask = LVCF_TEXT | LVCF_WIDTH;
        info.pszText = caption;
        info.cchTextMax = sizeof caption;
        if (!::SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(column),
                            reinterpret_cast<LPARAM>(&info)))
            break;
        if (info.cx > 0)
            columns.push_back({column, caption, info.cx});
    }
    return columns;
}

void CollectWindow(HWND hwnd, std::vector<SeenText>& seen) {
    if (!Visible(hwnd))
        return;
    const std::string kind = ClassOf(hwnd);
    char text[512] = {};
    ::GetWindowTextA(hwnd, text, sizeof text);
    if (*text && kind != "ScrollBar")
        seen.push_back({text, kind + " window"});
    if (kind == "SysListView32") {
        for (const auto& column : ShownColumns(hwnd))
            seen.push_back({column.caption, "list caption"});
    }
    if (kind == "SysTreeView32")
        CollectTree(hwnd, reinterpret_cast<HTREEITEM>(::SendMessageA(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0)),
                    seen);
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        CollectWindow(child, seen);
}

std::string Tooltip(CImageToolBar& bar, UINT command) {
    TOOLTIPTEXTA tip{};
    tip.hdr.hwndFrom = bar.GetSafeHwnd();
    tip.hdr.idFrom = command;
    tip.hdr.code = TTN_NEEDTEXTA;
    bar.SendMessage(WM_NOTIFY, command, reinterpret_cast<LPARAM>(&tip));
    return tip.lpszText ? tip.lpszText : "";
}

// The print dialog answered with a PDF file, and the print service refusing the document.
bool AnswerPrint(const platform::PrintDialogRequest&, platform::PrintDialogAnswer& answer) {
    answer.target.outputFile = "/tmp/galdric_language_print.pdf";
    answer.dotsPerInch = 72;
    return true;
}
bool RefuseDocument(platform::PrintStep step) {
    return step == platform::PrintStep::StartDoc;
}
// The print dialog answered with a file where a FIFO stands.
std::string gFifo;
bool AnswerFifo(const platform::PrintDialogRequest&, platform::PrintDialogAnswer& answer) {
    answer.target.outputFile = gFifo;
    answer.dotsPerInch = 72;
    return true;
}

class LanguageSuite : public ViewerSuite {
protected:
    static void StartIn(const Language& language) {
        s_language = &language;
        StartOptions options = StartOptions::OnDisc(GALDRIC_DISC_DIR);
        options.language = language.code;
        // What the start writes on the error output, kept for the test and written out again.
        ::testing::internal::CaptureStderr();
        s_started = StartViewer(options);
        s_startErrors = ::testing::internal::GetCapturedStderr();
        std::fputs(s_startErrors.c_str(), stderr);
        const std::string folder = options.programFolder + "/";
        s_own = ReadLanguageFile(folder + language.file);
        // The French texts the language says otherwise, from the language files and the screens' texts.
        s_foreign.clear();
        for (const auto& [key, text] : ReadLanguageFile(folder + "FrLang.lang")) {
            const auto own = s_own.find(key);
            if (own != s_own.end() && Plain(own->second) != Plain(text) && Plain(text).size() > 2)
                s_foreign.insert(Plain(text));
        }
        if (&language != &kFrench)
            for (const char* text : kFrenchScreenTexts)
                s_foreign.insert(Plain(text));
    }

    void SetUp() override { ASSERT_TRUE(s_started) << s_started.message(); }

    static std::string Shot(const std::string& what) {
        return std::string("language_") + s_language->name + "_" + what;
    }

    // The texts of another language among those seen, one per line.
    static std::string ForeignTexts(const std::vector<SeenText>& seen) {
        std::string found;
        for (const SeenText& s : seen)
            if (s_foreign.count(Plain(s.text)))
                found += "\n  \"" + s.text + "\" (" + s.where + ")";
        return found;
    }

    // The visible lists' columns too narrow for their captions or their cells.
    static std::string CutTexts(HWND hwnd) {
        std::string cut;
        if (!Visible(hwnd))
            return cut;
        if (ClassOf(hwnd) == "SysListView32") {
            const auto width = [hwnd](const char* text) {
                return static_cast<int>(
                    ::SendMessageA(hwnd, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text)));
            };
            const int rows = static_cast<int>(::SendMessageA(hwnd, LVM_GETITEMCOUNT, 0, 0));
            for (const ShownColumn& shown : ShownColumns(hwnd)) {
                const int column = shown.index;
                const char* caption = shown.caption.c_str();
                const int columnWidth = shown.width;
                // The caption between the header's margins and beside its sort arrow; a cell's text between
                // its margins.
                if (width(caption) + 12 > columnWidth)
                    cut += "\n  caption \"" + std::string(caption) + "\" in " + std::to_string(columnWidth) +
                           " pixels";
                for (int row = 0; row < rows; ++row) {
                    char cell[260] = {};
                    LVITEMA item{};
                    item.iSubItem = column;
                    item.pszText = cell;
                    item.cchTextMax = sizeof cell;
                    ::SendMessageA(hwnd, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                                   reinterpret_cast<LPARAM>(&item));
                    if (width(cell) + 6 > columnWidth)
                        cut += "\n  cell \"" + std::string(cell) + "\" under \"" + caption + "\" in " +
                               std::to_string(columnWidth) + " pixels";
                }
            }
        }
        for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            cut += CutTexts(child);
        return cut;
    }

    // A modal settings dialog opened by its menu command: its screenshot, its texts checked, then cancelled.
    static void CheckDialog(UINT command, const std::string& name) {
        std::vector<SeenText> seen;
        bool opened = false;
        uitest::RunModal([&] { return static_cast<INT_PTR>(Frame()->SendMessage(WM_COMMAND, command, 0)); },
                         {[&](HWND dialog) {
                             opened = true;
                             uitest::GrabToPng(dialog, Shot("dialog_" + name));
                             CollectWindow(dialog, seen);
                             ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                         }});
        EXPECT_TRUE(opened) << name;
        EXPECT_EQ(ForeignTexts(seen), "") << name;
    }

    static inline const Language* s_language = nullptr;
    static inline ::testing::AssertionResult s_started = ::testing::AssertionFailure();
    static inline std::map<std::string, std::string> s_own;
    static inline std::set<std::string> s_foreign;
    static inline std::string s_startErrors;

    // Every resource the start asks for is there, or known to be absent in this language: none is reported
    // missing.
    void StartMissesNoResource() {
        EXPECT_EQ(s_startErrors.find("no resource"), std::string::npos) << s_startErrors;
    }

    // Each language's checks, run in its suite.
    void ListLayoutSpeaksTheLanguage() {
        const HWND main = Frame()->GetSafeHwnd();
        Pump();
        uitest::GrabToPng(main, Shot("list_layout"));
        std::vector<SeenText> seen;
        CollectWindow(main, seen);
        CollectMenu(::GetMenu(main), "main", seen);
        EXPECT_EQ(ForeignTexts(seen), "");
        EXPECT_EQ(CutTexts(main), "");
    }

    // Ctrl+P reaches the print command in the language's frame; a print the system refuses is said in the
    // language.
    void PrintFailureIsSaidInTheLanguage() {
        ASSERT_TRUE(OpenSeries(1, 1, 1));
        const auto dialog = platform::SetPrintDialogPresenter(&AnswerPrint);
        const auto fault = platform::SetPrintFault(&RefuseDocument);
        {
            uitest::MessageBoxAnswers boxes({"OK"});
            const HWND target = ::GetFocus() ? ::GetFocus() : Frame()->GetSafeHwnd();
            uitest::KeyPress(target, VK_CONTROL, 0, MK_CONTROL);
            uitest::KeyClick(target, 'P', 0, MK_CONTROL);
            uitest::KeyRelease(target, VK_CONTROL);
            Pump();
            ASSERT_EQ(boxes.Seen().size(), 1u);
            const std::string text = boxes.Seen()[0].text;
            EXPECT_EQ(Plain(text), Plain(Cp1252ToUtf8(s_own["MsgGaldricMainFram_ImpCanceled"])));
            EXPECT_EQ(ForeignTexts({{Utf8ToCp1252(text), "print failure"}}), "");
            // The person cancelled nothing: the failure is not told as a cancel in any language.
            std::string lower = Plain(text);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            for (const char* cancel : {"cancel", "annul"})
                EXPECT_EQ(lower.find(cancel), std::string::npos) << text;
        }
        platform::SetPrintDialogPresenter(dialog);
        platform::SetPrintFault(fault);
    }

    // A print to a file where a FIFO stands is refused unopened, and said in the language: the document's
    // sentence, the file as chosen, the cause.
    void PrintOntoWhatIsNoFileIsSaidInTheLanguage() {
        ASSERT_TRUE(OpenSeries(1, 1, 1));
        TempDir dir;
        gFifo = dir / "page.pdf";
        ASSERT_EQ(::mkfifo(gFifo.c_str(), 0666), 0);
        outputtest::FifoGuard guard(gFifo);
        const auto dialog = platform::SetPrintDialogPresenter(&AnswerFifo);
        {
            uitest::MessageBoxAnswers boxes({"OK"});
            boxes.KeepPictures(Shot("print_onto_a_fifo"));
            const HWND target = ::GetFocus() ? ::GetFocus() : Frame()->GetSafeHwnd();
            uitest::KeyPress(target, VK_CONTROL, 0, MK_CONTROL);
            uitest::KeyClick(target, 'P', 0, MK_CONTROL);
            uitest::KeyRelease(target, VK_CONTROL);
            Pump();
            ASSERT_EQ(boxes.Seen().size(), 1u);
            const std::string text = boxes.Seen()[0].text;
            EXPECT_EQ(text, Cp1252ToUtf8(s_own["MsgGaldricMainFram_PrintFileNotWritten"]) + "\n" + gFifo +
                                "\n" + Cp1252ToUtf8(s_own["MsgOutput_NotAFile"]));
            EXPECT_EQ(ForeignTexts({{Utf8ToCp1252(text), "print onto a FIFO"}}), "");
        }
        platform::SetPrintDialogPresenter(dialog);
        EXPECT_FALSE(guard.Written());
        EXPECT_EQ(outputtest::NodeAt(gFifo).type, static_cast<mode_t>(S_IFIFO));
    }

    void ViewerLayoutSpeaksTheLanguageAndEnablesEveryTool() {
        ASSERT_TRUE(OpenSeries(1, 1, 1));
        ASSERT_TRUE(ChooseGrid(1));
        const HWND main = Frame()->GetSafeHwnd();
        Pump();
        uitest::GrabToPng(main, Shot("viewer_layout"));
        std::vector<SeenText> seen;
        CollectWindow(main, seen);
        CollectMenu(::GetMenu(main), "main", seen);
        EXPECT_EQ(ForeignTexts(seen), "");
        EXPECT_EQ(CutTexts(main), "");
        // The overlay's sex letter, formatted where the image was read, is the language's.
        ASSERT_NE(Viewport(0), nullptr);
        ASSERT_NE(Viewport(0)->m_pDataset, nullptr);
        EXPECT_STREQ(Viewport(0)->m_pDataset->m_annotationTexts.m_sexAndId, s_language->maleSexId);

        // Every button's tooltip is the language's text of its key.
        const struct {
            CImageToolBar& bar;
            UINT command;
            const char* key;
        } tips[] = {{Frame()->ZoomBar(), kZoomIn, "TipZandrel_imgToolBar_ZoomIn"},
                    {Frame()->ZoomBar(), kInvert, "TipZandrel_imgToolBar_invers"},
                    {Frame()->MeasuresBar(), kCmdToolDistance, "TipZandrel_MyToolBar_Line"},
                    {Frame()->NavigationBar(), kAutoCine, "TipZandrel_CineAuto"},
                    {Frame()->NavigationBar(), kNextImage, "TipZandrel_Tb_GoToNext"}};
        for (const auto& tip : tips)
            EXPECT_EQ(Tooltip(tip.bar, tip.command), s_own[tip.key]) << tip.key;

        // The display control carries out every command of the rows: none is greyed.
        CImageToolBar* bars[] = {&Frame()->NavigationBar(), &Frame()->MeasuresBar(), &Frame()->ZoomBar()};
        for (CImageToolBar* bar : bars) {
            CToolBarCtrl& ctrl = bar->GetToolBarCtrl();
            for (int i = 0; i < ctrl.GetButtonCount(); ++i) {
                TBBUTTON button{};
                ctrl.GetButton(i, &button);
                if (button.fsState & TBSTATE_HIDDEN || button.fsStyle & TBSTYLE_SEP)
                    continue;
                EXPECT_TRUE(ctrl.IsButtonEnabled(button.idCommand)) << "command " << button.idCommand;
            }
        }
        uitest::GrabToPng(Frame()->ZoomBar().GetSafeHwnd(), Shot("zoom_row"));
        uitest::GrabToPng(Frame()->MeasuresBar().GetSafeHwnd(), Shot("measures_row"));
        uitest::GrabToPng(Frame()->NavigationBar().GetSafeHwnd(), Shot("navigation_row"));
    }

    void DialogsSpeakTheLanguage() {
        ASSERT_TRUE(OpenSeries(1, 1, 1));
        CheckDialog(kConfigMultiMode, "multi_mode");
        CheckDialog(kConfigAnnotLevel, "annotation_level");
        CheckDialog(kConfigDisplay, "display");
        // The display mode has no effect on the viewports yet, but the dialog says nothing of the kind: the
        // choice is kept in the settings for when it does.
        uitest::RunModal(
            [&] { return static_cast<INT_PTR>(Frame()->SendMessage(WM_COMMAND, kConfigDisplay, 0)); },
            {[](HWND dialog) { uitest::ClickDlgItem(dialog, IDC_DISPLAY_FAST); },
             [](HWND dialog) { uitest::ClickDlgItem(dialog, IDOK); }});
        ASSERT_NE(gSettings, nullptr);
        EXPECT_EQ(gSettings->GetInt("Display Settings", "Display Settings value"), 0);

        // The cine settings window, modeless: shown by its menu command, whole (its title and its bottom).
        Frame()->SendMessage(WM_COMMAND, kConfigCine, 0);
        Pump();
        ASSERT_TRUE(gCineDialog && ::IsWindowVisible(gCineDialog->GetSafeHwnd()));
        const HWND cine = gCineDialog->GetSafeHwnd();
        uitest::GrabToPng(cine, Shot("dialog_cine"));
        std::vector<SeenText> seen;
        CollectWindow(cine, seen);
        EXPECT_EQ(ForeignTexts(seen), "");
        RECT client{};
        ::GetClientRect(cine, &client);
        for (HWND child = ::GetWindow(cine, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(child))
                continue;
            RECT r{};
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(nullptr, cine, reinterpret_cast<POINT*>(&r), 2);
            EXPECT_LE(r.bottom, client.bottom) << ClassOf(child) << " below the window's bottom";
            EXPECT_LE(r.right, client.right) << ClassOf(child) << " beyond the window's right edge";
        }
        // The caption fits beside the window manager's buttons in a title font a third larger than the
        // dialog's and bold, as window managers draw their titles.
        char title[128] = {};
        ::GetWindowTextA(cine, title, sizeof title);
        LOGFONTA lf{};
        ASSERT_TRUE(
            ::GetObjectA(reinterpret_cast<HGDIOBJ>(::SendMessageA(cine, WM_GETFONT, 0, 0)), sizeof lf, &lf));
        lf.lfHeight = lf.lfHeight * 4 / 3;
        lf.lfWeight = FW_BOLD;
        HFONT titleFont = ::CreateFontIndirectA(&lf);
        HDC dc = ::GetDC(cine);
        HGDIOBJ old = ::SelectObject(dc, titleFont);
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, title, static_cast<int>(std::strlen(title)), &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(cine, dc);
        ::DeleteObject(titleFont);
        RECT window{};
        ::GetWindowRect(cine, &window);
        EXPECT_LE(extent.cx + 3 * ::GetSystemMetrics(SM_CXSIZE), window.right - window.left)
            << "the title \"" << title << "\"";
        gCineDialog->CloseIfOpen();
        Pump();
    }
};

class WholeViewerEnglish : public LanguageSuite {
protected:
    static void SetUpTestSuite() { StartIn(kEnglish); }
    static void TearDownTestSuite() { StopViewer(); }
};

class WholeViewerSpanish : public LanguageSuite {
protected:
    static void SetUpTestSuite() { StartIn(kSpanish); }
    static void TearDownTestSuite() { StopViewer(); }
};

// French, the resources' own language: the texts fit there too (the longest captions and titles).
class WholeViewerFrench : public LanguageSuite {
protected:
    static void SetUpTestSuite() { StartIn(kFrench); }
    static void TearDownTestSuite() { StopViewer(); }
};

TEST_F(WholeViewerEnglish, StartMissesNoResource) {
    StartMissesNoResource();
}
TEST_F(WholeViewerEnglish, ListLayoutSpeaksEnglish) {
    ListLayoutSpeaksTheLanguage();
}
TEST_F(WholeViewerEnglish, ViewerLayoutSpeaksEnglishAndEnablesEveryTool) {
    ViewerLayoutSpeaksTheLanguageAndEnablesEveryTool();
}
TEST_F(WholeViewerEnglish, PrintFailureIsSaidInEnglish) {
    PrintFailureIsSaidInTheLanguage();
}
TEST_F(WholeViewerEnglish, PrintOntoAFifoIsSaidInEnglish) {
    PrintOntoWhatIsNoFileIsSaidInTheLanguage();
}
TEST_F(WholeViewerEnglish, DialogsSpeakEnglish) {
    DialogsSpeakTheLanguage();
}

TEST_F(WholeViewerSpanish, StartMissesNoResource) {
    StartMissesNoResource();
}
TEST_F(WholeViewerSpanish, ListLayoutSpeaksSpanish) {
    ListLayoutSpeaksTheLanguage();
}
TEST_F(WholeViewerSpanish, ViewerLayoutSpeaksSpanishAndEnablesEveryTool) {
    ViewerLayoutSpeaksTheLanguageAndEnablesEveryTool();
}
TEST_F(WholeViewerSpanish, PrintFailureIsSaidInSpanish) {
    PrintFailureIsSaidInTheLanguage();
}
TEST_F(WholeViewerSpanish, PrintOntoAFifoIsSaidInSpanish) {
    PrintOntoWhatIsNoFileIsSaidInTheLanguage();
}
TEST_F(WholeViewerSpanish, DialogsSpeakSpanish) {
    DialogsSpeakTheLanguage();
}

TEST_F(WholeViewerFrench, StartMissesNoResource) {
    StartMissesNoResource();
}
TEST_F(WholeViewerFrench, ListLayoutFits) {
    ListLayoutSpeaksTheLanguage();
}
TEST_F(WholeViewerFrench, ViewerLayoutFitsAndEnablesEveryTool) {
    ViewerLayoutSpeaksTheLanguageAndEnablesEveryTool();
}
TEST_F(WholeViewerFrench, PrintFailureIsSaidInFrench) {
    PrintFailureIsSaidInTheLanguage();
}
TEST_F(WholeViewerFrench, PrintOntoAFifoIsSaidInFrench) {
    PrintOntoWhatIsNoFileIsSaidInTheLanguage();
}
TEST_F(WholeViewerFrench, DialogsFit) {
    DialogsSpeakTheLanguage();
}

} // namespace
} // namespace wholeviewer
