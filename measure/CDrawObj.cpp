#include "measure/CDrawObj.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "measure/AnnotTextSizes.h"
#include "measure/CDrawManager.h"
#include "platform/gdi/fonts.h"
#include "platform/win32/cp1252_literal.h"

AnnotTextSizes& GetAnnotTextSizes() {
    static AnnotTextSizes sizes;
    return sizes;
}

namespace {

const char* const kDegree = "°"_cp1252;

} // namespace

CDrawObj::CDrawObj() {
    m_nFontHeight = GetAnnotTextSizes().text.load();
    m_nKind = KindText;
    m_bShowMeasure = 1;
    m_bShowDensity = 1;
    MakeFont(GetAnnotTextSizes().measure.load(), FW_NORMAL);
}

CDrawObj::CDrawObj(int x, int y) {
    m_nFontHeight = GetAnnotTextSizes().text.load();
    m_nKind = KindText;
    m_pt1.Set(x, y);
    MakeFont(m_nFontHeight, FW_BOLD);
}

CDrawObj::CDrawObj(int x1, int y1, int x2, int y2) {
    m_nFontHeight = GetAnnotTextSizes().text.load();
    m_nKind = KindLine;
    m_pt1.Set(x1, y1);
    m_pt2.Set(x2, y2);
    m_bShowMeasure = 1;
    m_bShowDensity = 1;
    m_strUnit = "U";
    m_strDensityUnit = "HU";
    MakeFont(GetAnnotTextSizes().measure.load(), FW_NORMAL);
}

CDrawObj::CDrawObj(int x1, int y1, int x2, int y2, int x3, int y3) {
    m_nFontHeight = GetAnnotTextSizes().text.load();
    m_nKind = KindAngle;
    m_pt1.Set(x1, y1);
    m_pt2.Set(x2, y2);
    m_pt3.Set(x3, y3);
    m_bShowMeasure = 1;
    m_strUnit = kDegree;
    MakeFont(GetAnnotTextSizes().measure.load(), FW_NORMAL);
}

CDrawObj::CDrawObj(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    m_nFontHeight = GetAnnotTextSizes().text.load();
    m_nKind = KindCobbAngle;
    m_pt1.Set(x1, y1);
    m_pt2.Set(x2, y2);
    m_pt3.Set(x3, y3);
    m_pt4.Set(x4, y4);
    m_bShowMeasure = 1;
    m_strUnit = kDegree;
    MakeFont(GetAnnotTextSizes().measure.load(), FW_NORMAL);
}

CDrawObj::~CDrawObj() = default;

void CDrawObj::MakeFont(int height, int weight) {
    // The fonts made, by height and weight, while an object holds them.
    static std::mutex lock;
    static std::map<std::pair<int, int>, std::weak_ptr<const CFont>> made;
    std::lock_guard<std::mutex> guard(lock);
    std::weak_ptr<const CFont>& slot = made[{height, weight}];
    m_pFont = slot.lock();
    if (m_pFont)
        return;
    auto font = std::make_shared<CFont>();
    font->CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Arial");
    m_pFont = font;
    slot = m_pFont;
}

int CDrawObj::CopyFrom(const CDrawObj* source) {
    m_bUnitsResolved = 0;
    if (!source)
        return 0;
    const CDrawObj& s = *source;
    DrawObjFigure::operator=(s);

    MakeFont(GetAnnotTextSizes().measure.load(), FW_NORMAL);

    m_fZoom = 1.0f;
    m_ptOffset = CPoint(0, 0);
    m_fCarryX = 0;
    m_fCarryY = 0;

    m_pDataset = nullptr;
    m_pLabel = nullptr;
    m_pOwner = nullptr;
    m_pPoints.reset();
    m_pSmoothPoints.reset();
    m_nSmoothPoints = 0;
    m_nPoints = 0;
    m_nPointCapacity = 0;

    // The window stays linked to the source only: a copy would be left linked once the source's layer
    // closes it. The handle is kept, as the layer finds the object by it and a handle to a closed window is
    // refused by every call.
    m_zoomWndLinked = false;
    m_nZoomWndId = s.m_nZoomWndId;

    const DrawObjKindTraits* traits = TraitsOf(s.m_nKind);
    const KindPoints points = traits ? traits->points : KindPoints::Defining;
    switch (points) {
    case KindPoints::PointList:
        for (int i = 0; s.m_pPoints && i < s.m_nPoints; ++i)
            AddPoint(s.m_pPoints[i], nullptr);
        break;
    case KindPoints::Construction: {
        // Every slot is copied, the placed count as the source has it: an unfinished construction stays
        // unfinished, and derived points are laid out again at the next drawing.
        std::copy(std::begin(s.m_ptGono), std::end(s.m_ptGono), std::begin(m_ptGono));
        std::copy(std::begin(s.m_ptCoxo), std::end(s.m_ptCoxo), std::begin(m_ptCoxo));
        const int slots = s.m_nKind == KindGonometry ? kGonoPoints : kCoxoPoints;
        m_nPoints = std::clamp(s.m_nPoints, 0, slots);
        break;
    }
    case KindPoints::Defining:
        break;
    }

    if (traits && traits->label) {
        auto* label = new CDrawObj(0, 0); // handed to the caller's layer with this object
        label->m_fZoom = m_fZoom;
        label->m_nKind = KindText;
        // A typed text's label is that text.
        if (traits->typedText) {
            label->m_bTextVisible = 1;
            label->m_strText = m_strText;
            label->m_nFontHeight = m_nFontHeight;
        }
        m_pLabel = label;
        label->m_pOwner = this;
    }
    return 1;
}

void CDrawObj::GrowPoints() {
    const int capacity = m_nPointCapacity + kPointGrowth;
    auto grown = std::make_unique<CPoint[]>(static_cast<std::size_t>(capacity));
    if (m_pPoints)
        std::copy(m_pPoints.get(), m_pPoints.get() + m_nPoints, grown.get());
    m_pPoints = std::move(grown);
    m_nPointCapacity = capacity;
}

void CDrawObj::AddPoint(CPoint point, CDrawManager* layer) {
    if (m_nPoints >= m_nPointCapacity || !m_pPoints)
        GrowPoints();
    m_pPoints[m_nPoints++] = point;
    if (layer)
        layer->InvalidateObject(this);
}

void CDrawObj::AddContourPoint(CPoint point, CDrawManager* layer) {
    AddPoint(point, layer);
}
