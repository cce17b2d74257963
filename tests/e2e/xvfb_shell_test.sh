#!/bin/sh
# Shows the image toolbar and a progress window, two top-level windows of one process, on a real X server
# (Xvfb, on its own display number), takes a screenshot through the server (xwd) and checks the button faces
# and the ink of the glyphs and texts of both where the demo says they are. Skipped (exit 77), not failed,
# where Xvfb cannot start.
# Usage: xvfb_shell_test.sh <xvfb_shell_demo> <output folder>
set -u
demo=$1
out=$2
screen_size=480x320
. "$(dirname "$0")/xvfb_common.sh"

ready_checks 8
[ $status -eq 0 ] && echo "PASS: both windows are on the X server's screen ($out/screen.png)"
exit $status
