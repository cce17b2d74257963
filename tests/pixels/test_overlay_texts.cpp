// Overlay texts: the block formatted from a dataset, the 30 slots with their places, the display levels, the
// fit of the font, the orientation letters after every turn and mirror, the header listing and the burn.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "dicomlib/cFMM.h"
#include "pixels/CTextManager.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/DicomDateTimeText.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/ModuleLanguage.h"
#include "pixels/PixelState.h"
#include "platform/gdi/gdiplus.h"
#include "platform/mfc/CDC.h"
#include "tests/dicomlib/DicomBytes.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Alert texts known to the table whatever was loaded into it before (the first entry of a key wins, so the
// tests always compare with what the table gives).
void LoadAlertTexts() {
    static const bool loaded = [] {
        const std::string texts = "MsgDcmData_Alerte_Shutter_Circul#CIRCULAR SHUTTER\n"
                                  "MsgDcmData_Alerte_Shutter_Rect#RECT SHUTTER\n"
                                  "MsgDcmData_Alerte_Taux_Agrd#MAGNIFIED\n"
                                  "MsgDcmData_Alerte_Compressee_Avec_Perte#LOSSY\n"
                                  "MsgDcmData_Alerte_Taille_Img_STD#REDUCED\n";
        return gLangFile.LoadFromMemory(texts.data(), texts.size()) == 1;
    }();
    ASSERT_TRUE(loaded);
}

std::string Lang(const char* key) {
    return std::string(gLangFile.GetText(key).view());
}

class OverlayTextTest : public ::testing::Test {
protected:
    OverlayTextTest() {
        dir.RelocatePlatformFolders();
        std::string dic;
        for (const char* line : kEntries)
            dic += std::string(line) + "\t1\tDICOM\n";
        dir.Write("dicom.dic", dic);
        dir.MakeCurrent();
        gDictionary.Clear();
        EXPECT_TRUE(gDictionary.Load());
        LoadAlertTexts();
        gModuleLanguage = 1;
    }
    ~OverlayTextTest() override {
        gDictionary.Clear();
        gModuleLanguage = 1;
    }

    static void Text(DcmData& d, WORD group, WORD element, const std::string& text) {
        ASSERT_TRUE(d.SetDataOfTag(text.c_str(), group, element, DcmData::kTextLength))
            << std::hex << group << "," << element;
    }
    // A CT slice with three of the numbered lines (description, kV, thickness) and a lossy alert.
    static void FillCtSlice(DcmData& d) {
        Text(d, 0x0008, 0x0022, "20080512");
        Text(d, 0x0008, 0x0032, "102345.12");
        Text(d, 0x0008, 0x0060, "CT");
        Text(d, 0x0008, 0x0070, "ACME Medical");
        Text(d, 0x0008, 0x0080, "St. Mary");
        Text(d, 0x0008, 0x1030, "HEAD^ROUTINE");
        Text(d, 0x0008, 0x1090, "Scanner X");
        Text(d, 0x0010, 0x0010, "DOE^JOHN");
        Text(d, 0x0010, 0x0020, "P123");
        Text(d, 0x0010, 0x0040, "M");
        Text(d, 0x0018, 0x0010, "IODINE");
        Text(d, 0x0018, 0x0050, "5");
        Text(d, 0x0018, 0x0060, "120");
        Text(d, 0x0020, 0x0010, "E77");
        Text(d, 0x0020, 0x0011, "3");
        Text(d, 0x0020, 0x0013, "12");
        Text(d, 0x0020, 0x0037, "1\\0\\0\\0\\1\\0");
        Text(d, 0x0028, 0x1050, "40");
        Text(d, 0x0028, 0x1051, "400\\1500");
        Text(d, 0x0028, 0x2110, "01");
    }

    TempDir dir;
    LogCapture log;
    DcmData data;

private:
    static constexpr const char* kEntries[] = {
        "(0008,0005)\tCS\tSpecificCharacterSet",
        "(0008,0008)\tCS\tImageType",
        "(0008,0016)\tUI\tSOPClassUID",
        "(0008,0018)\tUI\tSOPInstanceUID",
        "(0008,0022)\tDA\tAcquisitionDate",
        "(0008,0023)\tDA\tContentDate",
        "(0008,0032)\tTM\tAcquisitionTime",
        "(0008,0033)\tTM\tContentTime",
        "(0008,0060)\tCS\tModality",
        "(0008,0070)\tLO\tManufacturer",
        "(0008,0080)\tLO\tInstitutionName",
        "(0008,1030)\tLO\tStudyDescription",
        "(0008,1090)\tLO\tManufacturerModelName",
        "(0010,0010)\tPN\tPatientName",
        "(0010,0020)\tLO\tPatientID",
        "(0010,0040)\tCS\tPatientSex",
        "(0018,0010)\tLO\tContrastBolusAgent",
        "(0018,0050)\tDS\tSliceThickness",
        "(0018,0060)\tDS\tKVP",
        "(0018,0080)\tDS\tRepetitionTime",
        "(0018,0081)\tDS\tEchoTime",
        "(0018,1210)\tSH\tConvolutionKernel",
        "(0018,1510)\tDS\tPositionerPrimaryAngle",
        "(0018,1511)\tDS\tPositionerSecondaryAngle",
        "(0018,1600)\tCS\tShutterShape",
        "(0020,0010)\tSH\tStudyID",
        "(0020,0011)\tIS\tSeriesNumber",
        "(0020,0013)\tIS\tInstanceNumber",
        "(0020,0037)\tDS\tImageOrientationPatient",
        "(0020,1041)\tDS\tSliceLocation",
        "(0028,0002)\tUS\tSamplesPerPixel",
        "(0028,0004)\tCS\tPhotometricInterpretation",
        "(0028,0010)\tUS\tRows",
        "(0028,0011)\tUS\tColumns",
        "(0028,0100)\tUS\tBitsAllocated",
        "(0028,0101)\tUS\tBitsStored",
        "(0028,0102)\tUS\tHighBit",
        "(0028,0103)\tUS\tPixelRepresentation",
        "(0028,1050)\tDS\tWindowCenter",
        "(0028,1051)\tDS\tWindowWidth",
        "(0028,2110)\tCS\tLossyImageCompression",
        "(7FE0,0010)\tOW\tPixelData",
    };
};

struct SlotRow {
    int slot;
    const char* text; // null: the language text of `key`
    int position;
    int line;
    const char* key = nullptr;
};

TEST_F(OverlayTextTest, SlotTableOfACtSlice) {
    gModuleLanguage = 2;
    FillCtSlice(data);
    ASSERT_TRUE(BuildAnnotationTexts(data));
    CTextManager texts;
    texts.SetTextsFromDataset(&data);

    const SlotRow rows[] = {
        {0, "Tarvino", 1, 1},
        {1, "ACME Medical", 1, 2},
        {2, "", 1, 3},
        {3, "Scanner X ", 1, 4}, // values keep the blank that pads them to an even length
        {4, "Im 12+C S 3 ", 1, 5},
        {5, "Exam E77 ", 1, 6},
        {6, "", 1, 7},
        {7, "HEAD ROUTINE", 4, 1},
        {8, "", 4, 0},
        {9, "kV 120 ", 4, 2},
        {10, "", 4, 0},
        {11, "ST: 5.0mm", 4, 3},
        {12, "St. Mary", 2, 1},
        {13, "DOE JOHN", 2, 2},
        {14, "M P123", 2, 3},
        {15, "12/05/2008", 2, 4},
        {16, "10h23m45", 2, 5},
        {17, "WC 40", 3, 1},
        {18, "WW 400", 3, 2},
        {19, "Zoom 1.00", 3, 3},
        {20, "[R]", 5, 4},
        {21, "[L]", 6, 4},
        {22, "[A]", 7, 4},
        {23, "[P]", 8, 4},
        {24, "", 0, 0},
        {25, "", 0, 0},
        {26, nullptr, 4, 4, "MsgDcmData_Alerte_Compressee_Avec_Perte"},
        {27, "", 0, 0},
        {28, " ", 1, 8},
        {29, " ", 1, 9},
    };
    for (const SlotRow& row : rows) {
        SCOPED_TRACE(row.slot);
        EXPECT_EQ(texts.GetText(row.slot), row.text ? std::string(row.text) : Lang(row.key));
        EXPECT_EQ(texts.GetPosition(row.slot), row.position);
        EXPECT_EQ(texts.GetLine(row.slot), row.line);
    }
}

