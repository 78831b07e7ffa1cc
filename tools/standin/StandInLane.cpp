#include "tools/standin/StandInLane.h"

#include <algorithm>
#include <cmath>

namespace
{
// The road's half width is 250 on the demo islands: lanes stay inside it.
constexpr float kLaneLimit = 210.0f;
// A racer behind within this distance, whose nose line passes within this
// far of the buggy, could hit it.
constexpr float kThreatRange = 5000.0f;
constexpr float kThreatReach = 400.0f;
// A racer in front within this distance and this far across blocks the way.
constexpr float kBlockRange = 700.0f;
constexpr float kBlockReach = 220.0f;
// How fast the lane moves (units a second), and back to the middle.
constexpr float kLaneSpeed = 400.0f;
constexpr float kLaneReturnSpeed = 100.0f;
} // namespace

float StandInLane::Across(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& point)
{
    const D3DXVECTOR3 d = point - origin;
    return direction.z * d.x - direction.x * d.z;
}

float StandInLane::Along(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& point)
{
    const D3DXVECTOR3 d = point - origin;
    return direction.x * d.x + direction.z * d.z;
}

float StandInLane::Wanted(const D3DXVECTOR3& position, const D3DXVECTOR3& roadDirection,
                          const std::vector<StandInRival>& rivals)
{
    for (const StandInRival& rival : rivals)
    {
        // In front and in the way: round it, on the side it leaves free.
        const float ahead = Along(position, roadDirection, rival.position);
        const float across = Across(position, roadDirection, rival.position);
        if (ahead > 0.0f && ahead < kBlockRange && std::fabs(across) < kBlockReach)
            return across > 0.0f ? -kLaneLimit : kLaneLimit;
    }
    for (const StandInRival& rival : rivals)
    {
        // Behind, its guns pointing this way: out of their line, to the
        // side already taken.
        const float along = Along(rival.position, rival.nose, position);
        const float across = Across(rival.position, rival.nose, position);
        if (along > 0.0f && along < kThreatRange && std::fabs(across) < kThreatReach)
        {
            const float side = Across(rival.position, roadDirection, position) >= 0.0f ? 1.0f : -1.0f;
            return side * kLaneLimit;
        }
    }
    return std::nanf("");
}

float StandInLane::Choose(const D3DXVECTOR3& position, const D3DXVECTOR3& roadDirection,
                          const std::vector<StandInRival>& rivals, float frameMs)
{
    const float wanted = Wanted(position, roadDirection, rivals);
    if (!std::isnan(wanted))
        return MoveTowards(wanted, frameMs);
    const float seconds = frameMs / 1000.0f;
    m_Lane += std::clamp(0.0f - m_Lane, -kLaneReturnSpeed * seconds, kLaneReturnSpeed * seconds);
    return m_Lane;
}

float StandInLane::MoveTowards(float wanted, float frameMs)
{
    const float seconds = frameMs / 1000.0f;
    const float reach = kLaneSpeed * seconds;
    m_Lane += std::clamp(wanted - m_Lane, -reach, reach);
    return m_Lane;
}
