#!/usr/bin/env bash
# Builds and runs every test: once in the normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then a short smoke pass of
# every fuzz target (clang, libFuzzer) over its seeds and kept regressions.
set -euo pipefail
cd "$(dirname "$0")"

# Prints how long each step took, so that a slow step shows in the log.
step() {
  local started=$SECONDS
  "$@"
  echo "test.sh: $* took $((SECONDS - started)) s"
}

step scripts/setup.sh

step scripts/build.sh build
(cd build && step ctest --output-on-failure -j "$(nproc)")

# Sanitized at -O1: unoptimised, the sanitized suite runs about twice as
# long, and -O1 keeps every check and readable stacks.
step scripts/build.sh build-asan -DQV7_SANITIZE=ON -DQV7_ONE_SHARED_LIBRARY=ON -DQV7_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1"
(cd build-asan && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 step ctest --output-on-failure -j "$(nproc)")

step scripts/fuzz.sh smoke
