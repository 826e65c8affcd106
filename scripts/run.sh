#!/usr/bin/env bash
# Runs Kelvaro beside a map: installs what is missing, builds what is missing (the win64 build
# that scripts/test.sh uses as well) and shows the map in the map viewer (Kartenansicht.exe)
# with Kelvaro in front of it, both in one Wine virtual desktop with the build's private Wine
# prefix. Kelvaro sees presses only over windows of its own desktop, so that is where the map
# has to be.
#
# With a display (DISPLAY set) the desktop is a little smaller than the X screen, so that the
# user's own panels stay in view; the script returns when Kelvaro ends and closes the viewer
# then (a picture the viewer cannot show ends it at once with the viewer's reason, and Kelvaro
# does not start). Without one, it plays a demonstration on a virtual screen of its own
# (tests/app/e2e/demonstration.py: the scale from the sample map's scale bar, a road traced by
# a sloppy hand, the hand's length, the followed road's and the true length, a screenshot; then
# the second map's round walk in three legs) and stops everything it started.
# KELVARO_BUILD_ROOT picks the build folder (default: build/ in the checkout).
set -uo pipefail

usage() {
  cat <<'EOF'
Usage: bash scripts/run.sh [PICTURE]

Shows a map in the map viewer with Kelvaro in front of it, in a Wine desktop on your display:
the sample hiking map of the build, or PICTURE, a map picture of your own (PNG, JPEG, BMP, GIF
or TIFF; any path). Drag Kelvaro off the map by its caption, set the scale with
"Maßstab setzen" and a click on each end of the map's scale bar (type the bar's metres into
the metre field), then click "Messung starten!", click at the start of the route, trace it
with the mouse and click at its end. The script returns when Kelvaro is closed.

A route longer than the screen: the second sample map, build/win64/tools/rundweg.png (under
KELVARO_BUILD_ROOT when that is set), is larger than the screen and has a round walk of about
12 km. Make the map window narrower by its right edge, so that Kelvaro stays beside it. While
measuring, the space bar pauses: drag the map with the right mouse button from the point where
the route stopped (the point stays under the pointer), then press the space bar again and trace
on.

Without a display (DISPLAY not set) it plays a short demonstration on the sample maps instead
and prints the paths of two screenshots.

Exit codes: 0 after Kelvaro or the demonstration ended, 1 when PICTURE cannot be shown or
something failed, 2 for wrong usage.
EOF
}

