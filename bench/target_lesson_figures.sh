#!/usr/bin/env bash
# target_lesson_figures.sh [--seed S] [--reaction MS] [--decide MS]: how the
# target lesson fares for a player who keeps to the road and holds the fire
# key down (the stand-in's road shooting, tools/standin), played through the
# game's keys on the null back-ends: the whole lesson, the first board and
# both timed rounds, and the seconds of each round it took. --seed starts
# the game's and the physics' random sequences at S (unset: as the program
# starts them); --reaction and --decide give the stand-in a person's limits
# (it decides from the race as it was MS ago and changes its keys at most
# once every MS). The line printed says which. CTest plays only the first
# round, with none of these set.
set -uo pipefail
cd "$(dirname "$0")/.."
unset QV7_BENCH_SEED QV7_BENCH_REACTION QV7_BENCH_DECIDE
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) export QV7_BENCH_SEED="$2"; shift 2 ;;
    --reaction) export QV7_BENCH_REACTION="$2"; shift 2 ;;
    --decide) export QV7_BENCH_DECIDE="$2"; shift 2 ;;
    *) echo "usage: $0 [--seed S] [--reaction MS] [--decide MS]" >&2; exit 2 ;;
  esac
done
echo "load: $(uptime)"
build/tests/TargetLessonAlongTheRoad_test --gtest_also_run_disabled_tests \
  --gtest_filter='*TheWholeLesson*' 2>&1 | grep -E "^target lesson|OK|FAILED"
