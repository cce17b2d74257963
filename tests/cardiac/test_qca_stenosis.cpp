// The stenosis measurement on generated angiographic frames of known diameters: accuracy on square and
// non-square pixels with and without a calibration, the tracking's steps and ends, refused clicks, the
// region held in the image, the outline in image rows and its re-measurement after an edit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "cardiac/QcaAnalysis.h"
#include "dicomlib/DcmData.h"
#include "pixels/PixelState.h"
#include "platform/gdi/detail/bands.h"
#include "platform/gdi/vector_state.h"
#include "platform/win32/cp1252_literal.h"
#include "tests/cardiac/AngioFrame.h"
#include "tests/cardiac/CathLabCases.h"
#include "tests/dicomlib/LogCapture.h"

namespace {

// Pixels on which both diameters are whole numbers of pixels.
constexpr double kSpacing = 0.075;

struct Generated {
    AngioFrame frame;
    std::vector<CPoint> clicks;
};

// Clicks 1 mm in from each end of the vessel, and one in the middle when asked.
Generated Generate(const AngioVessel& v, double rowSpacing, double columnSpacing, double noise = 6,
                   bool middle = false) {
    Generated run;
    const int columns = static_cast<int>(std::lround(48 / columnSpacing));
    const int rows = static_cast<int>(std::lround(48 / rowSpacing));
    run.frame = MakeAngioFrame(v, columns, rows, rowSpacing, columnSpacing, 400, noise, 11);
    run.clicks = middle ? CentrelineClicks(run.frame, v, {1, v.length / 3, v.length - 1})
                        : CentrelineClicks(run.frame, v, {1, v.length - 1});
    return run;
}

TEST(QcaStenosis, MeasuresKnownDiametersOnSquareAndNonSquarePixelsWithAndWithoutCalibration) {
    struct Row {
        const char* name;
        double angle, rowSpacing, columnSpacing;
        float calibration; // mm per pixel given to the analysis; the frame's spacing is then 1 x ratio
    };
    const Row rows[] = {
        {"horizontal, square", 0, 0.075, 0.075, -1},
        {"vertical, square", 90, 0.075, 0.075, -1},
        {"horizontal, rows spaced wider", 0, 0.09, 0.075, -1},
        {"vertical, columns spaced wider", 90, 0.075, 0.09, -1},
        {"horizontal, calibrated", 0, 0.075, 0.075, 0.075f},
        {"vertical, calibrated, non-square", 90, 0.09, 0.075, 0.075f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AngioVessel v;
        v.angle = r.angle;
        v.x0 = r.angle == 90 ? 24 : 4;
        v.y0 = r.angle == 90 ? 4 : 24;
        CQcaAnalysis qca;
        Generated run = Generate(v, r.rowSpacing, r.columnSpacing);
        // Calibrated runs see a frame without spacing of its own (one unit, in the same ratio).
        const double column = r.calibration > 0 ? 1.0 : r.columnSpacing;
        const double row = r.calibration > 0 ? r.rowSpacing / r.columnSpacing : r.rowSpacing;
        qca.SetCalibration(r.calibration);
        ASSERT_GT(qca.CalculateStenosisOnFrame(run.frame.stored.data(), run.frame.columns, run.frame.rows,
                                               run.clicks.data(), 2, row, column),
                  0);
        const QcaFigures figures = qca.ComputeResults();
        const QcaResult& result = qca.GetResult();
        EXPECT_NEAR(result.calibration, r.columnSpacing, 1e-6);
        EXPECT_NEAR(result.reference, 3.0, 0.1);
        EXPECT_NEAR(result.minimum, 1.5, 0.1);
        EXPECT_NEAR(result.minimum * 100 / result.reference, 50, 2);
        // The narrowing is below the reference over its span; start and end lie on its flanks.
        EXPECT_NEAR(result.length, v.span, v.flank);
        ASSERT_GE(figures.minimum, 0);
        const AnalysisNode& minimum = qca.GetNodes()[static_cast<std::size_t>(figures.minimum)];
        const double along = r.angle == 90 ? (run.frame.rows - 1 - minimum.centre.y) * r.rowSpacing - v.y0
                                           : minimum.centre.x * r.columnSpacing - v.x0;
        EXPECT_NEAR(along, v.at, v.span / 2 - v.flank);
    }
}

// Widths come in whole pixels: nodes one pixel under the reference must not stretch the stenosis.
TEST(QcaStenosis, StenosisLengthIsTheNarrowedSpanOnCoarsePixels) {
    for (double angle : {0.0, 20.0, 90.0}) {
        SCOPED_TRACE(angle);
        AngioVessel v;
        v.angle = angle;
        v.x0 = angle == 90 ? 24 : 4;
        v.y0 = angle == 90 ? 4 : 16;
        CQcaAnalysis qca;
        Generated run = Generate(v, 0.1, 0.1);
        ASSERT_GT(qca.CalculateStenosisOnFrame(run.frame.stored.data(), run.frame.columns, run.frame.rows,
                                               run.clicks.data(), 2, 0.1, 0.1),
                  0);
        const QcaFigures figures = qca.ComputeResults();
        EXPECT_NEAR(qca.GetResult().length, v.span, v.flank);
        EXPECT_LT(figures.start, figures.minimum);
        EXPECT_GT(figures.end, figures.minimum);
    }
}

// The narrowing is seen only where it falls below the healthy widths' scatter, which hides the first part of
// each flank: a V with straight flanks is read from foot to foot all the same, noise-free and under
// counted noise the detector blurs.
TEST(QcaStenosis, AStraightFlankedNarrowingRunsFromFootToFoot) {
    struct Row {
        const char* name;
        cathlab::Scene scene;
    };
    const Row rows[] = {
        {"noise-free", cathlab::SharpV(50, 0.2, 2.5)},
        {"0.1 mm pixels, 4,000 photons", cathlab::Counted(cathlab::SharpV(50, 0.1, 2.5), 4000)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const cathlab::Phantom phantom(row.scene);
        const cathlab::Read read = cathlab::Analyse(row.scene, phantom.Draw(1));
        ASSERT_GT(read.points, 0);
        EXPECT_NEAR(read.length, phantom.GetTruth().length, 0.15);
    }
}

// A round vessel at 20 degrees whose narrowing a band of bone 3 mm wide crosses at `angle` to it.
Generated BandAcrossTheNarrowing(const AngioVessel& v, double pixel, double angle) {
    Generated run = Generate(v, pixel, pixel);
    AddBand(run.frame, v, v.at, angle, 3, 0.5);
    return run;
}

AngioVessel RoundAt20Degrees() {
    AngioVessel v;
    v.angle = 20;
    v.x0 = 4;
    v.y0 = 16;
    v.cylinder = true;
    return v;
}

// A dense band of bone crossing the narrowing obliquely: the frame's background is levelled about the
// crossing (on several threads) before the widths are measured, which read as without the band.
TEST(QcaStenosis, ABandOfBoneAcrossTheNarrowingLeavesItsDiameters) {
    for (double angle : {45.0, -60.0}) {
        SCOPED_TRACE(angle);
        const AngioVessel v = RoundAt20Degrees();
        const Generated run = BandAcrossTheNarrowing(v, 0.1, angle);
        CQcaAnalysis qca;
        ASSERT_GT(qca.CalculateStenosisOnFrame(run.frame.stored.data(), run.frame.columns, run.frame.rows,
                                               run.clicks.data(), 2, 0.1, 0.1),
                  0);
        qca.ComputeResults();
        EXPECT_NEAR(qca.GetResult().minimum, v.minimum, 0.2);
        EXPECT_NEAR(qca.GetResult().reference, v.reference, 0.2);
    }
}

// Every figure of a run, node by node, as it comes out of the analysis.
struct StoredRun {
    const std::vector<int16_t>& stored;
    int columns, rows;
    const std::vector<CPoint>& clicks;
};
std::vector<float> FiguresOf(const StoredRun& run) {
    CQcaAnalysis qca;
    EXPECT_GT(qca.CalculateStenosisOnFrame(run.stored.data(), run.columns, run.rows, run.clicks.data(), 2,
                                           0.2, 0.2),
              0);
    const QcaFigures figures = qca.ComputeResults();
    const QcaResult& r = qca.GetResult();
    std::vector<float> all = {r.minimum, r.reference, r.length, r.resolution};
    for (const int whole : {int{r.noisy}, figures.minimum, figures.start, figures.end})
        all.push_back(static_cast<float>(whole));
    for (const AnalysisNode& n : qca.GetNodes())
        all.insert(all.end(),
                   {n.centre.x, n.centre.y, n.border1.x, n.border1.y, static_cast<float>(n.border1.flag),
                    n.border2.x, n.border2.y, static_cast<float>(n.border2.flag), n.diameter});
    return all;
}

// One thread, every processor, the two processors a process held to two may use, and the baseline loops in
// place of the wider vector lanes: the same figures.
void ExpectTheSameWhateverTheThreads(const StoredRun& run) {
    wingdi::LimitBands(1);
    const std::vector<float> one = FiguresOf(run);
    wingdi::LimitBands(0);
    EXPECT_EQ(FiguresOf(run), one) << "every processor";
    wingdi::UseBaselineKernelsOnly(true);
    EXPECT_EQ(FiguresOf(run), one) << "baseline loops";
    wingdi::UseBaselineKernelsOnly(false);
#if defined(__linux__)
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) >= 3) {
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
        EXPECT_EQ(wingdi::BandThreads(), 2);
        EXPECT_EQ(FiguresOf(run), one) << "two processors";
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    }
#endif
}

// The edges, the levelling, the profiles' fits and an unsharp mask's search and undoing run in bands on
// several threads, cut so that the figures do not depend on how many: one thread, every processor, and the
// two processors a process held to two may use give the same figures to the last bit. The profiles' readings
// and fits take four samples to the vector lanes where the processor has them, each lane as the baseline
// loop reads it: the same figures again.
TEST(QcaStenosis, FiguresAreTheSameWhateverTheThreads) {
    const Generated banded = BandAcrossTheNarrowing(RoundAt20Degrees(), 0.2, 45); // the levelling runs too
    // Stored through a log table and an unsharp mask: the mask is measured and undone in bands too.
    const cathlab::Frame masked =
        cathlab::Phantom(cathlab::Enhanced(cathlab::Plateau(50), cathlab::Storage::Log, 3, 1.5)).Draw(1);
    for (const StoredRun& run :
         {StoredRun{banded.frame.stored, banded.frame.columns, banded.frame.rows, banded.clicks},
          StoredRun{masked.stored, masked.columns, masked.rows, masked.clicks}}) {
        SCOPED_TRACE(&run.stored == &masked.stored ? "unsharp mask" : "band");
        ExpectTheSameWhateverTheThreads(run);
    }
}

TEST(QcaStenosis, TracksInThreePixelStepsAndEndsNearTheLastClick) {
    AngioVessel v;
    v.angle = 20;
    CQcaAnalysis qca;
    Generated run = Generate(v, kSpacing, kSpacing, 6, true);
    ASSERT_GT(qca.CalculateStenosisOnFrame(run.frame.stored.data(), run.frame.columns, run.frame.rows,
                                           run.clicks.data(), 3, kSpacing, kSpacing),
              0);
    const std::vector<AnalysisNode>& nodes = qca.GetNodes();
    ASSERT_GT(nodes.size(), 100u);
    int clicked = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].index, static_cast<int>(i));
        clicked += nodes[i].tracked == 0;
        if (i > 0 && nodes[i].tracked) {
            EXPECT_NEAR(qca.Distance(nodes[i - 1].centre, nodes[i].centre), 3.0, 1.5) << i;
        }
    }
    EXPECT_EQ(clicked, 2); // a node at each clicked point that starts a segment
    // Border points closer than 5 pixels to the last one kept are dropped (the last node's are exempt).
    for (int side = 0; side < 2; ++side) {
        const FlaggedPointF* last = nullptr;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const FlaggedPointF& p = side == 0 ? nodes[i].border1 : nodes[i].border2;
            if (!p.flag)
                continue;
            if (last && i + 1 < nodes.size()) {
                EXPECT_GE(std::hypot(p.x - last->x, p.y - last->y), 5.0) << side << " " << i;
            }
            last = &p;
        }
    }
    const CPoint last = run.clicks.back();
    EXPECT_LT(std::hypot(nodes.back().centre.x - last.x, nodes.back().centre.y - last.y), 15);
}

