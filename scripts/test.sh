#!/usr/bin/env bash
# Runs every test of Kelvaro: installs what is missing, then
#   native  the portable code with GoogleTest under AddressSanitizer and UBSan
#   i386    the portable code built for 32-bit x86 Linux, run under qemu-i386-static: the
#           32-bit generic call that the i686 Windows build shares runs here
#   fuzz    the libFuzzer targets for a bounded time
#   win64   everything cross-built for x86_64 Windows, run under Wine (unit and end-to-end)
#   win32   the i686 build, compiled and linked (this machine cannot run 32-bit code)
#   package the Windows downloads (scripts/package.sh) built twice and compared, their contents
#           checked, the x64 installer package installed, started and removed under Wine
# Usage: scripts/test.sh [stage ...]   (default: all stages)
# KELVARO_BUILD_ROOT picks the build folder (default: build/ in the checkout).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh || exit 1
. scripts/wine-env.sh

builds="${KELVARO_BUILD_ROOT:-$root/build}"
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(native i386 fuzz win64 win32 package)
jobs="$(nproc)"
failed_stages=()
passed_total=0
failed_total=0

count_ctest() {  # adds the counts of a ctest log to the totals
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$1" | tail -n 1)
  if [ -n "$line" ]; then
    local pct total failed
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    failed=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed_total=$((passed_total + total - failed))
    failed_total=$((failed_total + failed))
  fi
}

configure_build() {  # <dir> <cmake args...>
  local dir="$1"
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 &&
    cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then
    tail -n 60 "$dir.configure.log" "$dir.build.log" 2>/dev/null
  fi
  return $rc
}

run_native() {
  echo "== native: GoogleTest with AddressSanitizer and UBSan"
  configure_build "$builds/native" -DKELVARO_SANITIZE=ON || return 1
  (cd "$builds/native" && ctest --output-on-failure -j "$jobs") | tee "$builds/native.ctest.log"
  local rc=${PIPESTATUS[0]}
  count_ctest "$builds/native.ctest.log"
  return $rc
}

run_i386() {
  echo "== i386: the portable code for 32-bit x86 Linux, run under qemu"
  configure_build "$builds/i386" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-i386.cmake" || return 1
  (cd "$builds/i386" && ctest --output-on-failure -j "$jobs") | tee "$builds/i386.ctest.log"
  local rc=${PIPESTATUS[0]}
  count_ctest "$builds/i386.ctest.log"
  return $rc
}

run_fuzz() {
  echo "== fuzz: libFuzzer, bounded time"
  configure_build "$builds/fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKELVARO_FUZZ=ON -DKELVARO_TESTS=OFF || return 1
  local rc=0 f
  for f in "$builds"/fuzz/fuzz/*_fuzz; do
    [ -x "$f" ] || continue
    local corpus="$builds/fuzz/corpus-$(basename "$f")"
    mkdir -p "$corpus"
    if "$f" -max_total_time="${KELVARO_FUZZ_SECONDS:-20}" -print_final_stats=0 \
      -artifact_prefix="$builds/fuzz/" "$corpus" \
      "$root/fuzz/seeds" >"$builds/fuzz/$(basename "$f").log" 2>&1; then
      echo "fuzz: $(basename "$f") passed ($(grep -Eo '#[0-9]+' "$builds/fuzz/$(basename "$f").log" | tail -n 1 | tr -d '#') runs)"
      passed_total=$((passed_total + 1))
    else
      echo "fuzz: $(basename "$f") FAILED"
      tail -n 40 "$builds/fuzz/$(basename "$f").log"
      failed_total=$((failed_total + 1))
      rc=1
    fi
  done
  return $rc
}

run_win64() {
  echo "== win64: cross-built for x86_64, run under Wine"
  configure_build "$builds/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" || return 1
  kelvaro_wine_prefix "$builds/win64"
  # The tests get a display of their own, never the user's screen.
  local saved_display="${DISPLAY:-}"
  unset DISPLAY
  kelvaro_display_up || return 1
  (cd "$builds/win64" && ctest --output-on-failure -j "$jobs") | tee "$builds/win64.ctest.log"
  local rc=${PIPESTATUS[0]}
  count_ctest "$builds/win64.ctest.log"
  kelvaro_wine_down
  kelvaro_display_down
  [ -z "$saved_display" ] || export DISPLAY="$saved_display"
  return $rc
}

run_win32() {
  echo "== win32: cross-built for i686, compile and link only"
  if configure_build "$builds/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"; then
    echo "win32: build linked"
    passed_total=$((passed_total + 1))
  else
    echo "win32: build FAILED"
    failed_total=$((failed_total + 1))
    return 1
  fi
}

count_unittest() {  # adds the counts of a Python unittest log to the totals
  local ran failed
  ran=$(grep -aEo '^Ran [0-9]+ tests?' "$1" | tail -n 1 | grep -Eo '[0-9]+')
  [ -n "$ran" ] || { failed_total=$((failed_total + 1)); return; }
  # A test counts once, however many of its subtests failed.
  failed=$(grep -aE '^(FAIL|ERROR): ' "$1" | sed -E 's/^(FAIL|ERROR): ([^ ]+ \([^)]*\)).*/\2/' |
    sort -u | wc -l)
  passed_total=$((passed_total + ran - failed))
  failed_total=$((failed_total + failed))
}

