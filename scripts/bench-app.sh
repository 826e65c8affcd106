#!/usr/bin/env bash
# Benchmark of Kelvaro.exe under Wine (not a test): start-up time against a minimal Win32
# window program, CPU time idle and while measuring, samples actually taken per second against
# the 20 that the 50 ms period allows, and peak memory against the minimal program; the line
# drawn over the screen while measuring, on against switched off ("Linie=0", the program as
# before the line): CPU and samples per second while measuring with the mouse moving right
# and diagonally, CPU while a finished line waits, idle CPU after it went and CPU while setting
# the scale. Prints the figures and their ratios. Needs no display: every round runs on an
# Xvfb display of its own.
# KELVARO_BUILD_ROOT picks the build folder (default: build/ in the checkout);
# KELVARO_BENCH_ROUNDS the number of start-up rounds (default 5); KELVARO_BENCH_LINE_ROUNDS
# the number of measuring sessions with the line on and off each (default 2).
# --against-no-stack-protector: instead, this build against one without the stack protector
# and checked buffer functions (KELVARO_STACK_PROTECTOR=OFF, built in win64-no-stack-protector
# beside it), alternating in the same run: start-up, CPU, samples, peak memory, size.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh || exit 1

build="${KELVARO_BUILD_ROOT:-$root/build}/win64"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
    >"$build.configure.log" 2>&1 || { tail -n 40 "$build.configure.log"; exit 1; }
fi
cmake --build "$build" --target Kelvaro kelvaro_help kelvaro_probe kelvaro_launch minimal_window \
  >"$build.bench-build.log" 2>&1 || { tail -n 40 "$build.bench-build.log"; exit 1; }

case "${1:-}" in
  "") ;;
  --against-no-stack-protector)
    other="${KELVARO_BUILD_ROOT:-$root/build}/win64-no-stack-protector"
    { cmake -S "$root" -B "$other" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
        -DKELVARO_STACK_PROTECTOR=OFF -DKELVARO_TESTS=OFF &&
      cmake --build "$other" --target Kelvaro; } >"$other.bench-build.log" 2>&1 ||
      { tail -n 40 "$other.bench-build.log"; exit 1; }
    export KELVARO_BENCH_OTHER="$other/bin/Kelvaro.exe"
    export KELVARO_BENCH_OTHER_NAME="the stack protector and checked buffer functions" ;;
  *) echo "usage: $0 [--against-no-stack-protector]" >&2; exit 2 ;;
esac

cd "$root/tests/app/e2e"
KELVARO_BUILD_DIR="$build" PYTHONDONTWRITEBYTECODE=1 python3 bench_app.py
