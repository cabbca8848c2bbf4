#!/bin/sh
# usage: ccache-pch.sh CCACHE COMPILER ARGS...
# Compiles through ccache and leaves beside a precompiled header that it makes the
# checksum ccache hashes in its place (pch_external_checksum): otherwise each compile
# that uses the header reads all of it, over a hundred MB, to make its cache key.
# The old checksum goes first, so a failed compile leaves none that could be stale.
set -e
out=
prev=
for arg in "$@"; do
    [ "$prev" = -o ] && out=$arg
    prev=$arg
done
case $out in
*.gch) rm -f "$out.sum" ;;
*) out= ;;
esac
"$@"
if [ -n "$out" ]; then
    "$1" --checksum-file "$out" >"$out.sum.tmp"
    mv -f "$out.sum.tmp" "$out.sum"
fi
