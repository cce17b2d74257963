#!/bin/sh
# A disc whose series hold files the viewer cannot show, beside files it shows, for the whole viewer's
# checks: DICOM/P1/ST1/SE<n>/IM1..IM3 of one patient (ID GALD0001) and one study, and a DICOMDIR of them all.
#   SE1: IM1 RLE                     SE5: IM1 1-bit samples
#   SE2: IM1 JPEG-LS                 SE6: IM1 native YBR_FULL_422 colour, IM2 and IM3 RGB
#   SE3: IM1 deflated                SE7: IM2 cut short in its pixel data
#   SE4: IM1 32-bit samples          SE8: IM2 missing (named by the DICOMDIR, removed from the disc)
#   SE9: IM2 a FIFO (no writer)      SE10: IM2 a folder
#   (and the test makes SE9's IM3 a socket, SE10's IM3 a device where it may)
# and images that would show a wrong picture, each its series' IM1:
#   SE11: Window Center NaN, Window Width 0     SE14: RGB of Planar Configuration 7
#   SE12: Bits Allocated 1 over 16-bit samples  SE15: Rescale Slope inf
#   SE13: Bits Allocated 7 over 16-bit samples  SE16: Pixel Representation 2
# and SE17, three 64 x 64 16-bit CT ramps, IM1's Pixel Data one byte short of its frame (8,191 bytes).
# The other files are 64 x 64 8-bit grey ramps (RGB bars in SE6), explicit VR little endian.
#   make_unshown_disc.sh DISC
set -eu
disc=$1
work=$disc/.work
mkdir -p "$work"
root=1.2.826.0.1.3680043.10.5417

# raw FILE BYTES-PER-PIXEL KIND: 64 x 64 pixels of a grey ramp (1), RGB bars (3) or anything else by size.
raw() {
    awk -v n="$2" -v kind="$3" 'BEGIN {
        for (y = 0; y < 64; ++y) for (x = 0; x < 64; ++x) {
            if (kind == "grey") printf "%c", x * 4;
            else if (kind == "rgb") printf "%c%c%c", (x < 32) * 255, (y < 32) * 255, 128;
            else if (kind == "ct") printf "%c%c", (x * 64) % 256, int(x * 64 / 256);
            else for (i = 0; i < n; ++i) printf "%c", (x + i) % 256;
        }
    }' > "$1"
}

# image SERIES NUMBER PHOTOMETRIC SAMPLES BITS-ALLOCATED RAW-FILE [EXTRA-DUMP-LINES]
# ($representation and $planar, when set, give Pixel Representation and Planar Configuration; $sop and
# $modality the SOP Class UID and the modality, secondary capture "OT" unless set.)
image() {
    series=$1 number=$2 photometric=$3 samples=$4 bits=$5 pixels=$6 extra=${7:-}
    out=$disc/DICOM/P1/ST1/SE$series/IM$number
    mkdir -p "$(dirname "$out")"
    vr=OB
    [ "$bits" -gt 8 ] && vr=OW
    stored=$bits
    cat > "$work/im.dump" <<EOF
(0008,0008) CS [ORIGINAL\\PRIMARY]
(0008,0016) UI [${sop:-1.2.840.10008.5.1.4.1.1.7}]
(0008,0018) UI [$root.3.1.1.$series.$number]
(0008,0020) DA [20240115]
(0008,0021) DA [20240115]
(0008,0030) TM [101500]
(0008,0060) CS [${modality:-OT}]
(0008,103e) LO [Unshown files $series]
(0010,0010) PN [UNSHOWN^TEST]
(0010,0020) LO [GALD0001]
(0010,0030) DA [19700101]
(0010,0040) CS [O]
(0020,000d) UI [$root.1.1.1]
(0020,000e) UI [$root.2.1.1.$series]
(0020,0010) SH [1]
(0020,0011) IS [$series]
(0020,0013) IS [$number]
(0028,0002) US $samples
(0028,0004) CS [$photometric]
EOF
    [ "$samples" -eq 3 ] && echo "(0028,0006) US ${planar:-0}" >> "$work/im.dump"
    [ -n "$extra" ] && printf '%s\n' "$extra" >> "$work/im.dump"
    cat >> "$work/im.dump" <<EOF
(0028,0010) US 64
(0028,0011) US 64
(0028,0100) US $bits
(0028,0101) US $stored
(0028,0102) US $((stored - 1))
(0028,0103) US ${representation:-0}
(7fe0,0010) $vr =$pixels
EOF
    dump2dcm -q +te "$work/im.dump" "$out"
}

