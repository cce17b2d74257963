// Prints, for each case of the catheterisation-laboratory tables (CathLabCases.h, CathLabDrawnCases.h), the
// drawn truth and the analysis's reads per seed, how many seeds pass as the accuracy test judges them, how
// many had their figures within tolerance and how many a verdict withheld, and the errors' means, spreads
// and worst; for a noisy case, the minimum's mean error against the same frames' without the photon noise,
// and the root mean square of its errors over the errors the analysis stated. Then a table of every case:
// those the accuracy test holds, those held here only, those still to mend, and those shown.
// For tuning the analysis.
//   qca_cathlab_report [case-name filter] [seeds] [--brief] [--shard k/n]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/cardiac/CathLabCases.h"
#include "tests/cardiac/CathLabDrawnCases.h"

namespace {

using namespace cathlab;

std::string MeanAndSd(const Tally::Spread& s, const char* format) {
    if (s.n == 0)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, format, s.Mean(), s.Sd());
    return text;
}

std::string Worst(const Tally::Spread& s, double worst, const char* format) {
    if (s.n == 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, worst);
    return text;
}

// The minimum under noise against the same frames without the photon noise, and the errors over the
// errors stated.
struct Bias {
    Tally::Spread noisy, free;
    // Over the stated error: the error against the truth, and against the same frame's read without the
    // photon noise (what the noise alone moved).
    double ratioSquares = 0, noiseRatioSquares = 0, statedSquares = 0;
    int ratios = 0, noiseRatios = 0;
    bool Counted() const { return free.n > 0; }
    double Shift() const { return noisy.Mean() - free.Mean(); }
    double Rms() const { return ratios > 0 ? std::sqrt(ratioSquares / ratios) : 0; }
    double NoiseRms() const { return noiseRatios > 0 ? std::sqrt(noiseRatioSquares / noiseRatios) : 0; }
    // The minimum's spread over the realisations against the root mean square of the errors stated.
    double SpreadRatio() const {
        return ratios > 1 && statedSquares > 0 ? noisy.Sd() / std::sqrt(statedSquares / ratios) : 0;
    }
};

// A noisy case's row of the minimum's table, with its errors over the errors stated and its spread over them.
struct BiasRow {
    std::string line;
    double rms = 0, spread = 0;
};