// Without the VIP-viewing right the name slot holds the initials; the right is granted by default.
TEST_F(OverlayTextTest, TheNameIsCutWithoutTheVipRight) {
    FillCtSlice(data);
    ASSERT_TRUE(BuildAnnotationTexts(data));
    CTextManager texts;
    EXPECT_EQ(data.m_vipRight, 1);
    texts.SetTextsFromDataset(&data);
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_PATIENT_NAME), "DOE JOHN");
    data.m_vipRight = 0;
    texts.SetTextsFromDataset(&data);
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_PATIENT_NAME), "D. J.");
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_DATE), "12/05/2008") << "only the name is cut";
}

TEST(CutPatientName, InitialsOfEachPart) {
    struct Case {
        const char* name;
        const char* cut;
    } const cases[] = {
        {"DOE^JOHN", "D. J."},
        {"DOE^JOHN^PAUL^DR^JR", "D. J. P. D. J."},
        {"DOE JOHN ", "D. J."},            // blanks as the overlay shows the carets
        {"^^JOHN", "J."},                  // empty parts give nothing
        {"", ""},
        {"   ", ""},
        {"Y\xc3\xa9LENA^\xc3\x89VA", "Y. \xc3\x89."}, // a letter of two UTF-8 bytes stays whole
        {"\xc9MILE^ZO\xc9", "\xc9. Z."},               // Windows-1252 letters are single bytes
        {"YAMADA^TARO=\x1b$B;3ED\x1b(B", "Y. T."}, // the ideographic group is dropped
    };
    for (const Case& c : cases) {
        char text[CTextManager::kTextLength] = {};
        std::strncpy(text, c.name, sizeof text - 1);
        CTextManager::CutPatientName(text, sizeof text);
        EXPECT_STREQ(text, c.cut) << c.name;
    }
    // A name that fills its field is cut within it.
    char full[8];
    std::memcpy(full, "A^B^C^D", 8);
    CTextManager::CutPatientName(full, sizeof full);
    EXPECT_STREQ(full, "A. B.");
}

