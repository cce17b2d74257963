#!/bin/sh
# Shows the image toolbar, or a progress window, on a real X server (Xvfb, on its own display number), takes
# a screenshot through the server (xwd) and checks the button faces and the ink of the glyphs and texts
# where the demo says they are. Skipped (exit 77), not failed, where Xvfb cannot start.
# Usage: xvfb_shell_test.sh <xvfb_shell_demo> <output folder> toolbar|progress
set -u
demo=$1
out=$2
GALDRIC_SHELL_DEMO=$3
export GALDRIC_SHELL_DEMO
screen_size=480x320
. "$(dirname "$0")/xvfb_common.sh"

ready_checks 4
[ $status -eq 0 ] && echo "PASS: the $GALDRIC_SHELL_DEMO window is on the X server's screen ($out/screen.png)"
exit $status
