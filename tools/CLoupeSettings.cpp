/*
 * Keeps one loupe entry per modality (zoom, quality, window placement) in the registry under
 * HKEY_LOCAL_MACHINE. LoadAll fills m_entries from a list of names and one key per name. Select
 * copies an entry into m_current, the working copy that SetPlacement changes, and StoreCurrent
 * copies it back; SaveAll does so itself before it writes the entries and the list. After a save
 * that empties m_entries, LoadAll has to run before the next save, or the stored list would be
 * rewritten with the current entry alone.
 */
#include "tools/CLoupeSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dicomlib/CKXRegKey.h"
#include "dicomlib/NumberText.h"
#include "platform/ui/CMonitors.h"

namespace {

// Byte escapes keep the accented key name independent of the source file's encoding. Another
// spelling would be another key, and entries already stored would not be found.
constexpr char kGenerale[] = "G\xE9n\xE9rale";
constexpr char kModalitiesSetting[] = "Modalities Setting";
constexpr char kListValue[] = "loup Modalities";
constexpr char kDimensionValue[] = "loup dimension";
constexpr char kZoomValue[] = "loup Zoom";
constexpr char kModalityValue[] = "loup Modality";
constexpr char kQualityValue[] = "loup Quality";

// The terminating zero closes the last name like a separator, and empty names are dropped:
// "CR||CT|" gives CR and CT.
std::vector<std::string> SplitNames(const char* list) {
    std::vector<std::string> names;
    std::string name;
    for (const char* p = list;; ++p) {
        if (*p == '|' || *p == '\0') {
            if (!name.empty())
                names.push_back(name);
            name.clear();
            if (*p == '\0')
                break;
        } else {
            name += *p;
        }
    }
    return names;
}

// Exactly eleven decimal integers separated by '|', each a whole number: "1e9" is not 1.
bool ParsePlacement(const char* text, _LoupeSetting::Placement& placement) {
    int field = 0;
    std::string piece;
    for (const char* p = text;; ++p) {
        if (*p == '|' || *p == '\0') {
            // The count is tested before the write, so a twelfth piece, even the empty one after a
            // trailing '|', fails instead of running past the array. A failure can leave the
            // placement half filled; LoadAll then discards the entry.
            int32_t value = 0;
            if (field >= _LoupeSetting::kPlacementFields || piece.size() > CLoupeSettings::kMaxField ||
                !numtext::ReadWholeInt(piece, value))
                return false;
            placement[static_cast<size_t>(field++)] = value;
            piece.clear();
            if (*p == '\0')
                break;
        } else {
            piece += *p;
        }
    }
    return field == _LoupeSetting::kPlacementFields;
}

// A zoom the loupe can draw with: its decimal value (as every number of the settings is read: "0x10" is
// 0), finite and not below its smallest step.
bool ParseZoom(const char* text, float& zoom) {
    double value = 0.0;
    if (!numtext::ReadDouble(text, value) || value < CLoupeSettings::kMinimumZoom || value > 1.0e6)
        return false;
    zoom = static_cast<float>(value);
    return true;
}

} // namespace

std::string CLoupeSettings::BaseKeyPath() {
    char path[200];
    std::snprintf(path, sizeof path, "%s\\%s\\%s", kProductRegKey, kGenerale, kModalitiesSetting);
    return path;
}

std::string CLoupeSettings::ModalityKeyPath(const char* modality) {
    return BaseKeyPath() + "\\" + (modality ? modality : "");
}

