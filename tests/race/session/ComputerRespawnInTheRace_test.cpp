// Computer buggies put back on the track in a championship race as the game
// sets it up (demo data, null back-ends, the race frame run as the game runs
// it), with the player parked on the very point they respawn at: a buggy
// that strays onto a wrong checkpoint, and one that drives into the water,
// are put down clear of the player and drive on to their next checkpoint.
#include "engine/QV7_FrameManager.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "race/track/CheckpointRecord.h"
#include "race/track/QV7_Checkpoint.h"
#include "shell/QV7_Globals.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/race/session/ParkedComputers.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_Water.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr float kFrameMs = 50.0f;

float AcrossTheGround(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

class ComputerRespawnInTheRaceTest : public racetest::DemoRaceFixture,
                                     public ::testing::WithParamInterface<int>
{
  protected:
    void SetUp() override
    {
        DemoRaceFixture::SetUp();
        if (HasFatalFailure())
            return;
        GameSRand(1);
        dRandSetSeed(0);
        session = Load(GetParam(), RACE_MODE_CHAMPIONSHIP, 0);
        ASSERT_NE(session, nullptr);
        g_frameManager->m_LastFrameMs = 0.0f;
        race = std::make_unique<RaceLoop>(*session);
        g_frameManager->m_LastFrameMs = kFrameMs;
        // Past the countdown and every grid line.
        ASSERT_TRUE(RunUntil(2000, [&] { return session->Released(QV7_PhysicsGroup::kGridSlots - 1); }));
        computer = session->physicsGroup->racers.items[1];
        finish = session->checkpoints->finish;
        ASSERT_EQ(computer->currentCheckpoint, finish);
        const CheckpointMarker& point = finish->markers[0];
        respawnPoint = D3DXVECTOR3(point.x, point.y, point.z);
        // Only the player stands in the way: the rest of the pack is parked.
        ASSERT_TRUE(racetest::ParkComputersFarFrom(*session, respawnPoint, computer))
            << "no dry ground far off the track";
        // The player stops on the finish's respawn point and stays there.
        session->playerRacer->PlaceAt(point.x, point.y + 150.0f, point.z, point.yaw);
        RunUntil(20, [] { return false; });
    }
    void TearDown() override
    {
        race.reset();
        DemoRaceFixture::TearDown();
    }

    // Race frames of a steady 50 ms until done() or most frames; true when done.
    bool RunUntil(int most, const std::function<bool()>& done)
    {
        for (int frame = 0; frame < most; ++frame)
        {
            if (done())
                return true;
            g_frameManager->m_LastFrameMs = kFrameMs;
            if (race->Frame() != RaceLoop::CONTINUE)
                return false;
        }
        return done();
    }

    int Respawns() const { return ComputerControllerOf(*computer)->respawnCount; }

    // Put back beside its checkpoint, clear of the parked player, on dry
    // ground; then it drives on to the checkpoint after.
    void ExpectPutBackAndDrivingOn()
    {
        const D3DXVECTOR3 player = session->playerRacer->position;
        ASSERT_LT(AcrossTheGround(player, respawnPoint), 200.0f) << "the player has not stayed parked";
        EXPECT_GE(AcrossTheGround(computer->position, player), QV7_AIController::kRespawnClearance);
        EXPECT_LT(AcrossTheGround(computer->position, respawnPoint), 1500.0f);
        EXPECT_GT(computer->position.y, session->water->m_WaterLevel);
        // Half a minute is ample for the stretch to the next checkpoint.
        EXPECT_TRUE(RunUntil(600, [&] { return computer->currentCheckpoint == finish->next; }))
            << "stuck after its respawn";
    }

    // A point of the island well under its water.
    D3DXVECTOR3 UnderWater() const
    {
        const float level = session->water->m_WaterLevel;
        D3DXVECTOR3 best(0.0f, 1.0e30f, 0.0f);
        for (float x = 1000.0f; x < 64000.0f; x += 1000.0f)
            for (float z = 1000.0f; z < 64000.0f; z += 1000.0f)
                if (const float y = g_landscape->GetHeight(x, z); y < best.y)
                    best = D3DXVECTOR3(x, y, z);
        EXPECT_LT(best.y, level - 100.0f);
        return best;
    }

    QV7_MapSystem* session = nullptr;
    std::unique_ptr<RaceLoop> race;
    QV7_Buggy* computer = nullptr;
    CheckpointRecord* finish = nullptr;
    D3DXVECTOR3 respawnPoint{0.0f, 0.0f, 0.0f};
};

// A computer buggy that reaches the checkpoint after its next one has gone
// wrong and asks to be put back at its last one, where the player stands.
TEST_P(ComputerRespawnInTheRaceTest, AStrayBuggyIsPutBackBesideAPlayerParkedOnItsRespawnPoint)
{
    const CheckpointMarker& wrong = finish->next->next->markers[0];
    computer->PlaceAt(wrong.x, wrong.y + 150.0f, wrong.z, wrong.yaw);
    // The checkpoint's timer has long run out: nothing but the player is in the way.
    ASSERT_TRUE(
        RunUntil(int(QV7_AIController::kRespawnWaitLimitMs / kFrameMs) - 10, [&] { return Respawns() > 0; }));
    ExpectPutBackAndDrivingOn();
}

// A computer buggy in the water is put back at once, whoever stands on its
// respawn point: under water it would only have its health refilled.
TEST_P(ComputerRespawnInTheRaceTest, ADrownedBuggyIsPutBackAtOnceBesideAParkedPlayer)
{
    const D3DXVECTOR3 water = UnderWater();
    computer->PlaceAt(water.x, water.y + 60.0f, water.z, 0.0f);
    ASSERT_TRUE(RunUntil(3, [&] { return Respawns() > 0; }));
    ExpectPutBackAndDrivingOn();
}

INSTANTIATE_TEST_SUITE_P(DemoIslands, ComputerRespawnInTheRaceTest, ::testing::Values(1, 2, 3));
} // namespace
