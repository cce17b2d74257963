#pragma once
// A display control as the viewer table and the lens windows see it, with what they read set by the test and
// what they do to it counted.
#include <vector>

#include "platform/mfc/CDC.h"
#include "tools/ViewerWindow.h"

class FakeViewer : public ViewerWindow {
public:
    FakeViewer() = default;
    FakeViewer(HWND hwnd, CRect image, float zoom) : m_hwnd(hwnd), m_image(image), m_zoom(zoom) {}

    HWND GetViewerHwnd() const override { return m_hwnd; }
    CRect GetImageRect() const override { return m_image; }
    float GetZoomFactor() const override { return m_zoom; }
    BOOL IsImageLoaded() const override { return m_loaded; }
    short GetPaintMode() const override { return m_mode; }
    void SetPaintMode(short mode) override { m_mode = mode; }
    void RefreshLoupeState() override { ++m_refreshes; }
    void NotifyLoupeClosed() override { ++m_closedNotices; }
    CString GetViewerModality() const override { return m_modality; }
    // The destination filled with the viewer's colour; each call's rectangles and quality kept.
    BOOL DrawImagePart(CDC* dc, const CRect& destination, const CRect& source, int quality) override {
        m_draws.push_back({destination, source, quality});
        if (!m_drawable)
            return FALSE;
        dc->FillSolidRect(&destination, m_colour);
        return TRUE;
    }

    struct Draw {
        CRect destination;
        CRect source;
        int quality;
    };

    HWND m_hwnd = nullptr;
    CRect m_image;
    float m_zoom = 1.0f;
    BOOL m_loaded = TRUE;
    short m_mode = kPaintBuffered;
    int m_refreshes = 0;
    int m_closedNotices = 0;
    CString m_modality;
    COLORREF m_colour = RGB(255, 0, 0);
    BOOL m_drawable = TRUE; // FALSE: the picture is gone
    std::vector<Draw> m_draws;
};
