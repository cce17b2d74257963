// The stenosis figures a cardiologist reads, against the truth of vessels drawn as an X-ray chain gives
// them (VesselPhantom.h): round and flat vessels, blurred, noisy, at 0.1 to 0.3 mm pixels square or not,
// at any angle, clicked 1.5 mm in from each end of a 40 mm segment.
#include <gtest/gtest.h>

#include <cstdio>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaReport.h"
#include "tests/cardiac/VesselPhantom.h"

namespace {

struct Vessel {
    const char* name;
    bool round;
    double reference, reduction, lesionLength, angle, blur, noise, rowSpacing, columnSpacing;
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
    };
    for (const Vessel& r : vessels) {
        SCOPED_TRACE(r.name);
        const PhantomVessel v = Phantom(r);
        const PhantomFrame f = DrawPhantom(v);
        CQcaAnalysis qca;
        const QcaResult result = Analyse(v, f, qca);
        const double reduction = QcaDiameterReduction(result);
        std::printf("%-48s ref %.2f (%.2f) min %.2f (%.2f) red %.1f (%.0f) len %.2f (%.1f)\n", r.name,
                    result.reference, v.reference, result.minimum, v.Minimum(), reduction, v.reduction,
                    result.length, v.lesionLength);
        EXPECT_NEAR(result.reference, v.reference, 0.2);
        EXPECT_NEAR(result.minimum, v.Minimum(), 0.2);
        EXPECT_NEAR(reduction, v.reduction, 5);
        if (v.reduction > 0) {
            EXPECT_NEAR(result.length, v.lesionLength, 1);
        }
    }
}

} // namespace
