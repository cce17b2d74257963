#pragma once
// The points a person clicks for a cardiac analysis (a vessel for the stenosis, a ventricle contour), kept
// process-wide for the controls. Points are stored as (x, rows - 1 - y), the stored (bottom-up) row of the
// frame that the coronary analysis works in, and turned back with the same Rows value. The list holds 100
// points: further clicks are refused.
//
// The points belong to one control and one image (dataset and frame) at a time: a point clicked on another
// starts the list anew, and only its owner gets the points, so points clicked in one viewport are never
// measured on another's image.
//
// Threads: filled and read by the controls, on the user-interface thread only.
#include <array>

#include "platform/mfc/CPoint.h"

// Who clicked the points: the control, the dataset it showed and its frame. Compared, never dereferenced.
struct AnalysisPointOwner {
    const void* control = nullptr;
    const void* image = nullptr;
    int frame = 0;
    bool operator==(const AnalysisPointOwner&) const = default;
};

class AnalysisPointList {
public:
    static constexpr int kCapacity = 100;

    // A point clicked at image (x, y) on an image of `rows` rows; a point of another owner first empties
    // the list. FALSE, the list unchanged, when it is full.
    BOOL Add(const AnalysisPointOwner& owner, int x, int y, int rows);
    // The same for the owner the list has.
    BOOL Add(int x, int y, int rows) { return Add(m_owner, x, y, rows); }
    void Clear();
    // Forgets the control's points when it holds them (the control goes, or its image does).
    void Release(const void* control);
    // The number of points when they belong to the owner, else 0.
    int GetCountFor(const AnalysisPointOwner& owner) const { return owner == m_owner ? m_count : 0; }
    int GetCount() const { return m_count; }
    const AnalysisPointOwner& GetOwner() const { return m_owner; }
    // Stored form of point i; (0, 0) outside the list.
    CPoint GetStored(int i) const;
    const CPoint* GetStoredPoints() const { return m_points.data(); }
    // Point i turned back into image coordinates with the same Rows value.
    CPoint GetImagePoint(int i, int rows) const;

private:
    int m_count = 0;
    AnalysisPointOwner m_owner;
    std::array<CPoint, kCapacity> m_points{};
};
