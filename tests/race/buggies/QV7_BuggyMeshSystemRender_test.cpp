// Buggy drawing on the null device: which texture stages a subset gets, the
// culling of the mirrored pass, the black and tinted materials, the late
// parts (blended last in the menus, alpha-tested in the race), the spinning
// barrel, the shadow pass through the sun's effect, and when a racer near
// the camera gets the island's shading as a second pass.
#include "race/buggies/QV7_BuggyMeshSystem.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Shaders.h"
#include "engine/QV7_ShadowMap.h"
#include "engine/QV7_TextureList.h"
#include "platform/io/BinaryReader.h"
#include "race/buggies/BuggyMeshStages.h"
#include "race/buggies/RacerDrawState.h"
#include "tests/engine/EngineTestSupport.h"
#include "tools/demo/DemoBuggies.h"
#include "world/QV7_Landscape.h"

#include <cstring>
#include <stdexcept>

namespace
{
using S = BuggyStageSource;

// Builds the text the null device logs for a SetRenderState call, so a test can search the call
// log for one exact state and value.
std::string State(D3DRENDERSTATETYPE state, DWORD value)
{
    return "SetRenderState(" + std::to_string(unsigned(state)) + "," + std::to_string(value) + ")";
}

// Rows: textures present, multi-stage word, stages the adapter blends -> the layout.
TEST(BuggyMeshStagesTest, TheLayoutFollowsTheTexturesTheWordAndTheAdapter)
{
    // Each row gives the inputs to PlanBuggyStages, then the expected plan: whether it is
    // multi-stage, the sources of stages 0 to 2, the colour operations of stages 0 and 1, the
    // number of stages used and whether normals are normalized.
    struct Row
    {
        bool base, reflection;
        DWORD word, adapter;
        bool multi;
        S s0, s1, s2;
        DWORD op0, op1, used, normalize;
    };
    // X marks a stage-1 colour operation of D3DTOP_DISABLE.
    const DWORD X = D3DTOP_DISABLE;
    const Row rows[] = {
        {true, true, 1, 8, true, S::Reflection, S::Base, S::None, D3DTOP_SELECTARG1,
         D3DTOP_MODULATEALPHA_ADDCOLOR, 3, TRUE},
        {false, true, 1, 8, true, S::Reflection, S::None, S::None, D3DTOP_MODULATE, X, 1, TRUE},
        {true, false, 1, 8, true, S::Base, S::None, S::None, D3DTOP_MODULATE, X, 1, FALSE},
        {false, false, 1, 8, true, S::None, S::None, S::None, D3DTOP_SELECTARG1, X, 1, TRUE},
        // Two stages only: the simple layout, and the word keeps the reflection off stage 1.
        {true, true, 1, 2, false, S::Base, S::None, S::None, D3DTOP_MODULATE, X, 1, FALSE},
        {true, true, 0, 8, false, S::Base, S::Reflection, S::None, D3DTOP_MODULATE, D3DTOP_ADD, 2, TRUE},
        {false, true, 0, 8, false, S::Reflection, S::None, S::None, D3DTOP_MODULATE, X, 1, TRUE},
        {true, false, 0, 8, false, S::Base, S::None, S::None, D3DTOP_MODULATE, X, 1, FALSE},
        {false, false, 0, 1, false, S::None, S::None, S::None, D3DTOP_SELECTARG1, X, 1, TRUE},
    };
    // In the first row, base and reflection with word 1 and an adapter of 8 stages give the
    // multi-stage layout: Reflection on stage 0 with SELECTARG1, Base on stage 1 with
    // MODULATEALPHA_ADDCOLOR, and 3 stages used. With the same textures and an adapter of only 2
    // stages, the fifth row gets the one-stage Base layout.
    for (const Row& r : rows)
    {
        const BuggyStagePlan plan = PlanBuggyStages(r.base, r.reflection, r.word, r.adapter);
        // The label joins the two texture flags with the word and the adapter count, so a failure
        // names its row, for example "11 word 1 adapter 8".
        const std::string row = std::to_string(r.base) + std::to_string(r.reflection) + " word " +
                                std::to_string(r.word) + " adapter " + std::to_string(r.adapter);
        EXPECT_EQ(plan.multiStage, r.multi) << row;
        EXPECT_EQ(plan.stages[0].source, r.s0) << row;
        EXPECT_EQ(plan.stages[1].source, r.s1) << row;
        EXPECT_EQ(plan.stages[2].source, r.s2) << row;
        EXPECT_EQ(plan.stages[0].colourOp, r.op0) << row;
        EXPECT_EQ(plan.stages[1].colourOp, r.op1) << row;
        EXPECT_EQ(plan.used, r.used) << row;
        EXPECT_EQ(plan.normalizeNormals, r.normalize) << row;
    }
}

// The fixture reads the demo buggy database into a local mesh system and registers it globally. It
// uses model 2's mesh, which must have at least ten subsets, with an identity world matrix. The
// camera is placed 800 units back and 200 up, looking at the origin, where the racer sits.
class BuggyMeshRenderTest : public enginetest::EngineFixture
{
  protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        windows->m_Settings.Detail = 1;
        // Detail 1 is the lowest setting; the shading tests raise it per row.
        windows->m_Settings.Debug = 1; // log lines are written in debug mode only
        Start();
        // The demo database goes through the same writer and Read path as a file would, so the
        // render tests draw meshes built by the loader.
        BinaryReader file(BuildBuggyDatabase(MakeDemoBuggyDatabase()).Bytes());
        system.Read(file, nullptr, g_device);
        g_buggyMeshSystem = &system;
        mesh = system.models[2]->mesh;
        ASSERT_NE(mesh, nullptr);
        ASSERT_GE(mesh->m_SubsetCount, 10u);
        g_camera->SetEye(0.0f, 200.0f, -800.0f);
        g_camera->SetTarget(0.0f, 0.0f, 0.0f);
        D3DXMatrixIdentity(&world);
        mesh->m_World = world;
        racer.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        // The global is cleared before system is cleared and destroyed, so no later code reaches a
        // dead system through it.
        g_buggyMeshSystem = nullptr;
        system.Clear();
        EngineFixture::TearDown();
    }
    // Each DrawIndexedPrimitive call is one subset drawn.
    size_t Draws() const { return gfx::null::CountCalls("DrawIndexedPrimitive("); }
    // The value the last call setting this state before call `before` gave it; -1 when none did.
    static long LastState(D3DRENDERSTATETYPE state, int before)
    {
        // The prefix ends in a comma, so state 2 does not match a logged state 20. The loop runs
        // backwards from before - 1 and stops at the first call that begins with the prefix (rfind
        // at position 0 tests for a prefix). It returns that call's value, which is the state in
        // force at call before.
        const std::string prefix = "SetRenderState(" + std::to_string(unsigned(state)) + ",";
        const std::vector<std::string>& calls = gfx::null::Calls();
        for (int i = before - 1; i >= 0; --i)
            if (calls[size_t(i)].rfind(prefix, 0) == 0)
                return std::stol(calls[size_t(i)].substr(prefix.size()));
        return -1;
    }
    // A shading picture on the island, so the advanced path has its second pass.
    void IslandWithShading()
    {
        // A 4 by 4 managed texture is enough, since only its presence on the landscape is tested.
        ASSERT_EQ(g_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &shading, nullptr),
                  D3D_OK);
        g_landscape->m_ShadowTexture = shading;
        // m_Created is set together with the texture, and DropIsland resets both.
        g_landscape->m_Created = 1;
    }
    void DropIsland()
    {
        g_landscape->m_ShadowTexture = nullptr;
        g_landscape->m_Created = 0;
        // The texture is released once and the pointer cleared, so a second DropIsland does
        // nothing.
        if (shading)
            shading->Release();
        shading = nullptr;
    }

    QV7_BuggyMeshSystem system;
    BuggyMesh* mesh = nullptr;
    D3DXMATRIX world;
    RacerDrawState racer;
    IDirect3DTexture9* shading = nullptr;
};

