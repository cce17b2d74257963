// The header and patient dialogs run modally and used as a person would: the header listing against the
// dump harness on the same file and on its pattern, the patient values checked by the whole number of what
// was typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"
#include "tests/support/BuildPath.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui_test_support.h"
#include "tests/tools/PictureColours.h"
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

// The dialog and its text box show the pattern of bitmap 253, and the listing's letters are written over it
// with no background of their own.
TEST_F(ToolsDialogs, TheHeaderDialogShowsItsListingOnThePatternOfItsPicture) {
    const std::set<DWORD> tile = PictureColours(kDialogPatternPicture);
    ASSERT_GE(tile.size(), 2u) << "a pattern, not a plain colour";
    const DWORD brightest = *std::max_element(tile.begin(), tile.end(), [](DWORD a, DWORD b) {
        return GetRValue(a) + GetGValue(a) + GetBValue(a) < GetRValue(b) + GetGValue(b) + GetBValue(b);
    });
    CDicomImageInfo info;
    info.m_text = "(0008,0060) CS [CT]                                     #   2, 1 Modality\r\n";
    uitest::RunInsideLoop(
        [&] { return static_cast<int>(info.DoModal()); },
        [&] {
            const HWND dialog = info.m_hWnd;
            const HWND edit = GetDlgItem(dialog, CDicomImageInfo::IDC_TEXT);
            uitest::GrabToPng(dialog, "header_dialog_pattern");
            const RECT placed = uitest::RectInParent(edit);
            CRect client;
            GetClientRect(edit, client);
            // Below the one line of the listing, and the dialog's margin left of the text box.
            const auto shows = [&](HWND hwnd, RECT area, const char* what) {
                SCOPED_TRACE(what);
                std::set<DWORD> seen;
                int outside = 0;
                for (DWORD c : uitest::GrabPixels(hwnd, area)) {
                    seen.insert(c);
                    outside += !tile.count(c);
                }
                EXPECT_EQ(outside, 0) << "colours that are not the picture's";
                EXPECT_GE(seen.size(), 2u) << "the pattern, not a plain fill";
            };
            shows(edit,
                  {4, client.Height() / 2, client.right - GetSystemMetrics(SM_CXVSCROLL) - 4,
                   client.bottom - GetSystemMetrics(SM_CYHSCROLL) - 4},
                  "the text box");
            shows(dialog, {0, placed.top, placed.left, placed.bottom}, "the dialog");
            // The letters' band: the picture's colours and the darker pixels of the letters, no lighter
            // field.
            int lighter = 0, dark = 0;
            for (DWORD c : uitest::GrabPixels(edit, {2, 0, client.right / 2, 14})) {
                const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
                lighter += !tile.count(c) &&
                           sum > GetRValue(brightest) + GetGValue(brightest) + GetBValue(brightest);
                dark += sum < 200;
            }
            EXPECT_GT(dark, 20) << "the listing is written";
            EXPECT_EQ(lighter, 0) << "no background behind the letters";
            info.EndDialog(IDCANCEL);
        });
}

TEST(PatientInfoCheck, TheWholeNumberOfTheLeadingDigitsIsCompared) {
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
        {"2", "30", "10", nullptr},        {"300", "250", "300", nullptr},
        {"72.5", "180.4", "64", nullptr},  {"301", "180", "60", weightKey},
        {"1.9", "180", "60", weightKey}, // only the integer part counts
        {"300.9", "180", "60", nullptr}, // 300
        {"70,5", "180", "60", nullptr},  // the French decimal comma: 70
        {"70", "", "60", heightKey},     // empty: 0
        {"70", "250.5", "60", nullptr},  // 250
        {"70", "180", "9.99", rateKey},  // 9
        {"70", "180", "", rateKey},        {"", "", "", weightKey},
        {"72abc", "180", "60", nullptr},   // 72, the letters after it end the number
        {"kg 72", "180", "60", weightKey}, // no leading digit: 0
        {" +70", "180", "60", nullptr},    // blanks and a sign before the digits
        {"-70", "180", "60", weightKey},   {"70", "1e2", "60", heightKey}, // 1
        {"70", "180", "nan", rateKey},     {"99999999999999999999", "180", "60", weightKey},
    };
    for (const Row& r : rows) {
        const char* key = CPatientInfoDlg::Check(r.weight, r.height, r.heartRate);
        EXPECT_STREQ(key, r.key) << r.weight << " / " << r.height << " / " << r.heartRate;
    }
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

// In the French interface a person types decimals with a comma and may add the unit; the fields keep what
// was typed, and the check reads the whole number of the leading digits.
TEST_F(ToolsDialogs, ThePatientDialogChecksTheWholeNumberOfWhatIsTyped) {
    CPatientInfoDlg dialog;
    dialog.m_weight = "";
    const int result = uitest::RunInsideLoop([&] { return static_cast<int>(dialog.DoModal()); }, [&] {
        const HWND hwnd = dialog.m_hWnd;
        const HWND weight = GetDlgItem(hwnd, CPatientInfoDlg::IDC_WEIGHT);
        const HWND height = GetDlgItem(hwnd, CPatientInfoDlg::IDC_HEIGHT);
        const HWND rate = GetDlgItem(hwnd, CPatientInfoDlg::IDC_HEART_RATE);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, CPatientInfoDlg::IDC_COMMENT)));
        SetFocus(weight);
        Type(weight, "300.9");
        SetFocus(height);
        Type(height, "1m80");
        SetFocus(rate);
        Type(rate, "72,5");
        uitest::PumpPending();
        EXPECT_EQ(ItemText(hwnd, CPatientInfoDlg::IDC_HEIGHT), "1m80") << "a typed letter stays";
        uitest::MouseClick(GetDlgItem(hwnd, IDOK), {5, 5});
        uitest::PumpPending();
        EXPECT_EQ(g_boxes.size(), 1u);
        if (g_boxes.empty()) {
            dialog.EndDialog(IDABORT);
            return;
        }
        EXPECT_EQ(g_boxes[0], std::string(gLangFile.GetText(CPatientInfoDlg::kHeight.key)))
            << "300.9 kg passes; a height read as 1 is the first refused";
        EXPECT_TRUE(IsWindowVisible(hwnd)) << "the dialog stays open";
        SetDlgItemTextA(hwnd, CPatientInfoDlg::IDC_HEIGHT, "");
        SetFocus(height);
        Type(height, "180 cm");
        uitest::MouseClick(GetDlgItem(hwnd, IDOK), {5, 5});
        uitest::PumpPending();
        if (IsWindow(hwnd) && IsWindowVisible(hwnd))
            dialog.EndDialog(IDABORT); // refused again: the failure is the result below
        else
            PostMessageA(hwnd, WM_NULL, 0, 0); // the loop's wake-up was taken by the pump above
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_STREQ(dialog.m_weight, "300.9") << "the texts as typed stay for the caller";
    EXPECT_STREQ(dialog.m_height, "180 cm");
    EXPECT_STREQ(dialog.m_heartRate, "72,5");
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
