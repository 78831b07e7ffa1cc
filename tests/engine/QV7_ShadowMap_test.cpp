// The shadow map on the null device: the Detail, force_Shadow and caps gates
// with their log lines, the effect failure, the light placement and the
// shadow pass bracket, device reset, and switching off after a fault.
#include "EngineTestSupport.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_Shaders.h"
#include "engine/QV7_ShadowMap.h"
#include "engine/effects/QV7_EffectSources.h"
#include "platform/gfx/DeviceBase.h"

#include <cmath>

namespace
{
// The sun at the zenith: its light comes straight down.
const D3DXVECTOR3 kStraightDown(0.0f, -1.0f, 0.0f);

// Detail 4 is the default here, so a plain Create switches shadows on. Tests that need them off
// lower Detail or refuse formats.
class ShadowMapTest : public enginetest::EngineFixture
{
  protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        windows->m_Settings.Debug = 1; // log lines are written in debug mode only
        windows->m_Settings.Detail = 4;
        Start();
    }
    // Counts the default-pool resources the device still holds. Tests use it to check that the
    // colour and depth textures are made and given back as a pair.
    static int LivePool() { return static_cast<gfx::DeviceBase*>(g_device)->LiveDefaultPool(); }
    // Counts registry entries whose name equals the given one exactly. Used to show the shadow
    // effect is registered once or not at all.
    static int EffectsNamed(const char* name)
    {
        return int(std::count_if(g_shaders->m_Entries.begin(), g_shaders->m_Entries.end(),
                                 [&](const ShaderEntry* entry)
                                 { return entry->m_Name == std::string(name); }));
    }
    // Matches every line containing "Shadow Map", which includes the "Shadow Maps" failure lines.
    size_t ShadowLogLines() const
    {
        return size_t(std::count_if(enginetest::Log().begin(), enginetest::Log().end(),
                                    [](const std::string& line)
                                    { return line.find("Shadow Map") != std::string::npos; }));
    }
};

TEST_F(ShadowMapTest, DetailAndForceGates)
{
    struct Case
    {
        int detail, force;
        int enabled;
    };
    // Each case is Detail, force_Shadow, expected m_Enabled. Without a force, Detail 3 and 0 are
    // off and 4 and 5 are on. Force 1 turns shadows on at Detail 3 and 1; force 2 turns them off
    // even at Detail 3.
    const Case cases[] = {{3, 0, 0}, {0, 0, 0}, {4, 0, 1}, {5, 0, 1}, {3, 1, 1}, {1, 1, 1}, {3, 2, 0}};
    for (const Case& c : cases)
    {
        windows->m_Settings.Detail = c.detail;
        windows->m_Settings.force_Shadow = c.force;
        enginetest::Log().clear();
        QV7_ShadowMap shadow;
        shadow.Create();
        EXPECT_EQ(shadow.m_Enabled, c.enabled) << c.detail << "/" << c.force;
        // The colour texture exists exactly when shadows are on.
        EXPECT_EQ(shadow.m_Texture != nullptr, c.enabled == 1);
        if (!c.enabled)
        {
            EXPECT_EQ(ShadowLogLines(), 0u) << "the settings gate is silent";
        }
        if (c.enabled)
        {
            // m_TextureSurf is a texture too, so both are described through level 0.
            D3DSURFACE_DESC colour{}, depth{};
            shadow.m_Texture->GetLevelDesc(0, &colour);
            shadow.m_TextureSurf->GetLevelDesc(0, &depth);
            EXPECT_EQ(colour.Format, D3DFMT_R32F);
            EXPECT_EQ(colour.Width, 2048u);
            EXPECT_EQ(colour.Usage, DWORD(D3DUSAGE_RENDERTARGET));
            EXPECT_EQ(depth.Format, D3DFMT_D24S8);
            EXPECT_EQ(depth.Usage, DWORD(D3DUSAGE_DEPTHSTENCIL));
            EXPECT_NE(shadow.m_RenderShadow, nullptr);
            EXPECT_NE(shadow.m_RenderScene, nullptr);
        }
        // Destroy unloads the "ShadowMap" effect. Without that, the next case's Create would be
        // refused as a duplicate name.
        shadow.Destroy();
        EXPECT_EQ(g_shaders->FindByName("ShadowMap"), nullptr);
    }
}

