/*
 * Gives each test a live image view and takes it down again. SetUp writes a manifest, points
 * PLATFORM_MANIFEST at it and only then makes the window and the view; with the recording module
 * it also fetches the log that the controls write to. A test calls Grid to make the controls, acts
 * on the view, then reads the recorded calls with Take. Subclasses choose another module through
 * ModulePath, and m_log then stays null.
 */
#pragma once
// An image view in a frame window, its controls loaded through a manifest from either the recording
// stand-in of the display control or the control module itself.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/objbase.h"
#include "platform/mfc/CFrameWnd.h"
#include "tests/support/ui_test_support.h"
#include "tests/view/RecordingControl.h"
#include "viewer/view/CImageView.h"
#include "tests/support/BuildPath.h"

namespace viewtest {

class ViewFixture : public ::testing::Test {
protected:
    // The module whose controls the view hosts.
    virtual std::string ModulePath() const { return RECORDING_MODULE; }

    void SetUp() override {
        const std::string module = ModulePath();
        const std::string folder = module.substr(0, module.find_last_of('/'));
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The manifest lies beside the module and is named after the test, so different tests
        // write different files. For a module "/b/ctl.so" the folder is "/b" and the section is
        // "[ctl.so]".
        m_manifest = folder + "/" + test->test_suite_name() + "." + test->name() + ".manifest";
        std::ofstream(m_manifest) << "[" << module.substr(module.find_last_of('/') + 1)
                                  << "]\nclsid = " << com::GuidToString(CLSID_MorvaneCtrl)
                                  << "\nprogid = MORVANE.MorvaneCtrl.1\n";
        setenv("PLATFORM_MANIFEST", m_manifest.c_str(), 1);
        // Saved before the first ASSERT: gtest runs TearDown even when SetUp fails fatally, and
        // TearDown reads both elements.
        m_saved = {gMultiMode, gAnnotApplyChoice};
        gMultiMode = 0;
        gAnnotApplyChoice = 0;
        m_window = new CFrameWnd;
        ASSERT_TRUE(
            m_window->Create(nullptr, "grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 816, 639)));
        m_view = new CImageView;
        ASSERT_TRUE(m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), m_window,
                                   AFX_IDW_PANE_FIRST, nullptr));
        m_view->m_nViewportCount = 0; // no control yet: the first count makes them
        if (module == RECORDING_MODULE) {
            m_module = dlopen(RECORDING_MODULE, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(m_module, nullptr) << dlerror();
            auto logOf = reinterpret_cast<RecordingLogFn>(dlsym(m_module, "RecordingLogOf"));
            ASSERT_NE(logOf, nullptr);
            m_log = logOf();
            std::lock_guard<std::mutex> guard(m_log->lock);
            // The log is static in the module and can outlive a test, so the answers and the
            // control limit left by the last one are reset here.
            m_log->answers.clear();
            m_log->controlsLeft = -1;
        }
    }

    void TearDown() override {
        if (m_window && ::IsWindow(m_window->m_hWnd))
            m_window->DestroyWindow(); // the view goes with it
        uitest::PumpPending();
        // Empties the log while the module is still held, since m_log points into it.
        Take();
        if (m_module)
            dlclose(m_module);
        CoFreeUnusedLibraries();
        unsetenv("PLATFORM_MANIFEST");
        std::remove(m_manifest.c_str());
        gMultiMode = m_saved[0];
        gAnnotApplyChoice = m_saved[1];
    }

    // Makes the grid and forgets the calls its making recorded.
    void Grid(int count) {
        ASSERT_EQ(m_view->SetViewportCount(count), 1);
        m_view->OnSize(0, 800, 600);
        Take();
    }

    // Returns the calls since the last Take, oldest first, and clears the thread list under the
    // same lock so that the two stay parallel. Read Threads before Take, not after.
    std::vector<std::string> Take() {
        if (!m_log)
            return {};
        std::lock_guard<std::mutex> guard(m_log->lock);
        m_log->threads.clear();
        return std::exchange(m_log->calls, {});
    }
    std::vector<unsigned long> Threads() {
        std::lock_guard<std::mutex> guard(m_log->lock);
        return m_log->threads;
    }
    // Replaces an earlier answer under the same key. Unlike Take, this and Threads need the
    // recording module.
    void Answer(const std::string& key, const std::string& value) {
        std::lock_guard<std::mutex> guard(m_log->lock);
        m_log->answers[key] = value;
    }
    // The pass started last has run to its end.
    void FinishPass() { m_view->GetSyncThread()->WaitForEnd(); }

    CFrameWnd* m_window = nullptr;
    CImageView* m_view = nullptr;
    RecordingLog* m_log = nullptr;

private:
    std::string m_manifest;
    void* m_module = nullptr;
    std::vector<int> m_saved;
};

} // namespace viewtest
