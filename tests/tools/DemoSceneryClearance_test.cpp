// The demo islands' scenery stays off where racers drive: the road, the
// ground a buggy runs wide over on the outside of each bend, the ground round
// each checkpoint a racer crosses to pass it, and the ground between the road
// and the straight line from each checkpoint to the next, which a player who
// steers by the HUD's arrow drives. Measured here from the scenery's own
// meshes and shapes with exact distances, apart from the generator's grid.
// The chase camera, run by the game's own camera code behind a buggy along
// the road, along both its edges and along the arrow's lines, never looks
// through a piece of scenery at the buggy.
#include "race/physics/ChaseCamera.h"
#include "tools/demo/DemoCheckpoints.h"
#include "tools/demo/DemoDrivingArea.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoScenery.h"
#include "tools/demo/DemoWaypoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
using demo::TrackPoint;

float SegmentDistance(const TrackPoint& p, const TrackPoint& a, const TrackPoint& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z, length = dx * dx + dz * dz;
    const float t =
        length > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / length, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - a.x - t * dx, p.z - a.z - t * dz);
}

bool Inside(const TrackPoint& p, const std::vector<TrackPoint>& polygon)
{
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const TrackPoint &a = polygon[i], &b = polygon[j];
        if ((a.z > p.z) != (b.z > p.z) && p.x < a.x + (p.z - a.z) * (b.x - a.x) / (b.z - a.z))
            inside = !inside;
    }
    return inside;
}

// Where racers drive on island `number`, as capsules (a segment and how far
// round it) and polygons.
class DrivingArea
{
  public:
    explicit DrivingArea(int number) : line(demo::DemoTrackLine(number, 100.0f))
    {
        const size_t n = line.size();
        for (size_t i = 0; i < n; ++i)
        {
            const TrackPoint &p = line[i], &next = line[(i + 1) % n];
            capsules.push_back({p, next, demo::kDemoTrackHalfWidth});
            capsules.push_back(RunningWide(i));
        }
        const std::vector<size_t> checkpoints = demo::DemoCheckpointPoints(line);
        const int approach = int(demo::kDemoCheckpointApproach / 100.0f);
        for (size_t c = 0; c < checkpoints.size(); ++c)
        {
            // The gate's width at the checkpoint, narrowing to the road's before and after it.
            for (int k = -approach; k <= approach; ++k)
            {
                const float t = float(std::abs(k)) / float(approach);
                const TrackPoint& p = line[(checkpoints[c] + n + size_t(k)) % n];
                capsules.push_back(
                    {p, p, demo::kDemoCheckpointReach * (1.0f - t) + demo::kDemoTrackHalfWidth * t});
            }
            std::vector<TrackPoint> leg;
            for (size_t at = checkpoints[c]; at != checkpoints[(c + 1) % checkpoints.size()];
                 at = (at + 1) % n)
                leg.push_back(line[at]);
            leg.push_back(line[checkpoints[(c + 1) % checkpoints.size()]]);
            legs.push_back(leg);
            markers.push_back(line[checkpoints[c]]);
        }
    }

    float DistanceTo(const TrackPoint& p) const
    {
        float best = 1e30f;
        for (const Capsule& c : capsules)
            best = std::min(best, SegmentDistance(p, c.a, c.b) - c.radius);
        for (const std::vector<TrackPoint>& leg : legs)
        {
            if (Inside(p, leg))
                return 0.0f;
            best = std::min(best, SegmentDistance(p, leg.front(), leg.back()));
        }
        return std::max(best, 0.0f);
    }
    // The checkpoint a racer reaches last before passing near p (1 the first after the finish).
    int NearestCheckpoint(const TrackPoint& p) const
    {
        size_t best = 0;
        for (size_t c = 0; c < markers.size(); ++c)
            if (std::hypot(markers[c].x - p.x, markers[c].z - p.z) <
                std::hypot(markers[best].x - p.x, markers[best].z - p.z))
                best = c;
        return int(best);
    }

    std::vector<TrackPoint> line;
    std::vector<std::vector<TrackPoint>> legs; // checkpoint to checkpoint along the road, and back straight

