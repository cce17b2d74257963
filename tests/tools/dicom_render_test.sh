#!/bin/sh
# dicom_render on the sample disc: the CT phantom's stored values are Hounsfield units and its file window is
# the default; the angiographic run renders its last frame; the colour bars render as they are; every output
# is a PNG file; a viewport's alert reads in the program's language; a file that is no image, a missing
# language table and a bad command line give their statuses.
set -eu
render=$1
disc=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing of the user's settings is read; Qt draws off-screen.
export PLATFORM_REGISTRY_DIR="$work/registry" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$1 is not a PNG file"; }

"$render" "$disc/DICOM/P1/ST1/SE1/IM1" "$work/ct.png" > "$work/out" || fail "CT: exit $?"
grep -q '^stored range: -3024 1000$' "$work/out" || fail "CT range: $(cat "$work/out")"
grep -q '^default window: centre 40 width 400 (file)$' "$work/out" || fail "CT window: $(cat "$work/out")"
png "$work/ct.png"
"$render" --window 1000 500 "$disc/DICOM/P1/ST1/SE1/IM1" "$work/bone.png" > "$work/out" || fail "CT bone window"
grep -q 'window centre 1000 width 500$' "$work/out" || fail "CT bone window: $(cat "$work/out")"

"$render" --frame 8 "$disc/DICOM/P2/ST1/SE1/IM1" "$work/xa.png" > "$work/out" || fail "XA: exit $?"
grep -q '^frames: 8$' "$work/out" || fail "XA frames: $(cat "$work/out")"
grep -q '^stored range: 40 220$' "$work/out" || fail "XA range: $(cat "$work/out")"
png "$work/xa.png"

"$render" "$disc/DICOM/P2/ST1/SE2/IM1" "$work/bars.png" > "$work/out" || fail "colour: exit $?"
grep -q '^stored range: 0 255$' "$work/out" || fail "colour range: $(cat "$work/out")"
png "$work/bars.png"

# A viewport shows the texts a user reads: the lossy copy's alert comes from the program's language table
# (French, as resources/Language.lang selects), never the missing-table text.
"$render" --viewport 256x256 "$disc/DICOM/P2/ST1/SE3/IM1" "$work/lossy.png" > "$work/out" 2>&1 ||
    fail "lossy copy viewport: exit $?"
# The texts are Windows-1252: "é" is one byte.
LC_ALL=C grep -q '^alert 26 text=Image compress.e avec perte$' "$work/out" || fail "lossy alert: $(cat "$work/out")"
grep -q 'Language File not found' "$work/out" && fail "no language table: $(cat "$work/out")"
mkdir "$work/no-language"
status=0; "$render" --language-dir "$work/no-language" "$disc/DICOM/P1/ST1/SE1/IM1" "$work/ct.png" \
    > /dev/null 2>&1 || status=$?
[ "$status" -eq 64 ] || fail "no language table: exit $status, expected 64"

status=0; "$render" --frame 9 "$disc/DICOM/P2/ST1/SE1/IM1" "$work/none.png" > /dev/null 2>&1 || status=$?
[ "$status" -eq 5 ] || fail "frame 9 of 8: exit $status, expected 5"
status=0; "$render" "$disc/DICOMDIR" "$work/dir.png" > /dev/null 2>&1 || status=$?
[ "$status" -eq 4 ] || fail "DICOMDIR: exit $status, expected 4"
status=0; "$render" "$disc/DICOMDIR" > /dev/null 2>&1 || status=$?
[ "$status" -eq 64 ] || fail "no output named: exit $status, expected 64"
echo "dicom_render: CT, XA and colour images rendered"
