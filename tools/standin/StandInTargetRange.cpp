#include "tools/standin/StandInTargetRange.h"

#include <cmath>

namespace
{
// A board is aimed at from this far to this near, while it stands at most
// this far off the nose (radians): nearer or wider, turning onto it would
// run the buggy off the road into it.
constexpr float kAimRange = 2600.0f;
constexpr float kNearestAim = 1000.0f;
constexpr float kAimCone = 0.6f;
// A shot this far off a board's centre still strikes it (the board is 180
// wide; the rest is for the buggy's sway).
constexpr float kBoardHalfWidth = 70.0f;

float AngleTo(const D3DXVECTOR3& forward, const D3DXVECTOR3& to)
{
    const float side = forward.z * to.x - forward.x * to.z;
    const float ahead = forward.x * to.x + forward.z * to.z;
    return std::atan2(side, ahead);
}
} // namespace

const StandInBoard* StandInTargetRange::NextTarget(const StandInView& view, const D3DXVECTOR3& forward)
{
    // The rounds count boards of their kind and the lower ones: none before
    // the lesson's first round or after its last.
    const int highestKind = view.step <= 2 ? view.step : -1;
    const StandInBoard* best = nullptr;
    float bestDistance = kAimRange;
    for (const StandInBoard& board : view.boards)
    {
        if (board.dark || board.kind < 0 || board.kind > highestKind)
            continue;
        const D3DXVECTOR3 to = board.position - view.position;
        const float distance = std::hypot(to.x, to.z);
        if (distance < bestDistance && distance > kNearestAim && std::fabs(AngleTo(forward, to)) < kAimCone)
            best = &board, bestDistance = distance;
    }
    return best;
}

bool StandInTargetRange::OnTarget(float angle, const D3DXVECTOR3& to)
{
    return std::fabs(angle) < std::atan2(kBoardHalfWidth, std::hypot(to.x, to.z));
}
