// The control module as a host sees it: loaded through the manifest, 1 to 20 controls in a window, members
// called through the generated wrapper, events recorded with the control that fired them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dicomlib/CAutoContrast.h"
#include "platform/com/objbase.h"
#include "platform/ui/winuser.h"
#include "platform/win32/paths.h"
#include "tests/control/MorvaneCtrlFixture.h"
#include "tests/support/BuildPath.h"
#include "tests/support/MorvaneTestHost.h"
#include "tests/support/ui_test_support.h"

namespace morvanetest {
namespace {

using MorvaneHost = MorvaneCtrlFixture;

TEST_F(MorvaneHost, TwentyControlsFromTheManifestEachWithItsIndex) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(MorvaneTestHost::kMaxControls));
    EXPECT_EQ(com::LoadedModuleCount(), 1);
    for (int i = 0; i < host.Count(); ++i) {
        EXPECT_EQ(host.At(i).GetIndexCurrent(), i);
        EXPECT_EQ(host.At(i).GetControlStat(), 1);
        EXPECT_STREQ(host.At(i).GetCurrentPath(), "NOPATH");
        EXPECT_EQ(::GetParent(host.At(i).m_hWnd), host.Window());
    }
    host.At(4).SetCurrentPath("Z:\\disc\\IMAGES\\IM1");
    EXPECT_STREQ(host.At(4).GetCurrentPath(), "Z:\\disc\\IMAGES\\IM1");
    EXPECT_STREQ(host.At(5).GetCurrentPath(), "NOPATH");
    // Dependent mode is one value for every control of the process.
    host.At(0).SetMultiMod(0);
    EXPECT_EQ(host.At(19).GetMultiMod(), 0);
    host.At(19).SetMultiMod(1);
    host.Destroy();
    EXPECT_EQ(host.TakeEvents().size(), 0u) << "nothing fires without focus, input or an image";
}

// The automatic window presets go with a control that goes: the next image without a window of its own asks
// the host for them again and shows its file's window.
TEST_F(MorvaneHost, AControlThatGoesTakesTheAutomaticPresetsWithIt) {
    const std::string ct = winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P1/ST1/SE1/IM1");
    CAutoContrast preset;
    preset.m_Enabled = 1;
    preset.m_TagGroup = 0x0008;
    preset.m_TagElement = 0x0060;
    std::snprintf(preset.m_Pattern, sizeof preset.m_Pattern, "CT");
    preset.m_Modality = "CT";
    preset.m_Value1 = 77;
    preset.m_Value2 = 777;
    CAutoContrastList presets{&preset};
    const auto askedAgain = [](const std::vector<EventRecord>& events) {
        for (const EventRecord& e : events)
            if (e.text == "SetAutoContrastListe")
                return true;
        return false;
    };
    for (const bool controlGoes : {false, true}) {
        SCOPED_TRACE(controlGoes ? "a control went" : "every control stays");
        MorvaneTestHost host;
        ASSERT_TRUE(host.Create(2));
        CMorvane_Wrapper& c = host.At(0);
        c.SetAutoContrastList(reinterpret_cast<LONGLONG>(&presets));
        if (controlGoes)
            host.DestroyControl(1);
        host.TakeEvents();
        ASSERT_EQ(c.BuildBitmapFromFile(ct.c_str(), TRUE, LONG(0), FALSE), 0);
        EXPECT_EQ(askedAgain(host.TakeEvents()), controlGoes);
        EXPECT_EQ(c.GetCurCenter() == 77 && c.GetCurWidth() == 777, !controlGoes);
    }
}

// Members whose whole work is a constant: the constant, no event, no change of state.
TEST_F(MorvaneHost, InertMembersAnswerTheirConstantsAndChangeNothing) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1));
    CMorvane_Wrapper& c = host.At(0);
    EXPECT_EQ(c.ReadImageUS("DOE^JOHN", "1.2.3", "Z:\\a.bmp", SHORT(0)), FALSE);
    EXPECT_EQ(c.PlayImageMultiframe(), TRUE);
    EXPECT_EQ(c.FixeControl(SHORT(1), SHORT(2)), TRUE);
    EXPECT_EQ(c.IsDcm(), TRUE);
    EXPECT_EQ(c.CurAnnType(), -1);
    EXPECT_EQ(c.CurAnnSurf(), -1.0);
    EXPECT_EQ(c.CurAnnDens(), -1.0);
    c.SetPathnameImageDcm("a", "b", LONGLONG(0));
    c.WriteAnnotInFile("Z:\\x.ann");
    c.SetAnnotationLevel(TRUE, FALSE);
    c.UpdateAnnotParams(TRUE, LONGLONG(0), LONG(255), LONG(0), LONG(2));
    c.SetIsCircle(TRUE);
    c.DisableAllProjections(TRUE);
    c.ExportDCM2JPEG();
    c.AboutBox();
    c.InitAnnotVariable(2.5f);
    c.SetChangeContrastForNewImage(TRUE);
    EXPECT_STREQ(c.GetCurrentProjections(), "");
    EXPECT_EQ(c.IsImageLoaded(), FALSE);
    EXPECT_STREQ(c.GetCurrentPath(), "NOPATH");
    EXPECT_STREQ(c.GetUIDImage(), "");
    EXPECT_STREQ(c.GetModalityImage(), "");
    EXPECT_EQ(c.GetDcmData(), 0);
    EXPECT_EQ(c.GetSize(), 0);
    EXPECT_EQ(c.GetIndexDcmdataCour(), 0);
    EXPECT_EQ(c.GetCurWidth(), 0);
    EXPECT_EQ(c.GetInvers(), FALSE);
    EXPECT_EQ(c.GetHideShowText(), 1);
    EXPECT_EQ(c.AppliContrast(40, 400, 0, 1), TRUE);
    EXPECT_EQ(c.ContrastX(), 40);
    EXPECT_EQ(c.GetQCACaliber(), 0);
    EXPECT_EQ(c.SetLoupMamoStyle(), 0);
    EXPECT_EQ(host.TakeEvents().size(), 0u);
}

// Focus events name their control; a sink may call back into any control from inside them.
TEST_F(MorvaneHost, EventsNameTheirControlAndASinkMayCallBack) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(4));
    std::string seenInside;
    host.OnEvent(3, [&](const std::string& name) {
        if (name == "NewFocus")
            seenInside =
                std::string(host.At(3).GetCurrentPath()) + " " + std::to_string(host.At(0).GetIndexCurrent());
    });
    host.TakeEvents();
    ::SetFocus(host.At(0).m_hWnd);
    ::SetFocus(host.At(3).m_hWnd);
    uitest::PumpPending();
    const std::vector<EventRecord> events = host.TakeEvents();
    std::vector<std::string> rows;
    for (const EventRecord& e : events)
        rows.push_back(std::to_string(e.slot) + ": " + e.text);
    const std::vector<std::string> expected = {"0: NewFocus 0", "0: OnKillFocus 0", "3: NewFocus 3"};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(seenInside, "NOPATH 0");
}

} // namespace
} // namespace morvanetest
