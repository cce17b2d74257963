// The loupe's settings per modality against the registry store of a temporary folder: what loads, what is
// selected and stored, what is written back, and the placement brought back onto the displays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dicomlib/CMyRegKey.h"
#include "tests/support/TempDir.h"
#include "tools/CLoupeSettings.h"

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own temporary folder
// and writes the keys it needs itself.
class LoupeSettingsTest : public ::testing::Test {
protected:
    // Runs before the test body, because Put, Get and LoadAll must all reach the relocated store
    // and not the machine's own.
    void SetUp() override { m_temp.RelocatePlatformFolders(); }

    // A null modality addresses the base key, which holds the "loup Modalities" list; a name
    // addresses that modality's own key. The ASSERT needs a void function and leaves only Put on
    // failure: the calling test records the failure and runs on.
    static void Put(const char* modality, const char* value, const char* text) {
        CMyRegKey reg;
        const std::string key =
            modality ? CLoupeSettings::ModalityKeyPath(modality) : CLoupeSettings::BaseKeyPath();
        ASSERT_TRUE(reg.SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), value, text)) << value;
    }
    // A value that is absent comes back as "(none)", so a failed comparison prints something
    // readable and no std::string is built from null.
    static std::string Get(const char* modality, const char* value) {
        CMyRegKey reg;
        const std::string key =
            modality ? CLoupeSettings::ModalityKeyPath(modality) : CLoupeSettings::BaseKeyPath();
        const auto text = reg.ReadValue(HKEY_LOCAL_MACHINE, key.c_str(), value);
        return text ? text.get() : "(none)";
    }
    // A complete key for the modality, with the values given (null: left out).
    static void PutEntry(const char* modality, const char* dimension, const char* zoom, const char* stored,
                         const char* quality) {
        // Null only skips the write. It does not remove a value that an earlier call put under the
        // same key.
        if (dimension)
            Put(modality, "loup dimension", dimension);
        if (zoom)
            Put(modality, "loup Zoom", zoom);
        if (stored)
            Put(modality, "loup Modality", stored);
        if (quality)
            Put(modality, "loup Quality", quality);
    }

    TempDir m_temp;
};

// Eleven fields with ten separators. Fields 7 to 10 are left, top, right and bottom, here 100,
// 120, 300 and 270.
constexpr const char* kPlacement = "44|0|1|-1|-1|-1|-1|100|120|300|270";

TEST_F(LoupeSettingsTest, LoadKeepsOnlyCompleteEntries) {
    struct Row {
        const char* what;
        const char* dimension;
        const char* zoom;
        const char* stored;
        const char* quality;
        // When false, the two expectations below are not checked and their zeros are only fillers.
        bool loaded;
        int quality_;
        float zoomValue;
    };
    // Several rows hold text that a looser parser would accept. 4294967396 is 2^32 + 100, which
    // wraps to the valid left edge 100 in 32 bits; "1e2" is 100 as a floating-point number. A bad
    // placement or zoom drops the entry, while a bad quality only becomes -1.
    const Row rows[] = {
        {"complete", kPlacement, "1.500000", "CT", "0", true, 0, 1.5f},
        {"no quality: -1", kPlacement, "2.000000", "CT", nullptr, true, -1, 2.0f},
        {"no zoom", kPlacement, nullptr, "CT", "1", false, 0, 0},
        {"no modality value", kPlacement, "1.0", nullptr, "1", false, 0, 0},
        {"nine separators", "44|0|1|-1|-1|-1|-1|100|120|300", "1.0", "CT", "1", false, 0, 0},
        {"eleven separators", "44|0|1|-1|-1|-1|-1|100|120|300|270|5", "1.0", "CT", "1", false, 0, 0},
        {"a field that is no number", "44|0|1|-1|-1|-1|-1|x|120|300|270", "1.0", "CT", "1", false, 0, 0},
        {"a field with more than its number", "44|0|1|-1|-1|-1|-1|1e2|120|300|270", "1.0", "CT", "1", false,
         0, 0},
        {"a field past int", "44|0|1|-1|-1|-1|-1|4294967396|120|300|270", "1.0", "CT", "1", false, 0, 0},
        {"a quality with more than its number: none", kPlacement, "1.0", "CT", "1e9", true, -1, 1.0f},
        {"zoom 0 refused", kPlacement, "0.000000", "CT", "1", false, 0, 0},
        {"negative zoom refused", kPlacement, "-2.0", "CT", "1", false, 0, 0},
        {"zoom no number", kPlacement, "big", "CT", "1", false, 0, 0},
        {"a zoom in hexadecimal is read in decimal: 0, refused", kPlacement, "0x10", "CT", "1", false, 0, 0},
        {"infinite zoom refused", kPlacement, "inf", "CT", "1", false, 0, 0},
        {"zoom below the slider's step refused", kPlacement, "1e-30", "CT", "1", false, 0, 0},
        {"the smallest step kept", kPlacement, "0.01", "CT", "1", true, 1, 0.01f},
    };
    int n = 0;
    for (const Row& r : rows) {
        // A new name per row keeps the rows apart in the shared store. The list is overwritten
        // with this name alone, so values left by earlier rows cannot fill in one that this row
        // leaves out.
        const std::string name = "M" + std::to_string(++n);
        Put(nullptr, "loup Modalities", name.c_str());
        PutEntry(name.c_str(), r.dimension, r.zoom, r.stored, r.quality);
        CLoupeSettings settings;
        // True is expected for the refused rows too: dropping an incomplete entry does not count
        // as a failed load.
        EXPECT_TRUE(settings.LoadAll());
        // Must stop the test on a mismatch, since the code below indexes entry 0.
        ASSERT_EQ(settings.GetEntries().size(), r.loaded ? 1u : 0u) << r.what;
        if (!r.loaded)
            continue;
        const _LoupeSetting& e = settings.GetEntries()[0];
        EXPECT_STREQ(e.m_modality, r.stored) << r.what << ": the stored modality, not the list name";
        EXPECT_EQ(e.m_quality, r.quality_) << r.what;
        EXPECT_FLOAT_EQ(e.m_zoom, r.zoomValue) << r.what;
        // The extra parentheses keep the preprocessor from splitting the braced list into macro
        // arguments at its commas.
        EXPECT_EQ(e.m_placement, (_LoupeSetting::Placement{44, 0, 1, -1, -1, -1, -1, 100, 120, 300, 270}));
    }
}

