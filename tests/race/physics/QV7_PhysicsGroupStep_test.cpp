// The physics group's frame: the fixed-step clock, the cool-downs and the
// collision timer, the airborne counters and contact level, the crash rule,
// and racers settling under real steps.
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/NearCallback.h"
#include "race/physics/PhysicsExceptionReport.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "tests/race/physics/LiveEffectsTestSupport.h"
#include "tests/race/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// Each step is 11 ms. A frame counts for at most 50 ms, and the backlog never passes 50. The frame
// counter rises by one per call only while it is below 100.
TEST(PhysicsClockTest, StepsAndRemainderTable)
{
    struct Case
    {
        const char* what;
        int frameCounter;
        float accumulator, frameMs;
        int steps;
        float left;
        int counterAfter;
    };
    const Case cases[] = {
        {"a 5 ms frame steps nothing", 150, 0, 5, 0, 5, 150},
        {"until 11 ms have gathered", 150, 5, 6, 1, 0, 150},
        {"40 ms: three steps, 7 left", 150, 0, 40, 3, 7, 150},
        {"a long frame is capped at 50", 150, 0, 500, 4, 6, 150},
        {"early frames count at most 100", 10, 0, 500, 4, 6, 11},
        {"the backlog never passes 50", 150, 10, 45, 4, 6, 150},
        {"the hundredth frame is the last counted", 99, 0, 30, 2, 8, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int counter = c.frameCounter;
        float accumulator = c.accumulator;
        // The counter and accumulator are updated in place and the step count is returned. For
        // example, 40 ms gives 3 * 11 = 33 stepped and 7 left, and 10 + 45 = 55 is cut to 50,
        // giving four steps and 6 left.
        EXPECT_EQ(QV7_PhysicsGroup::AdvanceClock(counter, accumulator, c.frameMs), c.steps);
        EXPECT_FLOAT_EQ(accumulator, c.left);
        EXPECT_EQ(counter, c.counterAfter);
    }
}

class PhysicsStepTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // These globals outlive the fixture, so each test starts them at zero.
        g_physicsTimeA = g_physicsTimeB = 0;
        // One racer. A frame counter of 100 keeps AdvanceClock from counting further.
        group.CreateWorld(1);
        group.frameCounter = 100;
        racer = group.racers.items[0];
        // PlayerControllerOf, used by the crash tests, finds this driver.
        racer->driver = new QV7_PlayerController();
    }
    QV7_PhysicsGroup group;
    QV7_Buggy* racer = nullptr;
};

TEST_F(PhysicsStepTest, CoolDownsFallOncePerSteppedFrameTheCollisionTimerPerStep)
{
    g_physicsTimeA = 100;
    g_physicsTimeB = 450;
    racer->lastCollisionTimer = 900;
    racer->lastCollisionGeom = group.geoms.front();
    racer->crashReported = 1;
    group.StepFrame(5); // no step yet
    // Without a step, neither the cool-down nor the timer moves.
    EXPECT_EQ(g_physicsTimeA, 100.0f);
    EXPECT_EQ(racer->lastCollisionTimer, 900.0f);
    // Dropping the leftover 5 ms makes the next frame exactly three steps.
    group.timeAccumulator = 0;
    group.StepFrame(33); // three steps of a 33 ms frame
    // The cool-downs fall once by the frame's 33 ms, from 100 to 67 and from 450 to 417. The timer
    // falls 33 per step, 99 in all.
    EXPECT_EQ(g_physicsTimeA, 67.0f);
    EXPECT_EQ(g_physicsTimeB, 417.0f);
    EXPECT_EQ(racer->lastCollisionTimer, 900.0f - 99.0f);
    group.StepFrame(100); // capped at 50 ms: four steps of 100 ms each
    // The cool-downs fall by the whole 100 ms frame, not the capped 50. A stops at 0 rather than
    // going negative, B goes from 417 to 317, and the timer loses 4 * 100 to reach 401.
    EXPECT_EQ(g_physicsTimeA, 0.0f);
    EXPECT_EQ(g_physicsTimeB, 317.0f);
    EXPECT_EQ(racer->lastCollisionTimer, 401.0f);
    // Two steps of 200 ms run the timer past zero. It stops at 0, and running out also clears the
    // last collision geom and the crash report.
    group.StepFrame(200);
    EXPECT_EQ(racer->lastCollisionTimer, 0.0f);
    EXPECT_EQ(racer->lastCollisionGeom, nullptr);
    EXPECT_EQ(racer->crashReported, 0);
}

