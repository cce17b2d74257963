#!/bin/sh
# The stenosis analysis as a person runs it on a real X server (Xvfb): a display control from Morvane_R.ocx
# shows the sample disc's stenosis run with the analysis started by its host; xdotool clicks a point near the
# vessel's left end and double-clicks near its right end. The results dialog opens beside the viewport with
# its numbers, and the vessel's outline is drawn in the viewport. Screenshot: $out/results.png. Skipped (exit 77), not failed,
# where Xvfb or xdotool is missing.
# Usage: xvfb_cardiac_test.sh <xvfb_cardiac_demo> <disc folder> <output folder>
set -u
command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is not installed"; exit 77; }
disc=$2
out=$3
screen_size=900x600
demo_bin=$1
demo="$out/run_demo.sh"
mkdir -p "$out"
rm -f "$out/ready.dialog"
printf '#!/bin/sh\nexec "%s" "$1" "%s"\n' "$demo_bin" "$disc" >"$demo"
chmod +x "$demo"
. "$(dirname "$0")/xvfb_common.sh"

read -r _ left top right bottom <<EOT
$(grep '^control' "$out/ready")
EOT
zoom=$(grep '^zoom' "$out/ready" | cut -d' ' -f2)
# The 512 x 512 picture centred in the client area at the zoom: image (x, 256) on the screen.
at_x() { echo "$1 $zoom $left $right" | awk '{ printf "%d", $3 + ($4 - $3 - 512 * $2) / 2 + ($1 + 0.5) * $2 }'; }
row=$(echo "$zoom $top $bottom" | awk '{ printf "%d", $2 + ($3 - $2 - 512 * $1) / 2 + 256.5 * $1 }')
DISPLAY=":$display" xdotool mousemove "$(at_x 60)" "$row" sleep 0.3 click 1 sleep 0.6
DISPLAY=":$display" xdotool mousemove "$(at_x 452)" "$row" sleep 0.3 click --repeat 2 --delay 80 1
for i in $(seq 1 100); do
    [ -e "$out/ready.dialog" ] && break
    sleep 0.1
done
[ -e "$out/ready.dialog" ] || { echo "FAIL: no results dialog after the double click"; cat "$out/demo.log"; exit 1; }
sleep 2
xwd -root -silent -display ":$display" >"$out/results.xwd" && "$convert" "$out/results.xwd" "$out/results.png" ||
    { echo "FAIL: xwd"; exit 1; }
cp "$out/results.png" "$out/screen.png" # what pixel and near read
read -r _ dl dt dr db <<EOT
$(cat "$out/ready.dialog")
EOT
# Beside the viewport, in the dialog's face colour, with its four result lines: text ink in its lower half.
near "$((dl + 4))" "$((db - 4))" "212,208,200" 40 "the results dialog's face"
text=$("$convert" "$out/results.png" -crop "$((dr - dl))x$(((db - dt) / 3))+$dl+$((dt + (db - dt) / 2))" \
    -colorspace gray -threshold 50% -negate -format "%[fx:int(mean*w*h+0.5)]" info:)
if [ "$dl" -lt "$right" ] || [ "$text" -lt 100 ] || [ "$text" -gt 3000 ]; then
    echo "FAIL: the results dialog at ($dl, $dt) shows $text pixels of text ink"
    status=1
else
    echo "PASS: the results dialog beside the viewport shows its numbers ($text pixels of ink, $out/results.png)"
fi
# The outline's green along the vessel in the viewport.
green=$("$convert" "$out/results.png" -crop "$((right - left))x40+$left+$((row - 20))" -fuzz 25% \
    -fill white -opaque "rgb(160,255,0)" -fill black +opaque white -format "%[fx:int(mean*w*h+0.5)]" info:)
if [ "$green" -lt 100 ]; then
    echo "FAIL: the vessel's outline shows $green green pixels"
    status=1
else
    echo "PASS: the vessel's outline is drawn ($green green pixels)"
fi
exit $status
