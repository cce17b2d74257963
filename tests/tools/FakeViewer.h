#pragma once
// A display control as the viewer table and the lens windows see it, with what they read set by the test and
// what they do to it counted.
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

    HWND m_hwnd = nullptr;
    CRect m_image;
    float m_zoom = 1.0f;
    BOOL m_loaded = TRUE;
    short m_mode = kPaintBuffered;
    int m_refreshes = 0;
    int m_closedNotices = 0;
};
