#!/usr/bin/env bash
# Builds one fuzzing harness with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it:  scripts/fuzz.sh TARGET SECONDS
#
# TARGET is one of the harnesses in fuzz/ (page_decoder bmp_codec image_dpi settings hand_over
# detection extraction). clang is installed with apt-get when missing. The working corpus grows
# in build-fuzz/corpus/TARGET, seeded from fuzz/corpus/TARGET; every input that crashes or
# breaks a property is kept in fuzz/reproducers/TARGET/, which ctest replays from then on:
# commit it together with the fix. Run it with `nice -n 19` on a shared machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(page_decoder bmp_codec image_dpi settings hand_over detection extraction)
if [ $# -ne 2 ] || [[ ! " ${targets[*]} " =~ " $1 " ]] || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS   (TARGET: ${targets[*]})" >&2
  exit 2
fi
target=$1
seconds=$2

"$root/scripts/install-deps.sh"
has_libfuzzer() {
  command -v clang++ >/dev/null &&
    echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
      clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null
}
if ! has_libfuzzer; then
  echo "Installing clang with libFuzzer"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    clang libclang-rt-dev
fi

build="$root/build-fuzz"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" -DTILVANE_FUZZ=ON \
  -DTILVANE_ENGINE_ONLY=ON -DTILVANE_BUILD_TESTS=OFF -DTILVANE_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "fuzz_$target" -j 2

corpus="$build/corpus/$target"
reproducers="$root/fuzz/reproducers/$target"
mkdir -p "$corpus" "$reproducers"
log="$build/fuzz-$target.log"
before=$(find "$reproducers" -type f | wc -l)
set +e
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
  -artifact_prefix="$reproducers/" "$corpus" "$root/fuzz/corpus/$target" 2>&1 | tee "$log" |
  grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|ERROR|property does not hold|^stat::"
status=${PIPESTATUS[0]}
set -e
# Inputs that were merely slow on a busy machine are not failures: not kept as reproducers.
find "$reproducers" -name 'slow-unit-*' -delete
after=$(find "$reproducers" -type f | wc -l)
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
cov=$(grep -oE "cov: [0-9]+" "$log" | tail -1 | cut -d' ' -f2)
echo "$target: ${runs:-?} inputs in $seconds s (${speed:-?}/s), coverage ${cov:-?} edges," \
  "$((after - before)) new reproducer(s), corpus $(find "$corpus" -type f | wc -l) files"
exit "$status"
