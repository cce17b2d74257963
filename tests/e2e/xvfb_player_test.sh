#!/bin/sh
# The multi-frame player dialog on a real X server (Xvfb), stopped on the first frame of the sample disc's
# XA run; a screenshot through the server and the colour at the frame's disc and where the last frame has
# it, within a tolerance. Skipped (exit 77), not failed, where Xvfb cannot start.
# Usage: xvfb_player_test.sh <xvfb_player_demo> <output folder>
set -u
demo=$1
out=$2
screen_size=400x520
. "$(dirname "$0")/xvfb_common.sh"

while read -r x y r g b what; do
    near "$x" "$y" "$r,$g,$b" 60 "$what"
done <"$out/ready"
[ $status -eq 0 ] && echo "PASS: the player dialog shows the run's first frame on the X server's screen ($out/screen.png)"
exit $status
