#pragma once
// The window side of OLE drag and drop: the window backend hands each step of a drag over a window to the
// drop target registered for it or its nearest registered ancestor.
#include <string>
#include <utility>
#include <vector>

#include "platform/com/oleidl.h"

namespace com::oledrop {

// What is dragged: text (Windows-1252), Windows-form file names, and blocks of other clipboard formats.
struct Payload {
    std::string text;
    std::vector<std::string> files;
    std::vector<std::pair<CLIPFORMAT, std::string>> blocks;
};

enum class Step { Enter, Over, Leave, Drop };

// True when the window or one of its ancestors has a drop target, which then got the step; *effect is what
// the target answered (DROPEFFECT_NONE for Leave). False, nothing called, when none has one.
bool Deliver(HWND hwnd, Step step, const Payload& payload, POINT screen, DWORD keyState, DWORD* effect);

} // namespace com::oledrop
