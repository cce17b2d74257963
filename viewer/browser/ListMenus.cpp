/*
 * Holds the menus and sort arrows of the four lists as static tables, and opens a study's report
 * document. The tables are registered once as a resource module, with French captions; a menu
 * loaded from it goes through TranslateListMenu, which swaps captions in place by command id and
 * then handles the sort sub-menus, which have no id. The specs at the end tie each list to its row
 * menu, its commands and its part of the shared header menu, so ids and positions must agree
 * across the tables. The report's path is derived from an image's file ID and checked against the
 * disc folder before the shell opens it.
 */
#include "viewer/browser/ListMenus.h"

#include <memory>

#include "dicomlib/CLangFile.h"
#include "dicomlib/cDir.h"
#include "platform/mfc/afxmsgbox.h"
#include "platform/ui/menus.h"
#include "platform/ui/resource_table.h"
#include "platform/ui/shellapi.h"
#include "platform/win32/paths.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/cDCMDir.h"
#include "viewer/shell/UiLanguage.h"

// Drawn at build time.
extern const std::span<const unsigned char> kSortAscendingPng;
extern const std::span<const unsigned char> kSortDescendingPng;

namespace {

using platform::res::Menu;
using platform::res::MenuItem;

constexpr UINT kPopup = MF_POPUP;
constexpr UINT kItem = MF_STRING;

// The first number is the nesting depth: the depth 2 items belong to the depth 1 popup above them,
// and a return to depth 1 closes it. Popups have command 0, so they cannot be looked up by
// command.
constexpr MenuItem kPatientItems[] = {
    {0, kPopup, 0, "Patient"},
    {1, kItem, ID_PATIENT_ADD, "&Ajouter"},
    {1, kPopup, 0, "&Trier"},
    {2, kItem, 32949, "&ID patient "},
    {2, kItem, 32788, "&Nom patient"},
    {2, kItem, 32790, "&Date de naissance"},
    {2, kItem, 32791, "&Sexe"},
};

// Accented letters are single bytes, as the ANSI menu calls take them. A literal is split after
// \xE9 where the next letter is also a hex digit: in "m\xE9" "decin" the d, e and c would
// otherwise be read as part of the escape.
constexpr MenuItem kStudyItems[] = {
    {0, kPopup, 0, "Examen"},
    {1, kItem, ID_STUDY_ADD, "&Ajouter"},
    {1, kPopup, 0, "&Trier"},
    {2, kItem, 32950, "&Date examen"},
    {2, kItem, 32789, "&ID examen"},
    {2, kItem, 32795, "&Description"},
    {2, kItem, 32951, "Modalit\xE9"},
    {2, kItem, 32797, "&Nom m\xE9" "decin"},
    {2, kItem, 32798, "&Nombre de s\xE9ries"},
    {1, kItem, ID_STUDY_REPORT, "Afficher le rapport"},
};

constexpr MenuItem kSeriesItems[] = {
    {0, kPopup, 0, "S\xE9rie"},
    {1, kItem, ID_SERIES_ADD, "&Ajouter"},
    {1, kPopup, 0, "&Trier Par"},
    {2, kItem, 32796, "&Date"},
    {2, kItem, 32800, "&Modalit\xE9"},
    {2, kItem, 32801, "&Num\xE9ro de la s\xE9rie"},
    {2, kItem, 32802, "Nombre des &images"},
    {1, kItem, ID_SERIES_EXPORT_JPG, "Exporter JPG"},
};

constexpr MenuItem kStudyRootItems[] = {
    {0, kPopup, 0, "Examens"},
    {1, kItem, ID_STUDY_ROOT_ADD, "&Ajouter"},
    {1, kPopup, 0, "&Trier Par"},
    {2, kItem, 32806, "&Date examen"},
    {2, kItem, 32812, "&Nom patient"},
    {2, kItem, 32811, "&ID patient"},
    {2, kItem, 32808, "&Description examen"},
    {2, kItem, 32807, "&ID examen "},
    {2, kItem, 32974, "Modalit\xE9"},
    {2, kItem, 32809, "&Nom m\xE9" "decin"},
    {2, kItem, 32810, "Nombre de s\xE9ries"},
    {2, kItem, 32814, "&Sexe"},
    {2, kItem, 32971, "Date de naissance"},
    {1, kItem, ID_STUDY_ROOT_REPORT, "Afficher le Rapport"},
    {1, kItem, ID_STUDY_ROOT_EXPORT_JPG, "Exporter JPG"},
};

// The four popups are picked by position, not by caption: headerSubMenu in the specs below is 0
// for the study root list, 1 for series, 2 for studies and 3 for patients. Reordering them means
// changing those numbers too.
constexpr MenuItem kHeaderItems[] = {
    {0, kPopup, 0, "0:Header_str"},
    {1, kItem, 32904, "Date"},
    {1, kItem, 32905, "Nom Patient"},
    {1, kItem, 32906, "ID Patient"},
    {1, kItem, 32908, "Description"},
    {1, kItem, 32907, "ID examen"},
    {1, kItem, 32909, "Modalit\xE9"},
    {1, kItem, 32910, "Nom m\xE9" "decin"},
    {1, kItem, 32911, "Nombre de s\xE9ries"},
    {1, kItem, 32912, "Sexe"},
    {1, kItem, 32913, "Date de naissance"},
    {1, kItem, 32937, "UID de l'examen"},
    {0, kPopup, 0, "1:Header_sr"},
    {1, kItem, 32938, "Date"},
    {1, kItem, 32939, "Modalit\xE9"},
    {1, kItem, 32918, "N\xB0 de la s\xE9rie"},
    {1, kItem, 32919, "Nombre d'Images"},
    {1, kItem, 32941, "S\xE9rie UID"},
    {0, kPopup, 0, "2:Header_st"},
    {1, kItem, 32942, "Date"},
    {1, kItem, 32943, "ID examen"},
    {1, kItem, 32944, "Description"},
    {1, kItem, 32945, "Modalit\xE9"},
    {1, kItem, 32925, "Nom m\xE9" "decin"},
    {1, kItem, 32946, "Nombre de s\xE9ries"},
    {1, kItem, 32947, "UID de l'examen"},
    {0, kPopup, 0, "3:Header_pat"},
    {1, kItem, 32948, "ID patient"},
    {1, kItem, 32930, "Nom Patient"},
    {1, kItem, 32931, "Date de Naissance"},
    {1, kItem, 32932, "Sexe"},
};

constexpr Menu kMenus[] = {
    {IDR_MENU_PATIENT, kPatientItems},     {IDR_MENU_STUDY, kStudyItems},
    {IDR_MENU_SERIES, kSeriesItems},       {IDR_MENU_STUDY_ROOT, kStudyRootItems},
    {IDR_MENU_HEADERS, kHeaderItems},
};

// Const rather than constexpr, as the picture spans are defined elsewhere and their values are not
// constants here.
const platform::res::Picture kPictures[] = {
    {IDB_SORT_DESCENDING, platform::res::PictureKind::Bitmap, kSortDescendingPng},
    {IDB_SORT_ASCENDING, platform::res::PictureKind::Bitmap, kSortAscendingPng},
};

const platform::res::ModuleResources kResources{"list menus", {}, kMenus, {}, {}, {}, kPictures};

// English and Spanish texts of the items; the flat list's sort items have none and stay French.
struct ItemTexts {
    UINT id;
    const char* english;
    const char* spanish;
};

// One table serves the row menus and the header menu; ids absent from the menu at hand are
// skipped, so the order of rows does not matter. An item added to a menu without a row here keeps
// its French caption.
constexpr ItemTexts kTexts[] = {
    {ID_PATIENT_ADD, "Add", "Agregar"},
    {32949, "Patient ID", "ID paciente"},
    {32788, "Patient name", "Nombre del paciente"},
    {32790, "Date of Birth", "Fecha de nacimiento"},
    {32791, "Sex", "Sexo"},
    {ID_STUDY_ADD, "Add", "Agregar"},
    {32950, "Exam date", "Fecha examen"},
    {32789, "ID Exam", "Examen ID"},
    {32795, "Description", "Descripci\xF3n"},
    {32951, "Modality", "Modalidad"},
    {32797, "Name doctor", "Nombre del M\xE9" "dico"},
    {32798, "Number of series", "N\xFAmero de serie"},
    {ID_STUDY_REPORT, "View Report", "Ver informe"},
    {ID_SERIES_ADD, "Add", "Agregar"},
    {32796, "Date", "Fecha"},
    {32800, "Modality", "Modalidad"},
    {32801, "N\xB0 series", "N\xB0 series"},
    {32802, "Number of image", "N\xFAmero de im\xE1genes"},
    {ID_SERIES_EXPORT_JPG, "Export JPG", "Exportar JPG"},
    {ID_STUDY_ROOT_ADD, "Add", "Agregar"},
    {ID_STUDY_ROOT_REPORT, "View Report", "Ver informe"},
    {ID_STUDY_ROOT_EXPORT_JPG, "Export JPG", "Exportar JPG"},
    {32948, "Patient ID", "ID paciente"},
    {32930, "Patient name", "Nombre del paciente"},
    {32931, "Date of Birth", "Fecha de nacimiento"},
    {32932, "Sex", "Sexo"},
    {32942, "Date", "Fecha"},
    {32943, "ID Exam", "Examen ID"},
    {32944, "Description", "Descripci\xF3n"},
    {32945, "Modality", "Modalidad"},
    {32925, "Name doctor", "Nombre del M\xE9" "dico"},
    {32946, "Number of series", "N\xFAmero de serie"},
    {32947, "UID Exam", "Examen UID"},
    {32938, "Date", "Fecha"},
    {32939, "Modality", "Modalidad"},
    {32918, "N\xB0 series", "N\xB0 series"},
    {32919, "Number of image", "N\xFAmero de im\xE1genes"},
    {32941, "Serie UID", "Serie UID"},
    {32904, "Exam date", "Fecha"},
    {32905, "Patient name", "Nombre del paciente"},
    {32906, "Patient ID", "ID paciente"},
    {32908, "Description", "Descripci\xF3n"},
    {32907, "Examen ID", "ID examen"},
    {32909, "Modality", "Modalidad"},
    {32910, "Doctor name", "Nombre del M\xE9" "dico"},
    {32911, "Number of series", "N\xFAmero de series"},
    {32912, "Sex", "Sexo"},
    {32913, "Date of Birth", "Fecha de nacimiento"},
    {32937, "UID exam", "UID examen"},
};

// In this and the next three arrays the index is the column, in the same order as the header
// arrays below: index 1 is the patient name in both kPatientSorts and kPatientHeaders.
constexpr UINT kPatientSorts[] = {32949, 32788, 32790, 32791};
constexpr UINT kStudySorts[] = {32950, 32789, 32795, 32951, 32797, 32798};
constexpr UINT kSeriesSorts[] = {32796, 32800, 32801, 32802};
constexpr UINT kStudyRootSorts[] = {32806, 32812, 32811, 32808, 32807, 32974, 32809, 32810, 32814, 32971};
constexpr UINT kPatientHeaders[] = {32948, 32930, 32931, 32932};
// One entry longer than kStudySorts: the last column, the study UID, has a header item but no sort
// item. The series and study root lists differ in the same way, so an index valid for headers may
// be past the end of the sorts.
constexpr UINT kStudyHeaders[] = {32942, 32943, 32944, 32945, 32925, 32946, 32947};
constexpr UINT kSeriesHeaders[] = {32938, 32939, 32918, 32919, 32941};
constexpr UINT kStudyRootHeaders[] = {32904, 32905, 32906, 32908, 32907, 32909, 32910, 32911, 32912, 32913, 32937};

// The sort sub-menus' captions are found by position, not by command.
void TranslateSubMenus(HMENU menu) {
    // GetMenuItemCount gives -1 on failure, which runs the loop zero times.
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        HMENU sub = GetSubMenu(menu, position);
        if (!sub)
            continue;
        char caption[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(position), caption, sizeof caption, MF_BYPOSITION);
        const std::string_view french(caption);
        // Both French spellings occur in the tables. Once translated, a caption matches neither,
        // so a second pass over the same menu leaves it alone.
        if (french == "&Trier" || french == "&Trier Par")
            ModifyMenuA(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP,
                        reinterpret_cast<UINT_PTR>(sub), ByUiLanguage("", "Sort", "Ordenar"));
        // The row menus keep their sort popup one level down, inside the depth 0 popup, so a
        // single pass over the top level would miss it.
        TranslateSubMenus(sub);
    }
}

} // namespace

