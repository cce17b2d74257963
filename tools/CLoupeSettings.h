#pragma once
// The loupe's settings per modality: zoom, drawing quality and window placement, one entry per modality.
// All entries are read from the machine settings when the loupe opens and written back when it closes; the
// current values are what the loupe reads and writes in between.
//
// HKEY_LOCAL_MACHINE "SOFTWARE\Q7M\TARVINO1.0\Générale\Modalities Setting", value "loup Modalities" (the
// names joined by '|'), and under it one key per modality with "loup dimension" (the eleven placement
// fields, "%d|...|%d"), "loup Zoom" ("%f"), "loup Modality" and "loup Quality" ("%d"), all REG_SZ.
#include <array>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/ui/winuser.h"

struct _LoupeSetting {
    static constexpr int kPlacementFields = 11;
    using Placement = std::array<int, kPlacementFields>;

    CString m_modality;
    // 1 interpolated drawing, 0 fast drawing, -1 when the registry had none.
    int m_quality = -1;
    float m_zoom = 1.0f;
    // length, flags, show command, minimised x, y, maximised x, y, normal left, top, right, bottom.
    Placement m_placement{};
};

class CLoupeSettings {
public:
    // Names and placement fields longer than this are not ours: the entry is skipped.
    static constexpr size_t kMaxField = 50;
    // A stored zoom below the slider's smallest step (1 %) is refused like one of 0: the loupe would be
    // black.
    static constexpr float kMinimumZoom = 0.01f;
    // A stored window narrower or lower than this is refused: a loupe of a pixel or two shows nothing and
    // cannot be grabbed. It holds the slider's band (20 pixels) and as much lens again.
    static constexpr int kSmallestSide = 40;

    CLoupeSettings() = default;
    CLoupeSettings(const CLoupeSettings&) = delete;
    CLoupeSettings& operator=(const CLoupeSettings&) = delete;

    // The key paths, in Windows-1252.
    static std::string BaseKeyPath();
    static std::string ModalityKeyPath(const char* modality);

    void SetOwner(HWND owner) { m_owner = owner; }
    // Empties the list and reads every complete modality named in the list value. Always TRUE.
    BOOL LoadAll();
    // The entry of exactly that name becomes current, its placement moved back onto the displays; 0 when no
    // entry has the name.
    BOOL Select(const char* modality);
    // The current values into the list: over the entry of the current modality, else appended unless the
    // modality is empty or differs only in case from an entry.
    void StoreCurrent();
    // Appends an entry with the window's present placement; 0 (nothing added) when the modality has one.
    int Add(const char* modality, float zoom, int quality, HWND window);
    // Stores the current values, writes every entry and the list value, then empties the list when asked.
    // Always TRUE: a machine whose settings cannot be written keeps its loupe working.
    BOOL SaveAll(bool empty);

    float GetZoom() const { return m_current.m_zoom; }
    void SetZoom(float zoom) { m_current.m_zoom = zoom; }
    int GetQuality() const { return m_current.m_quality; }
    void SetQuality(int quality) { m_current.m_quality = quality; }
    const CString& GetModality() const { return m_current.m_modality; }
    void SetPlacement(const WINDOWPLACEMENT& placement);
    void GetPlacement(WINDOWPLACEMENT& placement) const;
    const std::vector<_LoupeSetting>& GetEntries() const { return m_entries; }

    // A normal position beyond the desktop's width is brought back by one display width: with one monitor
    // beyond W, with two beyond 2 W; with more monitors nothing moves.
    static void FixPlacement(_LoupeSetting::Placement& placement, int displayWidth, int monitors);
    // The normal position is a rectangle no larger than the desktop, no smaller than kSmallestSide each way
    // and at least partly on it; a stored one that is not is replaced by the default place.
    static bool PlacementFits(const _LoupeSetting::Placement& placement, const RECT& desktop);
    // The current placement may be applied: FALSE after selecting an entry whose placement does not fit.
    BOOL HasPlacement() const { return m_placementFits; }
    static _LoupeSetting::Placement ToFields(const WINDOWPLACEMENT& placement);

private:
    // Reads one modality's key; false when a value is missing or malformed.
    static bool ReadEntry(const char* name, _LoupeSetting& entry);
    static bool WriteEntry(const _LoupeSetting& entry);
    int FindExact(const char* modality) const;

    HWND m_owner = nullptr; // the loupe's window, borrowed
    _LoupeSetting m_current{CString(), 1, 1.0f, {}};
    std::vector<_LoupeSetting> m_entries;
    BOOL m_placementFits = TRUE;
};
