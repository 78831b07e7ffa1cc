// The effect registry and the effects on the null device: names are unique
// ignoring case (a duplicate dumps the registry and is fatal), a failed
// creation leaves no entry, unloading frees the name, device loss reaches
// every effect, and an effect records its parameters and passes.
#include "engine/QV7_Shaders.h"

#include "EngineTestSupport.h"
#include "engine/effects/QV7_EffectSources.h"
#include "platform/d3dx/D3DXMath.h"
#include "platform/gfx/Resources.h"
#include "shell/QV7_Globals.h"

namespace
{
// Every test builds effects on a started engine with Debug on, so the registry's INFO and ERROR
// lines reach the captured log that Logged searches.
class ShadersTest : public enginetest::EngineFixture
{
  protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Debug on: the log lines are written.
        windows->m_Settings.Debug = 1;
        Start();
        ASSERT_NE(g_shaders, nullptr);
    }
    // Looks up the built-in effect text by name and registers it under that same name. The
    // registry refuses a second entry whose name is equal ignoring case, so a test makes a given
    // effect only once unless it unloads it first.
    ShaderEntry* Make(const char* name)
    {
        const std::string* bytes = FindEffectSource(name);
        EXPECT_NE(bytes, nullptr) << name;
        return g_shaders->Create(name, bytes->data(), unsigned(bytes->size()));
    }
};

// The techniques and parameters each renderer looks its effect's parts up by.
struct EffectInterface
{
    const char* name;
    std::vector<const char*> techniques;
    std::vector<const char*> parameters;
};

// One row per effect source. Each listed technique and parameter must be found by name in the
// created effect. "Skinned" lists no techniques here; its techniques are checked in the last test.
const EffectInterface kInterfaces[] = {
    {"Effect_Billboards_0",
     {"Effects_BillBoard", "Effects_BillBoard2", "Effects_BillBoard3"},
     {"InvView", "ProjView", "BillBoardTexture"}},
    {"Effect_Billboards_1", {"Effects_BillBoard"}, {"BillBoardTexture"}},
    {"ShadowMap",
     {"RenderScene", "RenderShadow"},
     {"g_mWorldView", "g_mProj", "g_mViewToLightProj", "g_txShadow"}},
    {"BillBoards",
     {"TBillBoard_Blending", "TBillBoard_BlendingFog", "TBillBoard_AlphaTest", "TBillBoard_AlphaTestFog"},
     {"InvView", "ProjView", "Proj", "View", "BillBoardTexture", "CamPosition", "CamDirection", "AlphaRef",
      "Movement", "FogStart", "FogEnd", "EndDistance", "EndFadingDistance"}},
    {"FadingVegetation",
     {"TFading"},
     {"Proj", "View", "ProjView", "MeshTexture", "CamPosition", "CamDirection", "AlphaRef", "EndDistance",
      "EndFadingDistance", "FogStart", "FogEnd"}},
    {"Trees",
     {"TTree", "TTree2"},
     {"InvView", "Proj", "View", "BillBoardTexture", "CamPosition", "CamDirection", "AlphaRef", "Distance",
      "WaterHeight", "FogStart", "FogEnd"}},
    {"Skinned", {}, {"lightDir", "mWorldMatrixArray", "mViewProj", "AlphaRef", "CurNumBones"}},
    {"ShoreLines", {"TShoreLine"}, {"View", "Proj", "MeshTexture", "ShoreFloating", "FogStart", "FogEnd"}},
    {"Items",
     {"TBillBoard_Item", "TItems_Fading"},
     {"InvView", "ProjView", "BillBoardTexture", "CamPosition", "CamDirection", "AlphaRef", "EndDistance",
      "EndFadingDistance", "Matrix", "Movement"}},
};

TEST_F(ShadersTest, EveryRendererEffectIsCreatedWithItsInterface)
{
    // Each row adds one registry entry, so the nine rows leave a count of 9 after the loop.
    for (const EffectInterface& i : kInterfaces)
    {
        SCOPED_TRACE(i.name);
        ShaderEntry* entry = Make(i.name);
        ASSERT_NE(entry->m_Effect, nullptr);
        EXPECT_STREQ(entry->m_Name, i.name);
        for (const char* technique : i.techniques)
            EXPECT_NE(entry->m_Effect->GetTechniqueByName(technique), nullptr) << technique;
        for (const char* parameter : i.parameters)
            EXPECT_NE(entry->m_Effect->GetParameterByName(nullptr, parameter), nullptr) << parameter;
        // A name that no row declares must come back null, so the lookups above cannot pass just
        // because every lookup succeeds.
        EXPECT_EQ(entry->m_Effect->GetParameterByName(nullptr, "g_mMissing"), nullptr);
    }
    // A source name that differs from a real one only in its last character is not found, so
    // FindEffectSource matches whole names.
    EXPECT_EQ(FindEffectSource("Effect_Billboards_x"), nullptr);
    EXPECT_EQ(g_shaders->m_Entries.Count(), 9);
}

