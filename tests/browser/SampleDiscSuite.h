#pragma once
// A suite that reads the sample disc's DICOMDIR once, as the viewer does at start, for every test in it.
#include <gtest/gtest.h>

#include "viewer/browser/cDCMDir.h"
#include "tests/support/BuildPath.h"

class SampleDiscSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new cDCMDir;
        gDicomDirPatients = s_dir->LoadDicomDir(GALDRIC_DISC_DIR);
    }
    static void TearDownTestSuite() {
        gDicomDirPatients = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }

    static inline cDCMDir* s_dir = nullptr;
};
