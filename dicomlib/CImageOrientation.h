#pragma once
// The plane of one image in patient space (millimetres): its corners, unit normal and plane constant, built
// from the dataset's Frame of Reference, spacing, Image Position and Image Orientation. Reference lines
// intersect two such records; the dataset keeps the record of its own image, other users build their own.
// Declared here so that the dataset holds one; the pixel pipeline fills it from the dataset's elements
// (SetPlaneFromDataset, pixels/DcmDataPipeline.h).
#include <cstdint>

class CImageOrientation {
public:
    static constexpr int kFrameOfReferenceSize = 70;

    CImageOrientation() = default;
    virtual ~CImageOrientation() = default;

    // Corners, normal and plane constant from the position, directions and size. 1 when valid and the
    // directions and size span a plane; a degenerate plane (zero or collinear directions, zero size) gets a
    // zero normal and clears valid, so no user ever divides by its length.
    int ComputePlane();

    int32_t m_valid = 0;
    char m_frameOfReference[kFrameOfReferenceSize] = {};
    double m_height = 0.0; // rows x row spacing, along the column direction
    double m_width = 0.0;  // columns x column spacing, along the row direction
    double m_columnSpacing = 0.0;
    double m_rowSpacing = 0.0;
    double m_position[3] = {};     // Image Position (Patient): centre of the first pixel sent
    double m_rowCorner[3] = {};    // position + row direction x width
    double m_columnCorner[3] = {}; // position + column direction x height
    double m_farCorner[3] = {};
    double m_normal[3] = {};
    double m_planeConstant = 0.0; // -(normal . position)
    double m_rowDirection[3] = {};
    double m_columnDirection[3] = {};
};
