#pragma once
// The per-window state of a control class that draws itself (no widget): made at WM_NCCREATE, found for
// each message, dropped at WM_NCDESTROY. A procedure holds its shared_ptr while it answers, so a
// notification that destroys the window leaves the state alive until the answer is over.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/ui/ui_types.h"

namespace winui::controls {

template <class State> class ControlStates {
public:
    void Make(HWND hwnd) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_states[hwnd] = std::make_shared<State>();
    }
    std::shared_ptr<State> Find(HWND hwnd) {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_states.find(hwnd);
        return it == m_states.end() ? nullptr : it->second;
    }
    void Drop(HWND hwnd) {
        std::shared_ptr<State> gone; // released outside the lock
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_states.find(hwnd);
        if (it != m_states.end()) {
            gone = std::move(it->second);
            m_states.erase(it);
        }
    }

private:
    std::mutex m_lock;
    std::unordered_map<HWND, std::shared_ptr<State>> m_states;
};

} // namespace winui::controls
