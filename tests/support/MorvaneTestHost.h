#pragma once
// A host for the display control as the viewer hosts it: it loads Morvane_R.ocx through a manifest written
// beside the module, puts 1 to 20 controls in a window (control i has index i), calls them through the
// generated wrapper and records every event each control fires, with the firing control's slot.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "control/CMorvane_Wrapper.h"
#include "platform/com/comptr.h"
#include "platform/com/event_sink.h"

namespace morvanetest {

struct EventRecord {
    int slot;         // the host's control that fired
    std::string text; // "Name arg arg ..."
    DWORD thread;     // the thread it fired on
};

class MorvaneTestHost {
public:
    static constexpr int kMaxControls = 20;

    // Writes the manifest (named after the test) beside the module and points the process at it.
    MorvaneTestHost();
    ~MorvaneTestHost();
    MorvaneTestHost(const MorvaneTestHost&) = delete;
    MorvaneTestHost& operator=(const MorvaneTestHost&) = delete;

    // A host window of the size, and `count` controls (1 to 20) in a grid filling it, each with a sink;
    // control i gets index i. FALSE when any step fails (the test then reports it).
    bool Create(int count, int width = 640, int height = 480);
    // Destroys the controls and the window.
    void Destroy();
    // Destroys one control, as a host does when its grid shrinks; its slot is not to be used again.
    void DestroyControl(int slot);

    int Count() const { return static_cast<int>(m_controls.size()); }
    CMorvane_Wrapper& At(int slot) { return *m_controls.at(slot)->wrapper; }
    HWND Window() const { return m_host.m_hWnd; }
    IDispatch* Dispatch(int slot) const { return m_controls.at(slot)->dispatch; }

    std::vector<EventRecord> TakeEvents();
    // Runs inside every later event of the slot's control, before it is recorded.
    void OnEvent(int slot, std::function<void(const std::string& name)> action);

    static std::string ModulePath();

private:
    struct Control {
        std::unique_ptr<CMorvane_Wrapper> wrapper;
        CComPtr<CEventSink> sink;
        IDispatch* dispatch = nullptr;
    };
    void Record(int slot, std::string text);
    void Connect(int slot);

    std::string m_manifest;
    CWnd m_host;
    std::vector<std::unique_ptr<Control>> m_controls;
    std::mutex m_lock;
    std::vector<EventRecord> m_events;
    std::vector<std::function<void(const std::string&)>> m_actions;
};

} // namespace morvanetest
