#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiles through ccache when it is there: a second build of the same sources is quick.
command -v ccache >/dev/null && export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
scripts/deps.sh
build=${BUILD_DIR:-build}
# With the benchmarks: ctest runs each program once, briefly, beside the tests (label bench).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORIN_BENCH=ON
cmake --build "$build" -j"$(nproc)"
# CMake's default generator makes no folder on its own: configure a second tree with it and run
# the steps that generate files (language bundles, picture, help pages), which must make theirs.
cmake -S . -B "$build-makefiles" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORIN_TESTS=OFF >/dev/null
cmake --build "$build-makefiles" --target language_bundles help_pages -j"$(nproc)" -- --no-print-directory >/dev/null
# The fuzz targets (their own build, scripts/fuzz.sh) are built meanwhile at the lowest priority:
# the tests spend much of their time waiting for the programs they start, and the compiler takes
# the cores they leave idle.
fuzzlog=$(mktemp)
clinicdir=$(mktemp -d)
# In a session of its own, so that a stop of this script ends that build whole.
setsid nice -n 19 scripts/fuzz.sh --build-only >"$fuzzlog" 2>&1 &
fuzzbuild=$!
trap 'kill -- -"$fuzzbuild" 2>/dev/null || true; rm -rf "$fuzzlog" "$clinicdir"' EXIT
# The clinic suite's rows (label clinic) mostly wait for the real programs they start: they run
# beside the other tests, one row more at once than there are cores (the other tests as many as
# there are cores); the longest rows start first (tests/LongTests.cmake).
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" -L clinic --output-on-failure -j"$(( $(nproc) + 1 ))" >"$clinicdir/log" 2>&1 &
clinic=$!
others=0
ctest --test-dir "$build" -LE clinic --output-on-failure -j"$(nproc)" || others=$?
# The tests of each program also pass together in one process, in an order of its own: every
# program runs whole once more, its tests shuffled, under a long temporary folder. The order is
# the same on every run (WHOLE_SEED picks another; tests/support/run_whole_programs.sh for more
# rounds). They run while the clinic suite's last rows still wait for their programs.
whole=0
if [ "$others" = 0 ]; then
  tests/support/run_whole_programs.sh "$build" --gtest_shuffle --gtest_random_seed="${WHOLE_SEED:-1}" || whole=$?
fi
clinicrc=0
wait "$clinic" || clinicrc=$?
echo "== the clinic suite:"
if [ "$clinicrc" != 0 ]; then cat "$clinicdir/log"; else grep -E "tests passed|Total Test time|Not Run|Disabled" "$clinicdir/log"; fi
[ "$others" = 0 ] && [ "$clinicrc" = 0 ] && [ "$whole" = 0 ] || exit 1
# Every fuzz target replays its seeds and runs briefly (FUZZ_SECONDS each; scripts/fuzz.sh for
# a longer run).
wait "$fuzzbuild" || { cat "$fuzzlog"; echo "the fuzz targets did not build" >&2; exit 1; }
scripts/fuzz.sh "${FUZZ_SECONDS:-5}"
