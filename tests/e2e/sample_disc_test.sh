#!/bin/sh
# Checks the sample disc of the build with DCMTK's dcmdump, an implementation independent of ours:
# the DICOMDIR's hierarchy, every referenced file, the transfer syntaxes, the cine attributes and
# pixel values against the phantoms documented in samples/sample_disc_generator.cpp, and the compressed
# copies listed in samples/CMakeLists.txt.
#
# Usage: sample_disc_test.sh DISC_FOLDER SHOW_DISC_SCRIPT [DICOM_RENDER]
#
# With DICOM_RENDER (tests/tools/dicom_render) the compressed copies are also shown through our display
# path beside their originals.
#
# Lists of numbers are split on purpose with `set -- $list`; globbing is off so that is safe.
# shellcheck disable=SC2086
set -uf

if [ $# -ne 2 ] && [ $# -ne 3 ]; then
    echo "usage: $0 DISC_FOLDER SHOW_DISC_SCRIPT [DICOM_RENDER]" >&2
    exit 2
fi
disc=$1
show_disc=$2
render=${3:-}
passed=0
failed=0

pass() { passed=$((passed + 1)); }
fail() {
    failed=$((failed + 1))
    echo "FAIL: $*"
}
# check NAME ACTUAL EXPECTED
check() {
    if [ "$2" = "$3" ]; then
        pass
    else
        fail "$1: got '$2', expected '$3'"
    fi
}

if [ ! -f "$disc/DICOMDIR" ]; then
    echo "FAIL: no $disc/DICOMDIR (build the target sample_disc first)"
    exit 1
fi

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT INT TERM

# The value of one element of FILE as dcmdump prints it, without brackets ("=Name" for known UIDs): its first
# occurrence, nested ones included, as dcmdump's search gives it. Further options go to dcmdump (+U8 shows
# text in UTF-8). Each file is dumped once per set of options and its listing kept for the next element.
listing() {
    echo "$work/$(echo "$*" | tr '/ +' '__p').listing"
}
attr() {
    _file=$1 _tag=$(echo "$2" | tr 'A-F' 'a-f')
    shift 2
    _listing=$(listing "$_file" "$@")
    [ -f "$_listing" ] || dcmdump -q "$@" "$_file" >"$_listing" 2>/dev/null
    sed -n "/^ *($_tag) /{
        s/^ *([0-9a-fA-F,]*) [A-Za-z][A-Za-z] //
        s/ *#.*\$//
        s/^\[\(.*\)\]\$/\1/
        p
        q
    }" "$_listing"
}

# dcmdump reads the file without any error or warning; its listing is kept for attr.
read_clean() {
    if dcmdump "$1" >"$(listing "$1")" 2>"$work/err" && [ ! -s "$work/err" ]; then
        pass
    else
        fail "dcmdump $1: $(head -3 "$work/err")"
    fi
}

# --- DICOMDIR ---------------------------------------------------------------------------------------
read_clean "$disc/DICOMDIR"
dcmdump -q "$disc/DICOMDIR" >"$work/dicomdir.txt" 2>/dev/null
for level in "PATIENT 3" "STUDY 6" "SERIES 18" "IMAGE 52"; do
    set -- $level
    check "$1 records" "$(grep -c "\"Directory Record\" $1 " "$work/dicomdir.txt")" "$2"
done
check "file-set ID" "$(attr "$disc/DICOMDIR" 0004,1130)" "GALDRIC_SAMPLES"
if [ -d "$disc/PELLIX" ]; then pass; else fail "no PELLIX folder"; fi

# The viewer's tree follows the record offsets; show-disc walks them the same way.
if sh "$show_disc" "$disc" >"$work/show.txt" 2>&1; then
    pass
else
    fail "show-disc.sh failed: $(tail -3 "$work/show.txt")"
fi
check "show-disc summary" "$(tail -1 "$work/show.txt")" "3 patients, 6 studies, 18 series, 52 images"

