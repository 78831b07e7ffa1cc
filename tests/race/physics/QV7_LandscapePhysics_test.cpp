// The landscape collider: the ground's numbers under a sphere or a flat
// cylinder, the input checks, and the landscape meeting geoms through
// dCollide in either order, bare or inside a racer's geom transform.
#include "race/physics/QV7_LandscapePhysics.h"
#include "tests/race/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using physicstest::OdeScope;

// Sample (x, z) lies at ODE (x, z) x 0.32. Rows below 400 stand at 120 render
// units, rows 400-699 at 100; from row 700 the ground is flat at 0 up to
// column 100 and then climbs 32 units per sample along x.
float Ground(int x, int z)
{
    if (z < 400)
        return 120.0f;
    if (z < 700)
        return 100.0f;
    // Past column 100 the height is (x - 100) * 32, so column 101 stands at 32 and column 103 at
    // 96.
    return x > 100 ? float(x - 100) * 32.0f : 0.0f;
}

class LandscapeColliderTest : public ::testing::Test
{
  protected:
    // Built once for the suite. release hands ownership to the raw pointer, which
    // TearDownTestSuite deletes.
    static void SetUpTestSuite() { s_Land = physicstest::MakeLandscape(&Ground).release(); }
    static void TearDownTestSuite()
    {
        delete s_Land;
        s_Land = nullptr;
    }
    void SetUp() override
    {
        // Building the landscape must have made it the global landscape the collider reads.
        ASSERT_EQ(g_landscape, s_Land);
        // The class is registered before each geom is made from it.
        QV7_LandscapePhysics::RegisterClass();
        land = QV7_LandscapePhysics::CreateGeom(nullptr);
    }
    void TearDown() override
    {
        // The geoms a test made go first, then the landscape geom.
        for (dGeomID geom : made)
            dGeomDestroy(geom);
        dGeomDestroy(land);
    }
    // Makes a sphere outside any space and records it so that TearDown destroys it.
    dGeomID Sphere(dReal radius, dReal x, dReal y, dReal z)
    {
        dGeomID sphere = dCreateSphere(nullptr, radius);
        dGeomSetPosition(sphere, x, y, z);
        made.push_back(sphere);
        return sphere;
    }
    dGeomID Keep(dGeomID geom)
    {
        made.push_back(geom);
        return geom;
    }

    static QV7_Landscape* s_Land;
    OdeScope ode;
    dGeomID land = nullptr;
    // Every geom a test made through Sphere or Keep; TearDown destroys them all.
    std::vector<dGeomID> made;
};
QV7_Landscape* LandscapeColliderTest::s_Land = nullptr;

