#!/usr/bin/env bash
# Builds Kelvaro's downloads for Windows into dist/ of the checkout: installs what is missing,
# makes a release build for each architecture (cmake/release.cmake: optimised, stripped, the
# debug information in Kelvaro.exe.debug beside the build) and packs it
# (packaging/make_downloads.py):
#   Kelvaro-<version>-x64.msi, Kelvaro-<version>-x86.msi   installer packages (all users)
#   Kelvaro-<version>-x64.zip, Kelvaro-<version>-x86.zip   portable archives
#   SHA256SUMS                                             checksums of the files above
# Everything is dated with the commit's time (SOURCE_DATE_EPOCH, unless already set), so two
# runs from the same commit give the same bytes.
#
# Usage: scripts/package.sh [--out DIR] [--version X.YY] [--arch x64|x86]...
#   --out      where the downloads go (default: dist/ in the checkout); its earlier downloads
#              and SHA256SUMS are replaced
#   --version  build another version than cmake/version.cmake names (tests build an older one)
#   --arch     only these architectures (default: both)
# KELVARO_BUILD_ROOT picks the build folder (default: build/ in the checkout); the release
# trees are release-<arch> there (release-<arch>-<version> with --version).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

out="$root/dist"
version=""
arches=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    --arch)
      case "$2" in x64|x86) arches+=("$2") ;; *) echo "package: unknown architecture $2" >&2; exit 2 ;; esac
      shift 2 ;;
    *) echo "usage: $0 [--out DIR] [--version X.YY] [--arch x64|x86]..." >&2; exit 2 ;;
  esac
done
[ ${#arches[@]} -gt 0 ] || arches=(x64 x86)

bash scripts/install-deps.sh

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null)" ||
    { echo "package: no git commit to date the release with; set SOURCE_DATE_EPOCH" >&2; exit 1; }
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "package: note: the checkout has uncommitted changes; dated as its last commit"
  fi
fi
export SOURCE_DATE_EPOCH

builds="${KELVARO_BUILD_ROOT:-$root/build}"
mkdir -p "$builds" "$out"
rm -f "$out"/Kelvaro-*.msi "$out"/Kelvaro-*.zip "$out"/SHA256SUMS

for arch in "${arches[@]}"; do
  case "$arch" in
    x64) toolchain=mingw-x86_64 ;;
    x86) toolchain=mingw-i686 ;;
  esac
  tree="$builds/release-$arch${version:+-$version}"
  # No compiler launcher: ccache with a base folder hands the compiler relative paths, which
  # would put the build folder's depth into the debug information.
  args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo
        -DKELVARO_RELEASE=ON -DKELVARO_TESTS=OFF -DKELVARO_SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH"
        -DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
  [ -z "$version" ] || args+=(-DKELVARO_VERSION="$version")
  echo "package: release build for $arch in $tree"
  mkdir -p "$tree"
  if ! cmake -S "$root" -B "$tree" -G Ninja "${args[@]}" >"$tree.configure.log" 2>&1; then
    tail -n 40 "$tree.configure.log"
    exit 1
  fi
  if ! cmake --build "$tree" --target Kelvaro kelvaro_help >"$tree.build.log" 2>&1; then
    tail -n 60 "$tree.build.log"
    exit 1
  fi
  python3 packaging/make_downloads.py --arch "$arch" --build "$tree" --out "$out" \
    --epoch "$SOURCE_DATE_EPOCH"
done

(cd "$out" && export LC_ALL=C && sha256sum Kelvaro-*.msi Kelvaro-*.zip >SHA256SUMS)
echo "package: downloads in $out:"
(cd "$out" && ls -l Kelvaro-*.msi Kelvaro-*.zip SHA256SUMS | awk '{printf "  %9d  %s\n", $5, $9}')
