#pragma once
// The print-layout state every control of the process shares. The print modes themselves (print window,
// booklet, the print layout's windows) are each control's own, so they are not kept here. Worker threads
// paint for print too, so each value is atomic.
#include <atomic>

struct PrintLayoutState {
    // 1 at start; cleared by cut or copy, set when an image is loaded for print and after a cut image was
    // pasted (a cut image is pasted once, a copied one any number of times).
    std::atomic<int> m_nothingToPaste{1};
    // The last cut or copy was a cut.
    std::atomic<int> m_lastCopyWasCut{0};
    // The middle button is held on a control in print-window mode.
    std::atomic<int> m_middleButtonMove{0};
};
