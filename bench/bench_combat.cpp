// One race frame of six computer racers fighting (all five weapons, shields
// and jammers, projectiles in flight) against a frame of six racers as armed
// who never fire, as a ratio in one run, on the hill island. They are two
// races built alike and stepped in turn: on one race, frames that hold fire
// between frames that fire still fly, hit and end the shots in the air, and
// measure most of what fighting costs. Each race has the session's live
// effects with the demo's global library, so that the shots, flames, hits
// and shields make, move and tick their effects as in a race (the drawing
// is left out: bench_race_frame has it).
#include "effects/QV7_EffectsList.h"
#include "effects/QV7_EffectsListMap.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/BinaryWriter.h"
#include "race/buggies/BuggyPhysicsDefinition.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/combat/QV7_BuggyWeapons.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/track/QV7_WaypointList.h"
#include "tests/world/LandscapeMapLoad.h"
#include "tools/demo/DemoBuggies.h"
#include "tools/demo/DemoEffects.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoWaypoints.h"
#include "tools/writers/EffectLibraryWriter.h"
#include "tools/writers/LandscapeMapWriter.h"
#include "world/QV7_Landscape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>

namespace
{
QV7_DataBase_MeshObject g_items[7]{};

// One race of six armed computer racers; fighting ones fire all the time,
// the others never.
struct CombatRace
{
    QV7_EffectsList globalEffects;
    QV7_EffectsListMap effects;
    QV7_PhysicsGroup group;
    ComputerDrivingRace driving;
    bool fighting = false;
};

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

std::unique_ptr<BuggyPhysicsDefinition> DemoModel(int m)
{
    BinaryWriter writer;
    WritePhysicsDefinition(writer, MakeDemoBuggyModel(m).physics);
    BinaryReader file(writer.Bytes());
    auto definition = std::make_unique<BuggyPhysicsDefinition>();
    definition->Read(file);
    return definition;
}

void Aim(QV7_Buggy& racer)
{
    dVector3 nose;
    dBodyVectorToWorld(racer.ChassisBody(), -1, 0, 0, nose);
    const D3DXVECTOR3 forward{float(nose[0]), float(nose[1]), float(nose[2])};
    const dReal* p = dBodyGetPosition(racer.ChassisBody());
    const D3DXVECTOR3 at =
        D3DXVECTOR3(float(p[0]), float(p[1]), float(p[2])) * 200.0f + D3DXVECTOR3(0, 60, 0);
    racer.Weapons().muzzleA = racer.Weapons().muzzleB = at + 120.0f * forward;
    racer.Weapons().fireDirection = forward;
}

void Arm(QV7_Buggy& racer, int index)
{
    static const int kTypes[7] = {ITEM_FLAMER,     ITEM_ICE_CANNON, ITEM_CHAIN_GUN, ITEM_CANNON,
                                  ITEM_TESLA_COIL, ITEM_SHIELD,     ITEM_JAMMER};
    for (int slot = 1; slot <= 7; ++slot)
    {
        g_items[slot - 1].type = kTypes[slot - 1];
        racer.equipment.Fill(slot, &g_items[slot - 1], index % 3);
    }
    for (int32_t& a : racer.ownAmmo)
        a = 100000;
    racer.ammo = racer.ownAmmo;
    AttachAIController(racer, {});
    QV7_AIController& driver = *ComputerControllerOf(racer);
    driver.health = driver.healthMax = 1.0e6f;
    driver.energy = driver.energyMax = 1.0e6f;
}

void BuildRace(CombatRace& race, QV7_Landscape& land, QV7_WaypointList& path)
{
    BinaryReader library(BuildEffectLibrary(DemoGlobalEffects()).Bytes());
    race.globalEffects.Load(library);
    race.effects.m_GlobalLibrary = &race.globalEffects;
    race.effects.BindSlots();
    QV7_PhysicsGroup& group = race.group;
    group.effects.live = &race.effects;
    group.buildRacer = [](QV7_PhysicsGroup&, QV7_Buggy&, int) {};
    group.armRacer = [] { return std::make_unique<QV7_BuggyWeapons>(); };
    group.CreateWorld(0);
    group.frameCounter = 100;
    const std::vector<demo::TrackPoint> track = demo::DemoTrackLine(1);
    const float yaw = std::atan2(track[1].x - track[0].x, track[1].z - track[0].z);
    const D3DXVECTOR3 start(track[0].x, land.GetHeight(track[0].x, track[0].z) + 40.0f, track[0].z);
    int index = 0;
    for (int model : {2, 4, 2, 3, 1, 3})
    {
        group.AddBuggy(index);
        QV7_Buggy& racer = *group.racers.items[index];
        QV7_Buggy::BuildFromDefinition(*DemoModel(model), nullptr, racer);
        racer.serial = index + 1;
        racer.checkpointsPassed = 1;
        racer.PlaceOnGrid(start, QV7_PhysicsGroup::kGridOffsets[index], yaw);
        Arm(racer, index++);
    }
    race.driving.racers = &group.racers;
    race.driving.waypoints = &path;
    group.drive = [&race](QV7_Buggy& racer)
    {
        Aim(racer);
        ComputerControllerOf(racer)->DriveFrame(11.0f, race.driving);
        racer.Weapons().fireRequest = race.fighting ? 1 : 0;
    };
}

// One step and the effects' tick after it. The contacts of a step go to the
// world of the group the step is on.
double StepSeconds(CombatRace& race)
{
    g_physicsGroup = &race.group;
    const double at = ThreadSeconds();
    race.group.timeAccumulator = 0;
    race.group.StepFrame(11.0f);
    race.effects.Update(11.0f);
    return ThreadSeconds() - at;
}

int InFlight(const CombatRace& race)
{
    int count = 0;
    for (QV7_Buggy* racer : race.group.racers)
        count += QV7_BuggyWeapons::Of(*racer)->projectiles.count;
    return count;
}

void BM_CombatFrameAgainstQuietFrame(benchmark::State& state)
{
    const demo::DemoIsland island = demo::BuildDemoIsland(1);
    QV7_Landscape land;
    if (!landscapetest::LoadMap(land, island.map))
    {
        state.SkipWithError("the island's map did not load");
        return;
    }
    g_landscape = &land;
    QV7_WaypointList path;
    BinaryReader file(BuildWaypointFile(demo::DemoWaypoints(1, demo::DemoIslandHeightfield(1))).Bytes());
    path.Read(file, "Map1.wap");

    auto fight = std::make_unique<CombatRace>();
    auto quiet = std::make_unique<CombatRace>();
    fight->fighting = true;
    BuildRace(*fight, land, path);
    BuildRace(*quiet, land, path);
    // Under way (and the one fighting) before the timing starts.
    for (int f = 0; f < 400; ++f)
    {
        StepSeconds(*fight);
        StepSeconds(*quiet);
    }
    double fightSeconds = 0, quietSeconds = 0;
    int inFlight = 0, quietInFlight = 0;
    for (auto _ : state)
    {
        fightSeconds += StepSeconds(*fight);
        quietSeconds += StepSeconds(*quiet);
        inFlight += InFlight(*fight);
        quietInFlight += InFlight(*quiet);
    }
    const double n = double(state.iterations());
    state.counters["fight_us"] = 1e6 * fightSeconds / n;
    state.counters["quiet_us"] = 1e6 * quietSeconds / n;
    state.counters["fight_per_quiet"] = fightSeconds / quietSeconds;
    state.counters["projectiles"] = double(inFlight) / n;
    state.counters["quiet_projectiles"] = double(quietInFlight) / n;
    state.counters["effects"] = double(fight->effects.m_Instances.Count());
    state.counters["quiet_effects"] = double(quiet->effects.m_Instances.Count());
    g_physicsGroup = nullptr;
    quiet.reset();
    fight.reset();
    g_landscape = nullptr;
}
BENCHMARK(BM_CombatFrameAgainstQuietFrame)->Unit(benchmark::kMicrosecond)->Iterations(1000);
} // namespace
