// The sample disc's coronal localizer chosen through the series tree over recording controls: the viewer
// shows it as it shows any image and calls none of the control's reference-line members (reference lines
// are computed by a host that wants them; this viewer hands over none).
#include <set>
#include <string>

#include "tests/view/DiscTreeFixture.h"

namespace viewtest {
namespace {

class LocalizerRoad : public DiscTreeFixture {
protected:
    std::string ModulePath() const override { return RECORDING_MODULE; }
};

// The member a recorded call names: "index:Name(args)", "index:Name=value" or "index:Name?".
std::string MemberOf(const std::string& call) {
    const std::size_t from = call.find(':') + 1;
    return call.substr(from, call.find_first_of("(=?", from) - from);
}

TEST_F(LocalizerRoad, TheLocalizerIsShownAndNoReferenceLineIsHandedOver) {
    Grid(1);
    const DirSeriesRecord* localizer = LoadFolder("DICOM\\P3\\ST1\\SE3\\");
    ASSERT_NE(localizer, nullptr);
    const std::vector<std::string> calls = Take();
    CDicomView* viewport = m_view->GetViewport(0);
    ASSERT_NE(viewport->m_pDataset, nullptr);
    EXPECT_EQ(std::string(viewport->m_szPath), "..\\DICOM\\P3\\ST1\\SE3\\IM1");
    int shown = 0;
    for (const std::string& call : calls)
        shown += MemberOf(call) == "BuildBitmapFromDcmData" &&
                 call.find("\"..\\DICOM\\P3\\ST1\\SE3\\IM1\"") != std::string::npos;
    EXPECT_EQ(shown, 1) << "the localizer handed to viewport 0 once";
    const std::set<std::string> referenceLineMembers = {
        "SendProjections",       "SetClickedProjections", "GetCutLines",           "SetCurrentProjection",
        "UpdateClickedCutLines", "CurrentProjections",    "DisableAllProjections", "DrawAllProjection"};
    for (const std::string& call : calls)
        EXPECT_EQ(referenceLineMembers.count(MemberOf(call)), 0u) << call;
}

} // namespace
} // namespace viewtest
