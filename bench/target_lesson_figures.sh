#!/usr/bin/env bash
# target_lesson_figures.sh: how the target lesson fares for a player who
# keeps to the road and holds the fire key down (the stand-in's road
# shooting, tools/standin), played through the game's keys on the null
# back-ends: the whole lesson, the first board and both timed rounds, and
# the seconds of each round it took. CTest plays only the first round.
set -uo pipefail
cd "$(dirname "$0")/.."
echo "load: $(uptime)"
build/tests/TargetLessonAlongTheRoad_test --gtest_also_run_disabled_tests \
  --gtest_filter='*TheWholeLesson*' 2>&1 | grep -E "^target lesson|OK|FAILED"