// One case: its reads (unless brief), its counts; a row of the summary table.
std::string Report(const Case& c, int seedOverride, bool brief, const char* list, int& held,
                   std::vector<BiasRow>& biases) {
    const int used = seedOverride > 0 ? seedOverride : c.seeds;
    std::printf("%s (%s", c.name.c_str(), NoiseName(c.noise));
    if (c.noise == Noise::Fluoroscopy && c.cnr > 0)
        std::printf(" CNR %.0f", c.cnr);
    if (!c.draw && (c.noise == Noise::Fluoroscopy || c.noise == Noise::Cine))
        std::printf(", %.0f photons", c.scene.photons);
    std::printf(")\n");
    if (!c.draw) {
        const Truth t = TruthOf(c, Phantom(c.scene));
        std::printf("  truth: minimum %.2f mm, reference %.2f mm, reduction %.1f %%, length %.1f mm",
                    t.minimum, t.reference, t.reduction, t.length);
        if (c.scene.catheter)
            std::printf(", catheter %.1f mm, %.4f mm per pixel", t.catheter, t.millimetresPerPixel);
        std::printf("\n");
    }
    if (!brief)
        std::printf(
            "  seed  minimum  reference  reduction  length  resolved     noisy  calibration  verdict\n");
    Bias bias;
    double quietMinimum = 0; // the seed's read without the photon noise, 0: none
    const Tally tally = RunCase(
        c, used,
        [&](int seed, const Case& k, const Phantom& phantom, const Truth& t, const Read& r,
            const Verdict& v) {
            quietMinimum = 0;
            if (r.points > 0 && r.resolved && k.scene.photons > 0) {
                const Read quiet = Analyse(k.scene, phantom.Draw(static_cast<uint32_t>(seed), false));
                if (quiet.points > 0 && quiet.resolved)
                    quietMinimum = quiet.minimum;
                bias.noisy.Add(r.minimum - t.minimum);
                if (quiet.points > 0 && quiet.resolved)
                    bias.free.Add(quiet.minimum - t.minimum);
                if (r.minimumError > 0) {
                    bias.statedSquares += r.minimumError * r.minimumError;
                    const double ratio = (r.minimum - t.minimum) / r.minimumError;
                    bias.ratioSquares += ratio * ratio;
                    ++bias.ratios;
                    if (quiet.points > 0 && quiet.resolved) {
                        const double moved = (r.minimum - quiet.minimum) / r.minimumError;
                        bias.noiseRatioSquares += moved * moved;
                        ++bias.noiseRatios;
                    }
                }
            }
            if (brief)
                return;
            if (c.draw) {
                std::string what;
                Realised(c, static_cast<uint32_t>(seed), &what);
                std::printf(
                    "  %4d  drawn: %s\n        truth: minimum %.2f, reference %.2f, reduction %.1f %%, "
                    "length %.1f\n",
                    seed, what.c_str(), t.minimum, t.reference, t.reduction, t.length);
            }
            if (r.points <= 0)
                std::printf("  %4d  no outline (%d)", seed, r.points);
            else {
                char resolved[32];
                std::snprintf(resolved, sizeof resolved, r.resolved ? "yes" : "no (> %.0f%%)", r.atLeast);
                std::printf("  %4d  %7.2f  %9.2f  %8.1f%%  %6.1f  %-12s %-5s", seed, r.minimum, r.reference,
                            r.reduction, r.length, resolved, r.noisy ? "yes" : "no");
            }
            if (k.scene.catheter)
                std::printf(" %.4f %s", r.calibration, CalibrationRight(r, t) ? "ok" : "off");
            else
                std::printf(" %11s", "-");
            std::printf("  %s%s  (stated %.3f", v.pass ? "pass" : "FAIL ", v.why.c_str(), r.minimumError);
            if (quietMinimum > 0)
                std::printf(", without the photon noise %.3f", quietMinimum);
            std::printf(")\n");
        });
    const int required = Required(c.mustPass, c.seeds, used);
    const bool ok = CaseHolds(c, tally);
    held += ok;
    std::printf("  passes %d of %d (needs %d); figures right %d, verdict %d (too noisy %d)%s", tally.passed,
                used, required, tally.figuresRight, tally.verdicts, tally.noisy,
                VerdictsHold(c, tally) ? "" : "; a verdict hides right figures");
    if (c.neverGrossUnsaid)
        std::printf("; grossly wrong unsaid %d, said too narrow above the limit %d", tally.grossUnsaid,
                    tally.falselyNarrow);
    if (!c.draw && c.scene.catheter)
        std::printf("; calibration right in %d of %d (needs %d)", tally.calibrated, used,
                    CalibrationRequired(used));
    const std::string minimum =
        MeanAndSd(tally.minimum, "%+.3f (%.3f)") + Worst(tally.minimum, tally.worstMinimum, " [%+.2f]");
    const std::string reference =
        MeanAndSd(tally.reference, "%+.3f (%.3f)") + Worst(tally.reference, tally.worstReference, " [%+.2f]");
    const std::string reduction =
        MeanAndSd(tally.reduction, "%+.1f (%.1f)") + Worst(tally.reduction, tally.worstReduction, " [%+.1f]");
    const std::string length =
        MeanAndSd(tally.length, "%+.2f (%.2f)") + Worst(tally.length, tally.worstLength, " [%+.2f]");
    std::printf(
        "\n  errors, mean (sd) [worst]: minimum %s mm, reference %s mm, reduction %s points, length %s mm\n",
        minimum.c_str(), reference.c_str(), reduction.c_str(), length.c_str());
    if (bias.Counted()) {
        char line[256];
        std::snprintf(
            line, sizeof line, "| %s | %+.3f (%d) | %+.3f (%d) | %+.3f | %.2f (%d) | %.2f (%d) | %.2f |\n",
            c.name.c_str(), bias.noisy.Mean(), bias.noisy.n, bias.free.Mean(), bias.free.n, bias.Shift(),
            bias.Rms(), bias.ratios, bias.NoiseRms(), bias.noiseRatios, bias.SpreadRatio());
        biases.push_back(BiasRow{line, bias.Rms(), bias.SpreadRatio()});
        std::printf(
            "  minimum under noise %+.3f mm, without the photon noise %+.3f mm: shift %+.3f mm; "
            "error / stated error, root mean square %.2f over %d (against the read without it %.2f)\n",
            bias.noisy.Mean(), bias.free.Mean(), bias.Shift(), bias.Rms(), bias.ratios, bias.NoiseRms());
    }
    std::printf("\n");
    char row[640];
    std::snprintf(row, sizeof row, "| %s | %s | %s | %d | %d | %d | %d | %s | %s | %s | %s |\n", list,
                  ok ? "ok" : "FAIL", c.name.c_str(), used, tally.figuresRight, tally.verdicts, tally.passed,
                  minimum.c_str(), reference.c_str(), reduction.c_str(), length.c_str());
    return row;
}

