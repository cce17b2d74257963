#!/bin/sh
# The viewer on a real X server (Xvfb) as a person drives it: the viewer's application (as VIEWER.EXE runs
# it, on the sample disc) tells where a series row of its list is; xdotool double-clicks there through the
# X server; where the case needs it the application then asks for a second click; once it shows what the
# case expects, a screenshot through the server ($out/screen.png) is checked at the pixels it names.
# Skipped (exit 77), not failed, where Xvfb or xdotool is missing.
# Usage: xvfb_viewer_demo_test.sh <demo program> <disc folder> <output folder> <case> [screenshot]
# Cases: open (the CT series' first viewport), localizer (the large CT's coronal localizer as it is, no line
# drawn over it), grid (the large CT in twenty viewports after a click on the grid row's 20
# button), menu (the first viewport's context menu after a right click at its centre; the screenshot is
# kept as <screenshot>), loupe (the loupe from the zoom bar's button, dragged onto the CT's bone insert and
# zoomed; the screenshot is kept as <screenshot>), localzoom (a disc whose annotations give the CT a local
# zoom round its bone insert: the window shows with the image, is dragged and its slider clicked; the
# screenshot is kept as <screenshot>), header (the header dialog from the viewport's menu, closed by Escape
# typed with the pointer over the viewer beside it). A language code (ENG, ESP) as last argument runs the viewer in that language, from a copy
# of the disc whose program folder has that language list.
# Usage for a language: xvfb_viewer_demo_test.sh <demo program> <disc> <output> <case> <screenshot> <code>
set -u
command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is not installed"; exit 77; }
program=$1
disc=$2
out=$3
demo_case=$4
shot=${5:-}
language=${6:-}
screen_size=800x600
ready_wait=300
flag=""
second=""
click=""
third=""
steps=""
case "$demo_case" in
open)
    checks=6
    what="the double-clicked CT series" ;;
localizer)
    flag="GALDRIC_DEMO_LOCALIZER=1"
    checks=4
    what="the localizer with no line over it" ;;
grid)
    flag="GALDRIC_DEMO_GRID=20"
    second=grid
    click="click 1"
    screen_size=1280x1024
    ready_wait=600
    checks=5
    what="the CT in twenty viewports" ;;
menu)
    flag="GALDRIC_DEMO_MENU=1"
    second=menu
    click="click 3"
    checks=1
    what="the CT viewport's context menu" ;;
loupe)
    flag="GALDRIC_DEMO_LOUPE=1"
    second=loupe
    click="click 1"
    third=drag
    checks=2
    what="the loupe over the CT" ;;
header)
    flag="GALDRIC_DEMO_HEADER=1"
    steps=yes
    screen_size=1280x1024
    checks=6
    what="the CT once its header dialog closed on Escape" ;;
localzoom)
    flag="GALDRIC_DEMO_LOCALZOOM=1"
    steps=yes
    checks=2
    what="the local zoom window over the CT" ;;
*)
    echo "FAIL: unknown case $demo_case"
    exit 1 ;;
