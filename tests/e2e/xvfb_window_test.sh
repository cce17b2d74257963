#!/bin/sh
# Shows a window with children drawn by WM_PAINT on a real X server (Xvfb, on its own display number),
# takes a screenshot through the server (xwd) and checks the ink at known points. Skipped (exit 77), not
# failed, where Xvfb cannot start.
# Usage: xvfb_window_test.sh <xvfb_window_demo> <output folder>
set -u
demo=$1
out=$2
. "$(dirname "$0")/xvfb_common.sh"

check 30 30 255,0,0 "first child"
check 130 30 0,160,0 "second child"
check 5 5 200,200,200 "parent"
check 200 60 200,200,200 "parent"
check 300 200 0,0,0 "the screen outside the window"
# The text leaves dark ink in its band and none below it.
dark=$(ink 140x20+10+78)
[ "$dark" -ge 30 ] || { echo "FAIL: only $dark dark pixels where the text is"; status=1; }
[ $status -eq 0 ] && echo "PASS: the window, its children and its text are on the X server's screen ($out/screen.png)"
exit $status
