// The sounds of driving in a quick race run as the game runs one (the race's
// own wiring, the demo data, the null back-ends, a scripted player holding
// the accelerator): once the grid is released the player's buggy is put on
// a beach facing the sea and drives into the water. On the way its engine
// note climbs the gears; in the water each splash is heard once, never in a
// loop, and the driving-through-water loop plays until the water is left.
#include "media/QV7_SoundSystem.h"
#include "platform/sound/null/NullSound.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceWiring.h"
#include "tests/gui/ScreenLoopHarness.h"
#include "tests/menus/QuickRace.h"
#include "tools/demo/DemoData.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_Water.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace screentest;

namespace
{
constexpr int kUp = 200;
constexpr uint32_t kFrameMs = 50;
constexpr int kFramesInWater = 30;

struct SoundState
{
    bool playing = false;
    bool looping = false;
};

SoundState StateOf(SoundInstance* instance)
{
    SoundState state;
    uint32_t status = 0;
    if (instance && snd::Succeeded(instance->m_Buffer->GetStatus(status)))
    {
        state.playing = (status & snd::DSBSTATUS_PLAYING) != 0;
        state.looping = (status & snd::DSBSTATUS_LOOPING) != 0;
    }
    return state;
}

// What the player's buggy gave, frame by frame, from the beach on.
struct Drive
{
    bool placed = false;
    D3DXVECTOR3 beach{0.0f, 0.0f, 0.0f};
    int leftWaterAt = -1; // frame it was put back on the beach, facing inland
    int framesSincePlaced = 0;
    std::vector<int> gears;
    std::vector<uint32_t> engineHertz;
    int splashFrames = 0;        // frames the splash was heard
    int splashLoopingFrames = 0; // frames it was heard in a loop
    int waterDriveFrames = 0;    // frames the water loop was heard
    int framesInWater = 0;       // frames a wheel was under the water level
    int framesInWaterAfterLeaving = 0;
    SoundState splashAtEnd, waterDriveAtEnd;
};
Drive g_drive;

// A beach point on the landward side of the first shore met going along -x
// from `from`, about `inland` units from the waterline; false without one.
bool BeachBefore(const D3DXVECTOR3& from, float waterLevel, float inland, D3DXVECTOR3* beach)
{
    constexpr float kStep = 25.0f;
    for (float x = from.x; x > from.x - 60000.0f; x -= kStep)
        if (g_landscape->GetHeight(x, from.z) < waterLevel)
        {
            const float bx = x + inland;
            *beach = D3DXVECTOR3(bx, g_landscape->GetHeight(bx, from.z) + 60.0f, from.z);
            return true;
        }
    return false;
}

bool WheelInWater(const QV7_Buggy& player, float waterLevel)
{
    for (dBodyID wheel : {player.rearWheelBodies[0], player.rearWheelBodies[1], player.frontWheelBodies[0],
                          player.frontWheelBodies[1]})
        if (wheel && float(dBodyGetPosition(wheel)[1]) * 200.0f < waterLevel)
            return true;
    return false;
}

void PutOnTheBeach(QV7_MapSystem& race, QV7_Buggy& player)
{
    D3DXVECTOR3 beach;
    ASSERT_TRUE(BeachBefore(player.position, race.water->m_WaterLevel, 1500.0f, &beach));
    player.PlaceAt(beach.x, beach.y, beach.z, -QV7_Buggy::kQuarterTurn); // nose along -x, to the sea
    PlayerControllerOf(player)->ResetFor(&player, PlayerControllerOf(player)->cameraMode, true);
    g_drive.placed = true;
    g_drive.beach = beach;
}

// Out of the water as a respawn would take it, driving inland.
void BackOnTheBeach(QV7_Buggy& player, int frame)
{
    const D3DXVECTOR3& beach = g_drive.beach;
    player.PlaceAt(beach.x, beach.y, beach.z, QV7_Buggy::kQuarterTurn);
    PlayerControllerOf(player)->ResetFor(&player, PlayerControllerOf(player)->cameraMode, true);
    g_drive.leftWaterAt = frame;
}

void Watch()
{
    snd::null::AdvanceTime(kFrameMs);
    QV7_MapSystem* race = g_mapSystem;
    if (!race || !race->loaded || !race->playerRacer || !race->Released(0) || !race->water)
        return;
    QV7_Buggy& player = *race->playerRacer;
    Drive& drive = g_drive;
    if (!drive.placed)
    {
        PutOnTheBeach(*race, player);
        return;
    }
    const int frame = drive.framesSincePlaced++;
    drive.gears.push_back(player.Weapons().gear);
    uint32_t hertz = 0;
    if (player.Weapons().engineSound)
        player.Weapons().engineSound->m_Buffer->GetFrequency(hertz);
    drive.engineHertz.push_back(hertz);
    if (WheelInWater(player, race->water->m_WaterLevel))
    {
        if (drive.leftWaterAt >= 0)
            ++drive.framesInWaterAfterLeaving;
        else if (++drive.framesInWater == kFramesInWater)
            BackOnTheBeach(player, frame);
    }
    else if (drive.framesInWater > 0 && drive.leftWaterAt < 0)
        drive.leftWaterAt = frame; // drowned and put back at its checkpoint
    const SoundState splash = StateOf(player.waterSound);
    const SoundState waterDrive = StateOf(player.Weapons().waterSound);
    drive.splashFrames += splash.playing;
    drive.splashLoopingFrames += splash.playing && splash.looping;
    drive.waterDriveFrames += waterDrive.playing && waterDrive.looping;
    drive.splashAtEnd = splash;
    drive.waterDriveAtEnd = waterDrive;
}

TEST(DrivingSounds, IntoTheSeaTheEngineShiftsUpEachSplashIsHeardOnceAndTheWaterLoopEndsAfter)
{
    ScreenLoopHarness harness;
    ASSERT_TRUE(WriteDemoData(harness.DataDir()));
    QV7_SoundSystem sound;
    ASSERT_TRUE(sound.InitDevice(nullptr));
    auto items = std::make_unique<QV7_ItemDatabase>();
    auto maps = std::make_unique<QV7_MapsSort>();
    auto profiles = std::make_unique<QV7_Profiles>();
    auto menus = std::make_unique<QV7_MenuManager>();
    menus->m_ItemTextureIds = items->TextureIdArray();
    menus->m_ItemTextureIdCount = items->TextureIdCount();
    g_drive = Drive();
    harness.SetFrameObserver(&Watch);
    // The load and the countdown, then the throttle held to the end.
    ScriptedFrame throttle;
    throttle.ms = kFrameMs;
    throttle.keys = {kUp};
    harness.Queue(std::vector<ScriptedFrame>(900, throttle));
    harness.CloseAfterScript();

    ASSERT_TRUE(RunQuickRace("ID_PROFILE"));
    EXPECT_FALSE(harness.Logged("ERROR: QV7_MapSystem Game Session Crash"));
    ASSERT_TRUE(g_drive.placed);
    const Drive& drive = g_drive;

    // The engine note: up a gear on the way down the beach, and the note falls as it shifts.
    bool shiftedUp = false;
    for (size_t i = 1; i < drive.gears.size(); ++i)
        if (drive.gears[i] > drive.gears[i - 1])
        {
            shiftedUp = true;
            EXPECT_LT(drive.engineHertz[i], drive.engineHertz[i - 1]) << "frame " << i;
        }
    EXPECT_TRUE(shiftedUp);
    for (uint32_t hertz : drive.engineHertz)
    {
        EXPECT_GE(hertz, 15000u);
        EXPECT_LE(hertz, 27600u);
    }

    // Into the water: splashes heard, never looping; the water loop heard while in it.
    ASSERT_GT(drive.framesInWater, 0);
    EXPECT_GT(drive.splashFrames, 0);
    EXPECT_EQ(drive.splashLoopingFrames, 0);
    EXPECT_GT(drive.waterDriveFrames, 0);
    // Seconds after the water was left, both are silent.
    ASSERT_GE(drive.leftWaterAt, 0);
    EXPECT_EQ(drive.framesInWaterAfterLeaving, 0);
    EXPECT_GT(drive.framesSincePlaced - drive.leftWaterAt, 60);
    EXPECT_FALSE(drive.splashAtEnd.playing);
    EXPECT_FALSE(drive.waterDriveAtEnd.playing);
}
} // namespace