TEST(QcaStenosis, ANarrowingAtTheFirstNodeMakesItTheMinimum) {
    AngioVessel v;
    v.at = 1; // the narrowing's middle under the first click
    CQcaAnalysis qca;
    Generated run = Generate(v, kSpacing, kSpacing);
    ASSERT_GT(qca.CalculateStenosisOnFrame(run.frame.stored.data(), run.frame.columns, run.frame.rows,
                                           run.clicks.data(), 2, kSpacing, kSpacing),
              0);
    const QcaFigures figures = qca.ComputeResults();
    EXPECT_LE(figures.minimum, 1);
}

TEST(QcaStenosis, RepeatedClicksCountOnceAndTooFewPointsAreRefused) {
    AngioVessel v;
    CQcaAnalysis qca;
    Generated run = Generate(v, kSpacing, kSpacing);
    const CPoint a = run.clicks[0], b = run.clicks[1];
    struct Row {
        const char* name;
        std::vector<CPoint> points;
        bool runs;
    };
    const Row rows[] = {
        {"one point", {a}, false},
        {"the same point twice", {a, a}, false},
        {"a double click at the start", {a, a, b}, true},
        {"a double click at the end", {a, b, b}, true},
    };
    LogCapture log;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const int outline =
            qca.CalculateStenosisOnFrame(run.frame.stored.data(), run.frame.columns, run.frame.rows,
                                         r.points.data(), static_cast<int>(r.points.size()));
        if (r.runs) {
            EXPECT_GT(outline, 0);
        } else {
            EXPECT_EQ(outline, -1);
            EXPECT_TRUE(log.Contains("Il faut au moins 2 points pour faire la sténose"_cp1252));
        }
    }
}

