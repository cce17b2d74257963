#pragma once
// The cardiac analyses each control owns. The QCA is CQcaAnalysis; the left-ventricle analysis is
// CLvaAnalysis: the end-diastolic and end-systolic contours traced on a ventriculogram, the volumes and the
// ejection fraction by disc summation ("Méthode Simpson") and by area-length ("Méthode Dodge"), the
// centreline wall motion with its schema (LvaWallMotion.cpp) and the report page (LvaReport.cpp).
#include <cstdint>
#include <memory>
#include <vector>

#include "cardiac/AnalysisPointList.h"
#include "cardiac/LvaNormalRange.h"
#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaReport.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"
#include "platform/mfc/CString.h"

class CDrawManager;
class CDrawObj;
class DcmData;
class LvaHost;
class LvaRegion;

// LVA contour entry: off, diastole, systole, done.
enum LvaInputMode : int { kLvaOff = 0, kLvaDiastole = 1, kLvaSystole = 2, kLvaDone = 3 };

// Why the last wall-motion computation failed (CLvaAnalysis::GetFailure).
enum LvaFailure : int {
    kLvaNoFailure = 0,
    kLvaMissingInput = 1, // no dataset, a contour missing or without points
    kLvaNoBase = 2,       // no apex or no base ends could be found
    kLvaBaseTooShort = 3, // the base ends lie too close together to build a centreline
    kLvaNoCentreline = 4, // the centreline lost both contours before reaching the base
    kLvaNoPicture = 5,    // a picture could not be made
};

// The message key the results dialog shows for a failure of the wall motion: the base's own text for a base
// too short, the generic "cannot make the LVA report" otherwise.
constexpr const char* kLvaBaseTooShortKey = "MsgQD_QcaLvaDlg_LVABaseTooShort";
constexpr const char* kLvaCantCreateKey = "MsgQD_QcaLvaDlg_CantCreateLVARap";
const char* LvaFailureKey(int failure);

// Volumes in cubic millimetres, fractions as ratios (0.55 for 55 %). A fraction exists only over a positive
// end-diastolic volume: without one the valid flag is FALSE and the fraction 0, shown as "N/A".
struct LvaResult {
    float fSimpsonFraction = 0;
    float fSimpsonDiastole = 0;
    float fSimpsonSystole = 0;
    float fDodgeFraction = 0;
    double dDodgeDiastole = 0;
    double dDodgeSystole = 0;
    BOOL bSimpsonFractionValid = FALSE;
    BOOL bDodgeFractionValid = FALSE;
};

// The segments of the wall motion: chords [first, last] of the 101.
struct LvaSegment {
    const char* name;
    int first;
    int last;
};
inline constexpr int kLvaSegmentCount = 5;
extern const LvaSegment kLvaSegments[kLvaSegmentCount];
// A chord length in mm against chord i's normal range: -1 hypokinetic, 1 hyperkinetic, 0 normal.
int ClassifyChord(int chord, float lengthMm);

// The shares of the chords (lengths in mm) of each segment s: [3s] hypokinetic, [3s + 1] hyperkinetic,
// [3s + 2] normal, in whole percent of the segment's chords.
void LvaSegmentShares(const std::vector<AnalysisNode>& chords, int shares[15]);

// The results text of a fraction (ratio) in a printf format taking one double percent, or "N/A" without
// one.
CString FormatLvaFraction(const char* format, float fraction, BOOL valid);

class CLvaAnalysis {
public:
    static constexpr int kChords = 101;
    static constexpr int kMaxNodes = 1000;
    static constexpr int kSchemaWidth = kLvaSchemaWidth;
    static constexpr int kSchemaHeight = kLvaSchemaHeight;
    // The schema's background picture, a resource of the cardiac dialogs' module.
    static constexpr unsigned kSchemaBackground = 245;
    // Base ends closer than this give no centreline.
    static constexpr double kBaseMinimum = 15.0;

    CLvaAnalysis();
    virtual ~CLvaAnalysis();
    CLvaAnalysis(const CLvaAnalysis&) = delete;
    CLvaAnalysis& operator=(const CLvaAnalysis&) = delete;

    // Puts the diastolic (mode 1) or systolic (mode 2) contour through the list's points (turned back with
    // `mirror`, the value they were stored with) on the layer, and records it with the dataset and the frame
    // it was traced on. A contour traced on another dataset makes the analysis forget the other contour and
    // the results. The contour object, owned by the layer; null, nothing changed, for another mode or 2
    // points or fewer.
    CDrawObj* SetContour(int mode, const AnalysisPointList& points, int mirror, CDrawManager& layer,
                         DcmData* data, int frame);
    // The recorded contour of the mode (borrowed from its layer), null when there is none.
    CDrawObj* GetContour(int mode) const;
    // Forgets both contours, the dataset, the frames, the pictures and the results (LVA switched off, or
    // the layer's objects about to go).
    void Forget();
    void ZeroResults();

