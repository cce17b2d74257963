#!/bin/sh
# Shows the annotation settings dialog in Spanish on a real X server (Xvfb, on its own display
# number), takes a screenshot through the server (xwd) and checks its background, a colour button and
# the ink of its texts where the demo says they are. Skipped (exit 77), not failed, where Xvfb
# cannot start.
# Usage: xvfb_settings_test.sh <xvfb_settings_demo> <output folder>
set -u
demo=$1
out=$2
screen_size=420x560
. "$(dirname "$0")/xvfb_common.sh"

# The ready file is written once, so it is complete once it is there.
sleep 0.2
ready_checks 4
check 410 550 0,0,0 "the screen outside the window"
[ $status -eq 0 ] && echo "PASS: the settings dialog is on the X server's screen ($out/screen.png)"
exit $status
