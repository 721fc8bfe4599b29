#!/usr/bin/env bash
# Builds everything with AddressSanitizer (LeakSanitizer on) and UndefinedBehaviorSanitizer in
# its own build folder and runs every test there. Any finding fails the run.
#   scripts/sanitize.sh            JOBS=n sets the parallel jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiles through ccache when it is there: a second build of the same sources is quick.
command -v ccache >/dev/null && export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
build=${SANITIZE_BUILD_DIR:-build-sanitize}
jobs=${JOBS:-$(nproc)}
# GCC's sanitizer runtimes are shared libraries, so the plug-ins (linked with --no-undefined)
# link as they do in the normal build.
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
# Its tests run several times slower: their time limits are five times the normal ones.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
  -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CXX_FLAGS_SANITIZE="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
  -DVELMORIN_TEST_TIME_FACTOR=5
cmake --build "$build" -j"$jobs"
# The scripted options session once more under valgrind, in the plain build (BUILD_DIR, as
# scripts/test.sh makes it): valgrind sees writes into freed memory inside Qt itself, where the
# sanitizers see nothing. Every command of the session is chosen through the real menus, so a
# window that frees its menu while Qt still handles the click shows here. So do the sessions that
# close a display or a database window from outside while its print or patient data dialog
# stands (ClosingUnderDialogs), and the table of every way into a window (Save As, a display's
# key, the CSV export, Search, Patient data, and the questions of Repair, Compress, the deletion
# of double exams, Save As's replace, the deletion and Patient data's change, answered yes) against
# every close from outside (ClosingUnderDialogsTable), and the practice link's start question and File > New's notice
# closed from outside and then answered (ClosingAtTheStart). VALGRIND_REPEAT runs the sessions
# that often in one process (default 2).
command -v valgrind >/dev/null || { echo "valgrind is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
plain=${BUILD_DIR:-build}
cmake -S . -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$plain" -j"$jobs" --target test_app
# The file dialogs match their filters with regular expressions: Qt's compiled matching code
# is invisible to valgrind, which then takes its results for uninitialised, so it is off here.
(cd "$plain" && QT_ENABLE_REGEXP_JIT=0 QT_QPA_PLATFORM=offscreen valgrind -q --error-exitcode=1 --leak-check=no --num-callers=40 \
  bin/test_app --gtest_filter='OptionsSession.*:ClosingUnderDialogs.*:*ClosingUnderDialogsTable.*:*ClosingAtTheStart.*' --gtest_repeat="${VALGRIND_REPEAT:-2}" --gtest_brief=1)
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"$jobs"
