#pragma once
// What the context menu of a viewport is built from, and the patient history list its "Series" and
// "Examen" submenus show.
#include <cstddef>
#include <optional>
#include <vector>

#include "measure/DrawObjKind.h"
#include "platform/mfc/CString.h"

// The state a right click finds the control in.
struct ContextMenuCase {
    bool imageShown = false;
    // The kind of the selected annotation object, none without one.
    std::optional<DrawObjKind> selectedKind;
    bool selectedIsCircle = false;
    bool selectedHasOwner = false;
    bool measureShown = false;
    bool rgbImage = false; // the multi-frame loader's dataset is RGB: no shutter from an object
    bool printWindow = false;
    bool addImage = false;
    bool stitching = false;
    bool booklet = false;
    bool printWindows = false; // the SetPrintWindows switch
    bool discViewer = false;   // the disc viewer hosts the control
    int appMode = 2;           // "ModeApp"
    int modeExecution = 1;     // "Mode Execution": 0 for "QZ"
    bool printLayoutVisible = false;
    bool hasShutter = false;
    bool nothingToPaste = true;
    bool hasPrintPercent = false;
    int printPercent = 0;
};

// The patient history list as the host gives it: studies separated by "#", each a header of five strings
// (label, date, time, study UID, "|") and its series of four strings (number, text, series UID, a number).
struct HistorySeries {
    CString number;
    CString text;
    CString uid;
    CString value;
};
struct HistoryStudy {
    CString label;
    CString date;
    CString time;
    CString uid;
    std::vector<HistorySeries> series;
};
// The studies of the list, in order. The list comes from the host: a header without its five strings and
// its "|", or a series without its four, ends the walk there, never past the list's end.
std::vector<HistoryStudy> ParsePatientHistory(const std::vector<CString>& list);

// Command ids of the series and study items: series k (from 0) of the control's study is 11074 + k up to
// k = 28, then 11123 + (k - 29) up to k = 40; item k of the study list is 21074 + k up to k = 400.
namespace seriesmenu {
constexpr UINT kSeriesFirst = 11074;
constexpr UINT kSeriesLast = 11102;
constexpr UINT kSeriesMoreFirst = 11123;
constexpr UINT kSeriesMoreLast = 11134;
constexpr UINT kStudyFirst = 21074;
constexpr UINT kStudyLast = 21474;
constexpr std::size_t kMaxSeries =
    (kSeriesLast - kSeriesFirst + 1) + (kSeriesMoreLast - kSeriesMoreFirst + 1);
// The command of series k, 0 beyond the last one served.
UINT SeriesCommand(std::size_t k);
// The series a command selects, -1 for another command.
int SeriesOfCommand(UINT id);
} // namespace seriesmenu
