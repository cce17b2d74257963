# Shared by the end-to-end tests on a real X server: starts Xvfb on a free display number, runs a demo
# program on it until the demo writes its ready file, and takes a screenshot through the server (xwd,
# converted to PNG). Exits 77 (skipped) where Xvfb cannot start. Source it with $demo and $out set (and
# $ready_wait, tenths of a second, when the demo needs more than 10 seconds); it leaves $out/screen.png and
# defines pixel X Y (prints R,G,B), check X Y R,G,B WHAT (sets status=1 on a mismatch) and near X Y R,G,B
# TOLERANCE WHAT (the same, each component within the tolerance).
convert=/usr/bin/convert
mkdir -p "$out"
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed"; exit 77; }
command -v xwd >/dev/null 2>&1 || { echo "SKIP: xwd is not installed"; exit 77; }
[ -x "$convert" ] || { echo "SKIP: ImageMagick is not installed"; exit 77; }

# The server picks a free display number itself and writes it once it accepts connections: tests starting
# their servers at the same moment never share one (a number chosen here could be taken by another run
# between the choice and the server's start). -noreset: by default the server resets each time its last
# client leaves (a launcher that ends, an xwininfo that polls) and can refuse a program that connects
# during the reset ("could not connect to display").
rm -f "$out/display"
Xvfb -displayfd 3 -screen 0 "${screen_size:-320x240}x24" -nolisten tcp -noreset 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb=$!
display=""
for i in $(seq 1 100); do
    kill -0 "$xvfb" 2>/dev/null || { xvfb=""; break; }
    display=$(head -n 1 "$out/display" 2>/dev/null)
    [ -n "$display" ] && break
    sleep 0.1
done
demo_pid=""
cleanup() {
    [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
[ -n "$display" ] || { echo "SKIP: Xvfb could not start on a free display"; cat "$out/xvfb.log"; exit 77; }

rm -f "$out/ready"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$demo" "$out/ready" >"$out/demo.log" 2>&1 &
demo_pid=$!
for i in $(seq 1 "${ready_wait:-100}"); do
    [ -e "$out/ready" ] && break
    kill -0 "$demo_pid" 2>/dev/null || { echo "FAIL: the demo ended early"; cat "$out/demo.log" "$out/xvfb.log"; exit 1; }
    sleep 0.1
done
[ -e "$out/ready" ] || { echo "FAIL: the demo never painted"; cat "$out/demo.log"; exit 1; }

xwd -root -silent -display ":$display" >"$out/screen.xwd" || { echo "FAIL: xwd"; exit 1; }
"$convert" "$out/screen.xwd" "$out/screen.png" || { echo "FAIL: convert"; exit 1; }

status=0
pixel() {
    "$convert" "$out/screen.png" -format "%[fx:int(255*p{$1,$2}.r+0.5)],%[fx:int(255*p{$1,$2}.g+0.5)],%[fx:int(255*p{$1,$2}.b+0.5)]" info:
}
check() {
    got=$(pixel "$1" "$2")
    if [ "$got" != "$3" ]; then
        echo "FAIL: pixel ($1, $2) is $got, expected $3 ($4)"
        status=1
    fi
}
near() {
    got=$(pixel "$1" "$2")
    bad=""
    for k in 1 2 3; do
        g=$(echo "$got" | cut -d, -f$k)
        e=$(echo "$3" | cut -d, -f$k)
        d=$((g - e))
        [ "$d" -lt 0 ] && d=$((-d))
        [ "$d" -gt "$4" ] && bad=1
    done
    if [ -n "$bad" ]; then
        echo "FAIL: pixel ($1, $2) is $got, expected $3 within $4 ($5)"
        status=1
    fi
}
# The number of dark pixels (text ink) in a WxH+X+Y area of the screenshot.
ink() {
    "$convert" "$out/screen.png" -crop "$1" -colorspace gray -threshold 50% -negate -format "%[fx:int(mean*w*h+0.5)]" info:
}
# Runs the checks the demo wrote into its ready file ("check X Y R,G,B what", "near X Y R,G,B tolerance
# what" or "ink WxH+X+Y least what"); fewer than $1 of them is a failure too. The file is written once, so it is complete once it is there.
ready_checks() {
    sleep 0.2
    count=0
    while read -r kind a b c rest; do
        case "$kind" in
        check)
            check "$a" "$b" "$c" "$rest"
            count=$((count + 1))
            ;;
        near)
            near "$a" "$b" "$c" "${rest%% *}" "${rest#* }"
            count=$((count + 1))
            ;;
        ink)
            dark=$(ink "$a")
            [ "$dark" -ge "$b" ] || { echo "FAIL: only $dark dark pixels for $c $rest"; status=1; }
            count=$((count + 1))
            ;;
        esac
    done <"$out/ready"
    [ "$count" -ge "$1" ] || { echo "FAIL: the demo gave $count checks"; status=1; }
}
