// A computer racer wrecked in a quick race on demo island 1, run as the game
// runs it on the gl back-end: its explosion, a live effect of the race, throws
// torn panels that are mesh particles, drawn by the live effects' mesh rules.
// The wreck comes from the debug console's command, the camera is the one
// that watches the computer racer. With QV7_SAVE_PICTURES set to a folder the
// pictures are kept there.
#include "effects/EffectInstance.h"
#include "effects/QV7_EffectsList.h"
#include "effects/QV7_EffectsListMap.h"
#include "engine/QV7_DebugConsole.h"
#include "engine/QV7_FrameManager.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_DebugCommands.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/race/session/RaceScenePicture.h"
#include "tests/world/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Console = QV7_DebugConsole;

class WreckDebrisInRaceGlTest : public racetest::DemoRaceFixture
{
  protected:
    WreckDebrisInRaceGlTest()
    {
        width = 480;
        height = 360;
        detail = 1;
    }
    static void Frames(RaceLoop& race, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            g_frameManager->m_LastFrameMs = 50.0f;
            ASSERT_EQ(race.Frame(), RaceLoop::CONTINUE);
        }
    }
    // The burnt metal and paint of the panels: dark greys to rust reds.
    static bool Scrap(uint32_t c)
    {
        const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
        return r < 200 && g < 140 && b < 120 && r >= g - 8 && g >= b - 12;
    }
};

TEST_F(WreckDebrisInRaceGlTest, AWrecksExplosionThrowsPanelsThatTheRaceDraws)
{
    ASSERT_NE(g_debugConsole, nullptr);
    QV7_DebugCommands::Install(*g_debugConsole);
    QV7_MapSystem* session = Load(1, RACE_MODE_QUICK_RACE, 0);
    ASSERT_NE(session, nullptr);
    EffectTemplate* explode = session->globalEffects->FindTemplateByName("Explode");
    ASSERT_NE(explode, nullptr);
    RaceLoop race(*session);
    ASSERT_NO_FATAL_FAILURE(Frames(race, 100)); // the grid released, both racers away
    EXPECT_EQ(QV7_DebugCommands::Run(Console::CMD_VIEWER_WAGON_1 + 1, "viewer wagon 2"),
              "> Camera switched to buggy 2");
    ASSERT_NO_FATAL_FAILURE(Frames(race, 20)); // the camera settles behind the computer racer
    EXPECT_EQ(QV7_DebugCommands::Run(Console::CMD_SHATTER, "shatter"), "> A.I. Buggies Health reduced to 0");
    ASSERT_NO_FATAL_FAILURE(Frames(race, 6)); // the panels in the air
    gfx::PresentedFrame raceFrame;
    ASSERT_TRUE(gfx::ReadPresentedFrame(g_device, raceFrame));
    gltest::MakeOpaque(raceFrame);
    gltest::SavePicture(raceFrame, "race_wreck_debris");

    EffectInstance* blast = nullptr;
    for (EffectInstance* effect : session->liveEffects->m_Instances)
        if (effect->m_Template == explode)
            blast = effect;
    ASSERT_NE(blast, nullptr);
    int panels = 0;
    for (int i = 0; i < explode->emitters.Count(); ++i)
        if (!explode->emitters[i]->IsBillboard())
            panels += blast->m_EmitterStates[i]->m_MeshParticles.Count();
    EXPECT_EQ(panels, 8);

    // The same view with the panels taken away: what differs, in the panels'
    // colours, is the panels, round the explosion.
    const gfx::PresentedFrame shown = racetest::SkyLandAndEffects(*session);
    for (int i = 0; i < explode->emitters.Count(); ++i)
        if (!explode->emitters[i]->IsBillboard())
            blast->m_EmitterStates[i]->m_MeshParticles.Clear();
    const gfx::PresentedFrame without = racetest::SkyLandAndEffects(*session);
    gltest::SavePicture(shown, "race_wreck_debris_effects");
    int x = 0, y = 0;
    ASSERT_TRUE(worldtest::ScreenPoint(blast->m_Position, shown.width, shown.height, x, y));
    int near = 0, elsewhere = 0;
    for (int py = 0; py < shown.height; ++py)
        for (int px = 0; px < shown.width; ++px)
        {
            const size_t at = size_t(py) * size_t(shown.width) + size_t(px);
            if (!Scrap(shown.pixels[at]) || worldtest::Distance(shown.pixels[at], without.pixels[at]) <= 30)
                continue;
            (std::abs(px - x) < 160 && std::abs(py - y) < 160 ? near : elsewhere) += 1;
        }
    EXPECT_GT(near, 100) << "panels round the explosion";
    EXPECT_EQ(elsewhere, 0);
}
} // namespace
