// The control module's process-wide objects: built by one start function in their start state, found by
// ProgID, and all freed by the end function and at module unload.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "tests/control/StartState.h"
#include "tests/support/BuildPath.h"

namespace {

class ModuleObjects : public ::testing::Test {
protected:
    void TearDown() override { MorvaneModuleEnd(); }
};

TEST_F(ModuleObjects, StartBuildsEverythingInItsStartState) {
    EXPECT_EQ(GetMorvaneModule(), nullptr);
    MorvaneModuleStart();
    EXPECT_EQ(startstate::Problems(), "");
}

TEST_F(ModuleObjects, AStartedModuleIsNotBuiltAgainAndEndFreesIt) {
    MorvaneModuleStart();
    MorvaneModuleObjects* first = GetMorvaneModule();
    first->m_analysisPoints.Add(1, 2, 3);
    first->m_lastZoomText = "1.50";
    MorvaneModuleStart();
    EXPECT_EQ(GetMorvaneModule(), first);
    EXPECT_EQ(GetMorvaneModule()->m_analysisPoints.GetCount(), 1);
    MorvaneModuleEnd();
    EXPECT_EQ(GetMorvaneModule(), nullptr);
    MorvaneModuleEnd(); // nothing left to free
    MorvaneModuleStart();
    EXPECT_EQ(startstate::Problems(), "");
}

TEST_F(ModuleObjects, ClassFactoriesByProgId) {
    EXPECT_EQ(FindModuleClassFactory("MORVANE.MorvaneCtrl.1"), nullptr); // not started
    MorvaneModuleStart();
    struct Row {
        const char* progId;
        const char* found;
    };
    const Row rows[] = {{"MORVANE.MorvaneCtrl.1", "MORVANE.MorvaneCtrl.1"},
                        {"morvane.morvanectrl.1", "MORVANE.MorvaneCtrl.1"},
                        {"MORVANE.MorvanePropPage.1", "MORVANE.MorvanePropPage.1"},
                        {"MORVANE.MorvaneCtrl.2", nullptr},
                        {"", nullptr},
                        {nullptr, nullptr}};
    for (const Row& r : rows) {
        const ModuleClassFactory* factory = FindModuleClassFactory(r.progId);
        if (!r.found) {
            EXPECT_EQ(factory, nullptr) << (r.progId ? r.progId : "(null)");
            continue;
        }
        ASSERT_NE(factory, nullptr) << r.progId;
        EXPECT_STREQ(factory->GetProgId(), r.found);
    }
}

// A module built as the control module is has its own copy of the subsystems: its load hook builds their
// objects in their start state before any control, and the program's copy is left alone. (A module holding
// the C++ library's unique symbols stays mapped after dlclose; its unload hook runs at process end, and the
// tests above check that the end function frees everything.)
TEST(ModuleLoad, ObjectsAreBuiltAtLoadInTheModulesOwnCopy) {
    void* module = dlopen(CONTROL_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto probe = reinterpret_cast<void (*)(char*, std::size_t)>(dlsym(module, "ProbeStartState"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(dlsym(module, "MorvaneModuleStart"), nullptr) << "the subsystems' symbols stay hidden";
    char problems[256] = "not run";
    probe(problems, sizeof problems);
    EXPECT_STREQ(problems, "");
    EXPECT_EQ(GetMorvaneModule(), nullptr);
    EXPECT_EQ(dlclose(module), 0);
}

} // namespace
