// The player's driver: its life, the frame's order of work, the controls it
// reads, and the driving arithmetic kept apart so that it can be checked
// without a buggy.
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/physics/RaceView.h"

#include "engine/QV7_FrameManager.h"
#include "media/QV7_Input.h"
#include "media/QV7_Joysticks.h"
#include "race/drivers/EngineNote.h"
#include "race/physics/QV7_Buggy.h"
#include "shell/QV7_Windows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Each constructor sets this, so the newest player driver wins; a destructor clears it only while
// it still points at that same driver.
QV7_PlayerController* g_playerController = nullptr;

namespace
{
constexpr InputCode kFirstAxisCode = 500;
constexpr InputCode kLastAxisCode = 511;

// Without window data the bindings come from a default GameSettings made once; callers read the
// first two codes of each action.
const InputCode* Bindings(KeyAction action)
{
    if (g_windowsData)
        return g_windowsData->m_Settings.Keys[action];
    static const GameSettings defaults;
    return defaults.Keys[action];
}
} // namespace

// With no race view the session keeps its defaults. Otherwise flag 0 is the countdown and the last
// release flag is the last grid line; hasWater is set only when the view reports a water level.
DriveSession QV7_PlayerController::SessionOfTheRace() const
{
    DriveSession session;
    const RaceView* race = QV7_PhysicsGroup::RaceViewOf(buggy);
    if (!race)
        return session;
    const int* releaseFlags = race->ReleaseFlags();
    session.countdownRunning = releaseFlags[0];
    session.lastGridLineHeld = releaseFlags[RaceView::kReleaseFlagCount - 1];
    session.viewedBuggy = race->ViewedBuggy();
    if (race->WaterLevel(&session.waterLevel))
        session.hasWater = 1;
    return session;
}

int QV7_PlayerController::DeviceKeyDown(InputCode code)
{
    return g_input ? g_input->IsKeyDown(code) : 0;
}

int QV7_PlayerController::DeviceCodeState(InputCode code)
{
    return g_joysticks ? std::abs(g_joysticks->GetCodeState(code)) : 0;
}

QV7_PlayerController::QV7_PlayerController()
{
    cameraMode = CAMERA_MODE_NEAR;
    g_playerController = this;
}

QV7_PlayerController::~QV7_PlayerController()
{
    if (g_playerController == this)
        g_playerController = nullptr;
    if (RacerEffects* effects = RacerEffects::Of(buggy); wreckEffect && effects)
        effects->EndKept(wreckEffect);
}

void QV7_PlayerController::Drive()
{
    DriveFrame(g_frameManager ? g_frameManager->m_LastFrameMs : 0.0f);
}

void QV7_PlayerController::DriveFrame(float dt)
{
    if (!buggy)
        return;
    // EndWreck fills the flags before DriveInput passes them on to the respawn. Weapons fire only
    // once the last grid line is released, driving input is skipped in camera mode 0, and the
    // joints and weight are set after the motors.
    const DriveSession session = readSession ? readSession() : SessionOfTheRace();
    FrameFlags flags;
    RunTimers(dt);
    EndWreck(dt, flags);
    StartWreck();
    RunBudgets(dt);
    RunHorn();
    RunWeaponKeys();
    buggy->Weapons().fireRequest = KeyOf(KEY_Shoot) && !session.lastGridLineHeld;
    RunCameraKeys();
    if (cameraMode != 0)
        DriveInput(dt, session, flags);
    ReportThrottle(*this, buggy->Weapons());
    SetSteeringJoints();
    TransferWeight();
    Splash(dt, session);
    RaiseDust(session);
    if (RacerEffects* effects = RacerEffects::Of(buggy))
        effects->ShowBroken(*buggy);
    WidenView(dt);
}

bool QV7_PlayerController::KeyOf(KeyAction action) const
{
    const InputCode* codes = Bindings(action);
    for (int i = 0; i < 2; ++i)
        if (codes[i] >= 0 && keyDown(codes[i]) > 0)
            return true;
    return false;
}

int QV7_PlayerController::AxisOf(KeyAction action, bool* bound) const
{
    // bound becomes true for any axis binding, even one whose magnitude is 0; the second axis is
    // read only when the first gave 0.
    const InputCode* codes = Bindings(action);
    *bound = false;
    int magnitude = 0;
    for (int i = 0; i < 2; ++i)
    {
        if (codes[i] < kFirstAxisCode || codes[i] > kLastAxisCode)
            continue;
        *bound = true;
        if (magnitude == 0)
            magnitude = codeState(codes[i]);
    }
    return magnitude;
}