TEST_F(LandscapeColliderTest, SphereAgainstTheGroundTable)
{
    struct Case
    {
        const char* what;
        dReal radius, x, y, z;
        int contacts;
        dReal contactY, depth, normalY;
    };
    // Heights convert at 0.005 ODE units per render unit. In the first row, z 10 is sample row
    // 31.25, at height 120, or 0.6. The sphere's bottom at 1 - 0.5 = 0.5 gives depth 0.1 and
    // contact y 0.6. z 160 is row 500, at height 100, or 0.5. A bottom exactly there still counts,
    // with depth 0, while one 0.005 higher misses. Off the grid the height is 0, so a bottom at
    // -0.3 sinks 0.3.
    const Case cases[] = {
        {"0.5 over 120 units", 0.5, 10, 1, 10, 1, 0.6, 0.1, -1},
        {"bottom exactly on the ground", 0.5, 10, 1, 160, 1, 0.5, 0, -1},
        {"one render unit above", 0.5, 10, 1.005, 160, 0, 0, 0, 0},
        {"far above", 0.5, 10, 5, 10, 0, 0, 0, 0},
        {"outside the grid: height 0", 0.5, -1, 0.2, 10, 1, 0, 0.3, -1},
        {"beyond the far edge", 0.5, 400, 0.2, 400, 1, 0, 0.3, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dGeomID sphere = Sphere(c.radius, c.x, c.y, c.z);
        // Zeroed so that a field the collider leaves alone cannot carry stale data.
        dContactGeom contact{};
        ASSERT_EQ(
            QV7_LandscapePhysics::CollideLandscapeSphere(land, sphere, 1, &contact, sizeof(dContactGeom)),
            c.contacts);
        // A miss writes nothing worth checking.
        if (!c.contacts)
            continue;
        // The contact lies under the sphere's centre, at the ground height.
        EXPECT_DOUBLE_EQ(contact.pos[0], c.x);
        EXPECT_NEAR(contact.pos[1], c.contactY, 1e-9);
        EXPECT_DOUBLE_EQ(contact.pos[2], c.z);
        EXPECT_NEAR(contact.depth, c.depth, 1e-9);
        EXPECT_GE(contact.depth, 0.0);
        EXPECT_DOUBLE_EQ(contact.normal[0], 0.0);
        EXPECT_DOUBLE_EQ(contact.normal[1], c.normalY);
        EXPECT_DOUBLE_EQ(contact.normal[2], 0.0);
        EXPECT_EQ(contact.g1, land);
        EXPECT_EQ(contact.g2, sphere);
        EXPECT_EQ(contact.side1, -1);
        EXPECT_EQ(contact.side2, -1);
    }
}

TEST_F(LandscapeColliderTest, OnASlopeTheNormalIsTheCellsOwnNotBlended)
{
    // Just inside column 100, the first climbing cell; column 99 is level.
    const dReal x = 100.02 * 0.32, z = 800.5 * 0.32;
    dGeomID sphere = Sphere(0.5, x, 0.5, z);
    dContactGeom contact{};
    ASSERT_EQ(QV7_LandscapePhysics::CollideLandscapeSphere(land, sphere, 1, &contact, sizeof(dContactGeom)),
              1);
    // The landscape takes render units, 200 per ODE unit.
    const D3DXVECTOR3 cell = s_Land->GetNormal(float(x * 200), float(z * 200));
    // Exact equality with the negated cell normal shows that there is no blending with the level
    // neighbour.
    EXPECT_DOUBLE_EQ(contact.normal[0], -dReal(cell.x));
    EXPECT_DOUBLE_EQ(contact.normal[1], -dReal(cell.y));
    EXPECT_DOUBLE_EQ(contact.normal[2], -dReal(cell.z));
    // The climb along +x tilts the ground's normal toward -x; ours is its negation.
    EXPECT_GT(contact.normal[0], 0.1);
    EXPECT_LT(contact.normal[1], -0.5);
    const dReal height = s_Land->GetHeight(float(x * 200), float(z * 200)) * 0.005;
    // The sphere's bottom sits at 0.5 - 0.5 = 0, so both the contact y and the depth equal the
    // ground height there.
    EXPECT_NEAR(contact.pos[1], height, 1e-9);
    EXPECT_NEAR(contact.depth, height, 1e-9);
}

TEST_F(LandscapeColliderTest, FlatCylinderCountsByItsRadiusAlone)
{
    // Radius 0.5 and length 10, at height 1 over ground at 0.6.
    dGeomID cylinder = Keep(dCreateCylinder(nullptr, 0.5, 10));
    dGeomSetPosition(cylinder, 10, 1, 10);
    dMatrix3 tilted;
    dRFromAxisAndAngle(tilted, 1, 0, 0, M_PI / 2); // lying down: its length would reach the ground
    dGeomSetRotation(cylinder, tilted);
    dContactGeom contact{};
    ASSERT_EQ(dCollide(land, cylinder, 1, &contact, sizeof(dContactGeom)), 1);
    // Only the radius counts: the bottom at 1 - 0.5 = 0.5 gives depth 0.1.
    EXPECT_NEAR(contact.depth, 0.1, 1e-9);
    // Raised to 1.2, the bottom is at 0.7, above the 0.6 ground, so there is no contact.
    dGeomSetPosition(cylinder, 10, 1.2, 10);
    EXPECT_EQ(dCollide(land, cylinder, 1, &contact, sizeof(dContactGeom)), 0);
}

TEST_F(LandscapeColliderTest, EitherOrderThroughODEGivesTheNormalAsSeenFromTheFirstGeom)
{
    dGeomID sphere = Sphere(0.5, 10, 1, 10);
    dContactGeom contact{};
    // With the landscape first, the normal points down, at -1.
    ASSERT_EQ(dCollide(land, sphere, 1, &contact, sizeof(dContactGeom)), 1);
    EXPECT_EQ(contact.g1, land);
    EXPECT_EQ(contact.g2, sphere);
    EXPECT_DOUBLE_EQ(contact.normal[1], -1.0);
    EXPECT_NEAR(contact.depth, 0.1, 1e-9);

    contact = dContactGeom{};
    // For the reversed call, g1 and g2 trade places and the normal flips.
    ASSERT_EQ(dCollide(sphere, land, 1, &contact, sizeof(dContactGeom)), 1);
    EXPECT_EQ(contact.g1, sphere);
    EXPECT_EQ(contact.g2, land);
    EXPECT_DOUBLE_EQ(contact.normal[1], 1.0); // pushes the sphere up, out of the ground
    EXPECT_NEAR(contact.depth, 0.1, 1e-9);
}

TEST_F(LandscapeColliderTest, RacerGeomInsideATransformMeetsTheGroundAndOthersDoNot)
{
    dWorldID world = dWorldCreate();
    dBodyID body = dBodyCreate(world);
    // The body holds the transform at (10, 1, 10), the same pose as the bare sphere above, so the
    // depth is again 0.1.
    dBodySetPosition(body, 10, 1, 10);
    dGeomID transform = Keep(CreateGeomTransform(nullptr));
    dGeomID inner = Keep(dCreateSphere(nullptr, 0.5));
    GeomTransformSetGeom(transform, inner);
    dGeomSetBody(transform, body);
    dContactGeom contacts[2]{};
    ASSERT_EQ(dCollide(transform, land, 2, contacts, sizeof(dContactGeom)), 1);
    // ODE 0.16 names the primitive inside the transform in the contact.
    EXPECT_EQ(contacts[0].g1, inner);
    EXPECT_EQ(contacts[0].g2, land);
    EXPECT_DOUBLE_EQ(contacts[0].normal[1], 1.0);
    EXPECT_NEAR(contacts[0].depth, 0.1, 1e-9);

    // The capsule and the box sit at 0.5, below the 0.6 ground, yet neither meets it, because no
    // landscape collider exists for their classes.
    dGeomID capsule = Keep(dCreateCapsule(nullptr, 0.5, 1));
    dGeomSetPosition(capsule, 10, 0.5, 10);
    dGeomID box = Keep(dCreateBox(nullptr, 1, 1, 1));
    dGeomSetPosition(box, 10, 0.5, 10);
    EXPECT_EQ(dCollide(land, capsule, 1, contacts, sizeof(dContactGeom)), 0);
    EXPECT_EQ(dCollide(box, land, 1, contacts, sizeof(dContactGeom)), 0);
    // The lookup returns nullptr for capsules, transforms and the landscape class itself.
    EXPECT_EQ(QV7_LandscapePhysics::GetLandscapeCollider(dCapsuleClass), nullptr);
    EXPECT_EQ(QV7_LandscapePhysics::GetLandscapeCollider(dGeomTransformClass), nullptr);
    EXPECT_EQ(QV7_LandscapePhysics::GetLandscapeCollider(g_landscapeGeomClass), nullptr);
    // The transform is detached before its body and the world are destroyed; the geoms themselves
    // wait for TearDown.
    dGeomSetBody(transform, nullptr);
    dBodyDestroy(body);
    dWorldDestroy(world);
}

TEST_F(LandscapeColliderTest, InputChecksNameTheBrokenAssumption)
{
    dGeomID sphere = Sphere(0.5, 10, 1, 10);
    dGeomID box = Keep(dCreateBox(nullptr, 1, 1, 1));
    const int stride = int(sizeof(dContactGeom));
    struct Case
    {
        dGeomID o1, o2;
        int skip, otherClass;
        const char* failed;
    };
    // The exact stride and the larger dContact stride pass. One byte short, or 44, fails. The
    // landscape as the second geom fails its class check. A box where a sphere is expected fails
    // with the caller's name for the check. A box checked as a box passes.
    const Case cases[] = {
        {land, sphere, stride, dSphereClass, nullptr},
        {land, sphere, int(sizeof(dContact)), dSphereClass, nullptr},
        {land, sphere, stride - 1, dSphereClass, "skip >= (int)sizeof(dContactGeom)"},
        {land, sphere, 44, dSphereClass, "skip >= (int)sizeof(dContactGeom)"},
        {sphere, land, stride, dSphereClass, "dGeomGetClass(o1) == dLandscapeClass"},
        {land, box, stride, dSphereClass, "other"},
        {land, box, stride, dBoxClass, nullptr},
    };
    for (const Case& c : cases)
    {
        // Returns nullptr on success, or else the text of the failed condition. The last argument
        // is the text used when o2's class is not the expected one.
        const char* failed = QV7_LandscapePhysics::CheckInputs(c.o1, c.o2, c.skip, c.otherClass, "other");
        if (c.failed)
        {
            ASSERT_NE(failed, nullptr);
            EXPECT_STREQ(failed, c.failed);
        }
        else
        {
            EXPECT_EQ(failed, nullptr) << failed;
        }
    }
}

using LandscapeColliderDeathTest = LandscapeColliderTest;

TEST_F(LandscapeColliderDeathTest, AShortStrideEndsTheProgramThroughODE)
{
    // The threadsafe style runs each death in a fresh run of the test binary, so the suite-wide
    // landscape is set up again there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dGeomID sphere = Sphere(0.5, 10, 1, 10);
    dGeomID box = Keep(dCreateBox(nullptr, 1, 1, 1));
    dContactGeom contact[2]{};
    // A 44-byte stride ends the run through ODE's assertion, whose message names the condition and
    // the collider.
    EXPECT_DEATH(QV7_LandscapePhysics::CollideLandscapeSphere(land, sphere, 1, contact, 44),
                 "assertion \"skip >= \\(int\\)sizeof\\(dContactGeom\\)\" failed in QV7_LandscapePhysics:");
    // Given a box, the cylinder collider dies on its own class check of o2.
    EXPECT_DEATH(QV7_LandscapePhysics::CollideLandscapeCylinder(land, box, 1, contact, sizeof(dContactGeom)),
                 "dGeomGetClass\\(o2\\) == dCylinderClass");
}
} // namespace
