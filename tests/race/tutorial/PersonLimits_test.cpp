// The driving lesson played by the stand-in with a person's limits, through
// the input layer and the race loop on the demo's island, as LessonPlay
// plays every lesson: it decides from the race as it was 250 ms ago and
// changes its keys at most every 100 ms. It must still win the lesson by
// itself, and no key of its may come or go between two decisions.
#include "engine/QV7_FrameManager.h"
#include "race/session/RaceLoop.h"
#include "tests/race/tutorial/LessonPlay.h"

#include <cstdio>

namespace
{
using lessonplay::kFrameMs;

class PersonLimitsTest : public lessonplay::LessonFixture
{
};

TEST_F(PersonLimitsTest, TheDrivingLessonIsWonWithAPersonsLimits)
{
    const StandInLimits person = StandInLimits::Default();
    play.standIn.SetLimits(person);
    play.recordKeys = true;
    QV7_MapSystem* session = Start(1, 0);
    ASSERT_NE(session, nullptr);
    g_frameManager->m_LastFrameMs = 0.0f;
    RaceLoop race(*session);
    constexpr int kFrameCap = 6000;
    int frames = 0;
    while (race.Frame() == RaceLoop::CONTINUE && ++frames < kFrameCap)
        g_frameManager->m_LastFrameMs = kFrameMs;
    std::printf("driving lesson with a person's limits: %d frames (%.0f s)\n", frames,
                frames * kFrameMs / 1000.0f);
    EXPECT_LT(frames, kFrameCap);
    EXPECT_EQ(session->won, 1);

    // Frames between two changes of the keys held: never fewer than a decision interval.
    const int framesPerDecision = int(person.decideMs / kFrameMs);
    const std::vector<std::vector<int>>& keys = play.standInKeys;
    ASSERT_GT(keys.size(), 1000u);
    int lastChange = 0, changes = 0;
    for (size_t frame = 1; frame < keys.size(); ++frame)
    {
        if (keys[frame] == keys[frame - 1])
            continue;
        ++changes;
        EXPECT_GE(int(frame) - lastChange, framesPerDecision) << "at frame " << frame;
        lastChange = int(frame);
    }
    EXPECT_GT(changes, 100) << "it steers";
}
} // namespace