TEST_F(OverlayTextTest, ImageLine) {
    struct Case {
        const char* instance;
        const char* series;
        const char* contrast;
        const char* expected;
    };
    // Stored values are padded to an even length with a blank: the contrast form takes it off the instance
    // number, the plain form keeps it (two blanks before the S).
    const Case cases[] = {
        {"123", "3", "IODINE", "Im 123+C S 3 "},
        {"123", "3", nullptr, "Im 123  S 3 "},
        {"12", nullptr, "IODINE", "Im 12+C"},
        {"7", nullptr, nullptr, "Im 7 "},
        {nullptr, "3", "IODINE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        DcmData d;
        if (c.instance)
            Text(d, 0x0020, 0x0013, c.instance);
        if (c.series)
            Text(d, 0x0020, 0x0011, c.series);
        if (c.contrast)
            Text(d, 0x0018, 0x0010, c.contrast);
        ASSERT_TRUE(BuildAnnotationTexts(d));
        EXPECT_STREQ(d.m_annotationTexts.m_imageLine, c.expected);
    }
}

TEST_F(OverlayTextTest, SexLetterByLanguage) {
    struct Case {
        int language;
        const char* sex;
        const char* id;
        const char* expected;
    };
    const Case cases[] = {
        {1, "F", "P1", "F P1"},   {1, "M", "P1", "H P1"},  {2, "F", "P1", "F P1"}, {2, "M", "P1", "M P1"},
        {3, "F", "P1", "M P1"},   {3, "M", "P1", "V P1"},  {7, "M", "P1", "H P1"}, {1, "O", "P1", "P1"},
        {2, nullptr, "P1", "P1"}, {3, "M", nullptr, "V "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << (c.sex ? c.sex : "-"));
        gModuleLanguage = c.language;
        DcmData d;
        if (c.sex)
            Text(d, 0x0010, 0x0040, c.sex);
        if (c.id)
            Text(d, 0x0010, 0x0020, c.id);
        ASSERT_TRUE(BuildAnnotationTexts(d));
        EXPECT_STREQ(d.m_annotationTexts.m_sexAndId, c.expected);
    }
}

TEST(FormatDicomDateTime, DatesAndTimesByPosition) {
    struct Case {
        const char* in;
        bool date;
        const char* expected;
    };
    const Case cases[] = {
        {"20080512", true, "12/05/2008"},
        {"20080512 trailing", true, "12/05/2008"},
        {"102345.12", false, "10h23m45"},
        {"102345", false, "10h23m45"},
        // Not a date or time: left as it is rather than made into one.
        {"2008", true, "2008"},
        {"1023", false, "1023"},
        {"2008.05.12", true, "2008.05.12"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char buffer[20] = {};
        std::strncpy(buffer, c.in, sizeof buffer - 1);
        EXPECT_TRUE(FormatDicomDateTime(buffer, sizeof buffer, c.date));
        EXPECT_STREQ(buffer, c.expected);
    }
    char tiny[8] = "2008051";
    EXPECT_FALSE(FormatDicomDateTime(tiny, sizeof tiny, true));
    EXPECT_FALSE(FormatDicomDateTime(nullptr, 20, true));
}

TEST_F(OverlayTextTest, DateAndTimeFallBackOnContentValues) {
    Text(data, 0x0008, 0x0023, "20070101");
    Text(data, 0x0008, 0x0033, "0930");
    ASSERT_TRUE(BuildAnnotationTexts(data));
    EXPECT_STREQ(data.m_annotationTexts.m_date, "01/01/2007");
    EXPECT_STREQ(data.m_annotationTexts.m_time, "09h30m00");

    Text(data, 0x0008, 0x0022, "20080512");
    ASSERT_TRUE(BuildAnnotationTexts(data));
    EXPECT_STREQ(data.m_annotationTexts.m_date, "12/05/2008");
}

TEST_F(OverlayTextTest, ModalityLines) {
    struct Case {
        const char* modality;
        std::vector<std::pair<std::pair<WORD, WORD>, const char*>> elements;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        {"CT", {{{0x0018, 0x0060}, "120"}, {{0x0018, 0x1210}, "B30f"}}, "kV 120 ", "B30f"},
        {"MR",
         {{{0x0018, 0x0080}, "2500"}, {{0x0018, 0x0081}, "12.34"}},
         "Echo 12.3ms",
         "Repetition 2500.0ms"},
        {"XA",
         {{{0x0018, 0x1510}, "-30.5"}, {{0x0018, 0x1511}, "20"}},
         "",
         "RAO : 30.5\xB0  |  CRA : 20.0\xB0"},
        {"XA", {{{0x0018, 0x1510}, "15"}, {{0x0018, 0x1511}, "-8"}}, "", "LAO : 15.0\xB0  |  CAU : 8.0\xB0"},
        {"XA", {{{0x0018, 0x1510}, "0"}, {{0x0018, 0x1511}, "0"}}, "", "LAO : 0.0\xB0  |  CRA : 0.0\xB0"},
        {"XA", {{{0x0018, 0x1510}, "-4"}}, "", "RAO : 4.0\xB0"},
        {"XA", {{{0x0018, 0x1511}, "-6"}}, "", "CAU : 6.0\xB0"},
        {"XA", {{{0x0018, 0x1511}, "6"}, {{0x0019, 0x1001}, "42"}}, "L : 42", "CRA : 6.0\xB0"},
        // Ultrasound and other captures are never read as angiography, whatever else the value says.
        {"US\\XA", {{{0x0018, 0x1510}, "-4"}}, "", ""},
        {"CR", {{{0x0018, 0x0060}, "70"}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line2);
        DcmData d;
        Text(d, 0x0008, 0x0060, c.modality);
        for (const auto& [tag, value] : c.elements)
            Text(d, tag.first, tag.second, value);
        ASSERT_TRUE(BuildAnnotationTexts(d));
        EXPECT_STREQ(d.m_annotationTexts.m_acquisitionLine1, c.line1);
        EXPECT_STREQ(d.m_annotationTexts.m_acquisitionLine2, c.line2);
    }
}

TEST_F(OverlayTextTest, WindowLinesFromTheFileElseTheDisplayWindow) {
    PixelsOf(data).SetDisplayWindow(127, 255);
    ASSERT_TRUE(BuildAnnotationTexts(data));
    EXPECT_STREQ(data.m_annotationTexts.m_windowWidthLine, "WW 255");
    EXPECT_STREQ(data.m_annotationTexts.m_windowCentreLine, "WC 127");

    Text(data, 0x0028, 0x1050, "-600.9");
    Text(data, 0x0028, 0x1051, "1e30"); // truncated into 32 bits, then cut to the field
    ASSERT_TRUE(BuildAnnotationTexts(data));
    EXPECT_STREQ(data.m_annotationTexts.m_windowCentreLine, "WC -600");
    EXPECT_STREQ(data.m_annotationTexts.m_windowWidthLine, "WW 214748");
}

// A dataset read again holds only the new file's texts: a field the new file lacks is empty, never the
// earlier file's (another patient's) value. The frame line belongs to the display control and stays.
TEST_F(OverlayTextTest, ADatasetReadAgainKeepsNoTextOfTheEarlierFile) {
    FillCtSlice(data);
    ASSERT_TRUE(BuildAnnotationTexts(data));
    ASSERT_STREQ(data.m_annotationTexts.m_institution, "St. Mary");
    std::strcpy(data.m_annotationTexts.m_frameLine, "Frame 3");
    data.DeleteAllElts();
    Text(data, 0x0008, 0x0060, "MR");
    ASSERT_TRUE(BuildAnnotationTexts(data));
    const AnnotationTextBlock& b = data.m_annotationTexts;
    for (const char* field : {b.m_institution, b.m_patientName, b.m_sexAndId, b.m_date, b.m_time, b.m_imageLine,
                              b.m_examLine, b.m_acquisitionLine1, b.m_sliceThicknessLine, b.m_lossyAlert})
        EXPECT_STREQ(field, "");
    EXPECT_STREQ(b.m_frameLine, "Frame 3");
}

TEST_F(OverlayTextTest, Alerts) {
    Text(data, 0x0018, 0x1600, "RECTANGULAR\\CIRCULAR");
    ASSERT_TRUE(BuildAnnotationTexts(data));
    EXPECT_EQ(data.m_annotationTexts.m_shutterAlert, Lang("MsgDcmData_Alerte_Shutter_Circul"));
    EXPECT_STREQ(data.m_annotationTexts.m_lossyAlert, "");
    EXPECT_STREQ(data.m_annotationTexts.m_reducedFileAlert, "");

    Text(data, 0x0018, 0x1600, "POLYGONAL");
    Text(data, 0x0028, 0x2110, "00");
    ASSERT_TRUE(data.SetDataOfTag("1.5", 0x0033, 0x8034, DcmData::kTextLength));
    std::strcpy(data.m_headerPath, "Z:\\disc\\IMG0001.STD");
    ASSERT_TRUE(BuildAnnotationTexts(data));
    EXPECT_EQ(data.m_annotationTexts.m_shutterAlert, Lang("MsgDcmData_Alerte_Shutter_Rect"));
    EXPECT_EQ(data.m_annotationTexts.m_magnificationAlert, Lang("MsgDcmData_Alerte_Taux_Agrd") + " 1.5");
    EXPECT_STREQ(data.m_annotationTexts.m_lossyAlert, "");
    EXPECT_EQ(data.m_annotationTexts.m_reducedFileAlert, Lang("MsgDcmData_Alerte_Taille_Img_STD"));
}

// Long values from a file stay within their fields, terminated; the dataset's other fields are untouched.
TEST_F(OverlayTextTest, NamesInUtf8AreShownAsLatin1NamesAre) {
    // The same name in UTF-8, in Latin-1, and a UTF-8 letter the system's text cannot hold.
    const struct {
        const char* characterSet;
        const char* name;
        const char* institution;
        const char* shownName;
        const char* shownInstitution;
    } cases[] = {
        {"ISO_IR 192", "M\xC3\x9CLLER^ANNA", "H\xC3\xB4pital", "M\xDCLLER^ANNA", "H\xF4pital"},
        {"ISO_IR 100", "M\xDCLLER^ANNA", "H\xF4pital", "M\xDCLLER^ANNA", "H\xF4pital"},
        {"", "M\xDCLLER^ANNA", "H\xF4pital", "M\xDCLLER^ANNA", "H\xF4pital"},
        {"ISO_IR 192", "W\xC5\x81ODEK^\xC3\x89VA", "Szpital", "W?ODEK^\xC9VA", "Szpital"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characterSet);
        DcmData d;
        if (*c.characterSet)
            Text(d, 0x0008, 0x0005, c.characterSet);
        Text(d, 0x0008, 0x0080, c.institution);
        Text(d, 0x0010, 0x0010, c.name);
        Text(d, 0x0010, 0x0020, "ID\xC3\x9C");
        ASSERT_TRUE(BuildAnnotationTexts(d));
        // Without the blank that pads an odd length.
        auto shown = [](const char* text) {
            std::string s(text);
            while (!s.empty() && s.back() == ' ')
                s.pop_back();
            return s;
        };
        EXPECT_EQ(shown(d.m_annotationTexts.m_patientName), c.shownName);
        EXPECT_EQ(shown(d.m_annotationTexts.m_institution), c.shownInstitution);
        EXPECT_EQ(shown(d.m_annotationTexts.m_sexAndId),
                  std::string(c.characterSet) == "ISO_IR 192" ? "ID\xDC" : "ID\xC3\x9C");
    }
}

TEST_F(OverlayTextTest, LongValuesAreCutToTheirFields) {
    const std::string longText(300, 'W');
    for (auto [group, element] : {std::pair<WORD, WORD>{0x0008, 0x0070},
                                  {0x0008, 0x0080},
                                  {0x0010, 0x0010},
                                  {0x0010, 0x0020},
                                  {0x0020, 0x0010},
                                  {0x0020, 0x0013},
                                  {0x0020, 0x0011}})
        Text(data, group, element, longText);
    Text(data, 0x0008, 0x0060, "CT");
    Text(data, 0x0018, 0x1210, longText);
    ASSERT_TRUE(BuildAnnotationTexts(data));
    const AnnotationTextBlock& b = data.m_annotationTexts;
    EXPECT_EQ(std::strlen(b.m_manufacturer), 25u);
    EXPECT_EQ(std::strlen(b.m_institution), 64u);
    EXPECT_EQ(std::strlen(b.m_patientName), 25u);
    EXPECT_EQ(std::strlen(b.m_sexAndId), 24u);
    EXPECT_EQ(std::strlen(b.m_examLine), 24u);
    EXPECT_EQ(std::strlen(b.m_imageLine), 64u);
    EXPECT_EQ(std::strlen(b.m_acquisitionLine2), 64u);

    CTextManager texts;
    texts.SetTextsFromDataset(&data);
    for (int i = 0; i < CTextManager::kSlotCount; ++i)
        EXPECT_LE(std::strlen(texts.GetText(i)), 64u) << i;
}

// A manager with texts set by hand, placed as SetTextsFromDataset places them, all shown, in a 400 x 100
// view where a 10-pixel text fits 4 lines in each half.
class OverlayLayoutTest : public ::testing::Test {
protected:
    OverlayLayoutTest() {
        for (int i = 0; i < 20; ++i)
            texts.SetText(i, ("T" + std::to_string(i)).c_str());
        texts.SetText(CTextManager::SLOT_PATIENT_NAME, "DOE JOHN");
        texts.SetText(CTextManager::SLOT_DATE, "12/05/2008");
        texts.SetText(CTextManager::SLOT_TIME, "10h23m45");
        texts.SetText(CTextManager::SLOT_WINDOW_CENTRE, "WC 40");
        texts.SetText(CTextManager::SLOT_WINDOW_WIDTH, "WW 400");
        for (int i = 20; i < 24; ++i)
            texts.SetText(i, "[X]");
        texts.SetText(28, " ");
        texts.SetText(29, " ");
        texts.SetTextsFromDataset(nullptr);
        texts.ShowAllTexts();
        texts.SetViewRect(CRect(0, 0, 400, 100));
    }
    std::vector<std::string> Drawn(int level, int windowValues) const {
        std::vector<std::string> out;
        for (const auto& t : texts.LayoutTexts(level, windowValues, Extent))
            out.push_back((t.m_alert ? "!" : "") + std::string(t.m_text.view()));
        return out;
    }
    static CSize Extent(const char* text) { return CSize(6 * static_cast<int>(std::strlen(text)), 10); }

    CTextManager texts;
};

using Texts = std::vector<std::string>;

TEST_F(OverlayLayoutTest, Levels) {
    // Level 1: lines past the fourth from the top or the third from the bottom lie beyond the middle and
    // are left out.
    EXPECT_EQ(Drawn(1, 2), (Texts{"T0", "T1", "T2", "T3", "T7", "T8", "T9", "T12", "DOE JOHN", "T14",
                                  "12/05/2008", "WC 40", "WW 400", "T19", "[X]", "[X]", "[X]", "[X]"}));
    texts.SetShowPatientName(FALSE);
    texts.HideText(CTextManager::SLOT_WINDOW_WIDTH);
    texts.HideText(0);
    EXPECT_EQ(Drawn(1, 2), (Texts{"T1", "T2", "T3", "T7", "T8", "T9", "T12", "********", "T14", "12/05/2008",
                                  "WC 40", "T19", "[X]", "[X]", "[X]", "[X]"}));
    // The window values flag draws the window texts whatever their flag.
    const Texts forced = Drawn(1, 1);
    EXPECT_NE(std::find(forced.begin(), forced.end(), "WW 400"), forced.end());

    EXPECT_EQ(Drawn(0, 2), Texts{});
    EXPECT_EQ(Drawn(0, 1), (Texts{"WW 400", "WC 40"}));
    EXPECT_EQ(Drawn(2, 2), (Texts{"T12", "****** 12/05/2008 10h23m45"}));
    texts.SetShowPatientName(TRUE);
    texts.ShowAllTexts();
    EXPECT_EQ(Drawn(2, 1), (Texts{"T0", "T12", "DOE JOHN 12/05/2008 10h23m45", "WW 400", "WC 40"}));
    EXPECT_EQ(Drawn(3, 1), (Texts{"T0", "WW 400", "WC 40"}));
    EXPECT_EQ(Drawn(4, 2), (Texts{"T12", "DOE JOHN 12/05/2008 10h23m45"}));
    EXPECT_EQ(Drawn(5, 1), Texts{});
}

TEST_F(OverlayLayoutTest, AlertsAreDrawnEvenWithoutRoom) {
    for (int i = 7; i < 12; ++i)
        texts.SetText(i, "");
    texts.SetText(8, "SP");
    texts.SetText(9, "KV");
    texts.SetText(11, "ST");
    texts.SetText(26, "LOSSY");
    texts.SetTextsFromDataset(nullptr);
    EXPECT_EQ(texts.GetLine(8), 1);
    EXPECT_EQ(texts.GetLine(9), 2);
    EXPECT_EQ(texts.GetLine(11), 3);
    EXPECT_EQ(texts.GetLine(26), 4);
    EXPECT_EQ(texts.GetPosition(24), 0);

    // Line 4 from the bottom lies above the middle of a 100-pixel view: the alert says only that it is there.
    // Empty alerts have no place and draw nothing; hidden alerts draw all the same.
    texts.HideText(26);
    Texts drawn = Drawn(1, 2);
    const Texts alerts(drawn.end() - 4, drawn.end());
    EXPECT_EQ(alerts, (Texts{"!", "!", "!(...)", "!"}));

    texts.SetViewRect(CRect(0, 0, 400, 300));
    drawn = Drawn(1, 2);
    EXPECT_EQ(drawn[drawn.size() - 2], "!LOSSY");
}

TEST_F(OverlayLayoutTest, FitsInHalfAndTextOrigins) {
    // Lines 1 and 2 of a position 1 text of height 10 in a view from 10 to 110 (middle 60).
    texts.SetViewRect(CRect(10, 10, 410, 110));
    EXPECT_TRUE(texts.FitsInHalfFor(3, 10));   // line 4: 10 + 2 + 48 = 60
    EXPECT_FALSE(texts.FitsInHalfFor(4, 10));  // line 5: 72
    EXPECT_TRUE(texts.FitsInHalfFor(20, 500)); // the edge middles always fit

    struct Case {
        int position;
        int line;
        int x;
        int y;
    };
    // View (10, 20, 210, 120), text 30 x 10.
    const Case cases[] = {
        {1, 1, 12, 22}, {1, 3, 12, 46},  {2, 2, 178, 34}, {3, 1, 178, 108}, {3, 2, 178, 96}, {4, 3, 12, 84},
        {5, 4, 12, 70}, {6, 4, 178, 70}, {7, 4, 110, 22}, {8, 4, 110, 108}, {9, 1, 95, 106},
    };
    const CRect view(10, 20, 210, 120);
    for (const Case& c : cases) {
        CPoint origin;
        ASSERT_TRUE(CTextManager::TextOrigin(view, c.position, c.line, CSize(30, 10), origin)) << c.position;
        EXPECT_EQ(origin, CPoint(c.x, c.y)) << c.position << " line " << c.line;
    }
    CPoint origin(5, 5);
    EXPECT_FALSE(CTextManager::TextOrigin(view, 10, 1, CSize(30, 10), origin));
    EXPECT_EQ(origin, CPoint(0, 0));
}

TEST_F(OverlayLayoutTest, SizeIndexAndFit) {
    EXPECT_EQ(texts.GetSizeIndex(), 17);
    EXPECT_FALSE(texts.ChangeSizeIndex(1));
    EXPECT_EQ(texts.GetSizeIndex(), 17);

    // Widths proportional to the size: in a 200-pixel view a 30-character text fits from size 3 down
    // (3 x 30 + 15 / 2 <= 100), whatever its flag says.
    texts.SetViewRect(CRect(0, 0, 200, 100));
    const auto width = [](int size, const char* text) { return size * static_cast<int>(std::strlen(text)); };
    texts.SetText(2, std::string(30, 'a').c_str());
    texts.HideText(2);
    texts.FitSizeIndex(width);
    EXPECT_EQ(texts.GetSizeIndex(), 3);

    // Too wide at every size: the fit ends at 1, and 1 is the floor.
    texts.SetText(2, std::string(64, 'a').c_str());
    texts.FitSizeIndex(width);
    EXPECT_EQ(texts.GetSizeIndex(), 1);
    EXPECT_FALSE(texts.ChangeSizeIndex(-1));
    EXPECT_EQ(texts.GetSizeIndex(), 1);
    EXPECT_TRUE(texts.ChangeSizeIndex(16));
    EXPECT_EQ(texts.GetSizeIndex(), 17);
}

TEST_F(OverlayLayoutTest, TheTopAndBottomLettersClearTheRightCornerInSmallViews) {
    // The top letters start at the middle, on the line of the institution, the bottom ones on the line of
    // the window centre. Widths proportional to the size, a 200-pixel view.
    texts.SetViewRect(CRect(0, 0, 200, 100));
    const auto width = [](int size, const char* text) { return size * static_cast<int>(std::strlen(text)); };
    struct Case {
        int label;      // the slot of the letters
        int cornerSlot; // the right corner's first line beside them
        const char* letters;
        int length; // of the corner text
        int sizeIndex;
    };
    const Case cases[] = {
        // Half the probe and the text fit at 2 (2 x 45 + 5 <= 100); letters, gap and text need 1.
        {CTextManager::SLOT_LABEL_TOP, CTextManager::SLOT_INSTITUTION, "[AR]", 45, 1},
        {CTextManager::SLOT_LABEL_BOTTOM, CTextManager::SLOT_WINDOW_CENTRE, "[PL]", 45, 1},
        // Short enough for both at 2 (8 + 4 + 80 + 2 <= 100).
        {CTextManager::SLOT_LABEL_TOP, CTextManager::SLOT_INSTITUTION, "[AR]", 40, 2},
        // No letters: only the slots' own fit.
        {CTextManager::SLOT_LABEL_TOP, CTextManager::SLOT_INSTITUTION, "", 45, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letters << " beside " << c.length << " characters");
        for (int slot = CTextManager::SLOT_LABEL_LEFT; slot <= CTextManager::SLOT_LABEL_BOTTOM; ++slot)
            texts.SetText(slot, "");
        texts.SetText(CTextManager::SLOT_INSTITUTION, "T12");
        texts.SetText(CTextManager::SLOT_WINDOW_CENTRE, "WC 40");
        texts.SetText(c.label, c.letters);
        texts.SetText(c.cornerSlot, std::string(static_cast<std::size_t>(c.length), 'a').c_str());
        texts.FitSizeIndex(width);
        EXPECT_EQ(texts.GetSizeIndex(), c.sizeIndex);
    }
}

TEST(OverlayTextManager, VisibilityFromTheAnnotateLevelString) {
    CTextManager texts;
    texts.SetTextVisibility("1101");
    EXPECT_TRUE(texts.IsTextVisible(0));
    EXPECT_TRUE(texts.IsTextVisible(1));
    EXPECT_FALSE(texts.IsTextVisible(2));
    EXPECT_TRUE(texts.IsTextVisible(3));
    EXPECT_FALSE(texts.IsTextVisible(4)); // past the end of the string
    texts.SetTextVisibility(std::string(40, '1').c_str());
    EXPECT_TRUE(texts.IsTextVisible(29));
    texts.SetTextVisibility(nullptr);
    EXPECT_FALSE(texts.IsTextVisible(0));
    EXPECT_FALSE(texts.IsTextVisible(-1));
    EXPECT_FALSE(texts.IsTextVisible(30));
    texts.ShowAllTexts();
    texts.HideText(19);
    EXPECT_FALSE(texts.IsTextVisible(19));
    EXPECT_TRUE(texts.IsTextVisible(18));
}

TEST(OverlayTextManager, FrameZoomWindowAndFujiLines) {
    CTextManager texts;
    texts.SetText(CTextManager::SLOT_FRAME, "Run 2");
    texts.SetFrameText(3);
    texts.SetFrameText(4); // replaces the number, never piles up
    EXPECT_STREQ(texts.GetText(6), "Run 2 Frame : 4");
    texts.RestoreFrameLine();
    EXPECT_STREQ(texts.GetText(6), "Run 2");

    texts.SetZoomText(1.5f);
    EXPECT_STREQ(texts.GetText(19), "Zoom 1.50");
    texts.SetZoomOrRatioText(87.25, 2.0f);
    EXPECT_STREQ(texts.GetText(19), "87.2 %");
    texts.SetZoomOrRatioText(0.0, 2.0f);
    EXPECT_STREQ(texts.GetText(19), "Zoom 2.00");
    texts.SetWindowLevelTexts(400, -40);
    EXPECT_STREQ(texts.GetText(18), "WW 400");
    EXPECT_STREQ(texts.GetText(17), "WC -40");
}

TEST_F(OverlayTextTest, FujiConfigurationMarkerOnce) {
    Text(data, 0x0008, 0x0060, "CR");
    Text(data, 0x0008, 0x0070, "FUJIFILM");
    Text(data, 0x0008, 0x0008, "ORIGINAL\\PRIMARY");
    ASSERT_TRUE(BuildAnnotationTexts(data));
    CTextManager texts;
    texts.SetTextsFromDataset(&data);
    EXPECT_STREQ(texts.GetText(1), "FUJIFILM- CONFIG FCR -");
    texts.SetFujiConfigText(1);
    EXPECT_STREQ(texts.GetText(1), "FUJIFILM- CONFIG FCR -");
    texts.SetFujiConfigText(0);
    EXPECT_STREQ(texts.GetText(1), "");
}

// Orientation letters. The picture is simulated as a grid of its original pixels, turned and mirrored as
// the display bitmap does it; after each step the letters at each view edge must be those of the image
// edge whose pixels are now along it, whichever way the letters got there: moved step by step, derived
// from the orientation state, or taken from a dataset already turned.
struct Pixel {
    int column;
    int row;
};
using Grid = std::vector<std::vector<Pixel>>; // [row][column] of the view

enum Step { FLIP_H = 1, FLIP_V = 2, ROTATE_R = 3, ROTATE_L = 4 };

Grid Apply(const Grid& g, int step) {
    const std::size_t h = g.size(), w = g[0].size();
    Grid out;
    if (step == FLIP_H || step == FLIP_V) {
        out = g;
        for (std::size_t r = 0; r < h; ++r)
            for (std::size_t c = 0; c < w; ++c)
                out[r][c] = step == FLIP_H ? g[r][w - 1 - c] : g[h - 1 - r][c];
        return out;
    }
    out.assign(w, std::vector<Pixel>(h));
    for (std::size_t r = 0; r < w; ++r)
        for (std::size_t c = 0; c < h; ++c)
            out[r][c] = step == ROTATE_R ? g[h - 1 - c][r] : g[c][w - 1 - r];
    return out;
}

// The state letters as the display bitmap changes them.
std::string ApplyToState(std::string s, int step) {
    switch (step) {
    case FLIP_H:
        std::swap(s[0], s[2]);
        break;
    case FLIP_V:
        std::swap(s[1], s[3]);
        break;
    case ROTATE_R:
        s = std::string{s[3], s[0], s[1], s[2]};
        break;
    case ROTATE_L:
        s = std::string{s[1], s[2], s[3], s[0]};
        break;
    }
    return s;
}

// The unturned letters of the image edges of the fixture (rows along +x, columns along +y).
const char* EdgeLabel(char edge) {
    switch (edge) {
    case 'L':
        return "[R]";
    case 'R':
        return "[L]";
    case 'T':
        return "[A]";
    default:
        return "[P]";
    }
}

// Which image edge a line of view pixels is: all in column 0 is the left edge, and so on.
char EdgeOf(const std::vector<Pixel>& line, int columns, int rows) {
    const auto all = [&](auto pred) { return std::all_of(line.begin(), line.end(), pred); };
    if (all([](const Pixel& p) { return p.column == 0; }))
        return 'L';
    if (all([&](const Pixel& p) { return p.column == columns - 1; }))
        return 'R';
    if (all([](const Pixel& p) { return p.row == 0; }))
        return 'T';
    if (all([&](const Pixel& p) { return p.row == rows - 1; }))
        return 'B';
    return '?';
}

void ExpectLettersFollowPixels(const CTextManager& texts, const Grid& g, int columns, int rows) {
    std::vector<Pixel> left, right;
    for (const auto& row : g) {
        left.push_back(row.front());
        right.push_back(row.back());
    }
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_LABEL_LEFT), EdgeLabel(EdgeOf(left, columns, rows)));
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_LABEL_RIGHT), EdgeLabel(EdgeOf(right, columns, rows)));
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_LABEL_TOP), EdgeLabel(EdgeOf(g.front(), columns, rows)));
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_LABEL_BOTTOM), EdgeLabel(EdgeOf(g.back(), columns, rows)));
}