# --- every image record: file present, readable, same SOP instance and transfer syntax ---------------
awk '
/"Directory Record" IMAGE/ { inImage = 1; next }
/"Directory Record"/       { inImage = 0; next }
inImage && /^    \(0004,1500\)/ { id = $0; sub(/^[^[]*\[/, "", id); sub(/\].*$/, "", id); gsub(/\\/, "/", id) }
inImage && /^    \(0004,1511\)/ { uid = $0; sub(/^[^[]*\[/, "", uid); sub(/\].*$/, "", uid) }
inImage && /^    \(0004,1512\)/ { ts = $0; sub(/^.* UI /, "", ts); sub(/ .*$/, "", ts); print id, uid, ts }
' "$work/dicomdir.txt" >"$work/images.txt"
check "image records with file ID, UID and syntax" "$(wc -l <"$work/images.txt" | tr -d ' ')" "52"
while read -r id uid ts; do
    file=$disc/$id
    if [ ! -f "$file" ]; then
        fail "$id: referenced file missing"
        continue
    fi
    read_clean "$file"
    check "$id SOPInstanceUID" "$(attr "$file" 0008,0018)" "$uid"
    check "$id TransferSyntaxUID" "$(attr "$file" 0002,0010)" "$ts"
done <"$work/images.txt"

# The disc carries both little endian syntaxes.
check "CT syntax" "$(attr "$disc/DICOM/P1/ST1/SE1/IM1" 0002,0010)" "=LittleEndianExplicit"
check "MR syntax" "$(attr "$disc/DICOM/P1/ST2/SE1/IM1" 0002,0010)" "=LittleEndianImplicit"

# --- attributes ---------------------------------------------------------------------------------------
ct=$disc/DICOM/P1/ST1/SE1/IM1
xa=$disc/DICOM/P2/ST1/SE1/IM1
while read -r file tag expected; do
    check "$file $tag" "$(attr "$disc/$file" "$tag")" "$expected"
done <<EOF
DICOM/P1/ST1/SE1/IM1 0028,1052 -1024
DICOM/P1/ST1/SE1/IM1 0028,1050 40
DICOM/P1/ST1/SE1/IM1 0028,1051 400
DICOM/P1/ST1/SE1/IM3 0020,0032 -31.75\-31.75\4
DICOM/P2/ST1/SE1/IM1 0028,0008 8
DICOM/P2/ST1/SE1/IM1 0018,1063 66.667
DICOM/P2/ST1/SE1/IM1 0028,0009 (0018,1063)
DICOM/P2/ST1/SE1/IM1 0018,0040 15
DICOM/P2/ST1/SE1/IM1 0008,0005 ISO_IR 100
DICOM/P2/ST1/SE2/IM1 0028,0004 RGB
DICOM/P3/ST1/SE1/IM1 0028,0010 512
DICOM/P3/ST1/SE1/IM1 0028,0011 512
DICOM/P3/ST1/SE1/IM30 0020,0032 -191.625\-191.625\145
DICOM/P3/ST1/SE1/IM30 0020,0013 30
DICOM/P3/ST2/SE1/IM1 0028,0008 30
DICOM/P3/ST2/SE1/IM1 0028,0010 512
DICOM/P3/ST2/SE1/IM1 0018,1063 33.333
DICOM/P3/ST2/SE1/IM1 0028,0009 (0018,1063)
DICOM/P3/ST3/SE1/IM1 0008,0016 =ComputedRadiographyImageStorage
DICOM/P3/ST3/SE1/IM1 0028,0010 2048
DICOM/P3/ST3/SE1/IM1 0028,0011 2048
DICOM/P3/ST3/SE1/IM1 0028,0030 0.125\0.125
EOF
check "patient 2 name (Latin-1 read as UTF-8)" "$(attr "$xa" 0010,0010 +U8)" "MÜLLER^ANNA"
check "patient 1 has no character set" "$(attr "$ct" 0008,0005)" ""

# --- pixels -------------------------------------------------------------------------------------------
# Geometry of FILE's pixel data: rows columns samples frames bytes-per-sample signed, or nothing when
# the file does not say.
geometry() {
    cache=$work/$(echo "$1" | tr '/' '_').geom
    if [ ! -f "$cache" ]; then
        g=$(for tag in 0028,0010 0028,0011 0028,0002 0028,0008 0028,0100 0028,0103; do
            attr "$disc/$1" $tag
        done | tr '\n' ' ')
        set -- $g
        if [ $# -eq 6 ]; then
            echo "$1 $2 $3 $4 $(($5 / 8)) $6"
        elif [ $# -eq 5 ]; then
            echo "$1 $2 $3 1 $(($4 / 8)) $5"
        fi >"$cache"
    fi
    cat "$cache"
}

# Stored pixel data of FILE as dcmdump +W writes it (little endian); prints its path.
pixels() {
    raw=$work/$(echo "$1" | tr '/' '_')
    if [ ! -f "$raw.0.raw" ] && [ -f "$disc/$1" ]; then
        cp "$disc/$1" "$raw" && dcmdump -q +W "$work" "$raw" >/dev/null 2>&1
    fi
    echo "$raw.0.raw"
}

# One sample (frame, x, y, channel) of an interleaved image, signed where the file says so.
sample() {
    raw=$(pixels "$1")
    geom=$(geometry "$1")
    if [ ! -f "$raw" ] || [ -z "$geom" ]; then
        echo "unreadable"
        return
    fi
    frame=$2 x=$3 y=$4 channel=$5
    set -- $geom
    offset=$(((((frame * $1 + y) * $2 + x) * $3 + channel) * $5))
    od -An -tu1 -j "$offset" -N "$5" "$raw" | awk -v signed="$6" '
        { v = 0; for (i = NF; i >= 1; --i) v = v * 256 + $i
          if (signed == 1 && v >= 2 ^ (8 * NF - 1)) v -= 2 ^ (8 * NF)
          print v }'
}

# Pixel data holds exactly rows x columns x samples x frames.
for file in DICOM/P1/ST1/SE1/IM1 DICOM/P1/ST2/SE1/IM1 DICOM/P2/ST1/SE1/IM1 DICOM/P2/ST1/SE2/IM1 \
    DICOM/P3/ST1/SE1/IM30 DICOM/P3/ST2/SE1/IM1 DICOM/P3/ST3/SE1/IM1; do
    raw=$(pixels "$file")
    geom=$(geometry "$file")
    if [ ! -f "$raw" ] || [ -z "$geom" ]; then
        fail "$file: no pixel data or geometry"
        continue
    fi
    set -- $geom
    check "$file pixel bytes" "$(wc -c <"$raw" | tr -d ' ')" "$(($1 * $2 * $3 * $4 * $5))"
done

# file frame x y channel stored-value (see the phantoms in the generator)
while read -r file frame x y channel expected what; do
    check "$file ($x,$y) frame $frame channel $channel: $what" "$(sample "$file" "$frame" "$x" "$y" "$channel")" \
        "$expected"
done <<EOF
DICOM/P1/ST1/SE1/IM1 0 64 64 0 1024 water 0 HU at the centre
DICOM/P1/ST1/SE1/IM1 0 88 64 0 2024 bone insert +1000 HU
DICOM/P1/ST1/SE1/IM1 0 64 110 0 924 fat ring -100 HU
DICOM/P1/ST1/SE1/IM1 0 64 6 0 24 air -1000 HU
DICOM/P1/ST1/SE1/IM1 0 0 0 0 -2000 outside the reconstruction circle (negative stored)
DICOM/P1/ST1/SE1/IM1 0 64 36 0 24 air pocket at the top
DICOM/P1/ST1/SE1/IM1 0 40 64 0 1124 contrast insert slice 1
DICOM/P1/ST1/SE1/IM4 0 40 64 0 1424 contrast insert slice 4
DICOM/P1/ST2/SE1/IM2 0 100 64 0 3200 MR ramp
DICOM/P1/ST2/SE1/IM2 0 64 64 0 0 MR dark disc
DICOM/P1/ST2/SE1/IM2 0 20 20 0 4095 MR bright square
DICOM/P1/ST2/SE1/IM3 0 96 96 0 3000 MR slice marker slice 3
DICOM/P2/ST1/SE1/IM1 0 16 32 0 220 XA disc in frame 1
DICOM/P2/ST1/SE1/IM1 0 44 32 0 40 XA background in frame 1
DICOM/P2/ST1/SE1/IM1 7 44 32 0 220 XA disc in frame 8
DICOM/P2/ST1/SE2/IM1 0 18 10 0 255 yellow bar red
DICOM/P2/ST1/SE2/IM1 0 18 10 1 255 yellow bar green
DICOM/P2/ST1/SE2/IM1 0 18 10 2 0 yellow bar blue
DICOM/P2/ST1/SE2/IM1 0 95 50 1 255 grey ramp right end
DICOM/P3/ST1/SE1/IM1 0 0 0 0 -2000 large CT outside the reconstruction circle
DICOM/P3/ST1/SE1/IM1 0 256 30 0 24 large CT air
DICOM/P3/ST1/SE1/IM1 0 72 256 0 924 large CT fat ring
DICOM/P3/ST1/SE1/IM1 0 256 256 0 1024 large CT water at the centre
DICOM/P3/ST1/SE1/IM1 0 352 256 0 2024 large CT bone insert
DICOM/P3/ST1/SE1/IM1 0 256 144 0 24 large CT air pocket at the top
DICOM/P3/ST1/SE1/IM1 0 160 256 0 1124 large CT contrast insert slice 1
DICOM/P3/ST1/SE1/IM30 0 160 256 0 1704 large CT contrast insert slice 30
DICOM/P3/ST1/SE1/IM1 0 256 72 0 2024 large CT slice marker at the top in slice 1
DICOM/P3/ST1/SE1/IM1 0 256 440 0 924 large CT no slice marker at the bottom in slice 1
DICOM/P3/ST1/SE1/IM16 0 256 440 0 2024 large CT slice marker at the bottom in slice 16
DICOM/P3/ST1/SE1/IM16 0 256 72 0 924 large CT no slice marker at the top in slice 16
DICOM/P3/ST1/SE3/IM1 0 352 227 0 2024 localizer bone insert where slice 1 cuts it
DICOM/P3/ST1/SE3/IM1 0 160 227 0 1124 localizer contrast insert of slice 1
DICOM/P3/ST1/SE3/IM1 0 160 34 0 1704 localizer contrast insert of slice 30
DICOM/P3/ST1/SE3/IM1 0 256 0 0 24 localizer air above the stack
DICOM/P3/ST2/SE1/IM1 0 0 0 0 100 large XA background
DICOM/P3/ST2/SE1/IM1 0 40 256 0 30 large XA bolus in frame 1
DICOM/P3/ST2/SE1/IM1 0 446 256 0 211 large XA background in frame 1
DICOM/P3/ST2/SE1/IM1 29 446 256 0 30 large XA bolus in frame 30
DICOM/P3/ST2/SE3/IM1 0 100 262 0 80 stenosis run vessel
DICOM/P3/ST2/SE3/IM1 0 256 262 0 200 stenosis run beside the narrowing
DICOM/P3/ST2/SE3/IM1 0 256 256 0 80 stenosis run narrowing
DICOM/P3/ST3/SE1/IM1 0 0 0 0 1000 CR collimator
DICOM/P3/ST3/SE1/IM1 0 500 1000 0 10000 CR exposed field
DICOM/P3/ST3/SE1/IM1 0 1024 1024 0 3000 CR bone
DICOM/P3/ST3/SE1/IM1 0 250 230 0 16383 CR side marker
DICOM/P3/ST3/SE1/IM1 0 160 1820 0 16383 CR ruler tick at 10 mm
DICOM/P3/ST3/SE1/IM1 0 200 1820 0 8800 CR between ruler ticks
EOF

# --- compressed copies ----------------------------------------------------------------------------------
# copy original transfer-syntax lossy-mark: each copy is the image of a series of its own; the JPEG
# lossless copies decode (dcmdjpeg) to exactly their originals' pixel data.
while read -r copy original syntax lossy; do
    check "$copy TransferSyntaxUID" "$(attr "$disc/$copy" 0002,0010)" "$syntax"
    check "$copy LossyImageCompression" "$(attr "$disc/$copy" 0028,2110)" "${lossy:-}"
    series=$(attr "$disc/$copy" 0020,000e)
    if [ -n "$series" ] && [ "$series" != "$(attr "$disc/$original" 0020,000e)" ]; then
        pass
    else
        fail "$copy is not in a series of its own"
    fi
done <<EOF
DICOM/P1/ST1/SE2/IM1 DICOM/P1/ST1/SE1/IM1 =JPEGLossless:Non-hierarchical-1stOrderPrediction
DICOM/P1/ST1/SE3/IM1 DICOM/P1/ST1/SE1/IM1 =JPEG2000LosslessOnly
DICOM/P1/ST2/SE2/IM1 DICOM/P1/ST2/SE1/IM2 =JPEG2000LosslessOnly
DICOM/P2/ST1/SE3/IM1 DICOM/P2/ST1/SE1/IM1 =JPEGBaseline 01
DICOM/P2/ST1/SE4/IM1 DICOM/P2/ST1/SE2/IM1 =JPEGBaseline 01
DICOM/P2/ST1/SE5/IM1 DICOM/P2/ST1/SE2/IM1 =JPEG2000 01
DICOM/P3/ST1/SE2/IM1 DICOM/P3/ST1/SE1/IM1 =JPEGLossless:Non-hierarchical-1stOrderPrediction
DICOM/P3/ST2/SE2/IM1 DICOM/P3/ST2/SE1/IM1 =JPEGLossless:Non-hierarchical-1stOrderPrediction
DICOM/P3/ST3/SE2/IM1 DICOM/P3/ST3/SE1/IM1 =JPEGLossless:Non-hierarchical-1stOrderPrediction
EOF
check "colour JPEG 2000 copy colour model" "$(attr "$disc/DICOM/P2/ST1/SE5/IM1" 0028,0004)" "YBR_ICT"
while read -r copy original; do
    if dcmdjpeg "$disc/$copy" "$work/lossless.dcm" 2>"$work/err" &&
        dcmdump -q +W "$work" "$work/lossless.dcm" >/dev/null 2>&1 &&
        cmp -s "$work/lossless.dcm.0.raw" "$(pixels "$original")"; then
        pass
    else
        fail "the JPEG lossless copy $copy does not decode to the original's pixels: $(head -3 "$work/err")"
    fi
    rm -f "$work/lossless.dcm" "$work/lossless.dcm.0.raw"
done <<EOF
DICOM/P1/ST1/SE2/IM1 DICOM/P1/ST1/SE1/IM1
DICOM/P3/ST1/SE2/IM1 DICOM/P3/ST1/SE1/IM1
DICOM/P3/ST2/SE2/IM1 DICOM/P3/ST2/SE1/IM1
DICOM/P3/ST3/SE2/IM1 DICOM/P3/ST3/SE1/IM1
EOF

# --- compressed copies through our display path -----------------------------------------------------------
# copy original frame window largest-range-difference: dicom_render shows the copy and its original with the
# same window ("-": the default). A lossless copy gives the very same picture, byte for byte; a lossy one the
# same frame count and a stored-value range within the given difference of the original's.
range_of() { sed -n 's/^stored range: //p' "$1"; }
frames_of() { sed -n 's/^frames: //p' "$1"; }
if [ -n "$render" ]; then
    while read -r copy original frame window largest; do
        if [ "$window" = "-" ]; then set --; else set -- --window "${window%,*}" "${window#*,}"; fi
        if ! "$render" --frame "$frame" "$@" "$disc/$original" "$work/original.png" >"$work/original.txt" 2>&1 ||
            ! "$render" --frame "$frame" "$@" "$disc/$copy" "$work/copy.png" >"$work/copy.txt" 2>&1; then
            fail "$copy: not rendered beside $original: $(tail -1 "$work/copy.txt")"
            continue
        fi
        check "$copy rendered frames" "$(frames_of "$work/copy.txt")" "$(frames_of "$work/original.txt")"
        if [ "$largest" -eq 0 ]; then
            check "$copy rendered range" "$(range_of "$work/copy.txt")" "$(range_of "$work/original.txt")"
            if cmp -s "$work/copy.png" "$work/original.png"; then
                pass
            else
                fail "$copy does not render as $original"
            fi
        else
            set -- $(range_of "$work/original.txt") $(range_of "$work/copy.txt")
            if [ $# -eq 4 ] && [ $(($3 - $1)) -le "$largest" ] && [ $(($1 - $3)) -le "$largest" ] &&
                [ $(($4 - $2)) -le "$largest" ] && [ $(($2 - $4)) -le "$largest" ]; then
                pass
            else
                fail "$copy renders a stored range of ${3:-?} ${4:-?}, its original ${1:-?} ${2:-?}"
            fi
        fi
    done <<EOF
DICOM/P1/ST1/SE2/IM1 DICOM/P1/ST1/SE1/IM1 1 40,400 0
DICOM/P1/ST1/SE3/IM1 DICOM/P1/ST1/SE1/IM1 1 40,400 0
DICOM/P1/ST2/SE2/IM1 DICOM/P1/ST2/SE1/IM2 1 - 0
DICOM/P2/ST1/SE3/IM1 DICOM/P2/ST1/SE1/IM1 8 130,180 24
DICOM/P2/ST1/SE4/IM1 DICOM/P2/ST1/SE2/IM1 1 - 16
DICOM/P2/ST1/SE5/IM1 DICOM/P2/ST1/SE2/IM1 1 - 16
DICOM/P3/ST1/SE2/IM1 DICOM/P3/ST1/SE1/IM1 1 40,400 0
DICOM/P3/ST2/SE2/IM1 DICOM/P3/ST2/SE1/IM1 30 - 0
DICOM/P3/ST3/SE2/IM1 DICOM/P3/ST3/SE1/IM1 1 - 0
EOF
fi

echo "sample disc: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
