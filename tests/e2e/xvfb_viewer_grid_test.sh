#!/bin/sh
# The viewer on a real X server (Xvfb) in its 20-viewport grid, as a person gets there: xdotool
# double-clicks the large CT's series row, then clicks the grid row's 20 button; once the twenty viewports
# show their slices, a screenshot through the server ($out/screen.png) is checked at viewport centres.
# Skipped (exit 77), not failed, where Xvfb or xdotool is missing.
# Usage: xvfb_viewer_grid_test.sh <demo program> <disc folder> <output folder>
set -u
command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is not installed"; exit 77; }
program=$1
disc=$2
out=$3
screen_size=1280x1024
ready_wait=600
mkdir -p "$out/windows" "$out/run" "$out/registry"
chmod 700 "$out/run"
rm -f "$out/windows/KXSettings.ini" "$out/ready.row" "$out/ready.grid"
demo="$out/run_viewer_grid.sh"
cat >"$demo" <<SCRIPT
#!/bin/sh
ready=\$1
export PLATFORM_WINDOWS_DIR="$out/windows" PLATFORM_RUNTIME_DIR="$out/run" PLATFORM_REGISTRY_DIR="$out/registry"
export PLATFORM_MANIFEST="$disc/PELLIX/VIEWER.EXE.manifest" GALDRIC_PROBE_PROGRAM="$disc/PELLIX"
export GALDRIC_DEMO_READY="\$ready" GALDRIC_DEMO_GRID=20
"$program" &
viewer=\$!
trap 'kill \$viewer 2>/dev/null' EXIT
trap 'exit 1' TERM INT
wait_for() {
    for i in \$(seq 1 300); do
        [ -e "\$1" ] && return 0
        kill -0 \$viewer 2>/dev/null || exit 1
        sleep 0.1
    done
    exit 1
}
wait_for "\$ready.row"
read -r x y <"\$ready.row"
echo "double-click at \$x \$y"
xdotool mousemove "\$x" "\$y" sleep 0.2 click --repeat 2 --delay 80 1
wait_for "\$ready.grid"
read -r x y <"\$ready.grid"
echo "click on the 20 button at \$x \$y"
xdotool mousemove "\$x" "\$y" sleep 0.2 click 1
wait \$viewer
SCRIPT
chmod +x "$demo"
. "$(dirname "$0")/xvfb_common.sh"

ready_checks 5
[ $status -eq 0 ] && echo "PASS: the CT in twenty viewports is on the X server's screen ($out/screen.png)"
exit $status
