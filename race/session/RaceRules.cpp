/*
 * Device-free race rules as free functions. IsAhead ranks racers by laps, then checkpoints, then
 * distance left, and RacePosition counts the racers ahead. AdvanceCountdown writes through the
 * references and pointer in Countdown, so the session's own timer, flags and display change. It
 * returns the lines and horns for the caller to print and play. The remaining functions are small
 * pure helpers: the HUD hide latch, bar geometry, time and lap texts, and the finish lap per mode.
 */
#include "race/session/RaceRules.h"

#include "race/physics/QV7_Buggy.h"

#include <algorithm>
#include <cstdio>

namespace race
{
bool IsAhead(const QV7_Buggy& a, const QV7_Buggy& b)
{
    // The same order as RaceResults::CompareResultRows.
    if (a.lapCounter != b.lapCounter)
        return a.lapCounter > b.lapCounter;
    if (a.checkpointsPassed != b.checkpointsPassed)
        return a.checkpointsPassed > b.checkpointsPassed;
    return a.distanceToNext < b.distanceToNext;
}

int RacePosition(const std::vector<const QV7_Buggy*>& racers, size_t index)
{
    int position = 1;
    // Tied racers are not ahead, so they share a place.
    for (size_t j = 0; j < racers.size(); ++j)
        if (j != index && IsAhead(*racers[j], *racers[index]))
            ++position;
    return position;
}

namespace
{
bool Crosses(float remaining, float frameMs, float mark)
{
    // True only on the frame that takes remaining from at or above the mark to below it. Example:
    // 3010 with a 16 ms frame goes to 2994, which crosses 3000.
    return remaining >= mark && remaining - frameMs < mark;
}

// The four later grid lines go 600, 1100, 1600 and 2100 ms after the first.
constexpr float kLineDelays[4] = {-600.0f, -1100.0f, -1600.0f, -2100.0f};
const char* const kLineTexts[4] = {"Countdown GO! Second Line", "Countdown GO! Third Line",
                                   "Countdown GO! Forth Line", "Countdown GO! Fifth Line"};
} // namespace

std::vector<CountdownEvent> AdvanceCountdown(Countdown countdown, float frameMs)
{
    std::vector<CountdownEvent> events;
    bool running = false;
    // The countdown runs while any of the five release flags is still 1.
    for (int k = 0; k < QV7_MapSystem::kReleaseFlagCount; ++k)
        running = running || countdown.releaseFlags[k] == 1;
    // A frame of 500 ms or more is skipped whole: remaining is not reduced either.
    if (!running || frameMs >= 500.0f)
        return events;
    float& t = countdown.remaining;
    // Crossings are tested before remaining is reduced below; 4000 ms gives a line with no sound.
    if (Crosses(t, frameMs, 4000.0f))
        events.push_back({"Countdown Other Moves", CountdownEvent::NONE});
    const struct
    {
        float mark;
        const char* line;
        int display;
    } marks[3] = {{3000.0f, "Countdown 3", 4}, {2000.0f, "Countdown 2", 3}, {1000.0f, "Countdown 1", 2}};
    for (const auto& mark : marks)
        if (Crosses(t, frameMs, mark.mark))
        {
            events.push_back({mark.line, CountdownEvent::HORN});
            countdown.display = mark.display;
        }
    // After the reduction, remaining goes below zero for the start and its later lines.
    t -= frameMs;
    // The first line is released as soon as remaining drops under 0, with display 1 and the long
    // horn.
    if (countdown.releaseFlags[0] == 1 && t < 0.0f)
    {
        countdown.releaseFlags[0] = 0;
        countdown.display = 1;
        events.push_back({"Countdown GO! First Line", CountdownEvent::LONG_HORN});
    }
    // The later lines are released below -600, -1100, -1600 and -2100 ms, and the third one (k ==
    // 1) also sets display to 0. A long frame can release more than one line at a time.
    for (int k = 0; k < 4; ++k)
        if (countdown.releaseFlags[k + 1] == 1 && t < kLineDelays[k])
        {
            countdown.releaseFlags[k + 1] = 0;
            if (k == 1)
                countdown.display = 0;
            events.push_back({kLineTexts[k], CountdownEvent::NONE});
        }
    return events;
}

int NextHudState(int state, bool keyDown)
{
    // The states 0 and 1 mean the key is still held, so holding it keeps the state. Sequence: 2,
    // press gives 0 (hidden), release gives -1, press gives 1 (shown), release gives 2.
    if (keyDown)
    {
        if (state == 2)
            return 0;
        if (state == -1)
            return 1;
        return state;
    }
    if (state == 0)
        return -1;
    if (state == 1)
        return 2;
    return state;
}

BarFill FillBar(int top, int bottom, float current, float max)
{
    // A max that is not positive gives an empty bar: the top at bottom and an offset of 1.
    if (max <= 0.0f)
        return {bottom, 1.0f};
    current = std::clamp(current, 0.0f, max);
    const int height = bottom - top;
    // Example: top 100, bottom 300, current 25, max 100. The height is 200 and the top is 100 +
    // int(0.75 * 200) = 250, with an offset of 0.75. A full bar gives the top and 0.
    return {top + int((max - current) / max * float(height)), 1.0f - current / max};
}

void FormatTime(char* out, size_t size, const char* caption, float ms)
{
    // int() truncates: 65000 ms gives minutes 1 and seconds 65 - 60, which is "caption 1:05".
    const float t = ms / 1000.0f;
    const int minutes = int(t / 60.0f);
    const int seconds = int(t) - 60 * minutes;
    std::snprintf(out, size, "%s %d:%.2d", caption, minutes, seconds);
}

void FormatLap(char* out, size_t size, const char* caption, int lap, RaceMode mode, bool computerDriven)
{
    if (lap > 4)
    {
        std::snprintf(out, size, "%s -/-", caption);
        return;
    }
    // A computer-driven player shows /2 only in a quick race; otherwise a quick race or tutorial
    // shows /2, and every other mode shows /4.
    const bool twoLaps = computerDriven ? mode == RACE_MODE_QUICK_RACE
                                        : mode == RACE_MODE_QUICK_RACE || mode == RACE_MODE_TUTORIAL;
    std::snprintf(out, size, "%s %d/%d", caption, lap, twoLaps ? 2 : 4);
}

int FinishLap(RaceMode mode)
{
    switch (mode)
    {
    case RACE_MODE_QUICK_RACE:
        return 3;
    case RACE_MODE_TIME_TRIAL:
    case RACE_MODE_CHAMPIONSHIP:
        return 5;
    case RACE_MODE_TUTORIAL:
    // Any mode not listed also gives 0.
    default:
        return 0;
    }
}
} // namespace race
