#include "tools/standin/StandInDriver.h"

#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "race/track/QV7_WaypointList.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "shell/GameSettings.h"
#include "shell/QV7_Windows.h"
#include "tools/standin/StandInHeading.h"
#include "tools/standin/StandInTargetRange.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <algorithm>
#include <cmath>

namespace
{
// Chassis velocities are in physics units per physics second; a physics
// step of kOdeStep seconds runs every kStepMs of the race's clock.
constexpr float kRenderUnitsPerSecond = 200.0f * float(QV7_PhysicsGroup::kOdeStep) * 1000.0f /
                                        QV7_PhysicsGroup::kStepMs;
constexpr float kMaxSteer = QV7_PlayerController::kMaxSteer;
// The point steered for lies this far ahead, and further the faster the
// buggy goes (units, and units per unit a second of speed).
constexpr float kLookAhead = 320.0f;
constexpr float kLookAheadPerSpeed = 0.3f;
// The wheels' angle for a point at angle a off the nose, at distance d:
// atan(2 x kWheelBase x sin a / d), the turn whose arc meets the point. The
// player's buggy slides out of a turn, so the base is set above its own.
constexpr float kWheelBase = 260.0f;
// The player's buggy turns at most this fast (radians a second): its rear
// wheels lose a share of their spin at every physics step, and steering
// makes one rear wheel heavier, so beyond a small angle of the wheels the
// drag on that wheel turns the buggy back out of the bend. The wheels'
// angle that still turns it is smaller the faster it goes.
constexpr float kTurnRate = 0.5f;
constexpr float kFullLockSpeed = 300.0f;
constexpr float kSmallLockSpeed = 1000.0f;
constexpr float kSmallLock = 0.22f;
// The speed for a bend of curvature k is kTurnRate / k; before it, the
// speed from which the brakes (units a second squared) reach that.
constexpr float kBraking = 1500.0f;
constexpr float kBendReach = 4000.0f;
// Brake only this far above the safe speed; accelerate below it.
constexpr float kBrakeMargin = 150.0f;
// Turbo on a road this straight for this far ahead, while the buggy could
// go this much faster than it does.
constexpr float kTurboStraightReach = 2500.0f;
constexpr float kTurboHeadroom = 1.25f;
constexpr float kStraightCurvature = 0.0002f;
constexpr float kTurboSteer = 0.12f;
// The target lesson (tutorial 1): the nose is turned onto the next board,
// the wheels' angle this many times the angle to it: locked, the nose
// swings past a far board faster than the shots can follow. It goes no
// faster than kRangeSpeed there: the boards pass the nose too quickly to be
// hit at full speed.
constexpr int kTargetLesson = 1;
constexpr float kBoardSteerGain = 1.5f;
constexpr float kRangeSpeed = 1500.0f;
// A jump of this many units between two frames is a respawn.
constexpr float kRespawnJump = 400.0f;
constexpr float kNoLimit = 1.0e9f;

void Press(std::vector<int>& keys, int action)
{
    static const GameSettings defaults;
    const GameSettings& settings = g_windowsData ? g_windowsData->m_Settings : defaults;
    const InputCode code = settings.Keys[action][0];
    if (code >= 0 && code <= 255)
        keys.push_back(code);
}

// The angle from the nose to a direction, seen from above; > 0 to the right.
float AngleTo(const D3DXVECTOR3& nose, const D3DXVECTOR3& direction)
{
    const float side = nose.z * direction.x - nose.x * direction.z;
    const float ahead = nose.x * direction.x + nose.z * direction.z;
    return std::atan2(side, ahead);
}

float Upright(const QV7_Buggy& buggy)
{
    dBodyID chassis = buggy.ChassisBody();
    if (!chassis)
        return 1.0f;
    dVector3 up;
    dBodyVectorToWorld(chassis, 0, 1, 0, up);
    return float(up[1]);
}
} // namespace

void StandInDriver::StartRace()
{
    m_Course.Forget();
    m_Gunner = StandInGunner();
    m_Recovery = StandInRecovery();
    m_Lane.Reset();
    m_Placed = false;
    m_LastRespawnLock = 0;
    m_BoardFrames = 0;
}

