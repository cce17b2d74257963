/*
 * Draws a coronary analysis for the user as a profile picture and a full report page, and words
 * its figures for the report and the dialog. A report starts in GenererRapportQCA, which has the
 * page drawn in memory and then saved. The page calls DrawShema first, because that runs
 * ComputeResults and refills the grey schema, and only then reads the results. Report and dialog
 * share the same tests: noise is looked at first, then whether the minimum can be resolved, and
 * these decide between a figure, a bound and a message.
 */
#include "cardiac/QcaReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaCanvas.h"
#include "cardiac/ReportDrawing.h"
#include "dicomlib/CDicomObject.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Tags.h"
#include "platform/gdi/text.h"
#include "platform/win32/cp1252_literal.h"

namespace {

// COLORREF keeps red in the low byte, whereas QcaPicture pixels keep it in bits 16 to 23, so these
// constants cannot be stored as picture pixels unchanged.
constexpr COLORREF kGrey = RGB(150, 150, 150);
constexpr COLORREF kOrange = RGB(237, 134, 13);

// A fixed banner for the page's right edge: orange with a grey rule, 76 x 1100.
void Banner(HDC dc, int x, int y, int width, int height) {
    HBRUSH orange = CreateSolidBrush(kOrange);
    // FillRect leaves out the right and bottom edges, so x 1154 with width 38 fills columns 1154
    // to 1191.
    const RECT band{x, y, x + width, y + height};
    FillRect(dc, &band, orange);
    DeleteObject(orange);
    QcaSelected pen(dc, CreatePen(PS_SOLID, 2, kGrey));
    QcaLine(dc, x + width / 2, y, x + width / 2, y + height);
}

} // namespace

// Cuts by position without checking for digits: "20240305" gives "05/03/2024", and anything after
// the eighth character is dropped. Null gives an empty string too.
std::string QcaReportDate(const char* studyDate) {
    if (!studyDate || std::strlen(studyDate) < 8)
        return std::string();
    const std::string d(studyDate, 8);
    return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
}

