#!/bin/sh
# Every source and every header of the project compiles on its own. The build compiles sources in unity
# batches, where a file missing an include still compiles because an earlier file of its batch brought it;
# this check compiles each source that follows another in its batch alone with the batch's own command (the
# build compiles the others alone already), and each header alone (included by an otherwise empty unit) with
# the command of a source of its folder, all with -fsyntax-only.
#
# Usage: check-self-contained.sh BUILD_DIR [headers|sources|all] [JOBS]
# BUILD_DIR is a configured and built tree (its compile_commands.json and generated files). Prints each file
# that does not compile alone with the compiler's first errors; exits 1 when there is one.
set -eu
build=$(cd "$1" && pwd)
what=${2:-all}
jobs=${3:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per compile command: the command (unescaped) and the file it compiles, tab-separated.
awk '
    /^  "command": / {
        c = $0
        sub(/^  "command": "/, "", c)
        sub(/",$/, "", c)
        gsub(/\\"/, "\"", c)
        gsub(/\\\\/, "\\", c)
    }
    /^  "file": / {
        f = $0
        sub(/^  "file": "/, "", f)
        sub(/"$/, "", f)
        print c "\t" f
    }
' "$build/compile_commands.json" >"$work/commands"

# Each project source with the command of the unit that compiles it (a batch's sources take the batch's), and
# whether the build already compiles it alone: outside a batch, or first in its batch.
: >"$work/sources"
while IFS="$(printf '\t')" read -r command file; do
    case "$file" in
    *Unity/unity_*.cxx)
        sed -n 's/^#include "\(.*\)"$/\1/p' "$file" | awk '{ print (NR == 1 ? "alone" : "batched") "\t" $0 }' |
            while IFS="$(printf '\t')" read -r how source; do
                printf '%s\t%s\t%s\n' "$command" "$source" "$how"
            done ;;
    *) printf '%s\t%s\talone\n' "$command" "$file" ;;
    esac
done <"$work/commands" | awk -F '\t' -v root="$root/" 'index($2, root) == 1 && !seen[$2]++' >"$work/sources"

# The command turned into a syntax check of another file: its output and input dropped.
check_command() {
    printf '%s\n' "$1" | sed -e 's/ -o [^ ]*//' -e 's/ -c [^ ]*$//' -e 's/ -MD -MT [^ ]* -MF [^ ]*//'
}

# The sources' own commands turned into syntax checks.
: >"$work/checks"
while IFS="$(printf '\t')" read -r command file how; do
    printf '%s\t%s\t%s\n' "$(check_command "$command")" "$file" "$how" >>"$work/checks"
done <"$work/sources"
# The sources the build compiles alone need no second look.
: >"$work/units"
[ "$what" = headers ] || awk -F '\t' '$3 == "batched" { print $1 "\t" $2 }' "$work/checks" >"$work/units"

# Each header of the project with the command of a source that includes it (its own first), else of a source
# in its folder or in the nearest folder above: a header may need its target's include folders.
if [ "$what" != sources ]; then
    cd "$root"
    git ls-files '*.h' | while read -r header; do
        # A header its own source includes first is compiled alone with that source, which this run
        # compiles alone (the build, or the look above at the batched ones): no second look.
        own="$root/${header%.h}.cpp"
        if [ "$what" = all ] && [ -f "$own" ] &&
            [ "$(grep -m 1 '^#include' "$own")" = "#include \"$header\"" ] &&
            cut -f 2 "$work/checks" | grep -qxF "$own"; then
            continue
        fi
        dir=$(dirname "$root/$header")
        command=$(awk -F '\t' -v f="$root/${header%.h}.cpp" '$2 == f { print $1; exit }' "$work/checks")
        if [ -z "$command" ]; then
            user=$(cut -f 2 "$work/checks" | xargs grep -l -F "#include \"$header\"" 2>/dev/null | head -n 1)
            [ -z "$user" ] || command=$(awk -F '\t' -v f="$user" '$2 == f { print $1; exit }' "$work/checks")
        fi
        while [ -z "$command" ] && [ "${#dir}" -ge "${#root}" ]; do
            command=$(awk -F '\t' -v d="$dir/" \
                'index($2, d) == 1 && substr($2, length(d) + 1) !~ /\// { print $1; exit }' "$work/checks")
            dir=$(dirname "$dir")
        done
        [ -z "$command" ] || printf '%s\t%s\n' "$command" "$root/$header" >>"$work/units"
    done
fi

export work
awk -F '\t' '{ print NR }' "$work/units" | xargs -P "$jobs" -n 1 sh -c '
    line=$(sed -n "$1p" "$work/units")
    command=${line%%	*}
    file=${line#*	}
    case "$file" in
    *.h) unit="-x c++ -" ;;
    *) unit="$file" ;;
    esac
    if ! printf "#include \"%s\"\n" "$file" | eval "$command -fsyntax-only -w $unit" >"$work/out.$1" 2>&1; then
        { echo "== $file does not compile on its own"; grep -m 5 "error" "$work/out.$1"; } >"$work/fail.$1"
    fi
' sh
count=$(wc -l <"$work/units")
if ls "$work"/fail.* >/dev/null 2>&1; then
    cat "$work"/fail.*
    echo "$(ls "$work"/fail.* | wc -l) of $count files do not compile on their own"
    exit 1
fi
echo "all $count files ($what) compile on their own"
