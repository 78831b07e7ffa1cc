// The near callback: which pairs may touch, the surface a racer's wheel gets
// from its driver, the contact state left for the physics step, and two
// racers running into each other.
#include "media/QV7_Input.h"
#include "media/QV7_Joysticks.h"
#include "media/QV7_SoundSystem.h"
#include "platform/input/null/NullInput.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/NearCallback.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "shell/QV7_Globals.h"
#include "tests/race/physics/LiveEffectsTestSupport.h"
#include "tests/race/physics/PhysicsTestSupport.h"
#include "tests/tools/DemoDataFolder.h"
#include "tools/demo/DemoData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
using physicstest::RacerBody;

// One row of the contact-surface table: the driver's kind and inputs, the wheel's role, what the
// wheel hit, and the slip, friction-direction flag and soft CFM the choice must give. Rows that
// leave out the last field run at 1.0, above the 0.2 walking pace.
struct SurfaceCase
{
    const char* what;
    int kind; // 0 player, 1 computer, 2 neither
    int hold;
    int slipMode;
    float slipSpeed, steer;
    D3DXVECTOR3 nose;
    int steered, driven;
    bool landscape, box;
    double slip;
    bool fdir;
    double softCfm; // 0: no soft CFM
    float groundSpeed = 1.0f; // the buggy runs, above walking pace
};

