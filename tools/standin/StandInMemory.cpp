/*
 * Keeps a time-ordered record of views, each with the steering keys held during its frame, so a
 * decision can be made from an older view. RememberSteering annotates the newest moment, so it
 * belongs after that frame's Remember. Seen picks an older view, and SteeringSince replays the
 * recorded keys from that view onward.
 */
#include "tools/standin/StandInMemory.h"

#include "race/drivers/QV7_PlayerController.h"

namespace
{
// A jump of this many units between two frames is a respawn.
constexpr float kPlacedJump = 400.0f;
} // namespace

void StandInMemory::Remember(StandInView view)
{
    if (m_Moments.empty())
        view.placed = true;
    else
    {
        const StandInView& last = m_Moments.back().view;
        const D3DXVECTOR3 moved = view.position - last.position;
        // A jump past kPlacedJump, or a respawn lock that has just come on, marks the view as put
        // down.
        view.placed = D3DXVec3Length(&moved) > kPlacedJump || (view.respawnLock && !last.respawnLock);
    }
    m_Moments.push_back({std::move(view)});
    const float oldest = m_Moments.back().view.timeMs - m_SpanMs;
    // The front is dropped only while the second moment is also old enough. Example: span 500,
    // times 0, 300, 600, 900, so oldest is 400; 0 goes, and 300 stays, keeping 500 ms covered.
    while (m_Moments.size() > 1 && m_Moments[1].view.timeMs <= oldest)
        m_Moments.pop_front();
}

void StandInMemory::RememberSteering(bool left, bool right, float frameMs)
{
    if (m_Moments.empty())
        return;
    Moment& last = m_Moments.back();
    last.steeringKnown = true;
    last.left = left;
    last.right = right;
    last.frameMs = frameMs;
}

const StandInView& StandInMemory::Seen(float agoMs) const
{
    const float until = m_Moments.back().view.timeMs - agoMs;
    for (auto moment = m_Moments.rbegin(); moment != m_Moments.rend(); ++moment)
        if (moment->view.timeMs <= until)
            return moment->view;
    return m_Moments.front().view;
}

bool StandInMemory::PlacedBetween(float afterMs, float untilMs) const
{
    for (const Moment& moment : m_Moments)
        if (moment.view.placed && moment.view.timeMs > afterMs && moment.view.timeMs <= untilMs)
            return true;
    return false;
}

float StandInMemory::SteeringSince(const StandInView& seen) const
{
    float angle = seen.steerAngle;
    for (const Moment& moment : m_Moments)
    {
        // Moments before the view, or without recorded keys, leave the angle unchanged.
        if (moment.view.timeMs < seen.timeMs || !moment.steeringKnown)
            continue;
        angle = moment.left || moment.right
                    ? QV7_PlayerController::SteerWithKeys(angle, moment.left, moment.right, moment.frameMs)
                    : QV7_PlayerController::CentreSteering(angle, moment.frameMs);
    }
    return angle;
}
