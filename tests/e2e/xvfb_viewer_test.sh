#!/bin/sh
# VIEWER.EXE started from the sample disc on a real X server (Xvfb): its main window comes up maximised,
# titled "Viewer Tarvino ", with the French menu bar; a screenshot through the server. The viewer's settings,
# log, lock and profile go to the output folder. Skipped (exit 77), not failed, where Xvfb cannot start.
# Usage: xvfb_viewer_test.sh <disc folder> <output folder>
set -u
command -v xwininfo >/dev/null 2>&1 || { echo "SKIP: xwininfo is not installed"; exit 77; }
disc=$1
out=$2
screen_size=800x600
mkdir -p "$out/windows" "$out/run" "$out/registry"
chmod 700 "$out/run"
rm -f "$out/windows/KXSettings.ini"
demo="$out/run_viewer.sh"
# The viewer runs as the demo itself (exec), so the test's clean-up ends it; a watcher writes the ready file
# once the main window is on the server.
cat >"$demo" <<SCRIPT
#!/bin/sh
ready=\$1
(
    for i in \$(seq 1 100); do
        if xwininfo -root -tree 2>/dev/null | grep -q '"Viewer Tarvino "'; then
            sleep 1
            info=\$(xwininfo -name "Viewer Tarvino ")
            x=\$(echo "\$info" | awk '/Absolute upper-left X:/ {print \$4}')
            y=\$(echo "\$info" | awk '/Absolute upper-left Y:/ {print \$4}')
            {
                echo "ink 300x16+\$x+\$y 30 the menu bar"
                echo "check \$((x + 300)) \$((y + 200)) 255,255,255 the empty client area"
            } >"\$ready.part"
            mv "\$ready.part" "\$ready"
            exit 0
        fi
        sleep 0.1
    done
) &
export PLATFORM_WINDOWS_DIR="$out/windows" PLATFORM_RUNTIME_DIR="$out/run" PLATFORM_REGISTRY_DIR="$out/registry"
exec "$disc/PELLIX/VIEWER.EXE"
SCRIPT
chmod +x "$demo"
. "$(dirname "$0")/xvfb_common.sh"

ready_checks 2
# Maximised: the window fills the screen (a window manager may also mark it so).
info=$(DISPLAY=":$display" xwininfo -name "Viewer Tarvino " 2>/dev/null)
width=$(echo "$info" | awk '/Width:/ {print $2}')
height=$(echo "$info" | awk '/Height:/ {print $2}')
if [ "${width:-0}" -lt "${screen_size%x*}" ] || [ "${height:-0}" -lt "${screen_size#*x}" ]; then
    echo "FAIL: the main window is ${width}x${height}, not maximised on the $screen_size screen"
    status=1
fi
[ $status -eq 0 ] && echo "PASS: the viewer's main window is on the X server's screen ($out/screen.png)"
exit $status
