// The measurement readout: the three label texts for each annotation type, a repeated value left alone,
// and nothing at all while the labels have no windows (as in the viewer, which never makes them).
#include <string>

#include "CDensityAndSurfDrawer.h"
#include "tests/support/ui_test_support.h"

namespace {

std::string TextOf(const CLabel& label) {
    CString text;
    label.GetWindowText(text);
    return text.GetString();
}

class Readout : public ::testing::Test {
protected:
    void SetUp() override {
        const LPCSTR cls = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ASSERT_TRUE(
            m_parent.CreateEx(0, cls, "readout", WS_POPUP | WS_VISIBLE, 0, 0, 400, 90, nullptr, nullptr));
    }
    void TearDown() override {
        m_parent.DestroyWindow();
        uitest::PumpPending();
    }
    void MakeLabels(CDensityAndSurfDrawer& readout) {
        ASSERT_TRUE(
            readout.GetKindLabel().Create("", WS_CHILD | WS_VISIBLE, CRect(4, 4, 396, 28), &m_parent, 1));
        ASSERT_TRUE(
            readout.GetDensityLabel().Create("", WS_CHILD | WS_VISIBLE, CRect(4, 32, 396, 56), &m_parent, 2));
        ASSERT_TRUE(
            readout.GetValueLabel().Create("", WS_CHILD | WS_VISIBLE, CRect(4, 60, 396, 84), &m_parent, 3));
    }
    CWnd m_parent;
};

struct SurfaceCase {
    int type;
    double value;
    const char* kind;
    const char* text;
};

TEST_F(Readout, ShowsKindAndLengthOrAreaByType) {
    CDensityAndSurfDrawer readout;
    MakeLabels(readout);
    const SurfaceCase cases[] = {
        {1, 12.5, "Annotation ligne", "Distance :12.500 mm"},
        {2, 40.25, "Annotation Rectangle", "Surface  :40.250 mm\xB2"},
        {3, 3.14159, "Annotation Ellipse", "Surface  :3.142 mm\xB2"},
        {5, 7.0, "Annotation Main Libre", "Surface  :7.000 mm\xB2"},
        {4, 9.0, "", ""},
        {0, 0.0, "", ""},
    };
    for (const SurfaceCase& c : cases) {
        readout.GetDensityLabel().SetText("kept?");
        readout.ShowSurface(c.type, c.value);
        EXPECT_EQ(TextOf(readout.GetKindLabel()), c.kind) << c.type;
        EXPECT_EQ(TextOf(readout.GetValueLabel()), c.text) << c.type;
        // Only an unknown type touches the density.
        EXPECT_EQ(TextOf(readout.GetDensityLabel()), *c.kind ? "kept?" : "") << c.type;
    }
}

TEST_F(Readout, ShowsMeanDensityAndClearsOnOtherTypes) {
    CDensityAndSurfDrawer readout;
    MakeLabels(readout);
    for (int type : {1, 2, 3, 5, 6}) {
        readout.ShowDensity(type, 10.0 + type);
        EXPECT_EQ(TextOf(readout.GetDensityLabel()),
                  "Densit\xE9 moyenne:" + std::to_string(10 + type) + ".000 HU");
    }
    readout.ShowSurface(1, 2.0);
    readout.ShowDensity(0, -3.5);
    EXPECT_EQ(TextOf(readout.GetKindLabel()), "");
    EXPECT_EQ(TextOf(readout.GetDensityLabel()), "");
    EXPECT_EQ(TextOf(readout.GetValueLabel()), "");
}

TEST_F(Readout, RepeatedValuesAreNotWrittenAgain) {
    CDensityAndSurfDrawer readout;
    MakeLabels(readout);
    readout.ShowDensity(2, 55.5);
    readout.GetDensityLabel().SetText("changed by hand");
    readout.ShowDensity(2, 55.5);
    EXPECT_EQ(TextOf(readout.GetDensityLabel()), "changed by hand");
    // A readout elsewhere in the process shares the last values.
    CDensityAndSurfDrawer other;
    MakeLabels(other);
    other.ShowDensity(2, 55.5);
    EXPECT_EQ(TextOf(other.GetDensityLabel()), "");

    readout.ShowSurface(3, 8.0);
    readout.GetValueLabel().SetText("changed by hand");
    readout.ShowSurface(3, 8.0);
    EXPECT_EQ(TextOf(readout.GetValueLabel()), "changed by hand");
    // An empty kind label is filled again even for the same value.
    readout.GetKindLabel().SetText("");
    readout.ShowSurface(3, 8.0);
    EXPECT_EQ(TextOf(readout.GetKindLabel()), "Annotation Ellipse");
    readout.ShowDensity(2, 61.0);
    readout.ShowSurface(2, 20.0);
    uitest::PumpPending();
    // Each label by itself: a static paints its own surface.
    uitest::GrabToPng(readout.GetKindLabel().m_hWnd, "readout_kind");
    uitest::GrabToPng(readout.GetValueLabel().m_hWnd, "readout_value");
}

TEST_F(Readout, WithoutLabelWindowsNothingHappens) {
    CDensityAndSurfDrawer readout;
    readout.ShowDensity(1, 123.0);
    readout.ShowSurface(1, 4.0);
    EXPECT_EQ(readout.GetKindLabel().m_hWnd, nullptr);
    // The values were not taken as the last ones shown: a readout with windows shows them.
    CDensityAndSurfDrawer shown;
    MakeLabels(shown);
    shown.ShowDensity(1, 123.0);
    shown.ShowSurface(1, 4.0);
    EXPECT_EQ(TextOf(shown.GetDensityLabel()), "Densit\xE9 moyenne:123.000 HU");
    EXPECT_EQ(TextOf(shown.GetValueLabel()), "Distance :4.000 mm");
}

} // namespace