// Each row is a subset's cull word and the cull mode expected in the mirrored pass. CW and CCW
// swap, and NONE stays NONE.
TEST_F(BuggyMeshRenderTest, TheMirroredPassSwapsClockwiseAndCounterClockwiseCulling)
{
    const DWORD rows[][2] = {
        {D3DCULL_CW, D3DCULL_CCW}, {D3DCULL_CCW, D3DCULL_CW}, {D3DCULL_NONE, D3DCULL_NONE}};
    for (const auto& row : rows)
    {
        // Only subset 3's cull word is edited, and it is the subset that RenderPhysicsGroup draws
        // below.
        mesh->m_SubsetWords[MESH_WORD_CULLMODE][3] = row[0];
        for (int mirrored : {0, 1})
        {
            // A value no subset has, so the cache passes every cull state on.
            g_scene->m_Tables.renderStates[D3DRS_CULLMODE] = 99;
            gfx::null::ClearCalls();
            // The argument after 0 carries mirrored, and LastState reads the cull mode in force at
            // the draw.
            QV7_BuggyMeshSystem::RenderPhysicsGroup(*mesh, &racer, 3, 0, mirrored, 0, 0, world);
            const int draw = gfx::null::FindCall("DrawIndexedPrimitive(");
            ASSERT_GE(draw, 0);
            EXPECT_EQ(LastState(D3DRS_CULLMODE, draw), long(mirrored ? row[1] : row[0]))
                << "word " << row[0] << " mirrored " << mirrored;
        }
    }
}

