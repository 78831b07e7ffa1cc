// The player's driver without a physics world: the steering integrator and
// the wheel outputs as tables, and the rules of wrecks, respawns, drowning,
// budgets, notices and the one-shot keys on a racer with no bodies.
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "shell/QV7_Windows.h"
#include "tests/race/drivers/PlayerDriveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Driver = QV7_PlayerController;

// Both key directions step the angle by at most 0.00165 per ms while moving back toward 0, take
// one step of 0.0165 when starting at the centre, and add only 0.00045 per ms once the angle is
// already past about 0.0012 per ms of the frame on the pressed side; the result is clamped to
// ±0.3.
TEST(PlayerSteering, KeysTurnBackThroughTheCentreQuickerThanAwayFromIt)
{
    // One row per call of SteerWithKeys: starting angle, the two key states, frame length in ms
    // and the angle expected back.
    struct Case
    {
        const char* what;
        float angle;
        bool left, right;
        float dt;
        float expected;
    };
    const Case cases[] = {
        {"left from full right: back at 0.00165 per ms", -0.3f, true, false, 10.0f, -0.3f + 0.0165f},
        {"left from the centre: the quick step once", 0.0f, true, false, 10.0f, 0.0165f},
        {"left past 0.0012 dt: the slow rate only", 0.02f, true, false, 10.0f, 0.0245f},
        {"left at the stop stays there", 0.299f, true, false, 10.0f, 0.3f},
        {"right mirrors left", 0.3f, false, true, 10.0f, 0.3f - 0.0165f},
        {"right at the stop", -0.2999f, false, true, 10.0f, -0.3f},
        // Right then finds the angle below its quick-step limit: back to 0.
        {"both keys: left first, then right", 0.0f, true, true, 10.0f, 0.0f},
        {"no key leaves the angle", 0.1f, false, false, 10.0f, 0.1f},
    };
    // Each row is checked to 1e-6, and the row's text names a failing case.
    for (const Case& c : cases)
        EXPECT_NEAR(Driver::SteerWithKeys(c.angle, c.left, c.right, c.dt), c.expected, 1e-6f) << c.what;

    // Holding left from full right for 1 ms frames crosses 0 and slows down.
    float angle = -0.3f;
    int frames = 0;
    // From -0.3 at 0.00165 per ms, 0.3 / 0.00165 is about 181.8, so the angle reaches or crosses 0
    // on the 182nd 1 ms frame.
    while (angle < 0.0f)
        angle = Driver::SteerWithKeys(angle, true, false, 1.0f), ++frames;
    EXPECT_EQ(frames, int(std::ceil(0.3f / 0.00165f)));
    // From 0.01, the angle is already well past the centre, so a 1 ms step adds only the slow rate
    // of 0.00045.
    const float after = Driver::SteerWithKeys(0.01f, true, false, 1.0f);
    EXPECT_NEAR(after - 0.01f, 0.00045f, 1e-7f);
}

TEST(PlayerSteering, AxesAndCentring)
{
    EXPECT_NEAR(Driver::SteerFromAxis(51, true), 0.01581f, 1e-6f);
    EXPECT_NEAR(Driver::SteerFromAxis(51, false), -0.01581f, 1e-6f);
    EXPECT_FLOAT_EQ(Driver::SteerFromAxis(1000, true), 0.3f);
    EXPECT_FLOAT_EQ(Driver::SteerFromAxis(1000, false), -0.3f);
    EXPECT_FLOAT_EQ(Driver::CentreSteering(0.1f, 10.0f), 0.09f);
    EXPECT_FLOAT_EQ(Driver::CentreSteering(-0.1f, 10.0f), -0.09f);
    // A step of 0.01 would overshoot 0 here, so the angle is set to 0 instead of crossing to the
    // other side.
    EXPECT_EQ(Driver::CentreSteering(0.0099f, 10.0f), 0.0f); // lands exactly on 0
    EXPECT_EQ(Driver::CentreSteering(-0.0099f, 10.0f), 0.0f);
}

