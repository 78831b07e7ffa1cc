// The physics group's world: its parameters, the landscape geom, two races
// in one process, teardown with racer joints, the start grid, and a ball
// dropped on the island settling on the ground.
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/NearCallback.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/QV7_Profiles.h"
#include "tests/race/physics/LiveEffectsTestSupport.h"
#include "tests/race/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <typeinfo>
#include <vector>

namespace
{
using physicstest::Log;
using physicstest::RacerBody;

// Collects every message ODE reports through the handler installed in SetUp, so a test can require
// that a run produced none.
std::vector<std::string> g_odeMessages;
void RecordOdeMessage(int, const char* format, va_list args)
{
    char text[256];
    // The formatted text is cut to 255 characters plus the terminator, which is enough to show
    // what went wrong.
    std::vsnprintf(text, sizeof(text), format, args);
    g_odeMessages.emplace_back(text);
}

// Each test starts with an empty log, echoes the logger into the capture, and sends ODE messages
// to g_odeMessages.
class PhysicsGroupTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Log().clear();
        QV7_Logger::SetConsoleEcho(&physicstest::Capture);
        g_odeMessages.clear();
        dSetMessageHandler(&RecordOdeMessage);
    }
    // Both hooks are detached in TearDown, so later tests never write into this fixture's globals.
    void TearDown() override
    {
        dSetMessageHandler(nullptr);
        QV7_Logger::SetConsoleEcho(nullptr);
    }
};

// A sphere under the landscape geom at (10, 0.2, 10) of a fresh world: the
// landscape class must still collide.
int LandscapeContacts(QV7_PhysicsGroup& group)
{
    // The sphere belongs to no space, so only the direct dCollide below can touch it and nothing
    // else in the world sees it.
    dGeomID sphere = dCreateSphere(nullptr, 0.5);
    dGeomSetPosition(sphere, 10, 0.2, 10);
    dContactGeom contact{};
    // At most one contact is asked for, so the result is 0 when the landscape misses the sphere
    // and 1 when it hits.
    const int contacts = dCollide(sphere, group.geoms.front(), 1, &contact, sizeof(contact));
    dGeomDestroy(sphere);
    return contacts;
}

TEST_F(PhysicsGroupTest, WorldParametersAndTheLandscapeGeom)
{
    QV7_PhysicsGroup group;
    // Constructing the group is enough to make it the global g_physicsGroup, even before a world
    // exists.
    EXPECT_EQ(g_physicsGroup, &group);
    // The argument is the racer count: 0 here leaves racers.count at 0, while 3 in the quick-race
    // test gives three racers.
    group.CreateWorld(0);
    dVector3 gravity;
    dWorldGetGravity(group.world, gravity);
    EXPECT_EQ(gravity[0], 0.0);
    EXPECT_EQ(gravity[1], -0.5);
    EXPECT_EQ(gravity[2], 0.0);
    EXPECT_DOUBLE_EQ(dWorldGetCFM(group.world), 0.0001);
    EXPECT_DOUBLE_EQ(dWorldGetERP(group.world), 0.7);
    EXPECT_EQ(dWorldGetQuickStepNumIterations(group.world), 40);
    EXPECT_EQ(dSpaceGetClass(group.space), dQuadTreeSpaceClass);
    ASSERT_EQ(group.geoms.size(), 1u);
    EXPECT_EQ(dGeomGetClass(group.geoms[0]), g_landscapeGeomClass);
    // A user geom class must be numbered at or above dFirstUserClass.
    EXPECT_GE(g_landscapeGeomClass, int(dFirstUserClass));
    EXPECT_TRUE(dSpaceQuery(group.space, group.geoms[0]));
    // The landscape geom is static: no body is attached, so it never moves in a step.
    EXPECT_EQ(dGeomGetBody(group.geoms[0]), nullptr);
    EXPECT_EQ(LandscapeContacts(group), 1);
    EXPECT_EQ(group.racers.count, 0);
}

