// The demo islands' scenery: every piece on dry ground and off the track (the
// arch spans it), both tree kinds in every island's woods, the targets of
// island 1 and of the target lesson's island, each board showing its rings
// whole, in its class's colours, and standing where the road points, and the
// ferry's path out on the water.
#include "tools/demo/DemoBuggyMeshes.h"
#include "tools/demo/DemoHeightfields.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoScenery.h"
#include "tools/demo/DemoSceneryMeshes.h"
#include "tools/demo/DemoWaypoints.h"

#include "platform/d3dx/D3DXImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
float TrackDistance(const std::vector<demo::TrackPoint>& track, const D3DXVECTOR3& p)
{
    float best = 1e30f;
    for (const demo::TrackPoint& t : track)
        best = std::fmin(best, std::hypot(t.x - p.x, t.z - p.z));
    return best;
}

TEST(DemoScenery, EveryIslandIsFurnishedBesideItsTrack)
{
    for (int number = 1; number <= demo::kDemoIslandCount; ++number)
    {
        SCOPED_TRACE(number);
        const demo::Heightfield field = demo::DemoIslandHeightfield(number);
        const std::vector<demo::TrackPoint> track = demo::DemoTrackLine(number, 100.0f);

        const StaticObjectsDescription objects = demo::DemoStaticObjects(number, field);
        EXPECT_GT(objects.instances.size(), 40u);
        int arches = 0, targets = 0, firstRoundTargets = 0;
        for (const StaticObjectPlacement& p : objects.instances)
        {
            const std::string& name = objects.types[size_t(p.type)].name;
            EXPECT_GT(p.position.y, demo::kIslandWaterLevel) << name;
            if (name == "arch")
            {
                ++arches;
                EXPECT_LT(TrackDistance(track, p.position), 10.0f);
            }
            else
            {
                EXPECT_GT(TrackDistance(track, p.position), demo::kDemoTrackHalfWidth + 150.0f) << name;
            }
            if (name == "target")
            {
                ++targets;
                // The first timed round counts the first two classes.
                const float power = objects.types[size_t(p.type)].mesh.materials[0].material.Power;
                firstRoundTargets += power == demo::kFirstTargetPower || power == demo::kSecondTargetPower;
            }
        }
        EXPECT_EQ(arches, 1);
        const int expected = number == demo::kTargetLessonIsland ? demo::kTargetRangeCount : 0;
        EXPECT_EQ(targets, expected);
        if (number == demo::kTargetLessonIsland)
        {
            EXPECT_GE(firstRoundTargets, 10) << "the first timed round needs ten of its two classes";
        }

        const std::vector<TreeTypeDescription> trees = demo::DemoTrees(number, field);
        ASSERT_EQ(trees.size(), 2u);
        for (const TreeTypeDescription& type : trees)
        {
            EXPECT_GT(type.trees.size(), 20u);
            for (const TreePlacement& tree : type.trees)
                EXPECT_GT(TrackDistance(track, tree.position), demo::kDemoTrackHalfWidth + 150.0f);
        }

        const std::vector<PathObjectDescription> ferry = demo::DemoMovingScenery(number, field);
        ASSERT_EQ(ferry.size(), 1u);
        for (const PathNodeRecord& node : ferry[0].nodes)
            EXPECT_LT(field.HeightAt(node.position.x, node.position.z), demo::kIslandWaterLevel - 50.0f);
    }
}

// Where a level shot from the road meets a target's board: the distance
// along the line from muzzle in direction (unit), or a negative number when
// it passes the board by.
float AlongToBoard(const StaticObjectPlacement& target, const D3DXVECTOR3& muzzle,
                   const D3DXVECTOR3& direction)
{
    // The board's own frame: x across its face, y up, z out of its face.
    const float yaw = target.rotation.x;
    const D3DXVECTOR3 axes[3] = {
        {std::cos(yaw), 0, -std::sin(yaw)}, {0, 1, 0}, {std::sin(yaw), 0, std::cos(yaw)}};
    const D3DXVECTOR3 centre =
        target.position +
        D3DXVECTOR3(0, (demo::kTargetBoardBottom + demo::kTargetBoardTop) * 0.5f * target.scale, 0);
    const float half[3] = {demo::kTargetBoardWidth * 0.5f * target.scale,
                           (demo::kTargetBoardTop - demo::kTargetBoardBottom) * 0.5f * target.scale,
                           demo::kTargetBoardThickness * 0.5f * target.scale};
    float enter = 0.0f, leave = 1e30f;
    for (int k = 0; k < 3; ++k)
    {
        const D3DXVECTOR3 offset = muzzle - centre;
        const float from = D3DXVec3Dot(&offset, &axes[k]), speed = D3DXVec3Dot(&direction, &axes[k]);
        if (std::fabs(speed) < 1e-6f)
        {
            if (std::fabs(from) > half[k])
                return -1.0f;
            continue;
        }
        const float a = (-half[k] - from) / speed, b = (half[k] - from) / speed;
        enter = std::fmax(enter, std::fmin(a, b));
        leave = std::fmin(leave, std::fmax(a, b));
    }
    return enter <= leave ? enter : -1.0f;
}

