#pragma once
// Writes a small dictionary of the given entry lines ("(gggg,eeee)\tVR\tName") into the test folder, makes
// the folder current and loads it as the module's dictionary, with the platform folders relocated there.
#include <gtest/gtest.h>

#include <string>

#include "dicomlib/Dictionary.h"
#include "tests/support/TempDir.h"

template <class Entries> void LoadTestDictionary(TempDir& dir, const Entries& entries) {
    dir.RelocatePlatformFolders();
    std::string dic;
    for (const char* line : entries)
        dic += std::string(line) + "\t1\tDICOM\n";
    dir.Write("dicom.dic", dic);
    dir.MakeCurrent();
    gDictionary.Clear();
    EXPECT_TRUE(gDictionary.Load());
}