// MotorFor turns a drive command, steering angle, engine power, turbo flag and slowed flag into a
// wheel motor: a target velocity (negative drives forward) and the rear and front force limits.
TEST(PlayerWheelOutputs, CommandTurboAndFreezeGiveWheelSpeedAndForce)
{
    // One row per MotorFor call; velocity, rear and front are the expected motor fields.
    struct Case
    {
        const char* what;
        float command, steer;
        bool turbo, slowed;
        float velocity, rear, front;
    };
    // Engine power 10 throughout.
    const Case cases[] = {
        {"keyboard throttle", 30.0f, 0.0f, false, false, -30.0f, 6.0f, 6.0f},
        {"turbo", 75.0f, 0.0f, true, false, -33.0f, 15.0f, 15.0f},
        {"frozen", 30.0f, 0.0f, false, true, -25.0f, 6.0f, 6.0f},
        {"frozen with turbo", 75.0f, 0.0f, true, true, -28.0f, 15.0f, 15.0f},
        {"keyboard reverse", -60.0f, 0.0f, false, false, 30.0f, 6.0f, 2.4f},
        {"joystick reverse at full deflection", -50.0f, 0.0f, false, false, 30.0f, 5.0f, 2.0f},
        {"reverse while frozen", -60.0f, 0.0f, false, true, 22.5f, 6.0f, 2.4f},
        {"steering share at full lock", 30.0f, 0.3f, false, false, -30.0f, 9.6f, 9.6f},
        {"no command", 0.0f, 0.0f, false, false, -30.0f, 0.0f, 0.0f},
    };
    // SCOPED_TRACE tags every failure inside the loop with the row's text.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // In the rows, forward forces are the command times power over 50 (30 gives 6, 75 gives
        // 15) and reverse forces the size of the command times power over 100 (60 gives 6). The
        // front gets 0.4 of that in reverse. Being slowed takes 5 off the forward speed and a
        // quarter off the reverse speed. Full lock multiplies the force by 1.6.
        const Driver::WheelMotor motor = Driver::MotorFor(c.command, c.steer, 10.0f, c.turbo, c.slowed);
        EXPECT_FLOAT_EQ(motor.velocity, c.velocity);
        EXPECT_NEAR(motor.rearForce, c.rear, 1e-5f);
        EXPECT_NEAR(motor.frontForce, c.front, 1e-5f);
    }
}

// SlopeTerm has a dead band: 0.03 and -0.04 give 0, while ±0.1 gives ±0.3, three times the input.
TEST(PlayerWheelOutputs, ClimbHelpSlopeAndView)
{
    // The dead band keeps small tilts of the ground from changing the throttle at all.
    EXPECT_FLOAT_EQ(Driver::SlopeTerm(0.03f), 0.0f);
    EXPECT_FLOAT_EQ(Driver::SlopeTerm(-0.04f), 0.0f);
    EXPECT_NEAR(Driver::SlopeTerm(-0.1f), -0.3f, 1e-6f);
    EXPECT_NEAR(Driver::SlopeTerm(0.1f), 0.3f, 1e-6f);
    // Uphill (negative slope term) the throttle gets help, at most 70.
    EXPECT_NEAR(Driver::ClimbHelp(30.0f, -0.2f, false, false), 40.0f - 0.2f, 1e-5f);
    // A slope term of -0.2 raises a command of 30 to 40 and one of -1.0 raises it to the cap of
    // 70. Each result then has the slope term added back, giving 39.8 and 69.
    EXPECT_NEAR(Driver::ClimbHelp(30.0f, -1.0f, false, false), 70.0f - 1.0f, 1e-5f);
    EXPECT_NEAR(Driver::ClimbHelp(75.0f, -0.2f, false, false), 74.8f, 1e-5f); // turbo: slope only
    // With the third argument set the result is 0 whatever the command; with the fourth set and no
    // slope it is 0 too.
    EXPECT_EQ(Driver::ClimbHelp(30.0f, -0.2f, true, false), 0.0f);
    EXPECT_EQ(Driver::ClimbHelp(30.0f, 0.0f, false, true), 0.0f);

    // Widening moves the field of view up by 0.001 per ms, so 10 ms takes 0.8 to 0.81.
    EXPECT_NEAR(Driver::NextFov(0.8f, true, 2.0f, 10.0f), 0.81f, 1e-6f);  // widens towards 1.4
    // When the target lies below the current value the target is returned directly, with no
    // gradual step.
    EXPECT_NEAR(Driver::NextFov(1.45f, true, 1.0f, 10.0f), 0.9f, 1e-6f);  // target below: taken
    EXPECT_FLOAT_EQ(Driver::NextFov(1.5f, true, 5.0f, 10.0f), 1.5f);      // at the widest nothing
    EXPECT_NEAR(Driver::NextFov(1.0f, false, 5.0f, 10.0f), 0.99f, 1e-6f); // narrows
    // Narrowing from 0.79 would fall below the lower bound, so the result is clamped to
    // kNarrowestFov.
    EXPECT_FLOAT_EQ(Driver::NextFov(0.79f, false, 5.0f, 10.0f), Driver::kNarrowestFov);
}

