// The schema and the report page: the profile's scale and markers, a run with no width refused instead of
// divided by, the page's PNG (1240 x 1754 at 150 dpi) with its numbers drawn, the study date read only
// when whole, and a report that cannot be saved where asked going to the temporary folder or reported.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaReport.h"
#include "tests/cardiac/AngioFrame.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// The analysis of a 3 mm vessel narrowed to 1.5 mm; `at` places the narrowing along it.
void Analyse(CQcaAnalysis& qca, double at = 20) {
    AngioVessel v;
    v.at = at;
    const AngioFrame f = MakeAngioFrame(v, 500, 500, 0.1, 0.1, 400, 6, 13);
    const std::vector<CPoint> clicks = CentrelineClicks(f, v, {1.0, 39.0});
    ASSERT_GT(qca.CalculateStenosisOnFrame(f.stored.data(), f.columns, f.rows, clicks.data(), 2, 0.1, 0.1),
              0);
}

bool Dark(const QcaSchema& s, int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(s.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(s.width, x1); ++x)
            if (s.grey[static_cast<std::size_t>(y) * s.width + x] < 128)
                return true;
    return false;
}

TEST(QcaReport, SchemaScalesTheProfileAndMarksMinimumAndReference) {
    CQcaAnalysis qca;
    Analyse(qca, 6); // the widest nodes first, the narrowing early
    int width = 1430, height = 380;
    ASSERT_EQ(qca.DrawShema(width, height), 1);
    const QcaSchema& s = qca.GetSchema();
    EXPECT_EQ(s.width, width + 2);
    EXPECT_EQ(s.height, height + 2);
    EXPECT_LE(width, 1430);
    EXPECT_LE(height, 380);
    // The first node is as wide as the widest: the profile starts at the top edge.
    EXPECT_TRUE(Dark(s, 0, 0, 4, 3));
    // The minimum line stands from the profile to the bottom, where the narrowing is.
    const QcaFigures& f = qca.GetFigures();
    ASSERT_GE(f.minimum, 0);
    const double length = qca.Distance(qca.GetNodes().front().centre, qca.GetNodes().back().centre);
    const int x = static_cast<int>(width / length *
                                   qca.Distance(qca.GetNodes().front().centre,
                                                qca.GetNodes()[static_cast<std::size_t>(f.minimum)].centre)) +
                  2;
    EXPECT_TRUE(Dark(s, x - 1, s.height - 3, x + 2, s.height));
    EXPECT_FALSE(Dark(s, s.width / 2 + 200, s.height - 3, s.width / 2 + 260, s.height));
}

TEST(QcaReport, SchemaOfARunWithoutWidthIsRefused) {
    // A flat frame has no edges: every node keeps its centre and has no width.
    std::vector<int16_t> flat(200 * 200, 800);
    const CPoint clicks[] = {CPoint(50, 100), CPoint(150, 100)};
    CQcaAnalysis qca;
    ASSERT_GT(qca.CalculateStenosisOnFrame(flat.data(), 200, 200, clicks, 2), -1);
    int width = 1430, height = 380;
    EXPECT_EQ(qca.DrawShema(width, height), 0);
    CQcaAnalysis empty;
    EXPECT_EQ(empty.DrawShema(width, height), 0);
}

TEST(QcaReport, StudyDateIsReadOnlyWhenWhole) {
    struct Row {
        const char* date;
        const char* shown;
    };
    for (const Row& r : {Row{"20240131", "31/01/2024"}, Row{"2024013", ""}, Row{"", ""}, Row{nullptr, ""}})
        EXPECT_EQ(QcaReportDate(r.date), r.shown) << (r.date ? r.date : "null");
}

