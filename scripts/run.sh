#!/usr/bin/env bash
# Builds what the main program needs (installing the packages first) and starts Torvale in a
# private root folder of its own, so nothing of the user's is touched; a second start reuses
# that folder. VELMORIN_DEMO_ROOT chooses another folder. The first start puts the demo database
# (written by the build) into the folder's documents; Torvale opens it unless a file is named.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target Torvale -j"$(nproc)"
root=${VELMORIN_DEMO_ROOT:-$HOME/.velmorin-demo}
data="$root/home/Documents/Velmorin"
if ! mkdir -p "$root/config" "$root/home" "$data"; then
  echo "The demo folder $root cannot be written; set VELMORIN_DEMO_ROOT to a folder you can write." >&2
  exit 1
fi
if [ ! -e "$data/Demo.phf" ] && [ ! -e "$data/Demo.phd" ]; then
  cp "$build/demo/Demo.phf" "$build/demo/Demo.phd" "$data/"
fi
named=0
for word in "$@"; do
  case "$word" in
    /*) [ -f "$word" ] && named=1 ;;
    *) named=1 ;;
  esac
done
[ "$named" = 1 ] || set -- "$data/Demo.phf" "$@"
export VELMORIN_ROOT="$root"
export XDG_CONFIG_HOME="$root/config"
unset XDG_DATA_HOME  # the file types are registered in the private home
export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
export HOME="$root/home"
exec "$build/bin/Torvale" "$@"
