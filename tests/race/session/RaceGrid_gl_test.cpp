// Demo island 1 loaded as the game loads it, on the gl back-end: the six
// racers of a championship on their grid seen from behind once they have
// settled, and a short quick race run through the race frame itself. The
// buggies must show where their bodies are, standing on the ground; the
// race must start, count down and end. With QV7_SAVE_PICTURES set to a
// folder the pictures are kept there.
#include "engine/QV7_Camera.h"
#include "engine/QV7_FrameManager.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "shell/QV7_Globals.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/race/session/RaceScenePicture.h"
#include "tests/world/WorldTestSupport.h"
#include "world/QV7_SkyDome.h"
#include "world/QV7_Water.h"

#include <filesystem>
#include <memory>

namespace
{
class RaceGridGlTest : public racetest::DemoRaceFixture
{
  protected:
    RaceGridGlTest()
    {
        width = 480;
        height = 360;
        detail = 1;
    }
    // Behind the grid along the player's nose, high enough to see every racer.
    static void CameraBehindTheGrid(QV7_PhysicsGroup& group)
    {
        D3DXVECTOR3 centre(0, 0, 0);
        for (QV7_Buggy* racer : group.racers)
            centre += racer->position / float(group.racers.Count());
        dVector3 nose;
        dBodyVectorToWorld(group.racers[0]->ChassisBody(), -1, 0, 0, nose);
        D3DXVECTOR3 ahead(float(nose[0]), 0.0f, float(nose[2]));
        D3DXVec3Normalize(&ahead, &ahead);
        worldtest::PlaceCamera(centre - ahead * 1300.0f + D3DXVECTOR3(0, 420, 0), centre + ahead * 150.0f);
    }
    static gfx::PresentedFrame Scene(QV7_MapSystem& session, bool racers)
    {
        return racetest::SkyLandAndRacers(session, racers, true);
    }
};

TEST_F(RaceGridGlTest, SixBuggiesStandOnTheirGridOnIsland1)
{
    QV7_MapSystem* session = Load(1, RACE_MODE_CHAMPIONSHIP, 0);
    ASSERT_NE(session, nullptr);
    QV7_PhysicsGroup& group = *session->physicsGroup;
    ASSERT_EQ(group.racers.Count(), 6);
    for (int frame = 0; frame < 250; ++frame)
        group.StepFrame(QV7_PhysicsGroup::kStepMs);
    CameraBehindTheGrid(group);
    const gfx::PresentedFrame bare = Scene(*session, false);
    const gfx::PresentedFrame grid = Scene(*session, true);
    gltest::SavePicture(grid, "race_grid_island1");
    gltest::SavePicture(bare, "race_grid_island1_bare");
    for (QV7_Buggy* racer : group.racers)
    {
        SCOPED_TRACE(racer->indexInGroup);
        // The chassis point shows the buggy, not the island behind it.
        int x = 0, y = 0;
        ASSERT_TRUE(worldtest::ScreenPoint(racer->position, grid.width, grid.height, x, y));
        int changed = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const size_t at = size_t(std::clamp(y + dy, 0, grid.height - 1)) * size_t(grid.width) +
                                  size_t(std::clamp(x + dx, 0, grid.width - 1));
                changed += worldtest::Distance(grid.pixels[at], bare.pixels[at]) > 24;
            }
        EXPECT_GT(changed, 12);
        // Standing on the ground: the lowest body (a wheel) is close above it, none is under it.
        float lowest = 1e9f;
        for (dBodyID body : racer->bodies)
        {
            const dReal* p = dBodyGetPosition(body);
            const float clearance =
                float(p[1]) * 200.0f - g_landscape->GetHeight(float(p[0]) * 200.0f, float(p[2]) * 200.0f);
            lowest = std::min(lowest, clearance);
        }
        EXPECT_GT(lowest, 0.0f);
        EXPECT_LT(lowest, 40.0f);
    }
}

TEST_F(RaceGridGlTest, AQuickRaceRunsThroughTheRaceFrameAndEndsAtItsFinish)
{
    QV7_MapSystem* session = Load(1, RACE_MODE_QUICK_RACE, 0);
    ASSERT_NE(session, nullptr);
    g_frameManager->m_LastFrameMs = 0.0f;
    int frames = 0, countdownSeen = 0;
    gfx::PresentedFrame picture;
    RaceLoop race(*session);
    while (race.Frame() == RaceLoop::CONTINUE)
    {
        // A steady 50 ms a frame: the countdown takes 80 frames, then the racers drive.
        g_frameManager->m_LastFrameMs = 50.0f;
        ++frames;
        countdownSeen = std::max(countdownSeen, session->countdownDisplay);
        if (frames == 140)
        {
            EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, picture));
        }
        // The finish: the player's third lap begins, and the next frame ends the race.
        if (frames == 150)
            session->playerRacer->lapCounter = 3;
        ASSERT_LE(frames, 150);
    }
    EXPECT_EQ(frames, 150);
    EXPECT_EQ(countdownSeen, 4);
    for (int flag : session->releaseFlags)
        EXPECT_EQ(flag, 0);
    EXPECT_GT(session->playerRacer->totalTime, 0.0f);
    EXPECT_NE(session->pauseSurface, nullptr);
    gltest::MakeOpaque(picture);
    gltest::SavePicture(picture, "race_quick_island1");
    QV7_MapSystem::EndSession(session);
    EXPECT_EQ(g_mapSystem, nullptr);
}
} // namespace
