#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang, libFuzzer, AddressSanitizer with leak checks,
# UndefinedBehaviorSanitizer) in their own build folder, replays each target's seed corpus and
# then fuzzes each target for the given time, as many at once as there are cores. Every target
# runs; the script fails when any found something, and the input that caused it is kept in
# <build>/fuzz-findings/.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#   scripts/fuzz.sh --build-only   builds the targets and runs none
# New inputs a run finds go to <build>/fuzz-corpus/<Name>/ (not into the source tree); the runs
# each target did go to <build>/fuzz-runs.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiles through ccache when it is there: a second build of the same sources is quick.
command -v ccache >/dev/null && export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
build_only=0
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi
seconds=${1:-60}
shift || true
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_FUZZ="-O1 -gline-tables-only" -DVELMORIN_FUZZ=ON -DVELMORIN_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz -j"$jobs"
[ "$build_only" = 1 ] && exit 0
build=$(cd "$build" && pwd)  # the targets work in a folder of their own: paths given to them are whole

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(grep -v '^$' "$build/fuzz_targets.txt")
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/fuzz-findings"
: >"$build/fuzz-runs.txt"
outputs=$(mktemp -d)
trap 'rm -rf "$outputs"' EXIT

# One target: its seeds replayed, then fuzzed; what it says goes to its own file, its runs (or why
# it failed) to <outputs>/<Name>.runs and a mark <outputs>/<Name>.failed when it found something.
fuzz_one() {
  local name=$1
  local program="$build/bin/fuzz_$name"
  local seeds="$PWD/tests/fuzz/corpus/$name"
  local found="$build/fuzz-corpus/$name"
  mkdir -p "$seeds" "$found"
  local common=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/fuzz-findings/$name-")
  echo "== $name: replaying $(ls "$seeds" | wc -l) seeds"
  if ! "$program" "${common[@]}" -runs=0 "$seeds" 2>"$build/fuzz-$name.log"; then
    tail -n 60 "$build/fuzz-$name.log"
    echo "$name: a seed fails" >"$outputs/$name.runs"
    : >"$outputs/$name.failed"
    return
  fi
  echo "== $name: fuzzing for ${seconds}s"
  if ! "$program" "${common[@]}" -max_total_time="$seconds" -print_final_stats=1 "$found" "$seeds" \
    2>"$build/fuzz-$name.log"; then
    tail -n 60 "$build/fuzz-$name.log"
    echo "$name: finding (log in $build/fuzz-$name.log)" >"$outputs/$name.runs"
    : >"$outputs/$name.failed"
    return
  fi
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$name.log")
  echo "$name $runs runs without a finding" >"$outputs/$name.runs"
}

# Each target is one process on one core: as many run at once as there are cores (JOBS), each for
# its whole time; what they say is shown in the targets' order.
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  fuzz_one "$name" >"$outputs/$name.out" 2>&1 &
done
wait
failed=()
for name in "${targets[@]}"; do
  cat "$outputs/$name.out"
  if [ -f "$outputs/$name.runs" ]; then
    tee -a "$build/fuzz-runs.txt" <"$outputs/$name.runs"
  else
    echo "$name: ended without a word" | tee -a "$build/fuzz-runs.txt"
    failed+=("$name")
    continue
  fi
  [ -f "$outputs/$name.failed" ] && failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings: ${failed[*]} (inputs in $build/fuzz-findings/)"
  exit 1
fi