// Placement, zoom and modality are required, and one missing or unreadable value rejects the
// entry. Quality is optional and stays -1 when absent or not a whole number.
bool CLoupeSettings::ReadEntry(const char* name, _LoupeSetting& entry) {
    const std::string key = ModalityKeyPath(name);
    CMyRegKey reg;
    const std::unique_ptr<char[]> dimension = reg.ReadValue(HKEY_LOCAL_MACHINE, key.c_str(), kDimensionValue);
    const std::unique_ptr<char[]> zoom = reg.ReadValue(HKEY_LOCAL_MACHINE, key.c_str(), kZoomValue);
    const std::unique_ptr<char[]> modality = reg.ReadValue(HKEY_LOCAL_MACHINE, key.c_str(), kModalityValue);
    if (!dimension || !zoom || !modality || std::strlen(modality.get()) > kMaxField)
        return false;
    if (!ParsePlacement(dimension.get(), entry.m_placement) || !ParseZoom(zoom.get(), entry.m_zoom))
        return false;
    entry.m_quality = -1;
    if (const std::unique_ptr<char[]> quality =
            reg.ReadValue(HKEY_LOCAL_MACHINE, key.c_str(), kQualityValue)) {
        int32_t value = 0;
        if (numtext::ReadWholeInt(quality.get(), value))
            entry.m_quality = value;
    }
    entry.m_modality = modality.get();
    return true;
}

BOOL CLoupeSettings::LoadAll() {
    m_entries.clear();
    CMyRegKey reg;
    const std::unique_ptr<char[]> list = reg.ReadValue(HKEY_LOCAL_MACHINE, BaseKeyPath().c_str(), kListValue);
    // A missing list counts as an empty one, not as a failure. Below, a name whose entry cannot be
    // read is skipped and the others still load.
    if (!list)
        return TRUE;
    for (const std::string& name : SplitNames(list.get())) {
        _LoupeSetting entry;
        if (name.size() <= kMaxField && ReadEntry(name.c_str(), entry))
            m_entries.push_back(entry);
    }
    return TRUE;
}

// Case counts here: "ct" does not find "CT". Null is looked up as an empty name.
int CLoupeSettings::FindExact(const char* modality) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (std::strcmp(m_entries[i].m_modality, modality ? modality : "") == 0)
            return static_cast<int>(i);
    return -1;
}

// Fields 7 and 9 are the left and right edges. With one monitor 1920 wide, 2000 to 2300 becomes 80
// to 380. Just one width is taken off, so a left edge of 5000 becomes 3080, which PlacementFits
// then turns down.
void CLoupeSettings::FixPlacement(_LoupeSetting::Placement& placement, int displayWidth, int monitors) {
    int& left = placement[7];
    int& right = placement[9];
    // Wider than int: a stored position may hold any value.
    if ((monitors == 1 && left > displayWidth) ||
        (monitors == 2 && int64_t{left} > 2 * int64_t{displayWidth})) {
        left = static_cast<int>(std::max<int64_t>(int64_t{left} - displayWidth, INT32_MIN));
        right = static_cast<int>(std::max<int64_t>(int64_t{right} - displayWidth, INT32_MIN));
    }
}

// Computed in 64 bits because stored edges can be any int. The size must lie between kSmallestSide
// and the desktop's, and the window must overlap the desktop: with a desktop from 0 to 1920, left
// 1900 passes and left 1920 fails.
bool CLoupeSettings::PlacementFits(const _LoupeSetting::Placement& placement, const RECT& desktop) {
    const int64_t left = placement[7], top = placement[8], right = placement[9], bottom = placement[10];
    if (right - left < kSmallestSide || bottom - top < kSmallestSide)
        return false;
    if (right - left > int64_t{desktop.right} - desktop.left ||
        bottom - top > int64_t{desktop.bottom} - desktop.top)
        return false;
    return right > desktop.left && left < desktop.right && bottom > desktop.top && top < desktop.bottom;
}

