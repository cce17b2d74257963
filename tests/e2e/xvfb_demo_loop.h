#pragma once
// The message loop of the X server demos: runs until killed (at most 30 seconds) and, once the window has
// had time to paint and present, writes the ready file with the given lines.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/input.h"
#include "platform/ui/winuser.h"

inline void RunDemoLoop(HWND top, const char* readyFile, const std::vector<std::string>& lines,
                        std::chrono::milliseconds settle) {
    const auto start = std::chrono::steady_clock::now();
    bool announced = false;
    SetTimer(top, 1, 50, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageA(&msg);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!announced && elapsed > settle) {
            // Painted and presented by now; the X server holds the pixels.
            if (FILE* f = std::fopen(readyFile, "w")) {
                for (const std::string& line : lines)
                    std::fprintf(f, "%s\n", line.c_str());
                std::fclose(f);
                announced = true;
            }
        }
        if (elapsed > std::chrono::seconds(30))
            break;
    }
}
