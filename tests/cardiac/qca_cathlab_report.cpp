// Prints, for each case of the catheterisation-laboratory tables (CathLabCases.h), the drawn truth and the
// analysis's reads per seed, how many seeds pass as the accuracy test judges them, how many had their
// figures within tolerance and how many a verdict withheld, and the errors' means and spreads; then a table
// of every case: those the accuracy test holds, those held here only, those still to mend, and those shown.
// For tuning the analysis.
//   qca_cathlab_report [case-name filter] [seeds] [--brief]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/cardiac/CathLabCases.h"

namespace {

using namespace cathlab;

std::string MeanAndSd(const Tally::Spread& s, const char* format) {
    if (s.n == 0)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, format, s.Mean(), s.Sd());
    return text;
}

// One case: its reads (unless brief), its counts; a row of the summary table.
std::string Report(const Case& c, int seedOverride, bool brief, const char* list, int& held) {
    const Phantom phantom(c.scene);
    const int used = seedOverride > 0 ? seedOverride : c.seeds;
    const Truth t = TruthOf(c, phantom);
    std::printf("%s (%s", c.name.c_str(), NoiseName(c.noise));
    if (c.noise == Noise::Fluoroscopy)
        std::printf(" CNR %.0f", c.cnr);
    if (c.noise == Noise::Fluoroscopy || c.noise == Noise::Cine)
        std::printf(", %.0f photons", c.scene.photons);
    std::printf(")\n  truth: minimum %.2f mm, reference %.2f mm, reduction %.1f %%, length %.1f mm",
                t.minimum, t.reference, t.reduction, t.length);
    if (c.scene.catheter)
        std::printf(", catheter %.1f mm, %.4f mm per pixel", t.catheter, t.millimetresPerPixel);
    std::printf("\n");
    if (!brief)
        std::printf(
            "  seed  minimum  reference  reduction  length  resolved     noisy  calibration  verdict\n");
    const Tally tally =
        RunCase(c, phantom, used, [&](int seed, const Truth&, const Read& r, const Verdict& v) {
            if (brief)
                return;
            if (r.points <= 0)
                std::printf("  %4d  no outline (%d)", seed, r.points);
            else {
                char resolved[32];
                std::snprintf(resolved, sizeof resolved, r.resolved ? "yes" : "no (> %.0f%%)", r.atLeast);
                std::printf("  %4d  %7.2f  %9.2f  %8.1f%%  %6.1f  %-12s %-5s", seed, r.minimum, r.reference,
                            r.reduction, r.length, resolved, r.noisy ? "yes" : "no");
            }
            if (c.scene.catheter)
                std::printf(" %.4f %s", r.calibration, CalibrationRight(r, t) ? "ok" : "off");
            else
                std::printf(" %11s", "-");
            std::printf("  %s%s\n", v.pass ? "pass" : "FAIL ", v.why.c_str());
        });
    const int required = Required(c.mustPass, c.seeds, used);
    const bool ok = CaseHolds(c, tally);
    held += ok;
    std::printf("  passes %d of %d (needs %d); figures right %d, verdict %d (too noisy %d)%s", tally.passed,
                used, required, tally.figuresRight, tally.verdicts, tally.noisy,
                VerdictsHold(c, tally) ? "" : "; a verdict hides right figures");
    if (c.scene.catheter)
        std::printf("; calibration right in %d of %d (needs %d)", tally.calibrated, used,
                    CalibrationRequired(used));
    const std::string minimum = MeanAndSd(tally.minimum, "%+.3f ± %.3f");
    const std::string reference = MeanAndSd(tally.reference, "%+.3f ± %.3f");
    const std::string reduction = MeanAndSd(tally.reduction, "%+.1f ± %.1f");
    const std::string length = MeanAndSd(tally.length, "%+.2f ± %.2f");
    std::printf(
        "\n  errors (mean ± sd): minimum %s mm, reference %s mm, reduction %s points, length %s mm\n\n",
        minimum.c_str(), reference.c_str(), reduction.c_str(), length.c_str());
    char row[512];
    std::snprintf(row, sizeof row,
                  "| %s | %s | %s | %.2f / %.2f / %.0f %% / %.1f | %d | %d | %d | %d | %s | %s | %s | %s |\n",
                  list, ok ? "ok" : "FAIL", c.name.c_str(), t.minimum, t.reference, t.reduction, t.length,
                  used, tally.figuresRight, tally.verdicts, tally.passed, minimum.c_str(), reference.c_str(),
                  reduction.c_str(), length.c_str());
    return row;
}

} // namespace

int main(int argc, char** argv) {
    std::string filter;
    int seedOverride = 0;
    bool brief = false;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--brief") == 0)
            brief = true;
        else if (positional++ == 0)
            filter = argv[i];
        else
            seedOverride = std::atoi(argv[i]);
    }
    std::string table =
        "| list | holds | case | truth: minimum / reference / reduction / length (mm) | seeds | "
        "figures right | verdict | passes | minimum error | reference error | "
        "reduction error | length error |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    struct List {
        const char* label;
        std::vector<Case> cases;
        int run = 0, held = 0;
    };
    List lists[] = {
        {"test", Cases()}, {"report", MoreCases()}, {"to mend", CasesToMend()}, {"shown", CasesShown()}};
    for (List& list : lists)
        for (const Case& c : list.cases)
            if (c.name.find(filter) != std::string::npos) {
                table += Report(c, seedOverride, brief, list.label, list.held);
                ++list.run;
            }
    for (const List& list : lists)
        std::printf("%s: %d of %d cases hold\n", list.label, list.held, list.run);
    std::printf(
        "(test: the accuracy test's cases; report: read right, held here only; to mend: not yet read "
        "right; shown: against a truth the analysis does not define its figures by)\n"
        "(figures right: within tolerance whatever the verdict; verdict: said too noisy or too narrow; "
        "errors: read minus truth over the reads that gave figures)\n\n%s",
        table.c_str());
    return 0;
}
