# The one place that decides how Windows programs run here: the Wine prefixes (created once,
# under a lock, without the Mono and Gecko download prompts, with Wine's own fonts, optionally
# with a stand-in web browser), the environment every Wine process gets, the Xvfb displays
# they draw on, and how both are stopped again. Shell scripts source it; the end-to-end harness
# (tests/app/e2e/kelvaro_e2e.py) runs it as a command, so both get the same prefixes, variables
# and displays.
#
# Sourced (bash):
#   kelvaro_wine_prefix <build dir> [--fake-browser SCRIPT]
#                              the build tree's prefix <build dir>/wineprefix: exports the Wine
#                              variables with WINEPREFIX set to it and creates it once
#   kelvaro_prefix_at <prefix dir> [--fake-browser SCRIPT]
#                              the same for a prefix at an exact path
#   kelvaro_display_up [WxH]   when DISPLAY is unset: starts Xvfb with a screen of WxH pixels
#                              (default $KELVARO_SCREEN, else 1024x768) on a free display,
#                              waits until it accepts clients and exports DISPLAY
#   kelvaro_display_down       stops the Xvfb that kelvaro_display_up started (if any)
#   kelvaro_wine_down          stops the wineserver of $WINEPREFIX and every Wine process of it,
#                              and returns once none is left
#   kelvaro_wine ARGS...       runs `wine ARGS...` with the address layout fixed (see below):
#                              every Wine program here starts through it
# Command line:
#   bash scripts/wine-env.sh prefix <prefix dir> [--fake-browser SCRIPT]
#       creates the prefix once and prints the environment a Wine process of it needs, one
#       NAME=value line each (WINEPREFIX, WINEDEBUG, WINEARCH, WINEDLLOVERRIDES)
#   bash scripts/wine-env.sh display [WxH] [--log FILE]
#       starts a new Xvfb display, prints DISPLAY=:N and KELVARO_XVFB_PID=PID once it accepts
#       clients, and keeps it until the command's standard input closes (or it gets SIGTERM);
#       then it stops the display and waits until it is gone, so the display lives exactly as
#       long as the process that holds the command's input. --log: the server's output goes to
#       FILE (else nowhere)
#   bash scripts/wine-env.sh down <prefix dir>
#       stops the prefix's wineserver and every Wine process of it, and waits until none is left
#   bash scripts/wine-env.sh wine ARGS...
#       runs `wine ARGS...` as kelvaro_wine does, in the caller's environment and as the same
#       process (exec), so the caller's process id is Wine's
#
# Facts the functions keep:
# - A prefix's dosdevices/z: links to "/": never search a tree that holds a prefix recursively.
# - A wineserver outlives its programs for a while and keeps talking to the display its first
#   program had: stop it (kelvaro_wine_down / down) before programs of the same prefix run on
#   another display. `wineserver -w` returns when the server has ended, not its programs: a
#   program still starting then starts a server of its own, on the old display. "down" waits
#   until no Wine process of the prefix is left.
# - A prefix is ready when Wine does not update it at the next start: its .update-timestamp
#   holds the time of Wine's wine.inf. Otherwise the next program's start runs the update
#   first (a minute and more on a busy machine), and stopping it half-way leaves it to the
#   start after. The prefix is made or updated here, under the lock, never by a test's program.
# - An X server resets when its last client disconnects and drops the clients that connected
#   meanwhile ("unable to open display"): the displays here never reset (-noreset).
# - Wine maps the shared user data (KUSER_SHARED_DATA) at the fixed address 0x7ffe0000 when a
#   process starts. Debian's wine64 is not position-independent: it sits at 0x7d000000, and
#   with address randomisation the kernel starts its heap anywhere in the gigabyte above it,
#   which holds 0x7ffe0000. Now and then the heap is already there, and the process dies at once
#   ("failed to map the shared user data: c0000018", STATUS_CONFLICTING_ADDRESSES; seen about
#   once in a hundred session starts of the end-to-end harness). Without randomisation the heap
#   starts right after the program, far below. kelvaro_wine starts Wine so; the setting is
#   inherited, so the wineserver and every program a Wine process starts get it too.
# - Debian's Wine does not find its own fonts (fonts-wine, /usr/share/wine/fonts) by itself:
#   without them "MS Sans Serif", Tahoma and Marlett (the caption buttons' glyphs) are missing.
#   A copy in the prefix's Fonts folder is found; existing prefixes get it too.
# - The stand-in browser: Wine's winebrowser runs the first program of the prefix's
#   HKCU\Software\Wine\WineBrowser "Browsers" list with the address; a script there stops any
#   real browser of the host from being started by a test.

# Mono and Gecko stay off in every Wine process: a prefix created or updated without them
# never shows their download prompt, which would wait for a person. Overrides a caller set
# before keep their place in front.
KELVARO_DLL_OVERRIDES="mscoree=;mshtml="
KELVARO_SCREEN="${KELVARO_SCREEN:-1024x768}"
# This file, for commands that need a program rather than a function (timeout).
KELVARO_WINE_ENV="$(readlink -f "${BASH_SOURCE[0]}")"

