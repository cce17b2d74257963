#!/bin/sh
# dicom_dump on the sample disc: every image is listed with its Pixel Data in every form of reading (the
# header reader stops before it); a file that is no image, a missing file and a bad command line give the
# reader's failure status and the usage status.
set -eu
dump=$1
disc=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

count=0
for image in $(find "$disc/DICOM" -type f | sort); do
    for form in "" --file --first-frame; do
        "$dump" $form "$image" > "$out" || fail "$image $form: exit $?"
        grep -q '^(7FE0,0010)' "$out" || fail "$image $form: no Pixel Data line"
        grep -q '^(0008,0018)  UI' "$out" || fail "$image $form: no SOP Instance UID line"
    done
    "$dump" --header "$image" > "$out" || fail "$image --header: exit $?"
    grep -q '^(7FE0,0010)' "$out" && fail "$image --header: Pixel Data listed"
    count=$((count + 1))
done
[ "$count" -ge 9 ] || fail "only $count images on the disc"

status=0; "$dump" "$disc/DICOMDIR" > "$out" || status=$?
[ "$status" -eq 4 ] || fail "DICOMDIR: exit $status, expected 4"
status=0; "$dump" "$disc/no such file" > "$out" 2>&1 || status=$?
[ "$status" -eq 4 ] || fail "missing file: exit $status, expected 4"
status=0; "$dump" > "$out" 2>&1 || status=$?
[ "$status" -eq 64 ] || fail "no file named: exit $status, expected 64"
echo "dicom_dump: $count images read"
