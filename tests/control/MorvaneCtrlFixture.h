#pragma once
// A started control module in the test program, with its registry, Windows folder and current folder in a
// temporary folder laid out as a disc: the program folder PELLIX beside extra/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "dicomlib/CKXRegKey.h"
#include "platform/win32/cp1252_literal.h"
#include "tests/support/TempDir.h"

class MorvaneCtrlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_temp.RelocatePlatformFolders();
        std::filesystem::create_directories(m_temp / "PELLIX");
        std::filesystem::create_directories(m_temp / "extra");
        m_temp.MakeCurrent();
        std::filesystem::current_path(m_temp / "PELLIX");
    }
    void TearDown() override { MorvaneModuleEnd(); }

    static std::string GeneralKey() { return std::string(kProductRegKey) + "\\" + "Générale"_cp1252; }
    static void WriteGeneral(const char* value, int number, const char* sub = nullptr) {
        const std::string key = GeneralKey() + (sub ? std::string("\\") + sub : "");
        ASSERT_TRUE(CKXRegKey(key.c_str()).WriteInt(value, number)) << value;
    }
    static int ReadGeneral(const char* value) {
        int number = -1;
        CKXRegKey(GeneralKey().c_str()).ReadInt(value, &number);
        return number;
    }
    static ControlSharedState& Shared() { return GetMorvaneModule()->m_shared; }

    TempDir m_temp;
};
