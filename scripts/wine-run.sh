#!/usr/bin/env bash
# CTest's emulator for the cross-built tests: runs one Windows program under Wine with the
# build tree's private prefix. Starts Xvfb when no display is set and stops it afterwards.
# The prefix's wineserver is left to end by itself shortly after its last client; the test
# script stops it at the end of a run.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/wine-env.sh"

exe="$1"
shift
# The build tree is the nearest folder above the program that holds a CMakeCache.txt.
dir="$(cd "$(dirname "$exe")" && pwd)"
build="$dir"
while [ "$build" != "/" ] && [ ! -f "$build/CMakeCache.txt" ]; do build="$(dirname "$build")"; done
[ -f "$build/CMakeCache.txt" ] || build="$dir"

kelvaro_wine_prefix "$build"
kelvaro_display_up || exit 1
trap kelvaro_display_down EXIT
kelvaro_wine "$exe" "$@"
rc=$?
exit $rc
