// A shot is hit-tested along its whole path since its last test, so it never
// flies through thin scenery between two tests: the game's own shots of every
// weapon, fired standing and up to a buggy's top speed (each step of their
// flight then longer than the target is thick), strike a lesson target's post
// and its board, face-on, at a slant and edge-on, and stop where they meet it;
// what the path meets first is struck, a racer or the board in front of it;
// and the static-geometry path search itself on a small space.
#include "race/combat/QV7_BuggyWeapons.h"

#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/physics/RaceView.h"
#include "race/physics/StaticSegmentQuery.h"
#include "tests/race/drivers/RacerTestSupport.h"
#include "tests/race/physics/LiveEffectsTestSupport.h"
#include "tools/demo/DemoSceneryMeshes.h"
#include "world/SceneryShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// The race round the shooter: it only keeps the scenery tags shots hand over.
class StruckScenery : public RaceView
{
  public:
    bool WaterLevel(float*) const override { return false; }
    const int* ReleaseFlags() const override { return flags; }
    const QV7_Buggy* ViewedBuggy() const override { return nullptr; }
    bool TutorialRace() const override { return true; }
    int CheckpointsLogged() const override { return 0; }
    QV7_ShadowMap* ShadowMap() const override { return nullptr; }
    void ShotStruckScenery(const std::vector<void*>& tags) override
    {
        struck.insert(struck.end(), tags.begin(), tags.end());
    }
    int flags[kReleaseFlagCount] = {};
    std::vector<void*> struck;
};

const char* const kImpacts[5] = {"Fire hit", "Ice hit", "Cannon hit", "Cannon hit", nullptr};

class ShotPathsTest : public racertest::RacerGroupTest
{
  protected:
    void SetUp() override
    {
        RacerGroupTest::SetUp();
        live.HandTo(group);
        group.raceView = &view;
        shooter = &AddRacer(2, false);
        shooter->PlaceAt(20000, 40, 20000, 0);
        QV7_BuggyWeapons& w = weapons();
        w.groundHeight = [](float, float) { return -1000.0f; };
        w.waterLevel = []() { return -2000.0f; };
        me().energy = me().energyMax = 1000;
        shooter->ammo = ammo;
    }
    void TearDown() override
    {
        group.effects.live = nullptr;
        for (dGeomID geom : scenery)
            dGeomDestroy(geom);
        RacerGroupTest::TearDown();
    }
    QV7_BuggyWeapons& weapons() { return *QV7_BuggyWeapons::Of(*shooter); }
    QV7_DriveController& me() { return *shooter->Controller(); }

    // A lesson target as the island's scenery makes it, its foot at `at`,
    // turned by yaw: the board tagged &board, the post &post.
    void StandTarget(const D3DXVECTOR3& at, float yaw)
    {
        SceneryShapes shapes;
        CollisionBox board;
        board.offset = D3DXVECTOR3(0, (demo::kTargetBoardBottom + demo::kTargetBoardTop) * 0.5f, 0);
        board.size = D3DXVECTOR3(demo::kTargetBoardWidth, demo::kTargetBoardTop - demo::kTargetBoardBottom,
                                 demo::kTargetBoardThickness);
        shapes.boxes.push_back(board);
        CollisionCylinder post;
        post.offset = D3DXVECTOR3(0, (demo::kTargetPostFoot + demo::kTargetBoardBottom) * 0.5f, 0);
        post.radius = 15.0f;
        post.length = demo::kTargetBoardBottom - demo::kTargetPostFoot - 30.0f;
        shapes.cylinders.push_back(post);
        ShapePlacement placement;
        placement.origin = at;
        D3DXMatrixRotationY(&placement.rotation, yaw);
        StaticGeomSink sink{group.staticSpace, &scenery};
        CreateShapeGeoms(shapes, placement, sink,
                         [this](ShapeKind kind) -> void*
                         { return kind == ShapeKind::Box ? &boardTag : &postTag; });
    }
    // The shooter armed with a weapon of kind at level 0.
    void Arm(int kind)
    {
        item.type = kind;
        shooter->equipment.Fill(kind, &item, 0);
        shooter->equipment.selected = kind;
        shooter->equipment.currentWeapon = &item;
    }
    // One shot from muzzle along direction at the buggy's ground speed,
    // followed until it is gone; false when none left the muzzle.
    bool FireOnce(const D3DXVECTOR3& muzzle, const D3DXVECTOR3& direction, float groundSpeed)
    {
        QV7_BuggyWeapons& w = weapons();
        w.muzzleA = w.muzzleB = muzzle;
        w.fireDirection = direction;
        me().groundSpeed = groundSpeed;
        w.fireRequest = 1;
        // The chain gun spins up for fifty steps first.
        for (int step = 0; step < 60 && w.projectiles.count == 0; ++step)
            w.Update();
        w.fireRequest = 0;
        if (w.projectiles.count != 1)
            return false;
        for (int step = 0; step < 500 && w.projectiles.count > 0; ++step)
            w.Update();
        return w.projectiles.count == 0;
    }