kelvaro_wine_variables() {  # <prefix dir>: exports the variables of a Wine process
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  export WINEARCH=win64
  case ";${WINEDLLOVERRIDES:-};" in
    *";$KELVARO_DLL_OVERRIDES;"*) ;;
    ";;") export WINEDLLOVERRIDES="$KELVARO_DLL_OVERRIDES" ;;
    *) export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$KELVARO_DLL_OVERRIDES" ;;
  esac
}

# Where the kernel refuses a fixed layout (some container sandboxes forbid the personality
# flag), Wine runs as before. Decided once per process tree (KELVARO_FIXED_LAYOUT, exported).
kelvaro_fixed_layout() {  # succeeds when Wine is to start with the address layout fixed
  if [ -z "${KELVARO_FIXED_LAYOUT:-}" ]; then
    KELVARO_FIXED_LAYOUT=no
    setarch "$(uname -m)" -R true 2>/dev/null && KELVARO_FIXED_LAYOUT=yes
    export KELVARO_FIXED_LAYOUT
  fi
  [ "$KELVARO_FIXED_LAYOUT" = yes ]
}

kelvaro_wine() {  # <wine arguments>
  if kelvaro_fixed_layout; then
    setarch "$(uname -m)" -R wine "$@"
  else
    wine "$@"
  fi
}

kelvaro_wine_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
    cp -n /usr/share/wine/fonts/* "$fonts"/ 2>/dev/null || true
  fi
}

kelvaro_wine_inf() {  # prints the path of Wine's wine.inf, if it can be found
  local f
  for f in /usr/share/wine/wine.inf /usr/share/wine/wine/wine.inf /usr/local/share/wine/wine.inf; do
    [ -f "$f" ] && { echo "$f"; return 0; }
  done
  return 1
}

kelvaro_prefix_current() {  # <prefix dir>: Wine will not update the prefix at its next start
  local inf stamp
  [ -f "$1/system.reg" ] || return 1
  inf="$(kelvaro_wine_inf)" || return 0
  stamp="$(tr -dc '0-9a-z' <"$1/.update-timestamp" 2>/dev/null)"
  [ "$stamp" = disable ] || [ "$stamp" = "$(stat -c %Y "$inf")" ]
}

kelvaro_prefix_at() {  # <prefix dir> [--fake-browser SCRIPT]
  local prefix="$1" browser=""
  shift
  while [ $# -gt 0 ]; do
    case "$1" in
      --fake-browser) browser="$(readlink -f "$2")"; shift 2 ;;
      *) echo "kelvaro: unknown prefix option $1" >&2; return 2 ;;
    esac
  done
  kelvaro_wine_variables "$prefix"
  mkdir -p "$(dirname "$prefix")"
  # One creation at a time: parallel runs would otherwise race on the new prefix. The prefix
  # is made without a display, so no window of it can reach the user's screen.
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      env -u DISPLAY timeout 600 bash "$KELVARO_WINE_ENV" wine wineboot -i >/dev/null 2>&1 || true
      env -u DISPLAY timeout 120 wineserver -w || true
    fi
    # A prefix whose making or update was cut short: updated now, not at a test's start.
    if ! kelvaro_prefix_current "$prefix"; then
      env -u DISPLAY timeout 600 bash "$KELVARO_WINE_ENV" wine wineboot -u >/dev/null 2>&1 || true
      env -u DISPLAY timeout 120 wineserver -w || true
    fi
    [ -f "$prefix/system.reg" ] || exit 1
    kelvaro_prefix_current "$prefix" ||
      echo "kelvaro: Wine may still update the prefix $prefix at its next start" >&2
    if [ -n "$browser" ] && [ "$(cat "$prefix/.kelvaro-browser" 2>/dev/null)" != "$browser" ]; then
      env -u DISPLAY timeout 300 bash "$KELVARO_WINE_ENV" wine reg add \
        'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ /d "$browser" /f >/dev/null 2>&1 ||
        exit 1
      env -u DISPLAY timeout 120 wineserver -w || true
      printf '%s' "$browser" >"$prefix/.kelvaro-browser"
    fi
    kelvaro_wine_fonts
  ) 9>"$prefix.lock"
  local rc=$?
  [ $rc -eq 0 ] || echo "kelvaro: could not make the Wine prefix $prefix ready" >&2
  return $rc
}

kelvaro_wine_prefix() {  # <build dir> [--fake-browser SCRIPT]
  local build="$1"
  shift
  mkdir -p "$build"
  kelvaro_prefix_at "$build/wineprefix" "$@"
}

kelvaro_alive() {  # <pid>: the process runs (a zombie that waits for its parent does not)
  local stat state
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  state="${stat##*) }"
  state="${state%% *}"
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# Starts Xvfb on a display number it picks itself (-displayfd: the server takes the first
# free number and writes it once it accepts clients, so two starts at once never collide),
# never resetting (see above). Sets KELVARO_XVFB_PID and KELVARO_XVFB_DISPLAY; the server's
# output goes to the log file, else to /dev/null. Waits up to a minute for a busy machine.
kelvaro_start_xvfb() {  # <WxH> [log file]
  local size="$1" log="${2:-/dev/null}" ready
  case "$size" in
    [1-9]*x[1-9]*) ;;
    *) echo "kelvaro: screen size must be WIDTHxHEIGHT, not $size" >&2; return 2 ;;
  esac
  ready="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$ready" </dev/null \
    >"$log" 2>&1 &
  KELVARO_XVFB_PID=$!
  local i
  for i in $(seq 1 1200); do
    if grep -q '^[0-9][0-9]*$' "$ready" 2>/dev/null; then
      KELVARO_XVFB_DISPLAY=":$(cat "$ready")"
      rm -f "$ready"
      return 0
    fi
    kelvaro_alive "$KELVARO_XVFB_PID" || break
    sleep 0.05
  done
  rm -f "$ready"
  kill "$KELVARO_XVFB_PID" 2>/dev/null
  wait "$KELVARO_XVFB_PID" 2>/dev/null
  KELVARO_XVFB_PID=""
  echo "kelvaro: Xvfb did not start" >&2
  [ "$log" = /dev/null ] || tail -n 20 "$log" | sed 's/^/  Xvfb: /' >&2
  return 1
}

KELVARO_XVFB_PID=""
kelvaro_display_up() {  # [WxH]
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  kelvaro_start_xvfb "${1:-$KELVARO_SCREEN}" || return 1
  export DISPLAY="$KELVARO_XVFB_DISPLAY"
}

kelvaro_stop_xvfb() {  # <pid>: asks the server to end, then insists after 10 s
  local pid="$1" i
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 1 200); do
    kelvaro_alive "$pid" || return 0
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null || true
}

kelvaro_display_down() {
  if [ -n "$KELVARO_XVFB_PID" ]; then
    kelvaro_stop_xvfb "$KELVARO_XVFB_PID"
    wait "$KELVARO_XVFB_PID" 2>/dev/null || true
    KELVARO_XVFB_PID=""
    unset DISPLAY
  fi
}

kelvaro_prefix_processes() {  # <prefix dir>: the pids of Wine's processes (programs, server)
  local file pid               # whose WINEPREFIX is exactly this prefix
  for file in $(grep -lszxF -- "WINEPREFIX=$1" /proc/[0-9]*/environ); do
    pid="${file#/proc/}"
    pid="${pid%/environ}"
    case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in
      */wine*) kelvaro_alive "$pid" && echo "$pid" ;;
    esac
  done
}

