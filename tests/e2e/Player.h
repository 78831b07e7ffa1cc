// The scripted player of the end-to-end run. Each frame the game draws it
// looks at the menu page on screen (or the race) and decides what a player
// would do there: which control to click (found by its id, clicked at the
// middle of its rectangle), which keys to press, or to wait. Its clicks and
// keys are handed to the input layer as script frames, so they travel the
// same path as a real mouse and keyboard. It keeps the run's log of checks.
#pragma once

#include "platform/input/script/InputScript.h"
#include "tools/standin/StandInLimits.h"

#include <string>
#include <vector>

namespace e2e
{
struct Plan
{
    // Tutorials to play (in order from the first) and championship races to
    // win: at most as many as the demo lists.
    int tutorials = 1;
    int races = 2;
    // The new pilot's difficulty: 0 the easiest, 2 the hardest.
    int difficulty = 0;
    // Second run: only go to the pilot's garage and compare with what was saved.
    bool verify = false;
    // The expected state (verify), or where to write it at the end (play).
    std::string stateFile;
    // Typed into the new-pilot page: letters, digits, blanks and a few signs.
    std::string pilotName = "robot";
    // Frames a race may take before the run fails (it must end by itself).
    int raceFrameCap = 40000;
    // Tries a championship race gets: a lost race is raced again after
    // shopping with its prize, as a player would, until it is won or its
    // tries are spent (the run then fails).
    int raceTries = 4;
    // The stand-in's limits at the keys (none: it decides every frame from
    // the race as it stands). With a person's, the player's own presses in a
    // race (what a lesson asks for, T for its panel) come a reaction time
    // after what they answer and last a decision interval.
    StandInLimits limits;
};

// Installs the player at the input layer's frame hook; as each race is
// loaded it puts the stand-in at the player's wheels, and it watches the
// race frame by frame. Before ProcessEntry.
void InstallPlayer(const Plan& plan);
// The player's frame hook, which InstallPlayer sets: for a test that puts
// its own hook in front of it and hands it the frames it does not play.
bool PlayerFrame(input::script::ScriptFrame& frame);
// The failures seen (empty: every check passed) and the notes of the run.
const std::vector<std::string>& Failures();
void Note(const std::string& line);
// Called after ProcessEntry: the run's own end checks.
void CheckRunComplete();
} // namespace e2e
