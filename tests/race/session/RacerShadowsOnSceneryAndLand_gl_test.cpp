// A racer's sun shadow in a race on demo island 1 as the game draws it (the
// gl back-end, Detail 4, the race frame itself, seen by the debug console's
// free camera): over a hut it darkens the hut's roof, and on open ground the
// land under it. The receivers draw their shadow pass only where a caster of
// the frame's shadow pass may reach; drawn everywhere instead, the picture
// is the same. With QV7_SAVE_PICTURES set to a folder, the pictures are kept.
#include "engine/QV7_Camera.h"
#include "engine/QV7_DebugConsole.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_ShadowMap.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/session/QV7_DebugCommands.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/world/WorldTestSupport.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
using Console = QV7_DebugConsole;

class RacerShadowsGlTest : public racetest::DemoRaceFixture
{
  protected:
    RacerShadowsGlTest()
    {
        width = 480;
        height = 360;
        detail = 4;
    }
    void SetUp() override
    {
        DemoRaceFixture::SetUp();
        ASSERT_NE(g_debugConsole, nullptr);
        QV7_DebugCommands::Install(*g_debugConsole);
        session = Load(1, RACE_MODE_TIME_TRIAL, 0);
        ASSERT_NE(session, nullptr);
        ASSERT_NE(session->shadowMap, nullptr);
        ASSERT_EQ(session->shadowMap->m_Enabled, 1);
        race = std::make_unique<RaceLoop>(*session);
        QV7_DebugCommands::Run(Console::CMD_VIEWER_OPEN, "viewer open");
        driver = PlayerControllerOf(*session->playerRacer);
        ASSERT_EQ(driver->cameraMode, CAMERA_MODE_FREE);
        ASSERT_TRUE(g_landscape->SunDirection(&sun));
        D3DXVec3Normalize(&sun, &sun);
    }
    void TearDown() override
    {
        race.reset();
        DemoRaceFixture::TearDown();
    }

    // The player's racer hung where the middle of its shadow falls on the
    // point, height above it, and the free camera at eye looking at the point.
    void Stage(const D3DXVECTOR3& point, float height, const D3DXVECTOR3& eye)
    {
        hung = point - sun * (height / -sun.y);
        const D3DXVECTOR3 look = point - eye;
        driver->cameraEye = eye;
        driver->cameraTarget =
            D3DXVECTOR3(std::atan2(look.x, look.z), -std::asin(look.y / D3DXVec3Length(&look)), 0);
    }
    // One race frame's picture, the racer put back where Stage hung it.
    gfx::PresentedFrame RaceFrame()
    {
        session->playerRacer->PlaceAt(hung.x, hung.y, hung.z, 0.0f);
        g_frameManager->m_LastFrameMs = 20.0f;
        EXPECT_EQ(race->Frame(), RaceLoop::CONTINUE);
        gfx::PresentedFrame frame;
        EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, frame));
        gltest::MakeOpaque(frame);
        return frame;
    }
    // The receivers alone (the scenery, then the land, as the race orders
    // them) with the shadow map the last race frame drew.
    gfx::PresentedFrame Receivers()
    {
        g_device->BeginScene();
        g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        session->staticObjects->Render(0, session->shadowMap.get());
        g_landscape->Render(0, session->shadowMap.get());
        return gltest::PresentOpaqueScene(g_device);
    }

    // What Stage set up, seen: the race frame with and without shadows and
    // without the scenery, and the receivers' pictures with the skip and
    // with every receiver drawn.
    struct Seen
    {
        gfx::PresentedFrame shadowed, plain, bare, receivers, everyReceiver;
    };
    Seen Look(const std::string& name)
    {
        Seen seen;
        QV7_ShadowMap& shadow = *session->shadowMap;
        shadow.m_Enabled = 0;
        seen.plain = RaceFrame();
        session->staticObjects->m_RenderOff = 1;
        seen.bare = RaceFrame();
        session->staticObjects->m_RenderOff = 0;
        shadow.m_Enabled = 1;
        seen.shadowed = RaceFrame();
        seen.receivers = Receivers();
        shadow.m_CastersKnown = false; // every receiver may be shadowed
        seen.everyReceiver = Receivers();
        gltest::SavePicture(seen.shadowed, name);
        gltest::SavePicture(seen.plain, name + "_unshadowed");
        return seen;
    }
    // Pixels the shadow darkens, on the scenery or off it.
    static int Darkened(const Seen& seen, bool onScenery)
    {
        int darkened = 0;
        for (size_t i = 0; i < seen.plain.pixels.size(); ++i)
        {
            const bool scenery = worldtest::Distance(seen.plain.pixels[i], seen.bare.pixels[i]) > 0;
            darkened += scenery == onScenery && worldtest::Brightness(seen.shadowed.pixels[i]) * 10 <
                                                    worldtest::Brightness(seen.plain.pixels[i]) * 8;
        }
        return darkened;
    }
    static int Differing(const gfx::PresentedFrame& a, const gfx::PresentedFrame& b)
    {
        int differing = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            differing += worldtest::Distance(a.pixels[i], b.pixels[i]) > 0;
        return differing;
    }

    QV7_MapSystem* session = nullptr;
    std::unique_ptr<RaceLoop> race;
    QV7_PlayerController* driver = nullptr;
    D3DXVECTOR3 sun{0.0f, -1.0f, 0.0f};
    D3DXVECTOR3 hung{0.0f, 0.0f, 0.0f};
};

TEST_F(RacerShadowsGlTest, ARacersShadowDarkensTheHutUnderItAndTheLand)
{
    const StaticObjectInstance* hut = nullptr;
    for (const auto& instance : session->staticObjects->m_Instances)
        if (!hut && instance->type->name == "hut")
            hut = instance.get();
    ASSERT_NE(hut, nullptr);
    // Half way up the demo hut's roof, which stands on walls 220 high and rises 220 more.
    D3DXVECTOR3 roof;
    const D3DXVECTOR3 roofMiddle(0.0f, 330.0f, 0.0f);
    D3DXVec3TransformCoord(&roof, &roofMiddle, &hut->world);
    D3DXVECTOR3 across(-sun.z, 0.0f, sun.x);
    D3DXVec3Normalize(&across, &across);
    Stage(roof, 300.0f,
          roof + across * 400.0f + D3DXVECTOR3(-sun.x, 0.0f, -sun.z) * 700.0f +
              D3DXVECTOR3(0.0f, 700.0f, 0.0f));
    const Seen onHut = Look("racer_shadow_on_hut");
    EXPECT_GT(Darkened(onHut, true), 1000);
    EXPECT_EQ(Differing(onHut.receivers, onHut.everyReceiver), 0);

    // Open ground on the sun's side of the hut.
    D3DXVECTOR3 ground = roof - D3DXVECTOR3(sun.x, 0.0f, sun.z) * 1500.0f;
    ground.y = g_landscape->GetHeight(ground.x, ground.z);
    Stage(ground, 150.0f, ground + across * 700.0f + D3DXVECTOR3(0.0f, 600.0f, 0.0f));
    const Seen onLand = Look("racer_shadow_on_land");
    EXPECT_GT(Darkened(onLand, false), 1000);
    EXPECT_EQ(Differing(onLand.receivers, onLand.everyReceiver), 0);
}
} // namespace
