#!/usr/bin/env bash
# Starts and closes the end-to-end harness's session many times in a row while stress-ng keeps
# the CPUs busy (not a test): every round is what each end-to-end test does first and last, so
# a start that fails now and then on a busy machine shows here. Prints each round's start and
# close time, a summary, and the full report of any round that failed; exit code 1 then.
# Options go to tests/app/e2e/start_soak.py: --rounds N (default 100), --load N (stress-ng's
# CPU workers, default 2; 0: no load), --prefix DIR, --keep-failed.
# KELVARO_BUILD_ROOT picks the build folder (default: build/ in the checkout).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh || exit 1
# The load generator is needed only here.
if ! command -v stress-ng >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends stress-ng \
    >/dev/null || { echo "soak-start: cannot install stress-ng" >&2; exit 1; }
fi

build="${KELVARO_BUILD_ROOT:-$root/build}/win64"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
    >"$build.configure.log" 2>&1 || { tail -n 40 "$build.configure.log"; exit 1; }
fi
cmake --build "$build" --target Kelvaro kelvaro_help kelvaro_probe kelvaro_launch \
  >"$build.soak-build.log" 2>&1 || { tail -n 40 "$build.soak-build.log"; exit 1; }

cd "$root/tests/app/e2e"
KELVARO_BUILD_DIR="$build" PYTHONDONTWRITEBYTECODE=1 python3 start_soak.py "$@"
