#pragma once
// The two pictures of a coronary analysis: the schema, a diameter profile of the analysed segment with its
// minimum, reference, start and end marked (CQcaAnalysis::DrawShema), and the report page, an A4 page at
// 150 dots per inch with the patient's header, the schema, a snapshot of the image with the outline and the
// numbers, saved as a PNG. Both are drawn through the platform's GDI on device-independent bitmaps.
#include <cstdint>
#include <string>
#include <vector>

class CQcaAnalysis;
struct QcaResult;

// A picture of 32-bit pixels (0x00RRGGBB), top row first.
struct QcaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

constexpr int kQcaReportWidth = 1240; // A4 at 150 dpi
constexpr int kQcaReportHeight = 1754;
constexpr const char* kQcaReportName = "RPRQCA.PNG";

// The report page of the analysis's last results (ComputeResults runs first) with its schema (drawn when
// missing) and the snapshot (optional). False when the page cannot be made.
bool DrawQcaReportPage(CQcaAnalysis& analysis, const QcaPicture* snapshot, QcaPicture& page);

// Draws the page and saves it as RPRQCA.PNG in `folder` (Windows form; null: the current folder),
// replacing an older file; when that folder cannot be written (a read-only disc), in the temporary folder.
// 1 with the path written in *savedPath (native form, to show the user), 0 when no page could be saved
// (logged).
int GenererRapportQCA(CQcaAnalysis& analysis, const QcaPicture* snapshot, const char* folder,
                      std::string* savedPath);

// The diameter reduction in percent, (1 - minimum / reference) x 100; 0 without a reference.
double QcaDiameterReduction(const QcaResult& result);

// False when the minimum lies below the narrowest diameter the image resolves: the dialog and the report
// then say so instead of printing it, and give the reduction as a lower bound (QcaReductionAtLeast).
bool QcaMinimumResolved(const QcaResult& result);
double QcaReductionAtLeast(const QcaResult& result);

// The results dialog's lines: minimum, reference, reduction, length. An unresolved minimum is said so in the
// interface's language (gLangFile).
struct QcaDialogLines {
    std::string minimum, reference, reduction, length;
};
QcaDialogLines QcaResultLines(const QcaResult& result);
// The report's figures for the same four lines, and the note under them (empty when the minimum is resolved).
struct QcaReportFigures {
    std::string figures[4];
    std::string note;
};
QcaReportFigures QcaReportValues(const QcaResult& result);

// The page as day/month/year of a DICOM date "YYYYMMDD"; empty for a value shorter than 8 characters.
std::string QcaReportDate(const char* studyDate);
