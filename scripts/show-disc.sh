#!/bin/sh
# Prints what a disc folder holds: its top-level entries, then the DICOMDIR's records as a tree
# (patient, study, series, image), read with DCMTK's dcmdump.
#
# Usage: scripts/show-disc.sh DISC_FOLDER
#
# The tree follows the DICOMDIR's own offsets (first record of the root, next record, lower-level
# entity), not the order of the records in the file, so it shows the hierarchy a reader sees.
# Text values are shown in UTF-8, each record's from its own character set (Specific Character Set of
# the record, else of the file-set): UTF-8 as it is, Latin-1 and undeclared text converted, other sets as
# their bytes are. A record that declares nothing never changes how the others are shown.
set -u

if [ $# -ne 1 ]; then
    echo "usage: $0 DISC_FOLDER" >&2
    exit 2
fi
disc=$1
dicomdir=$disc/DICOMDIR
if [ ! -d "$disc" ]; then
    echo "show-disc: no folder $disc" >&2
    exit 1
fi

echo "Disc: $disc"
for entry in "$disc"/*; do
    [ -e "$entry" ] || continue
    name=${entry##*/}
    if [ -d "$entry" ]; then
        count=$(find "$entry" -type f | wc -l)
        echo "  $name/ ($count files)"
    else
        echo "  $name ($(wc -c <"$entry") bytes)"
    fi
done

if [ ! -f "$dicomdir" ]; then
    echo "show-disc: no DICOMDIR in $disc" >&2
    exit 1
fi

tmp=$(mktemp) || exit 1
trap 'rm -f "$tmp"' EXIT INT TERM
if ! dcmdump -q "$dicomdir" >"$tmp"; then
    echo "show-disc: dcmdump cannot read $dicomdir" >&2
    exit 1
fi

# Bytes, not characters: the values are converted record by record below.
LC_ALL=C awk '
# Value of a dcmdump element line: the bracketed text, a =Name, a number, or empty.
function value(line,    v) {
    sub(/^ *\([0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F],[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]\) [A-Za-z][A-Za-z] /, "", line)
    if (line ~ /^\[/) {
        v = substr(line, 2)
        sub(/\][^\]]*$/, "", v)
        return v
    }
    if (line ~ /^\(no value/) return ""
    v = line
    sub(/^=/, "", v)
    sub(/ +#.*$/, "", v)
    return v
}
function field(off, tag) { return ((off, tag) in rec) ? rec[off, tag] : "" }
# A text of the character set cs in UTF-8: Latin-1 (declared or not) byte by byte, UTF-8 and other sets
# as they are.
function utf8(text, cs,    out, i, c) {
    if (cs ~ /ISO_IR 192/ || (cs != "" && cs !~ /IR 100/) || text !~ /[\200-\377]/) return text
    out = ""
    for (i = 1; i <= length(text); ++i) {
        c = substr(text, i, 1)
        out = out ((c in latin1) ? latin1[c] : c)
    }
    return out
}
BEGIN {
    for (i = 128; i < 256; ++i) latin1[sprintf("%c", i)] = sprintf("%c%c", 192 + int(i / 64), 128 + i % 64)
}
function show(off, depth,    type, pad, text, guard, cs) {
    guard = 0
    while (off != "" && off != 0 && guard++ < 100000) {
        if (!(off in rtype)) { print "  (broken offset " off ")"; bad = 1; return }
        if (seen[off]++) { print "  (loop at offset " off ")"; bad = 1; return }
        type = rtype[off]
        pad = sprintf("%" (2 * depth + 2) "s", "")
        if (type == "PATIENT") {
            ++patients
            text = field(off, "0010,0010") "  ID " field(off, "0010,0020")
        } else if (type == "STUDY") {
            ++studies
            text = field(off, "0008,0020") " " field(off, "0008,0030") "  \"" field(off, "0008,1030") \
                   "\"  ID " field(off, "0020,0010")
        } else if (type == "SERIES") {
            ++series
            text = field(off, "0008,0060") "  #" field(off, "0020,0011")
        } else {
            if (type == "IMAGE") ++images; else ++others
            text = "#" field(off, "0020,0013") "  " field(off, "0004,1500") "  " field(off, "0004,1510") \
                   "  " field(off, "0004,1512")
        }
        if (field(off, "0004,1410") == "0") text = text "  (not in use)"
        cs = field(off, "0008,0005")
        print pad type "  " utf8(text, cs != "" ? cs : filesetCharset)
        show(field(off, "0004,1420"), depth + 1)
        off = field(off, "0004,1400")
    }
}
/^\(0004,1130\)/ { filesetId = value($0) }
/^\(0008,0005\)/ { filesetCharset = value($0) }
/^\(0004,1200\)/ { root = value($0) }
/"Directory Record"/ {
    type = $0
    sub(/^.*"Directory Record" */, "", type)
    sub(/ .*$/, "", type)
    cur = ""
    next
}
/^  #  offset=\$/ {
    cur = $0
    sub(/^  #  offset=\$/, "", cur)
    sub(/ .*$/, "", cur)
    rtype[cur] = type
    next
}
# Only the record level; elements of nested sequences are indented deeper.
cur != "" && /^    \([0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F],[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]\)/ {
    tag = substr($0, 6, 9)
    rec[cur, tag] = value($0)
}
END {
    print "DICOMDIR  file-set ID \"" filesetId "\""
    show(root, 0)
    printf "%d patients, %d studies, %d series, %d images", patients, studies, series, images
    if (others) printf ", %d other records", others
    printf "\n"
    exit bad
}
' "$tmp"