TEST_F(OverlayTextTest, LettersFollowEveryRotationAndFlip) {
    constexpr int kColumns = 3, kRows = 2; // not square, so every edge is told apart
    Grid image(kRows, std::vector<Pixel>(kColumns));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            image[r][c] = {c, r};
    Text(data, 0x0020, 0x0037, "1\\0\\0\\0\\1\\0");
    ASSERT_TRUE(BuildAnnotationTexts(data));

    // Every sequence of up to four steps.
    std::vector<std::vector<int>> sequences = {{}};
    for (std::size_t i = 0; i < sequences.size() && sequences[i].size() < 4; ++i)
        for (int step = FLIP_H; step <= ROTATE_L; ++step) {
            auto next = sequences[i];
            next.push_back(step);
            sequences.push_back(next);
        }
    ASSERT_EQ(sequences.size(), 341u);

    for (const auto& sequence : sequences) {
        std::string trace;
        for (int step : sequence)
            trace += "HVRL"[step - 1];
        SCOPED_TRACE(trace);
        PixelsOf(data).SetOrientation("LTRB");
        CTextManager moved;
        moved.SetTextsFromDataset(&data);
        Grid g = image;
        std::string state = "LTRB";
        for (int step : sequence) {
            g = Apply(g, step);
            state = ApplyToState(state, step);
            moved.TransformOrientationLabels(step);
        }
        ExpectLettersFollowPixels(moved, g, kColumns, kRows);

        CTextManager synced;
        synced.SetTextsFromDataset(&data);
        synced.SyncOrientationLabels(state.c_str());
        ExpectLettersFollowPixels(synced, g, kColumns, kRows);

        // A dataset whose pixels were turned before the view took it (restored or carried-over orientation).
        PixelsOf(data).SetOrientation(state.c_str());
        CTextManager carried;
        carried.SetTextsFromDataset(&data);
        ExpectLettersFollowPixels(carried, g, kColumns, kRows);
        carried.RestoreOrientationLabels();
        ExpectLettersFollowPixels(carried, image, kColumns, kRows);
    }
}