uint32_t Word(const std::string& file, std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(file.data() + at);
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// Pixels of the value column of one of the four result lines that are not white.
int Inked(const QcaPicture& page, int line) {
    int n = 0;
    for (int y = 536 + 50 * line; y < 536 + 50 * line + 30; ++y)
        for (int x = 1036; x < 1239; ++x)
            n += page.pixels[static_cast<std::size_t>(y) * page.width + x] != 0xFFFFFFu;
    return n;
}

TEST(QcaReport, PageIsAnA4PngAt150DpiWithItsNumbersDrawn) {
    CQcaAnalysis qca;
    Analyse(qca);
    qca.SetCatheterSize(6);
    QcaPicture snapshot{2, 2, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000}};
    QcaPicture page;
    ASSERT_TRUE(DrawQcaReportPage(qca, &snapshot, page));
    ASSERT_EQ(page.width, 1240);
    ASSERT_EQ(page.height, 1754);
    for (int line = 0; line < 4; ++line)
        EXPECT_GT(Inked(page, line), 50) << line;
    // The orange rules and the snapshot, stretched into its square.
    EXPECT_EQ(page.pixels[421u * 1240 + 600], 0xED860Du);
    EXPECT_EQ(page.pixels[(839u + 100) * 1240 + 54 + 100], 0x000000u);
    EXPECT_EQ(page.pixels[(839u + 100) * 1240 + 54 + 600], 0xFFFFFFu);

    TempDir dir;
    std::string saved;
    ASSERT_EQ(GenererRapportQCA(qca, &snapshot, dir.path().c_str(), &saved), 1);
    EXPECT_EQ(saved, dir / "RPRQCA.PNG");
    std::ifstream in(saved, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(file.size(), 33u);
    EXPECT_EQ(file.compare(12, 4, "IHDR"), 0);
    EXPECT_EQ(Word(file, 16), 1240u);
    EXPECT_EQ(Word(file, 20), 1754u);
    const std::size_t phys = file.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    EXPECT_EQ(Word(file, phys + 4), 5906u); // 150 dots per inch
    EXPECT_EQ(Word(file, phys + 8), 5906u);
    // Kept beside the test program for a person to look at.
    std::ofstream(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qca_report.png",
                  std::ios::binary)
        << file;
}

TEST(QcaReport, AReportThatCannotBeSavedWhereAskedGoesToTheTemporaryFolderOrFails) {
    LogCapture log; // its folder made before the temporary folder moves
    CQcaAnalysis qca;
    Analyse(qca);
    TempDir disc, temporary;
    ASSERT_EQ(chmod(disc.path().c_str(), 0555), 0);
    const ScopedTemporaryFolder moved(temporary.path());
    std::string saved;
    EXPECT_EQ(GenererRapportQCA(qca, nullptr, disc.path().c_str(), &saved), 1);
    EXPECT_EQ(saved, temporary / "RPRQCA.PNG");
    ASSERT_EQ(chmod(temporary.path().c_str(), 0555), 0);
    saved.clear();
    EXPECT_EQ(GenererRapportQCA(qca, nullptr, disc.path().c_str(), &saved), 0);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(log.Contains("GenererRapportQCA: impossible d'enregistrer le rapport"));
    chmod(temporary.path().c_str(), 0755);
    chmod(disc.path().c_str(), 0755);
}

// A medium that fills up while the page is written (a file size limit stands in for it) leaves the earlier
// report whole, no part-written file beside it, and the failure said.
TEST(QcaReport, AReportCutShortLeavesTheEarlierOneWhole) {
    LogCapture log;
    CQcaAnalysis qca;
    Analyse(qca);
    TempDir disc, temporary;
    const ScopedTemporaryFolder moved(temporary.path());
    const std::string earlier = "the earlier report, whole";
    disc.Write("RPRQCA.PNG", earlier);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit full = before;
    full.rlim_cur = 16384;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    std::string saved;
    const int made = GenererRapportQCA(qca, nullptr, disc.path().c_str(), &saved);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(saved.empty());
    std::ifstream in(disc / "RPRQCA.PNG", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier);
    for (const TempDir* folder : {&disc, &temporary})
        for (const auto& entry : std::filesystem::directory_iterator(folder->path()))
            EXPECT_TRUE(entry.path().filename() == "RPRQCA.PNG" ||
                        entry.path().filename().string().rfind("RPRQCA", 0) != 0)
                << entry.path() << ": nothing left beside it";
    EXPECT_FALSE(std::filesystem::exists(temporary / "RPRQCA.PNG"));
    EXPECT_TRUE(log.Contains("SaveReportPage: le rapport " + (disc / "RPRQCA.PNG") +
                             " n'a pu etre ecrit, le fichier precedent est conserve"))
        << testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("GenererRapportQCA: impossible d'enregistrer le rapport"));
}

// The reduction is the narrowing's share of the reference diameter, not the minimum's.
TEST(QcaReport, DiameterReductionIsTheShareOfTheReferenceLost) {
    struct Row {
        float reference, minimum;
        double reduction;
    };
    for (const Row& r : {Row{3.0f, 1.5f, 50.0}, Row{3.0f, 1.0f, 66.667}, Row{4.0f, 1.0f, 75.0},
                         Row{2.0f, 2.0f, 0.0}, Row{0.0f, 1.0f, 0.0}}) {
        QcaResult result;
        result.reference = r.reference;
        result.minimum = r.minimum;
        EXPECT_NEAR(QcaDiameterReduction(result), r.reduction, 0.001) << r.reference << " " << r.minimum;
    }
}

} // namespace