TEST(ContactSurfaceTest, SlipAndSoftnessTable)
{
    // The nose (3, 5, 4) is flattened to (3, 0, 4) and normalised to (0.6, 0, 0.8), which the
    // friction-direction check expects. The zero vector gives no friction direction at all.
    const D3DXVECTOR3 nose(3, 5, 4), none(0, 0, 0);
    // Fields in order: what, kind, hold, slip mode, slip speed, steer, nose, steered, driven,
    // landscape, box, slip, fdir, soft CFM, ground speed. A steer of 0.02 either way turns the
    // soft CFM from 0.002 to 0.0005, but -0.005 does not. A drive command of -40 gives the same
    // slip as +40. Half walking pace halves the driven wheel's 0.0008.
    const SurfaceCase cases[] = {
        {"placement hold", 0, 1, 0, 40, 1, nose, 1, 1, true, false, 0, false, 0.0005},
        {"placement hold, plain wheel", 1, 1, 0, 40, 1, nose, 0, 0, true, false, 0, false, 0.002},
        {"player, plain wheel", 0, 0, 0, 40, 0, nose, 0, 0, true, false, 0.00003, false, 0.002},
        {"reversing spins backwards", 0, 0, 0, -40, 0, nose, 0, 0, true, false, 0.00003, false, 0.002},
        {"player, steered wheel", 0, 0, 0, 40, 0, nose, 1, 0, true, false, 0.00104, false, 0.0005},
        {"computer, steered wheel", 1, 0, 0, 40, 0, nose, 1, 0, true, false, 0.00054, false, 0.0005},
        {"player, driven wheel", 0, 0, 0, 40, 0, nose, 0, 1, true, false, 0.0008, true, 0.002},
        {"player, driven, no nose yet", 0, 0, 0, 40, 0, none, 0, 1, true, false, 0.0008, false, 0.002},
        {"computer, driven wheel", 1, 0, 0, 40, 0, nose, 0, 1, true, false, 0.0001, false, 0.002},
        {"hand-brake, fast spin", 0, 0, 1, 3, 0, nose, 0, 1, true, false, 0.02, false, 0.002},
        {"hand-brake, slow spin", 1, 0, 1, 1.5f, 0, nose, 1, 0, true, false, 0.005, false, 0.0005},
        {"hand-brake, nearly still", 0, 0, 1, 0.5f, 0, nose, 0, 0, true, false, 0.5 / 40 * 0.00003, false,
         0.002},
        {"unknown mode keeps the default", 0, 0, 2, 40, 0, nose, 0, 0, true, false, 0.09, false, 0.002},
        {"steering softens the ground", 0, 0, 0, 0, 0.02f, nose, 0, 0, true, false, 0, false, 0.0005},
        {"a slight steer does not", 0, 0, 0, 0, -0.005f, nose, 0, 0, true, false, 0, false, 0.002},
        {"steering left", 1, 0, 0, 0, -0.02f, nose, 0, 0, true, false, 0, false, 0.0005},
        {"a box off the ground", 0, 0, 0, 0, 0, nose, 0, 0, false, true, 0, false, 0.0005},
        {"an object, no box", 0, 0, 0, 0, 0, nose, 0, 0, false, false, 0, false, 0},
        {"no driver kind", 2, 0, 0, 0, 0, nose, 1, 0, true, false, 0.00004, false, 0.0005},
        // Below walking pace (0.2) the slip fades out: a standing buggy stands.
        {"standing, driven wheel", 0, 0, 0, 0, 0, nose, 0, 1, true, false, 0.0, true, 0.002, 0.0f},
        {"standing, steered wheel", 1, 0, 0, 0, 0, nose, 1, 0, true, false, 0.0, false, 0.0005, 0.0f},
        {"half walking pace", 0, 0, 0, 4, 0, nose, 0, 1, true, false, 0.0004, true, 0.002, 0.1f},
        {"hand-brake, standing", 0, 0, 1, 0.5f, 0, nose, 1, 0, true, false, 0.0, false, 0.0005, 0.0f},
        {"hand-brake spin does not fade", 0, 0, 1, 3, 0, nose, 0, 1, true, false, 0.02, false, 0.002, 0.0f},
    };
    for (const SurfaceCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case builds a fresh racer and both controllers, so no state carries over between
        // rows.
        QV7_Buggy racer;
        QV7_PlayerController player;
        QV7_AIController computer;
        racer.controllerKind = c.kind;
        // Either seat answers the contact alike; a racer of no kind has the computer's.
        racer.driver =
            c.kind == QV7_Buggy::CONTROLLER_PLAYER ? static_cast<QV7_DriveController*>(&player) : &computer;
        racer.placementHold = c.hold;
        // Both controllers get the row's inputs, so whichever one the racer's driver points at
        // reads the same values.
        for (QV7_DriveController* driver :
             {static_cast<QV7_DriveController*>(&player), static_cast<QV7_DriveController*>(&computer)})
        {
            driver->handBrakeOn = c.slipMode;
            driver->driveCommand = c.slipSpeed;
            driver->steerAngle = c.steer;
            driver->forwardAxis = c.nose;
            driver->groundSpeed = c.groundSpeed;
        }
        PhysicsBodyDef wheel;
        wheel.owner = &racer;
        wheel.steeredWheel = c.steered;
        wheel.drivenWheel = c.driven;
        // The second argument says the other geom is the landscape; the third says it is a box.
        const ContactSurfaceChoice choice = ChooseContactSurface(&wheel, c.landscape, c.box);
        // After the choice is made, the racer no longer points at the local controller.
        racer.driver = nullptr;
        EXPECT_NEAR(choice.slip, c.slip, 1e-12);
        // Every choice carries both slip bits and the first friction approximation. The fdir1 and
        // soft CFM bits are added only when the row expects them, so any extra bit fails the
        // equality check.
        int mode = dContactSlip1 | dContactSlip2 | dContactApprox1;
        if (c.fdir)
            mode |= dContactFDir1;
        if (c.softCfm > 0)
            mode |= dContactSoftCFM;
        EXPECT_EQ(choice.mode, mode);
        EXPECT_NEAR(choice.softCfm, c.softCfm, 1e-12);
        if (c.fdir)
        {
            EXPECT_NEAR(choice.fdir1[0], 0.6, 1e-6);
            EXPECT_EQ(choice.fdir1[1], 0.0);
            EXPECT_NEAR(choice.fdir1[2], 0.8, 1e-6);
        }
    }
}

