// The racer record: its count of live racers and its three placements.
#include "race/physics/QV7_Buggy.h"
#include "tests/race/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Each QV7_Buggy constructed raises g_buggyCount and each destruction lowers it. The inner braces
// end both racers before the last check.
TEST(BuggyTest, LiveRacersAreCountedAndSerialsFollowTheCount)
{
    // Taken as a baseline, since other live racers may already be counted.
    const int before = g_buggyCount;
    {
        QV7_Buggy first, second;
        EXPECT_EQ(g_buggyCount, before + 2);
        EXPECT_EQ(second.serial, first.serial + 1);
        // A new racer starts with all four of these flags at 1 and its ammo on its own store.
        EXPECT_EQ(first.justPlaced, 1);
        EXPECT_EQ(first.placementHold, 1);
        EXPECT_EQ(first.noContact, 1);
        EXPECT_EQ(first.lapCounter, 1);
        EXPECT_EQ(first.ammo, first.ownAmmo);
        // Without bodies there is no chassis to return.
        EXPECT_EQ(first.ChassisBody(), nullptr);
    }
    EXPECT_EQ(g_buggyCount, before);
}

class PlacementTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world = dWorldCreate();
        racer.physicsDefinition = new BuggyPhysicsDefinition();
        // Body 0: a sphere and a box whose centres average to (500, 100, 0);
        // body 1: no primitive at all.
        PhysicsBodyDef* body = racer.physicsDefinition->bodies.Add();
        // The sphere centre (1000, 0, 0) and the box centre (0, 200, 0) average to the (500, 100,
        // 0) named above.
        CollisionSphereDef* sphere = racer.physicsDefinition->spheres.Add();
        sphere->centre[0] = 1000.0f;
        CollisionBoxDef* box = racer.physicsDefinition->boxes.Add();
        box->centre[1] = 200.0f;
        *body->primitives.Add() = PrimitiveRef{sphere, PRIMITIVE_SPHERE};
        *body->primitives.Add() = PrimitiveRef{box, PRIMITIVE_BOX};
        racer.physicsDefinition->bodies.Add();
        // Both bodies are set moving and pushed, so that ExpectAtRest can show that placement
        // zeroes velocity, spin and force.
        for (int b = 0; b < 2; ++b)
        {
            racer.bodies.push_back(dBodyCreate(world));
            dBodySetLinearVel(racer.bodies.back(), 1, 1, 1);
            dBodySetAngularVel(racer.bodies.back(), 1, 1, 1);
            dBodyAddForce(racer.bodies.back(), 1, 1, 1);
        }
        // These are zeroed, with a 500 ms checkpoint time, so that placement's resets to 1, 1 and
        // 0 can be observed.
        racer.justPlaced = racer.placementHold = 0;
        racer.sinceCheckpointMs = 500;
    }
    void TearDown() override { dWorldDestroy(world); }
    // Requires every component of linear velocity, angular velocity and accumulated force to be
    // exactly zero.
    void ExpectAtRest(dBodyID body)
    {
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(dBodyGetLinearVel(body)[k], 0.0);
            EXPECT_EQ(dBodyGetAngularVel(body)[k], 0.0);
            EXPECT_EQ(dBodyGetForce(body)[k], 0.0);
        }
    }
    // Declared before world, so it is set up before SetUp creates the world.
    physicstest::OdeScope ode;
    dWorldID world = nullptr;
    QV7_Buggy racer;
};

TEST_F(PlacementTest, PlaceAtTurnsEveryBodyAboutThePointAndStopsIt)
{
    racer.PlaceAt(1000, 200, 3000, 0.0f); // a quarter turn: model +x onto world -z
    EXPECT_EQ(racer.position, D3DXVECTOR3(1000, 200, 3000));
    EXPECT_EQ(racer.justPlaced, 1);
    EXPECT_EQ(racer.placementHold, 1);
    EXPECT_EQ(racer.sinceCheckpointMs, 0.0f);
    // The pose point scaled by 0.005 is (5, 1, 15). Body 0's primitive offset adds 0.09 in y and,
    // with model x turned onto world -z, takes 0.45 off z.
    const dReal* first = dBodyGetPosition(racer.bodies[0]);
    EXPECT_NEAR(first[0], 5.0, 1e-5);
    EXPECT_NEAR(first[1], 1.0 + 0.09, 1e-5);
    EXPECT_NEAR(first[2], 15.0 - 0.45, 1e-5);
    const dReal* second = dBodyGetPosition(racer.bodies[1]);
    // Body 1 has no primitive, so it sits exactly on the scaled pose point.
    EXPECT_NEAR(second[0], 5.0, 1e-6);
    EXPECT_NEAR(second[2], 15.0, 1e-6);
    // The body's x axis now points along world -z.
    const dReal* r = dBodyGetRotation(racer.bodies[0]);
    EXPECT_NEAR(r[0], 0.0, 1e-6);
    EXPECT_NEAR(r[8], -1.0, 1e-6);
    ExpectAtRest(racer.bodies[0]);
    ExpectAtRest(racer.bodies[1]);
    // Twice at one pose: the same pose.
    racer.PlaceAt(1000, 200, 3000, 0.0f);
    EXPECT_DOUBLE_EQ(dBodyGetPosition(racer.bodies[0])[2], first[2]);
}

TEST_F(PlacementTest, WithoutBodiesOnlyTheRespawnsMoveTheRenderPosition)
{
    // Deleting the definition leaves placement with no bodies to move.
    delete racer.physicsDefinition;
    racer.physicsDefinition = nullptr;
    const D3DXVECTOR3 where(100, 0, 0), offset(10, 0, 0);
    racer.PlaceOnGrid(where, offset, -1.5707964f);
    // Grid placement still sets justPlaced but leaves the render position where it started.
    EXPECT_EQ(racer.position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(racer.justPlaced, 1);
    racer.PlaceWithOffset(where, offset, -1.5707964f);
    // The position is where plus offset: 100 + 10 along x.
    EXPECT_EQ(racer.position, D3DXVECTOR3(110, 0, 0));
    racer.PlaceAt(7, 8, 9, 0.0f);
    EXPECT_EQ(racer.position, D3DXVECTOR3(7, 8, 9));
}
} // namespace
