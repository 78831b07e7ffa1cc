// A lesson played through the race itself as a player plays it, for the
// tutorial tests on either back-end: the keys come through the input
// layer's null back-end, the stand-in (tools/standin) drives, presses what
// the driving lesson asks for and fires the buggy's own weapon, and every
// instruction panel is closed with T. Nothing of the lesson or the race is
// set by the test. The game's clock moves by one frame's time at every
// frame, so a lesson plays the same on any machine.
#pragma once

#include "gui/QV7_MenuManager.h"
#include "platform/input/null/NullInput.h"
#include "platform/win/Clock.h"
#include "race/physics/QV7_Buggy.h"
#include "race/session/QV7_MapSystem.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Windows.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tools/standin/StandInDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace lessonplay
{
constexpr float kFrameMs = 50.0f;

// The player at the keyboard: every keyboard read of the game (race and
// panel frames alike) takes its keys from here and queues the next.
struct LessonPlay
{
    StandInDriver standIn;
    const QV7_MapSystem* race = nullptr;
    win::ManualClock clock;
    int frames = 0;
    int panelFrames = 0;
    int panelsOpened = 0;
    int respawnsPressed = 0;
    // Kept from the first panel's third frame when asked for (gl only).
    bool keepFirstPanel = false;
    gfx::PresentedFrame firstPanel;
    // The stand-in's keys of every race frame it drove, when asked for.
    bool recordKeys = false;
    std::vector<std::vector<int>> standInKeys;
    // A test's own hands in place of the stand-in's and the panel's: this
    // frame's keys, set on the cleared state, the lesson as it stands.
    std::function<void(input::null::NullInputState& state, const QV7_Tutorial& tutorial)> hands;
};
inline LessonPlay* g_play = nullptr;

inline InputCode Binding(KeyAction action)
{
    return g_windowsData ? g_windowsData->m_Settings.Keys[action][0] : -1;
}

// What the driving lesson asks for by name, pressed on every other frame
// (down, then up) while it waits for it: each driving key in turn, the
// respawn key after the first checkpoint, the hand-brake after the second.
inline InputCode AskedKey(const QV7_Tutorial& tutorial, const QV7_Buggy& player, int frame)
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

inline void PlayFrame(input::null::NullInputState& state)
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
    if (play.hands)
        return play.hands(state, *tutorial);
    if (tutorial->panelRequest)
    {
        // The first panel is kept as a picture once it has drawn; T goes
        // down on every other frame: released, then pressed.
        if (++play.panelFrames == 3 && play.keepFirstPanel && play.firstPanel.pixels.empty())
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
    }
    std::vector<int> keys;
    play.standIn.Drive(*play.race, kFrameMs, keys);
    if (play.recordKeys)
        play.standInKeys.push_back(keys);
    for (int code : keys)
        state.PressKey(code);
}

inline void Opened(QV7_Tutorial& tutorial)
{
    if (g_play)
        ++g_play->panelsOpened;
    tutorial.RunInstructionPanel();
}

// The demo data, the game's settings and the player's keys and clock: a
// test starts a lesson with Start and runs its frames with a RaceLoop.
class LessonFixture : public racetest::DemoRaceFixture
{
  protected:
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
        // back-end, beside the graphics; they and the clock move together
        // from the first frame the game reads the keyboard.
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
} // namespace lessonplay