// A level shot from the road at track point i strikes the target before the
// ground rises into it: fired from the lesson's buggy's muzzle over the
// road's middle, along the road's direction there, climbing with the road
// and with the buggy's nose, which rides about 0.01 radians up under power.
bool ShotFromTheRoadStrikes(const demo::Heightfield& field, const std::vector<demo::TrackPoint>& track,
                            size_t i, const StaticObjectPlacement& target)
{
    // Model units are drawn at 0.18 render units; the lesson's buggy is model 2.
    const float lineOfFire = DemoBuggyShapeOf(2).WeaponMount().y * 0.18f;
    const size_t n = track.size();
    const demo::TrackPoint &at = track[i], &behind = track[(i + n - 1) % n], &ahead = track[(i + 1) % n];
    const float run = std::hypot(ahead.x - behind.x, ahead.z - behind.z);
    const float slope = (field.HeightAt(ahead.x, ahead.z) - field.HeightAt(behind.x, behind.z)) / run;
    D3DXVECTOR3 direction(ahead.x - at.x, 0, ahead.z - at.z);
    D3DXVec3Normalize(&direction, &direction);
    direction.y = slope + 0.01f;
    D3DXVec3Normalize(&direction, &direction);
    const D3DXVECTOR3 muzzle(at.x, field.HeightAt(at.x, at.z) + lineOfFire, at.z);
    const float along = AlongToBoard(target, muzzle, direction);
    if (along <= 0.0f)
        return false;
    for (float s = 0.0f; s < along; s += 25.0f)
    {
        const D3DXVECTOR3 p = muzzle + s * direction;
        if (field.HeightAt(p.x, p.z) >= p.y)
            return false;
    }
    return true;
}

