#pragma once
// The text heights every annotation object of the module shares. The control reads them from the registry
// when it is built and writes them back when it goes; a label resize changes them; the objects read them.
#include <atomic>

struct AnnotTextSizes {
    static constexpr int kDefaultMeasure = 16;
    static constexpr int kDefaultText = 26;
    static constexpr int kDefaultPrintMeasure = 8;
    static constexpr int kDefaultPrintText = 16;

    std::atomic<int> measure{kDefaultMeasure};           // "Mesure Size": measurement labels on screen
    std::atomic<int> text{kDefaultText};                 // "Texte Size": annotation texts
    std::atomic<int> printMeasure{kDefaultPrintMeasure}; // "Planche Mesure Size": labels on print pages
    std::atomic<int> printText{kDefaultPrintText};       // "Planche Texte Size"
    // Raised when a measurement label was resized; the layer reads and clears it on button release.
    std::atomic<int> labelSizeChanged{0};
};

// One per module, as the control keeps them.
AnnotTextSizes& GetAnnotTextSizes();
