#!/usr/bin/env bash
# The printing thread under ThreadSanitizer: builds the drawing tests with -fsanitize=thread in
# their own build folder and runs the printer and printing-thread tests. Qt's own libraries are
# not instrumented; their inner workings are left out of the reports (tsan-print.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-tsan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$build" -j"${JOBS:-3}" --target test_drawing
QT_QPA_PLATFORM=offscreen \
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$PWD/scripts/tsan-print.supp" \
  "$build/bin/test_drawing" --gtest_filter='PrintThread.*:Printer.*'
