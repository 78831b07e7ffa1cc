// Fuzz targets of the island's scenery files: Map%d.sob (static objects),
// MapT%d.trs (trees) and Map%d.pf (moving scenery), each through its race
// loader with real ODE geoms in a quad-tree space, then drawn in every pass
// (and the moving scenery stepped with a racer standing on it); seeds come
// from our writers.
#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_TextureList.h"
#include "fuzz/targets/FuzzSeeds.h"
#include "fuzz/targets/FuzzTargets.h"
#include "fuzz/targets/FuzzWorld.h"
#include "shell/QV7_Globals.h"
#include "tools/writers/SceneryFileWriters.h"
#include "world/QV7_Mesh_StaticObjects.h"
#include "world/QV7_PathFollowing.h"
#include "world/QV7_TreeVegetation.h"

#include <ode/ode.h>

using fuzzworld::ScratchFile;

namespace
{
// An ODE space for one run; the geoms it collects are destroyed with it.
class Physics
{
  public:
    Physics()
    {
        // ODE is set up once per process by this static's initialisation; every later Physics
        // reuses it.
        static const bool initialised = dInitODE2(0) != 0;
        (void)initialised;
        // dVector3 holds four values, the last unused here; the quad-tree is centred on the
        // origin, six levels deep.
        dVector3 centre = {0, 0, 0, 0}, extents = {400, 100, 400, 0};
        space = dQuadTreeSpaceCreate(nullptr, centre, extents, 6);
        // The loaders are handed sink, so it must point at this space and at geoms before any
        // Load.
        sink.space = space;
        sink.geoms = &geoms;
    }
    ~Physics()
    {
        // The space destroys its geoms with it.
        dSpaceSetCleanup(space, 1);
        dSpaceDestroy(space);
    }
    // Everything collides once, as the physics step would.
    void Collide()
    {
        // The callback ignores every pair, so only the space's own walk over the loaded geoms runs
        // and no contacts are made.
        dSpaceCollide(space, nullptr, [](void*, dGeomID, dGeomID) {});
    }
    dSpaceID space;
    std::vector<dGeomID> geoms;
    StaticGeomSink sink;
};

QV7_TextureList& Textures()
{
    // Static, so it is built once per process and shared by all three targets; ids 11 and 12 are
    // the ones the seeds' crates and billboard ask for.
    static QV7_TextureList textures;
    if (textures.Count() == 0)
        for (uint32_t id : {11u, 12u})
            textures.Append()->m_CompileId = id;
    return textures;
}

void LookAcross()
{
    if (!g_camera)
        return;
    // Eye 2000 units back and 300 up, facing the origin where the seeds put their objects;
    // projection and frustum are refreshed after the move.
    SetCameraEye(0, 300, -2000);
    SetCameraTarget(0, 0, 0);
    g_camera->UpdateProjection();
    g_camera->UpdateFrustum();
}

void Unbind()
{
    // Leaves no vertex or index buffer from this run bound to the device once the loaders that own
    // them go out of scope.
    g_device->SetStreamSource(0, nullptr, 0, 0);
    g_device->SetIndices(nullptr);
}

MeshObjectDescription Crate(uint32_t texture, uint32_t id)
{
    return MakeBoxMesh(D3DXVECTOR3(50, 50, 50), texture, id);
}
} // namespace

int FuzzStaticObjects(const uint8_t* data, size_t size)
{
    fuzzworld::Run run;
    ScratchFile input(fuzzworld::DataDir() + "Map1.sob", data, size);
    Physics physics;
    QV7_Mesh_StaticObjects objects;
    try
    {
        objects.Load(input.Path(), g_device, &Textures(), physics.sink);
    }
    catch (const CDException&)
    {
    }
    physics.Collide();
    LookAcross();
    objects.Render(0);
    objects.Render(1);
    objects.RenderBlended();
    Unbind();
    return 0;
}

int FuzzTrees(const uint8_t* data, size_t size)
{
    fuzzworld::Run run;
    ScratchFile input(fuzzworld::DataDir() + "MapT1.trs", data, size);
    Physics physics;
    QV7_TreeVegetation trees;
    try
    {
        trees.Load(input.Path(), g_device, &Textures(), physics.sink);
        // Called with 1 and then 0 after a load that did not throw, so both argument values run on
        // loaded trees.
        trees.OnLostReset(1);
        trees.OnLostReset(0);
    }
    catch (const CDException&)
    {
    }
    physics.Collide();
    LookAcross();
    trees.Render(0);
    trees.Render(1);
    Unbind();
    return 0;
}

