#!/bin/sh
# The viewer on a real X server (Xvfb) showing the large CT's coronal localizer with the reference lines of
# its axial slices: the viewer's application (as VIEWER.EXE runs it, on the sample disc) chooses the CT's
# study and tells where the localizer's row of the series list is; xdotool double-clicks there through the
# X server; a screenshot through the server ($out/screen.png) is checked at slice 1's line and beside it.
# Skipped (exit 77), not failed, where Xvfb or xdotool is missing.
# Usage: xvfb_viewer_localizer_test.sh <demo program> <disc folder> <output folder>
set -u
command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is not installed"; exit 77; }
program=$1
disc=$2
out=$3
screen_size=800x600
ready_wait=300
mkdir -p "$out/windows" "$out/run" "$out/registry"
chmod 700 "$out/run"
rm -f "$out/windows/KXSettings.ini" "$out/ready.row"
demo="$out/run_viewer_localizer.sh"
# The viewer runs beside the script that double-clicks for it; ending the script ends the viewer.
cat >"$demo" <<SCRIPT
#!/bin/sh
ready=\$1
export PLATFORM_WINDOWS_DIR="$out/windows" PLATFORM_RUNTIME_DIR="$out/run" PLATFORM_REGISTRY_DIR="$out/registry"
export PLATFORM_MANIFEST="$disc/PELLIX/VIEWER.EXE.manifest" GALDRIC_PROBE_PROGRAM="$disc/PELLIX"
export GALDRIC_DEMO_READY="\$ready" GALDRIC_DEMO_LOCALIZER=1
"$program" &
viewer=\$!
trap 'kill \$viewer 2>/dev/null' EXIT
trap 'exit 1' TERM INT
for i in \$(seq 1 200); do
    [ -e "\$ready.row" ] && break
    kill -0 \$viewer 2>/dev/null || exit 1
    sleep 0.1
done
[ -e "\$ready.row" ] || exit 1
read -r x y <"\$ready.row"
echo "double-click at \$x \$y"
xdotool mousemove "\$x" "\$y" sleep 0.2 click --repeat 2 --delay 80 1
wait \$viewer
SCRIPT
chmod +x "$demo"
. "$(dirname "$0")/xvfb_common.sh"

ready_checks 3
[ $status -eq 0 ] && echo "PASS: the localizer with its reference lines is on the X server's screen ($out/screen.png)"
exit $status
