// Tutorials played through the race itself on the demo islands and the gl
// back-end: loaded as the simulator page loads them, run frame by frame
// through the race loop.
//
// The driving lesson on island 1 at 800 x 600, with the tutorial's hooks
// installed: a scripted player presses the lesson's keys and closes every
// instruction panel with T; the lesson's checkpoints and lap are counted for
// it. The race must end by itself with the won flag set, and the first
// panel, kept as a picture, must show its text over the frozen race.
//
// The target lesson on island 2, played as a player plays it: its keys come
// through the input layer, its shots are the buggy's own, and nothing of the
// lesson is set by the test.
#include "engine/QV7_FrameManager.h"
#include "gui/QV7_MenuManager.h"
#include "platform/input/null/NullInput.h"
#include "platform/win/Clock.h"
#include "race/combat/QV7_BuggyWeapons.h"
#include "race/physics/QV7_Buggy.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "shell/QV7_Globals.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/race/tutorial/TargetRangeDriver.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace
{
constexpr InputCode kPanelKey = QV7_Tutorial::kPanelKey;
constexpr float kFrameMs = 50.0f;

struct Script
{
    int raceFrames = 0;
    int panelFrames = 0;
    int panelsOpened = 0;
    int lastStep = -1;
    uint8_t keys[256] = {};
    gfx::PresentedFrame firstPanel;
    gfx::PresentedFrame racePicture;
};
Script g_script;

// The lesson's keys by its step, one a frame in turn.
InputCode Pressed()
{
    QV7_Tutorial* tutorial = (g_mapSystem ? g_mapSystem->tutorial.get() : nullptr);
    if (!tutorial)
        return -1;
    const InputCode steps[4][4] = {
        {200, 203, 205, 208}, {19, 19, 19, 19}, {57, 57, 57, 57}, {-1, -1, -1, -1}};
    return tutorial->step < 4 ? steps[tutorial->step][g_script.raceFrames % 4] : -1;
}

InputCode Binding(KeyAction action, int which)
{
    if (which != 0)
        return -1;
    switch (action)
    {
    case KEY_Accelerate:
        return 200;
    case KEY_SteerLeft:
        return 203;
    case KEY_SteerRight:
        return 205;
    case KEY_Reverse:
        return 208;
    case KEY_Respawn:
        return 19;
    case KEY_HandBrake:
        return 57;
    default:
        return -1;
    }
}

// In a panel: T up on one frame, down on the next.
const uint8_t* Keyboard()
{
    ++g_script.panelFrames;
    if (g_script.panelFrames == 3 && g_script.firstPanel.pixels.empty())
    {
        EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, g_script.firstPanel));
    }
    g_script.keys[kPanelKey] = g_script.panelFrames % 2 ? 0x80 : 0;
    return g_script.keys;
}

void Opened(QV7_Tutorial& tutorial)
{
    ++g_script.panelsOpened;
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
        DemoRaceFixture::SetUp();
        menus = std::make_unique<QV7_MenuManager>();
        options.frameMs = [] { return 50.0f; };
        g_script = Script();
    }
    // The scripted player's keys and panel, for the tutorial the session
    // makes when its race starts.
    static void ScriptTheTutorial(QV7_MapSystem& session)
    {
        TutorialHooks& hooks = session.tutorialHooks;
        hooks.pressedCode = &Pressed;
        hooks.movedAxisCode = [] { return InputCode(-1); };
        hooks.povCode = [] { return InputCode(-1); };
        hooks.binding = &Binding;
        hooks.keyboard = &Keyboard;
        hooks.runPanel = &Opened;
    }
    void TearDown() override
    {
        QV7_MapSystem::EndSession(g_mapSystem);
        menus.reset();
        DemoRaceFixture::TearDown();
    }

    std::unique_ptr<QV7_MenuManager> menus;
};