TEST_F(ShadersTest, DuplicateNameIgnoringCaseDumpsTheRegistryAndThrows)
{
    // Registering in this order gives the dump its indices: Trees at 0, Items at 1.
    Make("Trees");
    Make("Items");
    enginetest::Log().clear();
    const std::string* trees = FindEffectSource("Trees");
    // "trees" differs from the registered "Trees" only in case and is still refused. The expected
    // lines show the dump printing each entry with its index and stored spelling, and the count
    // stays at 2.
    EXPECT_THROW(g_shaders->Create("trees", trees->data(), unsigned(trees->size())), CDException);
    const std::vector<std::string> expected = {"INFO: Creating shader with name trees",
                                               "ERROR: Same Shader name used, invalid! trees, still 2 shaders loaded",
                                               "DUMPING ERROR LOG", " 0 - Trees", " 1 - Items"};
    for (const std::string& line : expected)
        EXPECT_TRUE(enginetest::Logged(line)) << line;
    EXPECT_EQ(g_shaders->m_Entries.Count(), 2);
}

TEST_F(ShadersTest, FailedCreationLeavesNoEntryBehind)
{
    // Bytes the effect parser cannot read, used only to make creation fail.
    const char garbage[] = "\x01\x09\xFF\xFE not an effect";
    EXPECT_THROW(g_shaders->Create("Broken", garbage, sizeof garbage), CDException);
    EXPECT_TRUE(enginetest::Logged("ERROR: Create Effect shader failed! Broken"));
    EXPECT_EQ(g_shaders->FindByName("Broken"), nullptr);
    EXPECT_EQ(g_shaders->m_Entries.Count(), 0);
    // Loss and reset with nothing registered, and the name is free again.
    g_shaders->OnLostReset(1);
    g_shaders->OnLostReset(0);
    // The failed name left nothing behind, so a later valid creation is not refused as a
    // duplicate.
    EXPECT_NE(Make("ShadowMap"), nullptr);
}

TEST_F(ShadersTest, UnloadFreesTheNameAndIdsAreNotReused)
{
    ShaderEntry* first = Make("ShoreLines");
    const int id = first->m_Id;
    g_shaders->Unload(first);
    EXPECT_TRUE(enginetest::Logged("INFO: Unloading shader with name ShoreLines"));
    // A null entry is accepted without throwing.
    g_shaders->Unload(nullptr);
    ShaderEntry* again = Make("ShoreLines");
    // Ids come from a counter that keeps rising, so the re-created effect gets the next id even
    // though the old one was freed.
    EXPECT_EQ(again->m_Id, id + 1);
}

TEST_F(ShadersTest, DeviceLossReachesEveryEffectInOrder)
{
    Make("Trees");
    Make("Items");
    gfx::null::ClearCalls();
    g_shaders->OnLostReset(1);
    g_shaders->OnLostReset(0);
    // Both effects see the loss before either sees the reset. The registry walks all entries for
    // each phase, with one call per effect.
    EXPECT_EQ(gfx::null::Calls(), (std::vector<std::string>{"Effect.OnLostDevice()", "Effect.OnLostDevice()",
                                                             "Effect.OnResetDevice()", "Effect.OnResetDevice()"}));
}