  private:
    struct Capsule
    {
        TrackPoint a, b;
        float radius;
    };
    // A buggy anywhere on the road at point i holds its heading for a while
    // at the speed the bend allows there (the road's turn over the next
    // kilometre sets it), and leaves the road's line on the bend's outside.
    Capsule RunningWide(size_t i) const
    {
        const size_t n = line.size();
        const auto heading = [&](size_t k)
        {
            const TrackPoint &a = line[k % n], &b = line[(k + 1) % n];
            return std::atan2(b.z - a.z, b.x - a.x);
        };
        const float turn = std::fabs(std::remainder(heading(i + 10) - heading(i), 6.2831853f));
        const float speed =
            turn > 0.0f ? std::min(demo::kDemoBuggyTopSpeed, demo::kDemoBuggyTurnRate * 1000.0f / turn)
                        : demo::kDemoBuggyTopSpeed;
        const float held = speed * demo::kDemoRunWideDelay, h = heading(i);
        const TrackPoint& p = line[i];
        return {p, {p.x + std::cos(h) * held, p.z + std::sin(h) * held}, demo::kDemoTrackHalfWidth};
    }

    std::vector<Capsule> capsules;
    std::vector<TrackPoint> markers;
};

// A piece of scenery as it stands: its mesh under its world matrix, and the
// points of its foot (the mesh lower than the camera's headroom and its
// collision shapes' rims), over the ground.
struct Piece
{
    std::string kind;
    const MeshObjectDescription* mesh = nullptr;
    D3DXMATRIX world;
    std::vector<TrackPoint> foot;
};

D3DXMATRIX World(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation, float scale)
{
    D3DXMATRIX scaling, turning;
    D3DXMatrixScaling(&scaling, scale, scale, scale);
    D3DXMatrixRotationYawPitchRoll(&turning, rotation.x, rotation.y, rotation.z);
    D3DXMATRIX world = scaling * turning;
    world._41 = position.x, world._42 = position.y, world._43 = position.z;
    return world;
}

TrackPoint Ground(const D3DXMATRIX& world, const D3DXVECTOR3& local)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &local, &world);
    return {out.x, out.z};
}

Piece MakePiece(std::string kind, const MeshObjectDescription& mesh, const ShapeRecords& shapes,
                const D3DXMATRIX& world, float scale)
{
    Piece piece{std::move(kind), &mesh, world, {}};
    for (const MeshVertex& v : mesh.vertices)
        if (v.position[1] * scale < demo::kDemoCameraHeadroom)
            piece.foot.push_back(Ground(world, D3DXVECTOR3(v.position[0], v.position[1], v.position[2])));
    const auto rim = [&](const D3DXVECTOR3& centre, float halfX, float halfZ, bool round)
    {
        for (int k = 0; k < 8; ++k)
        {
            const float a = 0.785398f * float(k);
            const D3DXVECTOR3 at =
                round ? centre + D3DXVECTOR3(std::cos(a) * halfX, 0, std::sin(a) * halfZ)
                      : centre + D3DXVECTOR3(k % 2 ? halfX : -halfX, 0, k / 2 % 2 ? halfZ : -halfZ);
            piece.foot.push_back(Ground(world, at));
        }
    };
    for (const ShapeBoxRecord& box : shapes.boxes)
        if (box.offset.y - box.size.y * 0.5f < demo::kDemoCameraHeadroom)
            rim(box.offset, box.size.x * 0.5f, box.size.z * 0.5f, false);
    for (const ShapeBoxRecord& sphere : shapes.spheres)
        rim(sphere.offset, sphere.size.y, sphere.size.y, true);
    for (const ShapeCylinderRecord& cylinder : shapes.cylinders)
        rim(cylinder.offset, cylinder.radius, cylinder.radius, true);
    return piece;
}

