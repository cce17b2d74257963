/*
 * Formats a measurement's mean density and its length or area, and writes them with its kind into
 * three labels. ShowDensity and ShowSurface are called separately and each remembers its own last
 * type and value, so one can skip a repeat while the other writes. Both return without storing
 * anything while a label they check has no window.
 */
#include "viewer/shell/CDensityAndSurfDrawer.h"

#include <cstdio>

int16_t CDensityAndSurfDrawer::s_lastDensityType = 0;
double CDensityAndSurfDrawer::s_lastDensity = 0.0;
int16_t CDensityAndSurfDrawer::s_lastSurfaceType = 0;
double CDensityAndSurfDrawer::s_lastSurface = 0.0;

namespace {

bool HasWindow(const CLabel& label) {
    return label.m_hWnd && ::IsWindow(label.m_hWnd);
}

} // namespace

void CDensityAndSurfDrawer::Clear() {
    m_kind.SetText("");
    m_density.SetText("");
    m_value.SetText("");
}

void CDensityAndSurfDrawer::ShowDensity(int type, double mean) {
    if (!HasWindow(m_kind) || !HasWindow(m_density) || !HasWindow(m_value))
        return;
    const auto shortType = static_cast<int16_t>(type);
    // The doubles are compared exactly, so the smallest change of the mean is written even if the
    // three printed decimals stay the same.
    if (shortType == s_lastDensityType && mean == s_lastDensity)
        return;
    s_lastDensityType = shortType;
    s_lastDensity = mean;
    char text[64];
    std::snprintf(text, sizeof text, "Densit\xE9 moyenne:%.3f HU", mean);
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
        m_density.SetText(text);
        break;
    default:
        Clear();
        break;
    }
}

void CDensityAndSurfDrawer::ShowSurface(int type, double value) {
    if (!HasWindow(m_kind) || !HasWindow(m_value))
        return;
    const auto shortType = static_cast<int16_t>(type);
    CString shown;
    m_kind.GetWindowText(shown);
    // A repeat is skipped only while the kind label holds text; a readout that was emptied is
    // filled again even for the same measurement.
    if (!shown.IsEmpty() && shortType == s_lastSurfaceType && value == s_lastSurface)
        return;
    s_lastSurfaceType = shortType;
    s_lastSurface = value;
    char text[64];
    // Type 2 with 12.5 gives "Surface  :12.500" and the unit; a type without a kind drops this
    // text below.
    std::snprintf(text, sizeof text, type == 1 ? "Distance :%.3f mm" : "Surface  :%.3f mm\xB2", value);
    const char* kind = nullptr;
    switch (type) {
    case 1:
        kind = "Annotation ligne";
        break;
    case 2:
        kind = "Annotation Rectangle";
        break;
    case 3:
        kind = "Annotation Ellipse";
        break;
    case 5:
        kind = "Annotation Main Libre";
        break;
    default:
        break;
    }
    if (!kind) {
        m_kind.SetText("");
        m_value.SetText("");
        if (HasWindow(m_density))
            m_density.SetText("");
        return;
    }
    m_kind.SetText(kind);
    m_value.SetText(text);
}
