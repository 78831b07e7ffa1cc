// The demo islands' scenery: every piece on dry ground and off the track (the
// arch spans it), both tree kinds in every island's woods, the targets of
// island 1 and of the target lesson's island, each board showing its rings
// whole and standing where the lesson's buggy can shoot it, and the ferry's
// path out on the water.
#include "tools/demo/DemoBuggyMeshes.h"
#include "tools/demo/DemoHeightfields.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoScenery.h"
#include "tools/demo/DemoSceneryMeshes.h"
#include "tools/demo/DemoWaypoints.h"

#include <gtest/gtest.h>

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
                // Powers 99 and 98 are the two classes the first timed round counts.
                firstRoundTargets += objects.types[size_t(p.type)].mesh.materials[0].material.Power < 100.0f;
            }
        }
        EXPECT_EQ(arches, 1);
        const int expected = (number == 1 ? 3 : 0) + (number == demo::kTargetLessonIsland ? 30 : 0);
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

// Every target stands beside the road, not on it, its foot at the road's
// height, its post reaching the ground and its board not sunk into it; the
// board crosses the line of fire of the lesson's buggy driving by (its
// weapons fire level from the mount on its deck) with room above and below
// for the buggy's pitch; and it faces the road a driver comes up it on. No
// tree stands near one.
TEST(DemoScenery, TargetsStandAcrossTheLineOfFireBesideTheRoad)
{
    // Model units are drawn at 0.18 render units; the lesson's buggy is model 2.
    const float lineOfFire = DemoBuggyShapeOf(2).WeaponMount().y * 0.18f;
    for (int number : {1, demo::kTargetLessonIsland})
    {
        SCOPED_TRACE(number);
        const demo::Heightfield field = demo::DemoIslandHeightfield(number);
        const std::vector<demo::TrackPoint> track = demo::DemoTrackLine(number, 100.0f);
        const StaticObjectsDescription objects = demo::DemoStaticObjects(number, field);
        std::vector<D3DXVECTOR3> targets;
        for (const StaticObjectPlacement& p : objects.instances)
        {
            if (objects.types[size_t(p.type)].name != "target")
                continue;
            SCOPED_TRACE(std::to_string(p.position.x) + ", " + std::to_string(p.position.z));
            targets.push_back(p.position);
            size_t nearest = 0;
            for (size_t i = 0; i < track.size(); ++i)
                if (std::hypot(track[i].x - p.position.x, track[i].z - p.position.z) <
                    std::hypot(track[nearest].x - p.position.x, track[nearest].z - p.position.z))
                    nearest = i;
            const demo::TrackPoint& road = track[nearest];
            const float aside = std::hypot(road.x - p.position.x, road.z - p.position.z);
            EXPECT_GT(aside, demo::kDemoTrackHalfWidth + 200.0f);
            EXPECT_LT(aside, demo::kDemoTrackHalfWidth + 400.0f);
            const float roadHeight = field.HeightAt(road.x, road.z);
            const float ground = field.HeightAt(p.position.x, p.position.z);
            EXPECT_NEAR(p.position.y, roadHeight, 1.0f);
            EXPECT_LE(p.position.y + demo::kTargetPostFoot, ground);
            EXPECT_GE(p.position.y + demo::kTargetBoardBottom, ground - 1.0f);
            EXPECT_LE(p.position.y + demo::kTargetBoardBottom, roadHeight + lineOfFire - 40.0f);
            EXPECT_GE(p.position.y + demo::kTargetBoardTop, roadHeight + lineOfFire + 100.0f);
            // The board's face (its local z) turned toward the road and back along it.
            const D3DXVECTOR2 face(std::sin(p.rotation.x), std::cos(p.rotation.x));
            const demo::TrackPoint& next = track[(nearest + 1) % track.size()];
            const D3DXVECTOR2 toRoad(road.x - p.position.x, road.z - p.position.z);
            const D3DXVECTOR2 along(next.x - road.x, next.z - road.z);
            EXPECT_GT(D3DXVec2Dot(&face, &toRoad), 0.0f);
            EXPECT_LT(D3DXVec2Dot(&face, &along), 0.0f);
        }
        EXPECT_EQ(targets.size(), size_t(number == 1 ? 3 : demo::kTargetRangeCount));
        for (const TreeTypeDescription& type : demo::DemoTrees(number, field))
            for (const TreePlacement& tree : type.trees)
                for (const D3DXVECTOR3& target : targets)
                    EXPECT_GT(std::hypot(tree.position.x - target.x, tree.position.z - target.z), 600.0f);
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
} // namespace
