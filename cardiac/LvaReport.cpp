/*
 * Draws the one-page report of the ventricle analysis and saves it. The page computes no volume or
 * wall motion itself: it reads the results, patient values and pictures already stored in the
 * analysis, so those computations must have run before. Both traced frames are first rendered
 * through the host's display and annotation layer, then everything is laid out at fixed pixel
 * positions on a white canvas. Volumes and indices are turned into texts separately from the
 * drawing, and an empty text means a value that cannot be given.
 */
#include "cardiac/LvaReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "cardiac/CardiacAnalysis.h"
#include "cardiac/LvaHost.h"
#include "cardiac/LvaLayerView.h"
#include "cardiac/QcaCanvas.h"
#include "cardiac/ReportDrawing.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Tags.h"
#include "measure/CDrawManager.h"
#include "pixels/CDIBWrapper.h"
#include "pixels/DcmDataPipeline.h"
#include "platform/mfc/CDC.h"
#include "platform/win32/cp1252_literal.h"

namespace {

constexpr COLORREF kGrey = RGB(146, 146, 148);
constexpr COLORREF kGreen = RGB(145, 206, 14);

// Takes a double, so whole numbers such as shares and frame numbers are converted in the call and
// need "%.0f", not "%d".
std::string Printed(const char* format, double value) {
    return ReportFormat(format, value);
}

// The frame with its contour in white, at image size; empty when the picture cannot be made.
bool FramePicture(CDIBWrapper& display, CDrawManager* layer, DcmData* data, int frame, int type, CSize size,
                  QcaPicture& picture) {
    QcaCanvas canvas(size.cx, size.cy, kQcaWhite);
    if (!canvas.Ok())
        return false;
    CDC* dc = CDC::FromHandle(canvas.Dc());
    // The display is left on this frame; the caller puts the former one back.
    display.SetFrame(frame);
    display.DrawGdiplus(dc, 0, 0, size.cx, size.cy);
    if (layer) {
        // Lives to the end of this block, so the contour is drawn at image scale before the layer
        // gets its own view back. Without a layer the frame is still made, with no contour.
        const LvaLayerView view(*layer, data, frame, size.cx, size.cy);
        const COLORREF white = kQcaWhite;
        type == 1 ? layer->DrawDiastolicContour(dc, &white) : layer->DrawSystolicContour(dc, &white);
    }
    canvas.CopyTo(picture);
    return true;
}

// The part of the picture inside the rectangle (clipped to it).
QcaPicture Cut(const QcaPicture& picture, const CRect& r) {
    QcaPicture out;
    const int left = std::clamp<int>(r.left, 0, picture.width),
              top = std::clamp<int>(r.top, 0, picture.height);
    // Clamped from left rather than 0, so an inverted or outside rectangle gives a width of 0,
    // never a negative one. In a 512 x 512 picture, (-10, 20, 600, 300) is cut to 512 x 280
    // pixels.
    const int right = std::clamp<int>(r.right, left, picture.width);
    const int bottom = std::clamp<int>(r.bottom, top, picture.height);
    out.width = right - left;
    out.height = bottom - top;
    for (int y = top; y < bottom; ++y) {
        const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
        out.pixels.insert(out.pixels.end(), row + left, row + right);
    }
    return out;
}

void Banner(HDC dc, int x, int y, int width, int height) {
    HBRUSH green = CreateSolidBrush(kGreen);
    const RECT band{x, y, x + width, y + height};
    FillRect(dc, &band, green);
    DeleteObject(green);
}

} // namespace