// A null body and a body with no owner both fall back to the default. Its slip of 0.09 matches the
// table's "unknown mode" row.
TEST(ContactSurfaceTest, WithoutARacerBodyTheDefaultSurfaceStands)
{
    const ContactSurfaceChoice choice = ChooseContactSurface(nullptr, true, true);
    EXPECT_EQ(choice.mode, 0x7300); // ODE 0.16's slip and approximation bits
    EXPECT_DOUBLE_EQ(choice.slip, 0.09);
    PhysicsBodyDef ownerless;
    EXPECT_EQ(ChooseContactSurface(&ownerless, true, false).mode, 0x7300);
}

// A racer hit's effects show in the group's live list.
class NearCallbackTest : public ::testing::Test
{
  protected:
    // Both physics timers start at zero so the hit tests can read the cool-downs that a hit
    // starts. Racer 0 becomes the player and racer 1 the computer. Each has placement hold cleared
    // and health at 100, so a hit shows as lost health.
    void SetUp() override
    {
        g_physicsTimeA = g_physicsTimeB = 0;
        group.CreateWorld(2);
        // The live list is handed over before any contact, so a hit's effects land where the tests
        // count them.
        live.HandTo(group);
        player = group.racers.items[0];
        computer = group.racers.items[1];
        player->controllerKind = QV7_Buggy::CONTROLLER_PLAYER;
        player->driver = new QV7_PlayerController();
        computer->controllerKind = QV7_Buggy::CONTROLLER_COMPUTER;
        computer->driver = new QV7_AIController();
        for (QV7_Buggy* racer : {player, computer})
        {
            racer->placementHold = 0;
            racer->Controller()->health = 100;
        }
    }
    // Only the bodies and static geoms the test made are destroyed here. The group and the live
    // list are torn down later, as members.
    void TearDown() override
    {
        for (RacerBody* body : made)
        {
            body->Destroy();
            delete body;
        }
        for (dGeomID geom : statics)
            dGeomDestroy(geom);
    }
    // Bodies live on the heap behind pointers, so the returned reference stays valid after later
    // pushes. The role picks the part of the racer, for example 1 for a front wheel, 3 for a rear
    // wheel and 9 for a chassis-like body.
    RacerBody& Body(QV7_Buggy* owner, int role, dReal x, dReal y, dReal z, dReal radius = 0.5)
    {
        made.push_back(new RacerBody());
        const dReal at[3] = {x, y, z};
        made.back()->Make(group.world, group.space, owner, role, radius, at);
        return *made.back();
    }
    // Places the geom and records it so TearDown destroys it.
    dGeomID Static(dGeomID geom, dReal x, dReal y, dReal z)
    {
        dGeomSetPosition(geom, x, y, z);
        statics.push_back(geom);
        return geom;
    }
    // Contact joints the last callback attached to body.
    static int Contacts(dBodyID body)
    {
        // Only contact joints are counted, so a ball joint attached by a test does not inflate the
        // result.
        int contacts = 0;
        for (int j = 0; j < dBodyGetNumJoints(body); ++j)
            contacts += dJointGetType(dBodyGetJoint(body, j)) == dJointTypeContact;
        return contacts;
    }
    // The landscape is taken to be the group's first geom.
    dGeomID Landscape() const { return group.geoms.front(); }

    effectstest::LiveEffects live;
    QV7_PhysicsGroup group;
    QV7_Buggy* player = nullptr;
    QV7_Buggy* computer = nullptr;
    std::vector<RacerBody*> made;
    std::vector<dGeomID> statics;
};

