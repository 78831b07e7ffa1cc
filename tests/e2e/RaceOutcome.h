// How one lesson or championship race of a run went, in the lines the
// measure of a person's play tabulates (bench/person_figures.sh): for each
// lesson, each round of the target lesson and each try of a race, whether
// it was won at the first try, its time and its margin (boards and seconds
// left of a round; place and lead in checkpoints over the best opponent;
// respawns and wrecks of the driving lesson). It watches the race as the
// run's checks do, between frames, and changes nothing.
#pragma once

#include "race/session/QV7_MapSystem.h"

#include <string>
#include <vector>

namespace e2e
{
class RaceOutcome
{
  public:
    // A race begins; attempt: 1 the first time this race is run in the run.
    void Start(RaceMode mode, int index, int attempt);
    // Once per watched frame, the race as it stands.
    void Watch(const QV7_MapSystem& session);
    // The lines for the race's end, one per line ("outcome: what | result |
    // time | margin"): won as the profile has it, the race's seconds, the
    // stand-in's respawn presses and the wrecks seen.
    std::vector<std::string> Lines(bool won, float seconds, int respawns, int wrecks) const;

  private:
    // A timed round of the target lesson: its step, and its retry step.
    struct Round
    {
        int tries = 0;
        int hits = 0;              // in the try now running
        float reachedSeconds = -1; // this try reached the goal at
        int firstTryHits = -1;     // once the first try is over
        bool won = false;
        float wonSeconds = -1.0f;
        int wonTry = 0;
    };
    void StepChanged(int from, int to, float lastElapsedMs);
    bool IsRetryStep(int step) const;
    std::string LessonLine(bool won, float seconds, const std::string& margin) const;
    std::string RoundLine(int round) const;
    std::string Standing() const;

    RaceMode m_Mode = RACE_MODE_CHAMPIONSHIP;
    int m_Index = 0;
    int m_Attempt = 1;
    int m_Step = 0;
    int m_Retries = 0;
    float m_Elapsed = 0.0f;
    int m_Checkpoints = 0;
    int m_BestRival = -1; // none: no opponent
    int m_Place = 0;
    float m_FightSeconds = -1.0f;
    Round m_Rounds[2];
};
} // namespace e2e