// A second click beside the vessel: every step towards it is pulled back onto the vessel's axis by the
// re-centring, so the distance never shrinks. The segment is given up after a bounded number of steps.
TEST(QcaStenosis, TrackingThatNeverNearsTheNextClickIsGivenUp) {
    AngioVessel v;
    v.minimum = v.reference;
    CQcaAnalysis qca;
    Generated run = Generate(v, kSpacing, kSpacing);
    double x, y;
    v.Point(v.length / 2, x, y);
    const CPoint onAxis = run.frame.Click(x, y);
    const CPoint clicks[] = {onAxis, CPoint(onAxis.x, onAxis.y + 90)}; // 90 pixels across the vessel
    LogCapture log;
    EXPECT_EQ(qca.CalculateStenosisOnFrame(run.frame.stored.data(), run.frame.columns, run.frame.rows, clicks,
                                           2, kSpacing, kSpacing),
              0);
    EXPECT_LE(qca.GetNodes().size(), 4u * 90 / 3 + 66);
    EXPECT_TRUE(log.Contains("QCA_CalculateTube: vessel not followed to the next point"));
}

TEST(QcaStenosis, RegionIsHeldInTheImageNearItsEdges) {
    AngioVessel v;
    v.x0 = 0.5; // the first click 20 pixels from the left side and 31 from the top, the vessel's border 11
    v.y0 = 2.3;
    CQcaAnalysis qca;
    Generated run = Generate(v, kSpacing, kSpacing);
    ASSERT_GT(qca.CalculateStenosisOnFrame(run.frame.stored.data(), run.frame.columns, run.frame.rows,
                                           run.clicks.data(), 2, kSpacing, kSpacing),
              0);
    const CRect& region = qca.GetRegion();
    EXPECT_EQ(region.left, 0);
    EXPECT_EQ(region.bottom, run.frame.rows); // the top image rows are the last stored rows
    EXPECT_LE(region.right, run.frame.columns);
    qca.ComputeResults();
    EXPECT_NEAR(qca.GetResult().minimum, 1.5, 0.1);
}