TEST_F(BuggyMeshRenderTest, BlackAndSilhouetteDrawWithAnAllZeroMaterialAndTintLightsItWhite)
{
    // The null device logs a material as its seventeen numbers. All of them zero is the black
    // material.
    const std::string zero = "SetMaterial(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)";
    gfx::null::ClearCalls();
    QV7_BuggyMeshSystem::RenderPhysicsMesh(*mesh, &racer, 1, 0, 0, 0.0f, 0);
    // Every SetMaterial call in the black pass is the zero one, and there is one per subset.
    EXPECT_EQ(gfx::null::CountCalls(zero), gfx::null::CountCalls("SetMaterial("));
    EXPECT_EQ(gfx::null::CountCalls(zero), size_t(mesh->m_SubsetCount));

    gfx::null::ClearCalls();
    QV7_BuggyMeshSystem::RenderMesh(*mesh, 1, nullptr);
    EXPECT_EQ(gfx::null::CountCalls(zero), size_t(mesh->m_SubsetCount));

    const float tint[3] = {0.25f, 0.5f, 0.75f};
    gfx::null::ClearCalls();
    QV7_BuggyMeshSystem::RenderMesh(*mesh, 0, tint);
    // With a tint, the material is logged with 1 for each diffuse channel and the tint in the next
    // two colour groups, one call for each subset.
    EXPECT_EQ(gfx::null::CountCalls("SetMaterial(1,1,1,1,0.25,0.5,0.75,0,0,0,0,0,0.25,0.5,0.75,0,0.1)"),
              size_t(mesh->m_SubsetCount))
        << ::testing::PrintToString(gfx::null::Calls());
}

TEST_F(BuggyMeshRenderTest, ALatePartIsDrawnAlphaTestedAndTheStatesComeBack)
{
    // The scene's state tables are copied before the draw and compared byte for byte afterwards,
    // so any state the late part changes must be restored.
    const QV7_Scene::Tables before = g_scene->m_Tables;
    gfx::null::ClearCalls();
    // Subset 4 is drawn with the late-part argument set. Alpha testing must be on at the draw,
    // with reference 112.
    QV7_BuggyMeshSystem::RenderPhysicsGroup(*mesh, &racer, 4, 0, 0, 0, 1, world);
    const int draw = gfx::null::FindCall("DrawIndexedPrimitive(");
    ASSERT_GE(draw, 0);
    EXPECT_EQ(LastState(D3DRS_ALPHATESTENABLE, draw), 1);
    EXPECT_EQ(LastState(D3DRS_ALPHAREF, draw), 112);
    EXPECT_EQ(std::memcmp(&before, &g_scene->m_Tables, sizeof before), 0);
    EXPECT_EQ(g_scene->GetRenderState(D3DRS_ALPHATESTENABLE), before.renderStates[D3DRS_ALPHATESTENABLE]);
}