TEST_F(ShadowMapTest, HardwareAndEffectFailuresSwitchOffWithTheirLines)
{
    struct Case
    {
        std::vector<D3DFORMAT> refused;
        const char* line;
    };
    // Refusing the depth format fails the hardware check and logs an INFO line. Refusing the
    // colour format passes the check but fails the texture creation, which logs an ERROR line.
    const Case cases[] = {
        {{D3DFMT_D24S8}, "INFO: Shadow Maps not supported on current hardware."},
        {{D3DFMT_R32F},
         "ERROR: Shadow Maps not supported on current hardware.; CreateTexture for m_Texture Failed"},
    };
    for (const Case& c : cases)
    {
        // The null device refuses to make resources in the listed formats.
        gfx::null::Settings().refusedFormats = c.refused;
        QV7_ShadowMap shadow;
        shadow.Create();
        EXPECT_EQ(shadow.m_Enabled, 0);
        EXPECT_EQ(shadow.m_Texture, nullptr);
        EXPECT_TRUE(enginetest::Logged(c.line)) << c.line;
    }
    // Cleared so the refusal does not reach the effect case below or later tests.
    gfx::null::Settings().refusedFormats.clear();

    // The registry refuses a second "ShadowMap": the effect cannot be made.
    const std::string* bytes = FindEffectSource("ShadowMap");
    ASSERT_NE(bytes, nullptr);
    // Registering the name first makes the shadow map's own registration throw. Create catches
    // this, logs it and leaves shadows off.
    ShaderEntry* taken = g_shaders->Create("ShadowMap", bytes->data(), unsigned(bytes->size()));
    QV7_ShadowMap shadow;
    shadow.Create();
    EXPECT_EQ(shadow.m_Enabled, 0);
    EXPECT_TRUE(enginetest::Logged(
        "ERROR: Shadow Maps Shader not supported on current hardware; Create shader failed"));
    // With shadows off, the pass does not begin and returns 0.
    EXPECT_EQ(shadow.BeginShadowPass(kStraightDown), 0);
    // The test unloads the entry it registered itself; the failed shadow map never owned it.
    g_shaders->Unload(taken);
}

