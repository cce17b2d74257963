#pragma once
// The points a person clicks for a cardiac analysis (a vessel for the stenosis, a ventricle contour), shared
// by every control of the module. Points are stored as (x, columns - y), and the analysis turns them back
// with the same Columns value. The list holds 100 points: further clicks are refused.
//
// Threads: filled and read by the controls, on the user-interface thread only.
#include <array>

#include "platform/mfc/CPoint.h"

class AnalysisPointList {
public:
    static constexpr int kCapacity = 100;

    // FALSE, the list unchanged, when it is full.
    BOOL Add(int x, int y, int columns);
    void Clear();
    int GetCount() const { return m_count; }
    // Stored form of point i; (0, 0) outside the list.
    CPoint GetStored(int i) const;
    // Point i turned back into image coordinates with the same Columns value.
    CPoint GetImagePoint(int i, int columns) const;

private:
    int m_count = 0;
    std::array<CPoint, kCapacity> m_points{};
};