// A racer without bodies: the rules only.
class PlayerRulesTest : public ::testing::Test
{
  protected:
    // Builds a player driver on a racer with no physics bodies and binds it to the fake race, so
    // each DriveFrame runs only the rules.
    void SetUp() override
    {
        AttachPlayerController(racer, {}, false);
        race.Join(racer);
        driver = PlayerControllerOf(racer);
        race.Bind(*driver);
        // Full budgets of 100 health and 20 energy make every later reset to the maximum visible
        // as these values.
        driver->healthMax = driver->health = 100.0f;
        driver->energyMax = driver->energy = 20.0f;
        // Respawns in these tests land at this checkpoint, lifted by 150 in y. Wrecks and drowning
        // also add 450 in x, giving (1450, 350, 2000), while key and grid respawns land at (1000,
        // 350, 2000).
        race.fakes.point.position[0] = D3DXVECTOR3(1000.0f, 200.0f, 2000.0f);
        race.fakes.point.yaw[0] = -QV7_Buggy::kQuarterTurn; // offsets stay unturned
        // 5000 ms since the checkpoint was passed is well past the 1600 ms refusal window, so
        // respawns are not blocked by it.
        race.fakes.sincePassed = 5000.0f;
        racer.placementHold = 0;
    }
    // Each call is one DriveFrame of dt ms, 10 ms by default, so 80 frames are 800 ms.
    void Frames(int count, float dt = 10.0f)
    {
        for (int i = 0; i < count; ++i)
            driver->DriveFrame(dt);
    }

    drivetest::FakeRace race;
    QV7_Buggy racer;
    QV7_PlayerController* driver = nullptr;
};

TEST_F(PlayerRulesTest, AWreckRespawnsAtTheCheckpointWithTheOffset800MsLater)
{
    // A negative health counts as a wreck and is clamped to 0 in the same frame.
    driver->health = -3.0f;
    Frames(1);
    EXPECT_EQ(driver->destroyed, 1);
    EXPECT_EQ(racer.wrecked, 1);
    EXPECT_EQ(driver->health, 0.0f);
    EXPECT_EQ(driver->destroyedNotice, 1);
    EXPECT_EQ(driver->handBrakeOn, 1);
    EXPECT_EQ(race.Effects(), std::vector<std::string>{"Explode"});
    // The wreck lasts through 800 ms and ends on the following frame, when the respawn resets
    // health and passage time and starts the respawn lock.
    Frames(80); // 800 ms: not yet over
    EXPECT_EQ(driver->destroyed, 1);
    Frames(1);
    EXPECT_EQ(driver->destroyed, 0);
    EXPECT_EQ(racer.wrecked, 0);
    EXPECT_EQ(driver->health, 100.0f);
    EXPECT_EQ(driver->respawnRequested, 0);
    EXPECT_EQ(driver->respawnLock, 1);
    EXPECT_EQ(race.fakes.sincePassed, 0.0f);
    EXPECT_EQ(racer.position, D3DXVECTOR3(1450.0f, 350.0f, 2000.0f));
    EXPECT_EQ(racer.placementHold, 1);
    // A wreck leaves no beam behind.
    EXPECT_EQ(race.Effects(), std::vector<std::string>{"Explode"});
}

