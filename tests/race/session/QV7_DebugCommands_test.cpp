// The debug console's race and profile commands: without a race or a
// profile they change nothing and say so; over demo island 1 in a
// championship they reach the session, its racers and their drivers; parts of
// the race not loaded answer cleanly.
#include "race/session/QV7_DebugCommands.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_DebugConsole.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/ProfileRecord.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/track/QV7_Checkpoint.h"
#include "race/track/QV7_WaypointList.h"
#include "shell/QV7_Globals.h"
#include "tests/tools/DemoDataFolder.h"
#include "tests/world/LandscapeTestSupport.h"
#include "tools/demo/DemoData.h"
#include "world/QV7_Mesh_StaticObjects.h"
#include "world/QV7_TreeVegetation.h"

#include <filesystem>
#include <memory>

namespace
{
using C = QV7_DebugConsole;
// The exact reply expected from each race command when no session is loaded; it is compared whole,
// prefix included.
const std::string kNoSession = "> Invalid, QV7MapSystem not loaded!";

// Suite-wide demo data plus per-test wiring: SetUp points g_dataDir at the shared folder and
// installs the commands into the global console, and TearDown ends any session, clears the
// console's game command, drops the test's profiles and restores g_dataDir.
class DebugCommandsTest : public landscapetest::LandscapeFixture
{
  protected:
    static void SetUpTestSuite()
    {
        // Written once for the whole suite and removed in TearDownTestSuite; an empty path means
        // the write failed and stops the suite here.
        data = demotest::WriteDemoDataFolder("console");
        ASSERT_FALSE(data.empty());
    }
    static void TearDownTestSuite() { demotest::RemoveFolder(data); }
    void SetUp() override
    {
        LandscapeFixture::SetUp();
        savedData = g_dataDir;
        // Race() loads island 1 through g_dataDir, so it must name the demo folder before any
        // load; TearDown puts the saved value back.
        g_dataDir = data;
        ASSERT_NE(g_debugConsole, nullptr);
        QV7_DebugCommands::Install(*g_debugConsole);
    }
    void TearDown() override
    {
        // Ends whatever session a test left in g_mapSystem, so each test starts without a race.
        QV7_MapSystem::EndSession(g_mapSystem);
        if (g_debugConsole)
            g_debugConsole->m_GameCommand = nullptr;
        // Destroys the profiles the profile test created, before the data folder is switched back.
        profiles.reset();
        g_dataDir = savedData;
        LandscapeFixture::TearDown();
    }
    static std::string Run(int command, const std::string& text = "")
    {
        // Passes the command id and its text to QV7_DebugCommands::Run and returns the reply,
        // which the tests compare in full.
        return QV7_DebugCommands::Run(command, text);
    }
    // The race with plain drivers whose health and turbo the commands change.
    void Race()
    {
        RaceSessionOptions options;
        options.attachPlayerDriver = [](QV7_MapSystem&, QV7_Buggy& buggy)
        {
            buggy.driver = new QV7_PlayerController();
            PlayerControllerOf(buggy)->buggy = &buggy;
            // A turbo limit of 4000 differs from the 99999 that CMD_WAGON_BOOST sets, so the test
            // sees both turbo and its limit change.
            PlayerControllerOf(buggy)->turboMax = 4000.0f;
            buggy.controllerKind = QV7_Buggy::CONTROLLER_PLAYER;
        };
        options.attachComputerDriver = [](QV7_Buggy& buggy, int)
        {
            buggy.driver = new QV7_AIController();
            ComputerControllerOf(buggy)->buggy = &buggy;
            // Health and its limit at 50 stand apart from the 0.1 and 0.0 the slay commands leave,
            // and racer 2 keeping 50 shows the single-buggy slay hit only the viewed one.
            ComputerControllerOf(buggy)->health = ComputerControllerOf(buggy)->healthMax = 50.0f;
            buggy.controllerKind = QV7_Buggy::CONTROLLER_COMPUTER;
        };
        options.frameMs = [] { return 100.0f; };
        // Nothing won yet, island 1, calling page 2, championship race 0; the fixed 100 ms frame
        // keeps timing out of the results.
        ASSERT_NE(QV7_MapSystem::Load(0, 1, 2, nullptr, RACE_MODE_CHAMPIONSHIP, 0, options), nullptr);
        // A championship holds six racers: index 0 is the player and 1 to 5 the computers.
        ASSERT_EQ(g_mapSystem->physicsGroup->racers.Count(), 6);
    }
    // Reads the global session, so it is only valid after Race(); i counts from 0, while the
    // console's replies number buggies from 1.
    QV7_Buggy& RacerAt(int i) const { return *g_mapSystem->physicsGroup->racers.items[i]; }

