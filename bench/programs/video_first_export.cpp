// A process's first video export, for bench_video_export: prints the seconds of the first call into the
// video services (which loads the video module and FFmpeg's libraries) and of the first export after it.
// Like the viewer, this program has none of FFmpeg's libraries loaded before.
#include <chrono>
#include <cstdio>

#include "bench/VideoExportRun.h"
#include "platform/win32/paths.h"

int main() {
    using Clock = std::chrono::steady_clock;
    bench::UseBuildDictionary();
    bench::WithoutMonitorCorrection();
    bench::VideoRun();
    const Clock::time_point start = Clock::now();
    ICINFO info{};
    if (!ICInfo(ICTYPE_VIDEO, 0, &info))
        return 1;
    const Clock::time_point loaded = Clock::now();
    if (!bench::ExportRun(winpath::FromNative(bench::DataFolder() + "/first.avi")))
        return 1;
    const Clock::time_point done = Clock::now();
    std::printf("%.6f %.6f\n", std::chrono::duration<double>(loaded - start).count(),
                std::chrono::duration<double>(done - loaded).count());
    return 0;
}