TEST_F(BuggyMeshRenderTest, ASubsetPastTheMeshIsSkippedWithOneLogLine)
{
    gfx::null::ClearCalls();
    // Three subsets past the end are each skipped with no draw. The log line appears once across
    // all three, because the message is not repeated.
    for (int i = 0; i < 3; ++i)
        QV7_BuggyMeshSystem::RenderPhysicsGroup(*mesh, &racer, mesh->m_SubsetCount + uint32_t(i), 0, 0, 0, 0,
                                                world);
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(std::count(enginetest::Log().begin(), enginetest::Log().end(),
                         "ERROR: Skipped Mesh Group Due to a malfunction, message will NOT repeat."),
              1);
}

// Model 4's bodies link subsets through id3. Setting body 2 to subset 2 and body 5 to subset 6
// makes subset 2 drop out of the menu draw and subset 6 become the late part.
TEST_F(BuggyMeshRenderTest, InTheMenusTheModelsLatePartIsBlendedOverTheRest)
{
    BuggyMesh& late = *system.models[4]->mesh;
    late.m_World = world;
    QV7_Collection<PhysicsBodyDef>& bodies = system.models[4]->physics.bodies;
    bodies[2]->id3 = 2;
    bodies[5]->id3 = 6;
    gfx::null::ClearCalls();
    QV7_BuggyMeshSystem::RenderMesh(late, 0, nullptr);
    // Subset 2 is left out; subset 6 comes last.
    EXPECT_EQ(Draws(), size_t(late.m_SubsetCount) - 1);
    const std::vector<std::string>& calls = gfx::null::Calls();
    int lastDraw = -1;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind("DrawIndexedPrimitive(", 0) == 0)
            lastDraw = int(i);
    ASSERT_GE(lastDraw, 0);
    const D3DXATTRIBUTERANGE* range = late.SubsetRange(6);
    ASSERT_NE(range, nullptr);
    // The last draw is subset 6: its logged index start is the range's FaceStart times 3, since
    // each face has three indices.
    EXPECT_NE(calls[size_t(lastDraw)].find("," + std::to_string(range->FaceStart * 3) + ","),
              std::string::npos)
        << calls[size_t(lastDraw)];
    EXPECT_EQ(LastState(D3DRS_ALPHABLENDENABLE, lastDraw), 1);
    EXPECT_EQ(LastState(D3DRS_SRCBLEND, lastDraw), D3DBLEND_SRCALPHA);
    EXPECT_EQ(LastState(D3DRS_DESTBLEND, lastDraw), D3DBLEND_INVSRCALPHA);
    // Blending is switched off again by a call after the last draw, so it does not leak into later
    // drawing.
    EXPECT_GT(gfx::null::FindCall(State(D3DRS_ALPHABLENDENABLE, 0), size_t(lastDraw)), lastDraw);
}

