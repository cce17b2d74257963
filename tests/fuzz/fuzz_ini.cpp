// libFuzzer target for the INI dialect (settings, presets, stored annotations): any bytes read as a preset
// file, an annotation file and a settings file without a fault, every field within its bound, counts within
// what the file holds, and the settings store reads back what it wrote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "viewer/shell/AnnotationLayers.h"
#include "viewer/shell/CIniFileReader.h"
#include "viewer/shell/CSettings.h"

namespace {

using fuzzsupport::Require;

std::string g_folder;
std::string g_input;

// The sections as the store writes them back: a line without a key is dropped.
std::vector<SettingsSection> WrittenForm(std::vector<SettingsSection> sections) {
    for (SettingsSection& s : sections)
        for (std::size_t k = s.keys.size(); k-- > 0;)
            if (s.keys[k].empty()) {
                s.keys.erase(s.keys.begin() + static_cast<std::ptrdiff_t>(k));
                s.values.erase(s.values.begin() + static_cast<std::ptrdiff_t>(k));
            }
    return sections;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder = fuzzsupport::MakeScratchFolder("fuzz_ini");
    g_input = g_folder + "/input.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Any text is a preset name that survives its trip through key position.
    const std::string escaped = CIniFileReader::EscapeKey(bytes);
    Require(CIniFileReader::UnescapeKey(escaped) == bytes);
    Require(escaped.find_first_of(";#=$[\r\n") == std::string::npos);
    // Saved as a preset, it reads back unchanged (blanks at its ends are the dialect's own to trim).
    if (!bytes.empty() && bytes.size() <= 64 && bytes.front() != ' ' && bytes.back() != ' ') {
        const WindowPreset saved{std::string(bytes), 400, -40};
        const std::string path = g_folder + "/presets.ini";
        Require(CIniFileReader().WritePresets(&saved, 1, path.c_str()) == 1);
        int count = 0;
        const auto back = CIniFileReader().ReadPresets(&count, path.c_str(), 0, 1);
        Require(count == 1 && back[0].name == saved.name && back[0].width == 400 && back[0].centre == -40);
    }

    fuzzsupport::WriteInput(g_input, data, size);

    int count = 0;
    CIniFileReader presets;
    const auto read = presets.ReadPresets(&count, g_input.c_str(), 0, 1);
    Require((read != nullptr) == (count > 0));
    Require(static_cast<std::size_t>(count) <= size);
    for (int p = 0; p < count; ++p)
        Require(read[p].name.size() <= size);

    CIniFileReader annotations;
    const std::vector<StoredAnnotationLayer> layers = annotations.ReadAnnotations(&count, g_input.c_str());
    Require(static_cast<std::size_t>(count) == layers.size());
    Require(layers.size() <= size / 2); // a section line takes at least "[]"
    for (const StoredAnnotationLayer& layer : layers)
        for (const StoredAnnotation& a : layer.annotations) {
            Require(a.text.size() <= StoredAnnotation::kTextChars);
            for (const std::string* f : {&a.type, &a.points, &a.height, &a.colour, &a.width, &a.frame})
                Require(f->size() <= StoredAnnotation::kFieldChars);
        }
    const auto made = MakeAnnotationLayers(layers);
    Require(made.size() == layers.size());
    for (const auto& layer : made) { // as the display control copies them into its store
        CDrawManager copy;
        Require(copy.CopyFrom(layer.get()) == 1 && copy.GetObjects().size() == layer->GetObjects().size());
    }

    // The store is written back at its end and reads back as it was.
    std::vector<SettingsSection> loaded;
    {
        CSettings settings(g_input.c_str());
        // A store is written back only when changed: one value changed makes it write everything.
        settings.SetString("Written", "back", (settings.GetString("Written", "back") + "x").c_str());
        loaded = WrittenForm(settings.GetSections());
    }
    CSettings again(g_input.c_str());
    Require(again.GetSections().size() == loaded.size());
    for (std::size_t s = 0; s < loaded.size(); ++s)
        Require(again.GetSections()[s].keys == loaded[s].keys &&
                again.GetSections()[s].values == loaded[s].values);
    return 0;
}
