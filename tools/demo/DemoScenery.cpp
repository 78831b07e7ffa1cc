// Placing the demo islands' scenery beside their tracks.
#include "tools/demo/DemoScenery.h"

#include "tools/demo/DemoBuggyMeshes.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoNoise.h"
#include "tools/demo/DemoSceneryMeshes.h"
#include "tools/demo/DemoTeleporters.h"
#include "tools/demo/DemoWaypoints.h"

#include <cmath>

namespace demo
{
namespace
{
constexpr float kTwoPi = 6.2831853f;
enum StaticType
{
    kRockA,
    kRockB,
    kHut,
    kCrate,
    kArch,
    kTarget0,
    kTarget1,
    kTarget2,
    kTypeCount
};
// Its pillars stand well clear of the road's edges: a pack of racers three
// abreast, or one running a little wide, passes between them.
// Ground left clear beyond the road's edge to a roadside rock's, hut's or
// crate's middle: room for the object itself (a big rock reaches 200 units)
// and for a racer running wide off the road.
constexpr float kRoadsideRunOff = 400.0f;
// No roadside rock, hut or crate beside a bend that turns more than this
// (radians, over the stretch a driver steers by): racers cut the inside of a
// hairpin and run wide of it, well off the road.
constexpr float kBendKeptClear = 0.8f;
// No roadside rock, hut or crate this near a teleporter's gate or exit.
constexpr float kTeleporterPadClearance = 800.0f;
constexpr float kArchSpan = 2.0f * (kDemoTrackHalfWidth + 250.0f);
// The targets stand where the road points. Through a bend a driver keeping
// to the road swings his buggy's nose, and its line of fire, across the
// ground outside the bend: a board standing there, facing back down the
// road, comes into the line of fire of anyone holding the fire key through
// the bend, without a turn of the wheel towards it. Each board stands this
// far from the road's middle, clear of a racer running wide, where the
// road's direction at a point behind it, held straight, meets that line;
// no further than kTargetReach along it, beyond which the board is too small
// to hit and the ground too likely to rise into the line.
constexpr float kTargetAside = kDemoTrackHalfWidth + 200.0f;
constexpr float kTargetReach = 4200.0f;
constexpr float kTargetSampleStep = 50.0f;
// The line of fire leaves the muzzle level with the buggy, whose nose rides
// a little up under power (radians).
constexpr float kNoseUp = 0.01f;
// The ground under the line of fire stays this far below it all the way
// to the board.
constexpr float kLineOfFireClearance = 25.0f;
// No target this near another: each comes into the line of fire on its own.
constexpr float kTargetSpacing = 1400.0f;
// No target this near another piece of scenery, and no tree this near a
// target (nothing stands between a driver and the board).
constexpr float kTargetClearance = 450.0f;
constexpr float kTargetTreeClearance = 700.0f;
constexpr float kTargetPostRadius = 15.0f;

float Hash(uint32_t a, uint32_t b)
{
    uint32_t h = a * 2654435761u ^ (b + 0x9E3779B9u) * 40503u;
    h ^= h >> 15, h *= 2246822519u, h ^= h >> 13;
    return float(h & 0xFFFFFF) / float(0x1000000);
}

// Where the track runs: its points, for the keep-off test and the placement.
struct Track
{
    std::vector<TrackPoint> points;
    float DistanceTo(float x, float z) const
    {
        float best = 1e30f;
        for (const TrackPoint& p : points)
            best = std::fmin(best, (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z));
        return std::sqrt(best);
    }
    // The same for a point near the stretch ahead of point i: measured to
    // the points (100 units apart) from a little behind i to a little
    // beyond the target reach.
    float DistanceNear(float x, float z, size_t i) const
    {
        constexpr int kBehind = 20, kAhead = int(kTargetReach / 100.0f) + 20;
        float best = 1e30f;
        for (int k = -kBehind; k <= kAhead; ++k)
        {
            const long n = long(points.size());
            const TrackPoint& p = points[size_t(((long(i) + k) % n + n) % n)];
            best = std::fmin(best, (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z));
        }
        return std::sqrt(best);
    }
    // The unit direction of travel at point i.
    D3DXVECTOR2 Direction(size_t i) const
    {
        const TrackPoint& a = points[i];
        const TrackPoint& b = points[(i + 1) % points.size()];
        D3DXVECTOR2 d(b.x - a.x, b.z - a.z);
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        return length > 0 ? d / length : D3DXVECTOR2(1, 0);
    }
};

bool Dry(const Heightfield& field, float x, float z, float margin)
{
    return x > 0 && z > 0 && x < kIslandSize && z < kIslandSize &&
           field.HeightAt(x, z) > kIslandWaterLevel + margin;
}

ShapeBoxRecord Shape(D3DXVECTOR3 offset, D3DXVECTOR3 size)
{
    return {offset, size, {0, 0, 0}};
}

std::vector<StaticObjectTypeDescription> StaticTypes()
{
    std::vector<StaticObjectTypeDescription> types(kTypeCount);
    const char* names[kTypeCount] = {"rock", "boulder", "hut", "crate", "arch", "target", "target", "target"};
    for (int i = 0; i < kTypeCount; ++i)
        types[size_t(i)].name = names[i];
    types[kRockA].mesh = RockMesh(1, 1);
    types[kRockB].mesh = RockMesh(2, 2);
    for (int rock : {kRockA, kRockB})
        types[size_t(rock)].shapes.spheres.push_back(Shape({0, 40, 0}, {120, 120, 120}));
    types[kHut].mesh = HutMesh(3);
    types[kHut].shapes.boxes.push_back(Shape({0, 100, 0}, {360, 240, 300}));
    types[kCrate].mesh = CrateMesh(4);
    types[kCrate].viewDistance = 9000.0f;
    types[kCrate].shapes.boxes.push_back(Shape({0, 60, 0}, {120, 120, 120}));
    types[kArch].mesh = ArchMesh(5, kArchSpan);
    for (float x : {-kArchSpan * 0.5f, kArchSpan * 0.5f})
        types[kArch].shapes.boxes.push_back(
            Shape({x, kArchClearance * 0.5f, 0}, {80, kArchClearance + 140, 80}));
    types[kArch].shapes.boxes.push_back(Shape({0, kArchClearance + 50, 0}, {kArchSpan + 180, 100, 100}));
    const float powers[3] = {kFirstTargetPower, kSecondTargetPower, kThirdTargetPower};
    for (int i = 0; i < 3; ++i)
    {
        StaticObjectTypeDescription& target = types[size_t(kTarget0 + i)];
        target.mesh = TargetMesh(uint32_t(6 + i), powers[i]);
        target.shapes.boxes.push_back(
            Shape({0, (kTargetBoardBottom + kTargetBoardTop) * 0.5f, 0},
                  {kTargetBoardWidth, kTargetBoardTop - kTargetBoardBottom, kTargetBoardThickness}));
        // The post's capsule: its length leaves out the two rounded ends.
        target.shapes.cylinders.push_back({{0, (kTargetPostFoot + kTargetBoardBottom) * 0.5f, 0},
                                           kTargetBoardBottom - kTargetPostFoot - 2.0f * kTargetPostRadius,
                                           kTargetPostRadius,
                                           {0, 0, 0}});
    }
    return types;
}

StaticObjectPlacement Place(int type, float x, float z, float yaw, float scale, const Heightfield& field)
{
    StaticObjectPlacement p;
    p.type = type;
    p.position = D3DXVECTOR3(x, field.HeightAt(x, z), z);
    p.rotation = D3DXVECTOR3(yaw, 0, 0);
    p.scale = p.collisionScale = scale;
    return p;
}

// Within reach of a teleporter's gate or exit pad: kept clear for the racers
// that drive over them.
bool OnATeleporterPad(const TeleporterFileDescription& teleporters, float x, float z)
{
    for (const TeleporterFileRecord& r : teleporters.records)
        if (r.y > kIslandWaterLevel - 1000.0f && std::hypot(r.x - x, r.z - z) < kTeleporterPadClearance)
            return true;
    return false;
}

void PlaceRoadside(int number, const Track& track, const Heightfield& field, StaticObjectsDescription& d)
{
    const TeleporterFileDescription teleporters = DemoTeleporters(number, field);
    for (size_t i = 12; i < track.points.size(); i += 9)
    {
        const D3DXVECTOR2 dir = track.Direction(i);
        const float r = Hash(uint32_t(number), uint32_t(i));
        const float side = (i / 9) % 2 ? 1.0f : -1.0f;
        const float offset = kDemoTrackHalfWidth + kRoadsideRunOff + 60.0f + 250.0f * r;
        const float x = track.points[i].x - dir.y * side * offset,
                    z = track.points[i].z + dir.x * side * offset;
        if (!Dry(field, x, z, 25.0f) || track.DistanceTo(x, z) < kDemoTrackHalfWidth + kRoadsideRunOff ||
            OnATeleporterPad(teleporters, x, z) || DemoTrackTurning(track.points, i) > kBendKeptClear)
            continue;
        const float yaw = kTwoPi * Hash(uint32_t(i), 77u);
        if (r < 0.45f)
            d.instances.push_back(Place(r < 0.22f ? kRockA : kRockB, x, z, yaw, 0.8f + 2.0f * r, field));
        else if (r < 0.7f)
            d.instances.push_back(Place(kHut, x, z, std::atan2(dir.x, dir.y), 1.0f, field));
        else
            for (int c = 0; c < 3; ++c)
                d.instances.push_back(
                    Place(kCrate, x + float(c % 2) * 140.0f, z + float(c / 2) * 140.0f, yaw, 1.0f, field));
    }
}

void PlaceArch(const Track& track, const Heightfield& field, StaticObjectsDescription& d)
{
    const size_t i = DemoArchPoint(track.points);
    const D3DXVECTOR2 dir = track.Direction(i);
    d.instances.push_back(
        Place(kArch, track.points[i].x, track.points[i].z, std::atan2(dir.x, dir.y), 1.0f, field));
}

// A line of fire from the road: the lesson's buggy's muzzle over track
// point i, pointing the road's way there, and where the line, held
// straight, leaves the road on the outside of the bend: kTargetAside from
// the road's middle (on a straight, or a bend too gentle, it leaves the
// road only beyond reach).
struct LineOfFire
{
    D3DXVECTOR3 muzzle{0, 0, 0};
    D3DXVECTOR3 direction{0, 0, 0}; // unit length, climbing with the road
    D3DXVECTOR3 site{0, 0, 0};      // on the line
};

float RoadHeight(const Track& track, const Heightfield& field, size_t i)
{
    const TrackPoint& p = track.points[i % track.points.size()];
    return field.HeightAt(p.x, p.z);
}

// The lesson's buggy (the tutorials' model 2) fires from its weapon mount
// on the hood, drawn at 0.18 render units a model unit.
float LineOfFireHeight()
{
    return DemoBuggyShapeOf(2).WeaponMount().y * 0.18f;
}

bool LineOfFireFrom(const Track& track, const Heightfield& field, size_t i, LineOfFire& line)
{
    const size_t n = track.points.size();
    const TrackPoint& p = track.points[i];
    const TrackPoint &behind = track.points[(i + n - 1) % n], &ahead = track.points[(i + 1) % n];
    const float slope = (RoadHeight(track, field, i + 1) - RoadHeight(track, field, i + n - 1)) /
                        std::hypot(ahead.x - behind.x, ahead.z - behind.z);
    const D3DXVECTOR2 flat = track.Direction(i);
    line.muzzle = D3DXVECTOR3(p.x, field.HeightAt(p.x, p.z) + LineOfFireHeight(), p.z);
    line.direction = D3DXVECTOR3(flat.x, slope + kNoseUp, flat.y);
    D3DXVec3Normalize(&line.direction, &line.direction);
    for (float s = kTargetSampleStep; s <= kTargetReach; s += kTargetSampleStep)
    {
        const D3DXVECTOR3 at = line.muzzle + s * line.direction;
        if (field.HeightAt(at.x, at.z) > at.y - kLineOfFireClearance)
            return false; // the ground rises into the line before it leaves the road
        if (track.DistanceNear(at.x, at.z, i) >= kTargetAside)
        {
            line.site = at;
            return true;
        }
    }
    return false;
}

// How far the nearest piece of scenery stands from (x, z), the arch's
// posts reaching out across the road.
float NearestPiece(const StaticObjectsDescription& d, float x, float z)
{
    float best = 1e30f;
    for (const StaticObjectPlacement& p : d.instances)
        best = std::fmin(best, std::hypot(p.position.x - x, p.position.z - z) -
                                   (p.type == kArch ? kArchSpan * 0.5f + 100.0f : 0.0f));
    return best;
}

// The target on a line of fire: its board across the line and facing back
// along it, its lower edge on the ground or above it where the line runs
// high, so that the line meets the board as near its middle as it can.
StaticObjectPlacement TargetOn(const LineOfFire& line, const Heightfield& field, int kind)
{
    const D3DXVECTOR3& at = line.site;
    StaticObjectPlacement target =
        Place(kTarget0 + kind, at.x, at.z, std::atan2(-line.direction.x, -line.direction.z), 1.0f, field);
    const float middle = (kTargetBoardBottom + kTargetBoardTop) * 0.5f;
    target.position.y = std::fmax(at.y - middle, field.HeightAt(at.x, at.z) - kTargetBoardBottom);
    return target;
}

// A target fits on its site: on dry ground no other stretch of the track
// runs near, off the teleporters' pads, clear of the other scenery, its
// post reaching down to the ground.
bool TargetFits(const Track& track, const Heightfield& field, const StaticObjectsDescription& d,
                const TeleporterFileDescription& teleporters, const StaticObjectPlacement& target)
{
    const D3DXVECTOR3& at = target.position;
    return Dry(field, at.x, at.z, 25.0f) && track.DistanceTo(at.x, at.z) > kTargetAside - 30.0f &&
           !OnATeleporterPad(teleporters, at.x, at.z) && NearestPiece(d, at.x, at.z) > kTargetClearance &&
           at.y + kTargetPostFoot < field.HeightAt(at.x, at.z);
}

float NearestTarget(const StaticObjectsDescription& d, const D3DXVECTOR3& at)
{
    float best = 1e30f;
    for (const StaticObjectPlacement& p : d.instances)
        if (p.type >= kTarget0)
            best = std::fmin(best, std::hypot(p.position.x - at.x, p.position.z - at.z));
    return best;
}

// Targets of the three classes in turn, from the start round the lap, on
// the lines of fire from the road, none within kTargetSpacing of another.
void PlaceTargetsAlong(int number, const Track& track, const Heightfield& field, int count,
                       StaticObjectsDescription& d)
{
    const TeleporterFileDescription teleporters = DemoTeleporters(number, field);
    int placed = 0;
    for (size_t i = 0; i < track.points.size() && placed < count; ++i)
    {
        LineOfFire line;
        if (!LineOfFireFrom(track, field, i, line) || NearestTarget(d, line.site) < kTargetSpacing)
            continue;
        const StaticObjectPlacement target = TargetOn(line, field, placed % 3);
        if (!TargetFits(track, field, d, teleporters, target))
            continue;
        d.instances.push_back(target);
        ++placed;
    }
}

TreeTypeDescription TreeType(MeshObjectDescription mesh, uint32_t billboard, float height)
{
    TreeTypeDescription type;
    type.mesh = std::move(mesh);
    type.nearDistance = 2500.0f;
    type.billboardTextureId = billboard;
    type.billboardSize = height * 0.5f;
    type.alphaReference = 0.5f;
    type.shapes.cylinders.push_back({{0, 150, 0}, 300.0f, 30.0f, {0, 0, 0}});
    return type;
}

D3DXVECTOR2 IslandCentre(const Track& track)
{
    D3DXVECTOR2 centre(0, 0);
    for (const TrackPoint& p : track.points)
        centre += D3DXVECTOR2(p.x, p.z);
    return centre / float(track.points.size());
}
} // namespace

StaticObjectsDescription DemoStaticObjects(int number, const Heightfield& field)
{
    Track track{DemoTrackLine(number, 100.0f)};
    StaticObjectsDescription d;
    d.types = StaticTypes();
    PlaceRoadside(number, track, field, d);
    PlaceArch(track, field, d);
    // The three target classes at island 1's first bends; the target
    // lesson's range round its island's lap, enough for every round of the
    // lesson (27 hits in the last one, each target counted once) with a
    // few to spare.
    if (number == 1)
        PlaceTargetsAlong(number, track, field, 3, d);
    if (number == kTargetLessonIsland)
        PlaceTargetsAlong(number, track, field, kTargetRangeCount, d);
    return d;
}

std::vector<TreeTypeDescription> DemoTrees(int number, const Heightfield& field)
{
    Track track{DemoTrackLine(number, 100.0f)};
    std::vector<TreeTypeDescription> types = {TreeType(PineMesh(10), kPineBillboardId, kPineHeight),
                                              TreeType(PalmMesh(11), kPalmBillboardId, kPalmHeight)};
    std::vector<D3DXVECTOR3> targets;
    for (const StaticObjectPlacement& p : DemoStaticObjects(number, field).instances)
        if (p.type >= kTarget0)
            targets.push_back(p.position);
    const auto nearATarget = [&targets](float x, float z)
    {
        for (const D3DXVECTOR3& t : targets)
            if (std::hypot(t.x - x, t.z - z) < kTargetTreeClearance)
                return true;
        return false;
    };
    constexpr float kStep = 230.0f;
    for (float z = kStep; z < kIslandSize; z += kStep)
        for (float x = kStep; x < kIslandSize; x += kStep)
        {
            const float jx = x + (Hash(uint32_t(x), uint32_t(z)) - 0.5f) * kStep,
                        jz = z + (Hash(uint32_t(z), uint32_t(x)) - 0.5f) * kStep;
            if (!Dry(field, jx, jz, 20.0f))
                continue;
            const float h = field.HeightAt(jx, jz) - kIslandWaterLevel;
            const bool beach = h < kBeachRise + 60.0f;
            const float wood = Fbm(jx / 2500.0f, jz / 2500.0f, uint32_t(number) * 31u, 3);
            if (wood < (beach ? 0.62f : 0.5f) || track.DistanceTo(jx, jz) < kDemoTrackHalfWidth + 200.0f ||
                nearATarget(jx, jz))
                continue;
            TreePlacement tree;
            tree.position = D3DXVECTOR3(jx, field.HeightAt(jx, jz) - 10.0f, jz);
            tree.scale = 0.8f + 0.5f * Hash(uint32_t(jx), 5u);
            tree.rotation = D3DXVECTOR3(kTwoPi * Hash(uint32_t(jz), 9u), 0, 0);
            types[beach ? 1 : 0].trees.push_back(tree);
        }
    return types;
}

std::vector<PathObjectDescription> DemoMovingScenery(int number, const Heightfield& field)
{
    Track track{DemoTrackLine(number, 100.0f)};
    const D3DXVECTOR2 centre = IslandCentre(track);
    std::vector<D3DXVECTOR3> ring;
    for (int k = 0; k < 8; ++k)
    {
        const float a = kTwoPi * float(k) / 8.0f;
        const D3DXVECTOR2 out(std::cos(a), std::sin(a));
        float r = 1000.0f;
        for (int wet = 0; wet < 4 && r < kIslandSize; r += 250.0f)
        {
            const D3DXVECTOR2 p = centre + out * r;
            wet = field.HeightAt(p.x, p.y) < kIslandWaterLevel - 120.0f ? wet + 1 : 0;
        }
        const D3DXVECTOR2 p = centre + out * (r + 800.0f);
        ring.emplace_back(std::fmin(std::fmax(p.x, 2000.0f), kIslandSize - 2000.0f),
                          kIslandWaterLevel - 20.0f,
                          std::fmin(std::fmax(p.y, 2000.0f), kIslandSize - 2000.0f));
    }
    PathObjectDescription ferry;
    ferry.nodes = MakePathLoop(ring);
    ferry.nodes[0].flag = 1;
    ferry.waitTime = 3000;
    ferry.mesh = FerryMesh(20);
    ferry.speed = 450.0f;
    ferry.shapes.boxes.push_back(Shape({0, -20, 0}, {520, 160, 1040}));
    ferry.shapes.boxes.push_back(Shape({0, 150, 360}, {240, 180, 200}));
    return {ferry};
}

bool WriteDemoScenery(const std::string& dataDir)
{
    bool ok = true;
    for (int number = 1; number <= kDemoIslandCount && ok; ++number)
    {
        const Heightfield field = DemoIslandHeightfield(number);
        const std::string n = std::to_string(number);
        ok = BuildStaticObjectsFile(DemoStaticObjects(number, field))
                 .SaveToFile(dataDir + "Map" + n + ".sob") &&
             BuildTreesFile(DemoTrees(number, field)).SaveToFile(dataDir + "MapT" + n + ".trs") &&
             BuildPathFile(DemoMovingScenery(number, field)).SaveToFile(dataDir + "Map" + n + ".pf");
    }
    return ok;
}
} // namespace demo
