#!/usr/bin/env bash
# Builds the game and the demo-data tool (not the tests or benchmarks: test.sh
# builds those), writes the demo data beside the game and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh build --target qv7 --target qv7-mkdemo
build/bin/qv7-mkdemo build/bin/Data
exec build/bin/qv7 "$@"
