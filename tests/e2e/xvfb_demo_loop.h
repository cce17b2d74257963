#pragma once
// The message loop of the X server demos: runs until killed (at most 30 seconds) and, once every top-level
// window of the process has painted and had time to present, writes the ready file with the given lines.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/input.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/winuser.h"

// Whether the window and every shown window below it have no part left to paint (a hidden one never paints).
inline bool AllPainted(HWND hwnd, int depth = 0) {
    if (!IsWindowVisible(hwnd))
        return true;
    if (GetUpdateRect(hwnd, nullptr, FALSE))
        return false;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child && depth < 32; child = GetWindow(child, GW_HWNDNEXT))
        if (!AllPainted(child, depth + 1))
            return false;
    return true;
}

// Whether every top-level window of the process has painted.
inline bool AllTopLevelsPainted() {
    for (HWND hwnd = GetTopWindow(nullptr); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT))
        if (IsWindowVisible(hwnd) && !AllPainted(hwnd))
            return false;
    return true;
}

inline void RunDemoLoop(HWND top, const char* readyFile, const std::vector<std::string>& lines,
                        std::chrono::milliseconds settle) {
    const auto start = std::chrono::steady_clock::now();
    bool announced = false;
    SetTimer(top, 1, 50, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageA(&msg);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!announced && elapsed > settle && AllTopLevelsPainted()) {
            // Every window painted, and presented during the settling time; the X server holds the pixels.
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
