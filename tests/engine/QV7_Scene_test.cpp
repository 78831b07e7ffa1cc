// The render-state cache against the null device's call record: redundant
// sets, the exact restore of a work space, keeping textures, nesting, and the
// values a device reset brings back.
#include "engine/QV7_Scene.h"

#include "EngineTestSupport.h"
#include "shell/QV7_Globals.h"

namespace
{
// Starts a full engine and then empties the null device's call record, so each test sees only the
// calls it causes.
class SceneTest : public enginetest::EngineFixture
{
  protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Start();
        ASSERT_NE(g_scene, nullptr);
        gfx::null::ClearCalls();
    }
    // Each entry is one device call recorded as text, like "SetRenderState(22,1)".
    const std::vector<std::string>& Calls() { return gfx::null::Calls(); }
};

TEST_F(SceneTest, InitialValuesAreDirect3DsDefaultsWithAlphaTesting)
{
    // Alpha testing is on, with a reference of 1 and greater-or-equal.
    EXPECT_EQ(g_scene->GetRenderState(D3DRS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(g_scene->GetRenderState(D3DRS_ALPHAREF), 1u);
    EXPECT_EQ(g_scene->GetRenderState(D3DRS_ALPHAFUNC), DWORD(D3DCMP_GREATEREQUAL));
    EXPECT_EQ(g_scene->GetRenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
    EXPECT_EQ(g_scene->GetRenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
    EXPECT_EQ(g_scene->m_Tables.stageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(g_scene->m_Tables.stageStates[2][D3DTSS_ALPHAOP], DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(g_scene->m_Tables.stageStates[3][D3DTSS_TEXCOORDINDEX], 3u);
    // Detail 0: linear filtering on samplers 0 and 1.
    EXPECT_EQ(g_scene->m_Tables.samplerStates[1][D3DSAMP_MINFILTER], DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(g_scene->m_Tables.samplerStates[2][D3DSAMP_MINFILTER], DWORD(D3DTEXF_POINT));
}

TEST_F(SceneTest, RedundantSetsMakeNoDeviceCall)
{
    // Each value equals what the cache holds, so the cache makes no device call; note that
    // SetRenderState takes the value before the state.
    g_scene->SetRenderState(D3DCULL_CCW, D3DRS_CULLMODE);
    g_scene->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    g_scene->SetSamplerState(D3DSAMP_ADDRESSU, 0, D3DTADDRESS_WRAP);
    g_scene->SetTexture(nullptr, 2);
    EXPECT_TRUE(Calls().empty());
    g_scene->SetRenderState(D3DCULL_NONE, D3DRS_CULLMODE);
    g_scene->SetRenderState(D3DCULL_NONE, D3DRS_CULLMODE);
    // The second identical set is filtered out: only one write of cull mode (22) to none (1).
    EXPECT_EQ(Calls(), std::vector<std::string>{"SetRenderState(22,1)"});
}

TEST_F(SceneTest, EndWorkSpaceRestoresExactlyWhatChanged)
{
    g_scene->StartWorkSpace();
    g_scene->SetRenderState(D3DCULL_NONE, D3DRS_CULLMODE);
    g_scene->SetRenderState(0, D3DRS_ZWRITEENABLE);
    gfx::null::ClearCalls();
    g_scene->EndWorkSpace(0);
    // Z write (14) goes back to 1 and cull mode (22) to counter-clockwise (3), in that order.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetRenderState(14,1)", "SetRenderState(22,3)"}));
    EXPECT_EQ(g_scene->m_Open, 0);

    // Changed and changed back inside the group: nothing to restore.
    g_scene->StartWorkSpace();
    // Ends on the snapshot's value of 1, so the group has nothing to restore.
    g_scene->SetRenderState(5, D3DRS_ALPHAREF);
    g_scene->SetRenderState(1, D3DRS_ALPHAREF);
    gfx::null::ClearCalls();
    g_scene->EndWorkSpace(0);
    EXPECT_TRUE(Calls().empty());
}

// A group puts back only what changed while it was open, each state to its
// value when the group opened, however often the group changed it; a reset
// of the device inside the group counts as changing every state.
TEST_F(SceneTest, EndWorkSpacePutsBackTheValuesFromWhenTheGroupOpened)
{
    g_scene->SetRenderState(D3DCULL_NONE, D3DRS_CULLMODE); // before the group: stays
    g_scene->StartWorkSpace();
    g_scene->SetRenderState(D3DCULL_CW, D3DRS_CULLMODE);
    g_scene->SetRenderState(D3DCULL_CCW, D3DRS_CULLMODE);
    g_scene->EndWorkSpace(0);
    // An empty group writes nothing and leaves the earlier cull mode in place.
    g_scene->StartWorkSpace();
    g_scene->EndWorkSpace(0);
    EXPECT_EQ(g_scene->GetRenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));

    g_scene->StartWorkSpace();
    g_scene->SetRenderState(TRUE, D3DRS_FOGENABLE);
    g_scene->ResetCache();
    g_scene->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    gfx::null::ClearCalls();
    g_scene->EndWorkSpace(0);
    // After the reset, fog is back at false, matching the snapshot, so it is not written. Cull
    // mode came back as counter-clockwise and is returned to none (22,1). Stage 1's colour op is
    // returned from add to 1.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetTextureStageState(1,1,1)", "SetRenderState(22,1)"}));
    EXPECT_EQ(g_scene->GetRenderState(D3DRS_FOGENABLE), DWORD(FALSE));
    EXPECT_EQ(g_scene->GetRenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
}

TEST_F(SceneTest, RestoreOrderIsTexturesSamplersStagesThenRenderStates)
{
    IDirect3DTexture9* texture = nullptr;
    // A managed 1 x 1 texture gives the cache a real pointer to bind; it is released at the end.
    ASSERT_EQ(g_device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    g_scene->StartWorkSpace();
    g_scene->SetRenderState(TRUE, D3DRS_FOGENABLE);
    g_scene->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    g_scene->SetSamplerState(D3DSAMP_ADDRESSV, 3, D3DTADDRESS_CLAMP);
    g_scene->SetTexture(texture, 1);
    gfx::null::ClearCalls();
    g_scene->EndWorkSpace(0);
    // Texture 1 is unbound, then sampler 3's V addressing returns to wrap, then stage 1's colour
    // op, then fog (28) to 0.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetTexture(1,null)", "SetSamplerState(3,2,1)",
                                                 "SetTextureStageState(1,1,1)", "SetRenderState(28,0)"}));
    texture->Release();
}

TEST_F(SceneTest, KeepTexturesLeavesTheGroupsTextureBound)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(g_device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    g_scene->StartWorkSpace();
    g_scene->SetTexture(texture, 0);
    g_scene->SetRenderState(TRUE, D3DRS_ALPHABLENDENABLE);
    gfx::null::ClearCalls();
    // With 1 the group's texture stays bound, and the cache keeps it; only alpha blending (27) is
    // restored.
    g_scene->EndWorkSpace(1);
    EXPECT_EQ(Calls(), std::vector<std::string>{"SetRenderState(27,0)"});
    EXPECT_EQ(g_scene->m_Tables.textures[0], texture);
    // Unbinds the texture before Release, so the cache holds no pointer to the released texture.
    g_scene->SetTexture(nullptr, 0);
    texture->Release();
}

TEST_F(SceneTest, NestedStartIsFatalInDebugAndAnImplicitCloseOtherwise)
{
    // Without debug, a second start closes the open group before it takes its snapshot.
    g_windowsData->m_Settings.Debug = 0;
    g_scene->StartWorkSpace();
    g_scene->SetRenderState(D3DCULL_NONE, D3DRS_CULLMODE);
    gfx::null::ClearCalls();
    g_scene->StartWorkSpace();
    // The first group's change is undone before the second snapshot.
    EXPECT_EQ(Calls(), std::vector<std::string>{"SetRenderState(22,3)"});
    EXPECT_EQ(g_scene->m_Open, 1);
    g_scene->EndWorkSpace(0);

    g_windowsData->m_Settings.Debug = 1;
    g_scene->StartWorkSpace();
    // In debug it logs through the echo captured by the fixture and throws CDException.
    EXPECT_THROW(g_scene->StartWorkSpace(), CDException);
    EXPECT_TRUE(enginetest::Logged("ERROR: Scene StartWorkSpace Called without closing last WorkSpace."));
    g_windowsData->m_Settings.Debug = 0;
    // Closes the group left open by the first start.
    g_scene->EndWorkSpace(0);
}

TEST_F(SceneTest, ResetWritesEveryDefinedStateAndLeavesAlphaFuncGreaterEqual)
{
    g_scene->SetRenderState(D3DCMP_ALWAYS, D3DRS_ALPHAFUNC);
    gfx::null::ClearCalls();
    // 1 means the device was lost, which writes nothing; 0 means the reset, which writes every
    // state again.
    g_scene->OnLostReset(1);
    EXPECT_TRUE(Calls().empty());
    g_scene->OnLostReset(0);
    EXPECT_EQ(g_scene->GetRenderState(D3DRS_ALPHAFUNC), DWORD(D3DCMP_GREATEREQUAL));
    // 103 defined render states, per stage a texture, 18 stage states and 13 sampler states,
    // then ALPHAFUNC through the cache and the filters of samplers 0 and 1.
    EXPECT_EQ(gfx::null::CountCalls("SetRenderState("), 103u + 1u);
    // One texture per stage, for four stages.
    EXPECT_EQ(gfx::null::CountCalls("SetTexture("), 4u);
    EXPECT_EQ(gfx::null::CountCalls("SetTextureStageState("), 4u * 18u);
    // The write of alpha func (25,7) follows the write of state 209 in the record.
    EXPECT_EQ(gfx::null::FindCall("SetRenderState(25,7)") > gfx::null::FindCall("SetRenderState(209,1)"), true);
}

TEST_F(SceneTest, AnisotropicDetailUsesTheCapsAndTheSetting)
{
    // Detail -1 with FSAF 8 fills the tables with anisotropic filtering at a maximum of 8;
    // ResetCache rebuilds them from these settings.
    g_windowsData->m_Settings.Detail = -1;
    g_windowsData->m_Settings.FSAF = 8;
    g_scene->ResetCache();
    EXPECT_EQ(g_scene->m_Tables.samplerStates[0][D3DSAMP_MAGFILTER], DWORD(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(g_scene->m_Tables.samplerStates[3][D3DSAMP_MAXANISOTROPY], 8u);
    g_windowsData->m_Settings.Detail = 4;
    g_scene->ResetCache();
    // With Detail 4, the maximum anisotropy falls to 2.
    EXPECT_EQ(g_scene->m_Tables.samplerStates[2][D3DSAMP_MAXANISOTROPY], 2u);
}
} // namespace