// The outline comes back in image rows: each point lies on the vessel's border where the image has it
// (checked against the generator, which draws image rows and stores them bottom-up).
TEST(QcaStenosis, OutlineAndMinimumLineAreInImageRows) {
    AngioVessel v;
    CQcaAnalysis qca;
    v.y0 = 24; // the axis on image row 320, the borders on whole rows
    Generated run = Generate(v, kSpacing, kSpacing);
    const int count = qca.CalculateStenosisOnFrame(run.frame.stored.data(), run.frame.columns, run.frame.rows,
                                                   run.clicks.data(), 2, kSpacing, kSpacing);
    ASSERT_GT(count, 0);
    const std::vector<CPoint> outline = qca.GetOutline();
    ASSERT_EQ(static_cast<int>(outline.size()), count);
    ASSERT_GT(qca.GetSplitIndex(), 0);
    for (const CPoint& p : outline) {
        double s, t;
        v.Nearest(p.x * kSpacing, p.y * kSpacing, s, t);
        if (std::fabs(std::fabs(s - v.at) - v.span / 2) > v.flank) { // off the narrowing's flanks
            EXPECT_NEAR(std::fabs(t), v.Diameter(s) / 2, 1.5 * kSpacing) << p.x << "," << p.y;
        }
    }
    // Border 1 on one side of the centreline, border 2 on the other.
    double s, t1, t2;
    v.Nearest(outline.front().x * kSpacing, outline.front().y * kSpacing, s, t1);
    v.Nearest(outline.back().x * kSpacing, outline.back().y * kSpacing, s, t2);
    EXPECT_LT(t1 * t2, 0);
    CPoint a, b;
    ASSERT_TRUE(qca.GetMinimumLine(a, b));
    EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 1.5 / kSpacing, 1.5);
    // Both ends on the image rows of the borders, either side of the axis: a row mirrored as R - y instead
    // of the stored row R - 1 - y would put them one row low.
    EXPECT_EQ(a.y + b.y, 2 * 320);
}

