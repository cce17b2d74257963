#pragma once
// The lists' row and header menus: their resources (French texts, as the menu resources hold them), the
// English and Spanish texts put in each time a menu opens, and the study report document.
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/resource_module.h"

enum : UINT {
    IDR_MENU_PATIENT = 138,
    IDR_MENU_STUDY = 140,
    IDR_MENU_SERIES = 141,
    IDR_MENU_STUDY_ROOT = 142,
    IDR_MENU_HEADERS = 143,
};

// Row menu commands that are not sorts.
enum : UINT {
    ID_PATIENT_ADD = 32787,
    ID_STUDY_ADD = 32792,
    ID_STUDY_REPORT = 32940,
    ID_SERIES_ADD = 32799,
    ID_SERIES_EXPORT_JPG = 32982,
    ID_STUDY_ROOT_ADD = 32804,
    ID_STUDY_ROOT_REPORT = 32850,
    ID_STUDY_ROOT_EXPORT_JPG = 32979,
};

// What one list's menus hold: its row menu, the "&Ajouter" item, the sort item of each column and the
// header menu's sub-menu with the item of each column.
struct ListMenuSpec {
    UINT rowMenu;
    UINT addCommand;
    std::span<const UINT> sortCommands;
    int headerSubMenu;
    std::span<const UINT> headerCommands;
};

extern const ListMenuSpec kPatientMenus;
extern const ListMenuSpec kStudyMenus;
extern const ListMenuSpec kSeriesMenus;
extern const ListMenuSpec kStudyRootMenus;

// The sort arrows the lists' headers show, bitmaps of the lists' module.
enum : UINT {
    IDB_SORT_DESCENDING = 178,
    IDB_SORT_ASCENDING = 179,
};

// The module holding the menus and the sort arrows, registered beside the program's own resources.
HINSTANCE ListMenuModule();
// Puts the current language's texts into a loaded row or header menu (French needs nothing).
void TranslateListMenu(HMENU menu);

// The report document of a study whose first image has this referenced file ID: the disc folder the
// DICOMDIR was read from ("..\" by default) and the ID without its last two components, then "\CR_KX10.DOC". Empty for an ID of one component, which has no folder to
// drop, and for one whose ".." would lead off the disc.
std::string StudyReportPath(std::string_view fileId);
// The same under the disc folder given (ending with a separator).
std::string StudyReportPath(std::string_view fileId, std::string_view discFolder);
// Opens the report of the patient's study with the desktop's application; a study without one (no file,
// no image to find its folder by) says so. A study not found does nothing.
void OpenStudyReport(std::string_view patientName, std::string_view patientId, std::string_view studyUid);
