// How the player's buggy answers the steering keys, through the driver's
// keys in the physics group's frame at 60 frames a second, on flat ground
// and across a 12-degree slope (rising toward +z; the nose starts along -x,
// so Left turns downhill): Left from rest turns the nose left, never right;
// the turn dies out once the wheels are straight again; a tap on flat ground
// turns it; a buggy stopped across the slope with no key held stands.
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "shell/QV7_Globals.h"
#include "tests/race/drivers/PlayerDriveTestSupport.h"
#include "tests/race/drivers/RacerTestSupport.h"
#include "tests/race/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr float kFrameMs = 1000.0f / 60.0f;
constexpr float kDegrees = 57.29578f;
constexpr float kKmhPerSpeed = 24.5f; // the HUD's factor
// Physics seconds in a second of the race: a 0.05 step every 11 ms.
constexpr float kPhysicsRate = 0.05f * 1000.0f / 11.0f;
constexpr float kSlopeRise = 0.21255656f; // tan 12 degrees
constexpr float kStartX = 32768.0f, kStartZ = 32768.0f;

enum Ground
{
    FLAT,
    SLOPE,
};

float GroundHeight(Ground ground, float z)
{
    return ground == SLOPE ? (z - kStartZ) * kSlopeRise : 0.0f;
}

class PlayerHandlingTest : public ::testing::TestWithParam<Ground>
{
  protected:
    static void SetUpTestSuite()
    {
        for (Ground ground : {FLAT, SLOPE})
            s_Land[ground] = physicstest::MakeLandscape([ground](int, int z)
                                                        { return GroundHeight(ground, float(z) * 64.0f); })
                                 .release();
    }
    static void TearDownTestSuite()
    {
        for (QV7_Landscape*& land : s_Land)
        {
            delete land;
            land = nullptr;
        }
    }

    void SetUp() override
    {
        g_landscape = s_Land[GetParam()];
        group.buildRacer = [](QV7_PhysicsGroup&, QV7_Buggy&, int) {};
        group.drive = [](QV7_Buggy& buggy)
        {
            if (QV7_PlayerController* player = PlayerControllerOf(buggy))
                player->DriveFrame(kFrameMs);
        };
        group.CreateWorld(0);
        group.frameCounter = 100;
        group.AddBuggy(0);
        racer = group.racers.items[0];
        definition = racertest::DemoModel(2);
        QV7_Buggy::BuildFromDefinition(*definition, nullptr, *racer);
        AttachPlayerController(*racer, {}, false);
        driver = PlayerControllerOf(*racer);
        race.Bind(*driver);
        racer->PlaceAt(kStartX, GroundHeight(GetParam(), kStartZ) + 40.0f, kStartZ, -QV7_Buggy::kQuarterTurn);
        Run(1.5f); // settles, held by the placement
        lastNose = Nose();
        heading = 0.0f;
    }
    void TearDown() override { g_landscape = nullptr; }

    // One frame; Up is held below the cruising speed (km/h) and let go above it.
    void Frame()
    {
        if (cruiseKmh > 0.0f)
        {
            if (SpeedKmh() < cruiseKmh)
                race.Hold(KEY_Accelerate);
            else
                race.Release(KEY_Accelerate);
        }
        group.StepFrame(kFrameMs);
        const D3DXVECTOR3 nose = Nose();
        heading +=
            std::atan2(lastNose.x * nose.z - lastNose.z * nose.x, lastNose.x * nose.x + lastNose.z * nose.z) *
            kDegrees;
        lastNose = nose;
    }
    void Run(float seconds)
    {
        for (int i = int(std::lround(seconds * 1000.0f / kFrameMs)); i > 0; --i)
            Frame();
    }
    // Up + Left for half a second: the least and the last heading on the way.
    void UpAndLeft(float* least, float* last)
    {
        const float start = heading;
        race.Hold(KEY_Accelerate);
        race.Hold(KEY_SteerLeft);
        *least = 0.0f;
        for (int i = 0; i < 30; ++i)
        {
            Frame();
            *least = std::min(*least, heading - start);
        }
        *last = heading - start;
        race.Release(KEY_Accelerate);
        race.Release(KEY_SteerLeft);
    }
    void StopWithTheHandBrake()
    {
        race.Hold(KEY_Accelerate);
        Run(0.6f);
        race.Release(KEY_Accelerate);
        race.Hold(KEY_HandBrake);
        Run(1.5f);
        race.Release(KEY_HandBrake);
    }

    D3DXVECTOR3 Nose() const
    {
        dVector3 nose;
        dBodyVectorToWorld(racer->ChassisBody(), -1, 0, 0, nose);
        return D3DXVECTOR3(float(nose[0]), 0.0f, float(nose[2]));
    }
    float SpeedKmh() const
    {
        const dReal* v = dBodyGetLinearVel(racer->ChassisBody());
        return float(std::hypot(v[0], v[2])) * kKmhPerSpeed;
    }
    // Degrees a second of the race's clock, left positive.
    float YawRate() const
    {
        return -float(dBodyGetAngularVel(racer->ChassisBody())[1]) * kPhysicsRate * kDegrees;
    }