bool QV7_PlayerController::Airborne() const
{
    return buggy->airborne != 0;
}

float QV7_PlayerController::SteerWithKeys(float angle, bool left, bool right, float dt)
{
    // With dt 10 from angle 0, left adds 0.0045 and then, as that is still under 0.012, another
    // 0.012, giving 0.0165. From -0.1 it gives -0.0835.
    if (left)
    {
        angle += 0.00045f * dt;
        if (angle < 0.0012f * dt)
            angle += 0.0012f * dt;
        angle = std::min(angle, kMaxSteer);
    }
    if (right)
    {
        angle -= 0.00045f * dt;
        if (angle > -0.0012f * dt)
            angle -= 0.0012f * dt;
        angle = std::max(angle, -kMaxSteer);
    }
    return angle;
}

float QV7_PlayerController::SteerFromAxis(int magnitude, bool left)
{
    // A magnitude of 500 gives 0.155 rad; 1000 would give 0.31 and is capped at 0.3.
    const float angle = std::min(0.00031f * float(magnitude), kMaxSteer);
    return left ? angle : -angle;
}

float QV7_PlayerController::CentreSteering(float angle, float dt)
{
    const float step = 0.001f * dt;
    // At dt 16 the step is 0.016, so an angle of 0.01 snaps to 0 instead of overshooting.
    if (std::fabs(angle) < step)
        return 0.0f;
    return angle > 0.0f ? angle - step : angle + step;
}

QV7_PlayerController::WheelMotor QV7_PlayerController::MotorFor(float command, float steerAngle,
                                                                float enginePower, bool turboBurning,
                                                                bool slowed)
{
    WheelMotor motor;
    // A negative command is reverse and spins the wheels at +30 (22.5 slowed). Forward spins them
    // at -enginePower times 3, or 3.3 with turbo, 2.5 or 2.8 slowed: power 10 gives -30.
    if (command < 0.0f)
        motor.velocity = slowed ? 22.5f : 30.0f;
    else
    {
        float k = turboBurning ? 3.3f : 3.0f;
        if (slowed)
            k = turboBurning ? 2.8f : 2.5f;
        motor.velocity = -enginePower * k;
    }
    // Steering raises the command: at 0.3 rad a command of 30 becomes 48, giving 9.6 force on both
    // axles. Reverse at -60, straight, gives 6 rear and 2.4 front.
    motor.command = command * (2.0f * std::fabs(steerAngle) + 1.0f);
    const float size = std::fabs(motor.command);
    if (motor.command < 0.0f)
    {
        motor.rearForce = size * 0.1f;
        motor.frontForce = size * 0.04f;
    }
    else
        motor.rearForce = motor.frontForce = size * 0.2f;
    return motor;
}

float QV7_PlayerController::ClimbHelp(float command, float slope, bool held, bool destroyedNow)
{
    // Only a command of exactly 30 gets the boost: slope -0.5 gives 55, and slope -0.8 or steeper
    // reaches the cap of 70. Turbo's 75 is left alone.
    if (command == 30.0f && slope < 0.0f)
        command = std::min(30.0f - 50.0f * slope, 70.0f);
    if (!held)
        command += slope;
    if (held || destroyedNow)
        command = 0.0f;
    return command;
}

float QV7_PlayerController::SlopeTerm(float rearMinusFront)
{
    constexpr float kDeadZone = 0.04f;
    // A height difference of 0.14 gives 0.5 and -0.14 gives -0.5; anything within 0.04 of level
    // gives 0.
    float pitch = 0.0f;
    if (rearMinusFront > kDeadZone)
        pitch = rearMinusFront - kDeadZone;
    else if (rearMinusFront < -kDeadZone)
        pitch = rearMinusFront + kDeadZone;
    return 5.0f * pitch;
}

float QV7_PlayerController::NextFov(float fov, bool turbo, float groundSpeed, float dt)
{
    if (turbo)
    {
        if (fov >= kWidestFov)
            return fov;
        // At ground speed 1.2 the target is 1.0. A narrower view widens 0.001 per ms towards it,
        // while a wider one drops straight to it; both branches stop at the narrowest view.
        const float target = std::min((groundSpeed + 0.8f) * 0.5f, kWidestFov);
        fov = target > fov ? fov + 0.001f * dt : target;
    }
    else
        fov -= 0.001f * dt;
    return std::max(fov, kNarrowestFov);
}