// Two racers meeting with what the player hears and feels as the game has
// them: the demo's sounds loaded and a force-feedback pad chosen in Options.
// The kicks are read from the pad's started effects, the crash sounds from
// the crash sound's plays.
class RacerHitTest : public NearCallbackTest
{
  protected:
    // The demo data folder is written once for the whole suite and removed after its last test.
    static void SetUpTestSuite()
    {
        data = demotest::WriteDemoDataFolder("racer-hit");
        ASSERT_FALSE(data.empty());
    }
    static void TearDownTestSuite() { demotest::RemoveFolder(data); }
    void SetUp() override
    {
        NearCallbackTest::SetUp();
        // The data directory is saved and pointed at the demo folder before the sound system loads
        // from it.
        savedData = g_dataDir;
        g_dataDir = data;
        // The null input back end must be chosen before QV7_Input is built. One rumble-capable pad
        // is added and selected, so impacts can start its effects.
        setenv("QV7_INPUT_BACKEND", "null", 1);
        input::null::Reset();
        pad = &input::null::State().AddJoystick("Rumble pad", true);
        input = std::make_unique<QV7_Input>();
        input->m_Joysticks->Select(0);
        sound = std::make_unique<QV7_SoundSystem>();
        ASSERT_TRUE(sound->InitDevice(nullptr));
        sound->LoadMapSounds(1); // the race's sound effects, as a race's load has them
        crash = sound->m_Slots[SOUND_CRASHB];
        ASSERT_NE(crash, nullptr);
    }
    // Teardown runs in reverse: sound, then input, then the null input state and the data
    // directory, and the base fixture last.
    void TearDown() override
    {
        sound.reset();
        input.reset();
        input::null::Reset();
        g_dataDir = savedData;
        NearCallbackTest::TearDown();
    }
    // The impacts' rumble (the pad's effect slot 5) started so far.
    int Kicks() const { return int(std::count(pad->startedEffects.begin(), pad->startedEffects.end(), 5)); }
    // With no crash slot the count is zero rather than a null dereference.
    int Sounds() const { return crash ? crash->m_OneShots.Count() : 0; }

    static std::string data;
    std::string savedData;
    input::null::NullJoystick* pad = nullptr;
    std::unique_ptr<QV7_Input> input;
    std::unique_ptr<QV7_SoundSystem> sound;
    SoundEntry* crash = nullptr;
};
// The suite's data folder path, shared by every test in the suite.
std::string RacerHitTest::data;

TEST_F(NearCallbackTest, ARacerNeverTouchesItselfNorWhatItIsJointedTo)
{
    // Two bodies of the same racer overlap. The callback makes no contact and leaves the racer
    // marked as touching nothing.
    RacerBody& a = Body(player, 0, 1, 1, 1);
    RacerBody& b = Body(player, 1, 1.2, 1, 1);
    NearCallback(nullptr, a.transform, b.transform);
    EXPECT_EQ(Contacts(a.body), 0);
    EXPECT_EQ(player->noContact, 1);

    RacerBody& c = Body(computer, 0, 1.2, 1, 1.2);
    // Bodies of different racers that are joined by a ball joint also get no contact. Once the
    // joint is gone, each body gets exactly one.
    dJointID ball = dJointCreateBall(group.world, nullptr);
    dJointAttach(ball, a.body, c.body);
    NearCallback(nullptr, a.transform, c.transform);
    EXPECT_EQ(Contacts(a.body), 0);
    dJointDestroy(ball);
    NearCallback(nullptr, a.transform, c.transform);
    EXPECT_EQ(Contacts(a.body), 1);
    EXPECT_EQ(Contacts(c.body), 1);
}

TEST_F(NearCallbackTest, AWheelOnTheGroundMarksGroundContactForItsPair)
{
    // A front wheel (role 1) on the landscape clears the front flag only. The rear flag stays 1
    // until a rear wheel touches.
    RacerBody& front = Body(player, 1, 1, 0.4, 1);
    NearCallback(nullptr, front.transform, Landscape());
    EXPECT_EQ(Contacts(front.body), 1);
    EXPECT_EQ(player->noContact, 0);
    EXPECT_EQ(player->noGroundContact, 0);
    EXPECT_EQ(player->groundContact, 1);
    EXPECT_EQ(player->noGroundFront, 0);
    EXPECT_EQ(player->noGroundRear, 1);
    // Racer geoms sit in transforms: the ground is no object.
    EXPECT_EQ(player->noObjectContact, 1);
    EXPECT_EQ(player->restingContact, 0);

    // The landscape is passed first here, to show that either argument order is handled.
    RacerBody& rear = Body(computer, 3, 5, 0.4, 5);
    NearCallback(nullptr, Landscape(), rear.transform);
    EXPECT_EQ(Contacts(rear.body), 1);
    EXPECT_EQ(computer->noGroundRear, 0);
    EXPECT_EQ(computer->noGroundFront, 1);
}

