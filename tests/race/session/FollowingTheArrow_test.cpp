// A lap of each demo island driven the way a player new to the game drives
// it: at the keyboard, full throttle, steering straight for the next
// checkpoint's gate, which the HUD's arrow points at until the buggy is
// close (it then points at the one after) and which stands in view from
// there on, and nothing else. The keys come through the input layer's null
// back-end; the race, its physics, its checkpoints and the arrow are the
// game's own. The buggy passes every checkpoint of the lap in order, in good
// time, and never touches a rock, a hut, a crate, a board or a tree.
#include "gui/QV7_MenuManager.h"
#include "platform/input/null/NullInput.h"
#include "platform/win/Clock.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceHud.h"
#include "race/session/RaceLoop.h"
#include "race/track/CheckpointRecord.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Windows.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tools/demo/DemoCheckpoints.h"
#include "tools/demo/DemoIslands.h"

#include <ode/ode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace
{
constexpr float kFrameMs = 50.0f;
// The wheels within this angle (radians) of where the arrow points need no
// steering key; a turn wider than kSharpTurn is taken off the throttle.
constexpr float kDeadBand = 0.04f;
constexpr float kSharpTurn = 0.6f;
// The arrow's own distance: nearer than this the player steers for the gate he sees.
constexpr float kGateInView = 1200.0f;
// Long enough for a lap of the longest island at a third of a stock buggy's
// top speed.
constexpr float kLapLimitMs = 400000.0f;

// The player at the keyboard, and what the lap brought.
struct ArrowDriver
{
    const QV7_MapSystem* race = nullptr;
    win::ManualClock clock;
    int touches = 0;
    std::ostringstream where;
    dGeomID touching = nullptr;
};
ArrowDriver* g_driver = nullptr;

InputCode Binding(KeyAction action)
{
    return g_windowsData ? g_windowsData->m_Settings.Keys[action][0] : -1;
}

void DriveFrame(input::null::NullInputState& state)
{
    std::fill(std::begin(state.keys), std::end(state.keys), uint8_t(0));
    state.QueueFrame(&DriveFrame);
    if (!g_driver)
        return;
    ArrowDriver& driver = *g_driver;
    driver.clock.Advance(uint32_t(kFrameMs));
    const QV7_Buggy* buggy = driver.race ? driver.race->playerRacer : nullptr;
    const QV7_PlayerController* controls = buggy ? PlayerControllerOf(*buggy) : nullptr;
    D3DXVECTOR3 target;
    if (!controls || !RaceHud::PointerTarget(*buggy, &target))
        return;
    if (buggy->distanceToNext < kGateInView)
    {
        const CheckpointMarker& gate = buggy->currentCheckpoint->next->markers[0];
        target = D3DXVECTOR3(gate.x, gate.y, gate.z);
    }
    const D3DXVECTOR3 to = target - buggy->position, nose = controls->forwardAxis;
    const float angle = std::atan2(nose.x * to.z - nose.z * to.x, nose.x * to.x + nose.z * to.z);
    if (std::fabs(angle) < kSharpTurn)
        state.PressKey(Binding(KEY_Accelerate));
    // The wheels turn slowly and centre once let go: the key is held while
    // they point less far round than the arrow does, so that the nose comes
    // round to the arrow rather than swinging far past it.
    const float wanted = std::clamp(angle, -QV7_PlayerController::kMaxSteer, QV7_PlayerController::kMaxSteer);
    if (controls->steerAngle < wanted - kDeadBand)
        state.PressKey(Binding(KEY_SteerLeft));
    else if (controls->steerAngle > wanted + kDeadBand)
        state.PressKey(Binding(KEY_SteerRight));
}

// Each new touch of a piece of scenery, where it stands.
void NoteTouches(ArrowDriver& driver, const QV7_Buggy& buggy)
{
    if (buggy.lastCollisionGeom == driver.touching)
        return;
    driver.touching = buggy.lastCollisionGeom;
    if (!driver.touching)
        return;
    const dReal* at = dGeomGetPosition(driver.touching);
    if (++driver.touches <= 10)
        driver.where << "\n  scenery at (" << int(at[0] * 200) << ", " << int(at[2] * 200)
                     << ") after checkpoint " << buggy.checkpointsPassed;
}

class FollowingTheArrowTest : public racetest::DemoRaceFixture, public ::testing::WithParamInterface<int>
{
  protected:
    void ChooseSettings() override
    {
        windows->LoadSettings();
        DemoRaceFixture::ChooseSettings();
    }
    void SetUp() override
    {
        setenv("QV7_INPUT_BACKEND", "null", 1);
        input::null::Reset();
        g_driver = &driver;
        win::SetClockSource(&driver.clock);
        input::null::State().QueueFrame(&DriveFrame);
        DemoRaceFixture::SetUp();
        menus = std::make_unique<QV7_MenuManager>();
        options.frameMs = [] { return kFrameMs; };
    }
    void TearDown() override
    {
        QV7_MapSystem::EndSession(g_mapSystem);
        menus.reset();
        DemoRaceFixture::TearDown();
        g_driver = nullptr;
        input::null::Reset();
        win::SetClockSource(nullptr);
        unsetenv("QV7_INPUT_BACKEND");
    }

    ArrowDriver driver;
    std::unique_ptr<QV7_MenuManager> menus;
};

TEST_P(FollowingTheArrowTest, ALapByTheArrowTouchesNoScenery)
{
    QV7_MapSystem* session = Load(GetParam(), RACE_MODE_TIME_TRIAL, 0);
    ASSERT_NE(session, nullptr);
    driver.race = session;
    const QV7_Buggy& buggy = *session->playerRacer;
    RaceLoop race(*session);
    float elapsed = 0.0f;
    while (buggy.checkpointsPassed < demo::kDemoCheckpointCount && elapsed < kLapLimitMs &&
           race.Frame() == RaceLoop::CONTINUE)
    {
        elapsed += kFrameMs;
        NoteTouches(driver, buggy);
    }
    std::printf("island %d by the arrow: %d of %d checkpoints in %.0f s, %d touches of scenery\n", GetParam(),
                buggy.checkpointsPassed, demo::kDemoCheckpointCount, elapsed / 1000.0f, driver.touches);
    EXPECT_EQ(buggy.checkpointsPassed, demo::kDemoCheckpointCount);
    EXPECT_EQ(driver.touches, 0) << driver.where.str();
}

INSTANTIATE_TEST_SUITE_P(EveryIsland, FollowingTheArrowTest, ::testing::Range(1, demo::kDemoIslandCount + 1));
} // namespace
