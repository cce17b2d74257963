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
awk -F '\t' -v root="$root/" '
    function source(command, file, how) {
        if (index(file, root) == 1 && !seen[file]++)
            print command "\t" file "\t" how
    }
    $2 ~ /Unity\/unity_[^\/]*\.cxx$/ {
        n = 0
        while ((getline line <$2) > 0)
            if (line ~ /^#include ".*"$/) {
                sub(/^#include "/, "", line)
                sub(/"$/, "", line)
                source($1, line, n++ == 0 ? "alone" : "batched")
            }
        close($2)
        next
    }
    { source($1, $2, "alone") }
' "$work/commands" >"$work/sources"

# The sources' own commands turned into syntax checks of another file: their output and input dropped, in one
# pass (a process per source costs more than the checks of some folders). Clang checks syntax in about a
# quarter less processor time than GCC and, on the same standard library, misses the same includes: it takes
# the compiler's place where it is installed, without the one option of GCC's it does not know.
clang=$(command -v clang++-14 || command -v clang++ || true)
tab=$(printf '\t')
if [ -n "$clang" ]; then
    sed -e "s|^[^ $tab]*|$clang|" -e "s/ -fvect-cost-model=[^ $tab]*//" "$work/sources"
else
    cat "$work/sources"
fi | sed -e "s/ -o [^ $tab]*//" -e "s/ -c [^ $tab]*$tab/$tab/" -e "s/ -MD -MT [^ $tab]* -MF [^ $tab]*//" \
    >"$work/checks"
# The sources the build compiles alone need no second look.
: >"$work/units"
[ "$what" = headers ] || awk -F '\t' '$3 == "batched" { print $1 "\t" $2 }' "$work/checks" >"$work/units"

# Each header of the project with the command of a source that includes it (its own first), else of a source
# in its folder or in the nearest folder above: a header may need its target's include folders.
if [ "$what" != sources ]; then
    cd "$root"
    git ls-files '*.h' >"$work/headers"
    # Every source's includes, in the order of the checks: a header's first user is the first source there.
    cut -f 2 "$work/checks" | xargs grep -H '^#include' >"$work/includes" 2>/dev/null || true
    awk -F '\t' -v root="$root" -v what="$what" '
        FILENAME == ARGV[1] {
            if (!($2 in command)) {
                command[$2] = $1
                file = $2
                sub(/\/[^\/]*$/, "/", file)
                if (!(file in inFolder))
                    inFolder[file] = $1
            }
            next
        }
        FILENAME == ARGV[2] {
            colon = index($0, ":")
            file = substr($0, 1, colon - 1)
            line = substr($0, colon + 1)
            included = line ~ /^#include "/ ? line : ""
            sub(/^#include "/, "", included)
            sub(/".*$/, "", included)
            if (!(file in first))
                first[file] = included
            if (included != "" && !(included in user))
                user[included] = file
            next
        }
        {
            header = $0
            own = root "/" substr(header, 1, length(header) - 2) ".cpp"
            base = header
            sub(/^.*\//, "", base)
            # A header its own source includes first is compiled alone with that source, which this run
            # compiles alone (the build, or the look above at the batched ones): no second look.
            if (what == "all" && (own in command) && (first[own] == header || first[own] == base))
                next
            # The command of its own source, else of its first user, else of a source in its folder or
            # in the nearest folder above: a header may need its target include folders.
            found = own in command ? command[own] : header in user ? command[user[header]] : ""
            folder = root "/" header
            while (found == "" && length(folder) > length(root)) {
                sub(/\/[^\/]*$/, "", folder)
                if ((folder "/") in inFolder)
                    found = inFolder[folder "/"]
            }
            if (found != "")
                print found "\t" root "/" header
        }
    ' "$work/checks" "$work/includes" "$work/headers" >>"$work/units"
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
