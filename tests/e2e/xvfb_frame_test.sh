#!/bin/sh
# The main frame in its viewer layout on a real X server (Xvfb): a screenshot through the server (xwd), the
# grid's pane and the ink of two tool row buttons where the demo says they are. Skipped (exit 77), not
# failed, where Xvfb cannot start.
# Usage: xvfb_frame_test.sh <xvfb_frame_demo> <disc folder> <output folder>
set -u
disc=$2
out=$3
screen_size=1024x768
demo_bin=$1
demo="$out/run_demo.sh"
mkdir -p "$out"
printf '#!/bin/sh\nexec "%s" "$1" "%s" "%s"\n' "$demo_bin" "$disc" "$out/work" >"$demo"
chmod +x "$demo"
. "$(dirname "$0")/xvfb_common.sh"

sleep 0.2
ready_checks 3
[ $status -eq 0 ] && echo "PASS: the main frame's viewer layout is on the X server's screen ($out/screen.png)"
exit $status
