#include "viewer/shell/AnnotationLayers.h"

#include <string>

#include "dicomlib/CLogFile.h"

std::vector<std::unique_ptr<CDrawManager>>
MakeAnnotationLayers(const std::vector<StoredAnnotationLayer>& stored) {
    std::vector<std::unique_ptr<CDrawManager>> layers;
    layers.reserve(stored.size());
    for (const StoredAnnotationLayer& section : stored) {
        auto layer = std::make_unique<CDrawManager>();
        layer->m_strKey = section.key.c_str();
        const CDrawManager::SortedOnce sorted(*layer);
        for (std::size_t i = 0; i < section.annotations.size(); ++i) {
            const StoredAnnotation& a = section.annotations[i];
            if (!layer->AddFromRecord(a.type.c_str(), a.points.c_str(), a.text.c_str(), a.height.c_str(),
                                      a.colour.c_str(), a.width.c_str(), a.frame.c_str(), "", "1"))
                gLogFile.LOG_fn_Write(("Annot.ini [" + section.key.substr(0, 80) + "] record " +
                                       std::to_string(i + 1) + " skipped: type " + a.type.substr(0, 20) +
                                       " with points \"" + a.points.substr(0, 40) + "\"")
                                          .c_str());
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
    std::vector<CDrawManager*> pointers;
    pointers.reserve(layers.size());
    for (const auto& layer : layers)
        pointers.push_back(layer.get());
    hand(reinterpret_cast<LONGLONG>(pointers.data()), static_cast<LONG>(pointers.size()));
}