// A player standing where every object passes, so carrying runs too.
class StandingRider : public PathRider
{
  public:
    // Always reports the player at (0, 60, 0), so the carrying checks run for objects passing the
    // origin.
    bool PlayerPosition(D3DXVECTOR3* p) override
    {
        *p = D3DXVECTOR3(0, 60, 0);
        return true;
    }
    void SetPlayerCarried(int) override {}
    void Carry(const PathCarry&) override {}
    void SetSessionCarried(int) override {}
};

int FuzzMovingScenery(const uint8_t* data, size_t size)
{
    fuzzworld::Run run;
    ScratchFile input(fuzzworld::DataDir() + "Map1.pf", data, size);
    Physics physics;
    QV7_PathFollowing paths;
    try
    {
        paths.Load(input.Path(), g_device, &Textures(), physics.sink);
    }
    catch (const CDException&)
    {
    }
    StandingRider rider;
    paths.rider = &rider;
    LookAcross();
    // Steps of nothing, one ordinary frame, three seconds (past the seeds' wait of 100) and an
    // enormous 1e9, with a drawing after each.
    for (float frameMs : {0.0f, 16.0f, 3000.0f, 1.0e9f})
    {
        paths.UpdateFrame(frameMs);
        paths.Render(0);
    }
    paths.m_CameraRide = 1;
    paths.UpdateFrame(16.0f);
    paths.Render(0);
    physics.Collide();
    Unbind();
    return 0;
}

std::vector<FuzzSeed> StaticObjectsSeeds()
{
    StaticObjectsDescription d;
    d.types.resize(2);
    // Type 0 is a texture-11 crate with one default box shape; type 1 a texture-12 crate with
    // Power 99, blend word 2, a sphere and a cylinder.
    d.types[0].mesh = Crate(11, 1);
    d.types[0].shapes.boxes.push_back({});
    d.types[1].mesh = Crate(12, 2);
    d.types[1].mesh.materials[0].material.Power = 99.0f;
    d.types[1].mesh.materials[0].words[MESH_WORD_BLEND] = 2;
    d.types[1].shapes.spheres.push_back({});
    d.types[1].shapes.cylinders.push_back({});
    // Two instances, at x 0 and x 300, with differing values in their other fields.
    d.instances = {{0, {0, 0, 0}, {0.3f, 0, 0}, 1, 1}, {1, {300, 0, 0}, {}, 2, 0.5f}};
    return {{"two_types.sob", BuildStaticObjectsFile(d).Bytes()},
            {"empty.sob", BuildStaticObjectsFile({}).Bytes()}};
}

std::vector<FuzzSeed> TreesSeeds()
{
    TreeTypeDescription pine;
    pine.mesh = Crate(11, 3);
    // Billboard texture 12 and one default cylinder; two trees, at the origin and 5000 units along
    // z.
    pine.billboardTextureId = 12;
    pine.shapes.cylinders.push_back({});
    pine.trees = {{{0, 0, 0}, 1, {4, 0, 0}}, {{0, 0, 5000}, 2, {-7, 0, 0}}};
    TreeTypeDescription bare = pine;
    // bare is pine with no trees, and bare.trs puts it before pine, so a type with nothing to
    // place comes first.
    bare.trees.clear();
    return {{"pines.trs", BuildTreesFile({pine}).Bytes()},
            {"bare.trs", BuildTreesFile({bare, pine}).Bytes()}};
}

std::vector<FuzzSeed> MovingScenerySeeds()
{
    PathObjectDescription ferry;
    ferry.nodes = MakePathLoop({{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}});
    // A three-node loop with node 1 flagged, reverse set and a wait of 100.
    ferry.nodes[1].flag = 1;
    ferry.mesh = Crate(11, 4);
    ferry.reverse = 1;
    ferry.waitTime = 100;
    ferry.shapes.boxes.push_back({});
    PathObjectDescription lone = ferry;
    // lone keeps the ferry's settings but has a path of one node; one_node.pf puts it before the
    // ferry.
    lone.nodes = MakePathLoop({{5, 5, 5}});
    return {{"ferry.pf", BuildPathFile({ferry}).Bytes()},
            {"one_node.pf", BuildPathFile({lone, ferry}).Bytes()}};
}
