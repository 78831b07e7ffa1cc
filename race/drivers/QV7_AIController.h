// The computer driver of an opponent racer: it follows the island's waypoints
// at a pace set by the player's difficulty and its standing against the
// viewed buggy, picks and fires weapons, raises its shield and jammer, and
// respawns itself when stuck, drowned or wrecked. Once a frame (Drive),
// before the physics steps.
#pragma once

#include "race/physics/QV7_DriveController.h"

#include "shell/QV7_Collection.h"

#include <functional>

class EffectInstance;
class RacerEffects;
class QV7_Buggy;
class QV7_WaypointList;
struct WaypointRecord;

// The race around a computer driver, as Drive reads it.
struct ComputerDrivingRace
{
    const QV7_Buggy* viewed = nullptr;
    const QV7_Collection<QV7_Buggy>* racers = nullptr;
    const QV7_WaypointList* waypoints = nullptr;
    // The five start flags (1: held): the countdown, then the grid lines.
    // Null: everything released.
    const int* releaseFlags = nullptr;
    float waterLevel = -1.0e30f;
    // The ground's height at (x, z), render units; unset: the respawn point's own.
    std::function<float(float x, float z)> groundHeight;
    int difficulty = 1;
    int tutorial = 0;
};

// The answer of the checkpoint logic to a respawn request.
enum RespawnAnswer
{
    RESPAWN_NO_CHECKPOINT = 0, // no checkpoint passed yet: the request is dropped
    RESPAWN_WAIT = 1,          // its checkpoint was used 1600 ms ago or less
    RESPAWN_READY = 2,         // pose given; the checkpoint's timer restarted
};

class QV7_AIController : public QV7_DriveController
{
  public:
    static constexpr float kWreckMs = 800.0f;
    static constexpr float kRespawnLockMs = 1000.0f;
    // No racer is put down where another stands this near (render units,
    // across the ground): a buggy's length and more.
    static constexpr float kRespawnClearance = 450.0f;
    // With another racer on the checkpoint's respawn point, the spots tried
    // instead: this far along the road ahead of it, then behind it (the
    // checkpoints stand on straights). Ahead first: the racer in the way is
    // most often one put down a moment ago, or a player stopped there, and a
    // buggy put down behind it would only drive into it.
    static constexpr float kRespawnStep = 600.0f;
    // How long a respawn waits with every spot taken before it goes ahead
    // at the point itself; a drowned or wrecked buggy never waits.
    static constexpr float kRespawnWaitLimitMs = 3000.0f;

    QV7_AIController();
    ~QV7_AIController() override;
    int Kind() const override { return 1; } // the racer's CONTROLLER_COMPUTER
    void UpdateCamera() override { UpdateFor(buggy, cameraMode, false); }
    void ApplyCamera() const override { Apply(cameraMode); }
    void ResetCamera() override { ResetFor(buggy, cameraMode, false); }
    // The one word the start grid clears.
    void ClearGridNotices() override { respawnRequested = 0; }

    // One frame of the frame manager's time.
    void Drive() override;
    void DriveFrame(float dt, const ComputerDrivingRace& race);
    // The splashes, dust and smoke of the racer, with the computer's tuning.
    void ShowWheelEffects(RacerEffects& effects);

    // Standing of b against the viewed buggy v: +-2 a lap apart or two
    // checkpoints, +-1 one checkpoint, 0 level.
    static int RelativePosition(const QV7_Buggy& b, const QV7_Buggy& v);
    // Wheel command and speed factor of step: tutorial races have their own row.
    struct Pace
    {
        float driveCommand;
        float speedFactor; // < 0: unchanged
    };
    static Pace PaceFor(int difficulty, bool tutorial, int relativePosition, int racePosition);
    static float Distance3(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
    static float PointSegmentDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& p);
    // The start flag a racer number waits on (index into the five).
    static int ReleaseFlagOf(int racerNumber);
    // Unset readRace: the race of the buggy's group, as its view tells it.
    ComputerDrivingRace SessionRace() const;

    static bool s_LogRespawns;

    // The race around the driver and the pose a respawn goes to: the race
    // session's and the racer's last checkpoint (first marker, at most once
    // in 1600 ms unless forced). Tests give a driver a race of their own.
    std::function<ComputerDrivingRace()> readRace;
    std::function<RespawnAnswer(QV7_Buggy& racer, bool forced, D3DXVECTOR3* position, float* yaw)>
        findRespawnPose = &CheckpointRespawnPose;
    static RespawnAnswer CheckpointRespawnPose(QV7_Buggy& racer, bool forced, D3DXVECTOR3* position,
                                               float* yaw);

    float recentDistance = 0.0f;
    float distanceSum = 0.0f;
    float distanceClock = 0.0f;
    WaypointRecord* currentWaypoint = nullptr;
    float speedFactor = 1.0f;
    float wobbleClock = 20000.0f;
    float wobble = 0.0f;
    float teslaLockTimer = 0.0f;
    float fireHoldTimer = 0.0f;
    float weaponChoiceTimer = 0.0f;
    int turboSoundLatch = 0;
    int relativePosition = 0;
    int destroyedNotice = 0;
    int lookBack = 0;
    float slopeTerm = 0.0f;
    D3DXVECTOR3 chassisVelocity{0.0f, 0.0f, 0.0f};
    // Respawns done (for the log and the tests).
    int respawnCount = 0;
    // How long the pending respawn has waited for a free spot.
    float respawnWaitMs = 0.0f;
    // The wreck's explosion, kept below the buggy until the wreck ends.
    EffectInstance* wreckEffect = nullptr;

  private:
    // The steering wish of this frame.
    struct Demand
    {
        float w = 0.0f;
        bool brake = false;
        bool cutThrottle = false;
        bool speedLimited = false;
        float speedLimit = 0.0f;
    };
    void RunTimers(float dt);
    void ChooseWeapon();
    void SelectSlot(int slot);
    int AmmoOf(int slot) const;
    void AimAndFire(const ComputerDrivingRace& race);
    void UseShieldAndJammer(const ComputerDrivingRace& race);
    // Wreck end and start; true when the wreck ended this frame (forced respawn).
    bool Wreck(float dt);
    void Regenerate(float dt);
    void MeasureDistance(float dt);
    Demand SteeringDemand(float dt);
    float DrawWobble(float dt);
    void Throttle(float dt, const Demand& demand, const ComputerDrivingRace& race);
    void Brake(const Demand& demand);
    void Orientation();
    void SetWheels();
    void Steer(float dt, const Demand& demand);
    void Respawn(float dt, bool stuck, bool forced, bool wrecked, const ComputerDrivingRace& race);
    // The offset from the respawn point (along the road, lifted to the
    // ground) of the first spot no other racer stands on; false while the
    // respawn waits for one.
    bool FindRespawnSpot(float dt, bool forced, const ComputerDrivingRace& race, D3DXVECTOR3* offset);
    bool SpotTaken(const ComputerDrivingRace& race, const D3DXVECTOR3& spot) const;
    void BrakeState(bool held);
    void SteeringStops();
    void WeightTransfer();
    bool Airborne() const;
    void CameraKeys();
};
