#!/usr/bin/env bash
# playthrough_figures.sh [SEEDS] [DIFFICULTIES] [TUTORIALS] [RACES]: how the
# stand-in fares playing the game through its keys, with nothing set for it.
# Runs build/tests/Playthrough on the null back-ends once per seed and
# difficulty (default seeds "1 2 3", difficulties "0 1 2", 4 lessons, 3
# championship races) and prints each lesson's and race's line: frames and
# seconds of race, place, laps, wrecks and the respawn key's presses. A lost
# championship race is raced again, up to three times, each on its own line.
set -uo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-"1 2 3"}
difficulties=${2:-"0 1 2"}
tutorials=${3:-4}
races=${4:-3}
echo "load: $(uptime)"
for difficulty in $difficulties; do
  for seed in $seeds; do
    echo "== difficulty $difficulty, seed $seed"
    build/tests/Playthrough --null --difficulty "$difficulty" --seed "$seed" \
      --tutorials "$tutorials" --races "$races" 2>&1 |
      grep -E "^e2e: (race [0-9]+ \(mode|short form (passed|FAILED)|FAIL)"
  done
done