struct Island
{
    explicit Island(int number)
        : field(demo::DemoIslandHeightfield(number)), objects(demo::DemoStaticObjects(number, field)),
          trees(demo::DemoTrees(number, field)), area(number)
    {
        for (const StaticObjectPlacement& p : objects.instances)
        {
            const StaticObjectTypeDescription& type = objects.types[size_t(p.type)];
            pieces.push_back(MakePiece(type.name, type.mesh, type.shapes,
                                       World(p.position, p.rotation, p.scale), p.scale));
        }
        for (size_t t = 0; t < trees.size(); ++t)
            for (const TreePlacement& tree : trees[t].trees)
                pieces.push_back(MakePiece(t == 0 ? "pine" : "palm", trees[t].mesh, trees[t].shapes,
                                           World(tree.position, tree.rotation, tree.scale), tree.scale));
    }
    demo::Heightfield field;
    StaticObjectsDescription objects;
    std::vector<TreeTypeDescription> trees;
    DrivingArea area;
    std::vector<Piece> pieces;
};

const Island& IslandNumber(int number)
{
    static std::unique_ptr<Island> islands[demo::kDemoIslandCount];
    if (!islands[number - 1])
        islands[number - 1] = std::make_unique<Island>(number);
    return *islands[number - 1];
}

class DemoSceneryClearanceTest : public ::testing::TestWithParam<int>
{
};

// Every rock, hut, crate, board, tree and the arch's pillars keep the
// clearance from where racers drive. What fails is listed by the checkpoint
// it stands nearest (0 the finish).
TEST_P(DemoSceneryClearanceTest, NoPieceStandsWhereRacersDrive)
{
    const Island& island = IslandNumber(GetParam());
    std::ostringstream failures;
    int failed = 0;
    for (const Piece& piece : island.pieces)
    {
        // Pieces far off need no closer look.
        const TrackPoint middle{piece.world._41, piece.world._43};
        float reach = 0.0f;
        for (const TrackPoint& p : piece.foot)
            reach = std::max(reach, std::hypot(p.x - middle.x, p.z - middle.z));
        if (island.area.DistanceTo(middle) > reach + demo::kDemoSceneryClearance)
            continue;
        float nearest = 1e30f;
        TrackPoint at{0, 0};
        for (const TrackPoint& p : piece.foot)
            if (const float d = island.area.DistanceTo(p); d < nearest)
                nearest = d, at = p;
        if (nearest >= demo::kDemoSceneryClearance - 1.0f)
            continue;
        if (++failed <= 40)
            failures << "\n  " << piece.kind << " at (" << int(at.x) << ", " << int(at.z)
                     << ") by checkpoint " << island.area.NearestCheckpoint(at) << ": " << int(nearest)
                     << " units off";
    }
    EXPECT_EQ(failed, 0) << failures.str();
}

// Whether the segment from `from` to `to` crosses a face of the piece.
bool Blocks(const Piece& piece, const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    const D3DXVECTOR3 direction = to - from;
    const auto corner = [&](uint16_t index)
    {
        const MeshVertex& v = piece.mesh->vertices[index];
        D3DXVECTOR3 out;
        const D3DXVECTOR3 local(v.position[0], v.position[1], v.position[2]);
        D3DXVec3TransformCoord(&out, &local, &piece.world);
        return out;
    };
    for (const MeshObjectFace& face : piece.mesh->faces)
    {
        const D3DXVECTOR3 a = corner(face.a), e1 = corner(face.b) - a, e2 = corner(face.c) - a;
        D3DXVECTOR3 p, q;
        D3DXVec3Cross(&p, &direction, &e2);
        const float det = D3DXVec3Dot(&e1, &p);
        if (std::fabs(det) < 1e-6f)
            continue;
        const D3DXVECTOR3 s = from - a;
        const float u = D3DXVec3Dot(&s, &p) / det;
        D3DXVec3Cross(&q, &s, &e1);
        const float v = D3DXVec3Dot(&direction, &q) / det, t = D3DXVec3Dot(&e2, &q) / det;
        if (u >= 0.0f && v >= 0.0f && u + v <= 1.0f && t >= 0.0f && t <= 1.0f)
            return true;
    }
    return false;
}

