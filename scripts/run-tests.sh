#!/bin/sh
# Builds everything twice (normal, and with AddressSanitizer + UndefinedBehaviorSanitizer) and runs every
# test of both builds but, in the sanitized one, the runs of the programs under a real X server and the
# sample disc's check by DCMTK's tools (the sanitizers see the same code in the in-process tests); then
# builds the test programs with ThreadSanitizer and runs the threaded tests. Ends with how long each build
# and each test run took, in wall time and in CPU time (user + system).
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-deps.sh
JOBS=$(nproc)
TIMES=""
CPU_FILE=$(mktemp)
# CPU seconds (user + system) of the finished children so far, into CPU. `times` must run in this shell: in
# a subshell (a command substitution) it would count none of them.
cpu_seconds() {
    times >"$CPU_FILE"
    CPU=$(awk 'NR == 2 { s = 0; for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } printf "%d", s }' \
        "$CPU_FILE")
}
timed() {
    label=$1
    shift
    start=$(date +%s)
    cpu_seconds
    cpu_start=$CPU
    status=0
    "$@" || status=$?
    cpu_seconds
    TIMES="$TIMES$(printf '%-22s %5d s wall %6d s CPU' "$label" $(($(date +%s) - start)) $((CPU - cpu_start)))
"
    return $status
}
report() {
    printf '\nTimes:\n%s' "$TIMES"
    rm -f "$CPU_FILE"
}
trap report EXIT
for preset in default asan tsan; do
    timed "build $preset" sh -c "cmake --preset $preset >/dev/null && cmake --build --preset $preset -j $JOBS"
    timed "tests $preset" ctest --preset "$preset" -j "$JOBS"
done