    static std::string data;
    std::string savedData;
    std::unique_ptr<QV7_Profiles> profiles;
};
std::string DebugCommandsTest::data;

TEST_F(DebugCommandsTest, WithoutARaceOrAProfileNothingChangesAndTheReplySaysWhy)
{
    for (int command :
         {int(C::CMD_HOUR_UP), int(C::CMD_ROUTEMARK_UP), int(C::CMD_VIEWER_OPEN),
          int(C::CMD_VIEWER_WAGON_SLAY), int(C::CMD_WAGON_BOOST), int(C::CMD_WAGON_SHOT),
          int(C::CMD_PLAY_TOP), int(C::CMD_WAGON_ANY_SLAY), int(C::CMD_SHATTER), int(C::CMD_VIEWER_WAGON_1),
          int(C::CMD_FILMS), int(C::CMD_WAYSTATIONS_DEBUG_UP), int(C::CMD_PINES_REVEAL_OUT)})
        EXPECT_EQ(Run(command), kNoSession) << command;
    // These commands carry text that would otherwise set a value, yet with no current profile each
    // must refuse before reading it.
    for (int command : {int(C::CMD_ZEPHYRIONS), int(C::CMD_OPENER), int(C::CMD_CP_NUDGE)})
        EXPECT_EQ(Run(command, "magic zephyrions 5"), "> Invalid, no current profile!") << command;
}

TEST_F(DebugCommandsTest, ProfileCommandsChangeTheCurrentProfile)
{
    profiles = std::make_unique<QV7_Profiles>();
    ProfileRecord* profile = profiles->AddProfile();
    profiles->currentProfile = profile;
    // The amount 12345 is still found after a leading extra word.
    EXPECT_EQ(Run(C::CMD_ZEPHYRIONS, "please magic zephyrions 12345"), "> Zephyrions Value Changed");
    EXPECT_EQ(profile->money, 12345);
    // A text with no number leaves money as it was; this reply is not checked.
    Run(C::CMD_ZEPHYRIONS, "magic zephyrions lots");
    EXPECT_EQ(profile->money, 12345) << "no number, no change";
    EXPECT_EQ(Run(C::CMD_OPENER), "> All Maps Unlocked");
    for (int32_t unlocked : profile->raceUnlocked)
        EXPECT_EQ(unlocked, 1);
    for (int32_t unlocked : profile->tutorialUnlocked)
        EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(Run(C::CMD_CP_NUDGE), "> A.I. Buggies Tweaked");
}

TEST_F(DebugCommandsTest, InARaceTheCommandsReachTheSessionTheRacersAndTheirDrivers)
{
    ASSERT_NO_FATAL_FAILURE(Race());
    QV7_Buggy& player = RacerAt(0);
    ASSERT_NE(PlayerControllerOf(player), nullptr);

    EXPECT_EQ(Run(C::CMD_HOUR_OUT), "> Time Disabled");
    // The time switches store 1 and 0 in frozenTime, not booleans.
    EXPECT_EQ(g_mapSystem->frozenTime, 1);
    EXPECT_EQ(Run(C::CMD_HOUR_UP), "> Time Enabled");
    EXPECT_EQ(g_mapSystem->frozenTime, 0);
    EXPECT_EQ(Run(C::CMD_ROUTEMARK_UP), "> Waypoints Debug Mode Enabled");
    EXPECT_EQ(g_mapSystem->waypoints->m_DebugDraw, 1);

    EXPECT_EQ(Run(C::CMD_WAGON_BOOST), "> Turbo changed to 99999.0");
    EXPECT_FLOAT_EQ(PlayerControllerOf(player)->turbo, 99999.0f);
    EXPECT_FLOAT_EQ(PlayerControllerOf(player)->turboMax, 99999.0f);
    // The player has no ammo array here, so a local four-slot one is lent and set back to null
    // before it goes out of scope; only slot 3 is checked.
    int32_t ammo[4] = {};
    player.ammo = ammo;
    EXPECT_EQ(Run(C::CMD_WAGON_SHOT), "> Ammo changed to 99999.0");
    EXPECT_EQ(ammo[3], 99999);
    player.ammo = nullptr;
    EXPECT_EQ(Run(C::CMD_PLAY_TOP), "> Current Lap Set to 5");
    EXPECT_EQ(player.lapCounter, 5);

    // The camera follows buggy 4; the viewed buggy is the one the slay hits.
    EXPECT_EQ(Run(C::CMD_VIEWER_WAGON_1 + 3), "> Camera switched to buggy 4");
    EXPECT_EQ(g_mapSystem->viewedBuggy, &RacerAt(3));
    EXPECT_EQ(Run(C::CMD_VIEWER_WAGON_SLAY), "> Health reduced to 1");
    // The reply says 1 while the stored health is 0.1; racer 2, not viewed, keeps its 50.
    EXPECT_FLOAT_EQ(ComputerControllerOf(RacerAt(3))->health, 0.1f);
    EXPECT_FLOAT_EQ(ComputerControllerOf(RacerAt(2))->health, 50.0f);
    // A camera mode and target set by hand, so free mode can be seen resetting both to zero on the
    // viewed buggy.
    ComputerControllerOf(RacerAt(3))->cameraMode = 3;
    ComputerControllerOf(RacerAt(3))->cameraTarget = D3DXVECTOR3(5, 5, 5);
    EXPECT_EQ(Run(C::CMD_VIEWER_OPEN), "> Camera Set to Free Mode");
    EXPECT_EQ(ComputerControllerOf(RacerAt(3))->cameraMode, 0);
    EXPECT_EQ(ComputerControllerOf(RacerAt(3))->cameraTarget, D3DXVECTOR3(0, 0, 0));

    EXPECT_EQ(Run(C::CMD_WAGON_ANY_SLAY), "> A.I. Buggies Health reduced to 1");
    for (int i = 1; i < 6; ++i)
        EXPECT_FLOAT_EQ(ComputerControllerOf(RacerAt(i))->health, 0.1f) << i;
    EXPECT_EQ(Run(C::CMD_SHATTER), "> A.I. Buggies Health reduced to 0");
    EXPECT_FLOAT_EQ(ComputerControllerOf(RacerAt(5))->health, 0.0f);
    // The player's health is only checked to stay above -1 after CMD_SHATTER.
    EXPECT_GT(PlayerControllerOf(player)->health, -1.0f);

    EXPECT_FALSE(g_camera->MovieMode());
    EXPECT_EQ(Run(C::CMD_FILMS), "> Movie mode On");
    EXPECT_TRUE(g_camera->MovieMode());
}

TEST_F(DebugCommandsTest, PartsOfTheRaceNotThereAnswerCleanly)
{
    ASSERT_NO_FATAL_FAILURE(Race());
    // Buggy 6 exists, a seventh would not; the camera stays where it was.
    EXPECT_EQ(Run(C::CMD_VIEWER_WAGON_1 + 5), "> Camera switched to buggy 6");
    // The camera is moved to the player before racer 6 is removed, so the failed switch can be
    // seen leaving it there.
    g_mapSystem->viewedBuggy = &RacerAt(0);
    // Removing index 5 leaves five racers, so the request for buggy 6 finds none.
    g_mapSystem->physicsGroup->racers.DeleteAt(5);
    EXPECT_EQ(Run(C::CMD_VIEWER_WAGON_1 + 5), "> Invalid, no buggy 6 in this race!");
    EXPECT_EQ(g_mapSystem->viewedBuggy, &RacerAt(0));

    // The switches reach the session's own parts; a part not loaded says so.
    EXPECT_EQ(Run(C::CMD_WAYSTATIONS_DEBUG_UP), "> Checkpoints Debug Mode Enabled");
    EXPECT_EQ(g_mapSystem->checkpoints->debug, 1);
    // The checkpoint debug switch also sets the static respawn log flag; switching it off again
    // keeps later tests from inheriting it.
    EXPECT_TRUE(QV7_AIController::s_LogRespawns);
    EXPECT_EQ(Run(C::CMD_WAYSTATIONS_DEBUG_OUT), "> Checkpoints Debug Mode Disabled");
    EXPECT_FALSE(QV7_AIController::s_LogRespawns);
    EXPECT_EQ(Run(C::CMD_WAYSTATIONS_REVEAL_OUT), "> Checkpoints render disabled");
    EXPECT_EQ(g_mapSystem->checkpoints->hidden, 1);
    EXPECT_EQ(Run(C::CMD_PINES_REVEAL_OUT), "> Trees render disabled");
    EXPECT_EQ(g_mapSystem->trees->m_TreesOff, 1);
    // Moving the member out leaves the session without static objects, as if none were loaded;
    // they are moved back before the next command.
    auto objects = std::move(g_mapSystem->staticObjects);
    EXPECT_EQ(Run(C::CMD_ENTRIES_REVEAL_OUT), "> Invalid, no static objects!");
    g_mapSystem->staticObjects = std::move(objects);
    EXPECT_EQ(Run(C::CMD_ENTRIES_REVEAL_OUT), "> Objects render disabled");
    EXPECT_EQ(g_mapSystem->staticObjects->m_RenderOff, 1);
}
} // namespace
