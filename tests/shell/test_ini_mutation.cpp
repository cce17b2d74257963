// INI files are outside input (the annotations come from the disc): mutants of a few small files, made by a
// fixed-seed mutator, must read without a fault, with every field within its bound and counts within what
// the file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "measure/CDrawObj.h"
#include "tests/shell/HostileAnnotIni.h"
#include "tests/support/Mutator.h"
#include "tests/support/TempDir.h"
#include "viewer/shell/AnnotationLayers.h"
#include "viewer/shell/CIniFileReader.h"
#include "viewer/shell/CSettings.h"

namespace {

using namespace std::string_literals;

const std::vector<std::string> kSeeds = {
    "\r\n[CountVal]\0\r\nCountVal=2$\0\r\n[Values]\0\r\nPoumon=1500|-600$\0\r\nOs=2000|300$\0"s,
    "\r\n[img]\0\r\n0=4@1,2;3,4;@text@12@255@2@0$\0\r\n1=1@5,5@@@@@$\0\r\n[img2]\0\r\n=\r\n;c\r\n#d"s,
    "\r\n[Mode Cin\xe9 Settings]\0\r\nPosition x=-1$\0\r\n[Display Settings]\0\r\nv=2$$\0"s,
    "\r\n[P|1.2|1.2.3|1.2.3.4]\0\r\n0=0@10|20|110|20@@12@255@1@1$\0\r\n1=4@5|5|@Note@14@65280@1@1$\0"
    "\r\n2=6@1|1|5|5|9|1@@0@0@1@3$\0\r\n3=12@0|0|40|40@@0@0@1@1$\0\r\n4=17@1|2|3|4@@@@@$\0"s,
    "\r\n[P|1.2|1.2.3|1.2.3.5]\0\r\n0=1@30|40|10|20@@0@255@1@1$\0\r\n1=2@-10|20|30|-40@@0@255@1@1$\0"
    "\r\n2=3@1|2|3|4|5|6@@0@0@1@1$\0\r\n3=5@1|2|30|40@Here@14@255@1@2$\0\r\n4=13@1|2|3|4|5|6|7|8@@0@0@1@1$\0"
    "\r\n5=14@1|2|3|4|5|6|7|8@@0@0@1@1$\0\r\n6=18@1|2|3|4|5|6|7|8|9|10|11|12@@0@0@1@1$\0"
    "\r\n7=17@1|1|2|2|3|3|4|4|5|5|6|6|7|7|8|8|9|9|10|10|11|11|12|12|13|13|14|14@@0@0@1@1$\0"
    "\r\n8=7@4|4|@@0@0@1@1$\0\r\n9=0@10|20|11O|20@@0@0@1@1$\0"s,
    // beyond what an image holds: every one refused
    "\r\n[P|1.2|1.2.3|1.2.3.6]\0\r\n0=2@1|331|1000000000|890@@12@255@1@1$\0"
    "\r\n1=12@0|0|2000000000|2000000000@@40@255@1@1$\0\r\n2=12@-2147483648|0|40|40@@0@255@1@1$\0"
    "\r\n3=12@0|0|65536|100@@0@255@1@1$\0\r\n4=4@5|5|@Note@2000@255@1@1$\0"s,
    hostileannot::kSection,
    "",
};

const Mutator::Options kMutations = {"[]=$@|;#\r\n\0%"s, 8, 8, 600, 4096};

TEST(IniMutation, MutantsReadWithinBounds) {
    TempDir dir;
    const std::string path = dir / "mutant.ini";
    constexpr int kMutants = 500;
    for (int i = 0; i < kMutants; ++i) {
        Mutator mutator(0x494E4946u + static_cast<uint32_t>(i), kMutations);
        const std::string bytes = mutator.Mutate(kSeeds[static_cast<std::size_t>(i) % kSeeds.size()]);
        SCOPED_TRACE(testing::Message() << "mutant " << i << ", " << bytes.size() << " bytes");
        dir.Write("mutant.ini", bytes);

        int count = 0;
        CIniFileReader presets;
        auto read = presets.ReadPresets(&count, path.c_str(), 0, 1);
        ASSERT_EQ(read != nullptr, count > 0);
        ASSERT_LE(static_cast<std::size_t>(count), bytes.size());
        for (int p = 0; p < count; ++p)
            ASSERT_LE(read[p].name.size(), bytes.size());
        // What a start makes of it: a file that is there is usable or without a preset, never missing.
        const bool named =
            std::any_of(read.get(), read.get() + count, [](const auto& p) { return !p.name.empty(); });
        ASSERT_EQ(CIniFileReader::CheckPresets(path.c_str()),
                  named ? CIniFileReader::PresetsState::kUsable : CIniFileReader::PresetsState::kNoPreset);

        CIniFileReader annotations;
        const std::vector<StoredAnnotationLayer> layers = annotations.ReadAnnotations(&count, path.c_str());
        ASSERT_EQ(static_cast<std::size_t>(count), layers.size());
        ASSERT_LE(layers.size(), bytes.size() / 2); // a section line takes at least "[]"
        for (const StoredAnnotationLayer& layer : layers)
            for (const StoredAnnotation& a : layer.annotations) {
                ASSERT_LE(a.text.size(), StoredAnnotation::kTextChars);
                for (const std::string* f : {&a.type, &a.points, &a.height, &a.colour, &a.width, &a.frame})
                    ASSERT_LE(f->size(), StoredAnnotation::kFieldChars);
            }
        // The records go into the measurement engine as they were read, and its layers into the copies the
        // display control keeps.
        const auto made = MakeAnnotationLayers(layers);
        ASSERT_EQ(made.size(), layers.size());
        // No object holds a point beyond what an image can hold: drawing and placing it stay within int.
        for (const auto& layer : made)
            for (const CDrawObj* o : layer->GetObjects())
                for (const CDoublePoint& p :
                     {o->m_pt1, o->m_pt2, o->m_pt3, o->m_pt4, CDoublePoint(o->m_rect.left, o->m_rect.top),
                      CDoublePoint(o->m_rect.right, o->m_rect.bottom)}) {
                    if (!o->m_pOwner) {
                        ASSERT_TRUE(std::fabs(p.x) <= 65535 && std::fabs(p.y) <= 65535) << p.x << "," << p.y;
                    }
                }
        for (const auto& layer : made) {
            CDrawManager copy;
            ASSERT_EQ(copy.CopyFrom(layer.get()), 1);
            ASSERT_EQ(copy.GetObjects().size(), layer->GetObjects().size());
        }

        // The store reads the mutant and writes back what it read.
        std::vector<SettingsSection> loaded;
        {
            CSettings settings(path.c_str());
            // A store is written back only when changed: one value changed makes it write everything.
            settings.SetString("Written", "back", (settings.GetString("Written", "back") + "x").c_str());
            loaded = settings.GetSections();
        }
        for (SettingsSection& s : loaded) // a line without a key is not written back
            for (std::size_t k = s.keys.size(); k-- > 0;)
                if (s.keys[k].empty()) {
                    s.keys.erase(s.keys.begin() + static_cast<std::ptrdiff_t>(k));
                    s.values.erase(s.values.begin() + static_cast<std::ptrdiff_t>(k));
                }
        CSettings again(path.c_str());
        ASSERT_EQ(again.GetSections().size(), loaded.size());
        for (std::size_t s = 0; s < loaded.size(); ++s) {
            ASSERT_EQ(again.GetSections()[s].keys, loaded[s].keys);
            ASSERT_EQ(again.GetSections()[s].values, loaded[s].values);
        }
    }
}

} // namespace
