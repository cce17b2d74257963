#!/bin/sh
# Builds the system and the sample disc, then shows what the disc holds.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
sh scripts/show-disc.sh build/disc