// The incomplete MR entry is skipped without losing CT, and a modality that was not loaded cannot
// be selected.
TEST_F(LoupeSettingsTest, ListNamingTwoWithOneCompleteLoadsOne) {
    Put(nullptr, "loup Modalities", "CT|MR");
    PutEntry("CT", kPlacement, "1.2", "CT", "1");
    PutEntry("MR", kPlacement, nullptr, "MR", "1");
    CLoupeSettings settings;
    settings.LoadAll();
    ASSERT_EQ(settings.GetEntries().size(), 1u);
    EXPECT_STREQ(settings.GetEntries()[0].m_modality, "CT");
    EXPECT_FALSE(settings.Select("MR"));
    EXPECT_TRUE(settings.Select("CT"));
    EXPECT_FLOAT_EQ(settings.GetZoom(), 1.2f);
}

TEST(LoupePlacement, OffScreenPositionsComeBackByOneDisplayWidth) {
    struct Row {
        int monitors;
        int left, right;
        int fixedLeft, fixedRight;
    };
    // With one display 1500 lies past 1280, so both edges drop by 1280 to 220 and 520; a left edge
    // of exactly 1280 stays. With two displays the limit is 2560, so 2600 becomes 1320. With
    // three, even 5000 is left alone.
    const Row rows[] = {
        {1, 1500, 1800, 220, 520},   {1, 1280, 1580, 1280, 1580}, {2, 1500, 1800, 1500, 1800},
        {2, 2600, 2900, 1320, 1620}, {3, 5000, 5300, 5000, 5300},
    };
    for (const Row& r : rows) {
        _LoupeSetting::Placement p{44, 0, 1, -1, -1, -1, -1, r.left, 100, r.right, 400};
        CLoupeSettings::FixPlacement(p, 1280, r.monitors);
        EXPECT_EQ(p[7], r.fixedLeft) << r.monitors << " monitors, left " << r.left;
        EXPECT_EQ(p[9], r.fixedRight) << r.monitors << " monitors, left " << r.left;
        EXPECT_EQ(p[8], 100);
        EXPECT_EQ(p[10], 400);
    }
}

