// Demo island 1 loaded as the game loads it, on the gl back-end: the camp
// fire its Map1.efm places is played by the race's live-effect manager and
// drawn over the island with its logs, which are mesh particles of the
// island's effect library. With QV7_SAVE_PICTURES set to a folder the
// pictures are kept there.
#include "effects/QV7_EffectsList.h"
#include "effects/QV7_EffectsListMap.h"
#include "engine/QV7_Camera.h"
#include "race/session/QV7_MapSystem.h"
#include "shell/QV7_Globals.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/race/session/RaceScenePicture.h"
#include "tests/world/WorldTestSupport.h"
#include "tools/demo/DemoEffects.h"

namespace
{
class CampFireInRaceGlTest : public racetest::DemoRaceFixture
{
  protected:
    CampFireInRaceGlTest()
    {
        width = 480;
        height = 360;
        detail = 1;
    }
    static bool Bark(uint32_t c)
    {
        const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
        return r > 30 && r < 200 && r > g + 12 && g > b + 8 && r < 2 * g + 10;
    }
};

TEST_F(CampFireInRaceGlTest, TheCampFiresLogsShowBesideTheTrack)
{
    QV7_MapSystem* session = Load(1, RACE_MODE_QUICK_RACE, 0);
    ASSERT_NE(session, nullptr);
    ASSERT_NE(session->liveEffects, nullptr);
    for (int frame = 0; frame < 60; ++frame)
        session->liveEffects->Update(33.0f);
    // The camp fire is the second placed effect of island 1.
    const D3DXVECTOR3 fire = DemoPlacedEffects(1)[1].position;
    worldtest::PlaceCamera(fire + D3DXVECTOR3(0, 160, -320), fire + D3DXVECTOR3(0, 15, 0));
    const gfx::PresentedFrame bare = racetest::SkyLandAndEffects(*session, false);
    const gfx::PresentedFrame shown = racetest::SkyLandAndEffects(*session, true);
    gltest::SavePicture(bare, "race_camp_fire_bare");
    gltest::SavePicture(shown, "race_camp_fire");
    // The same fire with its logs taken away: what differs, in bark colours,
    // is the logs (the flames' orange edges are in both).
    EffectTemplate* campFire = session->mapEffects->FindTemplateByName("Camp fire");
    ASSERT_NE(campFire, nullptr);
    int meshEmitters = 0;
    for (EffectEmitter* emitter : campFire->emitters)
        if (!emitter->IsBillboard())
        {
            EXPECT_EQ(emitter->meshParticles.Count(), 1);
            emitter->meshParticles.Clear();
            ++meshEmitters;
        }
    EXPECT_EQ(meshEmitters, 2);
    const gfx::PresentedFrame noLogs = racetest::SkyLandAndEffects(*session, true);
    int x = 0, y = 0;
    ASSERT_TRUE(worldtest::ScreenPoint(fire, shown.width, shown.height, x, y));
    int logs = 0, elsewhere = 0;
    for (int py = 0; py < shown.height; ++py)
        for (int px = 0; px < shown.width; ++px)
        {
            const size_t at = size_t(py) * size_t(shown.width) + size_t(px);
            if (!Bark(shown.pixels[at]) || worldtest::Distance(shown.pixels[at], noLogs.pixels[at]) <= 30)
                continue;
            const bool near = std::abs(px - x) < 120 && std::abs(py - y) < 80;
            (near ? logs : elsewhere) += 1;
        }
    EXPECT_GT(logs, 500) << "bark over the ground round the fire";
    EXPECT_EQ(elsewhere, 0);
    QV7_MapSystem::EndSession(session);
}
} // namespace