TEST_F(PhysicsGroupTest, RacesOneAfterAnotherShareOneLandscapeClass)
{
    // Set from race 0, and every later race must report the same class, which shows the landscape
    // class is registered only once per process.
    int firstClass = -1;
    for (int race = 0; race < 6; ++race)
    {
        SCOPED_TRACE(race);
        // A load that fails before the world exists gives nothing back to ODE.
        {
            // The inner scope destroys a group whose world was never created, and the global must
            // be null again afterwards.
            QV7_PhysicsGroup unbuilt;
        }
        EXPECT_EQ(g_physicsGroup, nullptr);
        QV7_PhysicsGroup group;
        group.CreateWorld(1);
        if (race == 0)
            firstClass = g_landscapeGeomClass;
        EXPECT_EQ(g_landscapeGeomClass, firstClass);
        EXPECT_EQ(LandscapeContacts(group), 1);
        // Two racer bodies joined in the racer's own group, as construction leaves them.
        QV7_Buggy& racer = *group.racers.items[0];
        // Built to match what racer construction leaves behind: a joint group owned by the racer,
        // bodies and geoms listed both on the group and on the racer, and a hinge listed in both
        // joint lists.
        racer.jointGroup = dJointGroupCreate(0);
        for (int b = 0; b < 2; ++b)
        {
            group.bodies.push_back(dBodyCreate(group.world));
            racer.bodies.push_back(group.bodies.back());
            // The transform sits in the group's space while the sphere it wraps is created with no
            // space, as a geom transform needs; both are listed in group.geoms.
            dGeomID transform = CreateGeomTransform(group.space);
            dGeomID sphere = dCreateSphere(nullptr, 0.1);
            GeomTransformSetGeom(transform, sphere);
            dGeomSetBody(transform, group.bodies.back());
            group.geoms.push_back(transform);
            group.geoms.push_back(sphere);
        }
        // The hinge lives in the racer's joint group yet also appears in group.joints and
        // racer.joints, so teardown has to cope with every one of these references.
        dJointID hinge = dJointCreateHinge2(group.world, racer.jointGroup);
        dJointAttach(hinge, racer.bodies[0], racer.bodies[1]);
        group.joints.push_back(hinge);
        racer.joints.push_back(hinge);
    }
    EXPECT_EQ(g_physicsGroup, nullptr);
    // Six builds and teardowns must leave ODE silent and leave no buggy alive.
    EXPECT_TRUE(g_odeMessages.empty()) << g_odeMessages.front();
    EXPECT_EQ(g_buggyCount, 0);
}

