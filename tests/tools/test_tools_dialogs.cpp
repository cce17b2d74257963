// The header and patient dialogs run modally and used as a person would: the header listing against the
// dump harness on the same file, the patient values checked against their physical ranges, letters refused
// whether typed or pasted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "platform/ui/clipboard.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"
#include "tests/support/BuildPath.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui_test_support.h"
#include "tools/CDicomImageInfo.h"
#include "tools/CPatientInfoDlg.h"

namespace {

std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
    g_boxes.push_back(text ? text : "");
    return IDOK;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ToolsDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        m_temp.RelocatePlatformFolders();
        m_temp.MakeCurrent();
        std::filesystem::copy_file(std::filesystem::path(GALDRIC_BUILD_DIR) / "resources" / "dicom.dic",
                                   m_temp / "dicom.dic");
        gDictionary.Clear();
        ASSERT_TRUE(gDictionary.Load());
        const std::string french = ReadAll(std::filesystem::path(GALDRIC_SOURCE_DIR) / "resources/FrLang.lang");
        gLangFile.Clear();
        ASSERT_EQ(gLangFile.LoadFromMemory(french.data(), french.size()), 1);
        m_previousBox = platform::SetMessageBoxPresenter(&RecordBox);
        g_boxes.clear();
    }
    void TearDown() override {
        platform::SetMessageBoxPresenter(m_previousBox);
        gLangFile.Clear();
    }

    TempDir m_temp;
    platform::MessageBoxPresenter m_previousBox = nullptr;
};