StandInSituation StandInDriver::Look(const QV7_MapSystem& race, const QV7_Buggy& buggy,
                                     const QV7_PlayerController& driver)
{
    StandInSituation s;
    s.position = buggy.position;
    const D3DXVECTOR3 velocity = driver.chassisVelocity * kRenderUnitsPerSecond;
    s.speed = std::hypot(velocity.x, velocity.z);
    const D3DXVECTOR3 nose = FlatDirection(driver.forwardAxis);
    s.forwardSpeed = velocity.x * nose.x + velocity.z * nose.z;
    s.headingError = AngleTo(nose, m_Course.DirectionAhead(0.0f));
    s.offRoad = std::fabs(m_Course.Offset());
    s.upright = Upright(buggy);
    s.checkpointsPassed = buggy.checkpointsPassed;
    s.wrongCheckpoint = buggy.wrongCheckpoint != 0;
    s.wantsToDrive = !race.releaseFlags[0] && !driver.destroyed && !driver.respawnLock;
    return s;
}

float StandInDriver::WantedSteer(const QV7_Buggy& buggy, const QV7_PlayerController& driver, float speed,
                                 float lane) const
{
    const float distance = kLookAhead + kLookAheadPerSpeed * speed;
    const D3DXVECTOR3 road = m_Course.DirectionAhead(distance);
    const D3DXVECTOR3 aim = m_Course.PointAhead(distance) + lane * D3DXVECTOR3(road.z, 0.0f, -road.x);
    const D3DXVECTOR3 to = aim - buggy.position;
    const float angle = AngleTo(FlatDirection(driver.forwardAxis), FlatDirection(to));
    const float reach = std::max(std::hypot(to.x, to.z), 1.0f);
    // Right is a negative wheel angle.
    const float wheels = -std::atan(2.0f * kWheelBase * std::sin(angle) / reach);
    const float t = std::clamp((speed - kFullLockSpeed) / (kSmallLockSpeed - kFullLockSpeed), 0.0f, 1.0f);
    const float lock = kMaxSteer + t * (kSmallLock - kMaxSteer);
    return std::clamp(wheels, -lock, lock);
}

float StandInDriver::SafeSpeed() const
{
    float safe = 1.0e9f;
    for (const StandInCourse::Bend& bend : m_Course.BendsAhead(kBendReach))
    {
        if (bend.curvature <= 0.0f)
            continue;
        const float inBend = kTurnRate / bend.curvature;
        safe = std::min(safe, std::sqrt(inBend * inBend + 2.0f * kBraking * bend.distance));
    }
    return safe;
}

StandInDriver::Pedals StandInDriver::WantedPedals(const QV7_PlayerController& driver, float forwardSpeed,
                                                  float limit)
{
    Pedals pedals;
    const float safe = std::min(SafeSpeed(), limit);
    pedals.brake = forwardSpeed > safe + kBrakeMargin;
    pedals.accelerate = !pedals.brake && forwardSpeed < safe;
    const bool straight = m_Course.SharpestCurvature(0.0f, kTurboStraightReach) < kStraightCurvature &&
                          safe > kTurboHeadroom * std::max(forwardSpeed, 1.0f);
    pedals.turbo = pedals.accelerate && straight && driver.turbo > 0.0f &&
                   std::fabs(driver.steerAngle) < kTurboSteer;
    return pedals;
}

// The key whose result comes nearest the wanted angle: the player's wheel
// turns by a fixed step a frame while a key is down and runs back to the
// middle while none is.
void StandInDriver::SteerKeys(float wanted, float current, float frameMs, std::vector<int>& keys) const
{
    const float left = QV7_PlayerController::SteerWithKeys(current, true, false, frameMs);
    const float right = QV7_PlayerController::SteerWithKeys(current, false, true, frameMs);
    const float none = QV7_PlayerController::CentreSteering(current, frameMs);
    const float errorLeft = std::fabs(left - wanted), errorRight = std::fabs(right - wanted),
                errorNone = std::fabs(none - wanted);
    if (errorLeft < errorNone && errorLeft <= errorRight)
        Press(keys, KEY_SteerLeft);
    else if (errorRight < errorNone)
        Press(keys, KEY_SteerRight);
}

bool StandInDriver::OnRange(const QV7_MapSystem& race)
{
    const QV7_Tutorial* tutorial = race.tutorial.get();
    return tutorial && tutorial->session.lesson == kTargetLesson;
}

const StaticObjectInstance* StandInDriver::Board(const QV7_MapSystem& race, const QV7_PlayerController& driver) const
{
    const QV7_Tutorial* tutorial = race.tutorial.get();
    if (!OnRange(race) || !race.playerRacer || m_RangeShooting != RangeShooting::TurnOntoBoards)
        return nullptr;
    return StandInTargetRange::NextTarget(*tutorial, *race.playerRacer, FlatDirection(driver.forwardAxis));
}

float StandInDriver::SteerOnto(const QV7_PlayerController& driver, const D3DXVECTOR3& to)
{
    // Right is a negative wheel angle.
    const float angle = AngleTo(FlatDirection(driver.forwardAxis), FlatDirection(to));
    return std::clamp(-kBoardSteerGain * angle, -kMaxSteer, kMaxSteer);
}

