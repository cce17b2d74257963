#pragma once
// The print-layout state that the print members of the control set and every control reads. Worker threads
// paint for print too, so each value is atomic.
#include <atomic>

struct PrintLayoutState {
    std::atomic<int> m_winPrint{0};
    std::atomic<int> m_dicomPrint{0};
    std::atomic<int> m_printDependance{0};
    std::atomic<int> m_printWindows{0};
    std::atomic<int> m_livret{0};
    std::atomic<int> m_winPrint3D{0};
    // 1 at start; cleared by cut or copy, set when an image is loaded for print.
    std::atomic<int> m_nothingToPaste{1};
    std::atomic<int> m_middleButtonMove{0};
};
