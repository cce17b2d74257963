#!/bin/sh
# The disc listing shows every record's names in UTF-8 from that record's own character set: a record in
# UTF-8, one in Latin-1, one undeclared in plain ASCII and one undeclared holding Latin-1 bytes, on one
# disc made by DCMTK's dump2dcm and dcmmkdir.
#
# Usage: show_disc_charset_test.sh SHOW_DISC_SCRIPT
set -u

if [ $# -ne 1 ]; then
    echo "usage: $0 SHOW_DISC_SCRIPT" >&2
    exit 2
fi
show_disc=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT INT TERM
mkdir "$work/D"

# image ID, character set, patient's name as bytes (printf escapes)
for spec in 'A1|ISO_IR 192|M\303\234LLER^ANNA' 'A2|ISO_IR 100|M\334LLER^OTTO' 'A3||DOE^JOHN' \
    'A4||M\334LLER^EVA'; do
    id=${spec%%|*}
    rest=${spec#*|}
    cs=${rest%%|*}
    name=${rest#*|}
    {
        [ -n "$cs" ] && echo "(0008,0005) CS [$cs]"
        echo "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]"
        echo "(0008,0018) UI [1.9.$id]"
        echo "(0008,0060) CS [OT]"
        printf '(0010,0010) PN [%b]\n' "$name"
        echo "(0010,0020) LO [$id]"
        echo "(0020,000d) UI [1.9.$id.1]"
        echo "(0020,000e) UI [1.9.$id.1.1]"
        echo "(0020,0010) SH [1]"
        echo "(0020,0011) IS [1]"
        echo "(0020,0013) IS [1]"
        echo "(0028,0002) US 1"
        echo "(0028,0004) CS [MONOCHROME2]"
        echo "(0028,0010) US 2"
        echo "(0028,0011) US 2"
        echo "(0028,0100) US 8"
        echo "(0028,0101) US 8"
        echo "(0028,0102) US 7"
        echo "(0028,0103) US 0"
        printf '%s\n' '(7fe0,0010) OB 00\01\02\03'
    } >"$work/$id.dump"
    dump2dcm -q +te "$work/$id.dump" "$work/D/$id" || { echo "FAIL: dump2dcm $id"; exit 1; }
done
(cd "$work" && dcmmkdir -q -Pgp +I +D DICOMDIR D/A1 D/A2 D/A3 D/A4) || { echo "FAIL: dcmmkdir"; exit 1; }

sh "$show_disc" "$work" >"$work/show.txt" 2>&1 || { echo "FAIL: show-disc: $(tail -3 "$work/show.txt")"; exit 1; }
expected=$(printf '  PATIENT  M\303\234LLER^ANNA  ID A1\n  PATIENT  M\303\234LLER^OTTO  ID A2\n  PATIENT  DOE^JOHN  ID A3\n  PATIENT  M\303\234LLER^EVA  ID A4')
got=$(grep -a '^  PATIENT' "$work/show.txt")
if [ "$got" != "$expected" ]; then
    echo "FAIL: patients shown as"
    printf '%s\n' "$got"
    exit 1
fi
echo "show-disc character sets: passed"
