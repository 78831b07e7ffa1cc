// The race rules the HUD, the results and the finale share: who is ahead,
// the countdown's frames, the HUD's hide latch, the bars and the texts.
#include "race/physics/QV7_Buggy.h"
#include "race/session/RaceRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Standing
{
    // One racer's standing: its lap counter, checkpoints passed and distance to the next
    // checkpoint.
    int lap, checkpoints;
    float distance;
};

TEST(RaceRulesTest, PositionByLapsThenCheckpointsThenDistanceWithTiesBehind)
{
    struct Case
    {
        std::vector<Standing> racers;
        int playerPosition;
    };
    // The player on lap 1 is behind all three others (3, 2 and 4 laps), so it is fourth.
    const Case cases[] = {
        {{{2, 0, 500}, {1, 9, 10}}, 1},               // more laps beat more checkpoints
        {{{2, 3, 500}, {2, 4, 900}}, 2},              // then checkpoints
        {{{2, 3, 500}, {2, 3, 400}, {2, 3, 600}}, 2}, // then the smaller distance
        {{{2, 3, 500}, {2, 3, 500}, {2, 3, 500}}, 1}, // a full tie keeps racer 0 ahead
        {{{1, 0, 0}, {3, 0, 0}, {2, 0, 0}, {4, 1, 0}}, 4},
    };
    for (const Case& c : cases)
    {
        // The vector is sized up front so it never reallocates, which keeps the pointers pushed
        // into racers valid.
        std::vector<QV7_Buggy> owned(c.racers.size());
        std::vector<const QV7_Buggy*> racers;
        for (size_t i = 0; i < c.racers.size(); ++i)
        {
            owned[i].lapCounter = c.racers[i].lap;
            owned[i].checkpointsPassed = c.racers[i].checkpoints;
            owned[i].distanceToNext = c.racers[i].distance;
            racers.push_back(&owned[i]);
        }
        // Position is ranked for racer 0. Only racers strictly ahead count, so the full tie leaves
        // it first.
        EXPECT_EQ(race::RacePosition(racers, 0), c.playerPosition);
    }
}

// Carries the countdown's state from frame to frame. It starts at 4000 ms with all five release
// flags set, and it gathers every line and sound the events produce.
struct CountdownRun
{
    float remaining = 4000.0f;
    int flags[5] = {1, 1, 1, 1, 1};
    int display = 0;
    std::vector<std::string> lines;
    std::vector<int> sounds;

    void Frame(float ms)
    {
        // The braced state must reach this run's own fields, since the test reads remaining, flags
        // and display as they change after each call.
        for (const race::CountdownEvent& event : race::AdvanceCountdown({remaining, flags, display}, ms))
        {
            lines.emplace_back(event.line);
            sounds.push_back(int(event.sound));
        }
    }
};

TEST(RaceRulesTest, CountdownCrossingsReleaseTheGridLineByLine)
{
    CountdownRun run;
    run.Frame(0.0f); // standing at 4000 is not a crossing
    EXPECT_TRUE(run.lines.empty());
    // Going from 4000 to 3999 is the first crossing, and it lets the other racers move.
    run.Frame(1.0f);
    EXPECT_EQ(run.lines, std::vector<std::string>{"Countdown Other Moves"});
    const int displays[] = {4, 3, 2};
    for (int display : displays)
    {
        // Four 250 ms frames take one second off. The 500 ms frame changes nothing, so after three
        // rounds remaining is 3999 - 3000 = 999.
        for (int i = 0; i < 4; ++i)
            run.Frame(250.0f);
        EXPECT_EQ(run.display, display);
        run.Frame(500.0f); // a frame of half a second or more is not counted
    }
    EXPECT_EQ(run.lines.back(), "Countdown 1");
    EXPECT_EQ(run.remaining, 999.0f);
    // 999 - 499 - 499 = 1, and one more millisecond makes 0. Only the next frame, at -1, passes
    // zero and clears the first flag.
    run.Frame(499.0f);
    run.Frame(499.0f);
    run.Frame(1.0f); // exactly 0: not yet
    EXPECT_EQ(run.flags[0], 1);
    run.Frame(1.0f);
    EXPECT_EQ(run.flags[0], 0);
    EXPECT_EQ(run.display, 1);
    EXPECT_EQ(run.lines.back(), "Countdown GO! First Line");
    EXPECT_EQ(run.sounds.back(), int(race::CountdownEvent::LONG_HORN));
    // 300 ms frames from -1: the later lines go below -600, -1100, -1600 and -2100.
    const int flagsAfter[][5] = {{0, 1, 1, 1, 1}, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}, {0, 0, 0, 1, 1},
                                 {0, 0, 0, 1, 1}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}};
    for (const auto& expected : flagsAfter)
    {
        run.Frame(300.0f);
        EXPECT_EQ(std::vector<int>(run.flags, run.flags + 5), std::vector<int>(expected, expected + 5))
            << run.remaining;
    }
    EXPECT_EQ(run.display, 0);
    EXPECT_EQ(run.lines.back(), "Countdown GO! Fifth Line");
    const size_t count = run.lines.size();
    run.Frame(100.0f);
    EXPECT_EQ(run.lines.size(), count); // nothing runs once every line is away
    int horns = 0;
    // Three plain horns sound before the start; the GO crossing sounds LONG_HORN instead.
    for (int sound : run.sounds)
        horns += sound == int(race::CountdownEvent::HORN);
    EXPECT_EQ(horns, 3);
}