// A wreck during the countdown is not marked destroyed and does not respawn. The respawn waits
// until the countdown ends and then lands without the 450 x offset.
TEST_F(PlayerRulesTest, AWreckOnTheGridRespawnsOnlyOnceTheCountdownIsOver)
{
    race.fakes.session.countdownRunning = 1;
    driver->health = 0.0f;
    Frames(100);
    EXPECT_EQ(driver->destroyed, 0);
    EXPECT_EQ(driver->respawnLock, 0);
    EXPECT_EQ(racer.position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    race.fakes.session.countdownRunning = 0;
    Frames(1);
    EXPECT_EQ(driver->respawnLock, 1);
    EXPECT_EQ(racer.position, D3DXVECTOR3(1000.0f, 350.0f, 2000.0f));
}

// Each press is taken once. While the respawn lock runs, new presses are dropped, not queued.
// Outside the lock, a request stays pending while an opponent passed the checkpoint less than 1600
// ms ago.
TEST_F(PlayerRulesTest, TheRespawnKeyWaitsForTheLockAndTheCheckpoint)
{
    // The press is read after the respawn rule: it acts in the next frame.
    race.Hold(KEY_Respawn);
    Frames(1);
    EXPECT_EQ(driver->respawnRequested, 1);
    Frames(1);
    EXPECT_EQ(racer.position, D3DXVECTOR3(1000.0f, 350.0f, 2000.0f));
    EXPECT_EQ(race.Effects(), std::vector<std::string>{"Beam"});
    EXPECT_EQ(driver->respawnLock, 1);
    // Held down it does not fire again; a press inside the lock is dropped.
    Frames(10);
    EXPECT_EQ(driver->respawnRequested, 0);
    race.Release(KEY_Respawn);
    Frames(40);
    race.Hold(KEY_Respawn);
    Frames(2);
    EXPECT_EQ(driver->respawnRequested, 0);
    EXPECT_EQ(race.Effects().size(), 1u);
    race.Release(KEY_Respawn);
    Frames(60); // the lock is over
    EXPECT_EQ(driver->respawnLock, 0);
    // An opponent passed the checkpoint 1 s ago: refused until 1600 ms.
    race.fakes.sincePassed = 1000.0f;
    race.Hold(KEY_Respawn);
    Frames(2);
    // At 1000 ms the request is held pending but no Beam is added; raising the time to 1601 lets
    // it go through in the next frame.
    EXPECT_EQ(driver->respawnRequested, 1);
    EXPECT_EQ(race.Effects().size(), 1u);
    race.fakes.sincePassed = 1601.0f;
    Frames(1);
    EXPECT_EQ(driver->respawnRequested, 0);
    EXPECT_EQ(race.Effects().size(), 2u);
    // Last passed by the viewed buggy: at once.
    race.Release(KEY_Respawn);
    // 110 frames clear the lock from the last respawn before the viewed-buggy case is tried.
    Frames(110);
    race.fakes.sincePassed = 10.0f;
    race.fakes.point.passedByViewed = 1;
    race.Hold(KEY_Respawn);
    Frames(2);
    EXPECT_EQ(race.Effects().size(), 3u);
}

// A press during the countdown is thrown away, not kept pending. Without a checkpoint the request
// is kept, but nothing respawns and no lock starts.
TEST_F(PlayerRulesTest, TheRespawnKeyDuringTheCountdownAndWithoutACheckpointDoesNothing)
{
    race.fakes.session.countdownRunning = 1;
    race.Hold(KEY_Respawn);
    Frames(1);
    EXPECT_EQ(driver->respawnRequested, 0);
    race.Release(KEY_Respawn);
    race.fakes.session.countdownRunning = 0;
    race.fakes.hasCheckpoint = false;
    Frames(1);
    race.Hold(KEY_Respawn);
    Frames(3);
    EXPECT_EQ(driver->respawnRequested, 1); // pending until there is a checkpoint
    EXPECT_EQ(driver->respawnLock, 0);
}

// Being below the water level (100 under 150) respawns the buggy at once with health and energy
// restored, the drowned notice set and a Beam effect.
TEST_F(PlayerRulesTest, BelowTheWaterTheBuggyRespawnsInTheSameFrame)
{
    race.fakes.session.hasWater = 1;
    race.fakes.session.waterLevel = 150.0f;
    racer.position = D3DXVECTOR3(500.0f, 100.0f, 500.0f);
    driver->health = 30.0f;
    driver->energy = 1.0f;
    Frames(1);
    EXPECT_EQ(driver->drownedNotice, 1);
    EXPECT_EQ(driver->health, 100.0f);
    EXPECT_EQ(driver->energy, 20.0f);
    EXPECT_EQ(racer.position, D3DXVECTOR3(1450.0f, 350.0f, 2000.0f));
    EXPECT_EQ(race.Effects(), std::vector<std::string>{"Beam"});
    // Not during the countdown.
    racer.position.y = 100.0f;
    driver->drownedNotice = 0;
    race.fakes.session.countdownRunning = 1;
    Frames(1);
    EXPECT_EQ(driver->drownedNotice, 0);
}

// Per 100 ms frame, health gains regen / 100 (2 gives 0.02) and energy gains regen / 20 (3 gives
// 0.15). Energy stops at its maximum of 20, while health stays far below 100 here.
TEST_F(PlayerRulesTest, BudgetsRegenerateUpToTheirMaximaAndNoticesClearAfterTwoSeconds)
{
    driver->health = 50.0f;
    driver->healthRegen = 2.0f;
    driver->energy = 10.0f;
    driver->energyRegen = 3.0f;
    Frames(1, 100.0f);
    EXPECT_NEAR(driver->health, 50.02f, 1e-4f);
    EXPECT_NEAR(driver->energy, 10.15f, 1e-4f);
    Frames(100, 100.0f);
    EXPECT_NEAR(driver->health, 50.0f + 0.02f * 101.0f, 1e-3f);
    EXPECT_EQ(driver->energy, 20.0f);
    // A negative energy is clamped to 0 and raises the low power notice in that frame.
    driver->energy = -1.0f;
    racer.wrongCheckpoint = 1;
    Frames(1);
    EXPECT_EQ(driver->energy, 0.0f);
    EXPECT_EQ(driver->lowPowerNotice, 1);
    EXPECT_EQ(driver->wrongCheckpointNotice, 1);
    // Notices stay up for 2000 ms of frames and clear on the next one, which also resets the
    // racer's wrong checkpoint flag and the notice timer.
    Frames(199); // 2000 ms
    EXPECT_EQ(driver->lowPowerNotice, 1);
    Frames(1);
    EXPECT_EQ(driver->lowPowerNotice, 0);
    EXPECT_EQ(driver->wrongCheckpointNotice, 0);
    EXPECT_EQ(racer.wrongCheckpoint, 0);
    EXPECT_EQ(driver->noticeTime, 0.0f);
}

// Slots 1, 3 and 5 are filled. Stepping skips empty slots and wraps at both ends. Direct selection
// of an empty slot leaves the choice alone. Every key acts once per press, however many frames it
// is held.
TEST_F(PlayerRulesTest, WeaponKeysSelectStepAndToggleOncePerPress)
{
    EquipmentSlots& slots = racer.equipment;
    slots.Fill(1, nullptr, 0);
    slots.Fill(3, nullptr, 0);
    slots.Fill(5, nullptr, 0);
    slots.selected = 5;
    race.Hold(KEY_NextWeapon);
    Frames(3); // wraps to 1, once per press
    EXPECT_EQ(slots.selected, 1);
    race.Release(KEY_NextWeapon);
    Frames(1);
    race.Hold(KEY_NextWeapon);
    Frames(1);
    EXPECT_EQ(slots.selected, 3); // skips the empty slot 2
    race.Release(KEY_NextWeapon);
    race.Hold(KEY_PreviousWeapon);
    Frames(1);
    EXPECT_EQ(slots.selected, 1);
    race.Release(KEY_PreviousWeapon);
    Frames(1);
    race.Hold(KEY_PreviousWeapon);
    Frames(1);
    EXPECT_EQ(slots.selected, 5); // wraps back
    race.Release(KEY_PreviousWeapon);
    race.Hold(KEY_SelectWeapon2); // empty
    Frames(1);
    EXPECT_EQ(slots.selected, 5);
    // KEY_SelectWeapon2 is still held here, so this also shows a second key acting while another
    // stays down.
    race.Hold(KEY_SelectWeapon3);
    Frames(1);
    EXPECT_EQ(slots.selected, 3);

    race.Hold(KEY_Shield); // no shield fitted
    Frames(2);
    EXPECT_EQ(racer.Weapons().shieldRequest, 0);
    race.Release(KEY_Shield);
    Frames(1);
    slots.Fill(EquipmentSlots::kShieldSlot, nullptr, 0);
    race.Hold(KEY_Shield);
    Frames(5);
    EXPECT_EQ(racer.Weapons().shieldRequest, 1); // raised once for the held key

    // No fire request is raised while the session's last grid line is held.
    race.Hold(KEY_Shoot);
    race.fakes.session.lastGridLineHeld = 1;
    Frames(1);
    EXPECT_EQ(racer.Weapons().fireRequest, 0);
    race.fakes.session.lastGridLineHeld = 0;
    Frames(1);
    EXPECT_EQ(racer.Weapons().fireRequest, 1);
}

// Keys still held when a race ends are presses for the next race's driver.
TEST_F(PlayerRulesTest, ANewDriverTakesTheOneShotKeysHeldForTheLastAsPresses)
{
    // Both buggies get the same slots, selection and shield so their one-shot results can be
    // compared.
    const auto fitted = [](QV7_Buggy& buggy)
    {
        buggy.equipment.Fill(1, nullptr, 0);
        buggy.equipment.Fill(3, nullptr, 0);
        buggy.equipment.Fill(EquipmentSlots::kShieldSlot, nullptr, 0);
        buggy.equipment.selected = 1;
    };
    fitted(racer);
    race.Hold(KEY_Respawn);
    race.Hold(KEY_NextWeapon);
    race.Hold(KEY_Shield);
    Frames(1);
    ASSERT_EQ(driver->respawnRequested, 1);

    // The second driver is bound without the race being stepped in between, so the keys are still
    // down from the first driver's frame.
    QV7_Buggy next;
    AttachPlayerController(next, {}, false);
    fitted(next);
    QV7_PlayerController* nextDriver = PlayerControllerOf(next);
    race.Bind(*nextDriver);
    nextDriver->DriveFrame(10.0f);
    EXPECT_EQ(nextDriver->respawnRequested, 1);
    EXPECT_EQ(next.equipment.selected, 3);
    EXPECT_EQ(next.Weapons().shieldRequest, 1);
}

// Turbo needs the throttle and no countdown. The countdown also holds the hand brake. Turbo burns
// 1 per ms, so a 10 ms frame takes 4000 to 3990.
TEST_F(PlayerRulesTest, ThrottleReverseTurboAndTheirGates)
{
    driver->turbo = driver->turboMax = 4000.0f;
    race.Hold(KEY_Turbo); // without throttle: nothing
    Frames(1);
    EXPECT_EQ(driver->turboBurning, 0);
    EXPECT_EQ(driver->turbo, 4000.0f);
    race.Hold(KEY_Accelerate);
    race.fakes.session.countdownRunning = 1;
    Frames(1);
    EXPECT_EQ(driver->turboBurning, 0);
    EXPECT_EQ(driver->handBrakeOn, 1);
    race.fakes.session.countdownRunning = 0;
    Frames(1);
    EXPECT_EQ(driver->turboBurning, 1);
    EXPECT_EQ(driver->turbo, 3990.0f);
    EXPECT_EQ(driver->driveInput, 1);
    EXPECT_EQ(driver->handBrakeOn, 0);
    race.Release(KEY_Turbo);
    race.Release(KEY_Accelerate);

    // Reversing releases the placement hold, just as the throttle does.
    racer.placementHold = 1;
    race.Hold(KEY_Reverse);
    Frames(1);
    EXPECT_EQ(driver->reversing, 1);
    EXPECT_EQ(racer.placementHold, 0);
    EXPECT_EQ(driver->driveInput, 1);
    // The first frames from a standstill turn the driver round.
    EXPECT_EQ(driver->lookBack, 1);
    race.Release(KEY_Reverse);
    Frames(1);
    EXPECT_EQ(driver->lookBack, 0);

    // While airborne nothing drives and the steering centres.
    racer.airborne = 1;
    driver->steerAngle = 0.2f;
    race.Hold(KEY_Accelerate);
    race.Hold(KEY_SteerLeft);
    Frames(1);
    EXPECT_EQ(driver->driveInput, 0);
    EXPECT_NEAR(driver->steerAngle, 0.19f, 1e-6f);
    // A teleport's steering lock holds the wheels straight.
    racer.airborne = 0;
    // The steering lock timer counts down by the frame length, and while it runs the angle is
    // forced to 0.
    driver->steerLockTimer = 250.0f;
    Frames(1);
    EXPECT_EQ(driver->steerAngle, 0.0f);
    EXPECT_EQ(driver->steerLockTimer, 240.0f);
}
} // namespace

