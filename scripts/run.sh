#!/usr/bin/env bash
# Builds what the main program needs (installing the packages first) and starts Torvale in a
# private root folder of its own, so nothing of the user's is touched; a second start reuses
# that folder. VELMORIN_DEMO_ROOT chooses another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target Torvale -j"$(nproc)"
root=${VELMORIN_DEMO_ROOT:-$HOME/.velmorin-demo}
if ! mkdir -p "$root/config" "$root/home"; then
  echo "The demo folder $root cannot be written; set VELMORIN_DEMO_ROOT to a folder you can write." >&2
  exit 1
fi
export VELMORIN_ROOT="$root"
export XDG_CONFIG_HOME="$root/config"
export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
export HOME="$root/home"
exec "$build/bin/Torvale" "$@"
