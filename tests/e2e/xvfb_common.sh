# Shared by the end-to-end tests on a real X server: starts Xvfb on a free display number, runs a demo
# program on it until the demo writes its ready file, and takes a screenshot through the server (xwd,
# converted to PNG). Exits 77 (skipped) where Xvfb cannot start. Source it with $demo and $out set; it
# leaves $out/screen.png and defines pixel X Y (prints R,G,B) and check X Y R,G,B WHAT (sets status=1 on a
# mismatch).
convert=/usr/bin/convert
mkdir -p "$out"
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed"; exit 77; }
command -v xwd >/dev/null 2>&1 || { echo "SKIP: xwd is not installed"; exit 77; }
[ -x "$convert" ] || { echo "SKIP: ImageMagick is not installed"; exit 77; }

display=""
for n in $(seq 91 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=$n
        break
    fi
done
[ -n "$display" ] || { echo "SKIP: no free display number"; exit 77; }

Xvfb ":$display" -screen 0 "${screen_size:-320x240}x24" -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
demo_pid=""
cleanup() {
    [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

ready=""
for i in $(seq 1 50); do
    if xwd -root -silent -display ":$display" >/dev/null 2>&1; then
        ready=1
        break
    fi
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
[ -n "$ready" ] || { echo "SKIP: Xvfb could not start on :$display"; cat "$out/xvfb.log"; exit 77; }

rm -f "$out/ready"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$demo" "$out/ready" >"$out/demo.log" 2>&1 &
demo_pid=$!
for i in $(seq 1 100); do
    [ -e "$out/ready" ] && break
    kill -0 "$demo_pid" 2>/dev/null || { echo "FAIL: the demo ended early"; cat "$out/demo.log"; exit 1; }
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
# The number of dark pixels (text ink) in a WxH+X+Y area of the screenshot.
ink() {
    "$convert" "$out/screen.png" -crop "$1" -colorspace gray -threshold 50% -negate -format "%[fx:int(mean*w*h+0.5)]" info:
}