// Points every `step` along a closed path, and the way it runs there.
struct PathPoint
{
    TrackPoint at, along;
};
std::vector<PathPoint> Walk(const std::vector<TrackPoint>& path, float step)
{
    std::vector<PathPoint> walk;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const TrackPoint &a = path[i], &b = path[(i + 1) % path.size()];
        const float length = std::hypot(b.x - a.x, b.z - a.z);
        if (length <= 0.0f)
            continue;
        const TrackPoint along{(b.x - a.x) / length, (b.z - a.z) / length};
        for (float s = 0.0f; s < length; s += step)
            walk.push_back({{a.x + along.x * s, a.z + along.z * s}, along});
    }
    return walk;
}

// The road's line moved `aside` to the left of the direction of travel.
std::vector<TrackPoint> Beside(const std::vector<TrackPoint>& line, float aside)
{
    std::vector<TrackPoint> moved;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const TrackPoint &a = line[i], &b = line[(i + 1) % line.size()];
        const float length = std::hypot(b.x - a.x, b.z - a.z);
        moved.push_back({a.x - (b.z - a.z) / length * aside, a.z + (b.x - a.x) / length * aside});
    }
    return moved;
}

// The player's near and far chase cameras behind a buggy driving the road's
// middle, each of its edges and the arrow's lines at 1200 units a second,
// 16 ms a frame: no piece of scenery comes between the eye and the buggy
// (an eye inside a tree or a rock is such a case).
TEST_P(DemoSceneryClearanceTest, TheChaseCameraNeverLooksThroughScenery)
{
    const Island& island = IslandNumber(GetParam());
    CameraGround ground;
    ground.height = [&island](float x, float z) { return island.field.HeightAt(x, z); };
    ground.hasWater = true;
    ground.waterLevel = demo::kIslandWaterLevel;
    std::vector<TrackPoint> arrows;
    for (const std::vector<TrackPoint>& leg : island.area.legs)
        arrows.push_back(leg.front());
    const std::vector<std::pair<const char*, std::vector<TrackPoint>>> paths = {
        {"the road", island.area.line},
        {"the road's left edge", Beside(island.area.line, demo::kDemoTrackHalfWidth)},
        {"the road's right edge", Beside(island.area.line, -demo::kDemoTrackHalfWidth)},
        {"the arrow's lines", arrows}};
    constexpr float kFrameMs = 16.0f, kSpeed = 1200.0f;
    for (const auto& [name, path] : paths)
        for (int mode : {CAMERA_MODE_NEAR, CAMERA_MODE_FAR})
        {
            SCOPED_TRACE(std::string(name) + (mode == CAMERA_MODE_NEAR ? ", near" : ", far"));
            const CameraRig rig = ChaseCamera::Rig(mode, true, 2);
            ChaseCamera camera;
            int blocked = 0;
            std::ostringstream where;
            const std::vector<PathPoint> walk = Walk(path, kSpeed * kFrameMs / 1000.0f);
            for (size_t i = 0; i < walk.size(); ++i)
            {
                const TrackPoint& p = walk[i].at;
                const D3DXVECTOR3 P(p.x / 200, (island.field.HeightAt(p.x, p.z) + 10) / 200, p.z / 200);
                const D3DXVECTOR3 d(-walk[i].along.x, 0, -walk[i].along.z);
                if (i == 0)
                    camera.Reset(mode, rig, P, d);
                camera.Follow(mode, rig, P, d, kFrameMs, ground);
                for (const Piece& piece : island.pieces)
                {
                    const float apart = std::hypot(piece.world._41 - p.x, piece.world._43 - p.z);
                    if (apart > 1500.0f || !Blocks(piece, camera.cameraEye, camera.cameraTarget))
                        continue;
                    if (++blocked <= 10)
                        where << "\n  " << piece.kind << " at (" << int(piece.world._41) << ", "
                              << int(piece.world._43) << ") by checkpoint "
                              << island.area.NearestCheckpoint(p);
                    break;
                }
            }
            EXPECT_EQ(blocked, 0) << "frames with the buggy hidden:" << where.str();
        }
}

INSTANTIATE_TEST_SUITE_P(EveryIsland, DemoSceneryClearanceTest,
                         ::testing::Range(1, demo::kDemoIslandCount + 1));
} // namespace
