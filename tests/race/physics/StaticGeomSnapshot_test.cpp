// The scenery space's snapshot against ODE's own search of that space: the
// same pairs, in the same order, with the same sides, whichever side the
// space is on, after scenery has moved (which reorders ODE's list) or
// changed under a snapshot kept from step to step; and the pairs it must
// leave to ODE.
#include "race/physics/StaticGeomSnapshot.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace
{
using Pairs = std::vector<std::pair<dGeomID, dGeomID>>;

void Record(void* data, dGeomID a, dGeomID b)
{
    static_cast<Pairs*>(data)->emplace_back(a, b);
}

struct Scenery
{
    Scenery()
    {
        dInitODE2(0);
        world = dWorldCreate();
        space = dHashSpaceCreate(nullptr);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> at(0.0, 100.0), size(0.2, 6.0);
        for (int i = 0; i < 600; ++i)
        {
            dGeomID geom = i % 3 == 0   ? dCreateBox(space, size(random), size(random), size(random))
                           : i % 3 == 1 ? dCreateSphere(space, size(random))
                                        : dCreateCapsule(space, size(random), size(random));
            dGeomSetPosition(geom, at(random), at(random) * 0.1, at(random));
            scenery.push_back(geom);
        }
        // A wide one, over many cells, as a long wall is.
        dGeomID wall = dCreateBox(space, 90.0, 2.0, 3.0);
        dGeomSetPosition(wall, 50.0, 1.0, 50.0);
        // Racer geoms: boxes set off from the centres of their bodies, and a bare sphere.
        for (int i = 0; i < 40; ++i)
        {
            dBodyID body = dBodyCreate(world);
            dBodySetPosition(body, at(random), at(random) * 0.1, at(random));
            dGeomID box = dCreateBox(nullptr, size(random), size(random), size(random));
            dGeomSetBody(box, body);
            dGeomSetOffsetPosition(box, 0.5, 0.0, 0.2);
            racers.push_back(box);
        }
        racers.push_back(dCreateSphere(nullptr, 8.0));
        dGeomSetPosition(racers.back(), 40.0, 1.0, 60.0);
    }
    ~Scenery()
    {
        for (dGeomID racer : racers)
            dGeomDestroy(racer);
        dSpaceDestroy(space);
        dWorldDestroy(world);
    }

    // Every racer geom on either side of the space: ODE's pairs and the
    // snapshot's. The one snapshot is taken again each time, as the physics
    // step takes it, so what changed since must show.
    void ExpectSamePairs()
    {
        snapshot.Take(space);
        for (dGeomID racer : racers)
            for (bool spaceFirst : {true, false})
            {
                dGeomID o1 = spaceFirst ? reinterpret_cast<dGeomID>(space) : racer;
                dGeomID o2 = spaceFirst ? racer : reinterpret_cast<dGeomID>(space);
                Pairs ode, ours;
                dSpaceCollide2(o1, o2, &ode, &Record);
                ASSERT_TRUE(snapshot.Collide(o1, o2, &ours, &Record));
                EXPECT_EQ(ours, ode);
                found += ode.size();
            }
    }

    StaticGeomSnapshot snapshot;
    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    std::vector<dGeomID> scenery, racers;
    size_t found = 0;
};

TEST(StaticGeomSnapshotTest, SamePairsInTheSameOrderAsOde)
{
    Scenery scenery;
    scenery.ExpectSamePairs();
    EXPECT_GT(scenery.found, 40u); // the case is not empty
}

TEST(StaticGeomSnapshotTest, SameOrderAfterSceneryMoved)
{
    Scenery scenery;
    scenery.ExpectSamePairs();
    // Moved geoms go to the front of ODE's list; moving scenery does this each frame.
    for (size_t i = 5; i < scenery.scenery.size(); i += 37)
    {
        const dReal* p = dGeomGetPosition(scenery.scenery[i]);
        dGeomSetPosition(scenery.scenery[i], p[0] + 3.0, p[1], p[2] - 2.0);
    }
    scenery.ExpectSamePairs();
    // Geoms switched off, their bits changed, one more and one fewer.
    for (size_t i = 3; i < scenery.scenery.size(); i += 29)
        dGeomDisable(scenery.scenery[i]);
    for (size_t i = 11; i < scenery.scenery.size(); i += 31)
        dGeomSetCollideBits(scenery.scenery[i], 0);
    scenery.ExpectSamePairs();
    dGeomID added = dCreateBox(scenery.space, 60.0, 4.0, 60.0);
    dGeomSetPosition(added, 40.0, 2.0, 40.0);
    scenery.ExpectSamePairs();
    dGeomDestroy(added);
    scenery.ExpectSamePairs();
}

TEST(StaticGeomSnapshotTest, LeavesOtherPairsToOde)
{
    Scenery scenery;
    StaticGeomSnapshot snapshot;
    Pairs pairs;
    // Not taken yet, another space, a space on the other side, a class it does not know.
    EXPECT_FALSE(
        snapshot.Collide(reinterpret_cast<dGeomID>(scenery.space), scenery.racers[0], &pairs, &Record));
    snapshot.Take(scenery.space);
    dSpaceID other = dSimpleSpaceCreate(nullptr);
    EXPECT_FALSE(snapshot.Collide(reinterpret_cast<dGeomID>(other), scenery.racers[0], &pairs, &Record));
    EXPECT_FALSE(snapshot.Collide(reinterpret_cast<dGeomID>(scenery.space), reinterpret_cast<dGeomID>(other),
                                  &pairs, &Record));
    dGeomID plane = dCreatePlane(nullptr, 0, 1, 0, 0);
    EXPECT_FALSE(snapshot.Collide(plane, reinterpret_cast<dGeomID>(scenery.space), &pairs, &Record));
    dGeomDestroy(plane);
    dSpaceDestroy(other);
    // A space holding a class it does not know is left to ODE whole.
    dGeomID ray = dCreateRay(scenery.space, 5.0);
    snapshot.Take(scenery.space);
    EXPECT_FALSE(
        snapshot.Collide(reinterpret_cast<dGeomID>(scenery.space), scenery.racers[0], &pairs, &Record));
    dGeomDestroy(ray);
    EXPECT_TRUE(pairs.empty());
    // With the ray gone, the same snapshot serves the space again.
    snapshot.Take(scenery.space);
    EXPECT_TRUE(
        snapshot.Collide(reinterpret_cast<dGeomID>(scenery.space), scenery.racers[0], &pairs, &Record));
}
} // namespace