TEST_F(PhysicsGroupTest, QuickRaceOpponentFromOneRandomNumber)
{
    // Each row is {random number, second argument, expected index}. Neighbours such as 6553→1 and
    // 6554→2 pin a boundary, and negative inputs are covered too.
    const int cases[][3] = {{0, 1, 1},    {32767, 1, 5}, {16384, 1, 3}, {6554, 1, 2},
                            {6553, 1, 1}, {-5000, 1, 1}, {-10000, 1, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(QV7_PhysicsGroup::QuickRaceOpponentIndex(c[0], c[1]), c[2]) << c[0];

    QV7_PhysicsGroup group;
    group.raceMode = QV7_PhysicsGroup::kRaceModeQuickRace;
    group.CreateWorld(3);
    ASSERT_EQ(group.racers.count, 3);
    // Racer 0 and racer 2 keep their own slots; only racer 1 takes an opponent index, drawn in the
    // range 1 to 5.
    EXPECT_EQ(group.racers.items[0]->indexInGroup, 0);
    EXPECT_GE(group.racers.items[1]->indexInGroup, 1);
    EXPECT_LE(group.racers.items[1]->indexInGroup, 5);
    EXPECT_EQ(group.racers.items[2]->indexInGroup, 2);
    EXPECT_EQ(group.racers.items[2]->ownerGroup, &group);
}

// Racer construction stand-in: one body whose sphere sits 1000 model units
// ahead along x, so the body's centre turns with the racer.
void BuildOneBody(QV7_PhysicsGroup& group, QV7_Buggy& buggy, int index)
{
    // Beyond the single body, the racer is given maxima plus deliberately dirty race state (lap 3,
    // 7 checkpoints, times 9000, ammo 1), so the start-grid tests can see each value put back.
    buggy.physicsDefinition = new BuggyPhysicsDefinition();
    PhysicsBodyDef* body = buggy.physicsDefinition->bodies.Add();
    CollisionSphereDef* sphere = buggy.physicsDefinition->spheres.Add();
    sphere->centre[0] = 1000.0f;
    PrimitiveRef* ref = body->primitives.Add();
    ref->record = sphere;
    ref->kind = PRIMITIVE_SPHERE;
    body->owner = &buggy;
    dBodyID odeBody = dBodyCreate(group.world);
    // Non-zero velocities, so that placement zeroing them shows up in the checks on linear and
    // angular velocity.
    dBodySetLinearVel(odeBody, 1, 2, 3);
    dBodySetAngularVel(odeBody, 1, 2, 3);
    group.bodies.push_back(odeBody);
    buggy.bodies.push_back(odeBody);
    if (index == 0)
    {
        buggy.controllerKind = QV7_Buggy::CONTROLLER_PLAYER;
        buggy.driver = new QV7_PlayerController();
    }
    else
    {
        buggy.controllerKind = QV7_Buggy::CONTROLLER_COMPUTER;
        buggy.driver = new QV7_AIController();
    }
    // The driver is created first; index 0 gets a player and every other index a computer, and the
    // maxima are set through the common controller interface.
    QV7_DriveController* driver = buggy.Controller();
    driver->healthMax = 130;
    driver->turboMax = 4000;
    driver->energyMax = 40;
    driver->respawnRequested = 1;
    for (int k = 0; k < 4; ++k)
    {
        // Start ammo 10, 20, 30, 40 while current ammo is 1; a restart is expected to refill ammo
        // and ammoFullScale to these start values.
        buggy.ammoStart[k] = 10 * (k + 1);
        buggy.ammo[k] = 1;
    }
    buggy.lapCounter = 3;
    buggy.checkpointsPassed = 7;
    buggy.bestLap = buggy.totalTime = 9000;
    buggy.wrongCheckpoint = 1;
    buggy.justPlaced = buggy.placementHold = 0;
}

// A marker address that the tests only compare by identity and never dereference.
CheckpointRecord* const kStartCheckpoint = reinterpret_cast<CheckpointRecord*>(0x1000);

class StartGridTest : public PhysicsGroupTest
{
  protected:
    void SetUp() override { PhysicsGroupTest::SetUp(); }
    // A group of one-body racers placed by the test's start pose.
    void Prepare(QV7_PhysicsGroup& group) const
    {
        // Every group in these tests builds one-body racers and takes its start pose from the
        // fixture's startPose.
        group.buildRacer = &BuildOneBody;
        group.findStartPose = startPose;
    }
    // The default pose finder reports failure, which is the case where no start checkpoint exists.
    bool (*startPose)(StartGridPose*) = [](StartGridPose*) { return false; };
    static const dReal* BodyAt(const QV7_Buggy& racer) { return dBodyGetPosition(racer.bodies[0]); }
};

TEST_F(StartGridTest, SlotsTurnWithTheStartPose)
{
    for (bool turned : {false, true})
    {
        // Yaw -pi/2 leaves slot offsets along the model axes, and yaw 0 turns them a quarter turn.
        SCOPED_TRACE(turned ? "yaw 0: a quarter turn" : "yaw -pi/2: model axes");
        bool (*quarterTurn)(StartGridPose*) = [](StartGridPose* pose)
        {
            *pose = {kStartCheckpoint, D3DXVECTOR3(1000, 200, 2000), 0.0f};
            return true;
        };
        bool (*unturned)(StartGridPose*) = [](StartGridPose* pose)
        {
            *pose = {kStartCheckpoint, D3DXVECTOR3(1000, 200, 2000), -1.5707964f};
            return true;
        };
        startPose = turned ? quarterTurn : unturned;
        QV7_PhysicsGroup group;
        Prepare(group);
        // Seven racers for six grid slots, so the last racer must stay where it was.
        group.CreateWorld(7);
        group.PlaceOnStartGrid();
        for (int i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(i);
            const QV7_Buggy& racer = *group.racers.items[i];
            const D3DXVECTOR3& slot = QV7_PhysicsGroup::kGridOffsets[i];
            // A quarter turn takes the slot's x onto -z and its z onto x.
            const D3DXVECTOR3 offset = turned ? D3DXVECTOR3(slot.z, slot.y, -slot.x) : slot;
            EXPECT_NEAR(racer.position.x, 1000 + offset.x, 1e-3);
            EXPECT_NEAR(racer.position.y, 200 + offset.y, 1e-3);
            EXPECT_NEAR(racer.position.z, 2000 + offset.z, 1e-3);
            const dReal* at = BodyAt(racer);
            const D3DXVECTOR3 ahead = turned ? D3DXVECTOR3(0, 0, -0.9f) : D3DXVECTOR3(0.9f, 0, 0);
            // Body positions use 0.005 of model units plus the sphere's 0.9 offset along the
            // heading. A racer at x 1000 with zero offset would have its body at x 5.9 unturned.
            EXPECT_NEAR(at[0], racer.position.x * 0.005 + ahead.x, 1e-5);
            EXPECT_NEAR(at[1], racer.position.y * 0.005, 1e-5);
            EXPECT_NEAR(at[2], racer.position.z * 0.005 + ahead.z, 1e-5);
            EXPECT_EQ(dBodyGetLinearVel(racer.bodies[0])[0], 0.0);
            EXPECT_EQ(dBodyGetAngularVel(racer.bodies[0])[1], 0.0);
            EXPECT_EQ(racer.currentCheckpoint, kStartCheckpoint);
            EXPECT_EQ(racer.justPlaced, 1);
            EXPECT_EQ(racer.placementHold, 1);
        }
        // The seventh racer has no slot.
        const QV7_Buggy& seventh = *group.racers.items[6];
        // The racer past the sixth slot keeps its origin and null checkpoint, and is not marked as
        // just placed.
        EXPECT_EQ(seventh.position, D3DXVECTOR3(0, 0, 0));
        EXPECT_EQ(seventh.currentCheckpoint, nullptr);
        EXPECT_EQ(BodyAt(seventh)[0], 0.0);
        EXPECT_EQ(seventh.justPlaced, 0);
    }
}

TEST_F(StartGridTest, ARestartRestoresEveryRacersRaceState)
{
    startPose = [](StartGridPose* pose)
    {
        *pose = {kStartCheckpoint, D3DXVECTOR3(0, 0, 0), 0.0f};
        return true;
    };
    // Every counter word starts at 7. With two racers, only words 0 and 1 should be cleared by the
    // restart.
    QV7_Profiles profiles; // the collected-currency counters live here
    std::fill(std::begin(profiles.words), std::end(profiles.words), 7);
    effectstest::LiveEffects live;
    QV7_PhysicsGroup group;
    Prepare(group);
    group.CreateWorld(2);
    for (int i = 0; i < 2; ++i)
        group.racers.items[i]->Weapons().fireRequest = 1;
    // The live effects are handed to the group before any are spawned, so the restart can find the
    // racers' own effects.
    live.HandTo(group);
    PlayerControllerOf(*group.racers.items[0])->drownedNotice = 1;
    PlayerControllerOf(*group.racers.items[0])->lowPowerNotice = 1;
    // Each racer has a spark riding on it and its turbo flame going; one
    // spark belongs to nobody.
    EffectInstance* flames[2];
    for (int i = 0; i < 2; ++i)
    {
        // Each racer gets a spark it owns plus a turbo flame in its per-racer slot, while the
        // spark created afterwards is owned by no one.
        live.list.CreateInstance(live.list.m_WeaponEffects.entries[1], 1)->m_Owner = group.racers.items[i];
        flames[i] = live.list.m_RacerEffectsB[i][0] = live.Slot("Turbo");
    }
    live.list.CreateInstance(live.list.m_WeaponEffects.entries[1], 1);
    group.PlaceOnStartGrid();
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const QV7_Buggy& racer = *group.racers.items[i];
        EXPECT_EQ(racer.lapCounter, 1);
        EXPECT_EQ(racer.checkpointsPassed, 0);
        EXPECT_EQ(racer.bestLap, 0.0f);
        EXPECT_EQ(racer.totalTime, 0.0f);
        EXPECT_EQ(racer.wrongCheckpoint, 0);
        const QV7_DriveController& driver = *racer.Controller();
        // Health, turbo and energy return to the maxima of 130, 4000 and 40 that BuildOneBody set.
        EXPECT_EQ(driver.health, 130.0f);
        EXPECT_EQ(driver.turbo, 4000.0f);
        EXPECT_EQ(driver.energy, 40.0f);
        EXPECT_EQ(driver.respawnRequested, 0);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(racer.ammo[k], 10 * (k + 1));
            EXPECT_EQ(racer.ammoFullScale[k], 10 * (k + 1));
        }
    }
    EXPECT_EQ(PlayerControllerOf(*group.racers.items[0])->drownedNotice, 0);
    // The restart clears drownedNotice but leaves lowPowerNotice set.
    EXPECT_EQ(PlayerControllerOf(*group.racers.items[0])->lowPowerNotice, 1); // not a grid word
    EXPECT_EQ(live.Count("Sparks"), 1) << "only the racers' own effects go";
    EXPECT_EQ(live.Newest("Sparks")->m_Owner, nullptr);
    for (EffectInstance* flame : flames)
        EXPECT_EQ(flame->m_Active, 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(group.racers.items[i]->Weapons().fireRequest, 0) << i; // weapons reset
    EXPECT_EQ(profiles.words[0], 0);
    EXPECT_EQ(profiles.words[1], 0);
    EXPECT_EQ(profiles.words[2], 7); // only the racers' own counters
}

// Weapons that count the steps the race asks of them.
class CountingWeapons : public RacerWeapons
{
  public:
    // Counts each call to Update, showing how many weapon steps one frame ran.
    void Update() override { ++steps; }
    int steps = 0;
};

TEST_F(StartGridTest, EveryNewRacerIsArmedByTheGroupsMakerBeforeItIsBuilt)
{
    QV7_PhysicsGroup group;
    Prepare(group);
    std::vector<const RacerWeapons*> armedWhenBuilt;
    // The build hook records the weapons object it finds, which shows whether armRacer ran before
    // the racer was built.
    group.buildRacer = [&armedWhenBuilt](QV7_PhysicsGroup& owner, QV7_Buggy& racer, int index)
    {
        armedWhenBuilt.push_back(&racer.Weapons());
        BuildOneBody(owner, racer, index);
    };
    group.armRacer = [] { return std::make_unique<CountingWeapons>(); };
    group.CreateWorld(2);
    // A frame of 2.5 step lengths is expected to give exactly two weapon updates, so the half step
    // runs no update in this frame.
    group.StepFrame(2.5f * QV7_PhysicsGroup::kStepMs);
    ASSERT_EQ(armedWhenBuilt.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        QV7_Buggy& racer = *group.racers.items[i];
        const auto* weapons = dynamic_cast<const CountingWeapons*>(&racer.Weapons());
        ASSERT_NE(weapons, nullptr);
        // The weapons seen during the build are the same object the racer keeps, and their owner
        // is already set to the racer.
        EXPECT_EQ(armedWhenBuilt[size_t(i)], weapons);
        EXPECT_EQ(weapons->owner, &racer);
        EXPECT_EQ(weapons->steps, 2);
    }
}

TEST_F(StartGridTest, WithoutAMakerTheRacersKeepPlainWeaponsThatStillReset)
{
    QV7_PhysicsGroup group;
    Prepare(group);
    group.CreateWorld(1);
    QV7_Buggy& racer = *group.racers.items[0];
    RacerWeapons& weapons = racer.Weapons();
    // With no armRacer maker, racers get the plain RacerWeapons type exactly.
    EXPECT_EQ(typeid(weapons), typeid(RacerWeapons));
    EXPECT_EQ(weapons.owner, &racer);
    weapons.shieldOpen = 120.0f;
    weapons.muzzleA = weapons.muzzleB = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    // A plain step leaves shieldOpen alone; only Reset clears it, along with muzzleA, while
    // muzzleB survives Reset.
    group.StepFrame(QV7_PhysicsGroup::kStepMs); // nothing to shoot or sound
    EXPECT_EQ(weapons.shieldOpen, 120.0f);
    weapons.Reset();
    EXPECT_EQ(weapons.shieldOpen, 0.0f);
    EXPECT_EQ(weapons.muzzleA, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(weapons.muzzleB, D3DXVECTOR3(1.0f, 2.0f, 3.0f)); // kept across races
    EXPECT_EQ(weapons.owner, &racer);
}

TEST_F(StartGridTest, WithoutAStartCheckpointTheRacersStayPut)
{
    QV7_PhysicsGroup group;
    Prepare(group);
    group.CreateWorld(1);
    // The default pose finder fails, so an error is logged and no racer moves. The lap counter
    // still drops from 3 to 1, showing race state is reset even without placement.
    group.PlaceOnStartGrid();
    const QV7_Buggy& racer = *group.racers.items[0];
    EXPECT_EQ(racer.position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(racer.currentCheckpoint, nullptr);
    EXPECT_EQ(racer.lapCounter, 1);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back(), "ERROR: Physics: No start checkpoint, the racers are not placed");
}

// A height callback that ignores its cell coordinates, giving a flat island.
float Island(int, int)
{
    return 100.0f; // 0.5 ODE units
}

TEST_F(PhysicsGroupTest, ABallDroppedOnTheIslandComesToRestOnTheGround)
{
    // Declared before the group, so the landscape is destroyed after the group.
    std::unique_ptr<QV7_Landscape> land = physicstest::MakeLandscape(&Island);
    QV7_PhysicsGroup group;
    group.CreateWorld(1);
    QV7_Buggy& racer = *group.racers.items[0];
    racer.placementHold = 0;
    RacerBody ball;
    // The ball's bottom starts at 1.9 and should settle on the surface at 0.5, a fall of 1.4.
    const dReal radius = 0.1, start[3] = {10, 2, 10}, ground = 0.5;
    ball.Make(group.world, group.space, &racer, 0, radius, start);
    dReal lowest = start[1], firstTouch = -1;
    bool rebounded = false;
    for (int step = 0; step < 600; ++step)
    {
        // Set before each collision pass, so a flag found cleared afterwards means the ball
        // touched the ground during that step.
        racer.noGroundContact = 1;
        dSpaceCollide(group.space, nullptr, &NearCallback);
        dWorldQuickStep(group.world, 0.05);
        // Contacts are emptied after each step so they do not pile up into the next one; 600 steps
        // of 0.05 cover 30 simulated seconds.
        dJointGroupEmpty(group.contactGroup);
        const dReal* at = dBodyGetPosition(ball.body);
        const dReal vy = dBodyGetLinearVel(ball.body)[1];
        // Stops at the first non-finite position and reports the step where it happened.
        ASSERT_TRUE(std::isfinite(at[0]) && std::isfinite(at[1]) && std::isfinite(at[2])) << step;
        lowest = std::min(lowest, at[1]);
        if (!racer.noGroundContact && firstTouch < 0)
            firstTouch = step;
        // Upward speed above 0.01 after the first touch counts as a rebound from the ground.
        if (firstTouch >= 0 && vy > 0.01)
            rebounded = true;
    }
    EXPECT_GE(firstTouch, 0);
    EXPECT_TRUE(rebounded) << "the ground pushed the ball back up";
    // The ball's lowest bottom must stay above 0.48, allowing the soft contact to give a little.
    EXPECT_GT(lowest - radius, ground - 0.02) << "sank into the ground"; // soft contacts give a little
    const dReal* at = dBodyGetPosition(ball.body);
    const dReal* velocity = dBodyGetLinearVel(ball.body);
    // At rest the bottom sits within 0.01 of the surface, while x and z are expected to stay at 10
    // since the island is flat.
    EXPECT_NEAR(at[1] - radius, ground, 0.01);
    EXPECT_NEAR(at[0], 10, 1e-6);
    EXPECT_NEAR(at[2], 10, 1e-6);
    EXPECT_LT(std::fabs(velocity[1]), 1e-3);
    // The ball is destroyed while the group's world and space still exist.
    ball.Destroy();
}
} // namespace