TEST_F(BuggyMeshRenderTest, TheSpinningBarrelIsSubsetZeroRolledAboutItsZAxis)
{
    D3DXMatrixTranslation(&world, 10.0f, 20.0f, 30.0f);
    mesh->m_World = world;
    gfx::null::ClearCalls();
    // The fifth argument asks for the spin, with an angle of a quarter turn.
    QV7_BuggyMeshSystem::RenderPhysicsMesh(*mesh, &racer, 0, 0, 1, D3DX_PI / 2, 0);
    D3DXMATRIX roll, rolled;
    D3DXMatrixRotationZ(&roll, D3DX_PI / 2);
    // The expected world matrix is the roll applied before the translation, so the barrel turns
    // about its own Z axis at 10, 20, 30 rather than about the origin.
    D3DXMatrixMultiply(&rolled, &roll, &world);
    char expected[400];
    const float* m = &rolled._11;
    std::snprintf(expected, sizeof expected,
                  "SetTransform(256,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g)", m[0], m[1], m[2], m[3],
                  m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
    const int spun = gfx::null::FindCall(expected);
    ASSERT_GE(spun, 0) << ::testing::PrintToString(gfx::null::Calls());
    const int firstDraw = gfx::null::FindCall("DrawIndexedPrimitive(");
    EXPECT_LT(spun, firstDraw);
    // The next subset goes back to the unrolled world.
    EXPECT_GT(gfx::null::FindCall("SetTransform(256,1,0,0,0,0,1,0,0,0,0,1,0,10,20,30,1)", size_t(firstDraw)),
              firstDraw);
}

TEST_F(BuggyMeshRenderTest, TheShadowPassDrawsDepthThroughTheSunsEffectWithoutTextures)
{
    // The shadow map is created at detail 4, and the ASSERT requires it to come up enabled.
    windows->m_Settings.Detail = 4;
    QV7_ShadowMap shadow;
    shadow.Create();
    ASSERT_EQ(shadow.m_Enabled, 1);
    racer.shadowMap = &shadow;
    gfx::null::ClearCalls();
    QV7_BuggyMeshSystem::RenderPhysicsGroup(*mesh, &racer, 3, 0, 0, 1, 0, world);
    const std::vector<std::string> order = {"Effect.SetTechnique(RenderShadow)",
                                            "Effect.SetMatrix(g_mProj)",
                                            "Effect.SetMatrix(g_mWorldView)",
                                            "Effect.BeginPass(RenderShadow,0)",
                                            "DrawIndexedPrimitive(",
                                            "Effect.EndPass(",
                                            "Effect.End("};
    // Each call is searched from where the previous one was found, so the technique, matrices,
    // pass, draw, EndPass and End must appear in this order.
    int at = 0;
    for (const std::string& call : order)
    {
        const int found = gfx::null::FindCall(call, size_t(at));
        ASSERT_GE(found, at) << call << " " << ::testing::PrintToString(gfx::null::Calls());
        at = found;
    }
    EXPECT_EQ(gfx::null::CountCalls("SetTexture("), 0u) << "no stages in the depth pass";
    // Without a shadow map the depth pass draws nothing.
    racer.shadowMap = nullptr;
    gfx::null::ClearCalls();
    QV7_BuggyMeshSystem::RenderPhysicsGroup(*mesh, &racer, 3, 0, 0, 1, 0, world);
    EXPECT_EQ(Draws(), 0u);
}

// Detail, distance and fade decide between one pass, the shading's second
// pass, and the simple path.
TEST_F(BuggyMeshRenderTest, ANearRacerAtHighDetailGetsTheIslandsShadingAsASecondPass)
{
    // The shading texture gives the second pass a picture to use. The rows work out as follows.
    // Detail 4 at 500 units gives two draws per subset, and so does detail 3 at 9999 units with
    // fade 3. At 10000 units, with fade 4, or at detail 2, each subset is drawn once. Detail 1
    // with force_Shadow set gets two draws again.
    ASSERT_NO_FATAL_FAILURE(IslandWithShading());
    struct Row
    {
        int detail, force;
        float distance;
        int fade;
        size_t drawsPerSubset;
    };
    const Row rows[] = {{4, 0, 500.0f, 0, 2}, {3, 0, 9999.0f, 3, 2}, {4, 0, 10000.0f, 0, 1},
                        {4, 0, 500.0f, 4, 1}, {2, 0, 500.0f, 0, 1},  {1, 1, 500.0f, 0, 2}};
    for (const Row& r : rows)
    {
        windows->m_Settings.Detail = r.detail;
        windows->m_Settings.force_Shadow = r.force;
        // The racer is moved along X from the camera's eye, so distance is its exact distance from
        // the camera.
        racer.position = g_camera->m_Eye + D3DXVECTOR3(r.distance, 0.0f, 0.0f);
        racer.contactLevel = r.fade;
        gfx::null::ClearCalls();
        QV7_BuggyMeshSystem::RenderPhysicsMesh(*mesh, &racer, 0, 0, 0, 0.0f, 0);
        EXPECT_EQ(Draws(), r.drawsPerSubset * mesh->m_SubsetCount)
            << "detail " << r.detail << " distance " << r.distance << " fade " << r.fade;
        if (r.drawsPerSubset == 2)
        {
            const int second = gfx::null::FindCall("SetTexture(", 0);
            EXPECT_GE(second, 0);
            // The fade becomes the second pass's alpha reference at 64 per step: fade 3 gives 192,
            // and fade 0 gives 0.
            EXPECT_GE(gfx::null::FindCall(State(D3DRS_ALPHAREF, DWORD(r.fade * 64))), 0);
            EXPECT_GE(gfx::null::FindCall("SetTextureStageState(1,11," +
                                          std::to_string(unsigned(D3DTSS_TCI_CAMERASPACEPOSITION)) + ")"),
                      0)
                << "the demo subsets use one stage, the shading takes the next";
        }
    }
    // Dropping the island releases the texture and takes it off the landscape.
    DropIsland();
}
} // namespace