TEST_F(ShadowMapTest, ShadowPassPlacesTheLightAndRestoresTheCamera)
{
    QV7_ShadowMap shadow;
    shadow.Create();
    ASSERT_EQ(shadow.m_Enabled, 1);
    // Eye at (100, 50, -20), looking along +x.
    g_camera->SetEye(100.0f, 50.0f, -20.0f);
    g_camera->SetTarget(200.0f, 50.0f, -20.0f);
    // Copied so that EndShadowPass can be checked to restore them bit for bit.
    const D3DXMATRIX view = g_camera->m_View, projection = g_camera->m_Projection;
    IDirect3DSurface9* target = nullptr;
    // GetRenderTarget adds a reference, which is released once the comparison after the pass is
    // done.
    g_device->GetRenderTarget(0, &target);
    gfx::null::ClearCalls();

    ASSERT_EQ(shadow.BeginShadowPass(kStraightDown), 1);
    // Sun straight down: the light is 7000 units above the eye, looking down.
    EXPECT_FLOAT_EQ(shadow.m_LightEye.x, 100.0f);
    // 50 + 7000 = 7050: the light sits 7000 units up-light of the eye.
    EXPECT_FLOAT_EQ(shadow.m_LightEye.y, 7050.0f);
    EXPECT_FLOAT_EQ(shadow.m_LightEye.z, -20.0f);
    D3DXVECTOR3 below(100.0f, 0.0f, -20.0f), inLight;
    D3DXVec3TransformCoord(&inLight, &below, &shadow.m_LightView);
    EXPECT_NEAR(inLight.x, 0.0f, 1e-2);
    EXPECT_NEAR(inLight.y, 0.0f, 1e-2);
    // The ground point under the eye maps to the centre of the light's view, 7050 units in front
    // of it, so the light looks straight down at the eye.
    EXPECT_NEAR(inLight.z, 7050.0f, 1e-1);
    // During the pass, the camera's view is the light's view.
    EXPECT_EQ(std::memcmp(&g_camera->m_View, &shadow.m_LightView, sizeof view), 0);
    // A perspective matrix holds cot(fovY / 2) at _22. 1 / tan(pi / 8) means a field of view of pi
    // / 4, and _11 equal to _22 means an aspect ratio of 1 for the square map.
    EXPECT_NEAR(shadow.m_LightProjection._22, 1.0 / std::tan(3.14159265 / 8.0), 1e-5);
    EXPECT_NEAR(shadow.m_LightProjection._11, shadow.m_LightProjection._22, 1e-6);
    // Blue only: the red channel of the float target is cleared to 0.
    EXPECT_GE(gfx::null::FindCall("Clear(0,3,0x000000ff,1,0)"), 0);
    IDirect3DSurface9* depth = nullptr;
    // The pass also swaps in its own 2048-wide D24S8 depth surface.
    ASSERT_EQ(g_device->GetDepthStencilSurface(&depth), D3D_OK);
    D3DSURFACE_DESC depthDescription{};
    depth->GetDesc(&depthDescription);
    EXPECT_EQ(depthDescription.Format, D3DFMT_D24S8);
    EXPECT_EQ(depthDescription.Width, 2048u);
    depth->Release();
    IDirect3DSurface9* during = nullptr;
    g_device->GetRenderTarget(0, &during);
    D3DSURFACE_DESC description{};
    during->GetDesc(&description);
    EXPECT_EQ(description.Format, D3DFMT_R32F);
    during->Release();

    shadow.EndShadowPass();
    // EndShadowPass restores the camera's view and projection, the saved render target and the
    // device's view transform.
    EXPECT_EQ(std::memcmp(&g_camera->m_View, &view, sizeof view), 0);
    EXPECT_EQ(std::memcmp(&g_camera->m_Projection, &projection, sizeof projection), 0);
    IDirect3DSurface9* after = nullptr;
    g_device->GetRenderTarget(0, &after);
    EXPECT_EQ(after, target);
    after->Release();
    target->Release();
    D3DMATRIX sent{};
    g_device->GetTransform(D3DTS_VIEW, &sent);
    EXPECT_EQ(std::memcmp(&sent, &view, sizeof sent), 0);

    // A slanted sun: the light sits up-light of the eye along the normalised direction.
    ASSERT_EQ(shadow.BeginShadowPass(D3DXVECTOR3(3.0f, -4.0f, 0.0f)), 1);
    // (3, -4, 0) normalised is (0.6, -0.8, 0), and the eye moves 7000 units against it: x = 100 -
    // 4200 = -4100, y = 50 + 5600 = 5650.
    EXPECT_NEAR(shadow.m_LightEye.x, 100.0f - 7000.0f * 0.6f, 1e-2);
    EXPECT_NEAR(shadow.m_LightEye.y, 50.0f + 7000.0f * 0.8f, 1e-2);
    shadow.EndShadowPass();
}

TEST_F(ShadowMapTest, CreatingAgainReleasesWhatTheFirstCreationMade)
{
    const int baseline = LivePool();
    QV7_ShadowMap shadow;
    shadow.Create();
    ASSERT_EQ(shadow.m_Enabled, 1);
    const int afterFirst = LivePool();
    // One creation adds two default-pool resources: the colour texture and the depth texture.
    EXPECT_EQ(afterFirst, baseline + 2);

    enginetest::Log().clear();
    // A second Create releases the first creation's textures and effect before making new ones. So
    // the pool count and the single registry entry stay as they were, and no failure line is
    // logged.
    shadow.Create();
    EXPECT_EQ(shadow.m_Enabled, 1) << "the effect registry takes the effect again";
    EXPECT_EQ(ShadowLogLines(), 0u);
    EXPECT_EQ(LivePool(), afterFirst);
    EXPECT_EQ(EffectsNamed("ShadowMap"), 1);
    ASSERT_EQ(shadow.BeginShadowPass(kStraightDown), 1);
    shadow.EndShadowPass();

    // Switched off by the settings, a new creation still gives everything back.
    windows->m_Settings.Detail = 2;
    shadow.Create();
    EXPECT_EQ(shadow.m_Enabled, 0);
    EXPECT_EQ(shadow.m_Texture, nullptr);
    EXPECT_EQ(LivePool(), baseline);
    EXPECT_EQ(EffectsNamed("ShadowMap"), 0);
}