run_package() {
  echo "== package: the Windows downloads, built twice and compared; the x64 installer under Wine"
  local dir="$builds/package" older=1.01 run
  mkdir -p "$dir"
  # Every run and the tests date the downloads alike, even if a commit lands meanwhile.
  export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}"
  # The second build starts from nothing in another folder: the same bytes must come out.
  rm -rf "$dir/second"
  for run in first second; do
    if ! KELVARO_BUILD_ROOT="$dir/$run" bash scripts/package.sh --out "$dir/dist-$run" \
      >"$dir/$run.log" 2>&1; then
      echo "package: scripts/package.sh ($run) FAILED"
      tail -n 40 "$dir/$run.log"
      failed_total=$((failed_total + 1))
      return 1
    fi
  done
  # An older release to upgrade from.
  if ! KELVARO_BUILD_ROOT="$dir/first" bash scripts/package.sh --version "$older" --arch x64 \
    --out "$dir/dist-older" >"$dir/older.log" 2>&1; then
    echo "package: scripts/package.sh --version $older FAILED"
    tail -n 40 "$dir/older.log"
    failed_total=$((failed_total + 1))
    return 1
  fi
  # The end-to-end helpers of the win64 tree (probe, launcher) start the installed program.
  if [ ! -f "$builds/win64/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$builds/win64" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >"$dir/win64.configure.log" 2>&1 ||
      { tail -n 40 "$dir/win64.configure.log"; failed_total=$((failed_total + 1)); return 1; }
  fi
  cmake --build "$builds/win64" -j "$jobs" --target kelvaro_probe kelvaro_launch \
    >"$dir/win64.build.log" 2>&1 ||
    { tail -n 40 "$dir/win64.build.log"; failed_total=$((failed_total + 1)); return 1; }
  (cd tests/packaging && KELVARO_PACKAGE_DIR="$dir" KELVARO_OLDER_VERSION="$older" \
    KELVARO_BUILD_DIR="$builds/win64" PYTHONDONTWRITEBYTECODE=1 \
    python3 -m unittest -v test_downloads test_install) 2>&1 | tee "$dir/unittest.log"
  local rc=${PIPESTATUS[0]}
  count_unittest "$dir/unittest.log"
  return $rc
}

mkdir -p "$builds"
stage_times=()
for stage in "${stages[@]}"; do
  case "$stage" in
    native|i386|fuzz|win64|win32|package)
      started=$SECONDS
      "run_$stage" || failed_stages+=("$stage")
      stage_times+=("$stage $((SECONDS - started)) s")
      ;;
    *) echo "unknown stage: $stage" >&2; exit 2 ;;
  esac
done

echo
# How long each stage took (building included), and the whole command with the installs.
echo "times: $(IFS=,; echo "${stage_times[*]}" | sed 's/,/, /g'); all $SECONDS s"
if [ ${#failed_stages[@]} -gt 0 ]; then
  echo "failed stages: ${failed_stages[*]}"
fi
echo "${passed_total} passed, ${failed_total} failed"
[ ${#failed_stages[@]} -eq 0 ] && [ "$failed_total" -eq 0 ]
