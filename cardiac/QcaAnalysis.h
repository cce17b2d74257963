#pragma once
// Quantitative coronary analysis of one vessel segment: from the centreline points a person clicked, the
// vessel's edges are found (QcaEdgeEngine), the vessel is followed from point to point in 3-pixel steps (the
// edge map's shortest chord, then the borders on the frame's profile across the vessel, re-centre each node),
// and the widths are measured every pixel along it by fitting the picture of a contrast-filled tube to the
// profile across the vessel (QcaWidths.cpp), with the blur measured on the healthy vessel at both ends. The
// two borders and the outline polygon are built, and the minimum and reference diameters, the stenosis start
// and end and its length are derived, with the narrowest diameter the image resolves and whether the frame's
// noise leaves the narrowing measurable.
//
// Coordinates: the geometry works in mirrored rows, y' = rows - 1 - y, which are the rows of the stored
// (bottom-up) frame and of the edge map; QcaMirroredRow turns an image row into a mirrored one and back.
// Only the outline and the minimum line are handed out in image rows.
//
// Every loop is bounded: tracking gives a segment up after a bounded number of steps, and no position
// outside the image is read from the edge map.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cardiac/QcaProfileFit.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"

class DcmData;
class QcaEdgeEngine;
struct QcaPoint;
struct QcaStation;

inline int QcaMirroredRow(int rows, int y) {
    return rows - 1 - y;
}

struct FlaggedPointF {
    float x = 0;
    float y = 0;
    BYTE flag = 0; // on a border point: retained on its border
};

struct AnalysisNode {
    int32_t index = 0;   // 0 for the first node of a run
    int32_t tracked = 0; // 0 at a clicked point, 1 for a node made by a step
    int32_t reserved = 0;
    FlaggedPointF centre;
    FlaggedPointF border1;
    FlaggedPointF border2;
    float diameter = -1; // pixels (column pixels when rows and columns are spaced apart differently)
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
};

struct QcaResult {
    int32_t catheterFrench = 0;
    float calibration = 0; // mm per pixel
    float reference = 0;   // mm
    float minimum = 0;     // mm
    float length = 0;      // mm, -1 without a stenosis start and end
    // mm: the narrowest diameter the run can tell at this image's blur and pixel size; a minimum below it
    // is not a measurement. 0: not known.
    float resolution = 0;
    // The frame's noise hides the narrowing: its figures are not measurements.
    bool noisy = false;
    // mm: the error (one standard deviation) the run finds its minimum measured with; 0: not measured.
    float minimumError = 0;
};

// The profile across the vessel at one node while tracking: through (mx, my) along the unit direction
// (ex, ey) in column pixels (rows scaled), the steepest points on each side (plus > 0 > minus) and the
// middle's darkness against the profile's ends.
struct BorderProfile {
    bool valid = false;
    double mx = 0, my = 0, ex = 0, ey = 0;
    double plus = 0, minus = 0;
    double depth = 0;
};

// The schema picture: 8-bit grey, top row first.
struct QcaSchema {
    int width = 0;
    int height = 0;
    std::vector<BYTE> grey;
};

// The numbers of one computation besides QcaResult, in pixels and node positions (-1: none).
struct QcaFigures {
    float largest = 0;
    float reference = 0;
    int minimum = -1;
    int start = -1;
    int end = -1;
};

class CQcaAnalysis {
public:
    static constexpr int kRegionMargin = 32; // pixels around the clicked points given to the edge engine
    // Pixels from the clicked path within which edges are looked for: the chord search reaches the margin
    // from a node, and a node follows its vessel up to the margin away from the path.
    static constexpr int kEdgeReach = 2 * kRegionMargin;
    static constexpr float kStep = 3.0f;     // pixels between tracked nodes
    // Two borders closer than this many sigmas of the blur merge into one slope: such a width is not measured.
    static constexpr double kResolvableSigmas = 2.5;

    CQcaAnalysis();
    ~CQcaAnalysis();
    CQcaAnalysis(const CQcaAnalysis&) = delete;
    CQcaAnalysis& operator=(const CQcaAnalysis&) = delete;

    // The dataset analysed (borrowed, never deleted here); null frees the run's nodes, map and outline.
    void Attach(const DcmData* data);
    const DcmData* GetData() const { return m_data; }

