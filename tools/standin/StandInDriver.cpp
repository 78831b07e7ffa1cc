#include "tools/standin/StandInDriver.h"

#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/session/QV7_MapSystem.h"
#include "tools/standin/StandInEyes.h"
#include "tools/standin/StandInHeading.h"
#include "tools/standin/StandInHunt.h"
#include "tools/standin/StandInTargetRange.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMaxSteer = QV7_PlayerController::kMaxSteer;
// The point steered for lies this far ahead, and further the faster the
// buggy goes (units, and units per unit a second of speed).
constexpr float kLookAhead = 320.0f;
constexpr float kLookAheadPerSpeed = 0.3f;
// Deciding late and seldom, it looks further ahead still, by this share of
// the road it covers in a reaction time and a decision interval: steering
// for a near point from a late picture sets the buggy weaving.
constexpr float kLookAheadPerDelay = 0.4f;
// The wheels' angle for a point at angle a off the nose, at distance d:
// atan(2 x kWheelBase x sin a / d), the turn whose arc meets the point. The
// player's buggy slides out of a turn, so the base is set above its own.
constexpr float kWheelBase = 260.0f;
// The turn rate (radians a second) the stand-in plans its bends' speeds
// for. The buggy can turn faster (as tight as its wheels point, bench/README
// "bench_handling"), but a bend taken at this rate leaves room for the
// steering's slow travel and for a person's late picture.
constexpr float kTurnRate = 0.5f;
constexpr float kFullLockSpeed = 300.0f;
constexpr float kSmallLockSpeed = 1000.0f;
constexpr float kSmallLock = 0.22f;
// A person, steering from a picture a reaction time old, keeps to a smaller
// angle at speed: the buggy answers a small angle within some 50 ms, and a
// larger one, held on from a late picture, swings the nose past the road
// and back, a weave that grows until the buggy leaves the road.
constexpr float kPersonSmallLock = 0.15f;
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
// The target lesson: the nose is turned onto the next board, the wheels'
// angle this many times the angle to it: locked, the nose swings past a
// far board faster than the shots can follow. It goes no faster than
// kRangeSpeed there: the boards pass the nose too quickly to be hit at
// full speed.
constexpr float kBoardSteerGain = 1.5f;
constexpr float kRangeSpeed = 1500.0f;
constexpr float kNoLimit = 1.0e9f;
// A person lines up for the next checkpoint's gate from this far off: the
// middle of the road, whatever lane the racers around asked for.
constexpr float kLineUpReach = 1500.0f;
// A person judges how fast the buggy turns from what it saw over this
// long before its picture, and trusts no faster turn than this (radians
// a second): a bump or a crash spins the picture for a moment.
constexpr float kTurnSampleMs = 150.0f;
constexpr float kLargestTurnRate = 2.5f;

// The angle from the nose to a direction, seen from above; > 0 to the right.
float AngleTo(const D3DXVECTOR3& nose, const D3DXVECTOR3& direction)
{
    const float side = nose.z * direction.x - nose.x * direction.z;
    const float ahead = nose.x * direction.x + nose.z * direction.z;
    return std::atan2(side, ahead);
}

// v turned to the right by angle, seen from above.
D3DXVECTOR3 Turned(const D3DXVECTOR3& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return D3DXVECTOR3(v.x * c + v.z * s, v.y, v.z * c - v.x * s);
}
} // namespace

void StandInDriver::SetLimits(const StandInLimits& limits)
{
    m_Limits = limits;
    m_Hands.SetInterval(limits.decideMs);
    // The picture, the one before it that tells how fast the buggy turned,
    // and every view up to the next decision.
    m_Memory.SetSpan(limits.reactionMs + kTurnSampleMs + limits.decideMs + 100.0f);
}

void StandInDriver::StartRace()
{
    m_Course.Forget();
    m_Gunner = StandInGunner();
    m_Recovery = StandInRecovery();
    m_Lane.Reset();
    m_Memory.Forget();
    m_Hands.Release();
    m_ClockMs = 0.0f;
    m_LastSeenMs = -1.0f;
    m_FramesFiring = 0;
}

void StandInDriver::Drive(const QV7_MapSystem& race, float frameMs, std::vector<int>& keys)
{
    if (!race.playerRacer || !PlayerControllerOf(*race.playerRacer) || !race.waypoints)
        return;
    m_ClockMs += frameMs;
    m_FrameMs = frameMs;
    m_Memory.Remember(StandInEyes::Look(race, m_ClockMs, m_Limits.Person()));
    if (m_Hands.Due(frameMs))
    {
        const StandInView& seen = m_Memory.Seen(m_Limits.reactionMs);
        const bool placed = m_Memory.PlacedBetween(m_LastSeenMs, seen.timeMs);
        m_LastSeenMs = seen.timeMs;
        StandInKeys decided;
        const StandInView now = m_Limits.Person() ? Anticipate(seen) : seen;
        if (!Decide(*race.waypoints, seen, now, placed, m_Hands.SinceDecisionMs(), decided))
            decided = StandInKeys();
        m_Hands.Hold(decided);
    }
    const StandInKeys& held = m_Hands.Held();
    m_FramesFiring += held.Held(KEY_Shoot);
    m_Memory.RememberSteering(held.Held(KEY_SteerLeft), held.Held(KEY_SteerRight), frameMs);
    held.AppendCodes(keys);
}