TEST(RaceRulesTest, HideHudTogglesOncePerPress)
{
    int state = 1;
    std::vector<int> states;
    for (bool down : {false, true, true, true, false, false, true, true, false})
        states.push_back(state = race::NextHudState(state, down));
    EXPECT_EQ(states, (std::vector<int>{2, 0, 0, 0, -1, -1, 1, 1, 2}));
}

TEST(RaceRulesTest, BarsFillFromTheBottomAndAnEmptyMaximumDrawsNothing)
{
    // FillBar takes the bar's top and bottom, a value and a maximum. Here the span is 100 to 200:
    // 25 of 100 puts the top at 200 - 25 = 175, with the texture offset 0.75. A maximum of 0
    // leaves the top at the bottom.
    EXPECT_EQ(race::FillBar(100, 200, 100.0f, 100.0f).top, 100);
    EXPECT_EQ(race::FillBar(100, 200, 25.0f, 100.0f).top, 175);
    EXPECT_FLOAT_EQ(race::FillBar(100, 200, 25.0f, 100.0f).vOffset, 0.75f);
    EXPECT_EQ(race::FillBar(100, 200, 0.0f, 0.0f).top, 200);
}

TEST(RaceRulesTest, TimeAndLapTexts)
{
    char text[64];
    // 125999 ms is 125 s once the fraction is dropped, which shows as 2:05.
    race::FormatTime(text, sizeof text, "Lap", 125999.0f);
    EXPECT_STREQ(text, "Lap 2:05");
    race::FormatTime(text, sizeof text, "Best", 0.0f);
    EXPECT_STREQ(text, "Best 0:00");
    struct Case
    {
        int lap;
        RaceMode mode;
        bool computer;
        const char* text;
    };
    // Quick races and tutorials show 2 laps and championships 4. A lap past the total shows "-/-".
    // A computer racer in a tutorial shows 4 laps, but in a quick race 2.
    const Case cases[] = {
        {1, RACE_MODE_QUICK_RACE, false, "Lap 1/2"},   {2, RACE_MODE_TUTORIAL, false, "Lap 2/2"},
        {3, RACE_MODE_CHAMPIONSHIP, false, "Lap 3/4"}, {5, RACE_MODE_CHAMPIONSHIP, false, "Lap -/-"},
        {1, RACE_MODE_TUTORIAL, true, "Lap 1/4"},      {1, RACE_MODE_QUICK_RACE, true, "Lap 1/2"},
    };
    for (const Case& c : cases)
    {
        race::FormatLap(text, sizeof text, "Lap", c.lap, c.mode, c.computer);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(RaceRulesTest, GridLinesWaitForTheirReleaseFlag)
{
    // Seven grid racers share five release flags: racers 0 and 1 wait on flag 0, and racers 5 and
    // 6 on flag 4.
    const int expected[] = {0, 0, 1, 2, 3, 4, 4};
    for (int racer = 0; racer < 7; ++racer)
        EXPECT_EQ(QV7_MapSystem::ReleaseFlagIndex(racer), expected[racer]) << racer;
    // The finish lap is one above the laps shown: 3 after 2 laps, 5 after 4.
    EXPECT_EQ(race::FinishLap(RACE_MODE_QUICK_RACE), 3);
    EXPECT_EQ(race::FinishLap(RACE_MODE_CHAMPIONSHIP), 5);
}
} // namespace