bool StandInDriver::OnBoard(const QV7_Buggy& buggy, const QV7_PlayerController& driver,
                            const StaticObjectInstance& board)
{
    const D3DXVECTOR3 to = board.position - buggy.position;
    return StandInTargetRange::OnTarget(AngleTo(FlatDirection(driver.forwardAxis), FlatDirection(to)), to);
}

std::vector<const QV7_Buggy*> StandInDriver::Rivals(const QV7_MapSystem& race, const QV7_Buggy& buggy) const
{
    std::vector<const QV7_Buggy*> rivals;
    if (!race.physicsGroup)
        return rivals;
    for (const QV7_Buggy* other : race.physicsGroup->racers)
        if (other != &buggy && !other->wrecked)
            rivals.push_back(other);
    return rivals;
}

std::vector<D3DXVECTOR3> StandInDriver::Targets(const QV7_MapSystem& race, const QV7_Buggy& buggy) const
{
    std::vector<D3DXVECTOR3> targets;
    for (const QV7_Buggy* rival : Rivals(race, buggy))
        targets.push_back(rival->position);
    return targets;
}

void StandInDriver::Drive(const QV7_MapSystem& race, float frameMs, std::vector<int>& keys)
{
    const QV7_Buggy* buggy = race.playerRacer;
    const QV7_PlayerController* driver = buggy ? PlayerControllerOf(*buggy) : nullptr;
    if (!buggy || !driver || !race.waypoints)
        return;
    const D3DXVECTOR3 moved = buggy->position - m_LastPosition;
    const bool placed = !m_Placed || D3DXVec3Length(&moved) > kRespawnJump ||
                        (driver->respawnLock && !m_LastRespawnLock);
    // The chassis's own nose, not the driver's axis: that is the last driving
    // step's, from before a respawn.
    if (!m_Course.Follow(*race.waypoints, buggy->position, placed, ChassisNose(*buggy)))
        return;
    StandInSituation situation = Look(race, *buggy, *driver);
    situation.justRespawned = placed;
    // Put down beside the road (the grid, a checkpoint's marker) the buggy
    // drives on from where it stands and drifts to the road's middle.
    if (placed)
        m_Lane.Reset(m_Course.Offset());
    m_Placed = true;
    m_LastPosition = buggy->position;
    m_LastRespawnLock = driver->respawnLock;

    const StandInRescue rescue = m_Recovery.Decide(situation, frameMs);
    const StaticObjectInstance* board = Board(race, *driver);
    if (rescue.respawn)
        Press(keys, KEY_Respawn);
    if (rescue.backUp)
    {
        Press(keys, KEY_Reverse);
        SteerKeys(rescue.backUpSteer > 0.0f ? -kMaxSteer : kMaxSteer, driver->steerAngle, frameMs, keys);
    }
    else
    {
        const float lane = m_Lane.Choose(*buggy, m_Course.DirectionAhead(0.0f), Rivals(race, *buggy), frameMs);
        const float steer = board ? SteerOnto(*driver, board->position - buggy->position)
                                  : WantedSteer(*buggy, *driver, situation.speed, lane);
        SteerKeys(steer, driver->steerAngle, frameMs, keys);
        const bool slowForBoards = OnRange(race) && m_RangeShooting == RangeShooting::TurnOntoBoards;
        const Pedals pedals =
            WantedPedals(*driver, situation.forwardSpeed, slowForBoards ? kRangeSpeed : kNoLimit);
        if (pedals.accelerate || !situation.wantsToDrive)
            Press(keys, KEY_Accelerate);
        if (pedals.brake && situation.wantsToDrive)
            Press(keys, KEY_Reverse);
        if (pedals.turbo)
            Press(keys, KEY_Turbo);
    }

    const StandInGunnery gunnery = m_Gunner.Decide(*buggy, *driver, Targets(race, *buggy), Rivals(race, *buggy),
                                                   frameMs);
    // Held down on the range, the fire key shoots as often as the flamer
    // and the energy bar allow.
    const bool atBoard = (board && OnBoard(*buggy, *driver, *board)) ||
                         (OnRange(race) && m_RangeShooting == RangeShooting::HoldFireAlongTheRoad);
    m_BoardFrames += atBoard && !gunnery.shoot;
    if (gunnery.shoot || atBoard)
        Press(keys, KEY_Shoot);
    if (gunnery.selectSlot)
        Press(keys, KEY_SelectWeapon1 + gunnery.selectSlot - 1);
    if (gunnery.shield)
        Press(keys, KEY_Shield);
    if (gunnery.jammer)
        Press(keys, KEY_Jammer);
}
