// The computer drivers in a championship race as the game sets it up, on the
// null back-ends: each demo island loaded from the demo data, every part of
// the race joined by the game's own wiring, the race frame run until every
// computer racer has driven a lap past the island's real checkpoints (the
// player watches from out of the way). A racer that loses its way must find it again
// or respawn at its last checkpoint; none may stall for the rest of the race,
// not even one that starts off the road, outside every stretch of the path.
#include "engine/QV7_FrameManager.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "race/session/RaceRules.h"
#include "race/session/RaceWiring.h"
#include "race/track/QV7_Checkpoint.h"
#include "race/track/QV7_WaypointList.h"
#include "shell/QV7_Globals.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/world/LandscapeTestSupport.h"
#include "tools/demo/DemoData.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_Water.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
// Frames of 50 ms. The race repeats on any machine at any load (its time is
// the frames' alone): every racer laps island 1 in 84.9 s, island 2 in
// 58.4 s (59.2 s with one racer started off the road) and island 3 in
// 98.5 s, with at most one respawn each. The bars leave room for changes
// to the drivers and the islands, not for chance.
constexpr int kMostFrames = 2800; // 140 s
constexpr int kMostRespawns = 3;

struct LapWatch
{
    int frames = 0;
    bool allLapped = false;
};
LapWatch g_watch;

class ComputerLapsInTheRaceTest : public racetest::DemoRaceFixture, public ::testing::WithParamInterface<int>
{
  protected:
    void SetUp() override
    {
        DemoRaceFixture::SetUp();
        // The game's numbers and ODE's own the same on every run, so a race repeats.
        GameSRand(1);
        dRandSetSeed(0);
    }

  public:
    // A steady 50 ms a frame; the race ends once every computer racer has
    // begun its second lap, or at the frame limit.
    static void WatchFrame(QV7_MapSystem& race)
    {
        g_frameManager->m_LastFrameMs = 50.0f;
        ++g_watch.frames;
        bool all = true;
        for (QV7_Buggy* racer : race.physicsGroup->racers)
            if (racer != race.playerRacer)
                all = all && racer->lapCounter >= 2;
        g_watch.allLapped = all;
        if (all || g_watch.frames >= kMostFrames)
            race.playerRacer->lapCounter = race::FinishLap(race.mode);
    }

  protected:
    // A player who never drives would sit in the lane of the racer behind it
    // on the grid and beside the finish where they respawn: it watches from
    // high above the island's corner instead, its bodies still.
    static void ParkThePlayer(QV7_Buggy& player)
    {
        player.PlaceAt(1000.0f, 20000.0f, 1000.0f, 0.0f);
        for (dBodyID body : player.bodies)
            dBodyDisable(body);
    }
};

// Runs the race as the game does until every computer racer has begun its
// second lap (or the frame limit), and expects each of them to have.
void RaceUntilEveryComputerRacerLaps(QV7_MapSystem& session, int island)
{
    g_watch = LapWatch();
    g_frameManager->m_LastFrameMs = 0.0f;
    RaceLoop race(session);
    // Every frame, the first too, takes the test's steady 50 ms, so the race
    // repeats whatever the machine's speed.
    g_frameManager->m_LastFrameMs = 50.0f;
    while (race.Frame() == RaceLoop::CONTINUE)
        ComputerLapsInTheRaceTest::WatchFrame(session);

    std::printf("island %d: %.1f s of race\n", island, double(g_watch.frames) * 0.05);
    for (QV7_Buggy* racer : session.physicsGroup->racers)
    {
        if (racer == session.playerRacer)
            continue;
        std::printf("  racer %d: lap %d, %d checkpoints, %d respawns\n", racer->serial, racer->lapCounter,
                    racer->checkpointsPassed, ComputerControllerOf(*racer)->respawnCount);
        EXPECT_GE(racer->lapCounter, 2) << "racer " << racer->serial;
        EXPECT_LE(ComputerControllerOf(*racer)->respawnCount, kMostRespawns) << "racer " << racer->serial;
    }
    EXPECT_TRUE(g_watch.allLapped);
}

TEST_P(ComputerLapsInTheRaceTest, EveryComputerRacerLapsTheIsland)
{
    QV7_MapSystem* session = Load(GetParam(), RACE_MODE_CHAMPIONSHIP, 0);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->physicsGroup->racers.Count(), 6);
    ParkThePlayer(*session->playerRacer);
    RaceUntilEveryComputerRacerLaps(*session, GetParam());
}

INSTANTIATE_TEST_SUITE_P(DemoIslands, ComputerLapsInTheRaceTest, ::testing::Values(1, 2, 3));

// A computer racer that starts the race outside every stretch of the
// island's path (put down on dry ground well beside the start) steers for
// the road or is respawned, and laps with the rest.
class OffTheRoadStartTest : public ComputerLapsInTheRaceTest
{
};

TEST_P(OffTheRoadStartTest, AComputerRacerBesideThePathFindsItsWay)
{
    QV7_MapSystem* session = Load(GetParam(), RACE_MODE_CHAMPIONSHIP, 0);
    ASSERT_NE(session, nullptr);
    ParkThePlayer(*session->playerRacer);
    const CheckpointMarker& finish = session->checkpoints->finish->markers[0];
    D3DXVECTOR3 beside(0.0f, -1.0e9f, 0.0f);
    for (float side : {-1500.0f, 1500.0f})
    {
        const float x = finish.x + std::cos(finish.yaw) * side, z = finish.z - std::sin(finish.yaw) * side;
        const float y = g_landscape->GetHeight(x, z);
        if (y > beside.y)
            beside = D3DXVECTOR3(x, y, z);
    }
    ASSERT_GT(beside.y, session->water->m_WaterLevel + 30.0f);
    ASSERT_EQ(session->waypoints->FindSegment(beside + D3DXVECTOR3(0.0f, 60.0f, 0.0f)), nullptr);
    QV7_Buggy& racer = *session->physicsGroup->racers.items[5];
    racer.PlaceAt(beside.x, beside.y + 60.0f, beside.z, finish.yaw);
    RaceUntilEveryComputerRacerLaps(*session, GetParam());
}

INSTANTIATE_TEST_SUITE_P(DemoIslands, OffTheRoadStartTest, ::testing::Values(2));
} // namespace
