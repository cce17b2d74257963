#pragma once
// Ventricle contours on a layer over a blank image, recorded in an analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cardiac/CardiacAnalysis.h"
#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "tests/cardiac/LvaShapes.h"

class LvaTest : public ::testing::Test {
protected:
    // A blank image of the size, with a pixel spacing "row\column" when given.
    void Image(int columns, int rows, const std::string& spacing = "") {
        const WORD r = static_cast<WORD>(rows), c = static_cast<WORD>(columns);
        ASSERT_TRUE(data.SetDataOfTag(&r, 0x0028, 0x0010, 2));
        ASSERT_TRUE(data.SetDataOfTag(&c, 0x0028, 0x0011, 2));
        if (!spacing.empty()) {
            ASSERT_TRUE(data.SetDataOfTag(spacing.c_str(), 0x0028, 0x0030, DcmData::kTextLength));
        }
        layer.m_pDataset = &data;
        layer.SetImageRect(CRect(0, 0, columns, rows));
        lva.Forget();
        lva.m_pDataset = &data;
    }
    // The contour of the type through the points, recorded in the analysis.
    CDrawObj* Contour(int type, const std::vector<CPoint>& points) {
        CDrawObj* contour = layer.SetLvaContour(static_cast<int>(points.size()), points.data(), type);
        (type == kLvaDiastole ? lva.m_pDiastole : lva.m_pSystole) = contour;
        return contour;
    }

    DcmData data;
    CDrawManager layer;
    CLvaAnalysis lva;
};
