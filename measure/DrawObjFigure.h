#pragma once
// What an annotation object shows, as one value: its kind, defining points, texts and look. A copy of an
// object copies this whole; its links (layer, dataset, label, owner, local-zoom window) and its view state
// stay with each object.
#include "measure/CDoublePoint.h"
#include "measure/CDoubleRect.h"
#include "measure/DrawObjKind.h"
#include "platform/mfc/CString.h"
#include "platform/ui/ui_types.h"

struct DrawObjFigure {
    static constexpr COLORREF kWhite = 0xFFFFFF;

    // A local zoom's window place, as fractions (per thousand) of the control's width and height.
    void SetLocalZoomPlace(float across, float down) {
        m_fZoomFactor1 = across;
        m_fZoomFactor2 = down;
    }
    // A local zoom's own magnification.
    void SetLocalZoomMagnification(float factor) { m_fZoomFactor3 = factor; }
    void SetTextVisible(BOOL visible) { m_bTextVisible = visible; }

    DrawObjKind m_nKind = KindText;
    int m_nFrame = 1;
    CDoublePoint m_pt1, m_pt2, m_pt3, m_pt4;
    CDoubleRect m_rect;
    CString m_strMeasure;
    CString m_strDensity;
    CString m_strText;
    BOOL m_bShowMeasure = 0;
    BOOL m_bShowDensity = 0;
    BOOL m_bTextVisible = 0;
    CString m_strUnit;
    CString m_strDensityUnit;
    double m_dSpacingX = 1.0;
    double m_dSpacingY = 1.0;
    BOOL m_bArrowHasLabel = 0;
    int m_nFontHeight;
    COLORREF m_crColor = kWhite;
    int m_nPenWidth = 1;
    BOOL m_bAnalysis = 0;
    BYTE m_nContourType = 0; // 0 none, 1 diastolic, 2 systolic
    int m_nRulerLength = 0;
    int m_nRulerOrientation = 0; // 0 vertical, 1 horizontal
    // A local zoom's window place across and down (per thousand of the control's width and height), and its
    // own magnification.
    float m_fZoomFactor1 = 1000.0f;
    float m_fZoomFactor2 = 1000.0f;
    float m_fZoomFactor3 = 2.0f;
    BOOL m_bLabelsOn = 1;
    int m_nPage = 1; // -1: every page
    int m_nIndex = 1;
    BYTE m_bMarker = 0;
};
