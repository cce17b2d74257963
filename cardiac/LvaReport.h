#pragma once
// The ventricle report page: an A4 page at 150 dots per inch with the patient and examination, the ejection
// fraction by both methods, the contour picture and the schema with its segment table, the volumes and
// indices, and the end-diastolic and end-systolic frames with their contours, saved as a PNG.
#include <array>
#include <string>

#include "cardiac/QcaReport.h"

class CLvaAnalysis;
class LvaHost;

constexpr const char* kLvaReportName = "RPRLVA.png";

// The texts of the volume table and its heading values; an empty text is a place left empty.
struct LvaReportValues {
    std::string heartRate; // "%d bpm", or "N/A" below 10 beats per minute
    std::string bsa;       // "%.1f m²" when weight x height >= 60
    std::string weight;    // "%d kg" and "%d cm": whole kilograms and centimetres
    std::string height;
    // EDV, ESV, SV, CO, EDVI, ESVI, SVI, CI, for the first ([0]) and the second ([1]) method.
    std::array<std::array<std::string, 8>, 2> rows;
};
LvaReportValues LvaReportTexts(const CLvaAnalysis& lva);

// The page of the analysis's results and pictures (DrawShema first). The frames are drawn through the
// host's display under its frame lock, and the display is back on its frame afterwards. False when the
// work picture for the frames cannot be made.
bool DrawLvaReportPage(CLvaAnalysis& lva, LvaHost& host, QcaPicture& page);

// Draws the page and saves it as RPRLVA.png in `folder` (Windows form; null: the current folder), in the
// temporary folder when that one cannot be written. 1 with the native path in *savedPath; 0 when the page
// could not be drawn or saved (a failed save logged): the caller logs the failure and shows
// "MsgQD_QcaLvaDlg_CantCreateLVARap".
int GenererRapportLVA(LvaHost& host, CLvaAnalysis& lva, const char* folder, std::string* savedPath);