raw "$work/grey.raw" 1 grey
raw "$work/rgb.raw" 3 rgb
raw "$work/int32.raw" 4 other
raw "$work/ybr422.raw" 2 other
raw "$work/u16.raw" 2 other
raw "$work/ct.raw" 2 ct
head -c 512 "$work/grey.raw" > "$work/bit1.raw"

for series in 1 2 3 4 5 7 8 9 10; do
    for number in 1 2 3; do
        image $series $number MONOCHROME2 1 8 "$work/grey.raw"
    done
done
for number in 2 3; do
    image 6 $number RGB 3 8 "$work/rgb.raw"
done
image 6 1 YBR_FULL_422 3 8 "$work/ybr422.raw"
for series in 11 12 13 15 16; do
    for number in 2 3; do
        image $series $number MONOCHROME2 1 8 "$work/grey.raw"
    done
done
for number in 2 3; do
    image 14 $number RGB 3 8 "$work/rgb.raw"
done
image 11 1 MONOCHROME2 1 8 "$work/grey.raw" "(0028,1050) DS [NaN]
(0028,1051) DS [0]"
image 12 1 MONOCHROME2 1 1 "$work/u16.raw"
image 13 1 MONOCHROME2 1 7 "$work/u16.raw"
planar=7
image 14 1 RGB 3 8 "$work/rgb.raw"
planar=0
image 15 1 MONOCHROME2 1 8 "$work/grey.raw" "(0028,1052) DS [0]
(0028,1053) DS [inf]"
representation=2
image 16 1 MONOCHROME2 1 8 "$work/grey.raw"
representation=0
image 4 1 MONOCHROME2 1 32 "$work/int32.raw"
image 5 1 MONOCHROME2 1 1 "$work/bit1.raw"
sop=1.2.840.10008.5.1.4.1.1.2 modality=CT
for number in 1 2 3; do
    image 17 $number MONOCHROME2 1 16 "$work/ct.raw" "(0028,1052) DS [-1024]
(0028,1053) DS [1]"
done
sop= modality=

se=$disc/DICOM/P1/ST1
dcmcrle -q "$se/SE1/IM1" "$work/rle" && mv "$work/rle" "$se/SE1/IM1"
dcmcjpls -q "$se/SE2/IM1" "$work/jls" && mv "$work/jls" "$se/SE2/IM1"
dcmconv -q +td "$se/SE3/IM1" "$work/deflated" && mv "$work/deflated" "$se/SE3/IM1"

(cd "$disc" && dcmmkdir -q -nb -Nxc +F GALDRIC_UNSHOWN +id "$disc" +D "$disc/DICOMDIR" \
    $(cd "$disc" && find DICOM -type f | sort))

# After the DICOMDIR: a file cut within its pixel data, and a file gone.
size=$(wc -c < "$se/SE7/IM2")
head -c $((size - 2000)) "$se/SE7/IM2" > "$work/cut" && mv "$work/cut" "$se/SE7/IM2"
rm "$se/SE8/IM2"
# Pixel Data one byte short of its frame, its length odd as such a writer leaves it: the last element of the
# file, its 32-bit length just before its 8,192 bytes.
size=$(wc -c < "$se/SE17/IM1")
printf '\377\037\000\000' | dd of="$se/SE17/IM1" bs=1 seek=$((size - 8192 - 4)) conv=notrunc 2> /dev/null
head -c $((size - 1)) "$se/SE17/IM1" > "$work/short" && mv "$work/short" "$se/SE17/IM1"
# Entries of other kinds where the DICOMDIR names a file: a FIFO nobody writes to, a folder.
rm "$se/SE9/IM2" && mkfifo "$se/SE9/IM2"
rm "$se/SE10/IM2" && mkdir "$se/SE10/IM2"
rm -r "$work"