TEST_F(OverlayTextTest, UnknownOrientationShowsNoLetters) {
    Text(data, 0x0020, 0x0037, "1\\0\\0\\0\\1\\0");
    ASSERT_TRUE(BuildAnnotationTexts(data));
    CTextManager texts;
    texts.SetTextsFromDataset(&data);
    for (const char* state : {"LLRB", "IIII", "", "LTR"}) {
        texts.SyncOrientationLabels(state);
        for (int slot = CTextManager::SLOT_LABEL_LEFT; slot <= CTextManager::SLOT_LABEL_BOTTOM; ++slot)
            EXPECT_STREQ(texts.GetText(slot), "") << state;
    }
    texts.SyncOrientationLabels(nullptr);
    texts.RestoreOrientationLabels();
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_LABEL_LEFT), "[R]");

    // A dataset read again without orientation loses the letters of the file before.
    data.DeleteElt(0x0020, 0x0037);
    ASSERT_TRUE(BuildAnnotationTexts(data));
    EXPECT_STREQ(data.m_labelLeft, "");
}

TEST_F(OverlayTextTest, DumpHidesThePatientName) {
    FillCtSlice(data);
    CString shown, hidden;
    ASSERT_TRUE(DumpElementsText(data, shown, false));
    ASSERT_TRUE(DumpElementsText(data, hidden, true));
    EXPECT_EQ(shown, data.DumpElts());
    EXPECT_NE(shown.Find("[DOE^JOHN]"), -1);
    EXPECT_EQ(hidden.Find("DOE"), -1);
    EXPECT_NE(hidden.Find("(0010,0010)"), -1);
    EXPECT_NE(hidden.Find("[********]\r\n"), -1);
    EXPECT_NE(hidden.Find("[P123]"), -1);
    EXPECT_EQ(std::count(hidden.view().begin(), hidden.view().end(), '\n'),
              std::count(shown.view().begin(), shown.view().end(), '\n'));
}

