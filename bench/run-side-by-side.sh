#!/bin/sh
# Runs the benchmarks that set our code beside a reference in the same run (the windowing beside DCMTK, the
# decoders beside DCMTK and OpenJPEG, the resampler beside Qt and Pillow, the repaint beside Qt, the first
# display buffer beside DCMTK, the video export beside DCMTK and the FFmpeg library) on every processor, then
# pinned to processor 0 (taskset -c 0), so the threads either side starts, and the processes it starts,
# share one. Each run prints the system's load average first: the machine may be shared.
#   bench/run-side-by-side.sh [build folder] [benchmark arguments...]
# The build folder defaults to build/; arguments (e.g. --benchmark_repetitions=9) go to every program.
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
[ $# -gt 0 ] && shift
command -v taskset >/dev/null || { echo "taskset (util-linux) is needed for the one-processor runs" >&2; exit 1; }
for pin in all one; do
    for program in bench_window bench_codecs bench_resampler bench_engine bench_load_display bench_video_export; do
        filter=""
        # The first frame of a long run alone: the whole loads take minutes, and run in the same process they
        # change the heap the first frame's allocations find.
        [ "$program" = bench_load_display ] && filter="--benchmark_filter=first_frame"
        echo "== $program, $pin processor(s); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
        if [ "$pin" = one ]; then
            taskset -c 0 "$BUILD/bench/$program" ${filter:+"$filter"} "$@"
        else
            "$BUILD/bench/$program" ${filter:+"$filter"} "$@"
        fi
    done
done
