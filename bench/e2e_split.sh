#!/usr/bin/env bash
# End-to-end speed of tilvane-split against the floor of its work.
#
#   bench/e2e_split.sh [BUILD_DIR] [RUNS]
#
# For an A4 album page at 300 and at 600 DPI (synthetic, written as JPEG) and the two real
# 300 DPI sample scans it times (a) the whole command line writing JPEG stamps at quality 80
# into an empty folder (default jobs, one page; wall time) against (b) decoding the page plus
# encoding the stamps it wrote at quality 80 with libjpeg-turbo on one thread, best of RUNS
# (default 5) for both, and prints a/b per page with the processor times (user + system)
# beside. Targets: a/b at most 0.95 at 300 DPI and at most 0.45 at 600 DPI. Then the same with
# one stamp at a time (TILVANE_STAMP_THREADS=1), the saving of earlier versions.
#
# BUILD_DIR defaults to build-bench/ in the source tree, configured as a Release build when it
# is not configured yet. Only tilvane-split and the helper e2e_floor_bench are built.
# Run it on a quiet machine: the figures are wall times.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-5}

if [[ ! -f $build/CMakeCache.txt ]]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ $build_type == Release ]] || echo "note: $build is a '$build_type' build, not Release" >&2
ninja -C "$build" tilvane-split e2e_floor_bench >/dev/null

cli=$build/app/tilvane-split
helper=$build/bench/e2e_floor_bench
work=$(mktemp -d "${TMPDIR:-/tmp}/tilvane-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$helper" make-page "$work/album_300.jpg" 300
"$helper" make-page "$work/album_600.jpg" 600

pages=(album_300dpi "$work/album_300.jpg" 0.95
       album_600dpi "$work/album_600.jpg" 0.45
       stamps1 "$root/samples/stamps1.jpg" 0.95
       stamps2 "$root/samples/stamps2.jpg" 0.95)
echo "stamps on the default threads:"
"$helper" compare "$cli" "$runs" "$work" "${pages[@]}"
echo "one stamp at a time (TILVANE_STAMP_THREADS=1):"
TILVANE_STAMP_THREADS=1 "$helper" compare "$cli" "$runs" "$work" "${pages[@]}"