// The header reader and the load entry both build the texts.
TEST_F(OverlayTextTest, ReadersBuildTheTexts) {
    DicomBytes body;
    body.Text(0x0008, 0x0060, "CS", "MR");
    body.Text(0x0018, 0x0081, "DS", "12.3");
    body.Text(0x0020, 0x0013, "IS", "5");
    body.Image(2, 2, 8, 1, std::string(4, '\x10'));
    const std::string file = DicomBytes::Part10(body.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE));
    dir.Write("img.dcm.std", file);
    dir.Write("img.dcm", file);

    DcmData* header = nullptr;
    cFMM open;
    ASSERT_TRUE(LoadDicomFile("img.dcm.std", header, &open, nullptr, nullptr));
    EXPECT_STREQ(header->m_annotationTexts.m_patientName, "DOE^JOHN");
    EXPECT_STREQ(header->m_annotationTexts.m_acquisitionLine1, "Echo 12.3ms");
    EXPECT_EQ(header->m_annotationTexts.m_reducedFileAlert, Lang("MsgDcmData_Alerte_Taille_Img_STD"));
    delete header;

    DcmData* loaded = nullptr;
    ASSERT_NE(LoadDicomImage("img.dcm", &loaded, 1, nullptr, nullptr, 0), nullptr);
    EXPECT_STREQ(loaded->m_annotationTexts.m_imageLine, "Im 5 ");
    EXPECT_STREQ(loaded->m_annotationTexts.m_reducedFileAlert, "");
    // The viewer marks every load as a possible companion: only the name tells a reduced file.
    ASSERT_NE(LoadDicomImage("img.dcm", &loaded, 1, nullptr, nullptr, 1), nullptr);
    EXPECT_STREQ(loaded->m_annotationTexts.m_reducedFileAlert, "");
    ASSERT_NE(LoadDicomImage("img.dcm.std", &loaded, 1, nullptr, nullptr, 1), nullptr);
    EXPECT_EQ(loaded->m_annotationTexts.m_reducedFileAlert, Lang("MsgDcmData_Alerte_Taille_Img_STD"));
    delete loaded;
}

