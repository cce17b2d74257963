// The manifest lies on a disc beside the program: its parser takes any bytes without a fault and keeps only
// whole, valid sections. A deterministic mutation run over a seed manifest (fixed seeds, bounded count).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/com/detail/manifest.h"
#include "platform/ui/message_hook.h"
#include "tests/support/Mutator.h"

namespace {

// Mixes both line endings, comments, spaces around the equals sign and keys in either case, so
// that mutations start from varied but valid text.
const char kSeed[] = "# seed\n"
                     "[Morvane_R.ocx]\r\n"
                     "clsid = {5B0E8A3C-1D2F-4E6A-9B7C-0D1E2F3A4B5C}\n"
                     "progid=MORVANE.MorvaneCtrl.1\n"
                     "; two classes in one module\n"
                     "[morvane_r.OCX]\n"
                     "CLSID={5B0E8A3C-1D2F-4E6A-9B7C-0D1E2F3A4B5D}\n"
                     "[..\\other.ocx]\n"
                     "clsid={00000000-0000-0000-0000-000000000000}\n";

// Drops the parser's complaints, which thousands of damaged manifests would otherwise print.
void Quiet(const char*) {}

TEST(ManifestParser, ReadsTheSeedWhole) {
    const auto classes = com::ParseManifest(kSeed, "seed");
    // Sections are not merged: two name the same module in different case, and each still gives
    // its own class.
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_EQ(classes[0].module, "Morvane_R.ocx");
    EXPECT_EQ(classes[0].progId, "MORVANE.MorvaneCtrl.1");
    EXPECT_EQ(com::GuidToString(classes[1].clsid), "{5B0E8A3C-1D2F-4E6A-9B7C-0D1E2F3A4B5D}");
    EXPECT_EQ(classes[1].progId, "");
    // The parser keeps the path as written and does not judge where it points.
    EXPECT_EQ(classes[2].module, "..\\other.ocx");
}

TEST(ManifestParser, MutantsNeverFaultAndGiveOnlyWholeSections) {
    const platform::DiagnosticSink previous = platform::SetDiagnosticSink(&Quiet);
    // Each seed repeats the same mutant, so the number printed on failure is enough to replay it.
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        Mutator mutator(seed, Mutator::Options{"[]=#;{}-\r\n ", 8, 16, 200, 4096});
        const std::string text = mutator.Mutate(kSeed);
        const auto classes = com::ParseManifest(text, "mutant");
        // Every section opens with a bracket, so their count is an upper bound on the classes.
        const auto sections = static_cast<std::size_t>(std::count(text.begin(), text.end(), '['));
        ASSERT_LE(classes.size(), sections) << seed;
        for (const com::ManifestClass& c : classes) {
            ASSERT_FALSE(c.module.empty()) << seed;
            ASSERT_LE(c.module.size(), text.size()) << seed;
            // A module name comes from a single line, so a line break inside it would mean two
            // lines had run together.
            ASSERT_EQ(c.module.find('\n'), std::string::npos) << seed;
        }
    }
    platform::SetDiagnosticSink(previous);
}

} // namespace
