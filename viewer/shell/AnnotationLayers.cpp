#include "viewer/shell/AnnotationLayers.h"

std::vector<std::unique_ptr<CDrawManager>>
MakeAnnotationLayers(const std::vector<StoredAnnotationLayer>& stored) {
    std::vector<std::unique_ptr<CDrawManager>> layers;
    layers.reserve(stored.size());
    for (const StoredAnnotationLayer& section : stored) {
        auto layer = std::make_unique<CDrawManager>();
        layer->m_strKey = section.key.c_str();
        for (const StoredAnnotation& a : section.annotations)
            layer->AddFromRecord(a.type.c_str(), a.points.c_str(), a.text.c_str(), a.height.c_str(),
                                 a.colour.c_str(), a.width.c_str(), a.frame.c_str(), "", "1");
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
