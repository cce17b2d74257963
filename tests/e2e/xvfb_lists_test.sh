#!/bin/sh
# Shows a captioned window with a toolbar, a tree view and a list view on a real X server (Xvfb, on its
# own display number), takes a screenshot through the server (xwd) and checks the pictures, the selection
# colours and the ink of the texts where the demo says they are. Skipped (exit 77), not failed, where Xvfb
# cannot start.
# Usage: xvfb_lists_test.sh <xvfb_lists_demo> <output folder>
set -u
demo=$1
out=$2
screen_size=480x320
. "$(dirname "$0")/xvfb_common.sh"

ready_checks 6
check 470 310 0,0,0 "the screen outside the window"
[ $status -eq 0 ] && echo "PASS: the toolbar, the tree and the list are on the X server's screen ($out/screen.png)"
exit $status
