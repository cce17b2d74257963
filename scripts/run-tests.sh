#!/bin/sh
# Builds everything twice (normal, and with AddressSanitizer + UndefinedBehaviorSanitizer) and runs every
# test of both builds; then builds the test programs with ThreadSanitizer and runs the threaded tests. Ends
# with how long each build and each test run took.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-deps.sh
JOBS=$(nproc)
TIMES=""
timed() {
    label=$1
    shift
    start=$(date +%s)
    status=0
    "$@" || status=$?
    TIMES="$TIMES$(printf '%-22s %5d s' "$label" $(($(date +%s) - start)))
"
    return $status
}
report() {
    printf '\nTimes:\n%s' "$TIMES"
}
trap report EXIT
for preset in default asan tsan; do
    timed "build $preset" sh -c "cmake --preset $preset >/dev/null && cmake --build --preset $preset -j $JOBS"
    timed "tests $preset" ctest --preset "$preset" -j "$JOBS"
done
