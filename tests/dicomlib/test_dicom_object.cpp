/*
 * Tests that a DICOM object takes its identity from a dataset, and that a list of contrast presets
 * yields a display window for one. Fill and FillImage build the dataset in memory, so no file is
 * read, and each case changes only the texts it is about. SetFromDcmData then copies the fields
 * that IsComplete, IsSeries and IsCR judge, while FindAutoContrast compares the same dataset with
 * presets made by Preset. The tests share no state; each builds its own data and objects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dicomlib/CAutoContrast.h"
#include "dicomlib/CDicomObject.h"
#include "dicomlib/DcmData.h"

namespace {

struct Elt {
    WORD group, element;
    VRCode vr;
    const char* text; // null: left out
};

// Elements are made by hand with their VR, so the tests need no dictionary; the list is in tag order.
void Fill(DcmData& data, const std::vector<Elt>& elts) {
    for (const Elt& e : elts) {
        if (!e.text)
            continue;
        auto* elt = new IOD;
        elt->m_group = e.group;
        elt->m_element = e.element;
        elt->m_vr = e.vr;
        // A failed ASSERT returns from Fill alone, so the calling test goes on with the elements
        // appended up to then.
        ASSERT_TRUE(elt->SetValue(e.text)) << e.text;
        data.AppendElt(elt);
    }
}

// A CT head image; each text may be replaced for one case.
void FillImage(DcmData& data, const char* modality = "CT", const char* patient = "DOE^JANE",
               const char* bodyPart = "HEAD NECK") {
    // A null modality, patient or body part passes through to Fill, which leaves that element out;
    // an empty text still makes an element without content.
    Fill(data, {{0x0008, 0x0060, VR_CS, modality},
                {0x0010, 0x0010, VR_PN, patient},
                {0x0018, 0x0015, VR_CS, bodyPart},
                {0x0020, 0x000D, VR_UI, "1.2.3"},
                {0x0020, 0x000E, VR_UI, "1.2.3.4"}});
    // The instance UID and the path are members of the dataset, not elements of the list, so they
    // are set directly.
    data.m_sopInstanceUID.Set("1.2.3.4.5");
    std::strcpy(data.m_filePath, "Z:\\disc\\IMG0001");
}

// Every preset looks at tag (0018,0015), the body part that FillImage writes. The second value is
// ten times the first, so one number in a case checks both outputs: 2 stands for 2 and 20.
CAutoContrast Preset(const char* modality, const char* pattern, int exact, int value1, int enabled = 1) {
    CAutoContrast p;
    p.m_TagGroup = 0x0018;
    p.m_TagElement = 0x0015;
    p.m_ExactMatch = exact;
    p.m_Enabled = enabled;
    p.m_Value1 = value1;
    p.m_Value2 = value1 * 10;
    // strncpy pads a short pattern with zeros but adds no terminator to one that fills the field.
    std::strncpy(p.m_Pattern, pattern, sizeof p.m_Pattern);
    p.m_Modality = modality;
    return p;
}

} // namespace

TEST(DicomObject, SetFromDcmDataTakesTheIdentity) {
    DcmData data;
    FillImage(data);
    CDicomObject object;
    object.SetFromDcmData(&data);
    EXPECT_STREQ(object.m_PatientName, "DOE^JANE");
    EXPECT_STREQ(object.m_StudyUID, "1.2.3");
    EXPECT_STREQ(object.m_SeriesUID, "1.2.3.4");
    EXPECT_STREQ(object.m_InstanceUID, "1.2.3.4.5");
    EXPECT_STREQ(object.m_Path, "Z:\\disc\\IMG0001");
    EXPECT_STREQ(object.m_Modality, "CT");
    EXPECT_TRUE(object.IsComplete(3));

    // A null dataset empties the object filled above. The name becomes empty rather than AnonymPt,
    // so even level 0 is incomplete.
    object.SetFromDcmData(nullptr);
    EXPECT_TRUE(object.m_PatientName.IsEmpty());
    EXPECT_TRUE(object.m_Path.IsEmpty());
    EXPECT_FALSE(object.IsComplete(0));
}

TEST(DicomObject, PatientWithoutANameIsAnonymPt) {
    const struct {
        const char* name;
        const char* patient; // null: no element
    } cases[] = {{"empty", ""}, {"absent", nullptr}, {"only padding", "  "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData data;
        FillImage(data, "CT", c.patient);
        CDicomObject object;
        object.SetFromDcmData(&data);
        EXPECT_STREQ(object.m_PatientName, "AnonymPt");
        // A missing name does not keep the other fields from being read.
        EXPECT_STREQ(object.m_StudyUID, "1.2.3");
    }
}

TEST(DicomObject, TextTagWrittenWithABinaryVrGivesNoText) {
    // A crafted file can give Patient Name the VR US: its value sits in a two-byte slot, not in a text.
    DcmData data;
    auto* elt = new IOD;
    elt->m_group = 0x0010;
    elt->m_element = 0x0010;
    elt->m_vr = VR_US;
    ASSERT_TRUE(elt->SetValueBytes("AB", 2));
    data.AppendElt(elt);
    CDicomObject object;
    object.SetFromDcmData(&data);
    EXPECT_STREQ(object.m_PatientName, "AnonymPt");
}

// Each level adds to the one below: 0 needs the patient, 1 the study, 2 the series, 3 both path
// and instance. Levels outside 0 to 3 are never complete, even with all fields set.
TEST(DicomObject, IsCompleteByLevel) {
    const struct {
        const char* patient;
        const char* study;
        const char* series;
        const char* path;
        const char* instance;
        bool levels[6]; // -1, 0, 1, 2, 3, 4
    } cases[] = {
        {"P", "S", "E", "F", "I", {false, true, true, true, true, false}},
        {"", "S", "E", "F", "I", {false, false, false, false, false, false}},
        {"P", "", "E", "F", "I", {false, true, false, false, false, false}},
        {"P", "S", "", "F", "I", {false, true, true, false, false, false}}, // path set, series missing
        {"P", "S", "E", "", "I", {false, true, true, true, false, false}},
        {"P", "S", "E", "F", "", {false, true, true, true, false, false}},
    };
    for (const auto& c : cases) {
        CDicomObject object;
        object.m_PatientName = c.patient;
        object.m_StudyUID = c.study;
        object.m_SeriesUID = c.series;
        object.m_Path = c.path;
        object.m_InstanceUID = c.instance;
        // Levels start at -1, so the index is shifted by one: level -1 reads levels[0] and level 4
        // reads levels[5].
        for (int level = -1; level <= 4; ++level)
            EXPECT_EQ(object.IsComplete(level), c.levels[level + 1])
                << "level " << level << " patient '" << c.patient << "' study '" << c.study << "' series '"
                << c.series << "' path '" << c.path << "' instance '" << c.instance << "'";
    }
}

TEST(DicomObject, SeriesAndModalityCompareIgnoringCase) {
    CDicomObject object;
    object.m_SeriesUID = "1.2.840.abc";
    EXPECT_TRUE(object.IsSeries("1.2.840.ABC"));
    // A leading part of the UID is not enough; the whole text has to agree.
    EXPECT_FALSE(object.IsSeries("1.2.840"));
    EXPECT_FALSE(object.IsSeries(nullptr));
    const struct {
        const char* modality;
        bool cr;
    } cases[] = {{"CR", true}, {"cr", true}, {"CT", false}, {"CR2", false}, {"", false}};
    for (const auto& c : cases) {
        object.m_Modality = c.modality;
        EXPECT_EQ(object.IsCR(), c.cr) << c.modality;
    }
}

TEST(AutoContrast, FirstMatchingPresetGivesTheWindow) {
    CAutoContrast longPattern = Preset("CT", "", 0, 9);
    std::memset(longPattern.m_Pattern, 'H', sizeof longPattern.m_Pattern); // no terminating zero
    // A preset matches when it is enabled, its modality occurs in the dataset's and its pattern
    // occurs in the body part, or equals it if exact. List order decides between several: for HEAD
    // NECK, CHEST fails and HEAD gives 2 before NECK could give 3.
    const struct {
        const char* name;
        std::vector<CAutoContrast> presets;
        const char* modality;
        const char* bodyPart;
        int value1; // 0: no match
    } cases[] = {
        {"contains", {Preset("CT", "HEAD", 0, 1)}, "CT", "HEAD NECK", 1},
        {"exact against a longer value", {Preset("CT", "HEAD", 1, 1)}, "CT", "HEAD NECK", 0},
        {"exact", {Preset("CT", "HEAD", 1, 1)}, "CT", "HEAD", 1},
        {"disabled", {Preset("CT", "HEAD", 0, 1, 0)}, "CT", "HEAD", 0},
        {"modality contains the preset's", {Preset("R", "HEAD", 0, 1)}, "CR", "HEAD", 1},
        {"other modality", {Preset("MR", "HEAD", 0, 1)}, "CT", "HEAD", 0},
        {"dataset without modality", {Preset("", "HEAD", 0, 1)}, nullptr, "HEAD", 0},
        {"tag absent", {Preset("CT", "", 0, 1)}, "CT", nullptr, 0},
        {"first match wins",
         {Preset("CT", "CHEST", 0, 1), Preset("CT", "HEAD", 0, 2), Preset("CT", "NECK", 0, 3)},
         "CT",
         "HEAD NECK",
         2},
        {"pattern filling its field", {longPattern}, "CT", "HEAD", 0},
        {"no preset", {}, "CT", "HEAD", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData data;
        FillImage(data, c.modality, "DOE^JANE", c.bodyPart);
        CAutoContrastList list;
        // The cases are const and the list holds pointers, so it points into this copy, which must
        // not grow or go away before the search is done.
        std::vector<CAutoContrast> presets = c.presets;
        for (CAutoContrast& p : presets)
            list.push_back(&p);
        // No case expects this number from a preset, so finding it afterwards proves that a failed
        // search left both outputs untouched.
        int value1 = -2453, value2 = -2453;
        EXPECT_EQ(FindAutoContrast(list, &data, &value1, &value2), c.value1 != 0);
        EXPECT_EQ(value1, c.value1 ? c.value1 : -2453);
        EXPECT_EQ(value2, c.value1 ? c.value1 * 10 : -2453);
    }
    // This preset would match a CT head, so the false result comes from the null dataset alone.
    CAutoContrast any = Preset("CT", "HEAD", 0, 1);
    CAutoContrastList list{&any};
    int value1 = 0, value2 = 0;
    EXPECT_FALSE(FindAutoContrast(list, nullptr, &value1, &value2));
}
