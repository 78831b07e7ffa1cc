// Each demo island's race seen as the player sees it (the gl back-end, the
// race frame itself): the player's buggy is put down every kilometre of the
// road and of the straight lines between its checkpoints, facing along them,
// and the scene is drawn from where the game's chase camera puts its eye
// behind it, once with the scenery and once without. No rock, hut, crate, board or tree ever covers much of
// the screen, and the buggy is never hidden. With QV7_SAVE_PICTURES set to a folder, every picture with its
// scenery is kept there.
#include "engine/QV7_DebugConsole.h"
#include "engine/QV7_FrameManager.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/ChaseCamera.h"
#include "race/physics/QV7_Buggy.h"
#include "race/session/QV7_DebugCommands.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/world/WorldTestSupport.h"
#include "tools/demo/DemoCheckpoints.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoWaypoints.h"
#include "world/QV7_Landscape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using Console = QV7_DebugConsole;

// A piece of scenery passing close by may take a good part of the picture;
// the screen filled with one takes nearly all of it.
constexpr float kMostScenery = 0.5f;
constexpr float kPictureStep = 1000.0f;

class ChaseViewAlongTheTracksGlTest : public racetest::DemoRaceFixture,
                                      public ::testing::WithParamInterface<int>
{
  protected:
    ChaseViewAlongTheTracksGlTest()
    {
        width = 320;
        height = 240;
        detail = 1;
    }

    // One race frame from the free camera at eye, looking at target.
    gfx::PresentedFrame Picture(RaceLoop& race, QV7_PlayerController& driver, const D3DXVECTOR3& eye,
                                const D3DXVECTOR3& target)
    {
        const D3DXVECTOR3 look = target - eye;
        driver.cameraEye = eye;
        driver.cameraTarget =
            D3DXVECTOR3(std::atan2(look.x, look.z), -std::asin(look.y / D3DXVec3Length(&look)), 0);
        g_frameManager->m_LastFrameMs = 20.0f;
        EXPECT_EQ(race.Frame(), RaceLoop::CONTINUE);
        gfx::PresentedFrame frame;
        EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, frame));
        gltest::MakeOpaque(frame);
        return frame;
    }

    static void Scenery(bool shown)
    {
        QV7_DebugCommands::Run(shown ? Console::CMD_ENTRIES_REVEAL_UP : Console::CMD_ENTRIES_REVEAL_OUT, "");
        QV7_DebugCommands::Run(shown ? Console::CMD_PINES_REVEAL_UP : Console::CMD_PINES_REVEAL_OUT, "");
    }

    // The share of the pictures' rectangle from (x0, y0) to (x1, y1) that the scenery changes.
    static float SceneryShare(const gfx::PresentedFrame& with, const gfx::PresentedFrame& without, int x0,
                              int y0, int x1, int y1)
    {
        int changed = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const size_t at = size_t(y) * size_t(with.width) + size_t(x);
                changed += worldtest::Distance(with.pixels[at], without.pixels[at]) > 6;
            }
        return float(changed) / float((x1 - x0) * (y1 - y0));
    }
};

// Where the buggy is put down: every kPictureStep along the road, and along
// the straight lines between the checkpoints, which a player who steers by
// the HUD's arrow drives.
struct Stop
{
    std::string name;
    demo::TrackPoint at, towards;
};

std::vector<Stop> Stops(int number)
{
    std::vector<Stop> stops;
    const std::vector<demo::TrackPoint> road = demo::DemoTrackLine(number, kPictureStep);
    for (size_t i = 0; i < road.size(); ++i)
        stops.push_back({"road_" + std::to_string(i), road[i], road[(i + 1) % road.size()]});
    const std::vector<demo::TrackPoint> line = demo::DemoTrackLine(number);
    const std::vector<size_t> checkpoints = demo::DemoCheckpointPoints(line);
    for (size_t c = 0; c < checkpoints.size(); ++c)
    {
        const demo::TrackPoint &a = line[checkpoints[c]],
                               &b = line[checkpoints[(c + 1) % checkpoints.size()]];
        const float length = std::hypot(b.x - a.x, b.z - a.z);
        for (float along = kPictureStep * 0.5f; along < length; along += kPictureStep)
        {
            const float t = along / length;
            stops.push_back({"arrow_" + std::to_string(c) + "_" + std::to_string(int(along)),
                             {a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t},
                             b});
        }
    }
    return stops;
}

TEST_P(ChaseViewAlongTheTracksGlTest, NoSceneryFillsTheScreenBehindTheBuggy)
{
    const int number = GetParam();
    ASSERT_NE(g_debugConsole, nullptr);
    QV7_DebugCommands::Install(*g_debugConsole);
    QV7_MapSystem* session = Load(number, RACE_MODE_TIME_TRIAL, 0);
    ASSERT_NE(session, nullptr);
    RaceLoop race(*session);
    QV7_DebugCommands::Run(Console::CMD_VIEWER_OPEN, "viewer open");
    QV7_Buggy& buggy = *session->playerRacer;
    QV7_PlayerController& driver = *PlayerControllerOf(buggy);
    float most = 0.0f;
    for (const Stop& stop : Stops(number))
    {
        SCOPED_TRACE(stop.name);
        const demo::TrackPoint &p = stop.at, &next = stop.towards;
        // A placement's yaw turns the racer's nose from +z towards +x.
        buggy.PlaceAt(p.x, g_landscape->GetHeight(p.x, p.z) + 30.0f, p.z,
                      std::atan2(next.x - p.x, next.z - p.z));
        ChaseCamera chase;
        chase.ResetFor(&buggy, CAMERA_MODE_NEAR, true);
        Scenery(false);
        const gfx::PresentedFrame without = Picture(race, driver, chase.cameraEye, chase.cameraTarget);
        Scenery(true);
        const gfx::PresentedFrame with = Picture(race, driver, chase.cameraEye, chase.cameraTarget);
        gltest::SavePicture(with, "chase_island" + std::to_string(number) + "_" + stop.name);
        const float share = SceneryShare(with, without, 0, 0, width, height);
        most = std::max(most, share);
        EXPECT_LT(share, kMostScenery);
        // The buggy's body, at the bottom of the picture's middle, is not hidden: only its
        // shine, which mirrors the scenery, changes.
        EXPECT_LT(
            SceneryShare(with, without, width * 2 / 5, height * 7 / 10, width * 3 / 5, height * 17 / 20),
            kMostScenery);
    }
    std::printf("island %d: the scenery took at most %.0f%% of a picture\n", number, most * 100.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryIsland, ChaseViewAlongTheTracksGlTest,
                         ::testing::Range(1, demo::kDemoIslandCount + 1));
} // namespace
