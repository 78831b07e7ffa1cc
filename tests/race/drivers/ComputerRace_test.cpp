// A headless race of computer drivers: six buggies, every one armed with all
// five weapons, a shield and a jammer, drive a lap of the demo islands under
// ODE, fighting all the way. Nothing may turn NaN or sink under the ground;
// every racer finishes in about the time and with about the respawns the
// drivers need today, shots are fired and hits taken. Every fifth waypoint
// stands in for a checkpoint: a record with one marker on it, facing along
// the road, that the racer passes on reaching the waypoint; the drivers'
// own respawn rules put a buggy back at its last one.
#include "race/drivers/QV7_AIController.h"

#include "platform/io/BinaryReader.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/combat/ProjectileRecord.h"
#include "race/combat/QV7_BuggyWeapons.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/track/CheckpointRecord.h"
#include "race/track/QV7_WaypointList.h"
#include "shell/QV7_Globals.h"
#include "tests/race/drivers/RacerTestSupport.h"
#include "tests/race/physics/LiveEffectsTestSupport.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoWaypoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
struct Tally
{
    int shots = 0;
    int hits = 0;
    // Each racer's time since it was last hit, as its driver last saw it.
    float sinceHit[8] = {};
    // Each racer's wrecks (each ends in a respawn), and whether it was
    // wrecked when its driver last looked.
    int wrecks[8] = {};
    bool wrecked[8] = {};
};
Tally g_tally;

