/*
 * Holds the shared tool values in separate relaxed atomics, so a reader on another thread that
 * sees a new state may still see the previous handle, point or lock.
 */
#include "measure/MouseToolState.h"

#include <atomic>

namespace {

// Written only by the GUI thread's handlers; atomics keep readers on other threads defined.
std::atomic<ToolState> gToolState{ToolState::Select};
std::atomic<int> gLastKey{0};
std::atomic<int> gHandle{0};
// Both coordinates share one atomic, so a reader never pairs the x of one point with the y of
// another.
std::atomic<long long> gLastPoint{0};
std::atomic<int> gAxisLock{0};

} // namespace

ToolState GetToolState() {
    return gToolState.load(std::memory_order_relaxed);
}

void SetToolState(ToolState state) {
    gToolState.store(state, std::memory_order_relaxed);
}

int GetLastKey() {
    return gLastKey.load(std::memory_order_relaxed);
}

void SetLastKey(int key) {
    gLastKey.store(key, std::memory_order_relaxed);
}

int GetToolHandle() {
    return gHandle.load(std::memory_order_relaxed);
}

void SetToolHandle(int handle) {
    gHandle.store(handle, std::memory_order_relaxed);
}

CPoint GetToolLastPoint() {
    const long long packed = gLastPoint.load(std::memory_order_relaxed);
    return CPoint(static_cast<int>(packed >> 32), static_cast<int>(static_cast<unsigned int>(packed)));
}

void SetToolLastPoint(CPoint point) {
    // y goes through unsigned int so that a negative one does not sign-extend over x: (1, -1)
    // packs to 0x1FFFFFFFF and unpacks unchanged.
    const long long packed =
        (static_cast<long long>(point.x) << 32) | static_cast<unsigned int>(point.y);
    gLastPoint.store(packed, std::memory_order_relaxed);
}

int GetToolAxisLock() {
    return gAxisLock.load(std::memory_order_relaxed);
}

void SetToolAxisLock(int lock) {
    gAxisLock.store(lock, std::memory_order_relaxed);
}
