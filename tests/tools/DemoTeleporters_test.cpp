// The demo teleporters: the hill island's gate stands on a pad beside its
// track, inland and clear of the road, so the computer drivers following the
// road never take it while a racer driving over the pad does; its exit pad
// lies a short way on beside the track facing the same way, on dry ground
// clear of the scenery; every other record is out of reach.
#include "tools/demo/DemoTeleporters.h"

#include "platform/io/BinaryReader.h"
#include "race/combat/QV7_Teleporters.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoScenery.h"
#include "tools/demo/DemoWaypoints.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
QV7_Teleporters Read(int number)
{
    BinaryReader file(
        BuildTeleporterFile(demo::DemoTeleporters(number, demo::DemoIslandHeightfield(number))).Bytes());
    QV7_Teleporters t;
    EXPECT_TRUE(t.Read(file, "Map.tel"));
    return t;
}

// How many times driving the closed line, `aside` units to the left of the
// track (a point at a time, 60 units over the ground), crosses the gate, and
// at which point it last did.
int Crossings(const TeleportRecord& gate, const std::vector<demo::TrackPoint>& track, float aside,
              const demo::Heightfield& field, int* crossedAt)
{
    auto at = [&](size_t i)
    {
        const demo::TrackPoint& p = track[i % track.size()];
        const demo::TrackPoint& n = track[(i + 1) % track.size()];
        const float dx = n.x - p.x, dz = n.z - p.z, length = std::hypot(dx, dz);
        const float x = p.x - dz / length * aside, z = p.z + dx / length * aside;
        return D3DXVECTOR3(x, field.HeightAt(x, z) + 60.0f, z);
    };
    int crossings = 0;
    for (size_t i = 0; i < track.size(); ++i)
        if (QV7_Teleporters::CountCrossings(gate, at(i), at(i + 1)) > 0)
            ++crossings, *crossedAt = int(i);
    return crossings;
}

TEST(DemoTeleporters, TheHillIslandGateStandsBesideItsTrackAndJumpsAShortWayOn)
{
    const QV7_Teleporters t = Read(1);
    const std::vector<demo::TrackPoint> track = demo::DemoTrackLine(1);
    const demo::Heightfield field = demo::DemoIslandHeightfield(1);
    // Nowhere on the road, out to a racer running wide of it, is the gate met.
    int crossedAt = -1;
    for (float aside : {-demo::kDemoTrackHalfWidth - 150.0f, 0.0f, demo::kDemoTrackHalfWidth + 150.0f})
        EXPECT_EQ(Crossings(t.records[0], track, aside, field, &crossedAt), 0) << aside;
    // Over the pad, once or twice a lap (each movement reaches twice its length ahead).
    const float pad = std::fabs(demo::kDemoGateAside);
    int crossings = 0;
    for (float aside : {-pad, pad})
        crossings += Crossings(t.records[0], track, aside, field, &crossedAt);
    EXPECT_GE(crossings, 1);
    EXPECT_LE(crossings, 3);
    EXPECT_NEAR(crossedAt, int(float(track.size()) * demo::kDemoGateAlong), 1);
    const D3DXVECTOR3 jump = t.records[1].position - t.records[0].position;
    const float along = std::sqrt(jump.x * jump.x + jump.z * jump.z);
    EXPECT_GT(along, 400.0f);
    EXPECT_LT(along, 1200.0f);
    // The exit faces along the track, as the gate does.
    EXPECT_LT(std::fabs(QV7_Teleporters::NormaliseYaw(t.records[1].yaw - t.records[0].yaw)), 0.5f);
    // Both pads on dry ground, with no rock, hut, crate or tree on them.
    const StaticObjectsDescription objects = demo::DemoStaticObjects(1, field);
    const std::vector<TreeTypeDescription> trees = demo::DemoTrees(1, field);
    for (const TeleportRecord& r : {t.records[0], t.records[1]})
    {
        EXPECT_GT(field.HeightAt(r.position.x, r.position.z), demo::kIslandWaterLevel + 20.0f);
        for (const StaticObjectPlacement& o : objects.instances)
            EXPECT_GT(std::hypot(o.position.x - r.position.x, o.position.z - r.position.z), 600.0f);
        for (const TreeTypeDescription& type : trees)
            for (const TreePlacement& tree : type.trees)
                EXPECT_GT(std::hypot(tree.position.x - r.position.x, tree.position.z - r.position.z), 450.0f);
    }
    EXPECT_LT(t.records[2].position.y, -50000.0f);
    EXPECT_LT(t.records[3].position.y, -50000.0f);
}

TEST(DemoTeleporters, OtherIslandsHaveTheirGatesOutOfReach)
{
    for (int number = 2; number <= demo::kDemoIslandCount; ++number)
    {
        const QV7_Teleporters t = Read(number);
        for (const TeleportRecord& r : t.records)
            EXPECT_LT(r.position.y, -50000.0f) << number;
    }
}
} // namespace
