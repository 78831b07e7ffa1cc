/*
 * Collects, between frames, how one lesson or championship race went and turns it into outcome
 * lines. Start resets everything for a new race. Watch is then called once per frame: it records
 * place, checkpoints and the best opponent's checkpoints, and for a tutorial it follows step
 * changes through StepChanged and the target lesson's board counts. Lines is read at the race's
 * end and composes one line, or three for the target lesson, from what Watch gathered.
 */
#include "tests/e2e/RaceOutcome.h"

#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/RaceRules.h"
#include "race/tutorial/QV7_Tutorial.h"

#include <algorithm>
#include <cstdio>

namespace e2e
{
namespace
{
// Values of m_Index for a tutorial; for a championship race m_Index is the race's own number from
// zero.
constexpr int kDrivingLesson = 0, kTargetLesson = 1, kFightLesson = 2, kLastLesson = 3;
// The target lesson's rounds: their steps are 1 and 2, their retry steps 4
// and 5; boards to hit and seconds to hit them in.
constexpr int kRoundGoals[2] = {10, 27};
constexpr float kRoundLimits[2] = {QV7_Tutorial::kFirstTargetLimitMs / 1000.0f,
                                   QV7_Tutorial::kSecondTargetLimitMs / 1000.0f};
// Leaving step 3 for step 4 of the fight lesson stores that step's last elapsed time as the moment
// the opponent was wrecked.
constexpr int kFightStep = 3, kFightRaceStep = 4;

std::string Format(const char* format, double a, double b = 0.0, double c = 0.0)
{
    // Lines longer than the buffer are cut off by snprintf; unused arguments pass as zero.
    char line[200];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

// Attempt 1 reads "first try", any other attempt its number: won at attempt 3 gives "won at try
// 3".
std::string Result(bool won, int attempt)
{
    if (!won)
        return attempt == 1 ? "lost at the first try" : "lost at try " + std::to_string(attempt);
    return attempt == 1 ? "won at the first try" : "won at try " + std::to_string(attempt);
}

const char* LessonName(int index)
{
    static const char* const names[] = {"lesson 1 (driving)", "lesson 2 (targets)",
                                        "lesson 3 (shield, jammer, turbo, one opponent)",
                                        "lesson 4 (two laps, three opponents)"};
    // An index outside 0 to 3 gives "lesson ?" instead of reading past the table.
    return index >= 0 && index < 4 ? names[index] : "lesson ?";
}
} // namespace

// Assigning a fresh object clears retries, rounds and the fight time, so each try starts from
// nothing.
void RaceOutcome::Start(RaceMode mode, int index, int attempt)
{
    *this = RaceOutcome();
    m_Mode = mode;
    m_Index = index;
    m_Attempt = attempt;
}

// The championship and the driving lesson have no retry steps.
bool RaceOutcome::IsRetryStep(int step) const
{
    switch (m_Index)
    {
    case kTargetLesson:
        return step == 4 || step == 5;
    case kFightLesson:
        return step == 6 || step == 7;
    case kLastLesson:
        return step == 2;
    default:
        return false;
    }
}

void RaceOutcome::StepChanged(int from, int to, float lastElapsedMs)
{
    // Each entry into a retry step is one more retry; LessonLine reports the try as 1 plus this
    // count.
    m_Retries += IsRetryStep(to);
    if (m_Index == kFightLesson && from == kFightStep && to == kFightRaceStep)
        m_FightSeconds = lastElapsedMs / 1000.0f;
    if (m_Index != kTargetLesson)
        return;
    // Moving on to the next step (1 to 2, 2 to 3) wins the round with the time its goal was
    // reached. Moving to a retry step (1 to 4) does not.
    if (from == 1 || from == 2)
    {
        Round& round = m_Rounds[from - 1];
        // The first try's hits are fixed only when the first try ends.
        if (round.tries == 1)
            round.firstTryHits = round.hits;
        if (to == from + 1)
            round.won = true, round.wonSeconds = round.reachedSeconds, round.wonTry = round.tries;
    }
    // Entering a round step begins a new try with no hits and no goal time.
    if (to == 1 || to == 2)
    {
        Round& round = m_Rounds[to - 1];
        ++round.tries;
        round.hits = 0;
        round.reachedSeconds = -1.0f;
    }
}

void RaceOutcome::Watch(const QV7_MapSystem& session)
{
    const QV7_Buggy* player = session.playerRacer;
    // Without a player or physics group nothing is updated, so the values from the last watched
    // frame stand.
    if (!player || !session.physicsGroup)
        return;
    std::vector<const QV7_Buggy*> racers(session.physicsGroup->racers.begin(),
                                         session.physicsGroup->racers.end());
    m_Place = race::RacePosition(racers, 0);
    m_Checkpoints = player->checkpointsPassed;
    // If the player is the only racer this stays -1, and Standing then leaves out the lead.
    m_BestRival = -1;
    for (const QV7_Buggy* racer : racers)
        if (racer != player)
            m_BestRival = std::max(m_BestRival, racer->checkpointsPassed);
    const QV7_Tutorial* tutorial = session.tutorial.get();
    if (m_Mode != RACE_MODE_TUTORIAL || !tutorial)
        return;
    if (tutorial->step != m_Step)
    {
        StepChanged(m_Step, tutorial->step, m_Elapsed);
        m_Step = tutorial->step;
    }
    m_Elapsed = tutorial->elapsed;
    if (m_Index == kTargetLesson && (m_Step == 1 || m_Step == 2))
    {
        Round& round = m_Rounds[m_Step - 1];
        // The largest count seen in this try is kept, even if the tutorial's count later falls.
        round.hits = std::max(round.hits, tutorial->targetCount);
        // The goal time is set once per try, on the first frame the count meets the round's goal.
        if (round.reachedSeconds < 0.0f && tutorial->targetCount >= kRoundGoals[m_Step - 1])
            round.reachedSeconds = tutorial->elapsed / 1000.0f;
    }
}

std::string RaceOutcome::Standing() const
{
    std::string line = "place " + std::to_string(m_Place);
    if (m_BestRival >= 0)
    {
        // 30 checkpoints against a best rival's 28 gives "lead 2 checkpoints"; a lead of 1 or -1
        // is singular.
        const int lead = m_Checkpoints - m_BestRival;
        line += ", lead " + std::to_string(lead) + (lead == 1 || lead == -1 ? " checkpoint" : " checkpoints");
    }
    return line;
}

std::string RaceOutcome::LessonLine(bool won, float seconds, const std::string& margin) const
{
    std::string result = Result(won, 1 + m_Retries);
    // A lost lesson shows where it stopped instead of a try number.
    if (!won)
        result = "not won (step " + std::to_string(m_Step) + ", " + std::to_string(m_Checkpoints) +
                 " checkpoints)";
    return std::string("outcome: ") + LessonName(m_Index) + " | " + result + " | " +
           Format("%.1f s", seconds) + " | " + margin;
}

std::string RaceOutcome::RoundLine(int r) const
{
    const Round& round = m_Rounds[r];
    const std::string what = "lesson 2 round " + std::to_string(r + 1) + " (" +
                             std::to_string(kRoundGoals[r]) + " boards in " +
                             Format("%.0f s", kRoundLimits[r]) + ")";
    if (!round.won)
        return "outcome: " + what + " | not won (" + std::to_string(round.tries) + " tries, best " +
               std::to_string(std::max(round.hits, round.firstTryHits)) + " boards) | - | -";
    // The seconds left are the round's limit minus the time its goal was reached in the winning
    // try.
    std::string margin = Format("%.1f s left", kRoundLimits[r] - round.wonSeconds);
    if (round.wonTry > 1)
        margin += ", " + std::to_string(round.firstTryHits) + " boards at the first try";
    return "outcome: " + what + " | " + Result(true, round.wonTry) + " | " +
           Format("%.1f s", round.wonSeconds) + " | " + margin;
}

std::vector<std::string> RaceOutcome::Lines(bool won, float seconds, int respawns, int wrecks) const
{
    // A championship race counts tries by the attempt given to Start, not by retry steps.
    if (m_Mode != RACE_MODE_TUTORIAL)
        return {"outcome: race " + std::to_string(m_Index + 1) + " | " + Result(won, m_Attempt) + " | " +
                Format("%.1f s", seconds) + " | " + Standing()};
    switch (m_Index)
    {
    case kDrivingLesson:
        return {LessonLine(won, seconds,
                           "respawns " + std::to_string(respawns) + ", wrecks " + std::to_string(wrecks))};
    case kTargetLesson:
        return {LessonLine(won, seconds, "-"), RoundLine(0), RoundLine(1)};
    case kFightLesson:
        return {LessonLine(won, seconds,
                           (m_FightSeconds >= 0.0f ? Format("opponent wrecked after %.1f s; ", m_FightSeconds)
                                                   : std::string("opponent never wrecked; ")) +
                               Standing())};
    default:
        return {LessonLine(won, seconds, Standing())};
    }
}
} // namespace e2e
