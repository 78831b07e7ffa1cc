// The player's wheel dust on demo island 1, on the gl back-end, with the
// race run through its own frame and the player holding the throttle: once
// the buggy is under way, the dust its wheels threw up is seen from above
// lying along the way it came, a trail behind it, and not ahead of it. With
// QV7_SAVE_PICTURES set to a folder the pictures are kept there.
#include "effects/EffectInstance.h"
#include "effects/QV7_EffectsListMap.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_FrameManager.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "shell/QV7_Globals.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/race/session/RaceScenePicture.h"
#include "tests/world/WorldTestSupport.h"

#include <cmath>
#include <vector>

namespace
{
constexpr float kFrameMs = 50.0f;
// How far back along its way the trail is looked for: a quarter, a half and
// three quarters of the dust's 1.2 s life.
constexpr int kBack[] = {6, 12, 18};
constexpr int kLastFrame = 300;

struct TrailRun
{
    int frames = 0;
    std::vector<D3DXVECTOR3> way; // the player's position, frame by frame
    bool taken = false;
    gfx::PresentedFrame bare, dusty;
    D3DXVECTOR3 behind[3], ahead[3];
    int dustBehind[3] = {}, dustAhead[3] = {};
    int particles = 0;
};
TrailRun g_trail;

int ThrottleOnly(InputCode code)
{
    const InputCode* keys = g_windowsData->m_Settings.Keys[KEY_Accelerate];
    return code == keys[0] || code == keys[1] ? 1 : 0;
}

// Every racer's wheel dust hidden, or only the player's shown.
void ShowPlayersDust(QV7_EffectsListMap& live, bool shown)
{
    for (int row = 0; row < kEffectRacers; ++row)
        for (int wheel = 0; wheel < 4; ++wheel)
            for (EffectInstance* dust : {live.m_WheelDust[row][wheel], live.m_WheelDustAlt[row][wheel]})
                if (dust)
                    dust->m_Hidden = shown && row == 0 ? 0 : 1;
}

// Pixels within reach of a world point where the dust changed the picture.
int DustNear(const D3DXVECTOR3& point)
{
    const gfx::PresentedFrame& dusty = g_trail.dusty;
    int x = 0, y = 0;
    if (!worldtest::ScreenPoint(point, dusty.width, dusty.height, x, y))
        return 0;
    constexpr int kReach = 30;
    int count = 0;
    for (int py = std::max(0, y - kReach); py < std::min(dusty.height, y + kReach); ++py)
        for (int px = std::max(0, x - kReach); px < std::min(dusty.width, x + kReach); ++px)
        {
            const size_t at = size_t(py) * size_t(dusty.width) + size_t(px);
            count += worldtest::Distance(dusty.pixels[at], g_trail.bare.pixels[at]) > 24 ? 1 : 0;
        }
    return count;
}

// Once the buggy has come a good way straight on, the island is seen from
// above its way, with and without the player's dust.
void TakePictures(QV7_MapSystem& race)
{
    const std::vector<D3DXVECTOR3>& way = g_trail.way;
    const size_t now = way.size() - 1;
    const D3DXVECTOR3 here = way[now];
    const D3DXVECTOR3 travelled = here - way[now - size_t(kBack[2])];
    if (D3DXVec3Length(&travelled) < 900.0f)
        return;
    for (int i = 0; i < 3; ++i)
    {
        g_trail.behind[i] = way[now - size_t(kBack[i])];
        g_trail.ahead[i] = here + (here - g_trail.behind[i]);
    }
    D3DXVECTOR3 along = travelled;
    along.y = 0.0f;
    D3DXVec3Normalize(&along, &along);
    const D3DXVECTOR3 side(-along.z, 0.0f, along.x);
    const D3DXVECTOR3 middle = here - travelled * 0.2f;
    worldtest::PlaceCamera(middle + side * 700.0f + D3DXVECTOR3(0.0f, 1400.0f, 0.0f), middle);
    QV7_EffectsListMap& live = *race.liveEffects;
    for (int wheel = 0; wheel < 4; ++wheel)
        for (EffectInstance* dust : {live.m_WheelDust[0][wheel], live.m_WheelDustAlt[0][wheel]})
            if (dust)
                for (EmitterState* state : dust->m_EmitterStates)
                    g_trail.particles += state->m_Particles.Count();
    ShowPlayersDust(live, false);
    g_trail.bare = racetest::SkyLandAndEffects(race);
    ShowPlayersDust(live, true);
    g_trail.dusty = racetest::SkyLandAndEffects(race);
    // Counted while the camera is this one: the race's next frame moves it.
    for (int i = 0; i < 3; ++i)
    {
        g_trail.dustBehind[i] = DustNear(g_trail.behind[i]);
        g_trail.dustAhead[i] = DustNear(g_trail.ahead[i]);
    }
    g_trail.taken = true;
}

void WatchFrame(QV7_MapSystem& race)
{
    g_frameManager->m_LastFrameMs = kFrameMs;
    ++g_trail.frames;
    g_trail.way.push_back(race.playerRacer->position);
    if (!g_trail.taken && g_trail.frames > 60)
        TakePictures(race);
}

class DustTrailGlTest : public racetest::DemoRaceFixture
{
  protected:
    DustTrailGlTest()
    {
        width = 480;
        height = 360;
        detail = 1;
    }
};

TEST_F(DustTrailGlTest, ADrivenBuggyLeavesItsDustBehindIt)
{
    QV7_MapSystem* session = QV7_MapSystem::Load(0, 1, 2, nullptr, RACE_MODE_CHAMPIONSHIP, 0);
    ASSERT_NE(session, nullptr);
    ASSERT_NE(session->liveEffects->m_WheelDust[0][0], nullptr);
    g_trail = TrailRun();
    ASSERT_NE(PlayerControllerOf(*session->playerRacer), nullptr);
    PlayerControllerOf(*session->playerRacer)->keyDown = &ThrottleOnly;
    g_frameManager->m_LastFrameMs = 0.0f;
    RaceLoop race(*session);
    // Watched until the pictures are taken; the fixture ends the session.
    while (!g_trail.taken && g_trail.frames < kLastFrame && race.Frame() == RaceLoop::CONTINUE)
        WatchFrame(*session);

    ASSERT_TRUE(g_trail.taken) << "the player's buggy never got under way";
    gltest::SavePicture(g_trail.bare, "dust_trail_bare");
    gltest::SavePicture(g_trail.dusty, "dust_trail");
    EXPECT_GT(g_trail.particles, 100);
    // Dust lies all along the way the buggy came, and not where it goes.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(kBack[i]);
        EXPECT_GT(g_trail.dustBehind[i], 150);
        EXPECT_LT(g_trail.dustAhead[i], 40);
    }
}
} // namespace
