#!/usr/bin/env bash
# Runs Kelvaro: installs what is missing, builds what is missing (the win64 build that
# scripts/test.sh uses as well) and starts Kelvaro.exe under Wine in a virtual desktop of
# 1024 x 768, with the build's private Wine prefix, from the folder that holds Kelvaro.chm.
#
# With a display (DISPLAY set) the program opens there and this script returns when it ends.
# Without one, it starts Xvfb, plays a short demonstration (sets the scale with two clicks,
# traces a route with the mouse), writes a screenshot, prints its path and stops everything it
# started: Kelvaro, the prefix's wineserver and Xvfb.
# KELVARO_BUILD_ROOT picks the build folder (default: build/ in the checkout).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh || exit 1
. scripts/wine-env.sh

build="${KELVARO_BUILD_ROOT:-$root/build}/win64"
mkdir -p "$(dirname "$build")"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "run: configuring $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
    >"$build.configure.log" 2>&1 || { tail -n 40 "$build.configure.log"; exit 1; }
fi
echo "run: building Kelvaro.exe and Kelvaro.chm"
cmake --build "$build" --target Kelvaro kelvaro_help >"$build.run-build.log" 2>&1 ||
  { tail -n 40 "$build.run-build.log"; exit 1; }

kelvaro_wine_prefix "$build"
cd "$build/bin"

if [ -n "${DISPLAY:-}" ]; then
  wine explorer /desktop=Kelvaro,1024x768 Kelvaro.exe
  exit $?
fi

# --- no display: a scripted demonstration on Xvfb ------------------------------------------
kelvaro_display_up || exit 1
# The demonstration sets a scale of its own; the user's saved scale comes back afterwards.
saved_settings="$(mktemp)"
settings_files=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Kelvaro/talvisk.ini)
had_settings=""
if [ -f "${settings_files[0]}" ]; then
  cp "${settings_files[0]}" "$saved_settings"
  had_settings="${settings_files[0]}"
fi
app_pid=""
finish() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null
  kelvaro_wine_down
  [ -z "$app_pid" ] || wait "$app_pid" 2>/dev/null
  kelvaro_display_down
  local f
  for f in "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Kelvaro/talvisk.ini; do
    [ -f "$f" ] && [ "$f" != "$had_settings" ] && rm -f "$f"
  done
  [ -z "$had_settings" ] || cp "$saved_settings" "$had_settings"
  rm -f "$saved_settings"
}
trap finish EXIT

wine explorer /desktop=Kelvaro,1024x768 Kelvaro.exe >/dev/null 2>&1 &
app_pid=$!

# The measuring window is centred on the 1024 x 768 desktop: (352, 284), 320 wide. Its client
# area starts 3 pixels right of and 19 below that corner (Wine's border and small caption).
found=""
for _ in $(seq 1 300); do
  info="$(xwininfo -name 'Kelvaro 1.02' 2>/dev/null)"
  if grep -q 'Absolute upper-left X: *352$' <<<"$info" && grep -q 'Absolute upper-left Y: *284$' <<<"$info" &&
    grep -q 'Width: *320$' <<<"$info"; then
    found=1
    break
  fi
  sleep 0.1
done
if [ -z "$found" ]; then
  echo "run: the measuring window did not appear" >&2
  exit 1
fi
cx=355
cy=303
step() { xdotool "$@"; sleep 0.15; }
click() { step mousemove --sync "$1" "$2"; step mousedown 1; step mouseup 1; }

# The scale: "Maßstab setzen", then two clicks 300 pixels apart (300 px are 1000 m).
click $((cx + 180)) $((cy + 143))
click 150 650
click 450 650
sleep 0.5
# A measurement: "Messung starten!", a click at the start, a traced route, a click at the end.
click $((cx + 70)) $((cy + 143))
click 120 120
for point in 160,150 200,190 240,200 280,230 300,280 320,330 360,360 400,380 440,430 480,470 \
  520,500 560,520 600,560 640,600; do
  step mousemove --sync "${point%,*}" "${point#*,}"
done
click 640 600
sleep 0.5
shot="$build/run-demo.png"
import -window root "$shot"
echo "run: screenshot of the demonstration: $shot"