    // Runs the analysis on stored frame `frame` (from 1) of the attached dataset, points in mirrored rows:
    // the number of outline points, 0 on failure, -1 with fewer than 2 distinct points (consecutive equal
    // clicks count once), each logged.
    int QCA_CalculateStenosis(int frame, const CPoint* points, int count);
    // The same on a frame given as signed 16-bit samples in stored order (bottom-up), for a run without a
    // dataset; the frame's pixel spacing is then (rowSpacing, columnSpacing).
    int CalculateStenosisOnFrame(const int16_t* pixels, int columns, int rows, const CPoint* points,
                                 int count, double rowSpacing = 1.0, double columnSpacing = 1.0);

    // Follows the vessel from a to b (mirrored rows), appending nodes: 1 when b was reached.
    int QCA_CalculateTube(FlaggedPointF a, FlaggedPointF b);
    // Orients and thins the border points and finds the minimum node: the number of nodes, 0 without.
    int GenererLignesVectoriel();
    // The shortest chord through `centre` across the edges of `edges` (columns x rows): its length, 0 with
    // the border points (0, 0) when no direction meets an edge on both sides.
    float MeasureDiameter(FlaggedPointF centre, const BYTE* edges, FlaggedPointF& border1,
                          FlaggedPointF& border2) const;
    // After the outline was edited (points in image rows, the split index unchanged): the edge map becomes
    // the outline and every node is measured again. 1, or 0 for an outline that does not fit the run.
    int RecomputeDiameters(const CPoint* outline, int count);

    // The calibration in mm per pixel for the next computation; below 0.0001 the dataset's pixel spacing
    // is used.
    void SetCalibration(float mmPerPixel) { m_requestedCalibration = mmPerPixel; }
    void SetCatheterSize(int french) { m_result.catheterFrench = french; }
    // Minimum, reference, start, end and lengths from the nodes; fills GetResult.
    QcaFigures ComputeResults();
    const QcaResult& GetResult() const { return m_result; }
    // Computes the results and draws the schema into a picture of at most width x height (the content size
    // comes back in both): 1, or 0 without nodes or with a run of no length or no width (QcaReport.cpp).
    int DrawShema(int& width, int& height);
    const QcaSchema& GetSchema() const { return m_schema; }
    const QcaFigures& GetFigures() const { return m_figures; }