// Desktop (0, 0)-(1280, 1024): a stored normal position fits when it is a rectangle no larger than the
// desktop, at least 40 pixels each way and at least partly on it.
TEST(LoupePlacement, OnlyRectanglesTheDesktopCanShowFit) {
    struct Row {
        int left, top, right, bottom;
        bool fits;
    };
    // The INT32_MIN to INT32_MAX row has a width of 2^32 - 1, which does not fit in an int, so the
    // size check must not rely on 32-bit subtraction. A side of 40 passes and 39 fails, in either
    // direction.
    const Row rows[] = {
        {100, 120, 300, 270, true},
        {-150, -150, 20, 20, true},    // partly on the desktop, as a person may leave it
        {0, 0, 1280, 1024, true},      // the whole desktop
        {0, 0, 100000, 100000, false}, // the 4 GiB surface
        {0, 0, 1281, 100, false},      // wider than the desktop
        {300, 100, 100, 200, false},   // right of left
        {100, 200, 300, 200, false},   // no height
        {-5000, -5000, -4900, -4900, false},
        {1280, 0, 1380, 100, false}, // wholly beyond the right edge
        {INT32_MIN, 0, INT32_MAX, 10, false},
        {INT32_MAX - 10, 0, INT32_MAX, 10, false},
        {100, 100, 101, 101, false}, // a loupe of one pixel
        {100, 100, 102, 102, false},
        {100, 100, 140, 140, true}, // the smallest loupe
        {100, 100, 139, 400, false},
        {100, 100, 400, 139, false},
    };
    for (const Row& r : rows) {
        const _LoupeSetting::Placement p{44, 0, 1, -1, -1, -1, -1, r.left, r.top, r.right, r.bottom};
        EXPECT_EQ(CLoupeSettings::PlacementFits(p, RECT{0, 0, 1280, 1024}), r.fits)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(LoupeSettingsTest, SaveAppendsTheCurrentModalityAndWritesEveryEntry) {
    Put(nullptr, "loup Modalities", "MR");
    PutEntry("MR", kPlacement, "2.0", "MR", "1");
    CLoupeSettings settings;
    settings.LoadAll();
    ASSERT_TRUE(settings.Select("MR"));
    // Another modality's values become current without an entry: the save appends it.
    settings.Add("CT", 1.25f, 0, nullptr);
    ASSERT_TRUE(settings.Select("CT"));
    // Changes the current values after CT was added with 1.25. The 2.500000 read back below shows
    // that SaveAll carries them into CT's entry before writing.
    settings.SetZoom(2.5f);
    EXPECT_TRUE(settings.SaveAll(true));
    EXPECT_TRUE(settings.GetEntries().empty()) << "emptied after the write";
    // Loaded entries keep their place and the added one follows, which is why CT is entry 1 when
    // read back.
    EXPECT_EQ(Get(nullptr, "loup Modalities"), "MR|CT");
    EXPECT_EQ(Get("CT", "loup Zoom"), "2.500000");
    EXPECT_EQ(Get("CT", "loup Quality"), "0");
    EXPECT_EQ(Get("CT", "loup Modality"), "CT");
    EXPECT_EQ(Get("MR", "loup dimension"), kPlacement);
    // Read back as written.
    CLoupeSettings again;
    again.LoadAll();
    // CT was added with a null placement, yet it loads again. LoadAll drops entries without a full
    // placement, so the save must have written one for it.
    ASSERT_EQ(again.GetEntries().size(), 2u);
    EXPECT_FLOAT_EQ(again.GetEntries()[1].m_zoom, 2.5f);
}

TEST_F(LoupeSettingsTest, SelectionIsExactButStoringNeverAddsACaseTwin) {
    Put(nullptr, "loup Modalities", "X");
    // The key is named X while its stored modality is "mr"; selection goes by the stored modality.
    PutEntry("X", kPlacement, "2.0", "mr", "1");
    CLoupeSettings settings;
    settings.LoadAll();
    EXPECT_FALSE(settings.Select("MR"));
    ASSERT_TRUE(settings.Select("mr"));
    // The store now holds "MR": the current "mr" finds no exact entry, and a twin differing in case is not
    // added.
    Put("X", "loup Modality", "MR");
    // Loading again replaces the entries but leaves "mr" as the current modality, which sets up
    // the mismatch in case.
    settings.LoadAll();
    settings.SetZoom(1.75f);
    settings.StoreCurrent();
    ASSERT_EQ(settings.GetEntries().size(), 1u);
    EXPECT_STREQ(settings.GetEntries()[0].m_modality, "MR");
    // Still the loaded 2.0 and not 1.75: StoreCurrent neither adds "mr" nor writes its values into
    // the "MR" entry.
    EXPECT_FLOAT_EQ(settings.GetEntries()[0].m_zoom, 2.0f);
    EXPECT_EQ(settings.Add("MR", 1.0f, 1, nullptr), 0) << "an entry of that modality exists";
    EXPECT_EQ(settings.GetEntries().size(), 1u);
}

} // namespace