// Every target stands off the road where the road points: a driver keeping
// to the road's middle through the bend before it, holding the fire key,
// sweeps his line of fire across its board, which faces back along that
// line; its post reaches the ground and its board is not sunk into it. The
// classes take turns round the lap, from a class 0 board (red and white)
// first; each class has a picture of its own. No tree stands near a target.
TEST(DemoScenery, TargetsStandWhereTheRoadPoints)
{
    {
        const int number = demo::kTargetLessonIsland;
        const demo::Heightfield field = demo::DemoIslandHeightfield(number);
        const std::vector<demo::TrackPoint> track = demo::DemoTrackLine(number, 100.0f);
        const StaticObjectsDescription objects = demo::DemoStaticObjects(number, field);
        // The targets in the order a driver meets them: by the road's point nearest each.
        std::vector<std::pair<size_t, StaticObjectPlacement>> targets;
        for (const StaticObjectPlacement& p : objects.instances)
        {
            if (objects.types[size_t(p.type)].name != "target")
                continue;
            size_t nearest = 0;
            for (size_t i = 0; i < track.size(); ++i)
                if (std::hypot(track[i].x - p.position.x, track[i].z - p.position.z) <
                    std::hypot(track[nearest].x - p.position.x, track[nearest].z - p.position.z))
                    nearest = i;
            targets.push_back({nearest, p});
        }
        std::sort(targets.begin(), targets.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        ASSERT_EQ(targets.size(), size_t(demo::kTargetRangeCount));
        for (size_t k = 0; k < targets.size(); ++k)
        {
            const auto& [nearest, p] = targets[k];
            SCOPED_TRACE(std::to_string(p.position.x) + ", " + std::to_string(p.position.z));
            EXPECT_EQ(objects.types[size_t(p.type)].mesh.materials[0].material.Power,
                      objects.types[size_t(targets[k % 3].second.type)].mesh.materials[0].material.Power);
            const demo::TrackPoint& road = track[nearest];
            EXPECT_GT(std::hypot(road.x - p.position.x, road.z - p.position.z),
                      demo::kDemoTrackHalfWidth + demo::kTargetBoardWidth * 0.5f + 50.0f)
                << "the board is off the road";
            const float ground = field.HeightAt(p.position.x, p.position.z);
            EXPECT_LE(p.position.y + demo::kTargetPostFoot * p.scale, ground);
            EXPECT_GE(p.position.y + demo::kTargetBoardBottom * p.scale, ground - 1.0f);
            // Some stretch of road up to a few seconds' drive before the board points at it.
            bool struck = false;
            for (int back = 0; back <= 70 && !struck; ++back)
            {
                const size_t i = (nearest + track.size() - size_t(back)) % track.size();
                struck = ShotFromTheRoadStrikes(field, track, i, p);
                if (struck)
                {
                    const demo::TrackPoint& next = track[(i + 1) % track.size()];
                    const D3DXVECTOR2 face(std::sin(p.rotation.x), std::cos(p.rotation.x));
                    D3DXVECTOR2 along(next.x - track[i].x, next.z - track[i].z);
                    D3DXVec2Normalize(&along, &along);
                    EXPECT_LT(D3DXVec2Dot(&face, &along), -0.9f) << "the board faces back along the road";
                }
            }
            EXPECT_TRUE(struck) << "a shot fired along the road strikes the board";
        }
        EXPECT_EQ(objects.types[size_t(targets[0].second.type)].mesh.materials[0].material.Power,
                  demo::kFirstTargetPower)
            << "the first board a driver meets is red and white";
        for (const TreeTypeDescription& type : demo::DemoTrees(number, field))
            for (const TreePlacement& tree : type.trees)
                for (const auto& target : targets)
                    EXPECT_GT(std::hypot(tree.position.x - target.second.position.x,
                                         tree.position.z - target.second.position.z),
                              600.0f);
    }
}

// A player may turn off the road onto a board he sees ahead: every board
// stands within 1200 units of the road's middle, and the ways to it from
// the road over the 2600 units before it (straight, every 200 units) pass
// no other piece of scenery within a buggy's width of its edge.
TEST(DemoScenery, NothingStandsBetweenTheRoadAndABoard)
{
    const int number = demo::kTargetLessonIsland;
    const demo::Heightfield field = demo::DemoIslandHeightfield(number);
    const std::vector<demo::TrackPoint> track = demo::DemoTrackLine(number, 100.0f);
    const StaticObjectsDescription objects = demo::DemoStaticObjects(number, field);
    // Every other piece as its foot and how far its mesh reaches round it.
    std::vector<std::pair<D3DXVECTOR3, float>> pieces;
    const auto reachOf = [](const MeshObjectDescription& mesh, float scale)
    {
        float reach = 0.0f;
        for (const MeshVertex& v : mesh.vertices)
            reach = std::fmax(reach, std::hypot(v.position[0], v.position[2]) * scale);
        return reach;
    };
    std::vector<D3DXVECTOR3> boards;
    for (const StaticObjectPlacement& p : objects.instances)
    {
        const StaticObjectTypeDescription& type = objects.types[size_t(p.type)];
        if (type.name == "target")
            boards.push_back(p.position);
        else if (type.name != "arch")
            pieces.push_back({p.position, reachOf(type.mesh, p.scale)});
    }
    for (const TreeTypeDescription& type : demo::DemoTrees(number, field))
        for (const TreePlacement& tree : type.trees)
            pieces.push_back({tree.position, 40.0f * tree.scale});
    ASSERT_EQ(boards.size(), size_t(demo::kTargetRangeCount));
    constexpr float kBuggyWidth = 180.0f;
    for (const D3DXVECTOR3& board : boards)
    {
        SCOPED_TRACE(std::to_string(board.x) + ", " + std::to_string(board.z));
        size_t nearest = 0;
        for (size_t i = 0; i < track.size(); ++i)
            if (std::hypot(track[i].x - board.x, track[i].z - board.z) <
                std::hypot(track[nearest].x - board.x, track[nearest].z - board.z))
                nearest = i;
        EXPECT_LT(std::hypot(track[nearest].x - board.x, track[nearest].z - board.z), 1200.0f);
        for (int back = 0; back <= 26; back += 2)
        {
            const demo::TrackPoint& road = track[(nearest + track.size() - size_t(back)) % track.size()];
            for (const auto& [foot, reach] : pieces)
            {
                const D3DXVECTOR2 way(board.x - road.x, board.z - road.z),
                    to(foot.x - road.x, foot.z - road.z);
                const float t = std::clamp(D3DXVec2Dot(&to, &way) / D3DXVec2Dot(&way, &way), 0.0f, 1.0f);
                const D3DXVECTOR2 off = to - way * t;
                EXPECT_GT(D3DXVec2Length(&off), reach + kBuggyWidth)
                    << "a piece at " << foot.x << ", " << foot.z;
            }
        }
    }
}

// Each class of target has its own board picture, among the scenery's
// pictures, so that a driver tells them apart; a board's paint glows a
// little, so that a face turned from the sun keeps its colours.
TEST(DemoScenery, EachTargetClassHasItsOwnBoard)
{
    const std::vector<int32_t> pictures = demo::SceneryPictureIds();
    std::vector<uint32_t> boards;
    for (float power : {demo::kFirstTargetPower, demo::kSecondTargetPower, demo::kThirdTargetPower})
    {
        const MeshObjectDescription target = demo::TargetMesh(6, power);
        const MeshObjectMaterial& board = target.materials[0];
        EXPECT_EQ(board.material.Power, power);
        EXPECT_GT(board.material.Emissive.r, 0.0f);
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), int32_t(board.texture0Id)), pictures.end());
        EXPECT_EQ(std::find(boards.begin(), boards.end(), board.texture0Id), boards.end());
        boards.push_back(board.texture0Id);
    }
}

