#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures DIR (again, so that options given
# here reach a folder configured before) and builds it.
set -euo pipefail
dir=$1; shift
cmake -S "$(dirname "$0")/.." -B "$dir" -G Ninja "$@" > /dev/null
cmake --build "$dir" -j "$(nproc)"
