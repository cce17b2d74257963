#pragma once
// Mean, minimum, maximum and pixel count of the first stored frame of a dataset inside a rectangle, an
// ellipse or a polygon given in image coordinates (y down). The stored frame is columns x rows signed
// 16-bit samples whose first row is the bottom row of the image, so a shape is mapped by y' = rows - y.
//
// A pixel belongs to an ellipse or a polygon (winding rule) when its centre lies inside the shape, a centre
// exactly on a left or top edge counting as inside: the region rule of the drawing layer, computed here
// directly as spans of each row. Shapes are clipped to the image: a shape wholly outside counts nothing.
#include "platform/gdi/gdi_types.h"
#include "platform/win32/wintypes.h"

class DcmData;

class DensityCalculator {
public:
    // Status values.
    static constexpr BYTE kRectangleComputed = 2;
    static constexpr BYTE kRegionComputed = 3;
    static constexpr BYTE kNothingCounted = 255;

    virtual ~DensityCalculator() = default;

    // 0 for a null dataset (maximum and minimum 0, mean and status untouched), else 1. An inverted
    // rectangle is the same as the normalised one; right and bottom are outside it.
    static int RectangleDensity(const DcmData* dataset, int left, int top, int right, int bottom, int columns,
                                int rows, double& mean, BYTE& status, double& maximum, double& minimum);
    // The ellipse inscribed in the rectangle. 0 for a null dataset, else 1.
    static int EllipseDensity(const DcmData* dataset, int left, int top, int right, int bottom, int columns,
                              int rows, double& mean, BYTE& status, double& maximum, double& minimum);
    // The pixels inside the closed polygon, counted; their values read only when readValues is set (the
    // mean stays 0 otherwise). 0 for a null dataset or fewer than 2 points.
    static int PolygonDensity(BOOL readValues, const DcmData* dataset, const POINT* points, int count,
                              int columns, int rows, double& mean, BYTE& status, double& maximum,
                              double& minimum);
};
