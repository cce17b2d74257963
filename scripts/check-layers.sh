#!/bin/sh
# Libraries depend downwards only (docs/map.md): a source of one room includes headers of the rooms below it
# and of its own, never of a room above, or the libraries stop linking in order. The viewer's own parts are
# layered the same way: shell, then browser, view, frame, app.
#
# Usage: check-layers.sh. Prints each include that runs upwards; exits 1 when there is one.
set -eu
cd "$(dirname "$0")/.."

# Each include line of the rooms' files against the rooms its room may include besides its own; a room is
# a path's first folder, its first two under viewer/.
git ls-files '*.h' '*.cpp' | xargs grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' | awk '
    BEGIN {
        below["platform"] = ""
        below["dicomlib"] = below["widgets"] = "platform"
        below["pixels"] = "platform dicomlib"
        below["measure"] = "platform dicomlib pixels"
        below["cardiac"] = "platform dicomlib pixels measure"
        below["tools"] = "platform dicomlib widgets pixels measure"
        below["control"] = "platform dicomlib widgets pixels measure cardiac tools"
        below["viewer/shell"] = below["control"] " control"
        below["viewer/browser"] = below["viewer/shell"] " viewer/shell"
        below["viewer/view"] = below["viewer/browser"] " viewer/browser"
        below["viewer/frame"] = below["viewer/view"] " viewer/view"
        below["viewer/app"] = below["viewer/frame"] " viewer/frame"
        below["launcher"] = "platform dicomlib"
        status = 0
    }
    function room(path, parts, n) {
        n = split(path, parts, "/")
        if (n < 2)
            return ""
        if (parts[1] == "viewer")
            return n < 3 ? "" : "viewer/" parts[2]
        return parts[1] in below ? parts[1] : ""
    }
    {
        file = substr($0, 1, index($0, ":") - 1)
        from = room(file)
        if (from == "")
            next
        header = $0
        sub(/^[^"]*"/, "", header)
        sub(/".*$/, "", header)
        to = room(header)
        if (to == "" || to == from || index(" " below[from] " ", " " to " "))
            next
        print file " includes " header ": " from " may not include " to
        status = 1
    }
    END {
        if (status == 0)
            print "every include runs downwards"
        exit status
    }
'