StandInView StandInDriver::Anticipate(const StandInView& seen) const
{
    StandInView now = seen;
    now.steerAngle = m_Memory.SteeringSince(seen);
    const float ahead = (m_ClockMs - seen.timeMs) / 1000.0f;
    const StandInView& before = m_Memory.Seen(m_ClockMs - seen.timeMs + kTurnSampleMs);
    const float between = (seen.timeMs - before.timeMs) / 1000.0f;
    float turnRate = 0.0f;
    if (between > 0.0f && !m_Memory.PlacedBetween(before.timeMs, seen.timeMs))
        turnRate =
            std::clamp(AngleTo(before.heading, seen.heading) / between, -kLargestTurnRate, kLargestTurnRate);
    const float turn = turnRate * ahead;
    now.heading = Turned(seen.heading, turn);
    now.nose = Turned(seen.nose, turn);
    now.velocity = Turned(seen.velocity, turn);
    now.position = seen.position + Turned(seen.velocity, 0.5f * turn) * ahead;
    // The others drive on as they were going: a person chasing one judges
    // where it is now, not where it was when it looked.
    for (StandInRival& rival : now.rivals)
        rival.position += rival.velocity * ahead;
    return now;
}

StandInSituation StandInDriver::Situation(const StandInView& now) const
{
    StandInSituation s;
    s.position = now.position;
    s.speed = std::hypot(now.velocity.x, now.velocity.z);
    s.forwardSpeed = now.velocity.x * now.heading.x + now.velocity.z * now.heading.z;
    s.headingError = AngleTo(now.heading, m_Course.DirectionAhead(0.0f));
    s.offRoad = std::fabs(m_Course.Offset());
    s.upright = now.upright;
    s.checkpointsPassed = now.checkpointsPassed;
    s.wrongCheckpoint = now.wrongCheckpoint;
    s.wantsToDrive = now.raceOn && !now.wrecked && !now.respawnLock;
    return s;
}

bool StandInDriver::Decide(const QV7_WaypointList& path, const StandInView& seen, const StandInView& now,
                           bool placed, float elapsedMs, StandInKeys& keys)
{
    // The chassis's own nose, not the driver's axis: that is the last driving
    // step's, from before a respawn.
    if (!m_Course.Follow(path, now.position, placed, now.nose))
        return false;
    StandInSituation situation = Situation(now);
    situation.justRespawned = placed;
    // Put down beside the road (the grid, a checkpoint's marker) the buggy
    // drives on from where it stands and drifts to the road's middle.
    if (placed)
        m_Lane.Reset(m_Course.Offset());
    const StandInBoard* board = Board(now);
    DriveOn(now, situation, board, elapsedMs, keys);
    Shoot(seen, now, board, elapsedMs, keys);
    return true;
}

void StandInDriver::DriveOn(const StandInView& now, const StandInSituation& situation,
                            const StandInBoard* board, float elapsedMs, StandInKeys& keys)
{
    const StandInRescue rescue = m_Recovery.Decide(situation, elapsedMs);
    if (rescue.respawn)
        keys.Press(KEY_Respawn);
    if (rescue.backUp)
    {
        keys.Press(KEY_Reverse);
        SteerKeys(rescue.backUpSteer > 0.0f ? -kMaxSteer : kMaxSteer, now.steerAngle, elapsedMs, keys);
        return;
    }
    float limit = OnRange(now) && !HoldFireOnRange(now) ? kRangeSpeed : kNoLimit;
    StandInChase chase;
    if (m_Limits.Person() && StandInHunt::Hunting(now))
    {
        chase = StandInHunt::Chase(now, m_Course);
        limit = chase.speedLimit;
    }
    const float lane =
        LiningUp(now)  ? m_Lane.MoveTowards(0.0f, elapsedMs)
        : chase.onTail ? m_Lane.MoveTowards(chase.lane, elapsedMs)
                       : m_Lane.Choose(now.position, m_Course.DirectionAhead(0.0f), now.rivals, elapsedMs);
    // Right is a negative wheel angle.
    const float steer =
        board ? std::clamp(-kBoardSteerGain *
                               AngleTo(now.heading, FlatDirection(board->position - now.position)),
                           -kMaxSteer, kMaxSteer)
              : WantedSteer(now, lane);
    SteerKeys(steer, now.steerAngle, elapsedMs, keys);
    const Pedals pedals = WantedPedals(now, situation.forwardSpeed, limit);
    if (pedals.accelerate || !situation.wantsToDrive)
        keys.Press(KEY_Accelerate);
    if (pedals.brake && situation.wantsToDrive)
        keys.Press(KEY_Reverse);
    if (pedals.turbo)
        keys.Press(KEY_Turbo);
}