    // Fills m_result from the two contours; FALSE without dataset or a contour or a contour's points.
    BOOL CalculateEjectionFraction();

    // Wall motion (LvaWallMotion.cpp). Makes the contour picture (image size) and the schema (544 x 337)
    // through the host's layer; width and height receive the displayed image's size. 1 when both were
    // drawn; 0, both pictures gone, with GetFailure telling why.
    int DrawShema(LvaHost& host, int& width, int& height);
    // The centreline, its chords, their classification and both drawings (either DC may be null). 1, or 0
    // with GetFailure set.
    int ComputeWallMotion(HDC contourDc, HDC schemaDc, int chordStep);
    // The ends of the base on both contours (their clicked points); also sets the ventricle centre and the
    // region of interest. 1, or 0 without an apex.
    int FindBaseEnds(CPoint& edStart, CPoint& esStart, CPoint& edEnd, CPoint& esEnd);
    // The centreline node midway between the contours near `predicted`, moving away from `previous`: 1 with
    // its ED point (border2), ES point (border1) and centre set, 0 when none was found.
    int FindCentrelinePoint(int step, AnalysisNode& node, const LvaRegion& ed, const LvaRegion& es,
                            CPoint predicted, CPoint previous);
    // The chord through node's centre along y = slope x + intercept (byY 0) or x = y / slope - intercept /
    // slope (byY 1): its signed length in pixels with its end points and centre set, or 0, node unchanged.
    float MeasureChord(AnalysisNode& node, const LvaRegion& ed, const LvaRegion& es, double slope,
                       double intercept, int byY);
    // The 101 chords of the last wall motion (lengths in mm) and its centreline (centres).
    const std::vector<AnalysisNode>& GetChords() const { return m_chords; }
    const std::vector<AnalysisNode>& GetCentreline() const { return m_centreline; }
    int GetFailure() const { return m_nFailure; }
    const QcaPicture* GetContourPicture() const { return m_pContourPicture.get(); }
    const QcaPicture* GetSchemaPicture() const { return m_pSchemaPicture.get(); }
    // Per segment s: [3s] hypokinetic, [3s + 1] hyperkinetic, [3s + 2] normal share in percent.
    const int* GetWallMotion() const { return m_nWallMotion; }

    // Body surface area from weight (kg) and height (cm), sqrt(height x weight / 3600); 0 when either is
    // not given.
    static float BodySurfaceArea(float weight, float height);
    void SetPatient(float weight, float height, float heartRate, const char* comment);

    // ---- fields
    CDrawObj* m_pDiastole = nullptr; // contour type 1, borrowed from its layer
    CDrawObj* m_pSystole = nullptr;  // contour type 2, borrowed from its layer
    DcmData* m_pDataset = nullptr;   // borrowed
    std::unique_ptr<QcaPicture> m_pContourPicture;
    std::unique_ptr<QcaPicture> m_pSchemaPicture;
    int32_t m_nDiastoleFrame = 0;
    int32_t m_nSystoleFrame = 0;
    int32_t m_nReservedResult = 0;
    LvaResult m_result;
    float m_fBSA = 0; // m2
    // Single-precision 0.985 widened, as the disc volumes were calibrated with it.
    double m_dK = static_cast<double>(0.985f);
    float m_fWeight = 0;    // kg, 0 not given
    float m_fHeight = 0;    // cm
    float m_fHeartRate = 0; // beats per minute
    CString m_strComment;
    CPoint m_ptCentre;
    CSize m_schemaSize{kSchemaWidth, kSchemaHeight};
    CRect m_rcROI;
    int m_nWallMotion[15] = {};
    int32_t m_nReserved[20] = {};

private:
    int Fail(int failure);
    // Whether the recorded contour is still an object of the layer it was put on (a contour recorded
    // without SetContour is trusted): the layer deletes its objects without telling the analysis.
    bool IsOnItsLayer(const CDrawObj* contour) const;
    // The image's columns and rows from the dataset, for the searches' extents.
    void TakeImageSize();
    void DropPictures();

    CDrawManager* m_pLayer = nullptr; // the layer SetContour put the contours on, borrowed
    std::vector<AnalysisNode> m_centreline;
    std::vector<AnalysisNode> m_chords;
    int m_nFailure = kLvaNoFailure;
    int m_nColumns = 0;
    int m_nRows = 0;
};
