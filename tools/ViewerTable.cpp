/*
 * Keeps the display controls' borrowed pointers in one global array, with the look-ups and changes
 * made under a single mutex. Register fills the first gap and Unregister closes the gap it makes,
 * which is what lets their loops, and Find's, end at the first null. The mutex is not recursive,
 * so no method here calls another locking one.
 */
#include "tools/ViewerTable.h"

namespace {

// Constant-initialised, so it exists before any module code runs and no initialisation order matters.
constinit ViewerTable gTable;

} // namespace

int ViewerTable::Register(ViewerWindow* window) {
    if (!window)
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    for (int i = 0; i < kSlotCount; ++i) {
        if (m_slots[i] == window)
            return i;
        // A window already present lies before the first gap, so reaching a null proves it absent
        // and no duplicate can arise.
        if (!m_slots[i]) {
            m_slots[i] = window;
            return i;
        }
    }
    return -1;
}

void ViewerTable::Unregister(ViewerWindow* window) {
    if (!window)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    int i = 0;
    while (i < kSlotCount && m_slots[i] && m_slots[i] != window)
        ++i;
    if (i == kSlotCount || !m_slots[i])
        return;
    // With A, B, C in slots 0 to 2, removing A copies B to 0 and C to 1, then stops at 2, whose
    // leftover C is nulled below.
    for (; i + 1 < kSlotCount && m_slots[i + 1]; ++i)
        m_slots[i] = m_slots[i + 1];
    m_slots[i] = nullptr;
}

ViewerWindow* ViewerTable::At(int slot) const {
    if (!IsValidViewerSlot(slot))
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_slots[slot];
}

int ViewerTable::Find(const ViewerWindow* window) const {
    std::lock_guard<std::mutex> guard(m_lock);
    for (int i = 0; window && i < kSlotCount && m_slots[i]; ++i)
        if (m_slots[i] == window)
            return i;
    return -1;
}

ViewerTable::Slots ViewerTable::Snapshot() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_slots;
}

bool ViewerTable::ClearOnce() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_cleared)
        return false;
    m_slots.fill(nullptr);
    m_cleared = true;
    return true;
}

ViewerTable& GetViewerTable() {
    return gTable;
}

int RegisterViewer(ViewerWindow* window) {
    return gTable.Register(window);
}

void UnregisterViewer(ViewerWindow* window) {
    gTable.Unregister(window);
}