TEST_F(NearCallbackTest, PairsThatMayNotTouchTheGround)
{
    // A bare box of a racer body, a static sphere, a body without a definition.
    RacerBody& carrier = Body(player, 9, 1, 0.2, 1);
    // A box outside any space, attached straight to a racer body, is not wrapped in a transform,
    // so it counts as a bare box.
    dGeomID box = dCreateBox(nullptr, 1, 1, 1);
    statics.push_back(box);
    dGeomSetBody(box, carrier.body);
    NearCallback(nullptr, box, Landscape());
    // A static sphere with no body, and a body that has no definition, both make no contact with
    // the ground.
    dGeomID rock = Static(dCreateSphere(group.space, 0.5), 3, 0.2, 3);
    NearCallback(nullptr, Landscape(), rock);
    dBodyID stranger = dBodyCreate(group.world);
    dBodySetPosition(stranger, 5, 0.2, 5);
    dGeomID strangerSphere = Static(dCreateSphere(nullptr, 0.5), 5, 0.2, 5);
    dGeomSetBody(strangerSphere, stranger);
    NearCallback(nullptr, strangerSphere, Landscape());
    EXPECT_EQ(Contacts(carrier.body), 0);
    EXPECT_EQ(Contacts(stranger), 0);
    EXPECT_EQ(player->noContact, 1);
    // A flat cylinder never touches anything.
    dGeomID drum = Static(dCreateCylinder(nullptr, 0.5, 1), 1, 0.2, 1);
    NearCallback(nullptr, carrier.transform, drum);
    EXPECT_EQ(Contacts(carrier.body), 0);
    // The sphere is detached before its body is destroyed; the geom itself goes in TearDown.
    dGeomSetBody(strangerSphere, nullptr);
    dBodyDestroy(stranger);
}

TEST_F(NearCallbackTest, AFreeStandingObstacleIsAHitOnceUntilForgotten)
{
    // Both argument orders must give the same result.
    for (bool racerFirst : {true, false})
    {
        SCOPED_TRACE(racerFirst ? "racer first" : "obstacle first");
        QV7_Buggy fresh;
        fresh.placementHold = 0;
        RacerBody& wheel = Body(&fresh, 0, 10, 1.8, 10);
        dGeomID post = Static(dCreateCapsule(nullptr, 0.5, 2), 10, 1, 10); // under the wheel
        auto touch = [&]
        {
            if (racerFirst)
                NearCallback(nullptr, wheel.transform, post);
            else
                NearCallback(nullptr, post, wheel.transform);
        };
        touch();
        EXPECT_EQ(Contacts(wheel.body), 1);
        EXPECT_EQ(fresh.noObjectContact, 0);
        EXPECT_EQ(fresh.objectCollision, 1);
        EXPECT_EQ(fresh.lastCollisionGeom, post);
        // A fresh obstacle hit starts a 900 collision timer and records the geom and the point of
        // contact.
        EXPECT_EQ(fresh.lastCollisionTimer, 900.0f);
        EXPECT_EQ(fresh.cleanContact, 0);
        // Pushed up by what it stands on: resting, whichever geom ODE named first.
        EXPECT_EQ(fresh.restingContact, 1);
        EXPECT_NEAR(fresh.collisionPoint.x, 10.0f, 1e-4f);

        // The crash is reported: the same obstacle now counts as a clean contact.
        fresh.crashReported = 1;
        fresh.objectCollision = fresh.cleanContact = 0;
        fresh.lastCollisionTimer = 300.0f;
        touch();
        EXPECT_EQ(fresh.objectCollision, 0);
        EXPECT_EQ(fresh.cleanContact, 1);
        EXPECT_EQ(fresh.lastCollisionTimer, 300.0f);
        // The wheel and its contact joints are cleared so the second pass starts with no contacts.
        wheel.Destroy();
        dJointGroupEmpty(group.contactGroup);
    }
}

