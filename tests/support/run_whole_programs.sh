#!/usr/bin/env bash
# Runs every test program of a build folder whole, each in one process, the programs side by
# side: the tests of a program must pass together as they pass one by one under ctest. The
# temporary folder's path is 60 characters long, as a long TMPDIR gives it.
#   tests/support/run_whole_programs.sh BUILD [gtest options...]
#   e.g. --gtest_shuffle, --gtest_repeat=2, --gtest_random_seed=N
# JOBS programs at once (default: the cores); each program may take PROGRAM_SECONDS (default
# 1800) times VELMORIN_TEST_TIME_FACTOR (default 1), the clinic suite CLINIC_SECONDS (below). The
# log of a program that fails is shown.
# CLINIC=1 takes the clinic suite in too (long: each of its rows starts the real programs).
set -uo pipefail
build=$(cd "${1:?the build folder}" && pwd)
shift
jobs=${JOBS:-$(nproc)}
limit=$(( ${PROGRAM_SECONDS:-1800} * ${VELMORIN_TEST_TIME_FACTOR:-1} ))
# The clinic suite's rows start the real programs, half a minute and more each: its limit is
# CLINIC_SECONDS (default 5400) a round of its tests (--gtest_repeat), times the same factor.
rounds=1
for option in "$@"; do
  case "$option" in --gtest_repeat=[1-9]*) rounds=${option#--gtest_repeat=} ;; esac
done
[[ "$rounds" =~ ^[0-9]+$ ]] || rounds=1
clinic_limit=$(( ${CLINIC_SECONDS:-5400} * rounds * ${VELMORIN_TEST_TIME_FACTOR:-1} ))
base=$(mktemp -d /tmp/velmorin-whole-XXXXXX)
# WHOLE_LOGS names a folder that keeps every program's log.
trap '[ -n "${WHOLE_LOGS:-}" ] && mkdir -p "$WHOLE_LOGS" && cp "$base"/logs/* "$WHOLE_LOGS"/; rm -rf "$base"' EXIT
long="$base/"
while [ ${#long} -lt 60 ]; do long+="t"; done
mkdir -p "$long"
mkdir -p "$base/logs"
programs=()
for program in "$build"/bin/test_*; do
  # The clinic suite only when asked: each of its rows is an installation with programs of its
  # own, so one process of all rows mostly shows what ctest does, and it holds a core for long.
  [ "$(basename "$program")" = test_clinic ] && [ "${CLINIC:-0}" != 1 ] && continue
  [ -x "$program" ] && programs+=("$program")
done
[ ${#programs[@]} -gt 0 ] || { echo "no test programs in $build/bin" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen TMPDIR="$long" LIMIT="$limit" CLINIC_LIMIT="$clinic_limit" LOGS="$base/logs" \
  BUILD="$build"
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c '
  name=$(basename "{}")
  limit=$LIMIT
  [ "$name" = test_clinic ] && limit=$CLINIC_LIMIT
  cd "$BUILD" && timeout -k 10 "$limit" "{}" "$@" >"$LOGS/$name.log" 2>&1
  echo $? >"$LOGS/$name.rc"' _ "$@"
failed=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  rc=$(cat "$base/logs/$name.rc" 2>/dev/null || echo "none")
  if [ "$rc" != 0 ]; then
    failed=$((failed + 1))
    echo "=== $name, run whole in one process, ended with $rc:"
    grep -E "^\[  FAILED  \]|^Note: Randomizing|^Repeating" "$base/logs/$name.log" | sort -u | tail -n 100
    echo "--- what its failures said:"
    grep -v "^This plugin does not support" "$base/logs/$name.log" | grep -E -A14 ": Failure$" | head -n 150
    echo "--- its end:"
    tail -n 60 "$base/logs/$name.log"
  fi
done
if [ "$failed" -gt 0 ]; then
  echo "whole-program round ($*): $failed of ${#programs[@]} programs failed"
  exit 1
fi
echo "whole-program round ($*): every one of ${#programs[@]} programs passed"