esac
# The loupe opens at its first zoom only without settings stored by an earlier run.
[ "$demo_case" = loupe ] && rm -rf "$out/registry"
if [ -n "$language" ] || [ "$demo_case" = localzoom ]; then
    # The disc's files (hard links, copies across file systems) and a program folder of links but for its
    # own language list (and, for the local zoom, its own annotations): the viewer finds its disc as its
    # program folder's parent.
    copy="$out/disc"
    rm -rf "$copy"
    mkdir -p "$copy/PELLIX"
    for entry in "$disc"/*; do
        [ "$(basename "$entry")" = PELLIX ] && continue
        cp -al "$entry" "$copy/" 2>/dev/null || cp -a "$entry" "$copy/" || exit 1
    done
    for entry in "$disc"/PELLIX/*; do
        case "$(basename "$entry")" in
        Language.lang) [ -n "$language" ] || cp "$entry" "$copy/PELLIX/" || exit 1 ;;
        Annot.ini) [ "$demo_case" = localzoom ] || ln -s "$entry" "$copy/PELLIX/" || exit 1 ;;
        *) ln -s "$entry" "$copy/PELLIX/" || exit 1 ;;
        esac
    done
    [ -n "$language" ] && echo "$language" >"$copy/PELLIX/Language.lang"
    # The phantom CT's slices (and their copies) with a local zoom round the bone insert, as a record the
    # viewer reads: type 12, the square (76, 52)-(100, 76), no factors.
    [ "$demo_case" = localzoom ] &&
        awk '{ print } /^\[DOE\^JOHN\|.*\.3\.1\.1\./ { print "9=12@76|52|100|76@@12@16777215@1@1$" }' \
            "$disc/PELLIX/Annot.ini" >"$copy/PELLIX/Annot.ini"
    disc=$copy
fi
mkdir -p "$out/windows" "$out/run" "$out/registry"
chmod 700 "$out/run"
rm -f "$out/windows/KXSettings.ini" "$out/ready.row" "$out/ready.$second" "$out/ready.$third" "$out"/ready.step*
demo="$out/run_viewer_$demo_case.sh"
# The viewer runs beside the script that clicks for it; ending the script ends the viewer.
cat >"$demo" <<SCRIPT
#!/bin/sh
ready=\$1
export PLATFORM_WINDOWS_DIR="$out/windows" PLATFORM_RUNTIME_DIR="$out/run" PLATFORM_REGISTRY_DIR="$out/registry"
export PLATFORM_MANIFEST="$disc/PELLIX/VIEWER.EXE.manifest" GALDRIC_PROBE_PROGRAM="$disc/PELLIX"
export GALDRIC_DEMO_READY="\$ready" $flag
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
echo "double-click at \$x \$y"
xdotool mousemove "\$x" "\$y" sleep 0.2 click --repeat 2 --delay 80 1
if [ -n "$second" ]; then
    wait_for "\$ready.$second" || exit 1
    read -r x y <"\$ready.$second"
    echo "$click at \$x \$y"
    xdotool mousemove "\$x" "\$y" sleep 0.3 $click
fi
if [ -n "$third" ]; then
    wait_for "\$ready.$third" || exit 1
    read -r x1 y1 x2 y2 <"\$ready.$third"
    echo "drag from \$x1 \$y1 to \$x2 \$y2"
    xdotool mousemove "\$x1" "\$y1" sleep 0.3 mousedown 1 sleep 0.3 mousemove "\$x2" "\$y2" sleep 0.3 mouseup 1
fi
# Steps asked one after the other, until the ready file shows.
n=1
while [ -n "$steps" ] && [ ! -e "\$ready" ] && [ \$n -le 10 ]; do
    wait_for "\$ready.step\$n" || { [ -e "\$ready" ] && break; exit 1; }
    read -r action x1 y1 x2 y2 <"\$ready.step\$n"
    echo "step \$n: \$action \$x1 \$y1 \$x2 \$y2"
    case "\$action" in
    click) xdotool mousemove "\$x1" "\$y1" sleep 0.3 click 1 ;;
    rclick) xdotool mousemove "\$x1" "\$y1" sleep 0.3 click 3 ;;
    key) xdotool sleep 0.3 key "\$x1" ;;
    move) xdotool mousemove "\$x1" "\$y1" sleep 0.3 mousemove "\$((x1 + 2))" "\$y1" ;;
    drag) xdotool mousemove "\$x1" "\$y1" sleep 0.3 mousedown 1 sleep 0.3 mousemove "\$(((x1 + x2) / 2))" \\
              "\$(((y1 + y2) / 2))" sleep 0.2 mousemove "\$x2" "\$y2" sleep 0.3 mouseup 1 ;;
    esac
    n=\$((n + 1))
done
wait \$viewer
SCRIPT
chmod +x "$demo"
. "$(dirname "$0")/xvfb_common.sh"

ready_checks "$checks"
[ -n "$shot" ] && { cp "$out/screen.png" "$shot" || status=1; }
[ $status -eq 0 ] && echo "PASS: $what is on the X server's screen (${shot:-$out/screen.png})"
exit $status
