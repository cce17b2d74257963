#!/bin/sh
# dicom_render --viewport on an axial image of 48 x 32 pixels (letters [R] left, [L] right, [A] top, [P]
# bottom) whose top-left quadrant is bright, top-right quadrant grey and bottom half dark: after each
# orientation transform the fitted image rectangle, the final orientation state, the letter on each side
# and the quadrant colours must be those the transform gives. The renders stay in RENDERDIR.
#
#   dicom_render_viewport_test.sh DICOM_RENDER DUMP2DCM RENDERDIR
set -euf # no pathname expansion: the letters "[R]"... are patterns to the shell
render=$1
dump2dcm=$2
renders=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$renders"
# Nothing of the user's settings is read; Qt draws off-screen.
export PLATFORM_REGISTRY_DIR="$work/registry" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work"

pixels=$(awk 'BEGIN { sep = ""; for (y = 0; y < 32; y++) for (x = 0; x < 48; x++) {
    v = y >= 16 ? 100 : x < 24 ? 255 : 180; printf "%s%02x", sep, v; sep = "\\" } }')
cat > "$work/axial.dump" <<EOF
(0008,0016) UI =SecondaryCaptureImageStorage
(0008,0018) UI [1.2.826.0.1.3680043.10.5417.9.1.1]
(0008,0060) CS [OT]
(0010,0010) PN [PHANTOM^ORIENT]
(0010,0020) LO [VIEW0001]
(0020,000d) UI [1.2.826.0.1.3680043.10.5417.9.1.2]
(0020,000e) UI [1.2.826.0.1.3680043.10.5417.9.1.3]
(0020,0013) IS [1]
(0020,0037) DS [1\0\0\0\1\0]
(0028,0002) US 1
(0028,0004) CS [MONOCHROME2]
(0028,0010) US 32
(0028,0011) US 48
(0028,0100) US 8
(0028,0101) US 8
(0028,0102) US 7
(0028,0103) US 0
(0028,1050) DS [128]
(0028,1051) DS [256]
(7fe0,0010) OB $pixels
EOF
"$dump2dcm" -q +l 16384 +te "$work/axial.dump" "$work/axial.dcm" || fail "dump2dcm"

# The viewport is 240 x 200: the unturned picture fills its width (zoom 5), a quarter-turned one its height.
flat="0,20,240,180"
turned="54,0,187,200"
# Probe points: the centres of the quadrants of each image rectangle, and one point of the black surround.
quadrants() {
    case $1 in
    "$flat") echo "tl=60,60 tr=180,60 bl=60,140 br=180,140 out=60,10" ;;
    *) echo "tl=87,50 tr=153,50 bl=87,150 br=153,150 out=30,150" ;;
    esac
}
# The class of a grey level as the window shows the three stored values.
class() {
    if [ "$1" -eq 0 ]; then echo black
    elif [ "$1" -ge 230 ]; then echo bright
    elif [ "$1" -ge 150 ] && [ "$1" -le 210 ]; then echo grey
    elif [ "$1" -ge 60 ] && [ "$1" -le 130 ]; then echo dark
    else echo "other($1)"; fi
}

# name | transforms | image rect | state | letters left top right bottom | bright and grey quadrants
cases="identity||$flat|LTRB|[R] [A] [L] [P]|tl tr
rotate_right|3|$turned|BLTR|[P] [R] [A] [L]|tr br
rotate_left|2|$turned|TRBL|[A] [L] [P] [R]|bl tl
flip_horizontal|5|$flat|RTLB|[L] [A] [R] [P]|tr tl
flip_vertical|0|$flat|LBRT|[R] [P] [L] [A]|bl br
half_turn|3 3|$flat|RBLT|[L] [P] [R] [A]|br bl
rotate_right_then_flip_horizontal|3 5|$turned|TLBR|[A] [R] [P] [L]|tl bl
flip_vertical_rotate_right|1|$turned|TLBR|[A] [R] [P] [L]|tl bl"