// The fixed cases to mend, then the drawn families.
std::vector<Case> WithDrawnToMend(std::vector<Case> cases) {
    for (Case& c : DrawnCasesToMend())
        cases.push_back(std::move(c));
    return cases;
}

} // namespace

int main(int argc, char** argv) {
    std::string filter;
    int seedOverride = 0, shard = 0, shards = 1;
    bool brief = false;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--brief") == 0)
            brief = true;
        else if (std::strcmp(argv[i], "--shard") == 0 && i + 1 < argc)
            std::sscanf(argv[++i], "%d/%d", &shard, &shards);
        else if (positional++ == 0)
            filter = argv[i];
        else
            seedOverride = std::atoi(argv[i]);
    }
    std::string table =
        "| list | holds | case | seeds | figures right | verdict | passes | minimum error | "
        "reference error | reduction error | length error |\n|---|---|---|---|---|---|---|---|---|---|---|\n";
    struct List {
        const char* label;
        std::vector<Case> cases;
        int run = 0, held = 0;
    };
    List lists[] = {{"test", Cases()},
                    {"drawn", DrawnCases()},
                    {"report", MoreCases()},
                    {"to mend", WithDrawnToMend(CasesToMend())},
                    {"shown", CasesShown()}};
    std::vector<BiasRow> biases;
    int index = 0;
    for (List& list : lists)
        for (const Case& c : list.cases)
            if (c.name.find(filter) != std::string::npos && index++ % std::max(1, shards) == shard) {
                table += Report(c, seedOverride, brief, list.label, list.held, biases);
                ++list.run;
            }
    for (const List& list : lists)
        std::printf("%s: %d of %d cases hold\n", list.label, list.held, list.run);
    std::printf(
        "(test: the accuracy test's cases; drawn: drawn families, in the accuracy test; report: read right, "
        "held here only; to mend: not yet read right; shown: against a truth the analysis does not define "
        "its "
        "figures by)\n"
        "(figures right: within tolerance whatever the verdict; verdict: said too noisy or too narrow; "
        "errors: read minus truth over the reads that gave figures)\n\n%s\n"
        "| case | minimum error under noise (reads) | without the photon noise (reads) | shift | "
        "error / stated error, rms (reads) | the same against the read without the photon noise | "
        "spread / stated error |\n|---|---|---|---|---|---|---|\n",
        table.c_str());
    for (const BiasRow& b : biases)
        std::printf("%s", b.line.c_str());
    // How many rows state the minimum's error as it errs: within 0.8 to 1.25 of it, and the median.
    const auto band = [&](double BiasRow::*ratio, const char* what) {
        std::vector<double> values;
        for (const BiasRow& b : biases)
            if (b.*ratio > 0)
                values.push_back(b.*ratio);
        if (values.empty())
            return;
        const auto within =
            std::count_if(values.begin(), values.end(), [](double v) { return v >= 0.8 && v <= 1.25; });
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        std::printf("%s within 0.8 to 1.25: %d of %zu rows, median %.2f\n", what, static_cast<int>(within), n,
                    median);
    };
    std::printf("\n");
    band(&BiasRow::rms, "error / stated error, root mean square,");
    band(&BiasRow::spread, "spread / stated error");
    return 0;
}
