#!/usr/bin/env bash
# playthrough.sh [--short] [DIR]: the whole game played end to end on the
# offscreen OpenGL driver (every tutorial the demo lists, the whole
# championship and its finale, then a restart and the pilot's saved state
# checked; CTest plays the same on seed 3 on the null back-ends). The folder
# DIR keeps the run's data, logs and screenshots (default: a temporary
# folder, removed afterwards). --short plays every tutorial, then the first
# championship race only.
set -euo pipefail
cd "$(dirname "$0")/.."
form=--full
if [ "${1:-}" = "--short" ]; then form=""; shift; fi
scripts/setup.sh
scripts/build.sh build
if [ -n "${1:-}" ]; then export QV7_PLAYTHROUGH_DIR="$1"; fi
exec build/tests/Playthrough $form
