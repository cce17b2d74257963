#!/bin/sh
# dicom_dump on the sample disc: every image is listed with its Pixel Data in every form of reading (the
# header reader stops before it); a file that is no image, a missing file and a bad command line give the
# reader's failure status and the usage status. One start per form lists the whole disc.
set -eu
dump=$1
disc=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

images=$(find "$disc/DICOM" -type f | sort)
count=$(echo "$images" | wc -l)
[ "$count" -ge 9 ] || fail "only $count images on the disc"

# Each image's listing, headed "== FILE", is checked on its own: the Pixel Data line (absent for the header
# reader) and the SOP Instance UID line.
for form in "" --file --first-frame --header; do
    # shellcheck disable=SC2086 # the file names are the disc's own, without spaces
    "$dump" $form $images > "$out" || fail "${form:-memory}: exit $?"
    awk -v form="${form:-memory}" -v want_pixels="$([ "$form" = --header ] && echo 0 || echo 1)" '
        function check() {
            if (pixels != want_pixels) { print "FAIL: " name " " form ": Pixel Data " (pixels ? "listed" : "missing"); bad = 1 }
            if (!uid) { print "FAIL: " name " " form ": no SOP Instance UID line"; bad = 1 }
        }
        /^== / { if (name != "") check(); name = substr($0, 4); pixels = 0; uid = 0; seen++; next }
        /^\(7FE0,0010\)/ { pixels = 1 }
        /^\(0008,0018\)  UI/ { uid = 1 }
        END { if (name != "") check(); if (seen != count) { print "FAIL: " form ": " seen " listings for " count " images"; bad = 1 } exit bad }
    ' count="$count" "$out" >&2 || exit 1
done

status=0; "$dump" "$disc/DICOMDIR" > "$out" || status=$?
[ "$status" -eq 4 ] || fail "DICOMDIR: exit $status, expected 4"
status=0; "$dump" "$disc/no such file" > "$out" 2>&1 || status=$?
[ "$status" -eq 4 ] || fail "missing file: exit $status, expected 4"
first=$(echo "$images" | head -1)
status=0; "$dump" "$first" "$disc/no such file" "$first" > "$out" 2>&1 || status=$?
[ "$status" -eq 4 ] || fail "one missing file among images: exit $status, expected 4"
[ "$(grep -c '^(7FE0,0010)' "$out")" -eq 2 ] || fail "one missing file among images: the others not listed"
status=0; "$dump" > "$out" 2>&1 || status=$?
[ "$status" -eq 64 ] || fail "no file named: exit $status, expected 64"
echo "dicom_dump: $count images read"