TEST(QcaStenosis, EditedOutlineIsMeasuredAgain) {
    AngioVessel v;
    CQcaAnalysis qca;
    Generated run = Generate(v, kSpacing, kSpacing);
    ASSERT_GT(qca.CalculateStenosisOnFrame(run.frame.stored.data(), run.frame.columns, run.frame.rows,
                                           run.clicks.data(), 2, kSpacing, kSpacing),
              0);
    qca.ComputeResults();
    const float minimum = qca.GetResult().minimum, reference = qca.GetResult().reference;
    std::vector<CPoint> outline = qca.GetOutline();
    const int split = qca.GetSplitIndex();
    // As drawn, the outline measures as the edges did.
    ASSERT_EQ(qca.RecomputeDiameters(outline.data(), static_cast<int>(outline.size())), 1);
    qca.ComputeResults();
    EXPECT_NEAR(qca.GetResult().minimum, minimum, 0.1);
    EXPECT_NEAR(qca.GetResult().reference, reference, 0.1);
    // Both borders moved 5 pixels outward: every diameter grows by about 10 pixels.
    const int centre = static_cast<int>(std::lround(v.y0 / kSpacing));
    for (CPoint& p : outline)
        p.y += p.y < centre ? -5 : 5;
    ASSERT_EQ(qca.RecomputeDiameters(outline.data(), static_cast<int>(outline.size())), 1);
    qca.ComputeResults();
    EXPECT_NEAR(qca.GetResult().minimum, minimum + 10 * kSpacing, 0.15);
    EXPECT_NEAR(qca.GetResult().reference, reference + 10 * kSpacing, 0.15);
    EXPECT_EQ(qca.RecomputeDiameters(outline.data(), 3), 0);
    EXPECT_EQ(qca.RecomputeDiameters(nullptr, 0), 0);
    EXPECT_EQ(qca.GetSplitIndex(), split);
}

