/*
 * Turns the annotation sections read from a disc into CDrawManager layers and lends them to a
 * callback. MakeAnnotationLayers builds one layer per section and logs each record it skips and
 * each number it could not read whole. HandAnnotationLayers owns those layers while the callback
 * runs.
 */
#include "viewer/shell/AnnotationLayers.h"

#include <cstdint>
#include <string>
#include <utility>

#include "dicomlib/CLogFile.h"
#include "dicomlib/NumberText.h"

namespace {

// The numbers of a kept record that are not whole numbers are read as their leading digits (0 without
// any), as stored files always were; each is said, since a frame of 0 hides the object for good.
void LogNumbersNotRead(const std::string& prefix, const StoredAnnotation& a) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"height", &a.height}, {"colour", &a.colour}, {"width", &a.width}, {"frame", &a.frame}};
    for (const auto& [name, text] : fields) {
        int32_t value = 0;
        if (numtext::ReadWholeInt(*text, value))
            continue;
        gLogFile.LOG_fn_Write((prefix + ": " + name + " \"" + text->substr(0, StoredAnnotation::kFieldChars) +
                               "\" is not a whole number, read as " + std::to_string(numtext::ToInt(*text)))
                                  .c_str());
    }
}

} // namespace

std::vector<std::unique_ptr<CDrawManager>>
MakeAnnotationLayers(const std::vector<StoredAnnotationLayer>& stored) {
    std::vector<std::unique_ptr<CDrawManager>> layers;
    layers.reserve(stored.size());
    for (const StoredAnnotationLayer& section : stored) {
        auto layer = std::make_unique<CDrawManager>();
        layer->SetKey(section.key.c_str());
        // Bound to the manager itself, not to the unique_ptr, so it stays valid up to the end of
        // the pass although the pointer has by then been moved into the result.
        const CDrawManager::SortedOnce sorted(*layer);
        for (std::size_t i = 0; i < section.annotations.size(); ++i) {
            const StoredAnnotation& a = section.annotations[i];
            // A record without a positive number of its own is named by its position: the third
            // one in the section is logged as record 3.
            const std::string prefix =
                "Annot.ini [" + section.key.substr(0, StoredAnnotationLayer::kLoggedKeyChars) + "] record " +
                std::to_string(a.record > 0 ? static_cast<std::size_t>(a.record) : i + 1);
            // A failure costs this record only. The numbers are checked after it, so a skipped
            // record gets one log line and not several.
            if (!layer->AddFromRecord(a.type.c_str(), a.points.c_str(), a.text.c_str(), a.height.c_str(),
                                      a.colour.c_str(), a.width.c_str(), a.frame.c_str(), "", "1")) {
                gLogFile.LOG_fn_Write((prefix + " skipped: type " + a.type.substr(0, 20) + " with points \"" +
                                       a.points.substr(0, 40) + "\"")
                                          .c_str());
                continue;
            }
            LogNumbersNotRead(prefix, a);
        }
        layers.push_back(std::move(layer));
    }
    return layers;
}

void HandAnnotationLayers(const std::vector<StoredAnnotationLayer>& stored,
                          const std::function<void(LONGLONG layers, LONG count)>& hand) {
    const std::vector<std::unique_ptr<CDrawManager>> layers = MakeAnnotationLayers(stored);
    if (layers.empty() || !hand)
        return;
    // These pointers own nothing. The array and the layers both end with this function, so the
    // callback must keep neither the address nor any pointer from it.
    std::vector<CDrawManager*> pointers;
    pointers.reserve(layers.size());
    for (const auto& layer : layers)
        pointers.push_back(layer.get());
    hand(reinterpret_cast<LONGLONG>(pointers.data()), static_cast<LONG>(pointers.size()));
}
