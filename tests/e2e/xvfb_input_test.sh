#!/bin/sh
# A display control from Morvane_R.ocx on a real X server (Xvfb) showing the sample disc's CT, driven by
# xdotool as a person's mouse: a right drag down and to the right changes the window, so the picture's
# brightness at a grey probe changes; then, with the distance tool armed, a left drag draws a distance whose
# label puts text ink beside it. Screenshots before and after ($out/screen.png, $out/after_window.png,
# $out/after_distance.png). Skipped (exit 77), not failed, where Xvfb or xdotool is missing.
# Usage: xvfb_input_test.sh <xvfb_input_demo> <disc folder> <output folder>
set -u
command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is not installed"; exit 77; }
disc=$2
out=$3
screen_size=640x560
demo_bin=$1
demo="$out/run_demo.sh"
mkdir -p "$out"
printf '#!/bin/sh\nexec "%s" "$1" "%s"\n' "$demo_bin" "$disc" >"$demo"
chmod +x "$demo"
. "$(dirname "$0")/xvfb_common.sh"

read -r _ px py <<EOT
$(grep '^probe' "$out/ready")
EOT
read -r _ left top right bottom <<EOT
$(grep '^control' "$out/ready")
EOT
tools=$(grep '^tools' "$out/ready" | cut -d' ' -f2)
before=$(pixel "$px" "$py")

shot() {
    xwd -root -silent -display ":$display" >"$out/$1.xwd" && "$convert" "$out/$1.xwd" "$out/$1.png"
}
# The right drag: press, ten steps of 10 pixels down and right, release.
cx=$(((left + right) / 2))
cy=$(((top + bottom) / 2))
DISPLAY=":$display" xdotool mousemove "$cx" "$cy" sleep 0.2 mousedown 3 sleep 0.1
for i in 1 2 3 4 5 6 7 8 9 10; do
    DISPLAY=":$display" xdotool mousemove "$((cx + 10 * i))" "$((cy + 10 * i))" sleep 0.05
done
DISPLAY=":$display" xdotool mouseup 3 sleep 0.5
shot after_window || { echo "FAIL: xwd"; exit 1; }
after=$("$convert" "$out/after_window.png" -format "%[fx:int(255*p{$px,$py}.r+0.5)],%[fx:int(255*p{$px,$py}.g+0.5)],%[fx:int(255*p{$px,$py}.b+0.5)]" info:)
if [ "$after" = "$before" ]; then
    echo "FAIL: the right drag left the probe ($px, $py) at $before"
    status=1
else
    echo "PASS: the right drag changed the probe ($px, $py) from $before to $after ($out/after_window.png)"
fi

# The distance: a left drag across the lower half, the label drawn beside its end.
if [ "$tools" != 1 ]; then
    echo "SKIP (part): the distance tool cannot be armed yet (the annotation layer's mouse tools are not built)"
else
    DISPLAY=":$display" xdotool mousemove "$((left + 60))" "$((bottom - 80))" sleep 0.2 mousedown 1 sleep 0.1
    for i in 1 2 3 4 5 6 7 8; do
        DISPLAY=":$display" xdotool mousemove "$((left + 60 + 30 * i))" "$((bottom - 80))" sleep 0.05
    done
    DISPLAY=":$display" xdotool mouseup 1 sleep 0.1 click 1 sleep 0.5
    shot after_distance || { echo "FAIL: xwd"; exit 1; }
    changed=$("$convert" "$out/after_window.png" "$out/after_distance.png" -compose difference -composite \
        -crop "320x60+$((left + 40))+$((bottom - 120))" -colorspace gray -threshold 10% \
        -format "%[fx:int(mean*w*h+0.5)]" info:)
    if [ "$changed" -lt 40 ]; then
        echo "FAIL: the distance drew $changed pixels around its line and label"
        status=1
    else
        echo "PASS: the distance and its label drew $changed pixels ($out/after_distance.png)"
    fi
fi
exit $status