TEST_F(PhysicsStepTest, AirborneAfterMoreThanFourStepsWithoutContact)
{
    // A racer with no bodies touches nothing.
    for (int step = 1; step <= 6; ++step)
    {
        // Each frame is exactly one 11 ms step.
        group.timeAccumulator = 0;
        group.StepFrame(11);
        // The count rises by one per step, and all three airborne flags rise once it passes 4,
        // from the fifth step on.
        EXPECT_EQ(racer->noContactSteps, step);
        EXPECT_EQ(racer->airborne, step > 4 ? 1 : 0) << step;
        EXPECT_EQ(racer->airborneNoGround, step > 4 ? 1 : 0);
        EXPECT_EQ(racer->airborneRear, step > 4 ? 1 : 0);
    }
    // One contact clears the count; the other kinds keep counting.
    racer->noContact = 0;
    racer->groundContact = 1;
    racer->contactLevel = 2;
    // CountContacts is called on its own here. A contact resets the no-contact count and airborne,
    // while airborneNoGround stays set and contactLevel falls from 2 to 1.
    QV7_PhysicsGroup::CountContacts(*racer);
    EXPECT_EQ(racer->noContactSteps, 0);
    EXPECT_EQ(racer->airborne, 0);
    EXPECT_EQ(racer->airborneNoGround, 1);
    EXPECT_EQ(racer->contactLevel, 1);
    racer->restingContact = 1;
    for (int i = 0; i < 6; ++i)
        QV7_PhysicsGroup::CountContacts(*racer);
    EXPECT_EQ(racer->contactLevel, 4);
}

// A crash shows on the group's live list: the full-size "Crash", or with
// the shield up the shield's hit.
class CrashRuleTest : public PhysicsStepTest
{
  protected:
    void SetUp() override
    {
        PhysicsStepTest::SetUp();
        // The live effects list is handed to the group, so the crash effects it makes can be
        // counted.
        live.HandTo(group);
        // Nine bodies give the racer a chassis body to read.
        for (int b = 0; b < 9; ++b)
        {
            group.bodies.push_back(dBodyCreate(group.world));
            racer->bodies.push_back(group.bodies.back());
        }
        // Health starts at 100, so the crash's cost reads off plainly.
        PlayerControllerOf(*racer)->health = 100;
    }
    // Moved 10 units in the step before and 12 over the last two.
    void StoppedShort(float speed)
    {
        racer->positionHistory[1] = D3DXVECTOR3(0, 0, 0);
        racer->positionHistory[0] = D3DXVECTOR3(10, 0, 0);
        // 12 render units on the chassis is 12 * 0.005 in ODE units, so the racer moved 10 units
        // and then only 2.
        dBodySetPosition(racer->ChassisBody(), 12 * 0.005, 0, 0);
        PlayerControllerOf(*racer)->groundSpeed = speed;
        // Marks the racer as in clean contact, which the first crash case below depends on.
        racer->cleanContact = 1;
    }
    int Crashes() const { return live.Count("Crash"); }

    effectstest::LiveEffects live;
};

TEST_F(CrashRuleTest, StoppingShortAtSpeedOnCleanContactIsACrash)
{
    StoppedShort(1.0f);
    QV7_PhysicsGroup::CheckCrash(*racer);
    // At ground speed 1.0 the short stop counts as a crash.
    EXPECT_EQ(Crashes(), 1);
    // The solo crash: its effect at full size where the racer struck, the
    // driver's bump.
    EXPECT_EQ(live.Newest("Crash")->m_Scale, 1.0f);
    EXPECT_EQ(racer->driverAnimation.bumpRequest, 1);
    EXPECT_EQ(racer->crashReported, 1);
    // The crash costs 5.5 health, taking it from 100 to 94.5.
    EXPECT_FLOAT_EQ(PlayerControllerOf(*racer)->health, 94.5f);
    // The history shifts down one place, and the chassis's 12 units become the newest entry.
    EXPECT_NEAR(racer->positionHistory[0].x, 12.0f, 1e-4f);
    EXPECT_EQ(racer->positionHistory[1].x, 10.0f);
    EXPECT_EQ(racer->positionHistory[2].x, 0.0f);

    // Each variant below, ground speed 0.9, no clean contact, or being carried, leaves the count
    // at one.
    StoppedShort(0.9f);
    QV7_PhysicsGroup::CheckCrash(*racer);
    EXPECT_EQ(Crashes(), 1);
    StoppedShort(1.0f);
    racer->cleanContact = 0;
    QV7_PhysicsGroup::CheckCrash(*racer);
    EXPECT_EQ(Crashes(), 1);
    StoppedShort(1.0f);
    racer->carried = 1;
    QV7_PhysicsGroup::CheckCrash(*racer);
    EXPECT_EQ(Crashes(), 1);
}

