// Static objects on the null device with real ODE geoms: the file read back
// as written, the geoms' sizes, places and tags, the sorted draw list with
// its change flags, which subsets each pass draws and how, and broken files.
#include "SceneryTestSupport.h"
#include "ShadowPassSupport.h"
#include "shell/QV7_Globals.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <cstring>

namespace
{
using scenerytest::SceneryFixture;

// Builds a cube of half-size `half` and sets its first material's Power. Power decides the surface
// class: 100 gives 2, 98 gives 1, and other values give -1. Power 99 gives class 0 and marks the
// instance as a tutorial target.
MeshObjectDescription Box(float half, uint32_t texture, uint32_t id, float power = 20.0f)
{
    MeshObjectDescription mesh = MakeBoxMesh(D3DXVECTOR3(half, half, half), texture, id);
    mesh.materials[0].material.Power = power;
    return mesh;
}

// Two subsets: faces of sides 0-2 use material 0, the rest material 1.
MeshObjectDescription TwoSubsetBox(uint32_t texture0, uint32_t texture1, uint32_t id, uint32_t blend1)
{
    MeshObjectDescription mesh = Box(50.0f, texture0, id);
    // Material 1 starts as a full copy of material 0, so only its texture and blend word differ
    // from subset 0.
    mesh.materials.push_back(mesh.materials[0]);
    mesh.materials[1].texture0Id = texture1;
    mesh.materials[1].words[MESH_WORD_BLEND] = blend1;
    // Moving the second half of the faces to subset 1 gives the mesh two attribute groups. Every
    // material is then used, which the loader checks.
    for (size_t f = mesh.faces.size() / 2; f < mesh.faces.size(); ++f)
        mesh.faces[f].subset = 1;
    return mesh;
}

// Each test writes a description to the fixture's file and loads it into one
// QV7_Mesh_StaticObjects. Geoms the loader makes are collected in the fixture's `geoms` through
// `sink`.
class StaticObjectsTest : public SceneryFixture
{
  protected:
    // The file goes through the real writer and reader, so every field the tests check has made
    // the round trip through bytes.
    void Load(const StaticObjectsDescription& description)
    {
        Save(BuildStaticObjectsFile(description));
        objects.Load(path, g_device, &textures, sink);
    }
    // Projection and frustum are refreshed after the camera moves, so the visibility tests in
    // Render use the new view.
    void LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
    {
        worldtest::PlaceCamera(eye, target);
        g_camera->UpdateProjection();
        g_camera->UpdateFrustum();
    }
    QV7_Mesh_StaticObjects objects;
};

TEST_F(StaticObjectsTest, ReadsTypesInstancesAndPlacementsAsWritten)
{
    StaticObjectsDescription d;
    d.types.resize(2);
    d.types[0].mesh = Box(50.0f, 7, 1);
    d.types[0].name = "hut";
    d.types[0].wordA = 3, d.types[0].wordB = -4, d.types[0].factor = 0.5f, d.types[0].viewDistance = 9000.0f;
    d.types[0].shapes.boxes.push_back({});
    d.types[1].mesh = Box(20.0f, 8, 2, 99.0f);
    d.types[1].shapes.spheres.push_back({});
    d.types[1].shapes.cylinders.push_back({});
    // Each instance is {type index, position, yaw-pitch-roll, scale, collision scale}, as the
    // checks below show. Examples: world._11 is cos 0.5, world._22 is 2, and collisionScale is 3.
    d.instances = {{0, {100, 0, 200}, {0.5f, 0, 0}, 1.0f, 1.0f}, {1, {-300, 50, 0}, {0, 0, 0}, 2.0f, 3.0f}};
    // Textures are registered by compile id so the meshes' texture ids resolve during Load.
    AddTexture(7), AddTexture(8);
    Load(d);

    ASSERT_EQ(objects.m_Meshes.size(), 2u);
    ASSERT_EQ(objects.m_Instances.size(), 2u);
    EXPECT_EQ(g_staticObjects, &objects);
    const StaticObjectType& hut = *objects.m_Types[0];
    EXPECT_EQ(hut.name, "hut");
    EXPECT_EQ(hut.wordA, 3);
    EXPECT_EQ(hut.wordB, -4);
    EXPECT_FLOAT_EQ(hut.factor, 0.5f);
    EXPECT_FLOAT_EQ(hut.viewDistance, 9000.0f);
    const StaticObjectInstance& first = *objects.m_Instances[0];
    const StaticObjectInstance& second = *objects.m_Instances[1];
    EXPECT_EQ(first.type, &hut);
    EXPECT_EQ(first.mesh, objects.m_Meshes[0].get());
    // `scaled` is 0 for scale 1 and 1 for scale 2. The bounding radius is the mesh sphere radius
    // times the scale.
    EXPECT_EQ(first.scaled, 0u);
    EXPECT_FLOAT_EQ(first.boundingRadius, first.mesh->m_SphereRadius);
    EXPECT_FLOAT_EQ(first.world._41, 100.0f);
    EXPECT_FLOAT_EQ(first.world._43, 200.0f);
    EXPECT_NEAR(first.world._11, std::cos(0.5f), 1e-6f);
    EXPECT_EQ(second.scaled, 1u);
    EXPECT_FLOAT_EQ(second.boundingRadius, 2.0f * second.mesh->m_SphereRadius);
    EXPECT_FLOAT_EQ(second.world._22, 2.0f);
    EXPECT_FLOAT_EQ(second.collisionScale, 3.0f);
    // Power 99 makes the second a tutorial target.
    ASSERT_EQ(objects.m_TutorialTargets.size(), 1u);
    EXPECT_EQ(objects.m_TutorialTargets[0], &second);
    // There is one draw item per instance per subset. Two single-subset instances give 2.
    EXPECT_EQ(objects.m_DrawList.size(), 2u);
    // There is one geom per shape per instance. Type 0 has a box, and type 1 has a sphere and a
    // cylinder, so 1 + 2 = 3.
    EXPECT_EQ(geoms.size(), 3u);
}

TEST_F(StaticObjectsTest, GeomsTakeSizesInXzyOrderTimesScaleAndTheirTags)
{
    StaticObjectsDescription d;
    d.types.resize(2);
    d.types[0].mesh = Box(50.0f, 0, 1, 100.0f);
    // A box record is {offset, size, rotation}. The size (200, -40, 0.25) has a negative y and a z
    // below 1, and both are corrected on load.
    d.types[0].shapes.boxes.push_back({{0, 100, 0}, {200, -40, 0.25f}, {0, 0, 0}});
    d.types[1].mesh = Box(50.0f, 0, 2, 98.0f);
    d.types[1].shapes.boxes = {ShapeBoxRecord{}, ShapeBoxRecord{}};
    d.types[1].shapes.spheres.push_back({{0, 0, 0}, {5, -60, 5}, {0, 0, 0}});
    d.types[1].shapes.cylinders.push_back({{0, 0, 0}, -300.0f, 0.5f, {0, 0, 0}});
    // Instance 0 is turned a quarter turn and has collision scale 2. Instances 1 and 2 share type
    // 1.
    d.instances = {{0, {1000, 0, 2000}, {D3DX_PI / 2, 0, 0}, 1.0f, 2.0f},
                   {1, {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f},
                   {1, {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f}};
    Load(d);
    // Instance 0 has one box, and instances 1 and 2 each have two boxes, a sphere and a cylinder.
    // That is 1 + 2 × 4 = 9, in instance order, so geoms 5 to 8 belong to instance 2.
    ASSERT_EQ(geoms.size(), 1u + 2u * 4u);

    dVector3 lengths;
    dGeomBoxGetLengths(geoms[0], lengths);
    // Each length is size × |collision scale| × 0.005. Here 200 × 2 × 0.005 = 2 ODE units.
    EXPECT_NEAR(lengths[0], 200 * 2 * 0.005, 1e-6); // size x
    EXPECT_NEAR(lengths[1], 1 * 2 * 0.005, 1e-6);   // size z: 0.25 raised to 1
    EXPECT_NEAR(lengths[2], 40 * 2 * 0.005, 1e-6);  // size y: made positive
    const dReal* at = dGeomGetPosition(geoms[0]);
    // Instance position and offset both go through the 0.005 factor. The offset (0, 100, 0) is
    // unchanged by a pure yaw, so x and z are the instance's own.
    EXPECT_NEAR(at[0], 1000 * 0.005, 1e-5);
    EXPECT_NEAR(at[1], 200 * 0.005, 1e-5); // the offset times the collision scale
    EXPECT_NEAR(at[2], 2000 * 0.005, 1e-5);
    // Axis matrix x yaw of a quarter turn: ODE's rotation is its transpose.
    const dReal* r = dGeomGetRotation(geoms[0]);
    D3DXMATRIX expected;
    D3DXMATRIX yaw = YawPitchRollMatrix(D3DXVECTOR3(D3DX_PI / 2, 0, 0));
    D3DXMatrixMultiply(&expected, &OdeAxisMatrix(), &yaw);
    // ODE stores its rotation as three rows padded to four dReals, hence the 4 * i + j indexing.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(r[4 * i + j], expected.m[j][i], 1e-6) << i << "," << j;

    const auto* tag = static_cast<StaticGeomTag*>(dGeomGetData(geoms[0]));
    // singleBox is 1 only for instance 0, whose type has a lone box and no other shape. Power 100
    // gives surface class 2.
    EXPECT_EQ(tag->singleBox, 1);
    EXPECT_EQ(tag->surfaceClass, 2);
    EXPECT_EQ(tag->instance, objects.m_Instances[0].get());
    // All four geoms of instance 2 are tagged with that instance. Power 98 gives them class 1.
    for (size_t g = 5; g < 9; ++g)
    {
        const auto* t = static_cast<StaticGeomTag*>(dGeomGetData(geoms[g]));
        EXPECT_EQ(t->singleBox, 0);
        EXPECT_EQ(t->surfaceClass, 1);
        EXPECT_EQ(t->instance, objects.m_Instances[2].get());
    }
    // The sphere radius is the record's 60 made positive, times collision scale 1.
    EXPECT_NEAR(dGeomSphereGetRadius(geoms[7]), 60 * 0.005, 1e-6);
    dReal radius = 0, length = 0;
    // Cylinders become capsules. The radius 0.5 is raised to 1, and the length -300 becomes 300.
    dGeomCapsuleGetParams(geoms[8], &radius, &length);
    EXPECT_NEAR(radius, 1 * 0.005, 1e-6);
    EXPECT_NEAR(length, 300 * 0.005, 1e-6);
    // The record keeps the usable sizes for later instances.
    EXPECT_FLOAT_EQ(objects.m_Types[0]->shapes.boxes[0].size.y, 40.0f);

    // A racer's sphere resting on the box collides with it; one beside it does not.
    dGeomID racer = dCreateSphere(nullptr, 0.1);
    dContactGeom contact[4];
    dGeomSetPosition(racer, 5.0, 1.0 + 0.05, 10.0);
    EXPECT_GT(dCollide(racer, geoms[0], 4, contact, sizeof contact[0]), 0);
    // The box's largest half-length is 1 ODE unit. At 2.5 to the side, the 0.1 sphere cannot reach
    // it in any orientation.
    dGeomSetPosition(racer, 5.0 + 2.5, 1.0, 10.0);
    EXPECT_EQ(dCollide(racer, geoms[0], 4, contact, sizeof contact[0]), 0);
    dGeomDestroy(racer);
}

TEST_F(StaticObjectsTest, ANegativeCollisionScaleMirrorsPlacesButKeepsLengthsPositive)
{
    StaticObjectsDescription d;
    d.types.resize(1);
    d.types[0].mesh = Box(50.0f, 0, 1);
    d.types[0].shapes.boxes.push_back({{100, 0, 0}, {200, 40, 60}, {0, 0, 0}});
    d.types[0].shapes.spheres.push_back({{0, 0, 0}, {5, 60, 5}, {0, 0, 0}});
    d.types[0].shapes.cylinders.push_back({{0, 0, 0}, 300.0f, 20.0f, {0, 0, 0}});
    // Collision scale -2 negates the offset, so 100 becomes -200 scene units. Lengths and radii
    // use its magnitude of 2.
    d.instances = {{0, {0, 0, 0}, {}, 1, -2.0f}};
    Load(d);
    ASSERT_EQ(geoms.size(), 3u);
    dVector3 lengths;
    dGeomBoxGetLengths(geoms[0], lengths);
    EXPECT_NEAR(lengths[0], 200 * 2 * 0.005, 1e-6);
    EXPECT_NEAR(dGeomGetPosition(geoms[0])[0], -100 * 2 * 0.005, 1e-6);
    EXPECT_NEAR(dGeomSphereGetRadius(geoms[1]), 60 * 2 * 0.005, 1e-6);
}

TEST_F(StaticObjectsTest, SurfaceClassFollowsMaterialPower)
{
    // Powers 100, 99 and 98 map to classes 2, 0 and 1. Any other power gives -1, including 0.
    const std::pair<float, int32_t> table[] = {{100.0f, 2}, {99.0f, 0}, {98.0f, 1}, {20.0f, -1}, {0.0f, -1}};
    for (const auto& [power, surface] : table)
    {
        // The mesh is built directly with one material, so no file or device is involved.
        MeshObject mesh;
        mesh.m_Materials.resize(1);
        mesh.m_Materials[0].Power = power;
        EXPECT_EQ(QV7_Mesh_StaticObjects::SurfaceClass(mesh), surface) << power;
    }
}

TEST_F(StaticObjectsTest, DrawListSortsByTextureMeshSubsetAndFlagsChanges)
{
    StaticObjectsDescription d;
    d.types.resize(2);
    // Type 0 has mesh id 5, with subset textures 30 and 10. Type 1 has mesh id 4, with subset
    // textures 10 and 20. Three instances give six items.
    d.types[0].mesh = TwoSubsetBox(30, 10, 5, 0); // subsets textured 30 and 10
    d.types[1].mesh = TwoSubsetBox(10, 20, 4, 0); // subsets textured 10 and 20
    d.instances = {{0, {}, {}, 1, 1}, {1, {}, {}, 1, 1}, {0, {}, {}, 1, 1}};
    AddTexture(10), AddTexture(20), AddTexture(30);
    Load(d);
    struct Expected
    {
        uint32_t texture, meshId, subset, instance;
        uint8_t textureChanged, meshChanged, stateChanged;
    };
    // Items sort by texture, then mesh id ascending, then subset, and instances 0 and 2 keep their
    // order. A flag is set on the first item after a change. In this list stateChanged is set
    // exactly where meshChanged is.
    const Expected expected[] = {{10, 4, 0, 1, 1, 1, 1}, {10, 5, 1, 0, 0, 1, 1}, {10, 5, 1, 2, 0, 0, 0},
                                 {20, 4, 1, 1, 1, 1, 1}, {30, 5, 0, 0, 1, 1, 1}, {30, 5, 0, 2, 0, 0, 0}};
    ASSERT_EQ(objects.m_DrawList.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        const StaticDrawItem& item = objects.m_DrawList[i];
        const Expected& e = expected[i];
        EXPECT_EQ(item.mesh->m_Textures[item.subset]->m_CompileId, e.texture) << i;
        EXPECT_EQ(item.mesh->m_Id, e.meshId) << i;
        EXPECT_EQ(item.subset, e.subset) << i;
        EXPECT_EQ(item.instance, objects.m_Instances[e.instance].get()) << i;
        EXPECT_EQ(item.textureChanged, e.textureChanged) << i;
        EXPECT_EQ(item.meshChanged, e.meshChanged) << i;
        EXPECT_EQ(item.stateChanged, e.stateChanged) << i;
    }
}

TEST_F(StaticObjectsTest, PassesDrawSubsetsByBlendModeWithMirroredCullInReflection)
{
    StaticObjectsDescription d;
    d.types.resize(1);
    // The instances sit at z 500 with scale 1 and z 800 with scale 2, both ahead of a camera
    // looking along +z.
    d.types[0].mesh = TwoSubsetBox(10, 20, 1, 1); // subset 1 blended
    d.types[0].mesh.materials[0].words[MESH_WORD_CULLMODE] = D3DCULL_CW;
    d.types[0].mesh.materials[1].words[MESH_WORD_CULLMODE] = D3DCULL_CW;
    d.types[0].mesh.materials[1].words[MESH_WORD_SRCBLEND] = D3DBLEND_SRCALPHA;
    d.types[0].mesh.materials[1].words[MESH_WORD_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    d.instances = {{0, {0, 0, 500}, {}, 1, 1}, {0, {0, 0, 800}, {}, 2, 1}};
    AddTexture(10), AddTexture(20);
    Load(d);
    LookAt({0, 0, 0}, {0, 0, 1});

    const auto draws = [] { return gfx::null::CountCalls("DrawIndexedPrimitive("); };
    // Starting from cull none means the cull mode the pass sets differs from the one already in
    // place.
    g_scene->SetRenderState(D3DCULL_NONE, D3DRS_CULLMODE);
    gfx::null::ClearCalls();
    objects.Render(0);
    EXPECT_EQ(draws(), 2u); // subset 0 of each instance
    // 22 is D3DRS_CULLMODE and 2 is D3DCULL_CW, the value both materials carry. 143 is
    // D3DRS_NORMALIZENORMALS, needed for the scale-2 instance.
    EXPECT_GE(gfx::null::FindCall("SetRenderState(22,2)"), 0);
    EXPECT_GE(gfx::null::FindCall("SetRenderState(143,1)"), 0); // the scaled one renormalises
    gfx::null::ClearCalls();
    // Pass 1 is the reflection pass. It flips the material's CW to 3 (D3DCULL_CCW) and never sets
    // CW.
    objects.Render(1);
    EXPECT_EQ(draws(), 2u);
    EXPECT_GE(gfx::null::FindCall("SetRenderState(22,3)"), 0);
    EXPECT_LT(gfx::null::FindCall("SetRenderState(22,2)"), 0);
    gfx::null::ClearCalls();
    objects.RenderBlended();
    EXPECT_EQ(draws(), 2u); // subset 1 of each
    // 27 is D3DRS_ALPHABLENDENABLE. 19 and 20 are SRCBLEND and DESTBLEND, set to 5 (SRCALPHA) and
    // 6 (INVSRCALPHA) from material 1's words.
    EXPECT_GE(gfx::null::FindCall("SetRenderState(27,1)"), 0);
    EXPECT_GE(gfx::null::FindCall("SetRenderState(19,5)"), 0);
    EXPECT_GE(gfx::null::FindCall("SetRenderState(20,6)"), 0);

    // Out of view distance, behind the camera, or switched off: nothing.
    objects.m_Types[0]->viewDistance = 600.0f;
    gfx::null::ClearCalls();
    objects.Render(0);
    EXPECT_EQ(draws(), 1u);
    EXPECT_EQ(objects.m_Instances[1]->visible, 0);
    // With m_RenderOff, both passes return before touching visibility, so the flag set to 1 just
    // below stays 1.
    objects.m_RenderOff = 1;
    objects.m_Instances[1]->visible = 1;
    gfx::null::ClearCalls();
    objects.Render(0);
    objects.RenderBlended();
    EXPECT_EQ(draws(), 0u);
    EXPECT_EQ(objects.m_Instances[1]->visible, 1);
}

TEST_F(StaticObjectsTest, DarkTargetsDrawWithABlackMaterial)
{
    StaticObjectsDescription d;
    d.types.resize(1);
    d.types[0].mesh = Box(50.0f, 0, 1, 99.0f);
    d.instances = {{0, {0, 0, 500}, {}, 1, 1}};
    Load(d);
    LookAt({0, 0, 0}, {0, 0, 1});
    // Only a tutorial target, Power 99, is used here. With `dark` set, the pass sets a material
    // whose first four values are zero.
    objects.m_Instances[0]->dark = 1;
    gfx::null::ClearCalls();
    objects.Render(0);
    EXPECT_GE(gfx::null::FindCall("SetMaterial(0,0,0,0"), 0) << gfx::null::Calls().size();
}

// The shadow-receiving pass draws again only the objects a caster of the
// last shadow pass may darken: a hut under a racer, not one far from it, and
// after a pass that drew no caster nothing at all. Before any shadow pass
// nothing is known, so every opaque item is drawn, visible or not.
TEST_F(StaticObjectsTest, ShadowReceivingPassDrawsTheObjectsUnderACasterOnly)
{
    StaticObjectsDescription d;
    d.types.resize(1);
    d.types[0].mesh = Box(50.0f, 0, 1);
    // The huts are at (0, 0, 500) and (1500, 0, 3000), far enough apart that a caster over one
    // cannot reach the other.
    d.instances = {{0, {0, 0, 500}, {}, 1, 1}, {0, {1500, 0, 3000}, {}, 1, 1}};
    Load(d);
    LookAt({0, 300, -500}, {0, 0, 500});
    // Detail is raised before Create, and the assert confirms the shadow map came up enabled.
    windows->m_Settings.Detail = 4;
    QV7_ShadowMap shadow;
    shadow.Create();
    ASSERT_EQ(shadow.m_Enabled, 1);
    // The worlds the receiving pass draws at, by their x translation.
    const auto received = [&]
    {
        gfx::null::ClearCalls();
        objects.Render(0, &shadow);
        std::vector<std::string> worlds;
        const int begun = gfx::null::FindCall("Effect.BeginPass(RenderScene,0)");
        if (begun < 0)
            return worlds;
        const std::vector<std::string>& calls = gfx::null::Calls();
        std::string world;
        for (size_t i = size_t(begun); i < calls.size(); ++i)
            if (calls[i].rfind("SetTransform(256,", 0) == 0)
                world = calls[i];
            else if (calls[i].rfind("DrawIndexedPrimitive(", 0) == 0)
                worlds.push_back(world);
        return worlds;
    };
    // Both huts have scale 1 and no turn, so their world matrices differ only in the translation
    // row.
    const std::string nearHut = "SetTransform(256,1,0,0,0,0,1,0,0,0,0,1,0,0,0,500,1)";
    const std::string farHut = "SetTransform(256,1,0,0,0,0,1,0,0,0,0,1,0,1500,0,3000,1)";
    EXPECT_EQ(received(), (std::vector<std::string>{nearHut, farHut}));

    D3DXVECTOR3 sun(0.6f, -1.0f, 0.3f);
    D3DXVec3Normalize(&sun, &sun);
    // This is the top face of the near hut, whose half-height is 50.
    const D3DXVECTOR3 roof(0.0f, 50.0f, 500.0f);
    // One caster is placed 150 units back up the sun line from that roof, so its shadow falls on
    // the near hut only.
    shadowtest::ShadowPass(shadow, sun, {{shadowtest::AboveAlongTheSun(roof, 150.0f, sun), 60.0f}});
    EXPECT_EQ(received(), std::vector<std::string>{nearHut});

    shadowtest::ShadowPass(shadow, sun, {});
    EXPECT_TRUE(received().empty());
    shadow.Destroy();
}

// Each broken file fails the load with CDException and says so in the log.
TEST_F(StaticObjectsTest, BrokenFilesFailTheLoadCleanly)
{
    StaticObjectsDescription good;
    good.types.resize(1);
    good.types[0].mesh = Box(50.0f, 0, 1);
    good.types[0].shapes.boxes.push_back({});
    good.instances = {{0, {}, {}, 1, 1}};
    const std::vector<uint8_t> bytes = BuildStaticObjectsFile(good).Bytes();
    const size_t meshEnd = 4 + MeshObjectBlockSize(BuildMeshObjectBlock(good.types[0].mesh));
    // After the mesh come the name length, its 7 bytes, 16 bytes, the box count and one 36-byte
    // box of three vectors, then 8 bytes before the instance count.
    const size_t typeEnd = meshEnd + 4 + 7 + 16 + 4 + 36 + 8;
    // Each edit copies the good file and overwrites n bytes at `at`, so every case breaks exactly
    // one field.
    auto edited = [&](size_t at, const void* value, size_t n)
    {
        std::vector<uint8_t> b = bytes;
        std::memcpy(b.data() + at, value, n);
        return b;
    };
    // `huge` is larger than any file can hold. Only type index 0 exists, so 1 is out of range. A
    // name length of zero is refused.
    const int32_t huge = 0x7FFFFFF0, badType = 1, zero = 0;
    const float nan = std::nanf(""), vast = 1.0e30f;
    StaticObjectsDescription unused = good;
    // The extra material is used by no face, so the mesh's groups no longer match its attribute
    // table.
    unused.types[0].mesh.materials.push_back(unused.types[0].mesh.materials[0]);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        const char* line;
    };
    // Instance offsets are: type index at +4, position at +8, collision scale at +36. Cutting 3
    // bytes from the end is reported under the instance count.
    const Case cases[] = {
        {"empty", {}, "is broken"},
        {"mesh count too large", edited(0, &huge, 4), "mesh count"},
        {"cut in the type", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(meshEnd + 6)),
         "Critical"},
        {"name length zero", edited(meshEnd, &zero, 4), "Critical"},
        {"box count too large", edited(meshEnd + 4 + 7 + 16, &huge, 4), "box count"},
        {"NaN box size", edited(meshEnd + 4 + 7 + 16 + 4 + 12, &nan, 4), "not a number"},
        {"instance count too large", edited(typeEnd, &huge, 4), "instance count"},
        {"type index outside", edited(typeEnd + 4, &badType, 4), "object type"},
        {"NaN position", edited(typeEnd + 8, &nan, 4), "not a number"},
        {"vast collision scale", edited(typeEnd + 36, &vast, 4), "out of range"},
        {"vast box offset", edited(meshEnd + 4 + 7 + 16 + 4, &vast, 4), "out of range"},
        {"cut in the instance", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3), "instance count"},
        {"unused material", BuildStaticObjectsFile(unused).Bytes(),
         "ERROR: Static Objects: Mesh Groups doesn't fit AttributeTable Size"},
    };
    for (const Case& c : cases)
    {
        enginetest::Log().clear();
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        // The empty case still creates the file, but leaves it with zero bytes.
        if (!c.file.empty())
            std::fwrite(c.file.data(), 1, c.file.size(), f);
        std::fclose(f);
        QV7_Mesh_StaticObjects broken;
        std::vector<dGeomID> made;
        // A local sink catches geoms made before the failure, so they can be destroyed before the
        // next case.
        StaticGeomSink local{space, &made};
        EXPECT_THROW(broken.Load(path, g_device, &textures, local), CDException) << c.what;
        EXPECT_TRUE(Logged(c.line)) << c.what << ": "
                                    << (enginetest::Log().empty() ? "" : enginetest::Log().front());
        for (dGeomID g : made)
            dGeomDestroy(g);
    }
    // With the file removed, loading a path that does not exist also throws.
    std::remove(path.c_str());
    QV7_Mesh_StaticObjects missing;
    EXPECT_THROW(missing.Load(path, g_device, &textures, sink), CDException);
}
} // namespace
