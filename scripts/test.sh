#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds once more with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the engine's and the scanning tests
# again (the main window's own tests are left out of that build to keep CI short).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

jobs=$(nproc)
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

"$root/scripts/build.sh" "$root/build-asan" -DTILVANE_ENGINE_ONLY=OFF -DTILVANE_WINDOW_TESTS=OFF \
  -DTILVANE_SANITIZE=ON -DTILVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs")
