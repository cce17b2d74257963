// The reference lines the viewer computes: where image planes cut a localizer, checked on planes made here
// and on the sample disc's coronal localizer and the axial CT it crosses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "dicomlib/cFMM.h"
#include "tests/support/BuildPath.h"
#include "viewer/view/ReferenceLines.h"

namespace {

using cutlines::ImagePlane;

// A plane of the frame of reference "F": first pixel at the position, rows along `row`, columns along
// `column`, square pixels of the spacing.
ImagePlane Plane(std::vector<double> position, std::vector<double> row, std::vector<double> column,
                 double spacing, int rows, int columns, const char* frame = "F") {
    ImagePlane p;
    p.rows = rows;
    p.columns = columns;
    CImageOrientation& o = p.plane;
    std::snprintf(o.m_frameOfReference, sizeof o.m_frameOfReference, "%s", frame);
    for (int i = 0; i < 3; ++i) {
        o.m_position[i] = position[i];
        o.m_rowDirection[i] = row[i];
        o.m_columnDirection[i] = column[i];
    }
    o.m_columnSpacing = o.m_rowSpacing = spacing;
    o.m_width = columns * spacing;
    o.m_height = rows * spacing;
    o.m_valid = 1;
    EXPECT_EQ(o.ComputePlane(), 1);
    return p;
}

// A coronal localizer 100 wide and 50 high (1 mm pixels, rows towards the feet from z = 40) and axial
// slices of 100 x 100 (1 mm) at the height z.
const ImagePlane kLocalizer = Plane({0, 0, 40}, {1, 0, 0}, {0, 0, -1}, 1, 50, 100);
ImagePlane Axial(double z, const char* frame = "F") {
    return Plane({0, -50, z}, {1, 0, 0}, {0, 1, 0}, 1, 100, 100, frame);
}

TEST(ReferenceLines, WhereOnePlaneCutsAnother) {
    struct Case {
        const char* name;
        ImagePlane slice;
        bool cuts;
        std::vector<double> line;
    };
    const Case cases[] = {
        {"axial at z 30: row 10", Axial(30), true, {0, 10, 99, 10}},
        {"axial at z 0: row 40", Axial(0), true, {0, 40, 99, 40}},
        {"a narrower slice keeps its own ends",
         Plane({20, -50, 20}, {1, 0, 0}, {0, 1, 0}, 1, 100, 30),
         true,
         {20, 20, 49, 20}},
        {"a sagittal slice: a column",
         Plane({25, -50, 40}, {0, 1, 0}, {0, 0, -1}, 1, 50, 100),
         true,
         {25, 0, 25, 49}},
        {"above the localizer", Axial(45), false, {}},
        {"below it", Axial(-15), false, {}},
        {"parallel to it", Plane({0, 10, 40}, {1, 0, 0}, {0, 0, -1}, 1, 50, 100), false, {}},
        {"another frame of reference", Axial(30, "G"), false, {}},
        {"a slice that does not reach it", Plane({0, 5, 30}, {1, 0, 0}, {0, 1, 0}, 1, 100, 100), false, {}},
    };
    for (const Case& c : cases) {
        double line[4] = {};
        EXPECT_EQ(cutlines::CutLine(kLocalizer, c.slice, line), c.cuts) << c.name;
        if (!c.cuts)
            continue;
        // Either direction of the segment will do.
        const bool reversed = std::fabs(line[0] - c.line[0]) + std::fabs(line[1] - c.line[1]) >
                              std::fabs(line[2] - c.line[0]) + std::fabs(line[3] - c.line[1]);
        const double got[4] = {reversed ? line[2] : line[0], reversed ? line[3] : line[1],
                               reversed ? line[0] : line[2], reversed ? line[1] : line[3]};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.line[i], 1e-6) << c.name << " value " << i;
    }
}

// One reference per series that cuts the image, switched on, chained; lines numbered by the images' places
// in their series, those that miss the image left out, each starting at its right end.
TEST(ReferenceLines, ReferencesNumberTheImagesInSeriesOrder) {
    const std::vector<cutlines::SeriesPlanes> series = {
        {"1.2.AX", {Axial(30), Axial(45), Axial(20), Axial(0)}},
        {"1.2.PAR", {Plane({0, 10, 40}, {1, 0, 0}, {0, 0, -1}, 1, 50, 100)}},
        {"1.2.SAG", {Plane({25, -50, 40}, {0, 1, 0}, {0, 0, -1}, 1, 50, 100)}},
    };
    const auto list = cutlines::BuildReferences("1.2.LOC", kLocalizer, series);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0]->m_seriesUID, "1.2.AX");
    EXPECT_STREQ(list[0]->m_imageUID, "1.2.LOC");
    EXPECT_EQ(list[0]->m_state, 1);
    EXPECT_EQ(list[0]->m_next, list[1].get());
    EXPECT_EQ(list[1]->m_next, nullptr);
    std::vector<std::vector<int>> lines;
    for (const CCutLine* l = list[0]->m_lines; l; l = l->m_next)
        lines.push_back({l->m_id, l->m_x1, l->m_y1, l->m_x2, l->m_y2});
    EXPECT_EQ(lines,
              (std::vector<std::vector<int>>{{0, 99, 10, 0, 10}, {2, 99, 20, 0, 20}, {3, 99, 40, 0, 40}}));
    EXPECT_STREQ(list[1]->m_seriesUID, "1.2.SAG");
    EXPECT_EQ(list[1]->m_lineCount, 1);
}

// The sample disc's coronal localizer is a localizer and each of the 30 axial slices 5 mm apart cuts it
// along the row (170 - 5k) / 0.75, across its 512 columns; the axial slices are no localizers.
TEST(ReferenceLines, TheSampleLocalizerIsCutByTheAxialSlices) {
    auto read = [](const std::string& fileId, DcmData& header) {
        cFMM file;
        return header.ReadDicomHeader((std::string(GALDRIC_DISC_DIR) + "/" + fileId).c_str(), &file, nullptr,
                                      nullptr) == 0;
    };
    DcmData localizer;
    ASSERT_TRUE(read("DICOM/P3/ST1/SE3/IM1", localizer));
    EXPECT_TRUE(cutlines::IsLocalizer(localizer));
    const ImagePlane target = cutlines::PlaneOf(localizer);
    ASSERT_TRUE(target.Valid());
    EXPECT_EQ(target.columns, 512);
    EXPECT_EQ(target.rows, 256);
    for (int k = 0; k < 30; ++k) {
        DcmData slice;
        ASSERT_TRUE(read("DICOM/P3/ST1/SE1/IM" + std::to_string(k + 1), slice));
        EXPECT_FALSE(cutlines::IsLocalizer(slice));
        double line[4];
        ASSERT_TRUE(cutlines::CutLine(target, cutlines::PlaneOf(slice), line)) << k;
        const double row = (170 - 5.0 * k) / 0.75;
        EXPECT_NEAR(line[1], row, 1e-6) << k;
        EXPECT_NEAR(line[3], row, 1e-6) << k;
        EXPECT_NEAR(std::fabs(line[2] - line[0]), 511, 1e-6) << k;
    }
}

} // namespace