// Drawing with the platform's fonts: a 32-bit top-down picture selected into a memory DC.
class TextCanvas {
public:
    TextCanvas(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_bitmap =
            CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        EXPECT_TRUE(m_bitmap && m_bits);
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        m_old = SelectObject(dc, m_bitmap);
    }
    ~TextCanvas() {
        SelectObject(dc, m_old);
        dc.DeleteDC();
        DeleteObject(m_bitmap);
    }
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    COLORREF At(int x, int y) const {
        const uint32_t p = m_bits[static_cast<std::size_t>(y) * m_width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(COLORREF c, const CRect& area) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += At(x, y) == c;
        return n;
    }
    // Kept as <build>/tests/pixels/overlay_renders/<name>.png for a person to look at.
    void Save(const std::string& name) const {
        char exe[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
        const std::filesystem::path folder = std::filesystem::path(exe).parent_path() / "overlay_renders";
        std::filesystem::create_directories(folder);
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), m_width, -m_height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        Gdiplus::GpBitmap* image = nullptr;
        ASSERT_EQ(Gdiplus::DllExports::GdipCreateBitmapFromGdiDib(&info, m_bits, &image), Gdiplus::Ok);
        static constexpr CLSID kPng = {
            0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        const std::wstring path = (folder / (name + ".png")).wstring();
        EXPECT_EQ(Gdiplus::DllExports::GdipSaveImageToFile(image, path.c_str(), &kPng, nullptr), Gdiplus::Ok);
        Gdiplus::DllExports::GdipDisposeImage(image);
    }

    CDC dc;

private:
    int m_width, m_height;
    uint32_t* m_bits = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// Every text of the dataset shown in a 512-pixel view, with the canvas's fonts.
void ShowAllOn512(CTextManager& texts, TextCanvas& canvas, DcmData& data) {
    texts.CreateFonts(&canvas.dc);
    texts.SetTextsFromDataset(&data);
    texts.ShowAllTexts();
    texts.SetViewRect(CRect(0, 0, 512, 512));
}

TEST(OverlayTextDrawing, TextsAreDrawnOverTheirShadowOnePixelRightAndDown) {
    // Over white, the pixel one right and one down of every letter pixel is lettered or dark (the shadow);
    // on the letters' left and top the white of the image still meets them: a shadow, not a ring.
    TextCanvas canvas(200, 60);
    canvas.dc.FillSolidRect(0, 0, 200, 60, RGB(255, 255, 255));
    CTextManager texts;
    texts.CreateFonts(&canvas.dc);
    texts.SetViewRect(CRect(0, 0, 200, 60));
    // The letters' colour, RGB(255, 192, 0), and its smoothed edges.
    const auto inked = [&](int x, int y) {
        const COLORREF c = canvas.At(x, y);
        return GetRValue(c) > 200 && GetGValue(c) > 120 && GetBValue(c) < 100;
    };
    CFont* font = texts.GetFont(CTextManager::kLargestSizeIndex);
    ASSERT_NE(font, nullptr);
    CFont* old = canvas.dc.SelectObject(font);
    canvas.dc.SetBkMode(TRANSPARENT);
    texts.DrawTextAt("HIM 120", 1, 1, &canvas.dc);
    canvas.dc.SelectObject(old);
    canvas.Save("shadow_over_white");
    int letters = 0, whiteBelowRight = 0, whiteLeftOrAbove = 0;
    for (int y = 1; y < 59; ++y)
        for (int x = 1; x < 199; ++x) {
            if (!inked(x, y))
                continue;
            ++letters;
            whiteBelowRight += canvas.At(x + 1, y + 1) == RGB(255, 255, 255);
            whiteLeftOrAbove += canvas.At(x - 1, y) == RGB(255, 255, 255);
            whiteLeftOrAbove += canvas.At(x, y - 1) == RGB(255, 255, 255);
        }
    EXPECT_GT(letters, 30);
    EXPECT_EQ(whiteBelowRight, 0);
    EXPECT_GT(whiteLeftOrAbove, 10);
}

TEST(OverlayTextFonts, EighteenArialNarrowSizes) {
    TextCanvas canvas(8, 8);
    CTextManager texts;
    EXPECT_EQ(texts.GetCurrentFont(), nullptr);
    texts.CreateFonts(&canvas.dc);
    const int dpi = canvas.dc.GetDeviceCaps(LOGPIXELSY);
    for (int i = 0; i < CTextManager::kFontCount; ++i) {
        ASSERT_NE(texts.GetFont(i), nullptr) << i;
        LOGFONT font = {};
        ASSERT_EQ(texts.GetFont(i)->GetLogFont(&font), static_cast<int>(sizeof font));
        EXPECT_EQ(font.lfHeight, MulDiv(i, dpi, 100)) << i;
        EXPECT_STREQ(font.lfFaceName, "Arial Narrow");
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
        EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
        EXPECT_EQ(font.lfPitchAndFamily, FF_SWISS);
    }
    EXPECT_EQ(texts.GetCurrentFont(), texts.GetFont(17));

    struct Case {
        int width;
        int size;
    };
    const Case sizes[] = {{0, 12},    {383, 12},  {384, 14},  {911, 16},  {912, 28},  {1211, 28},
                          {1599, 36}, {1999, 40}, {2599, 60}, {3249, 70}, {3250, 80}, {100000, 80}};
    for (const Case& c : sizes)
        EXPECT_EQ(FontSizeForWidth(c.width), c.size) << c.width;
    const auto print = texts.CreateFontForWidth(&canvas.dc, 100, 1100);
    ASSERT_NE(print, nullptr);
    LOGFONT font = {};
    print->GetLogFont(&font);
    EXPECT_EQ(font.lfHeight, MulDiv(28, dpi, 100));
    EXPECT_STREQ(font.lfFaceName, "MS sans Serif");
    EXPECT_EQ(texts.CreateFontForWidth(nullptr, 0, 100), nullptr);
}

TEST(OverlayTextFonts, BurnFontBySize) {
    TextCanvas canvas(8, 8);
    const int dpi = canvas.dc.GetDeviceCaps(LOGPIXELSY);
    struct Case {
        int width;
        int height;
        int denominator;
    };
    const Case cases[] = {
        {512, 4000, 75}, {4000, 600, 50}, {1100, 1256, 40}, {2001, 3000, 30}, {2002, 2002, 20}};
    for (const Case& c : cases) {
        ASSERT_TRUE(CreateBurnFont(c.width, c.height, &canvas.dc));
        LOGFONT font = {};
        ASSERT_NE(GetBurnFont(), nullptr);
        GetBurnFont()->GetLogFont(&font);
        EXPECT_EQ(font.lfHeight, -MulDiv(10, dpi, c.denominator)) << c.width << "x" << c.height;
        EXPECT_STREQ(font.lfFaceName, "Arial");
        EXPECT_EQ(font.lfWeight, FW_THIN);
    }
    EXPECT_FALSE(CreateBurnFont(100, 100, nullptr));
}

TEST_F(OverlayTextTest, DrawFitsTheFontAndRestoresTheDc) {
    FillCtSlice(data);
    ASSERT_TRUE(BuildAnnotationTexts(data));
    TextCanvas canvas(512, 512);
    CTextManager texts;
    ShowAllOn512(texts, canvas, data);

    CFont* before = CFont::FromHandle(static_cast<HFONT>(GetCurrentObject(canvas.dc, OBJ_FONT)));
    const HGDIOBJ beforeFont = before ? before->m_hObject : nullptr;
    texts.Draw(1, &canvas.dc, 2);
    EXPECT_EQ(texts.GetSizeIndex(), 17); // every text fits half of a 512-pixel view at the largest size
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_FONT), beforeFont);
    EXPECT_EQ(canvas.dc.GetBkMode(), OPAQUE);
    // Texts in their colour in the top-left corner, their shadows beside them, nothing in the middle.
    EXPECT_GT(canvas.Count(RGB(255, 192, 0), CRect(0, 0, 150, 100)), 20);
    EXPECT_GT(canvas.Count(RGB(255, 0, 0), CRect(0, 400, 200, 512)), 5); // the lossy alert
    EXPECT_EQ(canvas.Count(RGB(255, 192, 0), CRect(150, 150, 350, 240)), 0);
    canvas.Save("ct_slice_level1");

    // Too narrow for a long text at any size: the fit ends at size 1.
    texts.SetText(2, std::string(60, 'W').c_str());
    texts.SetViewRect(CRect(0, 0, 200, 512));
    texts.Draw(1, &canvas.dc, 2);
    EXPECT_EQ(texts.GetSizeIndex(), 1);

    // No font: nothing drawn.
    CTextManager bare;
    bare.SetTextsFromDataset(&data);
    bare.ShowAllTexts();
    bare.SetViewRect(CRect(0, 0, 512, 512));
    TextCanvas empty(512, 512);
    bare.Draw(1, &empty.dc, 1);
    EXPECT_EQ(empty.Count(RGB(0, 0, 0), CRect(0, 0, 512, 512)), 512 * 512);
}

// Levels 2 to 4 drawn through Draw on a DC: which corners of the view receive text, with the window values
// drawn on request or by their flag; DrawWindowLevel draws the window texts alone; cleared slots draw
// nothing.
TEST_F(OverlayTextTest, LevelsTwoToFourDrawTheirCornersOnly) {
    FillCtSlice(data);
    ASSERT_TRUE(BuildAnnotationTexts(data));
    struct Corners {
        bool topLeft, topRight, bottomRight;
    };
    const struct {
        int level, windowValues;
        Corners expected;
    } cases[] = {
        {2, 2, {true, true, false}}, {2, 1, {true, true, true}},   {3, 2, {true, false, false}},
        {3, 1, {true, false, true}}, {4, 2, {false, true, false}}, {4, 1, {false, true, true}},
    };
    const COLORREF ink = RGB(255, 192, 0);
    const CRect topLeft(0, 0, 200, 60), topRight(312, 0, 512, 60), bottomRight(312, 452, 512, 512);
    const CRect bottomLeft(0, 400, 200, 512), middle(150, 150, 350, 350);
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " window values " + std::to_string(c.windowValues));
        TextCanvas canvas(512, 512);
        CTextManager texts;
        ShowAllOn512(texts, canvas, data);
        texts.Draw(c.level, &canvas.dc, c.windowValues);
        EXPECT_EQ(canvas.Count(ink, topLeft) > 0, c.expected.topLeft);
        EXPECT_EQ(canvas.Count(ink, topRight) > 0, c.expected.topRight);
        EXPECT_EQ(canvas.Count(ink, bottomRight) > 0, c.expected.bottomRight);
        EXPECT_EQ(canvas.Count(ink, bottomLeft), 0);
        EXPECT_EQ(canvas.Count(RGB(255, 0, 0), CRect(0, 0, 512, 512)), 0); // alerts belong to level 1
        EXPECT_EQ(canvas.Count(ink, middle), 0);
        canvas.Save("ct_slice_level" + std::to_string(c.level) + "_window" + std::to_string(c.windowValues));
    }

    // DrawWindowLevel draws what level 0 draws with the window values asked for: the two window texts,
    // whatever their flags, and nothing else.
    TextCanvas level0(512, 512), canvas(512, 512);
    CTextManager texts;
    ShowAllOn512(texts, canvas, data);
    texts.HideText(CTextManager::SLOT_WINDOW_CENTRE);
    texts.Draw(0, &level0.dc, 1);
    texts.DrawWindowLevel(&canvas.dc);
    EXPECT_GT(canvas.Count(ink, bottomRight), 0);
    EXPECT_EQ(canvas.Count(ink, bottomRight), level0.Count(ink, bottomRight));
    EXPECT_EQ(canvas.Count(RGB(0, 0, 0), bottomRight), level0.Count(RGB(0, 0, 0), bottomRight));
    EXPECT_EQ(canvas.Count(ink, CRect(0, 0, 512, 452)), 0);
    EXPECT_EQ(canvas.dc.GetBkMode(), OPAQUE);

    TextCanvas cleared(512, 512);
    texts.ClearTexts();
    for (int level = 0; level <= 4; ++level)
        texts.Draw(level, &cleared.dc, 1);
    EXPECT_EQ(cleared.Count(RGB(0, 0, 0), CRect(0, 0, 512, 512)), 512 * 512);
    // A frame line set after the clearing is built on the new line, not on the one saved before.
    texts.SetText(CTextManager::SLOT_FRAME, "Run 2");
    texts.SetFrameText(3);
    texts.ClearTexts();
    texts.SetText(CTextManager::SLOT_FRAME, "Run 5");
    texts.SetFrameText(4);
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_FRAME), "Run 5 Frame : 4");
}