// The specs hold spans over the arrays above, which have static storage, so the spans stay valid
// for the whole run.
const ListMenuSpec kPatientMenus{IDR_MENU_PATIENT, ID_PATIENT_ADD, kPatientSorts, 3, kPatientHeaders};
const ListMenuSpec kStudyMenus{IDR_MENU_STUDY, ID_STUDY_ADD, kStudySorts, 2, kStudyHeaders};
const ListMenuSpec kSeriesMenus{IDR_MENU_SERIES, ID_SERIES_ADD, kSeriesSorts, 1, kSeriesHeaders};
const ListMenuSpec kStudyRootMenus{IDR_MENU_STUDY_ROOT, ID_STUDY_ROOT_ADD, kStudyRootSorts, 0, kStudyRootHeaders};

HINSTANCE ListMenuModule() {
    // Beside the program's own table: the program's resource handle stays its own.
    static const HINSTANCE module = platform::RegisterResourceModule(&kResources);
    return module;
}

void TranslateListMenu(HMENU menu) {
    // Any other language value leaves the French captions as loaded. Nothing here puts French
    // back, so a menu already translated has to be loaded again to show it.
    if (gUiLanguage != 2 && gUiLanguage != 3)
        return;
    for (const ItemTexts& item : kTexts) {
        // A lookup by command also searches the sub-menus, so nested sort items are found from the
        // top menu. The result is -1 when the menu has no such item.
        const UINT state = GetMenuState(menu, item.id, MF_BYCOMMAND);
        if (state == static_cast<UINT>(-1))
            continue;
        // ModifyMenuA replaces the item's flags along with its text, so the check mark and the
        // greyed or disabled state are read first and passed back; otherwise translating would
        // reset them.
        ModifyMenuA(menu, item.id, MF_BYCOMMAND | MF_STRING | (state & (MF_CHECKED | MF_GRAYED | MF_DISABLED)),
                    item.id, ByUiLanguage(item.english, item.english, item.spanish));
    }
    TranslateSubMenus(menu);
}

