// The player's throttle, reverse, turbo, steering and brake, and what they
// make of the buggy's wheel joints and wheel masses.
#include "race/drivers/QV7_PlayerController.h"
#include "race/drivers/WheelWeights.h"
#include "race/physics/QV7_Buggy.h"

#include "media/QV7_SoundSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
// The frame the turbo started burning plays its sound once.
int g_turboSoundLatch = 0;

float SumOfAbs(const dReal* v)
{
    return float(std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]));
}

float GroundSpeedOf(dBodyID chassis)
{
    const dReal* v = dBodyGetLinearVel(chassis);
    return float(std::fabs(v[0]) + std::fabs(v[2]));
}

float MeanHeight(const dBodyID (&wheels)[2])
{
    float sum = 0.0f;
    for (dBodyID wheel : wheels)
        if (wheel)
            sum += float(dBodyGetPosition(wheel)[1]);
    return sum * 0.5f;
}

// The body's local x axis is the first column of ODE's rotation matrix (elements 0, 4 and 8), and
// its negation is taken as the buggy's nose.
D3DXVECTOR3 Nose(dBodyID body)
{
    const dReal* r = dBodyGetRotation(body);
    return D3DXVECTOR3(-float(r[0]), -float(r[4]), -float(r[8]));
}

// Axis 2 of a hinge-2 joint is the wheel's spin; this sets its target velocity and the force
// allowed to reach it. Absent joints are skipped.
void SetMotor(dJointID joint, float velocity, float force)
{
    if (!joint)
        return;
    dJointSetHinge2Param(joint, dParamVel2, velocity);
    dJointSetHinge2Param(joint, dParamFMax2, force);
}
} // namespace

// Each frame starts from no command. Reverse runs before accelerate, so accelerate overwrites it
// when both are held; turbo needs the positive command accelerate leaves; and Brake runs last, so
// its motors replace those SetWheelMotors set.
void QV7_PlayerController::DriveInput(float dt, const DriveSession& session, FrameFlags& flags)
{
    driveCommand = 0.0f;
    reversing = 0;
    if (respawnLock)
    {
        respawnLockTime += dt;
        if (respawnLockTime > kRespawnLockMs)
            respawnLock = 0;
    }
    ApplyReverse(dt);
    ApplyAccelerate(dt);
    ApplyTurbo(dt, session);
    slopeTerm = SlopeTerm(MeanHeight(buggy->rearWheelBodies) - MeanHeight(buggy->frontWheelBodies));
    ReadOrientation();
    driveCommand = ClimbHelp(driveCommand, slopeTerm, buggy->placementHold != 0, destroyed != 0);
    SetWheelMotors();
    Steer(dt);
    Drown(session, flags);
    Respawn(session, flags);
    RunRespawnKey(session);
    Brake(session);
}

// Reversing from a standstill makes the driver look back over his shoulder.
bool QV7_PlayerController::ApplyReverse(float dt)
{
    const bool free = !respawnLock && !Airborne();
    bool axisBound = false;
    const int magnitude = AxisOf(KEY_Reverse, &axisBound);
    bool joystick = false;
    // An axis at magnitude 400 gives -20; the reverse key then overrides it with -60, and only the
    // key marks driveInput.
    if (axisBound && free && magnitude >= kAxisThreshold)
    {
        driveCommand = -0.05f * float(magnitude);
        joystick = true;
    }
    const bool keyboard = free && KeyOf(KEY_Reverse);
    if (keyboard)
    {
        driveCommand = -60.0f;
        driveInput = 1;
    }
    else if (!joystick)
        lookBack = 0;
    if (!joystick && !keyboard)
        return false;
    reversing = 1;
    buggy->placementHold = 0;
    // The launch ramp drains at 0.1 per ms while reversing. groundSpeed here is the last frame's
    // value, because SetWheelMotors updates it later in the frame.
    launchRamp = std::max(launchRamp - 0.1f * dt, 0.0f);
    // Looking back starts only from a near standstill with the ramp empty; the latch keeps it on
    // until accelerate clears it.
    if (launchRamp == 0.0f && groundSpeed < 0.4f)
        lookBack = lookBackLatch = 1;
    if (lookBackLatch)
        lookBack = 1;
    return true;
}

void QV7_PlayerController::ApplyAccelerate(float dt)
{
    const bool free = !respawnLock && !Airborne();
    bool axisBound = false;
    const int magnitude = AxisOf(KEY_Accelerate, &axisBound);
    bool accelerating = false;
    // With an axis bound to accelerate, the keyboard binding is not read, even when the axis is
    // under the threshold.
    if (axisBound && free)
    {
        if (magnitude >= kAxisThreshold)
        {
            driveCommand = 0.03f * float(magnitude);
            accelerating = true;
        }
    }
    else if (free && KeyOf(KEY_Accelerate))
    {
        driveCommand = 30.0f;
        accelerating = true;
    }
    if (!accelerating)
    {
        accelerateTime = 0.0f;
        launchRamp = std::max(launchRamp - 0.025f * dt, 0.0f);
        return;
    }
    lookBack = lookBackLatch = reversing = 0;
    buggy->placementHold = 0;
    driveInput = 1;
    // The ramp rises 0.05 per ms for the first 400 ms of holding, reaching 20 at 400 ms from
    // empty, then sinks 0.025 per ms.
    accelerateTime += dt;
    if (accelerateTime < 400.0f)
        launchRamp = std::min(launchRamp + 0.05f * dt, 20.0f);
    else
        launchRamp = std::max(launchRamp - 0.025f * dt, 0.0f);
}

