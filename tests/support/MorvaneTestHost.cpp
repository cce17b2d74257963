/*
 * Loads the control module through a manifest named in an environment variable, lays out controls
 * in a grid in one window and turns the events they fire into text records. The constructor has to
 * set the variable before Create makes the first control. Create then wires each control to a sink
 * whose handlers all lead to Record, and TakeEvents hands over what has gathered there. A mutex
 * guards the records and the per-slot actions, since an event may be recorded on one thread while
 * a test reads on another.
 */
#include "tests/support/MorvaneTestHost.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/com/objbase.h"
#include "platform/com/olectl.h"
#include "platform/win32/threads.h"
#include "tests/support/BuildPath.h"

namespace morvanetest {
namespace {

template <class T> std::string ArgText(T value) {
    if constexpr (std::is_same_v<T, LPCSTR>)
        return value ? value : "(null)";
    else if constexpr (std::is_floating_point_v<T>)
        return std::to_string(value);
    else
        return std::to_string(static_cast<long long>(value));
}

template <class... A> std::string EventText(const char* name, A... args) {
    // The comma fold appends left to right, so arguments keep the event's order: ("Name", 3, 0.5)
    // gives "Name 3 0.500000".
    std::string text = name;
    ((text += " " + ArgText(args)), ...);
    return text;
}

} // namespace

namespace {

void RemoveManifestsOfEndedDemos(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        int pid = 0;
        char tail[16] = {};
        // "host.123.manifest" gives pid 123 and tail "manifest". Signal 0 only probes the process:
        // ESRCH means it is gone, while any other error, such as EPERM for another user's process,
        // keeps the file.
        if (std::sscanf(name.c_str(), "host.%d.%15s", &pid, tail) == 2 && std::string(tail) == "manifest" &&
            pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
            std::filesystem::remove(entry.path(), error);
    }
}

} // namespace

std::string MorvaneTestHost::ModulePath() {
    return MORVANE_MODULE;
}

MorvaneTestHost::MorvaneTestHost() {
    const std::string module = ModulePath();
    const std::string folder = module.substr(0, module.find_last_of('/'));
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test) {
        m_manifest = folder + "/" + test->test_suite_name() + "." + test->name() + ".manifest";
    } else {
        // The end-to-end demos have no test name and may run at once: each its own manifest, so one ending
        // never removes another's. A demo is ended by a signal, which skips the removal: the manifests of
        // demos no longer running go here.
        RemoveManifestsOfEndedDemos(folder);
        m_manifest = folder + "/host." + std::to_string(getpid()) + ".manifest";
    }
    std::ofstream out(m_manifest);
    out << "[Morvane_R.ocx]\nclsid = " << com::GuidToString(CLSID_MorvaneCtrl)
        << "\nprogid = MORVANE.MorvaneCtrl.1\n";
    // Closing flushes the text to disk before the variable points anything at it.
    out.close();
    setenv("PLATFORM_MANIFEST", m_manifest.c_str(), 1);
}

MorvaneTestHost::~MorvaneTestHost() {
    // The controls go first, because a module still serving objects would not be unloaded by the
    // next call.
    Destroy();
    CoFreeUnusedLibraries();
    unsetenv("PLATFORM_MANIFEST");
    std::remove(m_manifest.c_str());
}

bool MorvaneTestHost::Create(int count, int width, int height) {
    if (count < 1 || count > kMaxControls)
        return false;
    if (!m_host.CreateEx(0, AfxRegisterWndClass(0), "Morvane host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, width,
                         height, nullptr, nullptr))
        return false;
    // The smallest square that holds them all, with rows rounded up: 5 controls give 3 columns and
    // 2 rows, so a 640 by 480 client area has cells of 213 by 240.
    int columns = 1;
    while (columns * columns < count)
        ++columns;
    const int rows = (count + columns - 1) / columns;
    CRect client;
    m_host.GetClientRect(&client);
    const int cellW = client.Width() / columns;
    const int cellH = client.Height() / rows;
    m_actions.assign(count, nullptr);
    for (int i = 0; i < count; ++i) {
        auto control = std::make_unique<Control>();
        control->wrapper = std::make_unique<CMorvane_Wrapper>();
        const int x = (i % columns) * cellW;
        const int y = (i / columns) * cellH;
        if (!control->wrapper->CreateControl("MORVANE.MorvaneCtrl.1", "", WS_VISIBLE,
                                             CRect(x, y, x + cellW, y + cellH), &m_host, 1000 + i))
            return false;
        // This takes a reference of its own, which DestroyControl releases.
        control->wrapper->GetControlUnknown()->QueryInterface(IID_IDispatch,
                                                              reinterpret_cast<void**>(&control->dispatch));
        // Stored before the next two calls, which find the control by its slot.
        m_controls.push_back(std::move(control));
        Connect(i);
        At(i).SetIndexCurrent(static_cast<SHORT>(i));
    }
    return true;
}

void MorvaneTestHost::Connect(int slot) {
    Control& control = *m_controls[slot];
    control.sink.Attach(CEventSink::Create(DIID__DMorvaneEvents));
// Each row of the event list becomes one handler, registered before the sink connects. The
// handlers hold a pointer to this host, so the sink must be disconnected before the host goes.
#define MORVANE_RECORD_ROW(id, Kind, Name, Type, ...)                                                        \
    control.sink->On<MorvaneEvents::Name>(                                                                   \
        [this, slot](auto... args) { Record(slot, EventText(#Name, args...)); });
    MORVANE_EVENTS(MORVANE_RECORD_ROW)
#undef MORVANE_RECORD_ROW
    control.sink->Connect(control.wrapper->GetControlUnknown());
}

// Harmless to repeat, as Destroy does for a slot already emptied: each step checks or clears its
// pointer. The entry stays in the vector so that later slots keep their numbers.
void MorvaneTestHost::DestroyControl(int slot) {
    Control& control = *m_controls.at(slot);
    if (control.sink)
        control.sink->Disconnect();
    control.sink.Release();
    if (control.dispatch)
        control.dispatch->Release();
    control.dispatch = nullptr;
    if (control.wrapper->m_hWnd)
        control.wrapper->DestroyWindow();
}

void MorvaneTestHost::Destroy() {
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        DestroyControl(static_cast<int>(i));
    m_controls.clear();
    if (m_host.m_hWnd)
        m_host.DestroyWindow();
}

void MorvaneTestHost::Record(int slot, std::string text) {
    std::function<void(const std::string&)> action;
    {
        // The action is copied under the lock but runs outside it, so it may call TakeEvents or
        // OnEvent without deadlocking on this non-recursive mutex.
        std::lock_guard<std::mutex> guard(m_lock);
        if (slot < static_cast<int>(m_actions.size()))
            action = m_actions[slot];
    }
    if (action)
        action(text.substr(0, text.find(' ')));
    std::lock_guard<std::mutex> guard(m_lock);
    // Events the action itself sets off on this thread are therefore recorded ahead of this one.
    m_events.push_back({slot, std::move(text), GetCurrentThreadId()});
}

void MorvaneTestHost::OnEvent(int slot, std::function<void(const std::string& name)> action) {
    std::lock_guard<std::mutex> guard(m_lock);
    // An empty function removes the action. Slots exist only after Create has sized the list;
    // before that, at() throws.
    m_actions.at(slot) = std::move(action);
}

std::vector<EventRecord> MorvaneTestHost::TakeEvents() {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_events, {});
}

} // namespace morvanetest