std::string StudyReportPath(std::string_view fileId) {
    return StudyReportPath(fileId, gDicomDir.GetDiscFolder());
}

// Drops the last two components of the ID: "A\B\C\D" gives "A\B\C", then "A\B", and the result is
// the disc folder followed by "A\B\CR_KX10.DOC". The arrays returned by GetParentDir are owned and
// freed here.
std::string StudyReportPath(std::string_view fileId, std::string_view discFolder) {
    cDir dir;
    const std::string id(fileId);
    std::unique_ptr<char[]> parent(dir.GetParentDir(id.c_str()));
    if (!parent)
        return {};
    std::unique_ptr<char[]> folder(dir.GetParentDir(parent.get()));
    if (!folder)
        return {};
    // An empty folder gets no leading backslash, since the disc folder already ends with a
    // separator.
    const std::string relative = *folder.get() ? std::string(folder.get()) + "\\CR_KX10.DOC" : "CR_KX10.DOC";
    // The file ID comes from the disc: a document it names is looked for on the disc only.
    std::string inside;
    // Only the success of the join counts; the returned path is the plain concatenation, in the
    // form of the disc folder given.
    if (!winpath::JoinInside(discFolder, relative, inside))
        return {};
    return std::string(discFolder) + relative;
}

void OpenStudyReport(std::string_view patientName, std::string_view patientId, std::string_view studyUid) {
    const DirStudyRecord* study = CListTree::FindStudyRecord(patientName, patientId, studyUid);
    if (!study)
        return;
    const DirSeriesRecord* series = study->firstSeries;
    // Only the first image of the first series is consulted. Without one the path stays empty and
    // the no-report message below is shown.
    const DirImageRecord* image = series ? series->firstImage : nullptr;
    const std::string path = image ? StudyReportPath(image->referencedFileId) : std::string();
    cDir dir;
    if (path.empty() || !dir.FileExists(path.c_str())) {
        AfxMessageBox(gLangFile.GetText("MsgGaldricListStudy_noRapport"), MB_OK);
        return;
    }
    // A document the desktop has no program for is said, with its name, rather than nothing happening.
    const auto opened = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteA reports success with a value above 32; the handle type is only a carrier for
    // that number.
    if (opened <= 32) {
        const std::string text = gLangFile.GetText("MsgGaldricListStudy_noProgram").GetString();
        const std::string native = winpath::ToNativeLexical(winpath::FullWinPath(path));
        std::string message;
        bool named = false;
        // The text is expanded by hand, not used as a format string, so a stray percent sign in a
        // language table is copied as it stands. Each "%s" becomes the path and each backslash
        // followed by n a line break; the extra increment skips the second character of the pair.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 2, "%s") == 0) {
                message += native;
                named = true;
                ++i;
            } else if (text.compare(i, 2, "\\n") == 0) {
                message += '\n';
                ++i;
            } else {
                message += text[i];
            }
        }
        if (!named) // a language table without the text still names the document
            message += "\n" + native;
        AfxMessageBox(message.c_str(), MB_OK | MB_ICONWARNING);
    }
}
