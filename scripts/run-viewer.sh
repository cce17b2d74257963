#!/bin/sh
# Builds the system and the sample disc, shows what the disc holds, then starts the viewer (VIEWER.EXE) on
# the disc: when a display exists, through the disc's launcher Start, as a person starts it from the disc's
# root (Start ends at once and the viewer's window stays); without one, the viewer is rendered off-screen and
# its main window saved as a PNG file.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
sh scripts/show-disc.sh build/disc
disc=$(pwd)/build/disc
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "Starting the viewer on $disc through its launcher: $disc/Start"
    exec "$disc/Start"
fi
png=$(pwd)/build/viewer-offscreen.png
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the viewer is rendered off-screen instead."
rm -f "$png"
# A screen of a common size (Qt's off-screen one is 800 x 800), so that the window shows what a person's
# screen shows: the lists' columns whole.
screen=$(pwd)/build/offscreen-screen.json
cat > "$screen" <<'JSON'
{ "screens": [ { "name": "Screen", "x": 0, "y": 0, "width": 1280, "height": 800,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] }
JSON
status=0
QT_QPA_PLATFORM="offscreen:configfile=$screen" PLATFORM_MANIFEST="$disc/PELLIX/VIEWER.EXE.manifest" \
    GALDRIC_PROBE_PROGRAM="$disc/PELLIX" GALDRIC_PROBE_SNAPSHOT="$png" GALDRIC_PROBE_OPEN_SERIES=1 \
    build/tests/app/viewer_probe || status=$?
if [ "$status" -ne 0 ] || [ ! -f "$png" ]; then
    echo "The viewer did not start (status $status): see the message above." >&2
    exit 1
fi
echo "Screenshot of the viewer's main window: $png"
