#!/usr/bin/env bash
# build.sh DIR [cmake options...] [--target NAME...]: configures DIR (again, so
# that options given here reach a folder configured before) and builds the
# targets named, or everything when none is.
set -euo pipefail
dir=$1; shift
options=() targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ]; then
    targets+=("$2"); shift 2
  else
    options+=("$1"); shift
  fi
done
cmake -S "$(dirname "$0")/.." -B "$dir" -G Ninja "${options[@]}" > /dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$(nproc)"
fi
