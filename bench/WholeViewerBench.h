#pragma once
// The benchmarks on the whole viewer start it as a person does, on the sample disc's program folder,
// off-screen where there is no display.
#include <cstdio>
#include <filesystem>

#include "bench/GuiBenchMain.h"
#include "tests/e2e/WholeViewer.h"

namespace bench {

// False, with the reason on the error output, when the viewer did not start.
inline bool StartViewerOnDisc(const std::filesystem::path& disc) {
    UseOffscreenWithoutDisplay();
    wholeviewer::StartOptions options;
    options.programFolder = (disc / "PELLIX").string();
    if (wholeviewer::ViewerSuite::StartViewer(options))
        return true;
    std::fprintf(stderr, "the viewer did not start on %s\n", options.programFolder.c_str());
    return false;
}

} // namespace bench