// The run on a dataset's stored frame: grey samples as they are, a colour frame (in the file's order, red
// first, top row first) turned into grey first; a frame the dataset does not hold is a failure.
TEST(QcaStenosis, RunsOnTheDatasetsStoredFrameGreyOrColour) {
    AngioVessel v;
    const Generated run = Generate(v, kSpacing, kSpacing);
    const int columns = run.frame.columns, rows = run.frame.rows;
    struct Row {
        const char* name;
        bool colour;
    };
    for (const Row& r : {Row{"grey", false}, Row{"colour", true}}) {
        SCOPED_TRACE(r.name);
        DcmData data;
        data.m_rows = static_cast<WORD>(rows);
        data.m_columns = static_cast<WORD>(columns);
        data.m_samplesPerPixel = r.colour ? 3 : 1;
        data.m_photometric = r.colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MONOCHROME2;
        std::vector<BYTE> frame;
        if (r.colour) {
            // 8-bit samples: the stored values (600 to 1000) shifted and halved, rows back in the file's
            // order.
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x) {
                    const int value =
                        (run.frame.stored[static_cast<std::size_t>(rows - 1 - y) * columns + x] - 500) / 2;
                    const BYTE b = static_cast<BYTE>(std::clamp(value, 0, 255));
                    frame.insert(frame.end(), {b, b, b});
                }
        } else {
            const auto* bytes = reinterpret_cast<const BYTE*>(run.frame.stored.data());
            frame.assign(bytes, bytes + run.frame.stored.size() * 2);
        }
        CFrameBufferList& stored = PixelsOf(data).StoredFrames();
        stored.SetBlockSize(static_cast<int64_t>(frame.size()));
        stored.CopyBlocks(frame.data(), frame.size(), 0);
        CQcaAnalysis qca;
        qca.Attach(&data);
        qca.SetCalibration(static_cast<float>(kSpacing));
        ASSERT_GT(qca.QCA_CalculateStenosis(1, run.clicks.data(), 2), 0);
        qca.ComputeResults();
        EXPECT_NEAR(qca.GetResult().minimum, 1.5, 0.1);
        EXPECT_NEAR(qca.GetResult().reference, 3.0, 0.1);
        LogCapture log;
        EXPECT_EQ(qca.QCA_CalculateStenosis(2, run.clicks.data(), 2), 0);
        EXPECT_TRUE(log.Contains("Erreur Fatale in QCA_CalculateStenosis EdgeCalculating return NULL"));
        qca.Attach(nullptr);
        EXPECT_TRUE(qca.GetNodes().empty());
        EXPECT_EQ(qca.QCA_CalculateStenosis(1, run.clicks.data(), 2), 0);
    }
}

// Chords searched from centres on and beyond the image's sides find only pixels inside it.
TEST(QcaStenosis, ChordSearchNeverReadsOutsideTheImage) {
    constexpr int columns = 40, rows = 30;
    std::vector<BYTE> edges(columns * rows, 0);
    for (int x = 0; x < columns; ++x)
        edges[x] = edges[(rows - 1) * columns + x] = 255; // the first and last rows
    // A run on a flat frame of that size gives the analysis its image.
    const std::vector<int16_t> flat(columns * rows, 100);
    const CPoint clicks[] = {CPoint(5, 15), CPoint(35, 15)};
    CQcaAnalysis qca;
    qca.CalculateStenosisOnFrame(flat.data(), columns, rows, clicks, 2);
    struct Row {
        float x, y;
        bool found;
    };
    const Row cases[] = {{20, 15, true},
                         {0.2f, 15, true},   // the vertical chord inside the first column
                         {-0.5f, 15, false}, // truncated, it would read column 0
                         {-40, -40, false},
                         {columns + 0.5f, rows - 1.0f, false},
                         {columns + 40.0f, rows + 40.0f, false}};
    for (const Row& r : cases) {
        FlaggedPointF a, b;
        const float d = qca.MeasureDiameter(FlaggedPointF{r.x, r.y, 0}, edges.data(), a, b);
        EXPECT_EQ(d > 0, r.found) << r.x << "," << r.y;
        for (const FlaggedPointF& p : {a, b}) {
            EXPECT_GE(p.x, 0);
            EXPECT_GE(p.y, 0);
            EXPECT_LT(p.x, columns);
            EXPECT_LT(p.y, rows);
        }
    }
}

} // namespace
