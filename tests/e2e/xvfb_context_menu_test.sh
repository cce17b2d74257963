#!/bin/sh
# The viewport's context menu on a real X server (Xvfb): the viewer's application opens the sample disc's CT
# series from a double-click through the server, then xdotool right-clicks the first viewport; the control's
# menu shows over it and a screenshot through the server is checked for its captions and kept as
# <screenshot>. Skipped (exit 77), not failed, where Xvfb or xdotool is missing.
# Usage: xvfb_context_menu_test.sh <demo program> <disc folder> <output folder> <screenshot>
set -u
command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is not installed"; exit 77; }
program=$1
disc=$2
out=$3
shot=$4
screen_size=800x600
ready_wait=300
mkdir -p "$out/windows" "$out/run" "$out/registry"
chmod 700 "$out/run"
rm -f "$out/windows/KXSettings.ini" "$out/ready.row" "$out/ready.menu"
demo="$out/run_context_menu.sh"
cat >"$demo" <<SCRIPT
#!/bin/sh
ready=\$1
export PLATFORM_WINDOWS_DIR="$out/windows" PLATFORM_RUNTIME_DIR="$out/run" PLATFORM_REGISTRY_DIR="$out/registry"
export PLATFORM_MANIFEST="$disc/PELLIX/VIEWER.EXE.manifest" GALDRIC_PROBE_PROGRAM="$disc/PELLIX"
export GALDRIC_DEMO_READY="\$ready" GALDRIC_DEMO_MENU=1
"$program" &
viewer=\$!
trap 'kill \$viewer 2>/dev/null' EXIT
trap 'exit 1' TERM INT
wait_for() {
    for i in \$(seq 1 300); do
        [ -e "\$1" ] && return 0
        kill -0 \$viewer 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
wait_for "\$ready.row" || exit 1
read -r x y <"\$ready.row"
xdotool mousemove "\$x" "\$y" sleep 0.2 click --repeat 2 --delay 80 1
wait_for "\$ready.menu" || exit 1
read -r x y <"\$ready.menu"
echo "right click at \$x \$y"
xdotool mousemove "\$x" "\$y" sleep 0.3 click 3
wait \$viewer
SCRIPT
chmod +x "$demo"
. "$(dirname "$0")/xvfb_common.sh"

ready_checks 1
cp "$out/screen.png" "$shot" || status=1
[ $status -eq 0 ] && echo "PASS: the CT viewport's context menu is on the X server's screen ($shot)"
exit $status