// Builds the printed values from volumes in cubic millimetres. Texts that need a missing heart
// rate or body surface stay empty, except the heart rate itself, which reads "N/A"; the page skips
// the empty table rows.
LvaReportValues LvaReportTexts(const CLvaAnalysis& lva) {
    LvaReportValues v;
    const float hr = lva.m_fHeartRate, bsa = lva.m_fBSA;
    const bool rate = hr >= 10;
    // A weight or height not given is 0, which makes the product 0 and drops the surface and all
    // indices. 70 kg and 170 cm give 11900 and pass, with a surface of 1.8 m².
    const bool body = lva.m_fWeight * lva.m_fHeight >= 60 && bsa > 0;
    // The rate is printed truncated, as its whole beats.
    v.heartRate = rate ? Printed("%.0f bpm", std::trunc(hr)) : "N/A";
    if (body)
        v.bsa = Printed("%.1f m²"_cp1252, bsa);
    v.weight = Printed("%.0f kg", std::trunc(lva.m_fWeight));
    v.height = Printed("%.0f cm", std::trunc(lva.m_fHeight));
    const double volumes[2][2] = {{lva.m_result.fSimpsonDiastole, lva.m_result.fSimpsonSystole},
                                  {lva.m_result.dDodgeDiastole, lva.m_result.dDodgeSystole}};
    for (int m = 0; m < 2; ++m) {
        // With 120000 and 50000 mm3, 70 bpm and 2 m², the row reads 120.00, 50.00 and 70.00 ml,
        // 4.90 L/min, then 60.00, 25.00 and 35.00 ml/m² and 2.45 L/min/m². The rate used here
        // keeps its decimals, unlike the printed one.
        const double edv = volumes[m][0], esv = volumes[m][1], sv = edv / 1000 - esv / 1000;
        auto& row = v.rows[static_cast<std::size_t>(m)];
        row[0] = Printed("%.2f ml", edv / 1000);
        row[1] = Printed("%.2f ml", esv / 1000);
        row[2] = Printed("%.2f ml", sv);
        if (rate)
            row[3] = Printed("%.2f L/min", hr * sv / 1000);
        if (body) {
            row[4] = Printed("%.2f ml/m²"_cp1252, edv / bsa / 1000);
            row[5] = Printed("%.2f ml/m²"_cp1252, esv / bsa / 1000);
            row[6] = Printed("%.2f ml/m²"_cp1252, sv / bsa);
            if (rate)
                row[7] = Printed("%.2f L/min/m²"_cp1252, hr * sv / bsa / 1000);
        }
    }
    return v;
}

