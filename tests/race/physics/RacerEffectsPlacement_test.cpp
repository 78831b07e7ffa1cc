// Where the racers' own effects go as the racers are drawn: the "Broken"
// smoke off the attachment body, the turbo flames at the exhaust tips
// blowing back, the model's own effect turned with the body, and the
// exhaust smoke's strength with the throttle, the turbo and the air.
#include "race/buggies/BuggyPhysicsDefinition.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/drivers/RespawnPointAndDriveSession.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "tests/race/physics/LiveEffectsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

// One player racer in row 0 of a group whose effects show on a test list;
// the attachment body turned a quarter about y, its world that turn moved
// to (1000, 0, 0).
class RacerEffectsPlacementTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        racer = group.racers.Append(new QV7_Buggy());
        racer->ownerGroup = &group;
        racer->controllerKind = QV7_Buggy::CONTROLLER_PLAYER;
        racer->driver = new QV7_PlayerController();
        live.HandTo(group);
        D3DXMatrixRotationY(&rotation, D3DX_PI / 2.0f);
        D3DXMATRIX move;
        D3DXMatrixTranslation(&move, 1000.0f, 0.0f, 0.0f);
        world = rotation * move;
    }
    QV7_PlayerController& Driver() { return *PlayerControllerOf(*racer); }

    effectstest::LiveEffects live;
    QV7_PhysicsGroup group;
    QV7_Buggy* racer = nullptr;
    D3DXMATRIX rotation, world;
};

TEST_F(RacerEffectsPlacementTest, SmokeLeavesTheBodyAheadOfItsCentreAtSixTenths)
{
    EffectInstance* broken = live.list.m_BrokenEffect[0] = live.Slot("Broken");
    group.effects.PlaceBodyEffects(*racer, D3DXVECTOR3(100.0f, 200.0f, 300.0f), rotation, world, 153);
    // (80, 5, 0) turned a quarter about y is (0, 5, -80).
    ExpectNear(broken->m_Position, D3DXVECTOR3(100.0f, 205.0f, 220.0f));
    EXPECT_EQ(broken->m_Scale, 0.6f);
    EXPECT_EQ(broken->m_Alpha, 153);
    EXPECT_EQ(broken->m_Hidden, 0);
    group.effects.PlaceBodyEffects(*racer, D3DXVECTOR3(), rotation, world, 0);
    EXPECT_EQ(broken->m_Hidden, 1);
}

TEST_F(RacerEffectsPlacementTest, TurboFlamesSitAtTheTipsAndBlowBackOnlyWhileBurning)
{
    PhysicsNameRecord tip;
    tip.values[0] = 10.0f;
    racer->exhaustMarker = &tip; // no second tip: its flame stays as it was
    EffectInstance* flames[2] = {live.Slot("Turbo"), live.Slot("Turbo")};
    for (int k = 0; k < 2; ++k)
    {
        live.list.m_RacerEffectsB[0][k] = flames[k];
        flames[k]->m_EmissionPaused = 1;
    }
    group.effects.PlaceBodyEffects(*racer, D3DXVECTOR3(), rotation, world, 0);
    ExpectNear(flames[0]->m_Position, D3DXVECTOR3(1000.0f, 0.0f, -10.0f));
    EXPECT_EQ(flames[0]->m_EmissionPaused, 1);
    EXPECT_EQ(flames[0]->m_OverrideVelocity, 0);

    Driver().turboBurning = 1;
    group.effects.PlaceBodyEffects(*racer, D3DXVECTOR3(), rotation, world, 0);
    EXPECT_EQ(flames[0]->m_EmissionPaused, 0);
    EXPECT_EQ(flames[0]->m_Active, 1);
    EXPECT_EQ(flames[0]->m_OverrideVelocity, 1);
    ExpectNear(flames[0]->m_Velocity, D3DXVECTOR3(0.0f, 0.0f, -15.0f));
    EXPECT_EQ(flames[1]->m_EmissionPaused, 1) << "a tip the model lacks shows no flame";
}

