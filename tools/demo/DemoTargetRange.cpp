// Through a bend a driver keeping to the road swings his buggy's nose, and
// its line of fire, across the ground outside the bend: a board standing
// there, facing back down the road, comes into the line of fire of anyone
// holding the fire key through the bend, without a turn of the wheel towards
// it. Each board stands where the road's direction at a point behind it,
// held straight, first clears the driving area.
#include "tools/demo/DemoTargetRange.h"

#include "tools/demo/DemoBuggyMeshes.h"
#include "tools/demo/DemoDrivingArea.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoSceneryMeshes.h"
#include "tools/demo/DemoTeleporters.h"
#include "tools/demo/DemoWaypoints.h"

#include <cmath>

namespace demo
{
namespace
{
// No further than this along the line of fire: beyond it the board is too
// small to hit and the ground too likely to rise into the line.
constexpr float kTargetReach = 6000.0f;
constexpr float kTargetSampleStep = 50.0f;
// The line of fire leaves the muzzle level with the buggy, whose nose rides
// a little up under power (radians).
constexpr float kNoseUp = 0.01f;
// The ground under the line of fire stays this far below it all the way
// to the board.
constexpr float kLineOfFireClearance = 25.0f;
// No target this near another, and none within its reach and this much of
// the line of fire that meets another: each comes into the line of fire on
// its own, and none hides another.
constexpr float kTargetSpacing = 1400.0f;
constexpr float kLineSweep = 150.0f;
// No target this near another piece of scenery (nothing stands between a
// driver and the board), nor this near a teleporter's pad.
constexpr float kTargetClearance = 450.0f;
constexpr float kTeleporterPadClearance = 800.0f;
// How far a board reaches round its post.
constexpr float kBoardReach = kTargetBoardWidth * 0.5f + 10.0f;
// A board further along its line than kNearBoard stands bigger by as much,
// up to kLargestBoard times: it fills as much of the driver's view, and of
// his line of fire's sweep across it, as a board that near.
constexpr float kNearBoard = 3000.0f;
constexpr float kLargestBoard = 1.5f;
// No board further than this from the road's middle: a player who turns
// off the road onto one he has in view stays within reach of the road.
constexpr float kFarthestBoard = 1200.0f;

// A line of fire from the road: the lesson's buggy's muzzle over track
// point i, pointing the road's way there, and where the line, held
// straight, first clears the driving area with a board's reach (on a
// straight, or a bend too gentle, only beyond reach).
struct LineOfFire
{
    D3DXVECTOR3 muzzle{0, 0, 0};
    D3DXVECTOR3 direction{0, 0, 0}; // unit length, climbing with the road
    D3DXVECTOR3 site{0, 0, 0};      // on the line
    float boardScale = 1.0f;
};

struct Range
{
    int number;
    const Heightfield& field;
    std::vector<TrackPoint> line;
    const DemoDrivingArea& area;
    TeleporterFileDescription teleporters;
};

// The lesson's buggy (the tutorials' model 2) fires from its weapon mount
// on the hood, drawn at 0.18 render units a model unit.
float LineOfFireHeight()
{
    return DemoBuggyShapeOf(2).WeaponMount().y * 0.18f;
}

float Nearest(const std::vector<D3DXVECTOR3>& points, const D3DXVECTOR3& at)
{
    float best = 1e30f;
    for (const D3DXVECTOR3& p : points)
        best = std::fmin(best, std::hypot(p.x - at.x, p.z - at.z));
    return best;
}

// How far `at` lies from the road's points round the stretch ahead of point
// i, out to the line of fire's reach.
float FromRoad(const std::vector<TrackPoint>& line, size_t i, const D3DXVECTOR3& at)
{
    constexpr int kBehind = 20, kAhead = int(kTargetReach / 100.0f) + 20;
    float best = 1e30f;
    for (int k = -kBehind; k <= kAhead; ++k)
    {
        const TrackPoint& p = line[DemoTrackPointAfter(line, i, k)];
        best = std::fmin(best, std::hypot(p.x - at.x, p.z - at.z));
    }
    return best;
}

// How far p lies from the segment a-b, over the ground.
float FromSegment(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    const float length = D3DXVec2Dot(&ab, &ab);
    const float t = length > 0.0f ? std::fmin(std::fmax(D3DXVec2Dot(&ap, &ab) / length, 0.0f), 1.0f) : 0.0f;
    const D3DXVECTOR2 off = ap - ab * t;
    return std::sqrt(D3DXVec2Dot(&off, &off));
}

// A board at `site`, shot at from `muzzle`, keeps its distance from the
// boards already placed and stands in the line of fire to none of them,
// nor they in its own.
bool SiteIsFree(const std::vector<LineOfFire>& placed, const D3DXVECTOR3& muzzle, const D3DXVECTOR3& site,
                float scale)
{
    for (const LineOfFire& other : placed)
        if (std::hypot(other.site.x - site.x, other.site.z - site.z) < kTargetSpacing ||
            FromSegment(other.site, muzzle, site) < kBoardReach * other.boardScale + kLineSweep ||
            FromSegment(site, other.muzzle, other.site) < kBoardReach * scale + kLineSweep)
            return false;
    return true;
}

bool LineOfFireFrom(const Range& range, size_t i, const std::vector<LineOfFire>& placed, LineOfFire& fire)
{
    const std::vector<TrackPoint>& line = range.line;
    const TrackPoint &p = line[i], &behind = line[DemoTrackPointAfter(line, i, -1)],
                     &ahead = line[DemoTrackPointAfter(line, i, 1)];
    const float run = std::hypot(ahead.x - behind.x, ahead.z - behind.z);
    const float slope =
        (range.field.HeightAt(ahead.x, ahead.z) - range.field.HeightAt(behind.x, behind.z)) / run;
    D3DXVECTOR2 flat(ahead.x - p.x, ahead.z - p.z);
    D3DXVec2Normalize(&flat, &flat);
    fire.muzzle = D3DXVECTOR3(p.x, range.field.HeightAt(p.x, p.z) + LineOfFireHeight(), p.z);
    fire.direction = D3DXVECTOR3(flat.x, slope + kNoseUp, flat.y);
    D3DXVec3Normalize(&fire.direction, &fire.direction);
    for (float s = kTargetSampleStep; s <= kTargetReach; s += kTargetSampleStep)
    {
        const D3DXVECTOR3 at = fire.muzzle + s * fire.direction;
        if (range.field.HeightAt(at.x, at.z) > at.y - kLineOfFireClearance)
            return false; // the ground rises into the line before it clears the area
        const float scale = std::fmin(std::fmax(s / kNearBoard, 1.0f), kLargestBoard);
        if (FromRoad(range.line, i, at) > kFarthestBoard)
            return false; // further along, the line only leaves the road further
        if (range.area.Clears(at.x, at.z, kBoardReach * scale) && SiteIsFree(placed, fire.muzzle, at, scale))
        {
            fire.site = at;
            fire.boardScale = scale;
            return true;
        }
    }
    return false;
}

// The target on a line of fire: its board across the line and facing back
// along it, its lower edge on the ground or above it where the line runs
// high, so that the line meets the board as near its middle as it can.
StaticObjectPlacement TargetOn(const LineOfFire& fire, const Heightfield& field, int type)
{
    const D3DXVECTOR3& at = fire.site;
    StaticObjectPlacement target;
    target.type = type;
    target.rotation = D3DXVECTOR3(std::atan2(-fire.direction.x, -fire.direction.z), 0, 0);
    target.scale = target.collisionScale = fire.boardScale;
    const float middle = (kTargetBoardBottom + kTargetBoardTop) * 0.5f * fire.boardScale;
    target.position = D3DXVECTOR3(
        at.x, std::fmax(at.y - middle, field.HeightAt(at.x, at.z) - kTargetBoardBottom * fire.boardScale),
        at.z);
    return target;
}

// A target fits on its site: on dry ground, off the teleporters' pads,
// clear of the other scenery, its post reaching down to the ground.
bool TargetFits(const Range& range, const std::vector<D3DXVECTOR3>& standing,
                const StaticObjectPlacement& target)
{
    const D3DXVECTOR3& at = target.position;
    const float ground = range.field.HeightAt(at.x, at.z);
    if (ground < kIslandWaterLevel + 25.0f || at.y + kTargetPostFoot * target.scale >= ground ||
        Nearest(standing, at) <= kTargetClearance)
        return false;
    for (const TeleporterFileRecord& r : range.teleporters.records)
        if (r.y > kIslandWaterLevel - 1000.0f && std::hypot(r.x - at.x, r.z - at.z) < kTeleporterPadClearance)
            return false;
    return true;
}
// How far p lies from the triangle a, b, c, over the ground (0 inside it).
float FromTriangle(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c)
{
    const auto side = [&p](const D3DXVECTOR3& u, const D3DXVECTOR3& v)
    { return (v.x - u.x) * (p.z - u.z) - (v.z - u.z) * (p.x - u.x); };
    const float ab = side(a, b), bc = side(b, c), ca = side(c, a);
    if ((ab >= 0.0f && bc >= 0.0f && ca >= 0.0f) || (ab <= 0.0f && bc <= 0.0f && ca <= 0.0f))
        return 0.0f;
    return std::fmin(FromSegment(p, a, b), std::fmin(FromSegment(p, b, c), FromSegment(p, c, a)));
}
} // namespace

DemoBoardApproaches::DemoBoardApproaches(const std::vector<StaticObjectPlacement>& targets,
                                         const std::vector<TrackPoint>& line)
{
    for (const StaticObjectPlacement& target : targets)
    {
        size_t nearest = 0;
        for (size_t i = 0; i < line.size(); ++i)
            if (std::hypot(line[i].x - target.position.x, line[i].z - target.position.z) <
                std::hypot(line[nearest].x - target.position.x, line[nearest].z - target.position.z))
                nearest = i;
        const TrackPoint &road = line[nearest],
                         &before = line[DemoTrackPointAfter(line, nearest, -int(kDemoBoardInView / 100.0f))];
        m_Ways.push_back(
            {target.position, D3DXVECTOR3(road.x, 0.0f, road.z), D3DXVECTOR3(before.x, 0.0f, before.z)});
    }
}

float DemoBoardApproaches::DistanceTo(float x, float z) const
{
    const D3DXVECTOR3 at(x, 0.0f, z);
    float best = 1e30f;
    for (const std::array<D3DXVECTOR3, 3>& way : m_Ways)
        best = std::fmin(best, FromTriangle(at, way[0], way[1], way[2]));
    return best;
}

std::vector<StaticObjectPlacement> DemoTargetRange(int number, const Heightfield& field,
                                                   const std::vector<D3DXVECTOR3>& standing, int firstType,
                                                   int count)
{
    const Range range{number, field, DemoTrackLine(number, 100.0f), DemoDrivingAreaOf(number),
                      DemoTeleporters(number, field)};
    std::vector<StaticObjectPlacement> targets;
    std::vector<LineOfFire> placed;
    for (size_t i = 0; i < range.line.size() && int(targets.size()) < count; ++i)
    {
        LineOfFire fire;
        if (!LineOfFireFrom(range, i, placed, fire))
            continue;
        const StaticObjectPlacement target = TargetOn(fire, field, firstType + int(targets.size()) % 3);
        if (!TargetFits(range, standing, target))
            continue;
        targets.push_back(target);
        placed.push_back(fire);
    }
    return targets;
}
} // namespace demo