// On entry width and height are the room offered; on success they hold the plot's size, 2 less
// each way than the stored schema. m_schema is replaced only at the end, so after a return of 0 it
// must not be taken for this run's drawing.
int CQcaAnalysis::DrawShema(int& width, int& height) {
    const QcaFigures figures = ComputeResults();
    if (m_nodes.empty())
        return 0;
    const AnalysisNode& first = m_nodes.front();
    const double length = Distance(first.centre, m_nodes.back().centre), largest = figures.largest;
    // A run whose ends coincide, or whose nodes have no width, has no profile to scale.
    if (!(length > 0) || !(largest > 0) || width <= 0 || height <= 0)
        return 0;
    // The tighter direction sets one scale for both axes. With 1430 x 380 offered, a length of 100
    // and a largest diameter of 4, 14.3 is below 95, so the height becomes 57; with a length of 10
    // the height limits instead and the width becomes 950.
    double s = width / length;
    if (s < height / largest)
        height = static_cast<int>(std::floor(largest * s));
    else
        width = static_cast<int>(std::floor(height / largest * length));
    // The vertical axis is then squeezed to three quarters, 57 becoming 42; depth and level carry
    // the same 0.75 and must change with it.
    height = static_cast<int>(std::floor(height * 0.75));
    // Rounding down can leave nothing: a length of 1000 and a largest diameter of 0.5 give a
    // height of 0.
    if (width <= 0 || height <= 0)
        return 0;
    s = width / length;
    QcaCanvas canvas(width + 2, height + 2, kQcaWhite);
    if (!canvas.Ok())
        return 0;
    HDC dc = canvas.Dc();
    // Positions are straight distances from the first node, measured as `length` is, not along the
    // path; so the last node lands at x = width.
    auto along = [&](int i) {
        return s * Distance(first.centre, m_nodes[static_cast<std::size_t>(i)].centre);
    };
    // Depth grows downwards from the widest diameter at 0, so a narrowing shows as a dip. At s =
    // 14.3 and a largest of 4, a diameter of 2 lies 21.45 pixels down.
    auto depth = [&](float diameter) { return 0.75 * s * (largest - diameter); };
    std::vector<std::pair<double, double>> profile;
    for (int i = 0; i < static_cast<int>(m_nodes.size()); ++i)
        profile.emplace_back(along(i), depth(m_nodes[static_cast<std::size_t>(i)].diameter));
    {
        QcaSelected pen(dc, CreatePen(PS_SOLID, 2, kQcaBlack));
        const std::vector<POINT> curve = ReportCardinalCurve(profile);
        Polyline(dc, curve.data(), static_cast<int>(curve.size()));
    }
    // Rounds down twice, so a mark can sit slightly above the curve's own depth: a diameter of 2.5
    // at s = 14.3 gives 21, then 15, where depth gives 16.09.
    auto level = [&](float diameter) {
        return static_cast<int>(std::floor(0.75 * std::floor(s * (largest - diameter))));
    };
    if (figures.minimum >= 0) {
        QcaSelected pen(dc, CreatePen(PS_INSIDEFRAME, 4, kQcaBlack));
        const int x = static_cast<int>(std::floor(along(figures.minimum)));
        QcaLine(dc, x + 2, level(m_nodes[static_cast<std::size_t>(figures.minimum)].diameter) + 2, x + 2,
                height + 2);
    }
    {
        QcaSelected pen(dc, CreatePen(PS_INSIDEFRAME, 2, kQcaBlack));
        const int y = level(figures.reference) + 2;
        QcaLine(dc, 2, y, width + 2, y);
    }
    // A negative index means there is no such node, and its line is left out. Others index
    // `profile`, which holds one entry per node in the same order.
    for (int node : {figures.start, figures.end}) {
        if (node < 0)
            continue;
        // GDI draws dotted pens only at a width of 1; a thicker one would come out solid.
        QcaSelected pen(dc, CreatePen(PS_DOT, 1, kQcaBlack));
        const auto& p = profile[static_cast<std::size_t>(node)];
        const int x = static_cast<int>(std::lround(p.first)) + 2;
        QcaLine(dc, x, static_cast<int>(std::lround(p.second)) + 2, x, height + 2);
    }
    m_schema.width = width + 2;
    m_schema.height = height + 2;
    m_schema.grey.resize(static_cast<std::size_t>(m_schema.width) * m_schema.height);
    const uint32_t* bits = canvas.Bits();
    // The weights add up to 1000, so white stays 255 and black 0. The pixels are read as one run,
    // as 32-bit rows need no padding.
    for (std::size_t i = 0; i < m_schema.grey.size(); ++i) {
        const uint32_t p = bits[i];
        m_schema.grey[i] =
            static_cast<BYTE>(((p >> 16 & 0xFF) * 299 + (p >> 8 & 0xFF) * 587 + (p & 0xFF) * 114) / 1000);
    }
    return 1;
}