// A receiver binds the shadow texture to the effect; a device loss still
// gives every default-pool texture back, or the device could never reset.
TEST_F(ShadowMapTest, ALossReleasesTheTextureAReceiverBound)
{
    const int baseline = LivePool();
    QV7_ShadowMap shadow;
    shadow.Create();
    ASSERT_EQ(shadow.m_Enabled, 1);
    shadow.m_Shader->m_Effect->SetTexture("g_txShadow", shadow.m_Texture);
    // Losing the device must free both textures, even while the effect holds the colour texture as
    // a parameter.
    shadow.OnLostReset(1);
    EXPECT_EQ(LivePool(), baseline);
    shadow.OnLostReset(0);
    EXPECT_EQ(LivePool(), baseline + 2);
    // The reset made a new texture, so the old binding no longer points at it.
    shadow.m_Shader->m_Effect->SetTexture("g_txShadow", shadow.m_Texture);
    shadow.Destroy();
    EXPECT_EQ(LivePool(), baseline);
}

TEST_F(ShadowMapTest, ResetRecreatesOnlyWhenOn)
{
    // on is created at Detail 4 and off at Detail 2, so only the first has textures.
    QV7_ShadowMap on;
    on.Create();
    windows->m_Settings.Detail = 2;
    QV7_ShadowMap off;
    off.Create();
    on.OnLostReset(1);
    off.OnLostReset(1);
    EXPECT_EQ(on.m_Texture, nullptr);
    gfx::null::ClearCalls();
    on.OnLostReset(0);
    off.OnLostReset(0);
    EXPECT_NE(on.m_Texture, nullptr);
    EXPECT_NE(on.m_TextureSurf, nullptr);
    EXPECT_EQ(off.m_Texture, nullptr);
    // Both 2048 x 2048 creations come from on: its colour texture and its depth texture. off
    // creates nothing on reset.
    EXPECT_EQ(gfx::null::CountCalls("CreateTexture(2048,2048"), 2u);

    // A texture that cannot be made again switches shadows off.
    on.OnLostReset(1);
    gfx::null::Settings().refusedFormats = {D3DFMT_R32F};
    // The reset path logs its own failure line, worded slightly differently from Create's, and
    // sets m_Enabled to 0.
    on.OnLostReset(0);
    EXPECT_EQ(on.m_Enabled, 0);
    EXPECT_TRUE(enginetest::Logged(
        "ERROR: Shadow Maps not supported on current hardware. CreateTexture for m_Texture Failed"));
    gfx::null::Settings().refusedFormats.clear();
}

TEST_F(ShadowMapTest, AFaultSwitchesShadowsOffForGood)
{
    QV7_ShadowMap shadow;
    shadow.Create();
    ASSERT_EQ(shadow.m_Enabled, 1);
    // A texture the device will not render into makes the pass fail half way.
    IDirect3DTexture9* plain = nullptr;
    ASSERT_EQ(g_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain, nullptr),
              D3D_OK);
    // Swapped in so the pass fails after it has begun changing the device.
    std::swap(plain, shadow.m_Texture);
    IDirect3DSurface9* target = nullptr;
    g_device->GetRenderTarget(0, &target);
    EXPECT_EQ(shadow.BeginShadowPass(kStraightDown), 0);
    EXPECT_EQ(shadow.m_Enabled, 0);
    // On failure the pass gives back the saved render target, so nothing is left saved and the
    // device's target is the original one.
    EXPECT_EQ(shadow.m_SavedTarget, nullptr);
    IDirect3DSurface9* after = nullptr;
    g_device->GetRenderTarget(0, &after);
    EXPECT_EQ(after, target);
    after->Release();
    target->Release();
    // Swapped back so the shadow map releases its own texture and the test releases the one it
    // made.
    std::swap(plain, shadow.m_Texture);
    plain->Release();
    // m_Enabled stays 0 even with the real texture back.
    EXPECT_EQ(shadow.BeginShadowPass(kStraightDown), 0) << "off for the rest of the race";
}
} // namespace
