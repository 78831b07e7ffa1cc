// The screen-loop harness as the start of a game: whatever the cases before
// it left in the process's random numbers, a new harness begins with the
// numbers a new process begins with, so a race a case plays on it is the
// same in a whole run as alone.
#include "tests/gui/ScreenLoopHarness.h"

#include "shell/QV7_Globals.h"

#include <gtest/gtest.h>

#include <ode/ode.h>

namespace
{
TEST(ScreenLoopHarness, StartsTheGamesAndOdesRandomNumbersAsANewProcessDoes)
{
    GameSRand(GAME_RAND_START_SEED);
    const int firstGame = GameRand();
    dRandSetSeed(0);
    const int firstOde = dRandInt(1 << 30);
    // What an earlier case's race leaves behind.
    for (int i = 0; i < 100; ++i)
    {
        GameRand();
        dRandInt(1 << 30);
    }
    const screentest::ScreenLoopHarness harness;
    EXPECT_EQ(GameRand(), firstGame);
    EXPECT_EQ(dRandInt(1 << 30), firstOde);
}
} // namespace
