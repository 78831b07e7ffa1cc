// A demo racer drawn whole the race's way on the gl back-end, with the
// textures its database names: its paint and chrome carry a reflection
// texture, which brightens them without turning their colour; and at high
// detail, near the camera, the island's shading picture darkens it in a
// second pass unless the racer's fade has reached its end. With
// QV7_SAVE_PICTURES set to a folder the pictures are kept there.
#include "engine/QV7_Camera.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_TextureList.h"
#include "platform/io/BinaryReader.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/RacerDrawState.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/shell/TestLog.h"
#include "tests/world/WorldTestSupport.h"
#include "tools/demo/DemoBuggies.h"
#include "tools/demo/DemoBuggyMeshes.h"
#include "world/QV7_Landscape.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kModel = 2; // painted green
constexpr uint32_t kSky = 0xFF203040;

class BuggyReflectionAndShadingGlTest : public enginetest::EngineFixture
{
  protected:
    BuggyReflectionAndShadingGlTest()
    {
        width = 256;
        height = 256;
    }
    void SetUp() override
    {
        EngineFixture::SetUp();
        windows->m_Settings.Detail = 1;
        Start();
        ASSERT_TRUE(WriteWorldTextureContainer(dir.Path() + "Textures2.qvx", DemoBuggyTextures()));
        const std::vector<int32_t> ids = DemoBuggyTextureIds();
        textures.LoadBuggyTextures(dir.Path() + "Textures2.qvx", ids.data(), int(ids.size()));
        BinaryReader file(BuildBuggyDatabase(MakeDemoBuggyDatabase()).Bytes());
        system.Read(file, &textures, g_device);
        g_buggyMeshSystem = &system;
        mesh = system.models[kModel]->mesh;
        ASSERT_NE(mesh, nullptr);
        worldtest::PlaceCamera(D3DXVECTOR3(-150, 110, -170), D3DXVECTOR3(0, 20, 0));
        g_camera->UpdateProjection();
        g_camera->UpdateFrustum();
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Ambient = {0.4f, 0.4f, 0.4f, 1};
        light.Direction = D3DXVECTOR3(0.5f, -0.8f, 0.3f);
        g_device->SetLight(0, &light);
        g_device->LightEnable(0, TRUE);
        g_device->SetRenderState(D3DRS_AMBIENT, 0xFF606060);
        racer.position = D3DXVECTOR3(0, 0, 0);
    }
    void TearDown() override
    {
        g_landscape->m_ShadowTexture = nullptr;
        g_landscape->m_Created = 0;
        if (shading)
            shading->Release();
        g_buggyMeshSystem = nullptr;
        system.Clear();
        textures.FreeAll();
        EngineFixture::TearDown();
    }
    gfx::PresentedFrame Racer(const std::string& name)
    {
        g_device->BeginScene();
        g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSky, 1.0f, 0);
        g_device->SetTransform(D3DTS_VIEW, &g_camera->m_View);
        g_device->SetTransform(D3DTS_PROJECTION, &g_camera->m_Projection);
        system.models[kModel]->RenderPhysics(&racer, mesh->m_World, 0, 0, 0, 0.0f, 0);
        gfx::PresentedFrame frame = gltest::PresentOpaqueScene(g_device);
        gltest::SavePicture(frame, name);
        return frame;
    }
    // An island whose shading picture is a dark grey, opaque.
    void IslandShading(D3DCOLOR colour)
    {
        ASSERT_EQ(g_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &shading, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(shading->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 0; x < 4; ++x)
                static_cast<D3DCOLOR*>(locked.pBits)[y * UINT(locked.Pitch) / 4 + x] = colour;
        shading->UnlockRect(0);
        g_landscape->m_ShadowTexture = shading;
        D3DXMatrixIdentity(&g_landscape->m_TextureMatrix0);
        g_landscape->m_Created = 1;
    }

    TempDir dir;
    QV7_TextureList textures;
    QV7_BuggyMeshSystem system;
    BuggyMesh* mesh = nullptr;
    RacerDrawState racer;
    IDirect3DTexture9* shading = nullptr;
};

TEST_F(BuggyReflectionAndShadingGlTest, ThePaintAndTheChromeReflectWithoutChangingColour)
{
    uint32_t reflecting = 0;
    for (uint32_t i = 0; i < mesh->m_SubsetCount; ++i)
        reflecting += mesh->Texture2(i) != nullptr;
    ASSERT_GE(reflecting, 3u) << "the chassis, the wing and the engine block";
    const gfx::PresentedFrame shiny = Racer("racer_reflecting");
    for (TextureRecord*& reflection : mesh->m_Textures2)
        reflection = nullptr;
    const gfx::PresentedFrame plain = Racer("racer_unreflecting");
    int covered = 0, brighter = 0, darker = 0, green = 0;
    for (size_t i = 0; i < shiny.pixels.size(); ++i)
    {
        const uint32_t s = shiny.pixels[i], p = plain.pixels[i];
        if (s == kSky)
            continue;
        ++covered;
        const int gain = worldtest::Brightness(s) - worldtest::Brightness(p);
        brighter += gain > 30;
        darker += gain < -30;
        using worldtest::Channel;
        green += Channel(s, 8) > Channel(s, 16) + 40 && Channel(s, 8) > Channel(s, 0) + 40;
    }
    EXPECT_GT(covered, width * height / 10);
    EXPECT_GT(brighter, covered / 4) << "the reflection adds to the paint";
    EXPECT_LT(darker, covered / 50);
    EXPECT_GT(green, covered / 4) << "and the paint stays green";
}

// The shading pass multiplies the racer by the island's shading picture, here
// a dark grey: at Detail 4 near the camera a racer with no fade is drawn
// about a quarter as bright; a racer whose fade has reached its end (a
// reference of 255) and any racer at low detail keep one plain pass.
TEST_F(BuggyReflectionAndShadingGlTest, TheIslandsShadingDarkensANearRacerAtHighDetail)
{
    IslandShading(0xFF404040);
    const gfx::PresentedFrame lowDetail = Racer("racer_low_detail");
    windows->m_Settings.Detail = 4;
    racer.contactLevel = 4;
    const gfx::PresentedFrame faded = Racer("racer_shading_faded");
    racer.contactLevel = 0;
    const gfx::PresentedFrame shaded = Racer("racer_shaded");
    long plainLight = 0, shadedLight = 0, fadedLight = 0;
    for (size_t i = 0; i < shaded.pixels.size(); ++i)
    {
        if (lowDetail.pixels[i] == kSky)
            continue;
        plainLight += worldtest::Brightness(lowDetail.pixels[i]);
        shadedLight += worldtest::Brightness(shaded.pixels[i]);
        fadedLight += worldtest::Brightness(faded.pixels[i]);
    }
    ASSERT_GT(plainLight, 0);
    EXPECT_NEAR(double(fadedLight) / double(plainLight), 1.0, 0.05);
    EXPECT_NEAR(double(shadedLight) / double(plainLight), 0.25, 0.1);
}
} // namespace