TEST_F(OverlayTextTest, BurnKeepsTheBottomTextsOfAWidePicture) {
    FillCtSlice(data);
    ASSERT_TRUE(BuildAnnotationTexts(data));
    TextCanvas screen(8, 8); // a 32-bit DC for the compatible bitmap
    constexpr int kWidth = 400, kHeight = 120;
    std::vector<BYTE> pixels(kWidth * kHeight * 2, 0x40);
    const std::vector<BYTE> original = pixels;

    EXPECT_EQ(BurnAnnotations(data, nullptr, 2, kWidth, kHeight, 2, pixels.data(), pixels.size(), nullptr, 40,
                              400, 0),
              1);
    EXPECT_EQ(BurnAnnotations(data, &screen.dc, 0, kWidth, kHeight, 2, pixels.data(), pixels.size(), nullptr,
                              40, 400, 0),
              1);
    EXPECT_EQ(pixels, original);
    EXPECT_EQ(BurnAnnotations(data, &screen.dc, 2, kWidth, kHeight, 2, pixels.data(), pixels.size() - 1,
                              nullptr, 40, 400, 0),
              0);
    EXPECT_EQ(BurnAnnotations(data, &screen.dc, 2, kWidth, kHeight, 5, pixels.data(), pixels.size(), nullptr,
                              40, 400, 0),
              0);
    EXPECT_EQ(BurnAnnotations(data, &screen.dc, 2, -kWidth, kHeight, 2, pixels.data(), pixels.size(), nullptr,
                              40, 400, 0),
              0);
    EXPECT_EQ(pixels, original);

    ASSERT_EQ(BurnAnnotations(data, &screen.dc, 2, kWidth, kHeight, 2, pixels.data(), pixels.size(), nullptr,
                              40, 400, 0),
              1);
    EXPECT_EQ(GetBurnFont(), nullptr); // deleted after the burn
    // Rows are bottom first: the window texts at the bottom right of the picture are in the first rows.
    int bright = 0, shadow = 0, bottomRight = 0;
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column) {
            const BYTE* p = &pixels[(static_cast<std::size_t>(row) * kWidth + column) * 2];
            EXPECT_EQ(p[0], p[1]); // every byte of a pixel alike
            bright += p[0] > 128;
            shadow += p[0] == 0;
            bottomRight += p[0] > 128 && row < 40 && column > kWidth - 80;
        }
    EXPECT_GT(bright, 100);
    EXPECT_GT(shadow, 20);
    EXPECT_GT(bottomRight, 10);
}

} // namespace
