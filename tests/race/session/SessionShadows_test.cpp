// A race's sun shadows as the game wires them, on the null device: a
// championship race over demo island 1 loaded the game's way at the detail
// that turns shadows on draws, in one frame, the shadow-receiving pass of
// the island and of its scenery from the session's own shadow map, lit along
// the island's sun; at a lower detail no such pass is drawn.
#include "engine/QV7_ShadowMap.h"
#include "platform/gfx/null/NullGfx.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "shell/QV7_Globals.h"
#include "tests/tools/DemoDataFolder.h"
#include "tests/world/LandscapeTestSupport.h"
#include "tools/demo/DemoData.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <filesystem>
#include <memory>

namespace
{
class SessionShadowsTest : public landscapetest::LandscapeFixture
{
  protected:
    static void SetUpTestSuite()
    {
        data = demotest::WriteDemoDataFolder("shadows");
        ASSERT_FALSE(data.empty());
    }
    static void TearDownTestSuite() { demotest::RemoveFolder(data); }
    void SetUp() override
    {
        LandscapeFixture::SetUp();
        savedData = g_dataDir;
        g_dataDir = data;
        profiles = std::make_unique<QV7_Profiles>();
        profiles->currentProfile = profiles->AddProfile();
    }
    void TearDown() override
    {
        QV7_MapSystem::EndSession(g_mapSystem);
        profiles.reset();
        g_dataDir = savedData;
        LandscapeFixture::TearDown();
    }
    // A race at this detail, one frame drawn as the game draws it; the
    // receiving passes (technique RenderScene) it drew.
    size_t ReceivingPassesAtDetail(int detail)
    {
        windows->m_Settings.Detail = detail;
        session = QV7_MapSystem::Load(0, 1, 2, nullptr, RACE_MODE_CHAMPIONSHIP, 0);
        if (!session)
            return 0;
        gfx::null::ClearCalls();
        g_device->BeginScene();
        QV7_MapSystem::RenderFrameNoHud(*session);
        g_device->EndScene();
        return gfx::null::CountCalls("Effect.SetTechnique(RenderScene)");
    }

    static std::string data;
    std::string savedData;
    std::unique_ptr<QV7_Profiles> profiles;
    QV7_MapSystem* session = nullptr;
};
std::string SessionShadowsTest::data;

TEST_F(SessionShadowsTest, TheIslandAndItsSceneryReceiveTheSessionsShadows)
{
    const size_t passes = ReceivingPassesAtDetail(4);
    ASSERT_NE(session, nullptr);
    ASSERT_NE(session->shadowMap, nullptr);
    ASSERT_EQ(session->shadowMap->m_Enabled, 1);
    ASSERT_NE(session->staticObjects, nullptr);
    // One receiving pass of the island, one of its scenery.
    EXPECT_EQ(passes, 2u);
    // The light looks along the island's sun.
    D3DXVECTOR3 sun;
    ASSERT_TRUE(g_landscape->SunDirection(&sun));
    D3DXVec3Normalize(&sun, &sun);
    const D3DXMATRIX& light = session->shadowMap->m_LightView;
    const D3DXVECTOR3 looking(light._13, light._23, light._33);
    EXPECT_GT(D3DXVec3Dot(&looking, &sun), 0.999f);
}

TEST_F(SessionShadowsTest, WithoutShadowsNothingReceivesThem)
{
    EXPECT_EQ(ReceivingPassesAtDetail(2), 0u);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->shadowMap->m_Enabled, 0);
}
} // namespace
