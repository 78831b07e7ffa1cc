#!/usr/bin/env bash
# person_figures.sh [SEEDS] [LIMITS] [JOBS]: whether a person can win the
# game. The stand-in plays with a person's limits (--reaction and --decide
# of build/tests/Playthrough: it decides from the race as it was REACTION ms
# ago, and its keys change at most once every DECIDE ms), on Easy from a
# fresh pilot, on the null back-ends: every lesson (the target lesson's two
# timed rounds each on its own row), then championship race 1, which gets
# one try. Each must be won at the first try. Default seeds "1 2 3 4 5",
# limits "250/100 400/150" (a person, a slow person), three runs at a time.
#
# Prints one row per lesson, round and race: seed, limits, what, won or
# not, time and margin (seconds left of a round; place and lead in
# checkpoints over the best opponent; respawns and wrecks of the driving
# lesson), then how many of them were won at the first try. A run that
# stops early (a lesson never won) leaves the later rows out: "not reached".
# QV7_PERSON_LOGS=DIR keeps each run's log there, named SEED-REACTION-DECIDE.log.
set -uo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-"1 2 3 4 5"}
limits=${2:-"250/100 400/150"}
jobs=${3:-3}
if [ -n "${QV7_PERSON_LOGS:-}" ]; then
  out=$QV7_PERSON_LOGS
  mkdir -p "$out"
else
  out=$(mktemp -d /tmp/qv7-person-XXXXXX)
  trap 'rm -rf "$out"' EXIT
fi
echo "load: $(uptime)"

play() {
  local seed=$1 reaction=${2%/*} decide=${2#*/}
  build/tests/Playthrough --null --seed "$seed" --reaction "$reaction" --decide "$decide" \
    --tutorials 4 --races 1 --tries 1 >"$out/$seed-$reaction-$decide.log" 2>&1
}
export -f play
export out
for limit in $limits; do
  for seed in $seeds; do
    echo "$seed $limit"
  done
done | xargs -P "$jobs" -L 1 bash -c 'play "$0" "$1"'

echo "| seed | limits (ms) | lesson or race | result | time | margin |"
echo "|------|-------------|----------------|--------|------|--------|"
rows=0 won=0
for limit in $limits; do
  for seed in $seeds; do
    log="$out/$seed-${limit%/*}-${limit#*/}.log"
    lines=$(grep -E "^e2e: outcome: " "$log" | sed 's/^e2e: outcome: //')
    # The target lesson's own line adds nothing to its rounds' lines.
    lines=$(echo "$lines" | grep -v "^lesson 2 (targets)")
    # The race's first try only: the measure gives it no other.
    first_race=$(echo "$lines" | grep -m 1 "^race 1 ")
    lines=$(echo "$lines" | grep -v "^race ")
    [ -n "$first_race" ] && lines=$(printf '%s\n%s' "$lines" "$first_race")
    for what in "lesson 1" "lesson 2 round 1" "lesson 2 round 2" "lesson 3" "lesson 4" "race 1"; do
      line=$(echo "$lines" | grep -m 1 "^$what[ (]")
      rows=$((rows + 1))
      if [ -z "$line" ]; then
        echo "| $seed | ${limit%/*} / ${limit#*/} | $what | not reached | - | - |"
        continue
      fi
      echo "$line" | grep -q "| won at the first try |" && won=$((won + 1))
      echo "| $seed | ${limit%/*} / ${limit#*/} | $line |"
    done
  done
done
echo "won at the first try: $won of $rows"