TEST_F(NearCallbackTest, TaggedSceneryIsAnObstacleAndUntaggedIsNot)
{
    RacerBody& wheel = Body(player, 0, 10, 0.9, 10);
    // A scenery geom's data points to an int32 tag: 0 is plain ground, which gives a clean
    // contact, and 1 is an obstacle.
    int32_t solid = 1, plain = 0;
    dGeomID wall = Static(dCreateBox(nullptr, 2, 1, 2), 10, 0, 10);
    dGeomSetData(wall, &plain);
    NearCallback(nullptr, wall, wheel.transform);
    EXPECT_EQ(Contacts(wheel.body), 1);
    EXPECT_EQ(player->objectCollision, 0);
    EXPECT_EQ(player->cleanContact, 1);
    EXPECT_EQ(player->restingContact, 1);
    // The contacts and the clean flag are cleared, so the second touch shows the tag alone
    // deciding the result.
    dJointGroupEmpty(group.contactGroup);
    player->cleanContact = 0;
    dGeomSetData(wall, &solid);
    NearCallback(nullptr, wheel.transform, wall);
    EXPECT_EQ(player->objectCollision, 1);
    EXPECT_EQ(player->lastCollisionGeom, wall);
    EXPECT_EQ(player->cleanContact, 0);
}

TEST_F(RacerHitTest, RacersRunningIntoEachOther)
{
    RacerBody& mine = Body(player, 9, 10, 2, 10);
    RacerBody& theirs = Body(computer, 9, 10.8, 2, 10);
    // A ground speed of 0.6 makes the touch count as a hit. At the default the racers are too
    // slow, as the last test shows.
    computer->Controller()->groundSpeed = 0.6f;
    NearCallback(nullptr, mine.transform, theirs.transform);
    EXPECT_EQ(Contacts(mine.body), 1);
    // A hit starts a 100 hit cool-down and a 450 sound cool-down.
    EXPECT_EQ(g_physicsTimeA, 100.0f);
    EXPECT_EQ(g_physicsTimeB, 450.0f);
    ASSERT_EQ(live.Count("Crash"), 1);
    // The crash effect sits at the midpoint of the two bodies, 10.4 physics units along x, which
    // is 2080 in render units at 200 per unit.
    EXPECT_EQ(live.Newest("Crash")->m_Scale, 0.2f);
    EXPECT_NEAR(live.Newest("Crash")->m_Position.x, 10.4f * 200.0f, 1.0f);
    EXPECT_EQ(Kicks(), 1);
    EXPECT_EQ(Sounds(), 1);
    // The first geom's racer is R1 and always loses 0.5; the computer as R2 too.
    EXPECT_FLOAT_EQ(player->Controller()->health, 99.5f);
    EXPECT_FLOAT_EQ(computer->Controller()->health, 99.5f);
    EXPECT_EQ(player->buggyHit, 1);
    EXPECT_EQ(computer->buggyHit, 1);

    // Within the cool-down nothing more happens; after it, the hit flag still holds.
    NearCallback(nullptr, theirs.transform, mine.transform);
    g_physicsTimeA = 0;
    NearCallback(nullptr, theirs.transform, mine.transform);
    EXPECT_EQ(live.Count("Crash"), 1);

    // Cleared hit flags, sound still cooling down: the player as R2 loses 0.1, no sound.
    player->buggyHit = computer->buggyHit = 0;
    NearCallback(nullptr, theirs.transform, mine.transform);
    EXPECT_EQ(live.Count("Crash"), 2);
    EXPECT_EQ(Sounds(), 1);
    EXPECT_FLOAT_EQ(player->Controller()->health, 99.4f);
    // The computer, now the first geom's racer, loses 0.5 again, reaching 99.0.
    EXPECT_FLOAT_EQ(computer->Controller()->health, 99.0f);
}

