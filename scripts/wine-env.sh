# Sourced by the scripts that run Windows programs: a private Wine prefix per build tree,
# a display (Xvfb when none is set), and the means to stop both again.
#   kelvaro_wine_prefix <build dir>   sets WINEPREFIX, creates the prefix once
#   kelvaro_display_up                starts Xvfb when DISPLAY is unset; kelvaro_display_down stops it
#   kelvaro_wine_down                 stops the prefix's wineserver
export WINEDEBUG=-all
export WINEARCH=win64

kelvaro_wine_prefix() {
  export WINEPREFIX="$1/wineprefix"
  mkdir -p "$1"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # One creation at a time: parallel tests would otherwise race on the new prefix.
    (
      flock 9
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        # No Mono or Gecko: their download prompt would wait for a person.
        WINEDLLOVERRIDES="mscoree=;mshtml=" timeout 120 wine wineboot -i >/dev/null 2>&1 || true
        timeout 60 wineserver -w || true
      fi
    ) 9>"$1/.wineprefix.lock"
  fi
  kelvaro_wine_fonts
}

# Debian's Wine does not find its own fonts (fonts-wine, in /usr/share/wine/fonts) by itself:
# without them "MS Sans Serif", Tahoma and Marlett (the caption buttons' glyphs) are missing.
# A copy in the prefix's Fonts folder is found.
kelvaro_wine_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
    cp -n /usr/share/wine/fonts/* "$fonts"/ 2>/dev/null || true
  fi
}

KELVARO_XVFB_PID=""
kelvaro_display_up() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      KELVARO_XVFB_PID=$!
      local i
      for i in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.05
      done
      if kill -0 "$KELVARO_XVFB_PID" 2>/dev/null; then
        export DISPLAY=":$n"
        return 0
      fi
    fi
  done
  echo "kelvaro: no free display for Xvfb" >&2
  return 1
}

kelvaro_display_down() {
  if [ -n "$KELVARO_XVFB_PID" ]; then
    kill "$KELVARO_XVFB_PID" 2>/dev/null || true
    wait "$KELVARO_XVFB_PID" 2>/dev/null || true
    KELVARO_XVFB_PID=""
    unset DISPLAY
  fi
}

kelvaro_wine_down() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    timeout 20 wineserver -w 2>/dev/null || true
  fi
}