    static QV7_Landscape* s_Land[2];
    drivetest::FakeRace race;
    QV7_PhysicsGroup group;
    std::unique_ptr<BuggyPhysicsDefinition> definition;
    QV7_Buggy* racer = nullptr;
    QV7_PlayerController* driver = nullptr;
    float cruiseKmh = 0.0f;
    // Degrees turned since the buggy settled, left positive.
    float heading = 0.0f;
    D3DXVECTOR3 lastNose;
};

QV7_Landscape* PlayerHandlingTest::s_Land[2] = {};

// Up + Left for half a second, from the placement's hold and after a
// hand-brake stop: the nose swings left from the first frames. (Across the
// slope, gravity pulls the first frames' start a little uphill.)
TEST_P(PlayerHandlingTest, LeftFromRestTurnsTheNoseLeftNeverRight)
{
    const float allowed = GetParam() == SLOPE ? -0.5f : -0.05f;
    float least = 0.0f, last = 0.0f;
    UpAndLeft(&least, &last);
    EXPECT_GT(least, allowed) << "from the placement's hold";
    EXPECT_GT(last, 0.5f);

    StopWithTheHandBrake();
    ASSERT_LT(SpeedKmh(), 1.0f);
    UpAndLeft(&least, &last);
    EXPECT_GT(least, allowed) << "after a hand-brake stop";
    EXPECT_GT(last, 0.5f);
}

// Left held for a second at 30 km/h, then let go: once the wheels are
// straight again (0.3 s at most) the nose stops turning within a quarter of
// a second, and it does not start again.
TEST_P(PlayerHandlingTest, TheTurnDiesOutOnceTheKeyIsLetGo)
{
    cruiseKmh = 30.0f;
    Run(4.0f);
    ASSERT_NEAR(SpeedKmh(), 30.0f, 2.0f);
    race.Hold(KEY_SteerLeft);
    Run(1.0f);
    race.Release(KEY_SteerLeft);
    Run(0.3f + 0.25f);
    EXPECT_LT(std::fabs(YawRate()), 5.0f);
    const float settled = heading;
    Run(1.0f);
    EXPECT_LT(std::fabs(heading - settled), 3.0f) << "the nose went on turning";
}

INSTANTIATE_TEST_SUITE_P(Grounds, PlayerHandlingTest, ::testing::Values(FLAT, SLOPE),
                         [](const ::testing::TestParamInfo<Ground>& info)
                         { return info.param == FLAT ? "Flat" : "AcrossASlope"; });

using PlayerOnFlatGroundTest = PlayerHandlingTest;

// A driver holding 30 km/h taps Left: a fifth of a second turns the nose by
// some degrees, half a second by more than twice that, and the nose turns
// while the key is held, not mostly after it is let go.
TEST_P(PlayerOnFlatGroundTest, ATapTurnsTheNoseWhileTheKeyIsHeld)
{
    cruiseKmh = 30.0f;
    Run(4.0f);
    ASSERT_NEAR(SpeedKmh(), 30.0f, 2.0f);
    float held[2] = {}, turned[2] = {};
    const float taps[2] = {0.2f, 0.5f};
    for (int i = 0; i < 2; ++i)
    {
        const float start = heading;
        race.Hold(KEY_SteerLeft);
        Run(taps[i]);
        race.Release(KEY_SteerLeft);
        held[i] = heading - start;
        Run(1.0f);
        turned[i] = heading - start;
    }
    EXPECT_GT(turned[0], 4.0f);
    EXPECT_GT(turned[1], 2.0f * turned[0]);
    EXPECT_LT(turned[1] - held[1], held[1]) << "the nose swung on after the release";
}

INSTANTIATE_TEST_SUITE_P(Flat, PlayerOnFlatGroundTest, ::testing::Values(FLAT),
                         [](const ::testing::TestParamInfo<Ground>&) { return "Ground"; });

using PlayerOnASlopeTest = PlayerHandlingTest;

// Stopped with the hand-brake across the slope, then no key: it stands.
TEST_P(PlayerOnASlopeTest, StoppedWithNoKeyHeldItNeitherTurnsNorRollsAway)
{
    StopWithTheHandBrake();
    const float start = heading;
    const D3DXVECTOR3 stopped = racertest::BodyPosition(racer->ChassisBody());
    Run(5.0f);
    EXPECT_LT(std::fabs(heading - start), 1.0f);
    EXPECT_LT(SpeedKmh(), 0.5f);
    const D3DXVECTOR3 moved = racertest::BodyPosition(racer->ChassisBody()) - stopped;
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.05f); // physics units: 7 cm
}

INSTANTIATE_TEST_SUITE_P(Slope, PlayerOnASlopeTest, ::testing::Values(SLOPE),
                         [](const ::testing::TestParamInfo<Ground>&) { return "Twelve"; });
} // namespace
