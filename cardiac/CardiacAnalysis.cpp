#include "cardiac/CardiacAnalysis.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "cardiac/LvaRegion.h"
#include "dicomlib/CLogFile.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"

namespace {

// The area-length volume's regression slope against angiographic volumes.
constexpr double kDodgeSlope = 0.958;

bool HasPoints(const CDrawObj* contour) {
    return contour && contour->m_nPoints > 0 && contour->m_pPoints && contour->m_nSmoothPoints > 0 &&
           contour->m_pSmoothPoints;
}

// The contour's disc volume (cubic pixels) and area-length volume (mm3) through its layer. A contour the
// layer finds no volume for gives 0 for both, never the area-length value of an earlier contour.
void ContourVolumes(CDrawObj& contour, int type, DcmData* data, unsigned& discs, double& areaLength) {
    if (!contour.m_pDataset)
        contour.SetDataset(data);
    contour.UpdateUnits();
    areaLength = 0;
    discs = contour.m_pManager ? contour.m_pManager->ComputeContourVolume(type, areaLength) : 0;
    if (discs == 0)
        areaLength = 0;
}

} // namespace

const char* LvaFailureKey(int failure) {
    return failure == kLvaBaseTooShort ? kLvaBaseTooShortKey : kLvaCantCreateKey;
}

CString FormatLvaFraction(const char* format, float fraction, BOOL valid) {
    if (!valid)
        return CString("N/A");
    char text[64];
    std::snprintf(text, sizeof text, format, fraction * 100.0);
    return CString(text);
}

CLvaAnalysis::CLvaAnalysis() = default;

CLvaAnalysis::~CLvaAnalysis() = default;

CDrawObj* CLvaAnalysis::SetContour(int mode, const AnalysisPointList& points, int mirror, CDrawManager& layer,
                                   DcmData* data, int frame) {
    if ((mode != kLvaDiastole && mode != kLvaSystole) || points.GetCount() <= 2)
        return nullptr;
    std::vector<CPoint> image;
    for (int i = 0; i < points.GetCount(); ++i)
        image.push_back(points.GetImagePoint(i, mirror));
    // The layer replaces the former contour of the type: its object is gone once this returns.
    CDrawObj*& own = mode == kLvaDiastole ? m_pDiastole : m_pSystole;
    own = nullptr;
    CDrawObj* contour = layer.SetLvaContour(static_cast<int>(image.size()), image.data(), mode);
    if (data != m_pDataset) {
        m_pDiastole = m_pSystole = nullptr;
        m_nDiastoleFrame = m_nSystoleFrame = 0;
        ZeroResults();
        DropPictures();
        m_pDataset = data;
    }
    if (&layer != m_pLayer) {
        // Contours live on one layer: the other one's belongs to a layer no longer followed.
        (mode == kLvaDiastole ? m_pSystole : m_pDiastole) = nullptr;
        m_pLayer = &layer;
    }
    own = contour;
    (mode == kLvaDiastole ? m_nDiastoleFrame : m_nSystoleFrame) = contour ? frame : 0;
    return contour;
}

CDrawObj* CLvaAnalysis::GetContour(int mode) const {
    return mode == kLvaDiastole ? m_pDiastole : mode == kLvaSystole ? m_pSystole : nullptr;
}

void CLvaAnalysis::Forget() {
    m_pDiastole = m_pSystole = nullptr;
    m_pLayer = nullptr;
    m_pDataset = nullptr;
    m_nDiastoleFrame = m_nSystoleFrame = 0;
    ZeroResults();
    DropPictures();
}

void CLvaAnalysis::ZeroResults() {
    m_result = LvaResult{};
    m_nReservedResult = 0;
    for (int& share : m_nWallMotion)
        share = 0;
    m_centreline.clear();
    m_chords.clear();
}

void CLvaAnalysis::DropPictures() {
    m_pContourPicture.reset();
    m_pSchemaPicture.reset();
}

bool CLvaAnalysis::IsOnItsLayer(const CDrawObj* contour) const {
    return contour && (!m_pLayer || m_pLayer->Contains(contour));
}

int CLvaAnalysis::Fail(int failure) {
    m_nFailure = failure;
    return 0;
}

BOOL CLvaAnalysis::CalculateEjectionFraction() {
    if (!m_pDataset || !IsOnItsLayer(m_pDiastole) || !IsOnItsLayer(m_pSystole) || !HasPoints(m_pDiastole) ||
        !HasPoints(m_pSystole))
        return FALSE;
    try {
        LvaResult result;
        const double k3 = m_dK * m_dK * m_dK;
        auto volumes = [&](CDrawObj& contour, int type, float& discs, double& areaLength) {
            unsigned v = 0;
            ContourVolumes(contour, type, m_pDataset, v, areaLength);
            const double sx = contour.m_dSpacingX, sy = contour.m_dSpacingY;
            // Column spacing once, row spacing twice, as the disc volumes were calibrated.
            discs = static_cast<float>(v * sx * sy * sy * k3);
            areaLength *= kDodgeSlope;
        };
        volumes(*m_pDiastole, 1, result.fSimpsonDiastole, result.dDodgeDiastole);
        volumes(*m_pSystole, 2, result.fSimpsonSystole, result.dDodgeSystole);
        // A degenerate end-diastolic contour has no fraction: it is shown as such, never as a quotient.
        if (result.fSimpsonDiastole > 0) {
            result.fSimpsonFraction = 1.0f - result.fSimpsonSystole / result.fSimpsonDiastole;
            result.bSimpsonFractionValid = TRUE;
        }
        // The area-length regression's intercept leaves a small ventricle below 0: no volume, so no fraction.
        if (result.dDodgeDiastole > 0 && result.dDodgeSystole >= 0) {
            result.fDodgeFraction = static_cast<float>(1.0 - result.dDodgeSystole / result.dDodgeDiastole);
            result.bDodgeFractionValid = TRUE;
        }
        m_result = result;
        return TRUE;
    } catch (const std::exception&) {
        gLogFile.LOG_fn_Write("Exeption catche lors du CalculateEjectionFraction");
        return FALSE;
    }
}

float CLvaAnalysis::BodySurfaceArea(float weight, float height) {
    if (!(weight > 0) || !(height > 0))
        return 0;
    return static_cast<float>(std::sqrt(static_cast<double>(height) * weight / 3600.0));
}

void CLvaAnalysis::SetPatient(float weight, float height, float heartRate, const char* comment) {
    auto given = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    m_fWeight = given(weight);
    m_fHeight = given(height);
    m_fHeartRate = given(heartRate);
    m_strComment = comment;
    m_fBSA = BodySurfaceArea(m_fWeight, m_fHeight);
}
