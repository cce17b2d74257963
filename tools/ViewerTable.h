#pragma once
// The process-wide table of display control windows. It stays dense: slots 0 to n-1 are occupied and every
// slot after the first empty one is empty, so walks stop at the first empty slot. Slot numbers change when
// a control leaves, which is why the lens windows look their control up again at every paint.
//
// Threads: the table itself is locked, so a look-up never reads a half-moved table; the controls it hands
// out are only called on their own (user-interface) thread, as every call into a control is.
#include <array>
#include <mutex>

#include "tools/ViewerWindow.h"

class ViewerTable {
public:
    static constexpr int kSlotCount = 49;
    using Slots = std::array<ViewerWindow*, kSlotCount>;

    constexpr ViewerTable() = default;
    ViewerTable(const ViewerTable&) = delete;
    ViewerTable& operator=(const ViewerTable&) = delete;

    // The first empty slot, or the one the window already holds; -1 (the window left out) when every slot
    // holds another window or the window is null.
    int Register(ViewerWindow* window);
    // Removes the window and moves the entries behind it down by one; nothing for an absent or null window.
    void Unregister(ViewerWindow* window);
    // The window in the slot; null for an empty slot or one outside 0 to 48.
    ViewerWindow* At(int slot) const;
    // The window's slot, -1 when it is not in the table.
    int Find(const ViewerWindow* window) const;
    Slots Snapshot() const;
    // Empties every slot the first time only; TRUE when this call emptied the table.
    bool ClearOnce();

private:
    mutable std::mutex m_lock;
    Slots m_slots{};
    bool m_cleared = false;
};

// The process's table.
ViewerTable& GetViewerTable();

// The control's entry and exit (window creation, destruction and "Etendre la série").
int RegisterViewer(ViewerWindow* window);
void UnregisterViewer(ViewerWindow* window);

inline bool IsValidViewerSlot(int slot) {
    return slot >= 0 && slot < ViewerTable::kSlotCount;
}
