// The stenosis figures a cardiologist reads, against the truth of vessels drawn as an X-ray chain gives
// them (VesselPhantom.h): round and flat vessels, blurred, noisy, at 0.1 to 0.3 mm pixels square or not,
// at any angle, clicked 1.5 mm in from each end of a 40 mm segment.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaReport.h"
#include "dicomlib/CLangFile.h"
#include "tests/cardiac/InterfaceLanguage.h"
#include "tests/cardiac/VesselPhantom.h"
#include "tests/support/BuildPath.h"

namespace {

struct Vessel {
    const char* name;
    bool round;
    double reference, reduction, lesionLength, angle, blur, noise, rowSpacing, columnSpacing;
    bool resolved = true; // the lesion is wide enough for the image's pixels and blur
    double flank = 1.0;   // mm of each smooth flank: wide vessels narrow over longer flanks
};

QcaResult Analyse(const PhantomVessel& v, const PhantomFrame& f, CQcaAnalysis& qca) {
    const CPoint clicks[] = {f.first, f.last};
    EXPECT_GT(qca.CalculateStenosisOnFrame(f.stored.data(), f.columns, f.rows, clicks, 2, v.rowSpacing,
                                           v.columnSpacing),
              0);
    qca.ComputeResults();
    return qca.GetResult();
}

PhantomVessel Phantom(const Vessel& r) {
    PhantomVessel v;
    v.round = r.round;
    v.reference = r.reference;
    v.reduction = r.reduction;
    v.lesionLength = r.lesionLength;
    v.angle = r.angle;
    v.blur = r.blur;
    v.noise = r.noise;
    v.rowSpacing = r.rowSpacing;
    v.columnSpacing = r.columnSpacing;
    v.flank = r.flank;
    return v;
}

TEST(QcaAccuracy, DiametersReductionAndLengthMatchTheDrawnVessel) {
    const Vessel vessels[] = {
        // name, round, reference mm, reduction %, lesion mm, angle, blur px, noise, row mm, column mm
        {"flat 0.2 mm 3.0 -> 1.5", false, 3.0, 50, 6, 0, 1.0, 0, 0.2, 0.2},
        {"flat 0.2 mm 3.0 -> 0.9", false, 3.0, 70, 6, 0, 1.0, 0, 0.2, 0.2},
        {"flat 0.2 mm 4.0 -> 1.0", false, 4.0, 75, 8, 0, 0.7, 0, 0.2, 0.2},
        {"flat 0.15 mm 2.0 -> 1.4, 15 deg, noise", false, 2.0, 30, 6, 15, 0.7, 8, 0.15, 0.15},
        {"round 0.2 mm 3.0 -> 1.5", true, 3.0, 50, 6, 0, 1.0, 0, 0.2, 0.2},
        {"round 0.2 mm 3.0 -> 1.5, 30 deg, noise", true, 3.0, 50, 6, 30, 1.0, 10, 0.2, 0.2},
        {"round 0.2 mm 3.0 -> 0.9", true, 3.0, 70, 6, 0, 1.0, 0, 0.2, 0.2},
        {"round rows 0.2 columns 0.25 mm, vertical", true, 3.0, 50, 6, 90, 1.0, 0, 0.2, 0.25},
        {"round 0.1 mm 3.0 -> 1.5", true, 3.0, 50, 6, 0, 1.0, 0, 0.1, 0.1},
        {"round 0.1 mm 1.5 -> 0.45, 90 deg, noise", true, 1.5, 70, 5, 90, 1.0, 8, 0.1, 0.1},
        {"round 0.3 mm 5.0 -> 2.0, 45 deg, noise", true, 5.0, 60, 10, 45, 1.5, 10, 0.3, 0.3},
        {"round 0.15 mm 1.5 -> 1.05, 60 deg", true, 1.5, 30, 5, 60, 1.0, 0, 0.15, 0.15},
        {"round rows 0.25 columns 0.2 mm, 60 deg, noise", true, 3.5, 40, 7, 60, 1.2, 8, 0.25, 0.2},
        {"round 0.1 mm 2.5 -> 0.875, 75 deg, noise", true, 2.5, 65, 6, 75, 1.5, 10, 0.1, 0.1},
        {"round 0.3 mm 4.0, no lesion, noise", true, 4.0, 0, 0, 0, 1.0, 10, 0.3, 0.3},
        {"flat 0.25 mm 3.0, no lesion, 45 deg", false, 3.0, 0, 0, 45, 1.0, 0, 0.25, 0.25},
        {"round 0.1 mm 3.0 -> 0.6, 20 deg, noise", true, 3.0, 80, 6, 20, 1.0, 6, 0.1, 0.1},
        {"flat 0.15 mm 4.5 -> 0.9, 40 deg, noise", false, 4.5, 80, 8, 40, 1.0, 6, 0.15, 0.15, true, 2.0},
        {"round 0.1 mm 5.0 -> 2.5, 20 deg, noise", true, 5.0, 50, 8, 20, 1.2, 8, 0.1, 0.1, true, 2.0},
        {"round 0.3 mm 1.5 -> 0.3, one pixel", true, 1.5, 80, 6, 10, 1.0, 4, 0.3, 0.3, false},
        {"round 0.2 mm 2.0 -> 0.4, blur 1.5", true, 2.0, 80, 6, 70, 1.5, 4, 0.2, 0.2, false},
    };
    for (const Vessel& r : vessels) {
        SCOPED_TRACE(r.name);
        const PhantomVessel v = Phantom(r);
        const PhantomFrame f = DrawPhantom(v);
        CQcaAnalysis qca;
        const QcaResult result = Analyse(v, f, qca);
        const double reduction = QcaDiameterReduction(result);
        EXPECT_NEAR(result.reference, v.reference, 0.2);
        ASSERT_EQ(QcaMinimumResolved(result), r.resolved);
        if (!r.resolved) {
            // No width is given, and the reduction's lower bound holds.
            EXPECT_GT(result.resolution, v.Minimum());
            EXPECT_LE(QcaReductionAtLeast(result), v.reduction + 5);
            continue;
        }
        EXPECT_NEAR(result.minimum, v.Minimum(), 0.2);
        EXPECT_NEAR(reduction, v.reduction, 5);
        if (v.reduction > 0) {
            EXPECT_NEAR(result.length, v.lesionLength, 1);
        }
    }
}

// Pixels of the page that are not white in a box.
int Inked(const QcaPicture& page, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += page.pixels[static_cast<std::size_t>(y) * page.width + x] != 0xFFFFFFu;
    return n;
}

// A one-pixel lesion at 0.3 mm pixels: the dialog and the report say, in the interface's language, that it is
// too narrow instead of printing a width; a lesion the image resolves keeps its numbers and no note.
TEST(QcaAccuracy, ALesionTooNarrowToResolveIsSaidSoInTheInterfacesLanguage) {
    const Vessel narrow{"one pixel", true, 1.5, 80, 6, 10, 1.0, 4, 0.3, 0.3, false};
    const Vessel wide{"five pixels", true, 3.0, 70, 6, 10, 1.0, 4, 0.2, 0.2};
    CQcaAnalysis unresolved, resolved;
    Analyse(Phantom(narrow), DrawPhantom(Phantom(narrow)), unresolved);
    Analyse(Phantom(wide), DrawPhantom(Phantom(wide)), resolved);
    ASSERT_FALSE(QcaMinimumResolved(unresolved.GetResult()));
    ASSERT_TRUE(QcaMinimumResolved(resolved.GetResult()));

    struct Language {
        const char* file;
        const char* minimum;   // the dialog's minimum line
        const char* reduction; // the dialog's reduction line, before its lower bound
        const char* note;      // under the report's figures
    };
    const Language languages[] = {
        {"FrLang.lang", "Minimum: trop \xE9troit",
         "R\xE9"
         "duction: > ",
         "trop \xE9troit pour \xEAtre mesur\xE9 \xE0 cette taille de pixel"},
        {"EngLang.lang", "Minimum: too narrow", "Reduction: > ", "too narrow to measure at this pixel size"},
        {"EspLang.lang", "M\xEDnimo: muy estrecho", "Reducci\xF3n: > ",
         "demasiado estrecho para medirlo con este tama\xF1o de p\xEDxel"},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(l.file);
        ASSERT_TRUE(LoadInterfaceLanguage(l.file));

        const QcaResult& result = unresolved.GetResult();
        const QcaDialogLines lines = QcaResultLines(result);
        EXPECT_EQ(lines.minimum, l.minimum);
        char bound[32];
        std::snprintf(bound, sizeof bound, "%.0f %%", QcaReductionAtLeast(result));
        EXPECT_EQ(lines.reduction, std::string(l.reduction) + bound);
        const QcaReportFigures figures = QcaReportValues(result);
        char below[32];
        std::snprintf(below, sizeof below, "< %.2f mm", static_cast<double>(result.resolution));
        EXPECT_EQ(figures.figures[0], below);
        EXPECT_EQ(figures.note, l.note);

        const QcaDialogLines measured = QcaResultLines(resolved.GetResult());
        char minimum[32];
        std::snprintf(minimum, sizeof minimum, "Minimum: %.2f mm",
                      static_cast<double>(resolved.GetResult().minimum));
        EXPECT_EQ(measured.minimum, minimum);
        EXPECT_TRUE(QcaReportValues(resolved.GetResult()).note.empty());
    }
    // The note is drawn under the minimum's line, in the space left between the lines otherwise.
    QcaPicture noted, plain;
    ASSERT_TRUE(DrawQcaReportPage(unresolved, nullptr, noted));
    ASSERT_TRUE(DrawQcaReportPage(resolved, nullptr, plain));
    EXPECT_GT(Inked(noted, 827, 559, 1200, 580), 30);
    EXPECT_EQ(Inked(plain, 827, 559, 1200, 580), 0);
    // The page, in Spanish, for a person to look at.
    const std::filesystem::path artifacts = std::filesystem::path(GALDRIC_BUILD_DIR) / "qca_too_narrow";
    std::filesystem::create_directories(artifacts);
    EXPECT_EQ(GenererRapportQCA(unresolved, nullptr, artifacts.c_str(), nullptr), 1);
    gLangFile.Clear();
}

} // namespace