namespace
{
// An effect that breaks as soon as a pass picks its technique.
class ThrowingEffect : public ID3DXEffect
{
  public:
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    D3DXHANDLE GetParameterByName(D3DXHANDLE, const char* name) override { return name; }
    D3DXHANDLE GetTechniqueByName(const char* name) override { return name; }
    HRESULT SetFloat(D3DXHANDLE, float) override { return D3D_OK; }
    HRESULT SetFloatArray(D3DXHANDLE, const float*, UINT) override { return D3D_OK; }
    HRESULT SetInt(D3DXHANDLE, INT) override { return D3D_OK; }
    HRESULT SetMatrix(D3DXHANDLE, const D3DMATRIX*) override { return D3D_OK; }
    HRESULT SetMatrixArray(D3DXHANDLE, const D3DMATRIX*, UINT) override { return D3D_OK; }
    HRESULT SetTexture(D3DXHANDLE, IDirect3DBaseTexture9*) override { return D3D_OK; }
    HRESULT SetVectorFloats(D3DXHANDLE, const float*) override { return D3D_OK; }
    HRESULT GetFloatArray(D3DXHANDLE, float*, UINT) override { return D3D_OK; }
    // Only SetTechnique fails, so the depth pass gets past setup and breaks at the step where it
    // picks its technique.
    HRESULT SetTechnique(D3DXHANDLE) override { throw std::runtime_error("lost"); }
    D3DXHANDLE GetCurrentTechnique() override { return nullptr; }
    HRESULT Begin(UINT*, DWORD) override { return D3D_OK; }
    HRESULT BeginPass(UINT) override { return D3D_OK; }
    HRESULT CommitChanges() override { return D3D_OK; }
    HRESULT EndPass() override { return D3D_OK; }
    HRESULT End() override { return D3D_OK; }
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }
};

// A fault while drawing costs the mesh, not the frame: the guard logs the
// method and the step it stopped at, and the states come back.
TEST_F(BuggyMeshRenderTest, AFaultInsideADrawIsLoggedWithItsStepAndTheStatesComeBack)
{
    // A shadow map whose effect fails inside the depth pass's draw.
    windows->m_Settings.Detail = 4;
    QV7_ShadowMap shadow;
    shadow.Create();
    ASSERT_NE(shadow.m_Shader, nullptr);
    ThrowingEffect broken;
    // The shader's own effect is kept so it can be put back before the shadow map is destroyed.
    ID3DXEffect* const working = shadow.m_Shader->m_Effect;
    shadow.m_Shader->m_Effect = &broken;
    racer.shadowMap = &shadow;
    const QV7_Scene::Tables before = g_scene->m_Tables;
    // The fault comes from inside the depth pass. The guard logs the method with the step it
    // stopped at, shown as 3 in the log line. The scene must not be left open, and its state
    // tables must match the copy taken before the draw.
    QV7_BuggyMeshSystem::RenderPhysicsGroup(*mesh, &racer, 3, 0, 0, 1, 0, world);
    EXPECT_TRUE(enginetest::Logged("ERROR: QV7_BuggyMeshSystem::RenderPhysicsGroup(3)"))
        << ::testing::PrintToString(enginetest::Log());
    EXPECT_EQ(g_scene->m_Open, 0);
    EXPECT_EQ(std::memcmp(&before, &g_scene->m_Tables, sizeof before), 0);
    // RenderPhysicsMesh is guarded the same way and logs its own name with step 3.
    QV7_BuggyMeshSystem::RenderPhysicsMesh(*mesh, &racer, 0, 0, 0, 0.0f, 1);
    EXPECT_TRUE(enginetest::Logged("ERROR: QV7_BuggyMeshSystem::RenderPhysicsMesh(3)"));
    shadow.m_Shader->m_Effect = working;
    // The next frame draws again.
    racer.shadowMap = nullptr;
    gfx::null::ClearCalls();
    // With the effect restored and no shadow map, the same group draws its one subset again, so a
    // fault does not leave the mesh unable to draw.
    QV7_BuggyMeshSystem::RenderPhysicsGroup(*mesh, &racer, 3, 0, 0, 0, 0, world);
    EXPECT_EQ(Draws(), 1u);
}
} // namespace