bool DrawQcaReportPage(CQcaAnalysis& analysis, const QcaPicture* snapshot, QcaPicture& page) {
    int schemaWidth = 1430, schemaHeight = 380;
    // A schema that cannot be drawn leaves its place empty and the rest of the page is still made.
    // The size asked for is twice the 715 x 190 box it is placed in.
    const bool schema = analysis.DrawShema(schemaWidth, schemaHeight) == 1;
    const QcaResult& result = analysis.GetResult();
    QcaCanvas canvas(kQcaReportWidth, kQcaReportHeight, kQcaWhite);
    if (!canvas.Ok())
        return false;
    HDC dc = canvas.Dc();
    Banner(dc, 1154, 1042, 38, 550);
    ReportFrame(dc, PS_INSIDEFRAME, 2, kQcaBlack, 53, 53, 744, 297);
    {
        QcaSelected pen(dc, CreatePen(PS_SOLID, 4, kOrange));
        QcaLine(dc, 0, 421, 1239, 421);
        QcaLine(dc, 0, 755, 1239, 755);
        QcaLine(dc, 798, 421, 798, 755);
    }
    {
        QcaSelected pen(dc, CreatePen(PS_SOLID, 2, kGrey));
        QcaLine(dc, 53, 500, 53, 706);
        QcaLine(dc, 53, 706, 783, 706);
    }
    if (schema) {
        const QcaSchema& s = analysis.GetSchema();
        QcaPicture grey{s.width, s.height, {}};
        grey.pixels.reserve(s.grey.size());
        // Repeats the grey value in all three channels: 150 becomes 0x00969696.
        for (BYTE g : s.grey)
            grey.pixels.push_back(uint32_t{g} << 16 | uint32_t{g} << 8 | g);
        ReportPicture(dc, grey, 54, 515, 715, 190);
    }
    if (snapshot)
        ReportPicture(dc, *snapshot, 54, 839, 744, 744);

    // Labels and values are paired by index, so both arrays must keep the same order and the seven
    // entries the loops count on.
    const char* labels[] = {"Nom Patient:",   "Cathéter:"_cp1252, "Médecin:"_cp1252, "Id d'examen:",
                            "Date d'examen:", "Image n°:"_cp1252, "Frame:"};
    for (int i = 0; i < 7; ++i)
        ReportText(dc, 124, 72.5 + 37.5 * i, 11, false, kGrey, labels[i]);
    const DcmData* data = analysis.GetData();
    const std::string date = ReportTag(data, tags::kStudyDate);
    const std::string values[] = {ReportTag(data, tags::kPatientName),
                                  ReportFormat("V1:%.0f French", result.catheterFrench),
                                  ReportTag(data, tags::kPerformingPhysicianName),
                                  ReportTag(data, tags::kStudyID),
                                  QcaReportDate(date.c_str()),
                                  ReportTag(data, tags::kInstanceNumber),
                                  ReportFormat("%.0f", analysis.GetFrame())};
    for (int i = 0; i < 7; ++i)
        ReportText(dc, 324, 72.5 + 37.5 * i, 11, true, kQcaBlack, values[i]);
    ReportText(dc, 891, 51, 16, true, kOrange, ReportTag(data, tags::kInstitutionName));
    ReportText(dc, 891, 98.5, 10, false, kQcaBlack, "Analyse du vaisseau");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[40];
    // tm_mon counts from 0 and tm_year from 1900. Days and months get no leading zero here, unlike
    // the study date.
    std::snprintf(today, sizeof today, "Le %d/%d/%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    ReportText(dc, 891, 134.5, 10, false, kQcaBlack, today);
    ReportText(dc, 53.5, 1598, 6, false, kGrey, "Image non mise à l'echelle"_cp1252);
    ReportText(dc, 582, 452, 8, false, kGrey, "CF:");
    ReportText(dc, 582, 472, 8, false, kGrey, "Unit:");
    ReportText(dc, 632, 452, 8, false, kQcaBlack, ReportFormat("%.2f mm/pix", result.calibration));
    ReportText(dc, 632, 472, 8, false, kQcaBlack, "mm");
    const char* names[] = {"Diamètre minimal:"_cp1252, "Diamètre de référence:"_cp1252,
                           "Réduction du diamètre:"_cp1252, "Longueur de la sténose:"_cp1252};
    const QcaReportFigures shown = QcaReportValues(result);
    for (int i = 0; i < 4; ++i) {
        ReportText(dc, 827.5, 536.5 + 50 * i, 8, false, kGrey, names[i]);
        ReportText(dc, 1036.5, 536.5 + 50 * i, 8, false, kQcaBlack, shown.figures[i]);
    }
    // The note sits at 558.5, between the first figure's row at 536.5 and the second's at 586.5.
    if (!shown.note.empty())
        ReportText(dc, 827.5, 536.5 + 22, 6, false, kQcaBlack, shown.note);
    // `page` is written only here, so a failed canvas leaves the caller's picture as it was.
    canvas.CopyTo(page);
    return true;
}

double QcaDiameterReduction(const QcaResult& result) {
    // The narrowing's share of the reference: a half-width vessel is 50 %, a third-width one 66.67 %.
    return result.reference > 0 ? 100.0 - result.minimum * 100.0 / result.reference : 0;
}

// A resolution or minimum of zero or less counts as resolved, and so does a minimum equal to the
// resolution. With a resolution of 0.5, a minimum of 0.4 is unresolved.
bool QcaMinimumResolved(const QcaResult& result) {
    return !(result.resolution > 0 && result.minimum > 0 && result.minimum < result.resolution);
}

// Puts the resolution in the minimum's place: the true minimum is smaller, so the true reduction
// is larger. A resolution of 0.5 on a reference of 3 gives 83.33, shown as "> 83%". It stops at 0
// when the resolution exceeds the reference.
double QcaReductionAtLeast(const QcaResult& result) {
    return result.reference > 0 ? std::max(0.0, 100.0 - result.resolution * 100.0 / result.reference) : 0;
}

// The figures' order is minimum, reference, reduction, length, which the names in
// DrawQcaReportPage follow. The reference is filled in before the noise test because it is shown
// either way.
QcaReportFigures QcaReportValues(const QcaResult& result) {
    QcaReportFigures values;
    values.figures[1] = ReportFormat("%.2f mm +/- 20%%", result.reference);
    if (result.noisy) {
        // The noise hides the narrowing: its figures would be the noise's.
        const std::string none = gLangFile.GetText("MsgQca_NotMeasured").GetString();
        values.figures[0] = values.figures[2] = values.figures[3] = none;
        values.note = gLangFile.GetText("MsgQca_TooNoisyToMeasure").GetString();
        return values;
    }
    const bool resolved = QcaMinimumResolved(result);
    values.figures[0] = resolved ? ReportFormat("%.2f mm +/- 20%%", result.minimum)
                                 : ReportFormat("< %.2f mm", result.resolution);
    values.figures[2] = resolved ? ReportFormat("%.2f%%", QcaDiameterReduction(result))
                                 : ReportFormat("> %.0f%%", QcaReductionAtLeast(result));
    values.figures[3] = ReportFormat("%.2f mm +/- 20%%", result.length);
    if (!resolved)
        values.note = gLangFile.GetText("MsgQca_TooNarrowToResolve").GetString();
    return values;
}

// Takes the same decisions as QcaReportValues, so a change to the cases in one belongs in the
// other, or dialog and report will disagree.
QcaDialogLines QcaResultLines(const QcaResult& result) {
    QcaDialogLines lines;
    lines.reference = ReportFormat("Référence: %.2f mm"_cp1252, result.reference);
    if (result.noisy) {
        lines.minimum = gLangFile.GetText("MsgQca_MinimumTooNoisy").GetString();
        lines.reduction = gLangFile.GetText("MsgQca_ReductionTooNoisy").GetString();
        lines.length = gLangFile.GetText("MsgQca_LengthTooNoisy").GetString();
        return lines;
    }
    // A lesion narrower than the image resolves is said so, never given a width the image cannot show.
    const bool resolved = QcaMinimumResolved(result);
    lines.minimum = resolved ? ReportFormat("Minimum: %.2f mm", result.minimum)
                             : std::string(gLangFile.GetText("MsgQca_MinimumTooNarrow").GetString());
    lines.reduction = resolved ? ReportFormat("Réduction: %.2f %%"_cp1252, QcaDiameterReduction(result))
                               : gLangFile.GetText("MsgQca_ReductionAbove").GetString() +
                                     ReportFormat(" %.0f %%", QcaReductionAtLeast(result));
    lines.length = ReportFormat("Longueur: %.2f mm", result.length);
    return lines;
}

int GenererRapportQCA(CQcaAnalysis& analysis, const QcaPicture* snapshot, const char* folder,
                      std::string* savedPath) {
    QcaPicture page;
    // The page is complete before anything is saved, so a failed drawing does not touch an earlier
    // report.
    if (!DrawQcaReportPage(analysis, snapshot, page))
        return 0;
    if (SaveReportPage(page, folder, kQcaReportName, savedPath))
        return 1;
    gLogFile.LOG_fn_Write("GenererRapportQCA: impossible d'enregistrer le rapport");
    return 0;
}
