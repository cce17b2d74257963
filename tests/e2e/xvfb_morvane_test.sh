#!/bin/sh
# Four display controls from Morvane_R.ocx on a real X server (Xvfb), showing the sample disc's CT, MR,
# colour and XA images; a screenshot through the server and the colour at one probe in each picture, within
# a tolerance. Skipped (exit 77), not failed, where Xvfb cannot start.
# Usage: xvfb_morvane_test.sh <xvfb_morvane_demo> <disc folder> <output folder>
set -u
disc=$2
out=$3
screen_size=640x560
demo_bin=$1
demo="$out/run_demo.sh"
mkdir -p "$out"
printf '#!/bin/sh\nexec "%s" "$1" "%s"\n' "$demo_bin" "$disc" >"$demo"
chmod +x "$demo"
. "$(dirname "$0")/xvfb_common.sh"

while read -r x y r g b what; do
    near "$x" "$y" "$r,$g,$b" 60 "$what"
done <"$out/ready"
[ $status -eq 0 ] && echo "PASS: four controls show the disc's images on the X server's screen ($out/screen.png)"
exit $status