    effectstest::LiveEffects live;
    StruckScenery view;
    std::vector<dGeomID> scenery;
    int boardTag = 0, postTag = 0;
    QV7_Buggy* shooter = nullptr;
    QV7_DataBase_MeshObject item{};
    int32_t ammo[4] = {50, 50, 50, 50};
};

// The target stands 1234 units out, where no step of any shot's flight ends
// inside the post or the board: a test at the end of each step alone would
// miss it at every speed.
TEST_F(ShotPathsTest, EveryWeaponsShotStrikesAPostAndABoardItFliesThrough)
{
    const D3DXVECTOR3 muzzle(20000, 200, 20000);
    const D3DXVECTOR3 foot = muzzle + D3DXVECTOR3(0, -100, 1234);
    struct Case
    {
        const char* what;
        float yaw;        // the target's
        float across;     // the shot passes this far beside the target's middle
        float height;     // above its foot
        bool board;       // the board struck, else the post
        float frontDepth; // where the shot meets it, before the foot (along the shot)
    };
    const float half = demo::kTargetBoardThickness * 0.5f;
    const Case cases[] = {
        {"board face-on", 0.0f, 0.0f, 100.0f, true, half},
        {"board at a slant", 1.0472f, 30.0f, 100.0f, true, 0.0f},
        {"board edge-on", 1.5708f, 0.0f, 100.0f, true, demo::kTargetBoardWidth * 0.5f},
        {"post through its middle", 0.0f, 0.0f, -50.0f, false, 15.0f},
        {"post grazed", 0.0f, 12.0f, -50.0f, false, 9.0f},
    };
    for (const Case& c : cases)
    {
        for (dGeomID geom : scenery)
            dGeomDestroy(geom);
        scenery.clear();
        StandTarget(foot, c.yaw);
        for (int kind = ITEM_FLAMER; kind <= ITEM_TESLA_COIL; ++kind)
            for (float groundSpeed : {0.0f, 0.5f, 1.0f, 2.0f})
            {
                SCOPED_TRACE(std::string(c.what) + ", weapon " + std::to_string(kind) + ", ground speed " +
                             std::to_string(groundSpeed));
                Arm(kind);
                view.struck.clear();
                live.Clear();
                const D3DXVECTOR3 from = muzzle + D3DXVECTOR3(c.across, c.height - 100.0f, 0);
                ASSERT_TRUE(FireOnce(from, D3DXVECTOR3(0, 0, 1), groundSpeed));
                EXPECT_EQ(view.struck, std::vector<void*>{c.board ? &boardTag : &postTag});
                // Struck where it meets the target, not beyond.
                if (const char* impact = kImpacts[kind - 1])
                {
                    const EffectInstance* made = live.Newest(impact);
                    ASSERT_NE(made, nullptr);
                    if (c.frontDepth > 0.0f)
                        EXPECT_NEAR(made->m_Position.z, foot.z - c.frontDepth, 2.5f);
                    else
                        EXPECT_LT(std::fabs(made->m_Position.z - foot.z), 80.0f);
                }
            }
    }
}

// What a path meets first is struck: the racer standing in front of a board,
// or the board standing in front of the racer.
TEST_F(ShotPathsTest, TheFirstThingAlongThePathIsStruck)
{
    QV7_Buggy& other = AddRacer(3);
    QV7_DriveController& them = *other.Controller();
    them.health = them.healthMax = 100;
    const D3DXVECTOR3 muzzle(20000, 200, 20000);
    Arm(ITEM_CANNON);
    StandTarget(muzzle + D3DXVECTOR3(0, -100, 1234), 0.0f);
    for (const bool racerFirst : {true, false})
    {
        SCOPED_TRACE(racerFirst ? "racer before the board" : "board before the racer");
        view.struck.clear();
        them.health = 100;
        const float racerAt = racerFirst ? 1234.0f - 140.0f : 1234.0f + 130.0f;
        other.PlaceAt(20030, 200, 20000 + racerAt, 0);
        ASSERT_TRUE(FireOnce(muzzle, D3DXVECTOR3(0, 0, 1), 1.0f));
        EXPECT_EQ(them.health, racerFirst ? 85.0f : 100.0f);
        EXPECT_EQ(view.struck.empty(), racerFirst);
    }
}