TEST_F(RacerEffectsPlacementTest, TheModelsEffectIsTurnedWithTheBody)
{
    PhysicsNameRecord marker;
    marker.values[2] = 50.0f;
    racer->effectMarker = &marker;
    EffectInstance* extra = live.list.m_RacerExtraEffect[0] = live.Slot("buggy10effect");
    extra->m_EmissionPaused = 1;
    group.effects.PlaceBodyEffects(*racer, D3DXVECTOR3(), rotation, world, 0);
    ExpectNear(extra->m_Position, D3DXVECTOR3(1050.0f, 0.0f, 0.0f));
    EXPECT_EQ(extra->m_EmissionPaused, 0);
    ASSERT_EQ(extra->m_UseMatrix, 1);
    // Lifted 20 and set back 75.6, turned a quarter more than the body, in
    // units the world's 0.18 is taken out of: by hand, (0, 20, -75.6) turns
    // to (-75.6, 20, 0), is divided by 0.18 and turned with the body.
    D3DXVECTOR3 origin;
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    D3DXVec3TransformCoord(&origin, &zero, &extra->m_Matrix);
    ExpectNear(origin, D3DXVECTOR3(1000.0f, 20.0f / 0.18f, 75.6f / 0.18f));
    D3DXVECTOR3 xAxis;
    const D3DXVECTOR3 unitX(1.0f, 0.0f, 0.0f);
    D3DXVec3TransformNormal(&xAxis, &unitX, &extra->m_Matrix);
    ExpectNear(xAxis, D3DXVECTOR3(-1.0f / 0.18f, 0.0f, 0.0f));
}

TEST_F(RacerEffectsPlacementTest, ExhaustSmokeIsFullOnTheThrottleFaintOffItAndNoneUnderTurboOrInTheAir)
{
    QV7_DataBase_MeshObject exhaust;
    PhysicsNameRecord* dummy = exhaust.physics.markers.Append(new PhysicsNameRecord());
    dummy->values[0] = 10.0f;
    EffectInstance* smoke = live.list.m_RacerEffects[0][0] = live.Slot("Exhaust");
    smoke->m_EmitterStates.Add();
    struct Case
    {
        const char* what;
        int throttle, turbo, airborne, carried;
        int alpha;
    };
    const Case cases[] = {
        {"on the throttle", 1, 0, 0, 0, 255},   {"off the throttle", 0, 0, 0, 0, 51},
        {"under turbo", 1, 1, 0, 0, 0},         {"in the air", 1, 0, 1, 0, 0},
        {"on moving scenery", 1, 0, 0, 1, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Driver().driveInput = c.throttle;
        Driver().turboBurning = c.turbo;
        racer->airborne = c.airborne;
        racer->carried = c.carried;
        group.effects.PlaceExhaust(*racer, exhaust, world);
        EXPECT_EQ(smoke->m_Alpha, c.alpha);
        EXPECT_EQ(smoke->m_Active, 1);
        EXPECT_EQ(smoke->m_CarryParticles, c.carried);
        EXPECT_EQ(smoke->m_CarryPosition, 0) << "the position is the world's origin, set every frame";
        // The smoke starts at the tip and is left behind in the world.
        EXPECT_EQ(smoke->m_Position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        ExpectNear(smoke->m_EmitterStates[0]->m_RenderSettings.origin, D3DXVECTOR3(1000.0f, 0.0f, -10.0f));
    }
    // On moving scenery the puffs already out ride with it; the instance stays at the origin.
    InstanceParticle* puff = smoke->m_EmitterStates[0]->m_Particles.Add();
    puff->position = D3DXVECTOR3(1000.0f, 0.0f, -10.0f);
    D3DXMATRIX still;
    D3DXMatrixIdentity(&still);
    live.list.TransformAttachedParticles({0, 0, 0}, {0, 100, 0}, still, still);
    ExpectNear(puff->position, D3DXVECTOR3(1000.0f, 100.0f, -10.0f));
    EXPECT_EQ(smoke->m_Position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}
} // namespace

namespace
{
TEST_F(RacerEffectsPlacementTest, WheelDustIsThrownUpAtTheWheelAtTheDrivingsRateAndLeftBehind)
{
    EffectInstance* first = live.list.m_WheelDust[0][2] = live.Slot("Wheel dust");
    EffectInstance* second = live.list.m_WheelDustAlt[0][2] = live.Slot("Wheel dust 1");
    for (EffectInstance* dust : {first, second})
        dust->m_EmitterStates.Add();
    WheelDust dust;
    dust.position = D3DXVECTOR3(100.0f, 20.0f, 300.0f);
    dust.firstRate = 245;
    dust.secondRate = 140;
    dust.firstEmitting = 1;
    group.effects.ShowWheelDust(*racer, 2, dust);
    EXPECT_EQ(first->m_EmitRate, 245);
    EXPECT_EQ(second->m_EmitRate, 140);
    EXPECT_EQ(first->m_EmissionPaused, 0);
    EXPECT_EQ(second->m_EmissionPaused, 1) << "its wheel pair is in the air";
    for (EffectInstance* shown : {first, second})
    {
        EXPECT_EQ(shown->m_Active, 1);
        EXPECT_EQ(shown->m_Position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(shown->m_EmitterStates[0]->m_RenderSettings.origin, dust.position);
    }
}
} // namespace