// The page is written only at the very end, so a false return leaves the caller's picture as it
// was. A missing schema or contour picture does not fail the page; its place stays blank.
bool DrawLvaReportPage(CLvaAnalysis& lva, LvaHost& host, QcaPicture& page) {
    const CSize size = host.GetLvaImageSize();
    QcaPicture frames[2];
    bool made = size.cx > 0 && size.cy > 0;
    if (made) {
        CDrawManager* layer = host.GetLvaLayer();
        host.WithLvaDisplay([&](CDIBWrapper& display) {
            // Noted before the two renderings switch frames and restored after them, even when one
            // fails, all while the host holds the display lock.
            const int shown = display.GetCurrentFrame();
            made = FramePicture(display, layer, lva.m_pDataset, lva.m_nDiastoleFrame, 1, size, frames[0]) &&
                   FramePicture(display, layer, lva.m_pDataset, lva.m_nSystoleFrame, 2, size, frames[1]);
            display.SetFrame(shown);
        });
    }
    if (!made)
        return false;
    QcaCanvas canvas(kQcaReportWidth, kQcaReportHeight, kQcaWhite);
    if (!canvas.Ok())
        return false;
    HDC dc = canvas.Dc();
    Banner(dc, 1177, 1172, 38, 550);
    ReportFrame(dc, PS_SOLID, 1, kQcaBlack, 75, 57, 745, 259);
    {
        QcaSelected pen(dc, CreatePen(PS_SOLID, 3, kGreen));
        QcaLine(dc, 0, 425, 1239, 425);
        QcaLine(dc, 0, 1151, 1239, 1151);
        QcaLine(dc, 619, 425, 619, 1151);
    }
    {
        QcaSelected pen(dc, CreatePen(PS_SOLID, 1, kGreen));
        QcaLine(dc, 655, 977, 1206, 977);
        // The first two separators start higher because the heading "Numéros des cordes" between
        // them takes two lines, while "Cordes" spans the three columns after them.
        for (const auto& [x, top] : {std::pair{835, 926}, {940, 926}, {1024, 955}, {1108, 955}})
            QcaLine(dc, x, top, x, 1124);
    }
    if (const QcaPicture* schema = lva.GetSchemaPicture())
        ReportPicture(dc, *schema, 647, 528, CLvaAnalysis::kSchemaWidth, CLvaAnalysis::kSchemaHeight);
    if (const QcaPicture* contour = lva.GetContourPicture()) {
        // The region of interest is scaled to a height of 364 with its proportions kept: 200 x 260
        // pixels become 280 x 364. The size test also keeps the division from a zero height.
        const QcaPicture roi = Cut(*contour, lva.m_rcROI);
        if (roi.width > 0 && roi.height > 0)
            ReportPicture(dc, roi, 98, 534, roi.width * 364 / roi.height, 364);
    }
    // Both frames are fitted into 425 x 425 squares whatever the image's proportions, hence the
    // note at the foot of the page that they are not to scale.
    ReportPicture(dc, frames[0], 147, 1221, 425, 425);
    ReportPicture(dc, frames[1], 668, 1221, 425, 425);

    const char* labels[] = {
        "Nom Patient:", "Id d'examen:", "Date d'examen:", "Médecin:"_cp1252, "Médecin prescripteur:"_cp1252,
        "Poids:",       "Taille:"};
    const DcmData* data = lva.m_pDataset;
    const std::string date = ReportTag(data, tags::kStudyDate);
    const LvaReportValues v = LvaReportTexts(lva);
    // Matched by index with the labels above and the rows below, so an entry added or moved must
    // change in all three, and in the loop's count of 7.
    const std::string values[] = {ReportTag(data, tags::kPatientName),
                                  ReportTag(data, tags::kStudyID),
                                  QcaReportDate(date.c_str()),
                                  ReportTag(data, tags::kPerformingPhysicianName),
                                  ReportTag(data, tags::kReferringPhysicianName),
                                  v.weight,
                                  v.height};
    const int rows[] = {74, 107, 140, 173, 207, 240, 273};
    for (int i = 0; i < 7; ++i) {
        ReportText(dc, 149, rows[i], 9, false, kGrey, labels[i]);
        ReportText(dc, 388, rows[i], 9, true, kQcaBlack, values[i]);
    }
    const LvaResult& r = lva.m_result;
    ReportText(dc, 75, 347, 10, true, kGreen, "Fraction d'éjection:"_cp1252);
    ReportText(dc, 285, 345, 9, true, kQcaBlack,
               FormatLvaFraction("%.1f%%", r.fSimpsonFraction, r.bSimpsonFractionValid).GetString());
    ReportText(dc, 285, 375, 9, true, kQcaBlack,
               FormatLvaFraction("%.1f%%", r.fDodgeFraction, r.bDodgeFractionValid).GetString());
    ReportText(dc, 354, 347, 8, false, kQcaBlack, "Méthode Simpson"_cp1252);
    ReportText(dc, 354, 377, 8, false, kQcaBlack, "Méthode Dodge"_cp1252);
    ReportText(dc, 849, 49, 16, true, kGreen, ReportTag(data, tags::kInstitutionName));
    ReportText(dc, 849, 98, 10, false, kQcaBlack, "Analyse du ventricule gauche (LVA)");
    ReportText(dc, 849, 135, 10, false, kQcaBlack, "Centerline Wall Motion");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[40];
    // The C library counts months from 0 and years from 1900, so March, stored as 2, prints as 3.
    std::snprintf(today, sizeof today, "Le %d/%d/%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    ReportText(dc, 849, 169, 10, false, kQcaBlack, today);
    ReportText(dc, 835, 467, 10, false, kQcaBlack, "Normalized Motion");
    ReportText(dc, 723, 926, 8, true, kGrey, "LV");
    ReportText(dc, 851, 926, 8, true, kGrey, "Numéros"_cp1252);
    ReportText(dc, 1037, 926, 8, true, kGrey, "Cordes");
    const std::pair<int, const char*> heads[] = {
        {697, "Segment"}, {842, "des cordes"}, {957, "Hypo"}, {1038, "Normal"}, {1125, "Hyper"}};
    for (const auto& [x, text] : heads)
        ReportText(dc, x, 950, 8, true, kGrey, text);
    // Written out by hand in the order of kLvaSegments; a change to the segments' bounds must be
    // repeated here.
    const char* ranges[] = {"7-19", "20-32", "33-52", "53-72", "73-93"};
    const int* shares = lva.GetWallMotion();
    for (int s = 0; s < kLvaSegmentCount; ++s) {
        const int y = 988 + 28 * s;
        ReportText(dc, 654, y, 8, true, kGrey, kLvaSegments[s].name);
        ReportText(dc, s == 0 ? 875 : 866, y, 8, true, kQcaBlack, ranges[s]);
        // The columns run hypo, normal, hyper, but the shares are stored hypo, hyper, normal.
        // Segment 1 therefore prints shares[3], shares[5], shares[4].
        ReportText(dc, 964, y, 8, true, kQcaBlack, Printed("%.0f%%", shares[3 * s]));
        ReportText(dc, 1048, y, 8, true, kQcaBlack, Printed("%.0f%%", shares[3 * s + 2]));
        ReportText(dc, 1130, y, 8, true, kQcaBlack, Printed("%.0f%%", shares[3 * s + 1]));
    }
    ReportText(dc, 75, 454, 8, true, kGrey, "Fréquence cardiaque:"_cp1252);
    if (!v.bsa.empty())
        ReportText(dc, 75, 476, 8, true, kGrey, "BSA:");
    ReportText(dc, 75, 498, 8, true, kGrey, "Calibration:");
    ReportText(dc, 405, 454, 8, true, kGrey, "Image:");
    ReportText(dc, 405, 476, 8, true, kGrey, "Diastolic frame:");
    ReportText(dc, 405, 498, 8, true, kGrey, "Systolic frame:");
    ReportText(dc, 254, 454, 8, true, kQcaBlack, v.heartRate);
    ReportText(dc, 254, 476, 8, true, kQcaBlack, v.bsa);
    // The spacing is read through a reference, so without a dataset only the label is printed.
    if (data)
        ReportText(dc, 254, 498, 8, true, kQcaBlack, Printed("%.2f mm/pix", GetPixelSpacing(*data, 1)));
    ReportText(dc, 531, 454, 8, true, kQcaBlack, ReportTag(data, tags::kInstanceNumber));
    ReportText(dc, 531, 476, 8, true, kQcaBlack, Printed("%.0f", lva.m_nDiastoleFrame));
    ReportText(dc, 531, 498, 8, true, kQcaBlack, Printed("%.0f", lva.m_nSystoleFrame));
    ReportText(dc, 115, 917, 8, true, kGrey, "Simpson");
    ReportText(dc, 436, 917, 8, true, kGrey, "Dodge");
    const char* names[] = {"EDV:", "ESV:", "SV:", "CO:", "EDVI:", "ESVI:", "SVI:", "CI:"};
    // Same order as the texts of LvaReportTexts; the wider step from 1016 to 1041 sets the values
    // per body surface apart.
    const int tableRows[] = {953, 974, 995, 1016, 1041, 1062, 1083, 1104};
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 8; ++i) {
            const std::string& value = v.rows[static_cast<std::size_t>(m)][static_cast<std::size_t>(i)];
            // Label and value are left out together and the other rows keep their places: without
            // a heart rate, CO and CI are gaps in both columns.
            if (value.empty())
                continue;
            ReportText(dc, m == 0 ? 75 : 405, tableRows[i], 8, true, kGrey, names[i]);
            ReportText(dc, m == 0 ? 134 : 460, tableRows[i], 8, true, kQcaBlack, value);
        }
    ReportText(dc, 149, 1177, 8, false, kQcaBlack, "IMAGE DIASTOLIQUE");
    ReportText(dc, 668, 1177, 8, false, kQcaBlack, "IMAGE SYSTOLIQUE");
    ReportText(dc, 148, 1654, 6, false, kQcaBlack, "Images non misent à l'echelle"_cp1252);
    canvas.CopyTo(page);
    return true;
}

// Returns 1 only once the page is saved. A page that fails to draw ends the work before the save,
// with savedPath untouched.
int GenererRapportLVA(LvaHost& host, CLvaAnalysis& lva, const char* folder, std::string* savedPath) {
    QcaPicture page;
    // A page that cannot be drawn is logged by the caller, which says it.
    if (!DrawLvaReportPage(lva, host, page))
        return 0;
    if (SaveReportPage(page, folder, kLvaReportName, savedPath))
        return 1;
    gLogFile.LOG_fn_Write("GenererRapportLVA: impossible d'enregistrer le rapport");
    return 0;
}