namespace
{
// Bindings of 500 and up in QV7_Windows settings are read through the fake race's axes. An
// accelerate axis must exceed 20 to count as drive input, and a bound axis replaces the keyboard
// for that action.
TEST_F(PlayerRulesTest, ControllerAxesDriveAndSteerBeyondTheirThreshold)
{
    QV7_Windows windows; // the bindings the driver reads
    windows.m_Settings.Keys[KEY_Accelerate][0] = 503;
    windows.m_Settings.Keys[KEY_Reverse][1] = 502;
    windows.m_Settings.Keys[KEY_SteerLeft][0] = 500;
    race.fakes.axes[503] = 20;
    race.fakes.axes[500] = 1000;
    race.Hold(KEY_Accelerate); // the keyboard does not count beside an axis
    Frames(1);
    EXPECT_EQ(driver->driveInput, 0);
    EXPECT_EQ(driver->handBrakeOn, 0);
    // Full left deflection, then centring of 0.01 in the same frame (no key down).
    EXPECT_NEAR(driver->steerAngle, 0.29f, 1e-6f);
    // 21 is the first reading past the threshold, so drive input turns on.
    race.fakes.axes[503] = 21;
    Frames(1);
    EXPECT_EQ(driver->driveInput, 1);
    race.fakes.axes[503] = 0;
    // A reverse axis of 600 sets reversing but leaves drive input off.
    race.fakes.axes[502] = 600;
    Frames(1);
    EXPECT_EQ(driver->reversing, 1);
    EXPECT_EQ(driver->driveInput, 0); // only the keyboard reverse counts as drive input
}
} // namespace