picture=""
if [ $# -gt 1 ]; then
  usage >&2
  exit 2
fi
if [ $# -eq 1 ]; then
  case "$1" in
    -h | --help) usage; exit 0 ;;
  esac
  # Checked before anything is built or started.
  if [ -d "$1" ]; then
    echo "run: $1 is a folder, not a picture file" >&2
    exit 1
  elif [ ! -e "$1" ]; then
    echo "run: $1: no such file" >&2
    exit 1
  elif [ ! -f "$1" ]; then
    echo "run: $1 is not a picture file" >&2
    exit 1
  elif ! head -c 1 -- "$1" >/dev/null 2>&1; then
    echo "run: $1 cannot be read" >&2
    exit 1
  fi
  if [ -z "${DISPLAY:-}" ]; then
    echo "run: showing $1 needs a display, and DISPLAY is not set (without a picture," \
      "run.sh plays its demonstration on the sample map)" >&2
    exit 2
  fi
  picture="$(readlink -f -- "$1")"
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh || exit 1
. scripts/wine-env.sh

build="$(readlink -m "${KELVARO_BUILD_ROOT:-$root/build}")/win64"  # absolute: the script moves
mkdir -p "$(dirname "$build")"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "run: configuring $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
    >"$build.configure.log" 2>&1 || { tail -n 40 "$build.configure.log"; exit 1; }
fi
targets=(Kelvaro kelvaro_help kelvaro_mapviewer kelvaro_sample_map)
# The demonstration reads Kelvaro's window with the end-to-end tests' probe.
[ -n "${DISPLAY:-}" ] || targets+=(kelvaro_probe kelvaro_launch)
echo "run: building Kelvaro.exe, Kelvaro.chm, the map viewer and the sample map"
cmake --build "$build" --target "${targets[@]}" >"$build.run-build.log" 2>&1 ||
  { tail -n 40 "$build.run-build.log"; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display: a demonstration on a virtual screen"
  KELVARO_BUILD_DIR="$build" PYTHONDONTWRITEBYTECODE=1 \
    python3 "$root/tests/app/e2e/demonstration.py" "$build/run-demo.png"
  exit $?
fi

# --- a display: the map and Kelvaro in a desktop on it --------------------------------------
[ -n "$picture" ] || picture="$build/tools/wanderkarte.png"
screen="$(xwininfo -root 2>/dev/null |
  awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { if (w && h) print w, h }')"
if [ -z "$screen" ]; then
  echo "run: cannot read the size of display $DISPLAY" >&2
  exit 1
fi
read -r screen_width screen_height <<<"$screen"
# A twentieth of the width and a tenth of the height stay free for the user's panels and the
# frame their window manager gives the desktop window.
size="$((screen_width - screen_width / 20))x$((screen_height - screen_height / 10))"

kelvaro_wine_prefix "$build" || exit 1
cd "$build/bin"
trap kelvaro_wine_down EXIT
trap 'exit 130' INT TERM HUP

# The first line of `xwininfo -root -tree` for a window of a Windows program (Wine names the
# X window class after the executable, in lower case), leaving out its hidden input-method
# window; empty while there is none.
x_window_of() {
  xwininfo -root -tree 2>/dev/null | grep -F "(\"$1\" " | grep -vF '"Default IME"' | head -n 1
}
wait_for_window_of() {  # <executable>: waits up to a minute; prints the X window's line
  local line i
  for i in $(seq 1 600); do
    line="$(x_window_of "$1")"
    [ -z "$line" ] || { echo "$line"; return 0; }
    sleep 0.1
  done
  return 1
}

# The viewer's reason why it cannot show the picture: the text of its message box, which it
# also writes to its standard error as a line "Kartenansicht: <text>".
viewer_errors="$build/run-viewer.log"
viewer_reason() {
  sed -n 's/^Kartenansicht: //p' "$viewer_errors" 2>/dev/null
}
# Waits up to a minute for the viewer to show the map ("Karte - <name>"): 0 once it does, 1
# once the viewer shows its message instead (a window "Kartenansicht") or has ended.
wait_for_map_window() {
  local viewer i
  for i in $(seq 1 600); do
    [ -z "$(viewer_reason)" ] || return 1
    viewer="$(xwininfo -root -tree 2>/dev/null | grep -F '("kartenansicht.exe" ')"
    grep -q '^ *0x[0-9a-f]* "Karte - ' <<<"$viewer" && return 0
    grep -q '^ *0x[0-9a-f]* "Kartenansicht": ' <<<"$viewer" && return 1
    kill -0 "$desktop_job" 2>/dev/null || return 1
    sleep 0.1
  done
  echo "run: the map viewer did not appear" >&2
  exit 1
}

desktop="/desktop=Kelvaro,$size"
# The viewer first: Windows keeps Kelvaro above all other windows, but Wine's virtual desktop
# draws a window opened (or clicked) later over it. Kelvaro starts only once the viewer shows
# the map; when it cannot, the script says why and stops the viewer and its message.
kelvaro_wine explorer "$desktop" "$build/tools/Kartenansicht.exe" "Z:${picture//\//\\}" \
  >/dev/null 2>"$viewer_errors" &
desktop_job=$!
if ! wait_for_map_window; then
  # The viewer writes its line before its message shows, so it is there by now.
  echo "run: the map viewer cannot show $picture" >&2
  viewer_reason | sed 's/^/  /' >&2
  exit 1
fi
kelvaro_wine explorer "$desktop" Kelvaro.exe >/dev/null 2>&1
kelvaro="$(wait_for_window_of kelvaro.exe)" ||
  { echo "run: Kelvaro did not appear" >&2; exit 1; }
echo "run: Kelvaro and $picture in a desktop of $size on $DISPLAY; close Kelvaro to end"
echo "run: drag Kelvaro off the map by its caption, set the scale with \"Maßstab setzen\" and a" \
  "click on each end of the map's scale bar, then measure with \"Messung starten!\""
kelvaro_window="$(awk '{ print $1 }' <<<"$kelvaro")"
while xwininfo -id "$kelvaro_window" >/dev/null 2>&1; do
  sleep 0.5
done
kelvaro_wine_down
wait "$desktop_job" 2>/dev/null
exit 0
