// The target lesson on the demo range, played on the null back-ends the way
// a player new to the game plays it: the stand-in drives the road as it
// does in a race, holds the fire key down and never turns towards a board.
// The boards stand where the road points, so the bends bring them into its
// line of fire; the game's own shots, hit test and lesson count the hits.
// Each timed round must be won at the first try with a good part of its
// time to spare.
//
// CTest plays the first board and the first timed round. The whole lesson
// takes a while longer; bench/target_lesson_figures.sh plays it (the
// disabled test below) and prints its figures. The bench may set the game's
// random sequences' seed (QV7_BENCH_SEED) and give the stand-in a person's
// limits (QV7_BENCH_REACTION and QV7_BENCH_DECIDE, ms); the line it prints
// says which.
#include "engine/QV7_FrameManager.h"
#include "race/session/RaceLoop.h"
#include "tests/race/tutorial/LessonPlay.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include "shell/QV7_Globals.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <ode/ode.h>

namespace
{
constexpr int kRoundGoals[3] = {1, 10, 27};

// A whole number of the bench's from the environment; fallback when unset.
int BenchNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

class TargetLessonAlongTheRoadTest : public lessonplay::LessonFixture
{
  protected:
    // Plays the lesson until it moves on from step lastStep (the last, 3:
    // until the race ends), and keeps the step's time when each step's count
    // was reached.
    void PlayUntilAfter(int lastStep)
    {
        play.standIn.ShootOnRange(StandInDriver::RangeShooting::HoldFireAlongTheRoad);
        const int seed = BenchNumber("QV7_BENCH_SEED", -1);
        if (seed >= 0)
        {
            GameSRand(unsigned(seed));
            dRandSetSeed(unsigned(seed));
        }
        const StandInLimits limits{float(BenchNumber("QV7_BENCH_REACTION", 0)),
                                   float(BenchNumber("QV7_BENCH_DECIDE", 0))};
        play.standIn.SetLimits(limits);
        const std::string setting =
            (seed >= 0 ? "seed " + std::to_string(seed) : std::string("no seed set")) + ", reaction " +
            std::to_string(int(limits.reactionMs)) + " ms, decide " + std::to_string(int(limits.decideMs)) +
            " ms";
        QV7_MapSystem* session = Start(2, 1);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(session->staticObjects->m_TutorialTargets.size(), 30u);
        g_frameManager->m_LastFrameMs = 0.0f;
        RaceLoop race(*session);
        const int frameCap =
            int((QV7_Tutorial::kFirstTargetLimitMs + QV7_Tutorial::kSecondTargetLimitMs + 60000.0f) /
                lessonplay::kFrameMs);
        while (race.Frame() == RaceLoop::CONTINUE && ++frames < frameCap)
        {
            g_frameManager->m_LastFrameMs = lessonplay::kFrameMs;
            const QV7_Tutorial* tutorial = session->tutorial.get();
            ASSERT_NE(tutorial, nullptr);
            retried = retried || tutorial->step >= 4;
            step = tutorial->step;
            if (step <= 2 && reached[step] < 0.0f && tutorial->targetCount >= kRoundGoals[step])
                reached[step] = tutorial->elapsed / 1000.0f;
            if (step > lastStep && step <= 3)
                break; // moved on (steps 4 and 5 go back to a round)
        }
        won = session->won;
        std::printf("target lesson along the road (%s): first hit after %.1f s; ten after %.1f s of 90; 27 "
                    "after %.1f s of 180 (%d frames, %d respawns asked, %d frames firing)\n",
                    setting.c_str(), reached[0], reached[1], reached[2], frames, play.standIn.RespawnsAsked(),
                    play.standIn.FramesFiring());
        EXPECT_FALSE(retried) << "no round ran out of time";
        EXPECT_GT(reached[0], 0.0f);
    }

    float reached[3] = {-1.0f, -1.0f, -1.0f}; // seconds of the step
    int frames = 0;
    int step = 0;
    int won = 0;
    bool retried = false;
};

TEST_F(TargetLessonAlongTheRoadTest, TheFirstRoundIsWonHoldingFireAlongTheRoad)
{
    PlayUntilAfter(1);
    EXPECT_EQ(step, 2);
    EXPECT_GT(reached[1], 0.0f);
    EXPECT_LT(reached[1], QV7_Tutorial::kFirstTargetLimitMs / 1000.0f * 2.0f / 3.0f);
}

TEST_F(TargetLessonAlongTheRoadTest, DISABLED_TheWholeLessonIsWonHoldingFireAlongTheRoad)
{
    PlayUntilAfter(3);
    EXPECT_EQ(won, 1);
    EXPECT_GT(reached[1], 0.0f);
    EXPECT_LT(reached[1], QV7_Tutorial::kFirstTargetLimitMs / 1000.0f * 2.0f / 3.0f);
    EXPECT_GT(reached[2], 0.0f);
    EXPECT_LT(reached[2], QV7_Tutorial::kSecondTargetLimitMs / 1000.0f * 2.0f / 3.0f);
}
} // namespace
