#include "tools/standin/StandInRecovery.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;
// Slower than this for this long while the throttle is down: stuck.
constexpr float kStuckSpeed = 150.0f;
constexpr float kStuckMs = 1800.0f;
// Facing further than this from the road, slower than this: turn round.
constexpr float kWrongWayAngle = 1.9f;
constexpr float kWrongWaySpeed = 600.0f;
// Backing up lasts at most this long, or until the nose is this near the road.
constexpr float kBackUpMs = 1400.0f;
constexpr float kBackedUpAngle = 0.6f;
// Backing up that has not freed the buggy after this many tries in a row
// (each within this time of the last) gives way to the respawn key.
constexpr int kBackUpsBeforeRespawn = 3;
constexpr float kBackUpRunMs = 6000.0f;
// No checkpoint for this long, off the road this far for this long, or on
// its back this long: the respawn key.
constexpr float kNoHeadwayMs = 25000.0f;
constexpr float kOffRoad = 1200.0f;
constexpr float kOffRoadMs = 5000.0f;
constexpr float kOnBack = 0.2f;
constexpr float kOnBackMs = 1500.0f;
// After a press the respawn takes a moment (the checkpoint's own wait, the
// lock after it): no second press before this.
constexpr float kRespawnEveryMs = 2500.0f;
// Respawns that bring the buggy back to the same checkpoint again and again
// (put down where it cannot get away, or where it meets a checkpoint out of
// turn) are a loop: after this many without a checkpoint passed, it drives
// this long from where it stands before the key is pressed again.
constexpr int kFruitlessRespawns = 3;
constexpr float kDriveOutMs = 12000.0f;
} // namespace

StandInRescue StandInRecovery::Respawn()
{
    StandInRescue rescue;
    rescue.respawn = true;
    ++respawnsAsked;
    ++m_RespawnsSinceCheckpoint;
    m_SinceRespawnMs = 0.0f;
    m_BackUpMs = 0.0f;
    m_BackUpsInARow = 0;
    m_SlowMs = m_OffRoadMs = m_OnBackMs = m_SinceCheckpointMs = 0.0f;
    return rescue;
}

bool StandInRecovery::Stuck(const StandInSituation& s, float frameMs)
{
    m_SlowMs = s.speed < kStuckSpeed ? m_SlowMs + frameMs : 0.0f;
    const bool wrongWay = std::fabs(s.headingError) > kWrongWayAngle && s.speed < kWrongWaySpeed;
    return m_SlowMs > kStuckMs || wrongWay;
}

bool StandInRecovery::Lost(const StandInSituation& s, float frameMs)
{
    if (s.checkpointsPassed != m_LastCheckpoints)
    {
        m_LastCheckpoints = s.checkpointsPassed;
        m_SinceCheckpointMs = 0.0f;
        m_RespawnsSinceCheckpoint = 0;
    }
    m_SinceCheckpointMs += frameMs;
    m_OffRoadMs = s.offRoad > kOffRoad ? m_OffRoadMs + frameMs : 0.0f;
    m_OnBackMs = s.upright < kOnBack ? m_OnBackMs + frameMs : 0.0f;
    return m_SinceCheckpointMs > kNoHeadwayMs || m_OffRoadMs > kOffRoadMs || m_OnBackMs > kOnBackMs;
}

StandInRescue StandInRecovery::Decide(const StandInSituation& s, float frameMs)
{
    m_SinceRespawnMs += frameMs;
    m_SinceBackUpMs += frameMs;
    if (s.justRespawned || !s.wantsToDrive)
    {
        m_SlowMs = m_BackUpMs = m_OffRoadMs = m_OnBackMs = 0.0f;
        if (s.justRespawned)
            m_SinceCheckpointMs = 0.0f;
        return {};
    }
    const bool looping = m_RespawnsSinceCheckpoint >= kFruitlessRespawns;
    const bool respawnReady = m_SinceRespawnMs > (looping ? kDriveOutMs : kRespawnEveryMs);
    if (s.wrongCheckpoint && respawnReady)
    {
        ++wrongCheckpoints;
        return Respawn();
    }
    if (Lost(s, frameMs) && respawnReady)
        return Respawn();
    if (m_BackUpMs > 0.0f)
    {
        m_BackUpMs -= frameMs;
        const bool turnedRound = std::fabs(s.headingError) < kBackedUpAngle && m_BackUpMs < kBackUpMs * 0.5f;
        if (m_BackUpMs > 0.0f && !turnedRound)
            return {true, m_BackUpSteer, false};
        m_BackUpMs = 0.0f;
        m_SlowMs = 0.0f;
    }
    if (!Stuck(s, frameMs))
        return {};
    m_BackUpsInARow = m_SinceBackUpMs < kBackUpRunMs ? m_BackUpsInARow + 1 : 1;
    m_SinceBackUpMs = 0.0f;
    if (m_BackUpsInARow > kBackUpsBeforeRespawn && respawnReady)
        return Respawn();
    ++backUps;
    m_BackUpMs = kBackUpMs;
    // Backing up turns the nose the other way from the wheels: to bring the
    // nose round to the right, the wheels go left.
    m_BackUpSteer = s.headingError > 0.0f ? -1.0f : 1.0f;
    if (std::fabs(s.headingError) > kPi * 0.9f)
        m_BackUpSteer = 1.0f;
    m_SlowMs = 0.0f;
    return {true, m_BackUpSteer, false};
}