void QV7_PlayerController::ApplyTurbo(float dt, const DriveSession& session)
{
    // The turbo budget drains 1 per ms of burn, so a budget of 4000 lasts 4 s.
    const bool accelerating = driveCommand > 0.0f;
    if (accelerating && KeyOf(KEY_Turbo) && !respawnLock && !Airborne() && turbo > 0.0f &&
        !session.countdownRunning)
    {
        driveCommand = 75.0f;
        reversing = 0;
        buggy->placementHold = 0;
        driveInput = 1;
        turboBurning = 1;
        turbo = std::max(turbo - dt, 0.0f);
    }
    // The sound plays on the frame turboBurning turns on; the latch is a single one for the whole
    // process, shared by every player driver.
    if (turboBurning && !g_turboSoundLatch && g_soundSystem)
        g_soundSystem->PlaySoundAt(g_soundSystem->m_Slots[SOUND_TURBO], buggy->position.x, buggy->position.y,
                                   buggy->position.z);
    g_turboSoundLatch = turboBurning;
}

void QV7_PlayerController::ReadOrientation()
{
    dBodyID chassis = buggy->ChassisBody();
    if (chassis)
    {
        const dReal* v = dBodyGetLinearVel(chassis);
        chassisVelocity = D3DXVECTOR3(float(v[0]), float(v[1]), float(v[2]));
        forwardAxis = Nose(chassis);
        // The local x axis' z component runs on to +-2 past a quarter turn.
        const float x = -forwardAxis.x, z = -forwardAxis.z;
        // The local x axis' (x, z) is folded into one value from -2 to 2 that keeps tracking past
        // a quarter turn: x >= 0 keeps z, and (-1, 0) gives 2. Scaled by pi/2, the result spans
        // about -pi to pi.
        const float folded = x >= 0.0f ? z : (z >= 0.0f ? 2.0f - z : -2.0f - z);
        headingIndicator = folded * 1.5707964f;
    }
    if (!buggy->bodies.empty() && buggy->bodies[0])
        firstBodyForwardAxis = Nose(buggy->bodies[0]);
}

void QV7_PlayerController::SetWheelMotors()
{
    const WheelMotor motor =
        MotorFor(driveCommand, steerAngle, enginePower, turboBurning != 0, slowTimer != 0.0f);
    for (dJointID joint : buggy->drivenJoints)
        SetMotor(joint, motor.velocity, motor.rearForce);
    for (dJointID joint : buggy->steeredJoints)
        SetMotor(joint, motor.velocity, motor.frontForce);
    // After the motors are set, driveCommand holds the steering-scaled command, or the spin of
    // rear wheel 1 when that wheel exists. groundSpeed is refreshed for this frame's view and the
    // next frame's reverse check.
    driveCommand = motor.command;
    if (buggy->rearWheelBodies[1])
        driveCommand = SumOfAbs(dBodyGetAngularVel(buggy->rearWheelBodies[1]));
    if (dBodyID chassis = buggy->ChassisBody())
        groundSpeed = GroundSpeedOf(chassis);
}

void QV7_PlayerController::Steer(float dt)
{
    const bool airborne = Airborne();
    bool axisBound = false;
    // Right is read after left, so with both axes past the threshold right wins; key steering then
    // integrates on top of the axis angle.
    int magnitude = AxisOf(KEY_SteerLeft, &axisBound);
    if (axisBound && !airborne && magnitude >= kAxisThreshold)
        steerAngle = SteerFromAxis(magnitude, true);
    magnitude = AxisOf(KEY_SteerRight, &axisBound);
    if (axisBound && !airborne && magnitude >= kAxisThreshold)
        steerAngle = SteerFromAxis(magnitude, false);
    const bool left = KeyOf(KEY_SteerLeft), right = KeyOf(KEY_SteerRight);
    if (!airborne)
        steerAngle = SteerWithKeys(steerAngle, left, right, dt);
    if (steerLockTimer != 0.0f)
        steerAngle = 0.0f;
    // Centring also runs while airborne, and it still runs with only an axis held: axis 500 at dt
    // 16 leaves 0.139 rather than 0.155.
    if ((!left && !right) || airborne)
        steerAngle = CentreSteering(steerAngle, dt);
}

void QV7_PlayerController::Brake(const DriveSession& session)
{
    // Any one of handbrake, placement hold, countdown or a wreck brakes: zero wheel speed at force
    // 10 on every wheel, replacing the driving motors.
    const bool braking =
        KeyOf(KEY_HandBrake) || buggy->placementHold || session.countdownRunning || destroyed;
    handBrakeOn = braking ? 1 : 0;
    if (!braking)
        return;
    driveInput = 0;
    for (dJointID joint : buggy->drivenJoints)
        SetMotor(joint, 0.0f, 10.0f);
    for (dJointID joint : buggy->steeredJoints)
        SetMotor(joint, 0.0f, 10.0f);
}

// The stops are set low, high, low so that the pair is taken whichever way
// the angle moved since the last frame.
void QV7_PlayerController::SetSteeringJoints()
{
    for (dJointID joint : buggy->steeredJoints)
    {
        if (!joint)
            continue;
        // Axis 1's motor force is 0, so only the stops 0.0001 either side of steerAngle hold the
        // wheel at that angle.
        dJointSetHinge2Param(joint, dParamFMax, 0);
        dJointSetHinge2Param(joint, dParamLoStop, steerAngle - 0.0001);
        dJointSetHinge2Param(joint, dParamHiStop, steerAngle + 0.0001);
        dJointSetHinge2Param(joint, dParamLoStop, steerAngle - 0.0001);
    }
}

void QV7_PlayerController::TransferWeight()
{
    wheelweights::TransferWeight(*buggy);
}