float StandInDriver::WantedSteer(const StandInView& now, float lane) const
{
    const float speed = std::hypot(now.velocity.x, now.velocity.z);
    // A person who sees late looks further ahead.
    const float distance = kLookAhead + kLookAheadPerSpeed * speed +
                           kLookAheadPerDelay * speed * (m_Limits.reactionMs + m_Limits.decideMs) / 1000.0f;
    const D3DXVECTOR3 road = m_Course.DirectionAhead(distance);
    const D3DXVECTOR3 aim = m_Course.PointAhead(distance) + lane * D3DXVECTOR3(road.z, 0.0f, -road.x);
    const D3DXVECTOR3 to = aim - now.position;
    const float angle = AngleTo(now.heading, FlatDirection(to));
    const float reach = std::max(std::hypot(to.x, to.z), 1.0f);
    // Right is a negative wheel angle.
    const float wheels = -std::atan(2.0f * kWheelBase * std::sin(angle) / reach);
    const float t = std::clamp((speed - kFullLockSpeed) / (kSmallLockSpeed - kFullLockSpeed), 0.0f, 1.0f);
    const float smallLock = m_Limits.Person() ? kPersonSmallLock : kSmallLock;
    const float lock = kMaxSteer + t * (smallLock - kMaxSteer);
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

StandInDriver::Pedals StandInDriver::WantedPedals(const StandInView& now, float forwardSpeed,
                                                  float limit) const
{
    Pedals pedals;
    const float safe = std::min(SafeSpeed(), limit);
    pedals.brake = forwardSpeed > safe + kBrakeMargin;
    pedals.accelerate = !pedals.brake && forwardSpeed < safe;
    const bool straight = m_Course.SharpestCurvature(0.0f, kTurboStraightReach) < kStraightCurvature &&
                          safe > kTurboHeadroom * std::max(forwardSpeed, 1.0f);
    pedals.turbo =
        pedals.accelerate && straight && now.turbo > 0.0f && std::fabs(now.steerAngle) < kTurboSteer;
    return pedals;
}

// The key whose result comes nearest the wanted angle: the player's wheel
// turns by a fixed step a frame while a key is down and runs back to the
// middle while none is. Every frame, the next frame's angle; held for a
// decision interval, the angle all through it, frame by frame.
void StandInDriver::SteerKeys(float wanted, float current, float elapsedMs, StandInKeys& keys) const
{
    const bool person = m_Limits.Person();
    const float stepMs = person ? std::max(m_FrameMs, 1.0f) : elapsedMs;
    const int steps = person ? std::max(1, int(std::lround(m_Limits.decideMs / stepMs))) : 1;
    float left = current, right = current, none = current;
    float errorLeft = 0.0f, errorRight = 0.0f, errorNone = 0.0f;
    for (int i = 0; i < steps; ++i)
    {
        left = QV7_PlayerController::SteerWithKeys(left, true, false, stepMs);
        right = QV7_PlayerController::SteerWithKeys(right, false, true, stepMs);
        none = QV7_PlayerController::CentreSteering(none, stepMs);
        errorLeft += std::fabs(left - wanted);
        errorRight += std::fabs(right - wanted);
        errorNone += std::fabs(none - wanted);
    }
    if (errorLeft < errorNone && errorLeft <= errorRight)
        keys.Press(KEY_SteerLeft);
    else if (errorRight < errorNone)
        keys.Press(KEY_SteerRight);
}

bool StandInDriver::LiningUp(const StandInView& view) const
{
    if (!m_Limits.Person() || !view.gateSeen)
        return false;
    const D3DXVECTOR3 to = view.nextGate - view.position;
    return std::hypot(to.x, to.z) < kLineUpReach && to.x * view.heading.x + to.z * view.heading.z > 0.0f;
}

bool StandInDriver::HoldFireOnRange(const StandInView& view) const
{
    return OnRange(view) && (m_Limits.Person() || m_RangeShooting == RangeShooting::HoldFireAlongTheRoad);
}

const StandInBoard* StandInDriver::Board(const StandInView& view) const
{
    if (!OnRange(view) || HoldFireOnRange(view))
        return nullptr;
    return StandInTargetRange::NextTarget(view, view.heading);
}

void StandInDriver::Shoot(const StandInView& seen, const StandInView& now, const StandInBoard* board,
                          float elapsedMs, StandInKeys& keys)
{
    const StandInGunnery gunnery = m_Gunner.Decide(seen, m_Limits.Person(), elapsedMs);
    // Held down on the range, the fire key shoots as often as the flamer
    // and the energy bar allow.
    bool atBoard = HoldFireOnRange(now);
    if (board)
    {
        const D3DXVECTOR3 to = board->position - now.position;
        atBoard = StandInTargetRange::OnTarget(AngleTo(now.heading, FlatDirection(to)), to);
    }
    if (gunnery.shoot || atBoard)
        keys.Press(KEY_Shoot);
    if (gunnery.selectSlot)
        keys.Press(KeyAction(KEY_SelectWeapon1 + gunnery.selectSlot - 1));
    if (gunnery.shield)
        keys.Press(KEY_Shield);
    if (gunnery.jammer)
        keys.Press(KEY_Jammer);
}