    const std::vector<AnalysisNode>& GetNodes() const { return m_nodes; }
    int GetMinimumNode() const { return m_minimum; }
    // The outline in image rows: border 1 then border 2 backwards, split at GetSplitIndex.
    std::vector<CPoint> GetOutline() const;
    int GetSplitIndex() const { return m_split; }
    // The minimum line (the minimum node's border points) in image rows; false without a minimum node.
    bool GetMinimumLine(CPoint& a, CPoint& b) const;
    const BYTE* GetEdgeMap() const { return m_edges.get(); }
    const CRect& GetRegion() const { return m_region; }
    int GetFrame() const { return m_frame; }
    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    // Distance between node centres in column pixels (rows scaled to columns on non-square pixels).
    float Distance(FlaggedPointF a, FlaggedPointF b) const;

private:
    // The edges of the region around the clicked path (mirrored rows).
    using EdgeDetection =
        std::function<std::unique_ptr<BYTE[]>(QcaEdgeEngine&, CRect&, const std::vector<CPoint>&)>;
    // The run from the clicked points once the image is known: the region, its edges, the tracking.
    int Run(const CPoint* points, int count, const EdgeDetection& detect);
    void FreeRun();
    int Prepare(const CPoint* points, int count, std::vector<CPoint>& distinct);
    // Appends the nodes from click to click: false when a segment was not followed.
    bool FollowClicks(const std::vector<CPoint>& points);
    // The widths, the borders' lines and the outline of the nodes followed: the outline's size, 0 without.
    int MeasureFollowed();
    // A tracking that reached the last click astray: a node found no chord across the vessel, or the nodes
    // went back from a click by more than a step or two.
    bool WentAstray(const std::vector<CPoint>& points) const;
    // A tracking that leapt off a bend and back, stepping straight at the next click: a node whose chord ran
    // far wider than the vessel, across the bend's inside or along a narrowing's flank, re-centred well off
    // the line of its neighbours; or a step back against the one before. On a straight vessel such a node is
    // a branch's ostium, which the widths keep out.
    bool Leapt(const std::vector<CPoint>& points) const;
    // After a tracking that failed or went astray: nodes a step apart along the darkest course between each
    // pair of clicks, each measured and re-centred as the tracking's are but held within the vessel's
    // half-width of the course; a tracking that reached the last click (`followed`) and stayed that near
    // the course is measured as it is. 0, with the nodes before kept, when no course is found.
    // A bend bulging beyond the clicks' region is looked for in a region grown to hold it, and its edges
    // found about the course.
    int TrackAlongCourse(QcaEdgeEngine& engine, const std::vector<CPoint>& points, bool followed);
    // The darkest course between each pair of clicks within `region`; empty when one is not found.
    std::vector<std::vector<QcaPoint>> CoursesBetween(const std::vector<CPoint>& points, const CRect& region,
                                                      double width) const;
    // The median width of the nodes that found a chord: 0 without one.
    double TrackedWidth() const;
    // The tracking's clearing of edge pixels inside the vessel about a new node's centre.
    void ClearInside(FlaggedPointF centre, float lastDiameter);
    // After a tracking that did not reach the last click: the same on the frame with its background levelled
    // about the straight lines between the clicks, kept only where it stays on them and goes not astray. 0
    // when it fails too.
    int TrackOnLevelled(QcaEdgeEngine& engine, const std::vector<CPoint>& points);
    bool InImage(float x, float y) const;
    // The chord through the node from the edge map. While tracking (`travel`: the direction of tracking),
    // its borders are then placed where the frame's profile across the vessel has them; an edited outline
    // is measured as drawn (null).
    // `expected`: the width of the node before, where the profile is looked for when no chord is found.
    BorderProfile Measure(AnalysisNode& node, const FlaggedPointF* travel = nullptr,
                          float expected = 0) const;
    BorderProfile PlaceBorders(AnalysisNode& node, const FlaggedPointF* travel, float expected) const;
    bool ProfileBorders(double mx, double my, double ex, double ey, double reach,
                        BorderProfile& profile) const;
    // The widths along the tracked centreline, from a tube fitted to the frame's profile every pixel
    // (QcaWidths.cpp): the nodes take their centres, widths and borders from it.
    void MeasureWidths();
    // The nodes take their centres, widths and borders from the stations at their arc lengths `s`; the node
    // nearest the minimum's station moves onto it with the minimum's width.
    void PlaceNodes(const std::vector<QcaStation>& stations, const std::vector<double>& s, int minimumStation,
                    double minimumWidth);
    // The frame's profile through (mx, my) (QcaSampleProfile).
    bool SampleProfile(double mx, double my, double ex, double ey, int half, double step, int lines,
                       double lineSpacing, std::vector<double>& values) const;
    void FindMinimum();

    const DcmData* m_data = nullptr;
    std::vector<AnalysisNode> m_nodes;
    int m_minimum = -1;
    int m_rows = 0;
    int m_columns = 0;
    int m_split = 0;
    std::unique_ptr<BYTE[]> m_edges; // rows x columns, mirrored rows
    std::vector<int16_t> m_samples;  // the analysed frame while tracking, rows x columns, mirrored rows
    double m_blurSigma = 0;          // pixels, before the noise, measured on the last tracking; 0: unknown
    // Column pixels: the least fall below the reference that counts as narrowed, from how far the widths
    // scatter along the healthy vessel (or an edited outline's chords).
    double m_narrowingMargin = 0;
    bool m_tooNoisy = false;
    // Column pixels: the errors of the minimum and the reference the widths' measurement leaves, and the
    // scatter of one profile's width, judged against what a reader needs once the calibration is known.
    double m_statedMinimumError = 0; // the minimum's, as stated with it
    double m_referenceError = 0;
    double m_profileError = 0;
    int m_measuredMinimum = -1; // the minimum node the widths' measurement found, -1: the narrowest node
    // The nodes beside a side branch's ostium, and the nodes the reference is read at where the ends' lie
    // beside one (empty: the first three and the last three).
    std::vector<bool> m_branchNodes;
    std::vector<int> m_referenceNodes;
    std::vector<CPoint> m_outline;   // mirrored rows
    CRect m_region;
    int m_frame = 0;
    // Row spacing over column spacing: chords and distances are measured in column pixels.
    double m_rowScale = 1.0;
    double m_rowSpacing = 1.0;
    double m_columnSpacing = 1.0;
    float m_requestedCalibration = -1;
    QcaResult m_result;
    QcaFigures m_figures;
    QcaSchema m_schema;
};