BOOL CLoupeSettings::Select(const char* modality) {
    const int index = FindExact(modality);
    if (index < 0)
        return 0;
    // The correction is made on a copy, so the list keeps the stored place until StoreCurrent. For
    // an unknown modality m_current stays unchanged.
    m_current = m_entries[static_cast<size_t>(index)];
    FixPlacement(m_current.m_placement, GetSystemMetrics(SM_CXSCREEN), CMonitors::GetMonitorCount());
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT desktop{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    m_placementFits = PlacementFits(m_current.m_placement, desktop);
    return 1;
}

void CLoupeSettings::StoreCurrent() {
    const int index = FindExact(m_current.m_modality);
    if (index >= 0) {
        m_entries[static_cast<size_t>(index)] = m_current;
        return;
    }
    if (m_current.m_modality.IsEmpty())
        return;
    // Registry key names ignore case, so "ct" beside "CT" would write to the same key; such an
    // entry is not added.
    for (const _LoupeSetting& entry : m_entries)
        if (entry.m_modality.CompareNoCase(m_current.m_modality) == 0)
            return;
    m_entries.push_back(m_current);
}

// This order is the stored format, and GetPlacement, FixPlacement and PlacementFits index into it
// by number. Reordering would misread placements already saved.
_LoupeSetting::Placement CLoupeSettings::ToFields(const WINDOWPLACEMENT& wp) {
    return {static_cast<int>(wp.length), static_cast<int>(wp.flags), static_cast<int>(wp.showCmd),
            wp.ptMinPosition.x,          wp.ptMinPosition.y,         wp.ptMaxPosition.x,
            wp.ptMaxPosition.y,          wp.rcNormalPosition.left,   wp.rcNormalPosition.top,
            wp.rcNormalPosition.right,   wp.rcNormalPosition.bottom};
}

int CLoupeSettings::Add(const char* modality, float zoom, int quality, HWND window) {
    if (!modality || FindExact(modality) >= 0)
        return 0;
    _LoupeSetting entry;
    entry.m_modality = modality;
    entry.m_zoom = zoom;
    entry.m_quality = quality;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (window && ::GetWindowPlacement(window, &wp))
        entry.m_placement = ToFields(wp);
    m_entries.push_back(entry);
    return static_cast<int>(m_entries.size() - 1);
}

void CLoupeSettings::SetPlacement(const WINDOWPLACEMENT& placement) {
    m_current.m_placement = ToFields(placement);
    m_placementFits = TRUE;
}

void CLoupeSettings::GetPlacement(WINDOWPLACEMENT& wp) const {
    const _LoupeSetting::Placement& p = m_current.m_placement;
    wp.length = sizeof wp; // the stored length came from the same structure
    wp.flags = static_cast<UINT>(p[1]);
    wp.showCmd = static_cast<UINT>(p[2]);
    wp.ptMinPosition = POINT{p[3], p[4]};
    wp.ptMaxPosition = POINT{p[5], p[6]};
    wp.rcNormalPosition = RECT{p[7], p[8], p[9], p[10]};
}

bool CLoupeSettings::WriteEntry(const _LoupeSetting& entry) {
    const std::string key = ModalityKeyPath(entry.m_modality);
    const _LoupeSetting::Placement& p = entry.m_placement;
    // Eleven numbers of at most 11 characters and ten separators make 131, so 200 bytes hold the
    // longest text.
    char dimension[200];
    std::snprintf(dimension, sizeof dimension, "%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d", p[0], p[1], p[2], p[3],
                  p[4], p[5], p[6], p[7], p[8], p[9], p[10]);
    char zoom[64];
    std::snprintf(zoom, sizeof zoom, "%f", static_cast<double>(entry.m_zoom));
    char quality[16];
    std::snprintf(quality, sizeof quality, "%d", entry.m_quality);
    CMyRegKey reg;
    bool written = reg.SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), kDimensionValue, dimension) != 0;
    // The call stands before "&& written" so that it runs even after an earlier value failed.
    written = reg.SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), kZoomValue, zoom) != 0 && written;
    written =
        reg.SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), kModalityValue, entry.m_modality) != 0 && written;
    written = reg.SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), kQualityValue, quality) != 0 && written;
    return written;
}

BOOL CLoupeSettings::SaveAll(bool empty) {
    // Brings the working copy into the list first; without this the latest zoom and placement
    // would not be written.
    StoreCurrent();
    std::string list;
    for (const _LoupeSetting& entry : m_entries) {
        WriteEntry(entry);
        if (!list.empty())
            list += '|';
        list += static_cast<const char*>(entry.m_modality);
    }
    // With no entries the stored list value is left as it was.
    if (!list.empty()) {
        CMyRegKey reg;
        reg.SetStringValue(HKEY_LOCAL_MACHINE, BaseKeyPath().c_str(), kListValue, list.c_str());
    }
    if (empty)
        m_entries.clear();
    return TRUE;
}
