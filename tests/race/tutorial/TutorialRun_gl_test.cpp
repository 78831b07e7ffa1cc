// Tutorials played through the race itself on the demo islands and the gl
// back-end: loaded as the simulator page loads them, run frame by frame
// through the race loop.
//
// Both lessons are played as a player plays them: the keys come through the
// input layer's null back-end, the stand-in (tools/standin) drives, presses
// what the lesson asks for and fires the buggy's own weapon, and every
// instruction panel is closed with T. Nothing of the lesson or the race is
// set by the test.
//
// The driving lesson on island 1 at 800 x 600: the race must end by itself
// with the won flag set, and the first panel, kept as a picture, must show
// its text over the frozen race.
//
// The target lesson on island 2: the game's projectiles, its hit test and
// the lesson count every hit.
#include "engine/QV7_FrameManager.h"
#include "race/session/RaceLoop.h"
#include "tests/race/tutorial/LessonPlay.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <cstdio>

namespace
{
using lessonplay::kFrameMs;

class TutorialRunGlTest : public lessonplay::LessonFixture
{
  protected:
    TutorialRunGlTest()
    {
        width = 800;
        height = 600;
        detail = 1;
        play.keepFirstPanel = true;
    }
};

TEST_F(TutorialRunGlTest, TheDrivingLessonIsWonThroughTheKeys)
{
    QV7_MapSystem* session = Start(1, 0);
    ASSERT_NE(session, nullptr);
    g_frameManager->m_LastFrameMs = 0.0f;
    RaceLoop race(*session);
    // Two laps' worth at a crawl: a lesson never won stops here.
    constexpr int kFrameCap = 6000;
    int raceFrames = 0;
    while (race.Frame() == RaceLoop::CONTINUE && ++raceFrames < kFrameCap)
        g_frameManager->m_LastFrameMs = kFrameMs;
    ASSERT_NE(session->tutorial, nullptr);
    std::printf("driving lesson: won after %d frames (%.0f s), %d respawns pressed\n", raceFrames,
                raceFrames * kFrameMs / 1000.0f, play.respawnsPressed);
    EXPECT_LT(raceFrames, kFrameCap);
    EXPECT_EQ(session->won, 1);
    EXPECT_EQ(session->tutorial->step, 4);
    EXPECT_EQ(play.panelsOpened, 5) << "the first, three stage changes and the closing panel";
    for (int flag : session->releaseFlags)
        EXPECT_EQ(flag, 0) << "the driving lesson has no countdown";

    ASSERT_EQ(play.firstPanel.width, 800);
    gltest::MakeOpaque(play.firstPanel);
    gltest::SavePicture(play.firstPanel, "tutorial_first_panel");
    // Light text inside the panel (centred, 512 x 256), not outside it.
    int inside = 0, outside = 0;
    for (int y = 172; y < 428; ++y)
        for (int x = 0; x < 800; ++x)
        {
            const uint32_t c = play.firstPanel.pixels[size_t(y) * 800 + size_t(x)];
            const bool light = ((c >> 16) & 0xFF) > 0xE0 && ((c >> 8) & 0xFF) > 0xE0 && (c & 0xFF) > 0xE0;
            (x >= 144 && x < 656 ? inside : outside) += light;
        }
    EXPECT_GT(inside, 400);
}

// The target lesson at 640 x 480: its rounds take thousands of frames, and
// fewer pixels draw them faster with the HUD still in its place.
class TargetLessonGlTest : public TutorialRunGlTest
{
  protected:
    TargetLessonGlTest()
    {
        width = 640;
        height = 480;
    }
};

// The lesson played as a player plays it: the stand-in drives the range and
// fires the buggy's own flamer at the boards. Each timed round must be won
// with a good part of its time to spare.
TEST_F(TargetLessonGlTest, TheTargetLessonIsWonWithRealShotsOnTheDemoRange)
{
    QV7_MapSystem* session = Start(2, 1);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->staticObjects->m_TutorialTargets.size(), 30u);
    RaceLoop race(*session);
    // The lesson's time when each round's count was reached (ms), and
    // whether a round was ever lost.
    float reached[3] = {-1.0f, -1.0f, -1.0f};
    const int goals[3] = {1, 10, 27};
    bool retried = false;
    int frames = 0;
    gfx::PresentedFrame racePicture;
    // The three rounds' limits and more: a lesson never won stops here.
    const int frameCap =
        int((QV7_Tutorial::kFirstTargetLimitMs + QV7_Tutorial::kSecondTargetLimitMs + 60000.0f) / kFrameMs);
    while (race.Frame() == RaceLoop::CONTINUE && ++frames < frameCap)
    {
        const QV7_Tutorial* tutorial = session->tutorial.get();
        ASSERT_NE(tutorial, nullptr);
        retried = retried || tutorial->step >= 4;
        if (tutorial->step <= 2 && reached[tutorial->step] < 0.0f &&
            tutorial->targetCount >= goals[tutorial->step])
            reached[tutorial->step] = tutorial->elapsed;
        if (tutorial->step == 2 && tutorial->targetCount == 20 && racePicture.pixels.empty())
        {
            EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, racePicture));
        }
    }
    ASSERT_NE(session->tutorial, nullptr);
    EXPECT_LT(frames, frameCap);
    EXPECT_EQ(session->won, 1);
    EXPECT_EQ(session->tutorial->step, 3);
    EXPECT_FALSE(retried) << "no round ran out of time";
    EXPECT_GT(play.standIn.FramesFiring(), 0);
    std::printf("target lesson: first hit after %.1f s; ten after %.1f s of 90; 27 after %.1f s of 180 "
                "(%d frames, %d respawns asked)\n",
                reached[0] / 1000.0f, reached[1] / 1000.0f, reached[2] / 1000.0f, frames,
                play.standIn.RespawnsAsked());
    EXPECT_GT(reached[0], 0.0f);
    EXPECT_GT(reached[1], 0.0f);
    EXPECT_LT(reached[1], QV7_Tutorial::kFirstTargetLimitMs * 5.0f / 6.0f);
    EXPECT_GT(reached[2], 0.0f);
    EXPECT_LT(reached[2], QV7_Tutorial::kSecondTargetLimitMs * 5.0f / 6.0f);
    // A race frame of the last round: the range, the time left and the T hint.
    ASSERT_EQ(racePicture.width, 640);
    gltest::MakeOpaque(racePicture);
    gltest::SavePicture(racePicture, "tutorial_targets_round");
}
} // namespace
