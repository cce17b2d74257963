// Prints, for each case of the catheterisation-laboratory table (CathLabCases.h), the drawn truth and the
// analysis's reads per seed, and how many seeds pass as the accuracy test judges them; for tuning the
// analysis.   qca_cathlab_report [case-name filter] [seeds]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/cardiac/CathLabCases.h"

int main(int argc, char** argv) {
    using namespace cathlab;
    const std::string filter = argc > 1 ? argv[1] : "";
    const int seedOverride = argc > 2 ? std::atoi(argv[2]) : 0;
    int cases = 0, casesPassed = 0;
    std::string summary;
    for (const Case& c : Cases()) {
        if (c.name.find(filter) == std::string::npos)
            continue;
        const Phantom phantom(c.scene);
        const Truth& t = phantom.GetTruth();
        const int used = seedOverride > 0 ? seedOverride : c.seeds;
        std::printf("%s (%s", c.name.c_str(), NoiseName(c.noise));
        if (c.noise == Noise::Fluoroscopy)
            std::printf(" CNR %.0f, %.0f photons", c.cnr, c.scene.photons);
        std::printf(")\n  truth: minimum %.2f mm, reference %.2f mm, reduction %.1f %%, length %.1f mm", t.minimum,
                    t.reference, t.reduction, t.length);
        if (c.scene.catheter)
            std::printf(", catheter %.1f mm, %.4f mm per pixel", t.catheter, t.millimetresPerPixel);
        std::printf("\n  seed  minimum  reference  reduction  length  resolved     calibration  verdict\n");
        int passed = 0, calibrated = 0;
        for (int seed = 1; seed <= used; ++seed) {
            const Frame f = phantom.Draw(static_cast<uint32_t>(seed));
            const Read r = Analyse(c.scene, f);
            const Verdict v = Judge(c, t, r);
            passed += v.pass;
            const bool calibrationRight = CalibrationRight(r, t);
            calibrated += calibrationRight;
            if (r.points <= 0)
                std::printf("  %4d  no outline (%d)", seed, r.points);
            else {
                char resolved[32];
                std::snprintf(resolved, sizeof resolved, r.resolved ? "yes" : "no (> %.0f%%)", r.atLeast);
                std::printf("  %4d  %7.2f  %9.2f  %8.1f%%  %6.1f  %-12s", seed, r.minimum, r.reference, r.reduction,
                            r.length, resolved);
            }
            if (c.scene.catheter)
                std::printf(" %.4f %s", r.calibration, calibrationRight ? "ok" : "off");
            else
                std::printf(" %11s", "-");
            std::printf("  %s%s\n", v.pass ? "pass" : "FAIL ", v.why.c_str());
        }
        const int required = Required(c.mustPass, c.seeds, used);
        std::printf("  passes %d of %d (needs %d)", passed, used, required);
        if (c.scene.catheter)
            std::printf(", calibration right in %d of %d (needs %d)", calibrated, used, CalibrationRequired(used));
        std::printf("\n\n");
        const bool ok = passed >= required && (!c.scene.catheter || calibrated >= CalibrationRequired(used));
        ++cases;
        casesPassed += ok;
        char line[256];
        std::snprintf(line, sizeof line, "  %-4s %2d/%-2d %s\n", ok ? "ok" : "FAIL", passed, used, c.name.c_str());
        summary += line;
    }
    std::printf("%d of %d cases pass\n%s", casesPassed, cases, summary.c_str());
    return 0;
}