class ComputerRaceTest : public racertest::RacerGroupTest, public ::testing::WithParamInterface<int>
{
  protected:
    void SetUp() override
    {
        RacerGroupTest::SetUp();
        const demo::DemoIsland island = demo::BuildDemoIsland(GetParam());
        s_Water = island.map.waterLevel;
        land = physicstest::MakeLandscape([&](int x, int z)
                                          { return island.map.heights[size_t(z) * 1024 + size_t(x)]; });
        g_landscape = land.get();
        BinaryReader file(
            BuildWaypointFile(demo::DemoWaypoints(GetParam(), demo::DemoIslandHeightfield(GetParam())))
                .Bytes());
        path.Read(file, "Map.wap");
        s_Progress.clear();
        MakeCheckpoints();
        race.racers = &group.racers;
        race.waypoints = &path;
        race.waterLevel = s_Water;
        race.groundHeight = [this](float x, float z) { return land->GetHeight(x, z); };
        race.difficulty = 2;
        s_Race = &race;
        g_tally = Tally{};
        live.HandTo(group);
        group.drive = [](QV7_Buggy& racer)
        {
            // A shot the last step fired has not flown yet.
            for (const ProjectileRecord* shot : QV7_BuggyWeapons::Of(racer)->projectiles)
                g_tally.shots += shot->age == 0.0f ? 1 : 0;
            // A hit restarts the struck racer's time since its last hit.
            float& since = g_tally.sinceHit[(racer.serial - 1) % 8];
            g_tally.hits += racer.Weapons().timeSinceHit < since ? 1 : 0;
            since = racer.Weapons().timeSinceHit;
            bool& wrecked = g_tally.wrecked[(racer.serial - 1) % 8];
            g_tally.wrecks[(racer.serial - 1) % 8] += racer.wrecked && !wrecked ? 1 : 0;
            wrecked = racer.wrecked != 0;
            Aim(racer);
            ComputerControllerOf(racer)->DriveFrame(QV7_PhysicsGroup::kStepMs, *s_Race);
        };
        // The game's numbers and ODE's own (its solver shuffles by them) the
        // same on every run, so a race repeats exactly.
        GameSRand(1);
        dRandSetSeed(0);
    }
    void TearDown() override
    {
        group.effects.live = nullptr;
        g_landscape = nullptr;
        RacerGroupTest::TearDown();
    }
    effectstest::LiveEffects live;
    // The muzzles a little over the nose and the fire direction along it, as
    // the render pass leaves them each frame.
    static void Aim(QV7_Buggy& racer)
    {
        dBodyID chassis = racer.ChassisBody();
        dVector3 nose;
        dBodyVectorToWorld(chassis, -1, 0, 0, nose);
        const D3DXVECTOR3 forward{float(nose[0]), float(nose[1]), float(nose[2])};
        const D3DXVECTOR3 at = racertest::BodyPosition(chassis) * 200.0f + D3DXVECTOR3(0, 60, 0);
        racer.Weapons().muzzleA = at + 120.0f * forward;
        racer.Weapons().muzzleB = at + 120.0f * forward + D3DXVECTOR3(0, 20, 0);
        racer.Weapons().fireDirection = forward;
    }
    static constexpr int kCheckpointEvery = 5;
    // A checkpoint on every fifth waypoint: its marker on the waypoint,
    // turned along the road to the next one.
    void MakeCheckpoints()
    {
        checkpoints.assign(size_t(path.Count()), CheckpointRecord{});
        for (int i = 0; i < path.Count(); i += kCheckpointEvery)
        {
            const WaypointRecord& w = *path.Waypoint(i);
            const float yaw =
                std::atan2(w.next->position.x - w.position.x, w.next->position.z - w.position.z);
            checkpoints[size_t(i)].markers.push_back({w.position.x, w.position.y, w.position.z, yaw});
            checkpoints[size_t(i)].sincePassed = 1.0e9f;
        }
    }
    struct Progress
    {
        int last = -1;
        int checkpoint = -1;
        int respawns = 0;
        // Waypoints passed in order at least once; the lap is done at all of them.
        std::vector<bool> passed;
        int reached = 0;
        float lapMs = 0.0f;
    };
    // The waypoint the racer is on counts when it lies a little ahead of the
    // last one (a short stretch may be crossed within a step), with the ones
    // stepped over; a respawn takes the racer back to its last checkpoint's
    // waypoint.
    void Track(QV7_Buggy& racer, Progress& p)
    {
        constexpr int kMostAhead = 3;
        const QV7_AIController& driver = *ComputerControllerOf(racer);
        if (driver.respawnCount != p.respawns)
            p.respawns = driver.respawnCount, p.last = p.checkpoint;
        const WaypointRecord* w = driver.currentWaypoint;
        const int index = w ? path.IndexOf(w) : -1;
        const int count = path.Count();
        if (index < 0)
            return;
        if (p.last < 0)
        {
            p.last = index;
            Reach(racer, p, index);
            return;
        }
        const int ahead = (index - p.last + count) % count;
        if (ahead < 1 || ahead > kMostAhead)
            return;
        p.passed.resize(size_t(count), false);
        for (int i = 1; i <= ahead; ++i)
        {
            const int at = (p.last + i) % count;
            if (!p.passed[size_t(at)])
                p.passed[size_t(at)] = true, ++p.reached;
            Reach(racer, p, at);
        }
        p.last = index;
    }
    // As the checkpoint logic does when a racer passes its next checkpoint.
    void Reach(QV7_Buggy& racer, Progress& p, int index)
    {
        if (index % kCheckpointEvery != 0 || index == p.checkpoint)
            return;
        p.checkpoint = index;
        racer.currentCheckpoint = &checkpoints[size_t(index)];
        racer.currentCheckpoint->sincePassed = 0.0f;
        racer.sinceCheckpointMs = 0.0f;
        racer.checkpointsPassed = p.reached / kCheckpointEvery;
    }
    // Every slot filled; levels by racer.
    void Arm(QV7_Buggy& racer, int index)
    {
        static const int kTypes[7] = {ITEM_FLAMER,     ITEM_ICE_CANNON, ITEM_CHAIN_GUN, ITEM_CANNON,
                                      ITEM_TESLA_COIL, ITEM_SHIELD,     ITEM_JAMMER};
        for (int slot = 1; slot <= 7; ++slot)
        {
            items[slot - 1].type = kTypes[slot - 1];
            racer.equipment.Fill(slot, &items[slot - 1], index % 3);
        }
        for (int32_t& a : racer.ownAmmo)
            a = 200;
        racer.ammo = racer.ownAmmo;
        QV7_AIController& driver = *ComputerControllerOf(racer);
        driver.enginePower = 10.0f + 1.8f * 3.0f;
        driver.health = driver.healthMax = 150.0f;
        driver.energy = driver.energyMax = 60.0f;
        driver.energyRegen = 2.0f;
    }

    static float s_Water;
    static std::vector<Progress> s_Progress;
    static const ComputerDrivingRace* s_Race;
    std::unique_ptr<QV7_Landscape> land;
    QV7_WaypointList path;
    std::vector<CheckpointRecord> checkpoints;
    ComputerDrivingRace race;
    QV7_DataBase_MeshObject items[7]{};
};
float ComputerRaceTest::s_Water = 0.0f;
std::vector<ComputerRaceTest::Progress> ComputerRaceTest::s_Progress;
const ComputerDrivingRace* ComputerRaceTest::s_Race = nullptr;

