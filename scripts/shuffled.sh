#!/usr/bin/env bash
# shuffled.sh [BUILD] [JOBS] [SEED]: runs every test program of the build
# folder BUILD (default build) whole, in one process, its cases shuffled,
# JOBS programs at a time (default 4). CTest does the same for every program
# of the normal build and, in the sanitized build, for all but the long ones
# (tests/CMakeLists.txt); this runs them outside CTest: with SEED, every
# program in one order (default: a new one per program, shown for a
# failure), and in the sanitized build (BUILD build-asan) the long ones too,
# in some forty minutes at four at a time. A program of one case has no
# order and is left to CTest; the playthrough is a run of its own
# (scripts/playthrough.sh). Prints a line per program and the failures'
# logs; fails when a program did.
set -euo pipefail
build=${1:-build}
jobs=${2:-4}
seed=${3:-0}
tests=$(cd "$build/tests" && pwd)
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
logs=$(mktemp -d /tmp/qv7-shuffled-XXXXXX)

run_one() {
  local program=$1 start=$SECONDS listing
  if ! listing=$("$tests/$program" --gtest_list_tests 2>&1); then
    echo "FAILED  $program (could not list its cases)"
    echo "$listing" > "$logs/$program.log"
    touch "$logs/$program.failed"
    return
  fi
  # A program of one case has no order to shuffle: CTest runs it whole.
  if [ "$(grep -c '^  ' <<< "$listing")" -lt 2 ]; then
    return
  fi
  if "$tests/$program" --gtest_shuffle --gtest_random_seed="$seed" > "$logs/$program.log" 2>&1; then
    echo "ok      $program ($((SECONDS - start)) s)"
  else
    echo "FAILED  $program ($((SECONDS - start)) s)"
    touch "$logs/$program.failed"
  fi
}
export -f run_one
export tests logs seed

find "$tests" -maxdepth 1 -type f -executable -name '*_test' -printf '%f\n' | sort |
  xargs -P "$jobs" -I{} bash -c 'run_one {}'

status=0
for failed in "$logs"/*.failed; do
  [ -e "$failed" ] || continue
  program=$(basename "$failed" .failed)
  echo "=== $program"
  grep -E '^Note: Randomizing|FAILED|Failure|ERROR' -A3 "$logs/$program.log" | head -60 || tail -20 "$logs/$program.log"
  status=1
done
rm -rf "$logs"
exit $status
