#pragma once
// The readout of the measurement being drawn on the focused image: its kind, its mean density and its
// length or area, in three labels. Nothing shows until the labels have windows; the last values shown are
// shared by every readout of the process, so a repeated value is not written again.
#include <cstdint>

#include "viewer/shell/CLabel.h"

class CDensityAndSurfDrawer {
public:
    CDensityAndSurfDrawer() = default;
    virtual ~CDensityAndSurfDrawer() = default;
    CDensityAndSurfDrawer(const CDensityAndSurfDrawer&) = delete;
    CDensityAndSurfDrawer& operator=(const CDensityAndSurfDrawer&) = delete;

    // Annotation types: 1 line, 2 rectangle, 3 ellipse, 5 freehand (6 too for the density); any other
    // type empties the readout.
    void ShowDensity(int type, double mean);
    void ShowSurface(int type, double value);

    CLabel& GetKindLabel() { return m_kind; }
    CLabel& GetDensityLabel() { return m_density; }
    CLabel& GetValueLabel() { return m_value; }

private:
    void Clear();

    [[maybe_unused]] int m_reserved = 0;
    CLabel m_kind;
    CLabel m_density;
    CLabel m_value;

    static int16_t s_lastDensityType;
    static double s_lastDensity;
    static int16_t s_lastSurfaceType;
    static double s_lastSurface;
};