// What the racers do on each island, with a margin over the figures of
// today's drivers (slowest lap 134, 98 and 157 s; at most 4, 3 and 7
// respawns for one racer, 17, 12 and 31 in all, when most shots still flew
// through the racers they passed): a driver that loses its way, or respawns
// that stall, show here long before a lap fails. The respawns after a wreck
// are the fight's, not the driving's, and are not counted.
struct IslandBars
{
    float slowestLapS;
    int mostRespawns;
    int allRespawns;
};
IslandBars BarsOf(int island)
{
    static const IslandBars kBars[3] = {{170.0f, 6, 22}, {125.0f, 5, 16}, {195.0f, 9, 38}};
    return kBars[island - 1];
}

TEST_P(ComputerRaceTest, SixArmedComputerBuggiesFinishALapFighting)
{
    const IslandBars bars = BarsOf(GetParam());
    const std::vector<demo::TrackPoint> track = demo::DemoTrackLine(GetParam());
    const float yaw = std::atan2(track[1].x - track[0].x, track[1].z - track[0].z);
    D3DXVECTOR3 start(track[0].x, 0.0f, track[0].z);
    start.y = land->GetHeight(start.x, start.z) + 40.0f;
    int index = 0;
    for (int model : {2, 4, 2, 3, 1, 3})
    {
        QV7_Buggy& racer = AddRacer(model);
        QV7_BuggyWeapons::Of(racer)->waterLevel = []() { return s_Water; };
        racer.PlaceOnGrid(start, QV7_PhysicsGroup::kGridOffsets[index], yaw);
        Arm(racer, index++);
        s_Progress.emplace_back();
    }
    const int waypoints = path.Count();
    const int kMaxSteps = int(bars.slowestLapS * 1000.0f / QV7_PhysicsGroup::kStepMs) + 1;
    bool done = false;
    for (int step = 0; step < kMaxSteps && !done; ++step)
    {
        Run(1);
        for (CheckpointRecord& checkpoint : checkpoints)
            checkpoint.sincePassed += QV7_PhysicsGroup::kStepMs;
        done = true;
        for (int i = 0; i < group.racers.count; ++i)
        {
            QV7_Buggy& racer = *group.racers.items[i];
            Progress& p = s_Progress[size_t(i)];
            Track(racer, p);
            if (p.reached >= waypoints && p.lapMs == 0.0f)
                p.lapMs = float(step) * QV7_PhysicsGroup::kStepMs;
            done = done && p.lapMs > 0.0f;
            ASSERT_TRUE(std::isfinite(racer.position.x) && std::isfinite(racer.position.y) &&
                        std::isfinite(racer.position.z))
                << i;
            ASSERT_GT(racer.position.y, land->GetHeight(racer.position.x, racer.position.z) - 150.0f) << i;
        }
    }
    std::printf("island %d: %d shots, %d hits\n", GetParam(), g_tally.shots, g_tally.hits);
    int allRespawns = 0;
    for (size_t i = 0; i < s_Progress.size(); ++i)
    {
        const Progress& p = s_Progress[i];
        // A wreck's respawn is the fight's doing, not the driving's.
        const int wrecks = g_tally.wrecks[i % 8];
        const int respawns = ComputerControllerOf(*group.racers.items[i])->respawnCount - wrecks;
        allRespawns += respawns;
        std::printf("  racer %zu: lap %.1f s, %d respawns and %d after a wreck\n", i + 1,
                    double(p.lapMs) * 0.001, respawns, wrecks);
        EXPECT_GT(p.lapMs, 0.0f) << "racer " << i + 1 << " reached " << p.reached << " of " << waypoints;
        EXPECT_LE(respawns, bars.mostRespawns) << "racer " << i + 1;
    }
    EXPECT_LE(allRespawns, bars.allRespawns);
    EXPECT_GT(g_tally.shots, 0);
    EXPECT_GT(g_tally.hits, 0);
}

INSTANTIATE_TEST_SUITE_P(DemoIslands, ComputerRaceTest, ::testing::Values(1, 2, 3));
} // namespace