kelvaro_wine_down() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    local round left deadline
    for round in 1 2 3 4 5; do
      wineserver -k 2>/dev/null || true
      timeout 60 wineserver -w 2>/dev/null || true
      # Programs the server told to end may still be going, and one that was starting has
      # found no server and started its own: give them 20 s, then end the rest by force.
      deadline=$((SECONDS + 20))
      while :; do
        left="$(kelvaro_prefix_processes "$WINEPREFIX")"
        [ -n "$left" ] || return 0
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
      done
      # shellcheck disable=SC2086
      kill -9 $left 2>/dev/null || true
    done
    echo "kelvaro: Wine processes of $WINEPREFIX are left: $left" >&2
    return 1
  fi
}

# Run as a command rather than sourced.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  command="${1:-}"
  shift || true
  case "$command" in
    prefix)
      [ $# -ge 1 ] || { echo "usage: $0 prefix <prefix dir> [--fake-browser SCRIPT]" >&2; exit 2; }
      prefix="$(readlink -m "$1")"
      shift
      kelvaro_prefix_at "$prefix" "$@" || exit 1
      for name in WINEPREFIX WINEDEBUG WINEARCH WINEDLLOVERRIDES; do
        printf '%s=%s\n' "$name" "${!name}"
      done
      ;;
    display)
      size="$KELVARO_SCREEN"
      log=/dev/null
      while [ $# -gt 0 ]; do
        case "$1" in
          --log) log="$2"; shift 2 ;;
          *) size="$1"; shift ;;
        esac
      done
      kelvaro_start_xvfb "$size" "$log" || exit 1
      trap 'kelvaro_stop_xvfb "$KELVARO_XVFB_PID"; wait; exit 0' TERM INT HUP
      printf 'DISPLAY=%s\nKELVARO_XVFB_PID=%s\n' "$KELVARO_XVFB_DISPLAY" "$KELVARO_XVFB_PID"
      while read -r _; do :; done
      kelvaro_stop_xvfb "$KELVARO_XVFB_PID"
      wait
      ;;
    down)
      [ $# -eq 1 ] || { echo "usage: $0 down <prefix dir>" >&2; exit 2; }
      kelvaro_wine_variables "$(readlink -m "$1")"
      kelvaro_wine_down
      ;;
    wine)
      [ $# -ge 1 ] || { echo "usage: $0 wine ARGS..." >&2; exit 2; }
      kelvaro_fixed_layout && exec setarch "$(uname -m)" -R wine "$@"
      exec wine "$@"
      ;;
    *)
      echo "usage: $0 prefix|display|down|wine ..." >&2
      exit 2
      ;;
  esac
fi
