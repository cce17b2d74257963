#!/bin/sh
# The system whole from the disc's root on a real X server (Xvfb), as a person starts it: the disc's Start,
# run from another folder, ends with 0 and leaves the viewer running on its own; in the viewer's series list
# (the last highlighted row of the screen: the disc's first series) xdotool double-clicks through the
# server, and the CT phantom then fills a viewport: a screenshot through the server ($out/screen.png, kept
# as <screenshot>) holds the phantom's body, its ring and the viewport's black, which the lists before did not.
# The viewer's settings, log, lock and profile go to the output folder. Skipped (exit 77), not failed, where
# Xvfb, xdotool or xwininfo is missing.
# Usage: xvfb_start_test.sh <disc folder> <output folder> <screenshot>
set -u
command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is not installed"; exit 77; }
command -v xwininfo >/dev/null 2>&1 || { echo "SKIP: xwininfo is not installed"; exit 77; }
disc=$1
out=$2
shot=$3
screen_size=800x600
ready_wait=600
mkdir -p "$out/windows" "$out/run" "$out/registry" "$out/elsewhere"
chmod 700 "$out/run"
rm -f "$out/windows/KXSettings.ini" "$out/start.exit" "$out/viewer.pid" "$out/before.png"
demo="$out/run_start.sh"
# The demo runs Start, then waits beside the viewer Start left running (not its child: it is ended by its
# process id, found through its window on this server, when the demo is ended).
cat >"$demo" <<SCRIPT
#!/bin/sh
ready=\$1
export PLATFORM_WINDOWS_DIR="$out/windows" PLATFORM_RUNTIME_DIR="$out/run" PLATFORM_REGISTRY_DIR="$out/registry"
viewer=""
trap '[ -n "\$viewer" ] && kill \$viewer 2>/dev/null' EXIT
trap 'exit 1' TERM INT
cd "$out/elsewhere" || exit 1
"$disc/Start"
echo \$? >"$out/start.exit"
# Phantom pixels on the screen: the body's grey of the CT window 400/40.
body() {
    xwd -root -silent | /usr/bin/convert xwd:- -format %c histogram:info:- |
        awk -F: '/ \\(101,101,101\\) / {n = \$1 + 0} END {print n + 0}'
}
# The window can be in the server's tree before its process id is set on it: wait for both.
viewer=""
for i in \$(seq 1 300); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Viewer Tarvino "'; then
        viewer=\$(xdotool search --name "Viewer Tarvino " getwindowpid 2>/dev/null | head -n 1)
        [ -n "\$viewer" ] && break
    fi
    sleep 0.1
done
[ -n "\$viewer" ] || { echo "no viewer window"; exit 1; }
echo \$viewer >"$out/viewer.pid"
sleep 1
xwd -root -silent | /usr/bin/convert xwd:- "$out/before.png"
row=\$(/usr/bin/convert "$out/before.png" -crop 1x${screen_size#*x}+20+0 txt:- |
    awk -F'[,: ]+' '/#0A246A/ {y = \$2; if (y != last + 1) start = y; last = y} END {if (last) print int((start + last) / 2)}')
[ -n "\$row" ] || { echo "no highlighted series row"; exit 1; }
# A double-click that a loaded machine's viewer took as two clicks is made again, as a person would.
for try in 1 2 3; do
    echo "double-click at 20 \$row"
    xdotool mousemove 20 "\$row" sleep 0.2 click --repeat 2 --delay 80 1
    for i in \$(seq 1 25); do
        [ "\$(body)" -ge 20000 ] && break 2
        sleep 0.2
    done
done
sleep 0.5
: >"\$ready"
while kill -0 \$viewer 2>/dev/null; do sleep 0.2; done
SCRIPT
chmod +x "$demo"
. "$(dirname "$0")/xvfb_common.sh"

# Pixels of one exact colour in a picture.
count() {
    "$convert" "$1" -format %c histogram:info:- | awk -F: -v rgb="($2)" 'index($2, " " rgb " ") == 1 {n = $1 + 0} END {print n + 0}'
}
code=$(cat "$out/start.exit" 2>/dev/null)
[ "$code" = "0" ] || { echo "FAIL: Start ended with '${code}', not 0"; status=1; }
viewer=$(cat "$out/viewer.pid" 2>/dev/null)
kill -0 "$viewer" 2>/dev/null || { echo "FAIL: the viewer did not keep running after Start"; status=1; }
for c in "101,101,101 20000 the phantom's body" "37,37,37 5000 the phantom's ring" "0,0,0 40000 the viewport's black"; do
    rgb=${c%% *}
    rest=${c#* }
    least=${rest%% *}
    what=${rest#* }
    before=$(count "$out/before.png" "$rgb")
    after=$(count "$out/screen.png" "$rgb")
    [ "$before" -lt $((least / 2)) ] || { echo "FAIL: $before pixels of $what before the double-click"; status=1; }
    [ "$after" -ge "$least" ] || { echo "FAIL: only $after pixels of $what after the double-click"; status=1; }
done
cp "$out/screen.png" "$shot" || status=1
[ $status -eq 0 ] && echo "PASS: Start opened the viewer, which opened the CT series ($shot)"
exit $status
