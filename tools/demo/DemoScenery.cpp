// Placing the demo islands' scenery beside their tracks.
#include "tools/demo/DemoScenery.h"

#include "tools/demo/DemoDrivingArea.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoNoise.h"
#include "tools/demo/DemoSceneryMeshes.h"
#include "tools/demo/DemoTargetRange.h"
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
// Roadside pieces stand where they clear the driving area, up to this much
// further out (a hash of their place picks how much), and none further from
// the road's middle than kFarthestRoadside: beyond it they no longer line it.
constexpr float kRoadsideScatter = 350.0f;
constexpr float kFarthestRoadside = 3000.0f;
constexpr float kRoadsideSearchStep = 50.0f;
// A roadside piece every this many points of the 100-unit track line, on
// alternate sides, and one this much further out on the other side.
constexpr size_t kRoadsideStep = 6;
constexpr float kOuterRow = 900.0f;
// No roadside rock, hut or crate this near a teleporter's gate or exit.
constexpr float kTeleporterPadClearance = 800.0f;
// The arch's pillars: 80 units square.
constexpr float kArchPillarReach = 57.0f;
// No tree this near a target: nothing stands between a driver and the board.
constexpr float kTargetTreeClearance = 700.0f;
constexpr float kTargetPostRadius = 15.0f;

float Hash(uint32_t a, uint32_t b)
{
    uint32_t h = a * 2654435761u ^ (b + 0x9E3779B9u) * 40503u;
    h ^= h >> 15, h *= 2246822519u, h ^= h >> 13;
    return float(h & 0xFFFFFF) / float(0x1000000);
}

// Where the track runs: its points, a hundred units apart.
struct Track
{
    std::vector<TrackPoint> points;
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

std::vector<StaticObjectTypeDescription> StaticTypes(float archSpan)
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
    types[kArch].mesh = ArchMesh(5, archSpan);
    for (float x : {-archSpan * 0.5f, archSpan * 0.5f})
        types[kArch].shapes.boxes.push_back(
            Shape({x, kArchClearance * 0.5f, 0}, {80, kArchClearance + 140, 80}));
    types[kArch].shapes.boxes.push_back(Shape({0, kArchClearance + 50, 0}, {archSpan + 180, 100, 100}));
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

// The unit vector across the road at point i, to the left of the direction of travel.
D3DXVECTOR2 Across(const Track& track, size_t i)
{
    const D3DXVECTOR2 dir = track.Direction(i);
    return D3DXVECTOR2(-dir.y, dir.x);
}

// The nearest distance from track point i, along `across`, at which a piece
// reaching `reach` round its foot clears the driving area; false when it
// clears nowhere before kFarthestRoadside.
bool ClearingOffset(const DemoDrivingArea& area, const TrackPoint& p, const D3DXVECTOR2& across, float reach,
                    float* offset)
{
    for (float o = kDemoTrackHalfWidth; o <= kFarthestRoadside; o += kRoadsideSearchStep)
        if (area.Clears(p.x + across.x * o, p.z + across.y * o, reach))
        {
            *offset = o;
            return true;
        }
    return false;
}

// A rock, a hut or a stack of three crates, picked by r, at (x, z).
std::vector<StaticObjectPlacement> RoadsidePiece(float r, float x, float z, float yaw, float facing,
                                                 const Heightfield& field)
{
    if (r < 0.45f)
        return {Place(r < 0.22f ? kRockA : kRockB, x, z, yaw, 0.8f + 2.0f * r, field)};
    if (r < 0.7f)
        return {Place(kHut, x, z, facing, 1.0f, field)};
    std::vector<StaticObjectPlacement> crates;
    for (int c = 0; c < 3; ++c)
        crates.push_back(
            Place(kCrate, x + float(c % 2) * 140.0f, z + float(c / 2) * 140.0f, yaw, 1.0f, field));
    return crates;
}

// How far a group of pieces placed round (0, 0) reaches from it.
float Footprint(const std::vector<StaticObjectTypeDescription>& types,
                const std::vector<StaticObjectPlacement>& group)
{
    float reach = 0.0f;
    for (const StaticObjectPlacement& p : group)
    {
        const StaticObjectTypeDescription& type = types[size_t(p.type)];
        reach = std::fmax(reach, std::hypot(p.position.x, p.position.z) +
                                     DemoFootprintRadius(type.mesh, type.shapes, p.scale));
    }
    return reach;
}

// The roadside pieces of one island: each off the driving area, dry, off
// the teleporters' pads and off the ways from the road to the boards.
struct Roadside
{
    int number;
    const Track& track;
    const Heightfield& field;
    const DemoDrivingArea& area;
    TeleporterFileDescription teleporters;
    DemoBoardApproaches approaches;

