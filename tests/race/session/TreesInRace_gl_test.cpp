// A tree of demo island 1 seen in a race as the game draws it (the gl
// back-end, Detail 1 with tree billboards, the race frame itself): the
// debug console's free camera is put at one distance after another across
// the tree type's near distance, where the mesh hands over to the billboard,
// once from the road and once from high on a hill, and the tree is in every
// picture. The tree stands alone, so what the picture shows of it is its own.
// With QV7_SAVE_PICTURES set to a folder, every picture is kept there.
#include "engine/QV7_Camera.h"
#include "engine/QV7_DebugConsole.h"
#include "engine/QV7_FrameManager.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/session/QV7_DebugCommands.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/world/WorldTestSupport.h"
#include "tools/demo/DemoSceneryMeshes.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_TreeVegetation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using Console = QV7_DebugConsole;

constexpr float kEyeOverRoad = 250.0f;
constexpr float kEyeOnHill = 1500.0f;

class TreesInRaceGlTest : public racetest::DemoRaceFixture
{
  protected:
    TreesInRaceGlTest()
    {
        width = 320;
        height = 240;
        detail = 1;
    }
    // The island's first pine on dry land is kept; every other tree goes.
    TreeInstance KeepOneTree(QV7_TreeVegetation& trees)
    {
        TreeType& pines = *trees.m_Types[0];
        auto dry = std::find_if(pines.trees.begin(), pines.trees.end(),
                                [](const TreeInstance& t) { return t.position.y > 400.0f; });
        EXPECT_NE(dry, pines.trees.end());
        const TreeInstance kept = dry != pines.trees.end() ? *dry : pines.trees.front();
        trees.OnLostReset(1);
        for (auto& type : trees.m_Types)
            type->trees.clear();
        pines.trees.push_back(kept);
        trees.OnLostReset(0);
        return kept;
    }

    // A bearing from the tree along which the sight line from every eye of
    // both heights to the tree's middle clears the ground.
    static bool ClearBearing(const D3DXVECTOR3& foot, const D3DXVECTOR3& middle, float* bearing)
    {
        for (int k = 0; k < 32; ++k)
        {
            const float angle = 6.2831853f * float(k) / 32.0f;
            bool clear = true;
            for (float rise : {kEyeOverRoad, kEyeOnHill})
            {
                const D3DXVECTOR3 eye = EyeAt(foot, angle, 2900.0f, rise);
                for (int i = 1; i < 40 && clear; ++i)
                {
                    const D3DXVECTOR3 p = eye + (middle - eye) * (float(i) / 40.0f);
                    clear = g_landscape->GetHeight(p.x, p.z) + 30.0f < p.y;
                }
            }
            if (clear)
            {
                *bearing = angle;
                return true;
            }
        }
        return false;
    }
    // The eye `distance` from the tree's foot (3D, as the mesh pass measures
    // it) and `rise` above it, along the bearing.
    static D3DXVECTOR3 EyeAt(const D3DXVECTOR3& foot, float bearing, float distance, float rise)
    {
        const float flat = std::sqrt(std::max(distance * distance - rise * rise, 0.0f));
        return foot + D3DXVECTOR3(std::cos(bearing) * flat, rise, std::sin(bearing) * flat);
    }

    // The free camera at eye looking at target, and one race frame's picture.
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

    // Of the pixels in the tree's outline on screen, the share the tree
    // changes. The billboard's greens lie close to the grass's seen from
    // above, so any visible change counts.
    static float TreeShare(const gfx::PresentedFrame& with, const gfx::PresentedFrame& without,
                           const TreeInstance& tree)
    {
        const float tall = demo::kPineHeight * tree.scale;
        int footX = 0, footY = 0, topX = 0, topY = 0;
        EXPECT_TRUE(worldtest::ScreenPoint(tree.position, with.width, with.height, footX, footY));
        EXPECT_TRUE(worldtest::ScreenPoint(tree.position + D3DXVECTOR3(0, tall, 0), with.width, with.height,
                                           topX, topY));
        const int half = std::max((footY - topY) / 5, 1);
        int changed = 0, pixels = 0;
        for (int y = std::max(topY, 0); y <= std::min(footY, with.height - 1); ++y)
            for (int x = std::max(footX - half, 0); x <= std::min(footX + half, with.width - 1);
                 ++x, ++pixels)
            {
                const size_t at = size_t(y) * size_t(with.width) + size_t(x);
                changed += worldtest::Distance(with.pixels[at], without.pixels[at]) > 6;
            }
        return pixels ? float(changed) / float(pixels) : 0.0f;
    }
};

TEST_F(TreesInRaceGlTest, ATreeIsDrawnAtEveryDistanceAcrossItsNearDistanceFromTheRoadAndFromAHill)
{
    ASSERT_NE(g_debugConsole, nullptr);
    QV7_DebugCommands::Install(*g_debugConsole);
    QV7_MapSystem* session = Load(1, RACE_MODE_TIME_TRIAL, 0);
    ASSERT_NE(session, nullptr);
    QV7_TreeVegetation& trees = *session->trees;
    const float nearDistance = trees.m_Types[0]->nearDistance;
    ASSERT_EQ(nearDistance, 2500.0f) << "the demo's near distance, which the distances below cross";
    const TreeInstance tree = KeepOneTree(trees);
    const D3DXVECTOR3 middle = tree.position + D3DXVECTOR3(0, 0.5f * demo::kPineHeight * tree.scale, 0);
    float bearing = 0.0f;
    ASSERT_TRUE(ClearBearing(tree.position, middle, &bearing));

    RaceLoop race(*session);
    QV7_DebugCommands::Run(Console::CMD_VIEWER_OPEN, "viewer open");
    // No scenery and no checkpoint gate in the way.
    EXPECT_EQ(QV7_DebugCommands::Run(Console::CMD_ENTRIES_REVEAL_OUT, "entries reveal out"),
              "> Objects render disabled");
    EXPECT_EQ(QV7_DebugCommands::Run(Console::CMD_WAYSTATIONS_REVEAL_OUT, "waystations reveal out"),
              "> Checkpoints render disabled");
    QV7_PlayerController& driver = *PlayerControllerOf(*session->playerRacer);
    ASSERT_EQ(driver.cameraMode, CAMERA_MODE_FREE);
    struct View
    {
        const char* name;
        float rise;
    };
    for (const View& view : {View{"road", kEyeOverRoad}, View{"hill", kEyeOnHill}})
        for (float distance :
             {2300.0f, 2450.0f, 2499.0f, 2501.0f, 2550.0f, 2600.0f, 2650.0f, 2700.0f, 2900.0f})
        {
            const std::string name = std::string("trees_") + view.name + "_" + std::to_string(int(distance));
            SCOPED_TRACE(name);
            const D3DXVECTOR3 eye = EyeAt(tree.position, bearing, distance, view.rise);
            QV7_DebugCommands::Run(Console::CMD_PINES_REVEAL_OUT, "pines reveal out");
            const gfx::PresentedFrame without = Picture(race, driver, eye, middle);
            QV7_DebugCommands::Run(Console::CMD_PINES_REVEAL_UP, "pines reveal up");
            const gfx::PresentedFrame with = Picture(race, driver, eye, middle);
            gltest::SavePicture(with, name);
            const D3DXVECTOR3 apart = eye - tree.position;
            ASSERT_NEAR(D3DXVec3Length(&apart), distance, 0.5f);
            EXPECT_GT(TreeShare(with, without, tree), 0.3f);
        }
}
} // namespace