TEST_F(ShadersTest, AnEffectRecordsParametersAndPassesAndRestoresPassStates)
{
    // The effect text is line based: a header, typed parameter declarations, a technique with one
    // pass, two render states for that pass, and sampler 0 bound to the Skin texture parameter.
    const std::string bytes = "qv7-effect 1\nparam matrix World\nparam vector Tint\nparam float AlphaRef\n"
                              "param texture Skin\ntechnique Draw\npass P0\nstate ZWRITEENABLE 0\n"
                              "state CULLMODE 1\nsampler 0 Skin\n";
    ShaderEntry* entry = g_shaders->Create("Custom", bytes.data(), unsigned(bytes.size()));
    ID3DXEffect* effect = entry->m_Effect;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(g_device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    gfx::null::ClearCalls();
    D3DMATRIX world{};
    world.m[3][0] = 7.0f;
    const float tint[4] = {1, 2, 3, 4};
    EXPECT_EQ(effect->SetMatrix("World", &world), D3D_OK);
    EXPECT_EQ(effect->SetVector("Tint", reinterpret_cast<const float(*)[4]>(tint)), D3D_OK);
    EXPECT_EQ(effect->SetFloat("AlphaRef", 0.5f), D3D_OK);
    EXPECT_EQ(effect->SetTexture("Skin", texture), D3D_OK);
    // The setter is still recorded in the call log below, even though no parameter of that name
    // exists and the call fails.
    EXPECT_EQ(effect->SetFloat("Missing", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTechnique("Draw"), D3D_OK);
    UINT passes = 0;
    EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(effect->BeginPass(0), D3D_OK);
    EXPECT_EQ(effect->CommitChanges(), D3D_OK);
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK);
    // BeginPass applies the pass's render states and binds the sampler's texture, and
    // CommitChanges binds it again. End writes back the values the device held before the pass, in
    // the same order the pass set them.
    const std::vector<std::string> expected = {
        "Effect.SetMatrix(World)",   "Effect.SetVector(Tint)",  "Effect.SetFloat(AlphaRef)",
        "Effect.SetTexture(Skin," + gfx::ResourceName(texture) + ")",
        "Effect.SetFloat(Missing)",  "Effect.SetTechnique(Draw)", "Effect.Begin(Draw)",
        "Effect.BeginPass(Draw,0)",  "SetRenderState(14,0)",    "SetRenderState(22,1)",
        "SetTexture(0," + gfx::ResourceName(texture) + ")",       "Effect.CommitChanges()",
        "SetTexture(0," + gfx::ResourceName(texture) + ")",       "Effect.EndPass()",
        "Effect.End()",              "SetRenderState(14,1)",    "SetRenderState(22,3)"};
    EXPECT_EQ(gfx::null::Calls(), expected);
    float stored[16] = {};
    effect->GetFloatArray("World", stored, 16);
    // The matrix is stored as 16 floats row by row, so m[3][0] lands at index 3 * 4 + 0 = 12.
    EXPECT_EQ(stored[12], 7.0f);
    // The stage is cleared before the texture is released, so the device holds no pointer to it.
    g_device->SetTexture(0, nullptr);
    texture->Release();
}
} // namespace

TEST_F(ShadersTest, TheSkinnedEffectTakesAFullPaletteAndLeavesTheStageTexturesToTheFigure)
{
    ID3DXEffect* effect = Make("Skinned")->m_Effect;
    for (const char* technique : {"t0", "t1"})
        EXPECT_NE(effect->GetTechniqueByName(technique), nullptr) << technique;
    for (const char* parameter : {"World", "mViewProj", "View", "CurNumBones", "lightDir", "I_a", "I_d", "I_s",
                                  "k_a", "k_d", "k_e", "n", "AlphaRef"})
        EXPECT_NE(effect->GetParameterByName(nullptr, parameter), nullptr) << parameter;
    // The palette has 26 matrices. Matrix i translates by i along x, so its float 12 holds i.
    D3DXMATRIX palette[26];
    for (int i = 0; i < 26; ++i)
        D3DXMatrixTranslation(&palette[i], float(i), 0.0f, 0.0f);
    EXPECT_EQ(effect->SetMatrixArray("mWorldMatrixArray", palette, 26), D3D_OK);
    std::vector<float> stored(26 * 16);
    effect->GetFloatArray("mWorldMatrixArray", stored.data(), UINT(stored.size()));
    // The last matrix starts at 25 * 16 = 400, so its x translation sits at 412 and equals 25.
    // This shows that all 26 matrices were stored.
    EXPECT_EQ(stored[25 * 16 + 12], 25.0f);

    gfx::null::ClearCalls();
    effect->SetTechnique("t0");
    UINT passes = 0;
    effect->Begin(&passes, 0);
    // Technique t0 declares two passes; only the second is run here.
    EXPECT_EQ(passes, 2u);
    effect->BeginPass(1);
    effect->EndPass();
    effect->End();
    // Cull counter-clockwise, alpha test on (End then puts back what the
    // device held); no stage texture is touched.
    const std::vector<std::string> expected = {"Effect.SetTechnique(t0)", "Effect.Begin(t0)",
                                               "Effect.BeginPass(t0,1)",  "SetRenderState(22,3)",
                                               "SetRenderState(15,1)",    "SetRenderState(25,7)",
                                               "Effect.EndPass()",        "Effect.End()"};
    // More calls may follow Effect.End(), so the list is cut to the expected length and only that
    // prefix is compared.
    std::vector<std::string> calls = gfx::null::Calls();
    ASSERT_GE(calls.size(), expected.size());
    calls.resize(expected.size());
    EXPECT_EQ(calls, expected);
    // Counts over the whole log, including anything after End.
    EXPECT_EQ(gfx::null::CountCalls("SetTexture"), 0u);
}