    // A piece, picked by the hash r, beside point i on `side` (+1 left of the
    // direction of travel, -1 right): where it first clears the driving
    // area, then `further` out and a little more by another hash.
    void Place(size_t i, float side, float r, float further, StaticObjectsDescription& d) const
    {
        const TrackPoint& p = track.points[i];
        const D3DXVECTOR2 across = Across(track, i) * side, dir = track.Direction(i);
        const float facing = std::atan2(dir.x, dir.y);
        const float reach = Footprint(d.types, RoadsidePiece(r, 0.0f, 0.0f, 0.0f, facing, field));
        float offset = 0.0f;
        if (!ClearingOffset(area, p, across, reach, &offset))
            return;
        offset += further + kRoadsideScatter * Hash(uint32_t(i), uint32_t(number) + 5u);
        const float x = p.x + across.x * offset, z = p.z + across.y * offset;
        if (!area.Clears(x, z, reach) || !Dry(field, x, z, 25.0f) || OnATeleporterPad(teleporters, x, z) ||
            approaches.DistanceTo(x, z) < reach + kDemoSceneryClearance)
            return;
        // The outer row stands inland: the open beach below the road is left
        // to a buggy that runs wide towards the sea.
        if (further > 0.0f && field.HeightAt(x, z) < field.HeightAt(p.x, p.z))
            return;
        for (const StaticObjectPlacement& piece :
             RoadsidePiece(r, x, z, kTwoPi * Hash(uint32_t(i), 77u), facing, field))
            d.instances.push_back(piece);
    }
};

std::vector<StaticObjectPlacement> Targets(const StaticObjectsDescription& d)
{
    std::vector<StaticObjectPlacement> targets;
    for (const StaticObjectPlacement& p : d.instances)
        if (p.type >= kTarget0)
            targets.push_back(p);
    return targets;
}

// Every few points a piece as near the road as the driving area lets it
// stand, on alternate sides, and one further out on the other side.
void PlaceRoadside(int number, const Track& track, const Heightfield& field, StaticObjectsDescription& d)
{
    const Roadside roadside{number,
                            track,
                            field,
                            DemoDrivingAreaOf(number),
                            DemoTeleporters(number, field),
                            DemoBoardApproaches(Targets(d), track.points)};
    for (size_t i = 12; i < track.points.size(); i += kRoadsideStep)
    {
        const float side = (i / kRoadsideStep) % 2 ? 1.0f : -1.0f;
        roadside.Place(i, side, Hash(uint32_t(number), uint32_t(i)), 0.0f, d);
        roadside.Place(i, -side, Hash(uint32_t(number) + 7u, uint32_t(i)), kOuterRow, d);
    }
}

// The arch's span on an island: its pillars clear the driving area on
// both sides of the road.
float ArchSpan(int number, const Track& track)
{
    const size_t i = DemoArchPoint(track.points);
    const D3DXVECTOR2 across = Across(track, i);
    float left = kFarthestRoadside, right = kFarthestRoadside;
    ClearingOffset(DemoDrivingAreaOf(number), track.points[i], across, kArchPillarReach, &left);
    ClearingOffset(DemoDrivingAreaOf(number), track.points[i], -across, kArchPillarReach, &right);
    return 2.0f * std::fmax(left, right);
}

void PlaceArch(const Track& track, const Heightfield& field, StaticObjectsDescription& d)
{
    const size_t i = DemoArchPoint(track.points);
    const D3DXVECTOR2 dir = track.Direction(i);
    d.instances.push_back(
        Place(kArch, track.points[i].x, track.points[i].z, std::atan2(dir.x, dir.y), 1.0f, field));
}

// Where the scenery stands: every piece's foot, the arch's two pillars for its own.
std::vector<D3DXVECTOR3> Standing(const StaticObjectsDescription& d, float archSpan)
{
    std::vector<D3DXVECTOR3> feet;
    for (const StaticObjectPlacement& p : d.instances)
    {
        if (p.type != kArch)
        {
            feet.push_back(p.position);
            continue;
        }
        const D3DXVECTOR3 across(std::cos(p.rotation.x), 0.0f, -std::sin(p.rotation.x));
        feet.push_back(p.position + across * archSpan * 0.5f);
        feet.push_back(p.position - across * archSpan * 0.5f);
    }
    return feet;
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
    const float archSpan = ArchSpan(number, track);
    StaticObjectsDescription d;
    d.types = StaticTypes(archSpan);
    PlaceArch(track, field, d);
    if (number == kTargetLessonIsland)
        for (const StaticObjectPlacement& target :
             DemoTargetRange(number, field, Standing(d, archSpan), kTarget0, kTargetRangeCount))
            d.instances.push_back(target);
    PlaceRoadside(number, track, field, d);
    return d;
}

std::vector<TreeTypeDescription> DemoTrees(int number, const Heightfield& field)
{
    const DemoDrivingArea& area = DemoDrivingAreaOf(number);
    std::vector<TreeTypeDescription> types = {TreeType(PineMesh(10), kPineBillboardId, kPineHeight),
                                              TreeType(PalmMesh(11), kPalmBillboardId, kPalmHeight)};
    std::vector<StaticObjectPlacement> targets;
    for (const StaticObjectPlacement& p : DemoStaticObjects(number, field).instances)
        if (p.type >= kTarget0)
            targets.push_back(p);
    const DemoBoardApproaches approaches(targets, DemoTrackLine(number, 100.0f));
    const auto nearATarget = [&targets](float x, float z)
    {
        for (const StaticObjectPlacement& t : targets)
            if (std::hypot(t.position.x - x, t.position.z - z) < kTargetTreeClearance)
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
            TreeTypeDescription& type = types[beach ? 1 : 0];
            const float scale = 0.8f + 0.5f * Hash(uint32_t(jx), 5u);
            const float reach = DemoFootprintRadius(type.mesh, type.shapes, scale);
            if (wood < (beach ? 0.62f : 0.5f) || nearATarget(jx, jz) || !area.Clears(jx, jz, reach) ||
                approaches.DistanceTo(jx, jz) < reach + kDemoSceneryClearance)
                continue;
            TreePlacement tree;
            tree.position = D3DXVECTOR3(jx, field.HeightAt(jx, jz) - 10.0f, jz);
            tree.scale = scale;
            tree.rotation = D3DXVECTOR3(kTwoPi * Hash(uint32_t(jz), 9u), 0, 0);
            type.trees.push_back(tree);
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