TEST_F(CrashRuleTest, AnObstacleHitCrashesAndAShieldTakesIt)
{
    StoppedShort(2.0f);
    racer->cleanContact = 0;
    racer->objectCollision = 1;
    // An object collision crashes even without a short stop; the chassis at 1 ODE unit is 200
    // render units along.
    dBodySetPosition(racer->ChassisBody(), 1, 0, 0); // no sudden stop
    QV7_PhysicsGroup::CheckCrash(*racer);
    EXPECT_EQ(Crashes(), 1);
    // With the shield open, the same hit makes the shield's effect instead, and health stays at
    // the 94.5 left by the first hit.
    racer->Weapons().shieldOpen = 40.0f;
    QV7_PhysicsGroup::CheckCrash(*racer);
    EXPECT_EQ(Crashes(), 1);
    EXPECT_EQ(live.Count("Shiel hit"), 1);
    EXPECT_FLOAT_EQ(PlayerControllerOf(*racer)->health, 94.5f);
}

TEST_F(PhysicsStepTest, RenderPositionsFollowTheChassisEveryFrame)
{
    for (int b = 0; b < 9; ++b)
    {
        group.bodies.push_back(dBodyCreate(group.world));
        racer->bodies.push_back(group.bodies.back());
    }
    // The chassis at (1, 2, 3) in ODE units is at (200, 400, 600) in render units.
    dBodySetPosition(racer->ChassisBody(), 1, 2, 3);
    racer->justPlaced = 1;
    group.StepFrame(5); // no step, yet the position is read
    // The position is read even on a frame with no step, and the just-placed flag is spent.
    EXPECT_EQ(racer->justPlaced, 0);
    EXPECT_EQ(racer->position, D3DXVECTOR3(200, 400, 600));
    // A just-placed racer has its previous position set to the new one.
    EXPECT_EQ(racer->previousPosition, D3DXVECTOR3(200, 400, 600));
    group.StepFrame(40); // falls under gravity for three steps
    EXPECT_LT(racer->position.y, 400.0f);
    // After three steps, the previous position still holds the last frame's reading.
    EXPECT_EQ(racer->previousPosition, D3DXVECTOR3(200, 400, 600));
}
} // namespace