TEST(StaticSegmentQueryTest, FindsWhereAPathFirstMeetsStaticPrimitives)
{
    physicstest::OdeScope ode;
    dSpaceID space = dHashSpaceCreate(nullptr);
    int sphereTag = 1, boxTag = 2, capsuleTag = 3, nestedTag = 4;
    dGeomID sphere = dCreateSphere(space, 1.0);
    dGeomSetPosition(sphere, 10, 0, 0);
    dGeomSetData(sphere, &sphereTag);
    dGeomID box = dCreateBox(space, 0.1, 4, 4); // a thin board across x
    dGeomSetPosition(box, 20, 0, 0);
    dGeomSetData(box, &boxTag);
    dGeomID capsule = dCreateCapsule(space, 0.5, 2);
    dGeomSetPosition(capsule, 30, 0, 0);
    dGeomSetData(capsule, &capsuleTag);
    dCreateCylinder(space, 1, 2); // a class the search never counts, at the origin
    dSpaceID inner = dSimpleSpaceCreate(space);
    dGeomID nested = dCreateSphere(inner, 1.0);
    dGeomSetPosition(nested, 0, 10, 0);
    dGeomSetData(nested, &nestedTag);
    struct Case
    {
        const char* what;
        dReal from[3], to[3];
        bool hit;
        float along;
        int* tag;
    };
    Case cases[] = {
        {"through the sphere", {5, 0, 0}, {15, 0, 0}, true, 0.4f, &sphereTag},
        {"from inside the sphere", {10.5, 0, 0}, {19, 0, 0}, true, 0.0f, &sphereTag},
        {"ending inside the sphere", {0, 0.5, 0}, {10, 0.5, 0}, true, 0.913f, &sphereTag},
        {"past the sphere", {5, 1.2, 0}, {15, 1.2, 0}, false, 1.0f, nullptr},
        {"through the thin board", {15, 1, 1}, {25, 1, 1}, true, 0.495f, &boxTag},
        {"the sphere before the board", {0, 0, 0}, {25, 0, 0}, true, 0.36f, &sphereTag},
        {"the capsule's round end", {30, 0, 5}, {30, 0, -5}, true, 0.35f, &capsuleTag},
        {"into a nested space", {0, 20, 0}, {0, 0.5, 0}, true, 9.0f / 19.5f, &nestedTag},
        {"through the uncounted cylinder", {0, 0, -5}, {0, 0, 5}, false, 1.0f, nullptr},
        {"standing still beside the board", {20.01, 1, 1}, {20.01, 1, 1}, true, 0.0f, &boxTag},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const StaticSegmentQuery::Result r = StaticSegmentQuery::Test(space, c.from, c.to);
        EXPECT_EQ(r.hit, c.hit);
        EXPECT_NEAR(r.along, c.along, 1e-3f);
        EXPECT_EQ(r.data, c.tag ? std::vector<void*>{c.tag} : std::vector<void*>{});
    }
    dSpaceDestroy(space);
}

// Scenery met at one point is handed over together: a target standing inside
// a rock is still among what the shot struck.
TEST(StaticSegmentQueryTest, EveryTaggedGeomMetAtTheFirstPointIsHandedOver)
{
    physicstest::OdeScope ode;
    dSpaceID space = dHashSpaceCreate(nullptr);
    int target = 1, rock = 2, behind = 3;
    for (int* tag : {&rock, &target})
    {
        dGeomID box = dCreateBox(space, 2, 2, 2);
        dGeomSetData(box, tag);
    }
    dGeomID far = dCreateBox(space, 2, 2, 2);
    dGeomSetPosition(far, 5, 0, 0);
    dGeomSetData(far, &behind);
    const dReal from[3] = {-5, 0, 0}, to[3] = {10, 0, 0};
    const StaticSegmentQuery::Result r = StaticSegmentQuery::Test(space, from, to);
    ASSERT_TRUE(r.hit);
    EXPECT_NEAR(r.along, 4.0f / 15.0f, 1e-4f);
    EXPECT_EQ(r.data.size(), 2u);
    EXPECT_EQ(std::count(r.data.begin(), r.data.end(), &behind), 0);
    dSpaceDestroy(space);
}
} // namespace