// The rings are painted once over the board's front and back, centred: the
// corners of either face take the picture's corners.
TEST(DemoScenery, ATargetsBoardShowsItsRingsWholeOnBothFaces)
{
    const MeshObjectDescription target = demo::TargetMesh(6, 99.0f);
    int corners = 0;
    for (const MeshObjectFace& face : target.faces)
    {
        if (face.subset != 0)
            continue;
        for (uint16_t index : {face.a, face.b, face.c})
        {
            const MeshVertex& v = target.vertices[index];
            if (std::fabs(v.normal[2]) < 0.9f)
                continue;
            ++corners;
            EXPECT_FLOAT_EQ(v.uv[0], v.position[0] < 0.0f ? 0.0f : 1.0f);
            EXPECT_FLOAT_EQ(v.uv[1], v.position[1] > 100.0f ? 0.0f : 1.0f);
        }
    }
    EXPECT_EQ(corners, 12); // two faces of two triangles
}

// Each board shows its class's two colours, as the lesson's texts name
// them, weathered darker in patches: no pixel of another colour.
TEST(DemoScenery, EachBoardShowsOnlyItsTwoColoursWeathered)
{
    struct Board
    {
        int32_t picture;
        uint32_t rings, plain;
    };
    const Board boards[] = {{demo::kTargetPictureId, 0xFFC02020, 0xFFE8E8E0},        // red and white
                            {demo::kBlueTargetPictureId, 0xFF1E48C8, 0xFFE8E8E0},    // blue and white
                            {demo::kYellowTargetPictureId, 0xFF202020, 0xFFF0C818}}; // black and yellow
    const auto weathered = [](uint32_t pixel, uint32_t colour)
    {
        for (int shift : {16, 8, 0})
        {
            const float p = float((pixel >> shift) & 0xFF), c = float((colour >> shift) & 0xFF);
            if (p > c + 1.0f || p < c * 0.7f - 1.0f)
                return false;
        }
        return true;
    };
    const std::vector<TextureContainerRecord> pictures = demo::SceneryPictures();
    for (const Board& board : boards)
    {
        SCOPED_TRACE(board.picture);
        const auto record =
            std::find_if(pictures.begin(), pictures.end(),
                         [&](const TextureContainerRecord& r) { return r.compileId == board.picture; });
        ASSERT_NE(record, pictures.end());
        d3dx::DecodedImage image;
        std::string error;
        ASSERT_TRUE(d3dx::DecodeImage(record->image.data(), record->image.size(), image, error)) << error;
        int stained = 0;
        for (uint32_t pixel : image.LevelArgb(0).pixels)
            stained += !weathered(pixel, board.rings) && !weathered(pixel, board.plain);
        EXPECT_EQ(stained, 0);
    }
}
} // namespace