echo "$cases" | while IFS='|' read -r name transforms rect state letters marks; do
    args=""
    for t in $transforms; do args="$args --orient $t"; done
    probes=""
    for q in $(quadrants "$rect"); do probes="$probes --probe ${q#*=}"; done
    out="$work/$name.out"
    # shellcheck disable=SC2086
    "$render" --viewport 240x200 $args $probes "$work/axial.dcm" "$renders/viewport_$name.png" > "$out" ||
        fail "$name: exit $?"
    grep -q "^viewport 240x200: image rect $rect zoom [0-9.]* orientation $state\$" "$out" ||
        fail "$name: image rectangle or state: $(grep '^viewport' "$out")"

    # Each letter in its slot, on its side of the viewport, drawn there.
    # shellcheck disable=SC2086
    set -- $letters
    for side in left top right bottom; do
        line=$(grep "^letter $side " "$out") || fail "$name: no $side letter"
        echo "$line" | grep -q " text=$(printf '%s' "$1" | sed 's/[][]/\\&/g') " ||
            fail "$name: $side letter: $line (expected $1)"
        echo "$line" | awk -v side="$side" '{
            split(substr($4, 6), r, ","); ink = substr($6, 5) + 0
            ok = $5 == "shown=1" && ink > 0
            if (side == "left") ok = ok && r[3] <= 60 && r[2] >= 50 && r[4] <= 150
            if (side == "right") ok = ok && r[1] >= 180 && r[2] >= 50 && r[4] <= 150
            if (side == "top") ok = ok && r[4] <= 50 && r[1] >= 60 && r[3] <= 180
            if (side == "bottom") ok = ok && r[2] >= 150 && r[1] >= 60 && r[3] <= 180
            exit !ok }' || fail "$name: $side letter not drawn on its side: $line"
        shift
    done

    # The bright and grey quadrants where the transform puts them, the other two dark, black around.
    bright=${marks% *}
    grey=${marks#* }
    for q in $(quadrants "$rect"); do
        key=${q%%=*}
        point=${q#*=}
        value=$(grep "^probe $point: " "$out" | awk '{ print ($3 == $4 && $4 == $5) ? $3 : -1 }')
        if [ -z "$value" ] || [ "$value" -lt 0 ]; then
            fail "$name: probe $point: $(grep "^probe $point" "$out")"
        fi
        case $key in
        "$bright") want=bright ;;
        "$grey") want=grey ;;
        out) want=black ;;
        *) want=dark ;;
        esac
        [ "$(class "$value")" = "$want" ] || fail "$name: $key quadrant at $point is $(class "$value"), expected $want"
    done
    [ "$(head -c 8 "$renders/viewport_$name.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
        fail "$name: no PNG written"
done

# Levels that draw no letters still report them, as not shown and leaving no ink.
"$render" --viewport 240x200 --level 0 "$work/axial.dcm" "$renders/viewport_level_0.png" > "$work/level0" ||
    fail "level 0: exit $?"
[ "$(grep -c '^letter .* shown=0 ink=0$' "$work/level0")" -eq 4 ] || fail "level 0: $(cat "$work/level0")"
grep -q '^letter left text=\[R\] ' "$work/level0" || fail "level 0 letters: $(cat "$work/level0")"

# Bad command lines.
for bad in "--viewport 0x200" "--viewport 240" "--viewport 240x200 --orient 10" "--orient 3" \
    "--viewport 240x200 --level 5" "--viewport 240x200 --probe 3"; do
    status=0
    # shellcheck disable=SC2086
    "$render" $bad "$work/axial.dcm" "$work/bad.png" > /dev/null 2>&1 || status=$?
    [ "$status" -eq 64 ] || fail "'$bad': exit $status, expected 64"
done
echo "dicom_render --viewport: letters and pixels follow every transform; renders in $renders"