std::string RunDump(const std::string& file, const std::string& dictionaryDir) {
    const std::string command = std::string(DICOM_DUMP) + " --dictionary-dir '" + dictionaryDir + "' '" + file + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

TEST_F(ToolsDialogs, TheHeaderDialogListsWhatTheDumpHarnessPrints) {
    const std::string file = std::string(GALDRIC_DISC_DIR) + "/DICOM/P1/ST1/SE1/IM1";
    DcmData data;
    ASSERT_TRUE(data.LoadFile(winpath::FromNative(file).c_str(), true, false));
    uitest::DialogAnswerer person("Information Dicom", IDCANCEL, CDicomImageInfo::IDC_TEXT);
    CDicomImageInfo info;
    info.m_text = data.DumpElts();
    info.m_data = &data;
    EXPECT_EQ(info.DoModal(), IDCANCEL);
    const std::vector<uitest::DialogAnswerer::Answered> shown = person.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Information Dicom de l'image") << "the language's caption";
    // The edit shows one element per line; its text comes back with the CR LF line ends it was given.
    std::string listed;
    for (char c : shown[0].itemText)
        if (c != '\r')
            listed += c;
    const std::string dumped = RunDump(file, m_temp.path());
    ASSERT_FALSE(dumped.empty());
    EXPECT_EQ(listed, dumped);
}

TEST(PatientInfoCheck, ValuesOutsideTheirPhysicalRangesAreRefused) {
    struct Row {
        const char* weight;
        const char* height;
        const char* heartRate;
        const char* key; // null: accepted
    };
    const char* weightKey = CPatientInfoDlg::kWeight.key;
    const char* heightKey = CPatientInfoDlg::kHeight.key;
    const char* rateKey = CPatientInfoDlg::kHeartRate.key;
    const Row rows[] = {
        {"2", "30", "10", nullptr},
        {"300", "250", "300", nullptr},
        {"72.5", "180.4", "64", nullptr},
        {"301", "180", "60", weightKey},
        {"1.9", "180", "60", weightKey},
        {"300.9", "180", "60", weightKey}, // the decimal counts: stored as typed, it must be in range
        {"70", "", "60", heightKey},
        {"70", "250.5", "60", heightKey},
        {"70", "180", "9.99", rateKey},
        {"70", "180", "", rateKey},
        {"", "", "", weightKey},
        {"72abc", "180", "60", weightKey}, // not a number
        {"70", "1e2", "60", nullptr},
        {"70", "180", "nan", rateKey},
    };
    for (const Row& r : rows) {
        const char* key = CPatientInfoDlg::Check(r.weight, r.height, r.heartRate);
        EXPECT_STREQ(key, r.key) << r.weight << " / " << r.height << " / " << r.heartRate;
    }
}

void PutOnClipboard(const char* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

std::string ItemText(HWND dialog, int id) {
    char text[64] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void Type(HWND edit, const char* text) {
    for (const char* c = text; *c; ++c)
        uitest::KeyClick(edit, static_cast<unsigned char>(*c) >= 'a' ? std::toupper(*c) : *c, *c);
}

TEST_F(ToolsDialogs, ThePatientDialogRefusesLettersAndOutOfRangeValues) {
    CPatientInfoDlg dialog;
    dialog.m_weight = "";
    const int result = uitest::RunInsideLoop([&] { return static_cast<int>(dialog.DoModal()); }, [&] {
        const HWND hwnd = dialog.m_hWnd;
        const HWND weight = GetDlgItem(hwnd, CPatientInfoDlg::IDC_WEIGHT);
        const HWND height = GetDlgItem(hwnd, CPatientInfoDlg::IDC_HEIGHT);
        const HWND rate = GetDlgItem(hwnd, CPatientInfoDlg::IDC_HEART_RATE);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, CPatientInfoDlg::IDC_COMMENT)));
        SetFocus(weight);
        Type(weight, "7k2.5");
        uitest::PumpPending();
        EXPECT_EQ(ItemText(hwnd, CPatientInfoDlg::IDC_WEIGHT), "72.5") << "the typed letter is dropped";
        SetFocus(height);
        PutOnClipboard("1x8y0");
        uitest::KeyClick(height, 'V', 0x16, MK_CONTROL);
        uitest::PumpPending();
        EXPECT_EQ(ItemText(hwnd, CPatientInfoDlg::IDC_HEIGHT), "180") << "pasted letters are dropped too";
        SetFocus(rate);
        Type(rate, "400");
        uitest::PumpPending();
        uitest::MouseClick(GetDlgItem(hwnd, IDOK), {5, 5});
        uitest::PumpPending();
        EXPECT_EQ(g_boxes.size(), 1u);
        if (g_boxes.empty()) {
            EndDialog(hwnd, IDABORT);
            return;
        }
        EXPECT_EQ(g_boxes[0], std::string(gLangFile.GetText(CPatientInfoDlg::kHeartRate.key)));
        EXPECT_TRUE(IsWindowVisible(hwnd)) << "the dialog stays open";
        SetDlgItemTextA(hwnd, CPatientInfoDlg::IDC_HEART_RATE, "");
        SetFocus(rate);
        Type(rate, "64");
        uitest::MouseClick(GetDlgItem(hwnd, IDOK), {5, 5});
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_STREQ(dialog.m_weight, "72.5");
    EXPECT_STREQ(dialog.m_height, "180");
    EXPECT_STREQ(dialog.m_heartRate, "64");
}

TEST_F(ToolsDialogs, CancellingEmptiesTheFourTexts) {
    CPatientInfoDlg dialog;
    dialog.m_weight = "70.0";
    dialog.m_height = "180.0";
    dialog.m_heartRate = "60.0";
    dialog.m_comment = "note";
    const int result = uitest::RunInsideLoop([&] { return static_cast<int>(dialog.DoModal()); }, [&] {
        EXPECT_EQ(ItemText(dialog.m_hWnd, CPatientInfoDlg::IDC_WEIGHT), "70.0") << "the values shown";
        uitest::KeyClick(GetDlgItem(dialog.m_hWnd, CPatientInfoDlg::IDC_WEIGHT), VK_ESCAPE, 0x1B);
    });
    EXPECT_EQ(result, IDCANCEL);
    for (const CString* text : {&dialog.m_weight, &dialog.m_height, &dialog.m_heartRate, &dialog.m_comment})
        EXPECT_TRUE(text->IsEmpty());
}

} // namespace
