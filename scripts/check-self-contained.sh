#!/bin/sh
# Every source and every header of the system compiles on its own. The build compiles sources in unity
# batches, where a file missing an include still compiles because an earlier file of its batch brought it;
# this check compiles each source that follows another in its batch alone with the batch's own command (the
# build compiles the others alone already), and each header alone (included by an otherwise empty unit) with
# the command of a source of its folder, all with -fsyntax-only. A header that a unit compiled alone includes
# first is compiled alone there; units of one command that start with the same include share it
# precompiled once. The tests' own files (tests/) are left to their batches: what one misses could stop only
# the build of its tests, and checking them took two fifths of the check's time.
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
# whether the build already compiles it alone (outside a batch, or first in its batch) or it is a test's.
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
                source($1, line, n++ == 0 ? "alone" : index(line, root "tests/") == 1 ? "test" : "batched")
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

# Each file's first line of code (past blank lines, comments and #pragma once) when it includes a header,
# as the header's path from the root when it is the project's, else as written: a unit that starts by
# including a header compiles that header alone first.
git -C "$root" ls-files '*.h' '*.cpp' | awk -v root="$root" '
    function exists(path) { return (getline line <path) >= 0 ? (close(path) || 1) : 0 }
    {
        file = root "/" $0
        key = ""
        while ((getline line <file) > 0) {
            if (line ~ /^[ \t]*$/ || line ~ /^[ \t]*\/\// || line ~ /^#pragma once/)
                continue
            if (line ~ /^#include <[^>]*>/) {
                key = line
                sub(/>.*$/, ">", key)
                sub(/^#include /, "", key)
            } else if (line ~ /^#include "[^"]*"/) {
                name = line
                sub(/^#include "/, "", name)
                sub(/".*$/, "", name)
                folder = $0
                sub(/[^\/]*$/, "", folder)
                # A quoted include is looked for beside the file first, then from the root.
                if (exists(root "/" folder name))
                    key = folder name
                else if (exists(root "/" name))
                    key = name
            }
            break
        }
        close(file)
        print $0 "\t" key
    }
' >"$work/firsts"

# The test sources not compiled alone: their first includes are compiled alone nowhere.
awk -F '\t' -v root="$root/" '$3 == "test" { print substr($2, length(root) + 1) }' "$work/checks" >"$work/tests"

# Each header of the project not compiled alone already, with the command of a source that includes it (its
# own first), else of a source in its folder or in the nearest folder above: a header may need its target's
# include folders. A header some compiled unit includes first (a source, or a header that is checked or is
# itself first in such a unit) is compiled alone at that unit's start: it needs no look of its own.
if [ "$what" != sources ]; then
    cd "$root"
    git ls-files '*.h' ':!tests/' >"$work/headers"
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
            if (included != "" && !(included in user))
                user[included] = file
            next
        }
        FILENAME == ARGV[3] {
            if ($2 !~ /^</)
                first[$1] = $2
            next
        }
        FILENAME == ARGV[4] {
            delete first[$1]
            next
        }
        {
            headers[++count] = $0
        }
        function cover(file) {
            while ((file in first) && !(first[file] in covered)) {
                covered[first[file]] = 1
                file = first[file]
            }
        }
        END {
            if (what == "all")
                for (file in first)
                    if (file !~ /\.h$/)
                        cover(file)
            # The headers left are checked, and each covers the chain of first includes below it.
            for (i = 1; i <= count; ++i)
                if (!(headers[i] in covered))
                    cover(headers[i])
            for (i = 1; i <= count; ++i) {
                header = headers[i]
                if (header in covered)
                    continue
                own = root "/" substr(header, 1, length(header) - 2) ".cpp"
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
        }
    ' "$work/checks" "$work/includes" "$work/firsts" "$work/tests" "$work/headers" >>"$work/units"
fi

export work
# Units of one command that start by including one header share it compiled once (clang's precompiled
# header of exactly that include, with that command): each then parses only what follows. The largest
# groups start first.
awk -F '\t' -v root="$root/" -v pch="${clang:+yes}" '
    FILENAME == ARGV[1] {
        first[root $1] = $2
        next
    }
    {
        key = pch == "yes" ? first[$2] : ""
        if (key != "" && key !~ /^</)
            key = "\"" root key "\""
        group = $1 "\t" key
        if (!(group in id)) {
            id[group] = ++groups
            size[groups] = 0
        }
        ++size[id[group]]
        print id[group] "\t" $0 "\t" key >(ENVIRON["work"] "/members")
    }
    END {
        for (g = 1; g <= groups; ++g)
            print size[g] "\t" g
    }
' "$work/firsts" "$work/units" | sort -rn | cut -f 2 >"$work/groups"

xargs -P "$jobs" -n 1 sh -c '
    group=$1
    pch=""
    awk -F "\t" -v g="$group" "\$1 == g" "$work/members" >"$work/group.$group"
    key=$(head -n 1 "$work/group.$group" | cut -f 4)
    if [ -n "$key" ] && [ "$(wc -l <"$work/group.$group")" -gt 1 ]; then
        command=$(head -n 1 "$work/group.$group" | cut -f 2)
        # A header that does not compile this way is reported by the units themselves, compiled whole.
        if printf "#include %s\n" "$key" |
            eval "$command -w -x c++-header - -o \"$work/pch.$group\"" >/dev/null 2>&1; then
            pch="-include-pch $work/pch.$group"
        fi
    fi
    n=0
    while IFS="	" read -r id command file key; do
        n=$((n + 1))
        case "$file" in
        *.h) unit="-x c++ -" ;;
        *) unit="$file" ;;
        esac
        out="$work/out.$group.$n"
        if ! printf "#include \"%s\"\n" "$file" | eval "$command -fsyntax-only -w $pch $unit" >"$out" 2>&1; then
            { echo "== $file does not compile on its own"; grep -m 5 "error" "$out"; } >"$work/fail.$group.$n"
        fi
    done <"$work/group.$group"
    rm -f "$work/pch.$group"
' sh <"$work/groups"
count=$(wc -l <"$work/units")
if ls "$work"/fail.* >/dev/null 2>&1; then
    cat "$work"/fail.*
    echo "$(ls "$work"/fail.* | wc -l) of $count files do not compile on their own"
    exit 1
fi
echo "all $count files ($what) compile on their own"
