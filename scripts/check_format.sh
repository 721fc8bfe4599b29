#!/usr/bin/env bash
# Fails on any tracked C++ source or header that clang-format 14 would change (the style of
# .clang-format); names the files. Format one with: clang-format-14 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-}
if [ -z "$format" ]; then
  format=$(command -v clang-format-14 || command -v clang-format || true)
fi
if [ -z "$format" ]; then
  echo "clang-format 14 is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
if ! "$format" --version | grep -q 'version 14\.'; then
  echo "$format is not clang-format 14: $("$format" --version)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc')
else
  mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -type f -print | sed 's|^\./||' | sort)
fi
present=()
for f in "${files[@]}"; do
  [ -f "$f" ] && present+=("$f")  # a file deleted but not yet committed is skipped
done
[ ${#present[@]} -gt 0 ] || exit 0
# One run over all files; clang-format names each file it would change in its diagnostics.
set +e
report=$(printf '%s\0' "${present[@]}" | xargs -0 "$format" --style=file --dry-run --Werror 2>&1)
status=$?
set -e
if [ $status -ne 0 ]; then
  printf '%s\n' "$report" | grep -o '^[^:]*:[0-9]*:[0-9]*: error' | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  [ -n "$report" ] || echo "clang-format failed" >&2
  exit 1
fi