namespace
{
TEST_F(PhysicsStepTest, FaultsAreRetriedTwiceThenTheFrameIsGivenUp)
{
    physicstest::Log().clear();
    // Log lines are captured through the console echo, which is reset at the end.
    QV7_Logger::SetConsoleEcho(&physicstest::Capture);
    g_physicsExceptionRetries = 0;
    // Every drive call throws, so each Step faults.
    group.drive = [](QV7_Buggy&) { throw std::runtime_error("drive"); };
    const std::vector<std::string> retry = {
        "ERROR: Game PHYSICS Exception, Error Code E1.A",
        "OUTPUT: Exception Code -529697949",
        "OUTPUT: Exception Pointer 0x00000000",
    };
    for (int fault = 1; fault <= 3; ++fault)
    {
        SCOPED_TRACE(fault);
        physicstest::Log().clear();
        // Each Step catches the fault. The first two log the report and a numbered retry and raise
        // the retry count. The third logs the failure and resets the count to 0.
        group.Step();
        if (fault < 3)
        {
            ASSERT_EQ(physicstest::Log().size(), 4u);
            EXPECT_EQ(std::vector<std::string>(physicstest::Log().begin(), physicstest::Log().begin() + 3),
                      retry);
            EXPECT_EQ(physicstest::Log()[3], "OUTPUT: Attempt " + std::to_string(fault) +
                                                 ", Return and Retry to exception Stack position!");
            EXPECT_EQ(g_physicsExceptionRetries, fault);
        }
        else
        {
            EXPECT_EQ(physicstest::Log(),
                      (std::vector<std::string>{"ERROR: Retry and Continue FAILED",
                                                "ERROR: Game PHYSICS Exception, Error Code E1",
                                                "OUTPUT: PHYSICS Exception Code -529697949"}));
            EXPECT_EQ(g_physicsExceptionRetries, 0);
        }
    }
    QV7_Logger::SetConsoleEcho(nullptr);
}

TEST(PhysicsExceptionReportTest, NamedCodesAndTheNonContinuableOne)
{
    physicstest::Log().clear();
    QV7_Logger::SetConsoleEcho(&physicstest::Capture);
    g_physicsExceptionRetries = 0;
    // The code's signed value is -1073741676. A named code adds its name and a line of text, the
    // pointer prints as eight hex digits, and the call returns -1 on the first attempt.
    EXPECT_EQ(PhysicsExceptionReport(0xC0000094, reinterpret_cast<const void*>(0x1234)), -1);
    EXPECT_EQ(physicstest::Log(),
              (std::vector<std::string>{
                  "ERROR: Game PHYSICS Exception, Error Code E1.A", "OUTPUT: Exception Code -1073741676",
                  "OUTPUT: [EXCEPTION_INT_DIVIDE_BY_ZERO]",
                  "OUTPUT: The thread attempted to divide an integer value by an integer divisor of zero.",
                  "OUTPUT: Exception Pointer 0x00001234",
                  "OUTPUT: Attempt 1, Return and Retry to exception Stack position!"}));
    physicstest::Log().clear();
    // This code returns 0, logs four lines and raises the retry count from 1 to 2. The count is
    // reset afterwards.
    EXPECT_EQ(PhysicsExceptionReport(0xC0000025, nullptr), 0);
    EXPECT_EQ(physicstest::Log().size(), 4u);
    EXPECT_EQ(g_physicsExceptionRetries, 2);
    g_physicsExceptionRetries = 0;
    QV7_Logger::SetConsoleEcho(nullptr);
}
} // namespace

namespace
{
TEST_F(PhysicsStepTest, AChassisOnTheGroundStaysInContactFrameAfterFrame)
{
    // Nine bodies; the ninth, the chassis, a ball on flat ground (no island: height 0).
    std::vector<physicstest::RacerBody> parts(9);
    // Bodies 0-7 start at y 5. Body 8, the chassis, is a 0.2 ball at y 0.2 with its bottom on the
    // ground, at x 10 + 8 = 18.
    for (int b = 0; b < 9; ++b)
    {
        const dReal at[3] = {10.0 + b, b == 8 ? 0.2 : 5.0, 10};
        parts[size_t(b)].Make(group.world, group.space, racer, b == 8 ? 9 : -1, 0.2, at);
        racer->bodies.push_back(parts[size_t(b)].body);
    }
    // Cleared so the steps can move the racer.
    racer->placementHold = 0;
    for (int frame = 0; frame < 40; ++frame)
        group.StepFrame(16);
    EXPECT_EQ(racer->noContactSteps, 0);
    EXPECT_EQ(racer->noGroundSteps, 0);
    EXPECT_EQ(racer->airborne, 0);
    EXPECT_EQ(racer->airborneNoGround, 0);
    // The front and rear pairs (parts 0-3) are not there: their flags rise.
    EXPECT_EQ(racer->airborneFront, 1);
    EXPECT_EQ(racer->contactLevel, 0);
    // The chassis stays at y 0.2, which is 40 render units, and at x 18, which is 3600.
    EXPECT_NEAR(racer->position.y, 0.2f * 200.0f, 4.0f);
    EXPECT_NEAR(racer->position.x, 18.0f * 200.0f, 1.0f);
    // Each RacerBody is destroyed explicitly before the fixture is torn down.
    for (physicstest::RacerBody& part : parts)
        part.Destroy();
}
} // namespace