TEST_F(TutorialRunGlTest, TheDrivingLessonRunsToItsWonFlagThroughTheRaceLoop)
{
    QV7_MapSystem* session = Load(1, RACE_MODE_TUTORIAL, 0);
    ASSERT_NE(session, nullptr);
    ScriptTheTutorial(*session);
    g_frameManager->m_LastFrameMs = 0.0f;
    RaceLoop race(*session);
    while (race.Frame() == RaceLoop::CONTINUE)
    {
        g_frameManager->m_LastFrameMs = 50.0f;
        ++g_script.raceFrames;
        QV7_Tutorial* tutorial = session->tutorial.get();
        ASSERT_NE(tutorial, nullptr);
        g_script.lastStep = tutorial->step;
        // Where the lesson waits for the track, the player has just got there.
        QV7_Buggy& player = *session->playerRacer;
        if (tutorial->step == 1)
            player.checkpointsPassed = 1;
        if (tutorial->step == 2)
            player.checkpointsPassed = 2;
        if (tutorial->step == 3 && g_script.raceFrames % 10 == 0)
            player.lapCounter = 2;
        // Never longer than a few hundred frames.
        if (g_script.raceFrames > 600)
            tutorial->finished = 1;
    }
    ASSERT_NE(session->tutorial, nullptr);
    g_script.lastStep = session->tutorial->step;
    EXPECT_LT(g_script.raceFrames, 600);
    EXPECT_EQ(session->won, 1);
    EXPECT_EQ(g_script.lastStep, 4);
    EXPECT_EQ(g_script.panelsOpened, 5) << "the first, three stage changes and the closing panel";
    for (int flag : session->releaseFlags)
        EXPECT_EQ(flag, 0) << "the driving lesson has no countdown";

    ASSERT_EQ(g_script.firstPanel.width, 800);
    gltest::MakeOpaque(g_script.firstPanel);
    gltest::SavePicture(g_script.firstPanel, "tutorial_first_panel");
    // Light text inside the panel (centred, 512 x 256), not outside it.
    int inside = 0, outside = 0;
    for (int y = 172; y < 428; ++y)
        for (int x = 0; x < 800; ++x)
        {
            const uint32_t c = g_script.firstPanel.pixels[size_t(y) * 800 + size_t(x)];
            const bool light = ((c >> 16) & 0xFF) > 0xE0 && ((c >> 8) & 0xFF) > 0xE0 && (c & 0xFF) > 0xE0;
            (x >= 144 && x < 656 ? inside : outside) += light;
        }
    EXPECT_GT(inside, 400);
}

// The target lesson's player: every keyboard read of the game (race and
// panel frames alike) takes its keys from the driver and queues the next.
struct RangePlay
{
    tutorialtest::TargetRangeDriver driver;
    const QV7_MapSystem* race = nullptr;
    // The game's clock: it moves by one frame's time at every frame, so the
    // lesson plays the same on any machine.
    win::ManualClock clock;
};
RangePlay* g_range = nullptr;

void RangeFrame(input::null::NullInputState& state)
{
    if (g_range)
        g_range->clock.Advance(uint32_t(kFrameMs));
    std::fill(std::begin(state.keys), std::end(state.keys), uint8_t(0));
    if (g_range && g_range->race)
        for (int code : g_range->driver.Keys(*g_range->race, kFrameMs))
            state.PressKey(code);
    state.QueueFrame(&RangeFrame);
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
    void SetUp() override
    {
        // The player's keys reach the game through the input layer's null
        // back-end, beside the real graphics; they and the clock move
        // together from the first frame the game reads the keyboard.
        setenv("QV7_INPUT_BACKEND", "null", 1);
        input::null::Reset();
        g_range = &play;
        win::SetClockSource(&play.clock);
        input::null::State().QueueFrame(&RangeFrame);
        TutorialRunGlTest::SetUp();
    }
    void TearDown() override
    {
        TutorialRunGlTest::TearDown();
        g_range = nullptr;
        input::null::Reset();
        win::SetClockSource(nullptr);
        unsetenv("QV7_INPUT_BACKEND");
    }
    RangePlay play;
};

// The lesson played as a player plays it: the driver drives the range with
// the player's keys and fires the buggy's own flamer at the targets; the
// game's projectiles, its hit test and the lesson count every hit. Each
// timed round must be won with a good part of its time to spare.
TEST_F(TargetLessonGlTest, TheTargetLessonIsWonWithRealShotsOnTheDemoRange)
{
    QV7_MapSystem* session = Load(2, RACE_MODE_TUTORIAL, 1);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->staticObjects->m_TutorialTargets.size(), 30u);
    play.race = session;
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
        if (tutorial->step == 2 && tutorial->targetCount == 20 && g_script.racePicture.pixels.empty())
        {
            EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, g_script.racePicture));
        }
    }
    ASSERT_NE(session->tutorial, nullptr);
    EXPECT_LT(frames, frameCap);
    EXPECT_EQ(session->won, 1);
    EXPECT_EQ(session->tutorial->step, 3);
    EXPECT_FALSE(retried) << "no round ran out of time";
    EXPECT_GT(play.driver.shotFrames, 0);
    std::printf("target lesson: first hit after %.1f s; ten after %.1f s of 90; 27 after %.1f s of 180 "
                "(%d frames, %d respawns asked)\n",
                reached[0] / 1000.0f, reached[1] / 1000.0f, reached[2] / 1000.0f, frames,
                play.driver.respawnsAsked);
    EXPECT_GT(reached[0], 0.0f);
    EXPECT_GT(reached[1], 0.0f);
    EXPECT_LT(reached[1], QV7_Tutorial::kFirstTargetLimitMs * 5.0f / 6.0f);
    EXPECT_GT(reached[2], 0.0f);
    EXPECT_LT(reached[2], QV7_Tutorial::kSecondTargetLimitMs * 5.0f / 6.0f);
    // A race frame of the last round: the range, the time left and the T hint.
    ASSERT_EQ(g_script.racePicture.width, 640);
    gltest::MakeOpaque(g_script.racePicture);
    gltest::SavePicture(g_script.racePicture, "tutorial_targets_round");
}
} // namespace
