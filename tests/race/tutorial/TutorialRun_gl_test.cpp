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
#include "gui/QV7_MenuManager.h"
#include "platform/input/null/NullInput.h"
#include "platform/win/Clock.h"
#include "race/physics/QV7_Buggy.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Windows.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tools/standin/StandInDriver.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace
{
constexpr float kFrameMs = 50.0f;

// The player at the keyboard: every keyboard read of the game (race and
// panel frames alike) takes its keys from here and queues the next.
struct LessonPlay
{
    StandInDriver standIn;
    const QV7_MapSystem* race = nullptr;
    // The game's clock: it moves by one frame's time at every frame, so the
    // lesson plays the same on any machine.
    win::ManualClock clock;
    int frames = 0;
    int panelFrames = 0;
    int panelsOpened = 0;
    int respawnsPressed = 0;
    gfx::PresentedFrame firstPanel;
    gfx::PresentedFrame racePicture;
};
LessonPlay* g_play = nullptr;

InputCode Binding(KeyAction action)
{
    return g_windowsData ? g_windowsData->m_Settings.Keys[action][0] : -1;
}

// What the driving lesson asks for by name, pressed on every other frame
// (down, then up) while it waits for it: each driving key in turn, the
// respawn key after the first checkpoint, the hand-brake after the second.
InputCode AskedKey(const QV7_Tutorial& tutorial, const QV7_Buggy& player, int frame)
{
    if (tutorial.session.lesson != 0 || frame % 2)
        return -1;
    if (tutorial.step == 0)
    {
        const KeyAction actions[4] = {KEY_SteerRight, KEY_SteerLeft, KEY_Accelerate, KEY_Reverse};
        return Binding(actions[(frame / 2) % 4]);
    }
    if (tutorial.step == 1 && player.checkpointsPassed >= 1 && !tutorial.flags[1])
        return Binding(KEY_Respawn);
    if (tutorial.step == 2 && player.checkpointsPassed >= 2 && !tutorial.flags[0])
        return Binding(KEY_HandBrake);
    return -1;
}

void PlayFrame(input::null::NullInputState& state)
{
    std::fill(std::begin(state.keys), std::end(state.keys), uint8_t(0));
    state.QueueFrame(&PlayFrame);
    if (!g_play)
        return;
    LessonPlay& play = *g_play;
    play.clock.Advance(uint32_t(kFrameMs));
    ++play.frames;
    const QV7_Tutorial* tutorial = play.race ? play.race->tutorial.get() : nullptr;
    const QV7_Buggy* player = play.race ? play.race->playerRacer : nullptr;
    if (!tutorial || !player)
        return;
    if (tutorial->panelRequest)
    {
        // The first panel is kept as a picture once it has drawn; T goes
        // down on every other frame: released, then pressed.
        if (++play.panelFrames == 3 && play.firstPanel.pixels.empty())
        {
            EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, play.firstPanel));
        }
        if (play.panelFrames % 2 == 0)
            state.PressKey(QV7_Tutorial::kPanelKey);
        return;
    }
    if (const InputCode asked = AskedKey(*tutorial, *player, play.frames); asked >= 0)
    {
        state.PressKey(asked);
        play.respawnsPressed += asked == Binding(KEY_Respawn);
        // The first step takes each key on its own.
        if (tutorial->step == 0)
            return;
    }
    std::vector<int> keys;
    play.standIn.Drive(*play.race, kFrameMs, keys);
    for (int code : keys)
        state.PressKey(code);
}

void Opened(QV7_Tutorial& tutorial)
{
    if (g_play)
        ++g_play->panelsOpened;
    tutorial.RunInstructionPanel();
}

class TutorialRunGlTest : public racetest::DemoRaceFixture
{
  protected:
    TutorialRunGlTest()
    {
        width = 800;
        height = 600;
        detail = 1;
    }
    void ChooseSettings() override
    {
        windows->LoadSettings();
        DemoRaceFixture::ChooseSettings();
        windows->m_Settings.ScreenWidth = width;
        windows->m_Settings.ScreenHeight = height;
    }
    void SetUp() override
    {
        // The player's keys reach the game through the input layer's null
        // back-end, beside the real graphics; they and the clock move
        // together from the first frame the game reads the keyboard.
        setenv("QV7_INPUT_BACKEND", "null", 1);
        input::null::Reset();
        g_play = &play;
        win::SetClockSource(&play.clock);
        input::null::State().QueueFrame(&PlayFrame);
        DemoRaceFixture::SetUp();
        menus = std::make_unique<QV7_MenuManager>();
        options.frameMs = [] { return kFrameMs; };
    }
    void TearDown() override
    {
        QV7_MapSystem::EndSession(g_mapSystem);
        menus.reset();
        DemoRaceFixture::TearDown();
        g_play = nullptr;
        input::null::Reset();
        win::SetClockSource(nullptr);
        unsetenv("QV7_INPUT_BACKEND");
    }
    QV7_MapSystem* Start(int island, int lesson)
    {
        QV7_MapSystem* session = Load(island, RACE_MODE_TUTORIAL, lesson);
        if (session)
            session->tutorialHooks.runPanel = &Opened;
        play.race = session;
        play.standIn.StartRace();
        return session;
    }

    std::unique_ptr<QV7_MenuManager> menus;
    LessonPlay play;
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
        if (tutorial->step == 2 && tutorial->targetCount == 20 && play.racePicture.pixels.empty())
        {
            EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, play.racePicture));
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
    ASSERT_EQ(play.racePicture.width, 640);
    gltest::MakeOpaque(play.racePicture);
    gltest::SavePicture(play.racePicture, "tutorial_targets_round");
}
} // namespace
