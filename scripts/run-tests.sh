#!/bin/sh
# Builds everything twice (normal, and with AddressSanitizer + UndefinedBehaviorSanitizer) and runs every
# test of both builds; then builds the test programs with ThreadSanitizer and runs the threaded tests.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-deps.sh
JOBS=$(nproc)
for preset in default asan tsan; do
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$JOBS"
    ctest --preset "$preset" -j "$JOBS"
done
