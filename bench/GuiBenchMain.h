#pragma once
// The entry point of the benchmarks that make windows: a headless machine benchmarks the off-screen
// platform; with a display, real windows.
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench {

// Without a display, and unless a platform is named, the windows are made off-screen.
inline void UseOffscreenWithoutDisplay() {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

inline int RunWindowBenchmarks(int argc, char** argv) {
    UseOffscreenWithoutDisplay();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
