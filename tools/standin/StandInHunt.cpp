#include "tools/standin/StandInHunt.h"

#include "tools/standin/StandInCourse.h"
#include "tools/standin/StandInLane.h"

#include <algorithm>
#include <cmath>

namespace
{
// The equipment lesson's step that sets the fight.
constexpr int kFightLesson = 2;
constexpr int kFightStep = 3;
// Level with the quarry or ahead of it, the stand-in lifts off until it
// has gone by (at a share of the quarry's speed, so that it passes at speed
// and the chase starts close); behind, it goes as fast as the quarry, and
// faster or slower by so much a second per unit it is further or nearer
// than its tail distance. Never slower than a crawl.
constexpr float kCrawlSpeed = 250.0f;
constexpr float kLetByShare = 0.75f;
constexpr float kPassedBy = 150.0f;
constexpr float kTailDistance = 400.0f;
constexpr float kCloseInRate = 1.5f;
// Its lane, within the road.
constexpr float kLaneLimit = 210.0f;
// Further off than this the quarry is out of the fight (it got away, or
// one of them was put back on the road): the stand-in drives the road
// at its own pace until it has the quarry near again, rather than wait
// for it where the road only seems to point its way.
constexpr float kInReach = 3000.0f;
} // namespace

bool StandInHunt::Hunting(const StandInView& view)
{
    return view.lesson == kFightLesson && view.step == kFightStep && view.rivals.size() == 1;
}

StandInChase StandInHunt::Chase(const StandInView& view, const StandInCourse& course)
{
    StandInChase chase;
    const D3DXVECTOR3& quarry = view.rivals.front().position;
    if (std::hypot(quarry.x - view.position.x, quarry.z - view.position.z) > kInReach)
        return chase;
    const float ahead = StandInLane::Along(view.position, course.DirectionAhead(0.0f), quarry);
    const float quarrySpeed = StandInLane::Along(D3DXVECTOR3(0.0f, 0.0f, 0.0f), course.DirectionAhead(ahead),
                                                 view.rivals.front().velocity);
    if (ahead < kPassedBy)
    {
        chase.speedLimit = std::max(kCrawlSpeed, kLetByShare * quarrySpeed);
        return chase;
    }
    chase.speedLimit = std::max(kCrawlSpeed, quarrySpeed + kCloseInRate * (ahead - kTailDistance));
    const float across = StandInLane::Across(course.PointAhead(ahead), course.DirectionAhead(ahead), quarry);
    chase.lane = std::clamp(across, -kLaneLimit, kLaneLimit);
    chase.onTail = true;
    return chase;
}