TEST_F(RacerHitTest, AShieldTakesTheHit)
{
    RacerBody& mine = Body(player, 9, 10, 2, 10);
    RacerBody& theirs = Body(computer, 9, 10.8, 2, 10);
    // The player is fast enough to hit. The computer's shield is open at 120, and its shield
    // effect sits in slot 1, the computer's index.
    player->Controller()->groundSpeed = 2.0f;
    computer->Weapons().shieldOpen = 120.0f;
    computer->position = D3DXVECTOR3(2160.0f, 400.0f, 2000.0f);
    EffectInstance* bubble = live.list.m_ShieldEffect[1] = live.Slot("Shield");
    NearCallback(nullptr, mine.transform, theirs.transform);
    // The hit rides on the shielded racer below its centre, sized by the
    // shield's strength, belongs to its shield and faces the contact point.
    ASSERT_EQ(live.Count("Shiel hit"), 1);
    const EffectInstance& hit = *live.Newest("Shiel hit");
    EXPECT_EQ(hit.m_Owner, computer);
    EXPECT_EQ(hit.m_OwnerPosition, &computer->position);
    EXPECT_EQ(hit.m_FollowOwner, 1);
    EXPECT_EQ(hit.m_Offset, D3DXVECTOR3(0.0f, -50.0f, 0.0f));
    // The hit's size is 120 × 0.008 = 0.96.
    EXPECT_FLOAT_EQ(hit.m_Scale, 120.0f * 0.008f);
    EXPECT_EQ(hit.m_Parent, bubble);
    ASSERT_EQ(hit.m_UseMatrix, 1);
    // Its turned z axis (third row) lies across the line to the contact.
    const D3DXVECTOR3 toContact = D3DXVECTOR3(10.4f * 200.0f, 2.0f * 200.0f, 10.0f * 200.0f) -
                                  (computer->position - D3DXVECTOR3(0.0f, 50.0f, 0.0f));
    const D3DXVECTOR3 zAxis(hit.m_Matrix._31, hit.m_Matrix._32, hit.m_Matrix._33);
    const D3DXVECTOR3 xAxis(hit.m_Matrix._11, hit.m_Matrix._12, hit.m_Matrix._13);
    EXPECT_NEAR(D3DXVec3Dot(&zAxis, &toContact), 0.0f, 1e-2f * D3DXVec3Length(&toContact));
    EXPECT_NEAR(std::fabs(D3DXVec3Dot(&xAxis, &toContact)) / D3DXVec3Length(&toContact), 0.96f, 0.01f);
    // The shield absorbs everything: no crash, sound, kick or lost health. The hit cool-down still
    // starts and the hit flag is still set.
    EXPECT_EQ(live.Count("Crash") + Sounds() + Kicks(), 0);
    EXPECT_FLOAT_EQ(player->Controller()->health, 100.0f);
    EXPECT_FLOAT_EQ(computer->Controller()->health, 100.0f);
    EXPECT_EQ(g_physicsTimeA, 100.0f);
    EXPECT_EQ(player->buggyHit, 1);
}

// Without the sound system (or its crash sound) the hit happens in silence
// and the sound's cool-down is not started.
TEST_F(NearCallbackTest, SlowRacersAreQuietAndAHitWithoutItsSoundKeepsNoCoolDown)
{
    RacerBody& mine = Body(player, 9, 10, 2, 10);
    RacerBody& theirs = Body(computer, 9, 10.8, 2, 10);
    // Before either racer's ground speed is set, the bodies touch but no hit registers and no
    // cool-down starts.
    NearCallback(nullptr, mine.transform, theirs.transform);
    EXPECT_EQ(Contacts(mine.body), 1);
    EXPECT_EQ(g_physicsTimeA, 0.0f);
    EXPECT_EQ(player->buggyHit, 0);
    // A ground speed of 1.0 on the computer is enough. The computer, as the second racer, loses
    // 0.5.
    computer->Controller()->groundSpeed = 1.0f;
    NearCallback(nullptr, mine.transform, theirs.transform);
    EXPECT_EQ(g_physicsTimeA, 100.0f);
    EXPECT_EQ(g_physicsTimeB, 0.0f); // no sound loaded, no sound cool-down
    EXPECT_FLOAT_EQ(computer->Controller()->health, 99.5f);
}
} // namespace
