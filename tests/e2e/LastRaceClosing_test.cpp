// The championship's last race and a game that is closing, end to end: the
// real start-up, menus, race and saves in a child process, played by the
// end-to-end player (its clicks and keys through the input script path, the
// stand-in at the player's keys in the race). A pilot made through the menus
// is given the first two races; then the last race is played three times
// from a fresh start of the game, one way a case: the window closed during
// its load, closed while the player leads it, finished first and closed as
// the finale's won screen comes up, or left through the escape menu while
// leading. Only the last plays the finale to its end, pays its prize and
// wins the race; the pilots' file is read back after the run.
#include "game/startup/QV7_WinMain.h"
#include "gui/MenuPage.h"
#include "gui/QV7_MenuManager.h"
#include "platform/input/script/ScriptedInput.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceRules.h"
#include "shell/QV7_Globals.h"
#include "tests/e2e/Player.h"
#include "tests/game/startup/ChildProcess.h"
#include "tests/shell/TestLog.h"
#include "tools/demo/DemoData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int kEscape = 1;
constexpr int kLastRace = 2;
constexpr int32_t kFinalePrize = 50000;
// Checkpoints the player must have passed before leading counts: at the
// grid every racer is tied, and a tie counts the player first.
constexpr int kLeadingAfter = 3;

enum class Ending
{
    PlayOn,              // the pilot is only made
    CloseDuringTheLoad,  // the window closed while the last race loads
    CloseWhileLeading,   // the window closed while the player leads the last race
    CloseOnTheWonScreen, // finished first, the window closed as the finale begins
    LeaveWhileLeading    // Escape, then "Leave race", while the player leads it
};

// What the child run does and sees, set before the game starts.
struct Watch
{
    Ending ending = Ending::PlayOn;
    int loadFrames = 0;
    int escapeFrames = 0;
    int leaveClickFrames = 0;
    bool leaving = false;
    // Where the computer racers stood on the grid of the last race.
    std::vector<D3DXVECTOR3> gridPlaces;
    // Times the won screen came up (a new stretch of its page counts once).
    int wonScreens = 0;
    bool onWonScreen = false;
};
Watch s_watch;

const char* PageId()
{
    MenuPage* page = g_menuManager ? g_menuManager->CurrentPage() : nullptr;
    return page ? page->m_Id : "";
}

bool LeadingTheLastRace(const QV7_MapSystem& race)
{
    if (race.mode != RACE_MODE_CHAMPIONSHIP || race.raceIndex != kLastRace || !race.loaded ||
        race.releaseFlags[0] != 0 || !race.playerRacer || !race.physicsGroup ||
        race.playerRacer->checkpointsPassed < kLeadingAfter)
        return false;
    std::vector<const QV7_Buggy*> racers(race.physicsGroup->racers.begin(), race.physicsGroup->racers.end());
    return race::RacePosition(racers, 0) == 1;
}

// Escape on the race's page until the escape menu is up, then a click on
// "Leave race" where it is drawn: the button down one frame, up the next.
void LeaveThroughTheEscapeMenu(input::script::ScriptFrame& frame)
{
    if (std::string(PageId()) != "ID_ESC_MENU")
    {
        if (++s_watch.escapeFrames % 2 == 0)
            frame.keys = {kEscape};
        return;
    }
    if (QV7_Menu_hWnd* leave = g_menuManager->FindControl("IDEXIT", kMenuAnyType))
    {
        frame.cursorX = (leave->m_Left + leave->m_Right) / 2;
        frame.cursorY = (leave->m_Top + leave->m_Bottom) / 2;
        frame.leftButton = s_watch.leaveClickFrames++ == 0;
    }
}

// The computer pack held high above its grid places, every frame, so that
// the player surely finishes the race first: the case is what the finish
// leads to, not the race.
void HoldThePackAloft(QV7_MapSystem& race)
{
    const QV7_Collection<QV7_Buggy>& racers = race.physicsGroup->racers;
    if (s_watch.gridPlaces.empty())
        for (int i = 0; i < racers.count; ++i)
            s_watch.gridPlaces.push_back(racers.items[i]->position);
    for (int i = 0; i < racers.count && i < int(s_watch.gridPlaces.size()); ++i)
        if (racers.items[i] != race.playerRacer)
        {
            const D3DXVECTOR3& grid = s_watch.gridPlaces[size_t(i)];
            racers.items[i]->PlaceAt(grid.x, grid.y + 5000.0f, grid.z, 0.0f);
        }
}

// In front of the end-to-end player: true closes the window (the script is
// over), false plays the frame as changed here.
bool ClosingHook(input::script::ScriptFrame& frame)
{
    const bool wonScreen = std::string(PageId()).rfind("ID_WON_SCREEN", 0) == 0;
    s_watch.wonScreens += wonScreen && !s_watch.onWonScreen;
    s_watch.onWonScreen = wonScreen;
    const QV7_MapSystem* race = g_mapSystem;
    const bool lastRace = race && race->mode == RACE_MODE_CHAMPIONSHIP && race->raceIndex == kLastRace;
    if (s_watch.ending == Ending::CloseDuringTheLoad && lastRace && !race->loaded &&
        ++s_watch.loadFrames == 3)
        return true;
    if (s_watch.ending == Ending::CloseWhileLeading && race && LeadingTheLastRace(*race))
        return true;
    if (s_watch.ending == Ending::CloseOnTheWonScreen)
    {
        if (wonScreen)
            return true;
        if (lastRace && race->loaded && race->physicsGroup)
            HoldThePackAloft(*g_mapSystem);
    }
    if (s_watch.ending == Ending::LeaveWhileLeading && race &&
        (s_watch.leaving || LeadingTheLastRace(*race)) && s_watch.leaveClickFrames < 2)
    {
        s_watch.leaving = true;
        frame.keys.clear();
        LeaveThroughTheEscapeMenu(frame);
        return false;
    }
    return e2e::PlayerFrame(frame);
}

class LastRaceClosingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // Whole races of six racers take minutes under the sanitizers; the
        // session's end runs there in the championship page tests.
        GTEST_SKIP() << "too slow under the sanitizers";
#endif
        ASSERT_TRUE(WriteDemoData(dir.Path() + "Data"));
        std::ofstream(dir.Path() + "Settings.ini")
            << "[MAIN]\nDebug=1\nWindowed=1\n[Sound]\nINIT_SoundEnabled=0\n";
        savedDataDir = g_dataDir;
        g_dataDir = dir.Path() + "Data/";
        // A pilot made through the menus, then given the first two races.
        ASSERT_EQ(Play(Ending::PlayOn, 0), 0);
        QV7_Profiles profiles;
        profiles.Load();
        ASSERT_EQ(profiles.profiles.Count(), 1);
        ProfileRecord& pilot = *profiles.profiles[0];
        for (int race = 0; race < kLastRace; ++race)
        {
            pilot.raceWon[race] = 1;
            pilot.raceUnlocked[race + 1] = 1;
        }
        moneyBefore = pilot.money;
        profiles.Save();
    }
    void TearDown() override
    {
        g_dataDir = savedDataDir;
    }

    // The game in a child process, to its end: 0 when it ended cleanly.
    int Play(Ending ending, int races)
    {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0)
        {
            setenv("QV7_BACKEND", "null", 1);
            setenv("QV7_PROGRAM_DIR", dir.Path().c_str(), 1);
            setenv("QV7_LOCK_DIR", dir.Path().c_str(), 1);
            setenv("QV7_NO_BROWSER", "1", 1);
            unsetenv("QV7_INPUT_SCRIPT");
            unsetenv("QV7_QUIT_AFTER_FRAMES");
            e2e::Plan plan;
            plan.tutorials = 0;
            plan.races = races;
            plan.stateFile = dir.Path() + "pilot-at-exit.txt";
            e2e::InstallPlayer(plan);
            s_watch = Watch();
            s_watch.ending = ending;
            input::script::SetFrameHook(&ClosingHook);
            const int code = ProcessEntry();
            std::printf("the run ended with %d; the won screen came up %d times\n", code, s_watch.wonScreens);
            std::fflush(nullptr);
            // The exit code says how often the won screen came up, above the game's own.
            _exit(code != 0 ? 100 : s_watch.wonScreens);
        }
        return WaitForChild(pid, 600);
    }

    // The pilot as the next start reads it: money, and whether the last race is won.
    struct SavedPilot
    {
        int32_t money = -1;
        int lastRaceWon = -1;
    };
    SavedPilot Saved() const
    {
        QV7_Profiles profiles;
        profiles.Load();
        SavedPilot pilot;
        if (profiles.profiles.Count() == 1)
            pilot = {profiles.profiles[0]->money, profiles.profiles[0]->raceWon[kLastRace]};
        return pilot;
    }

    TempDir dir;
    std::string savedDataDir;
    int32_t moneyBefore = 0;
};

TEST_F(LastRaceClosingTest, ClosedWhileTheLastRaceLoadsItPlaysNoFinaleAndPaysNothing)
{
    ASSERT_EQ(Play(Ending::CloseDuringTheLoad, kLastRace + 1), 0) << "the won screen came up";
    EXPECT_EQ(Saved().money, moneyBefore);
    EXPECT_EQ(Saved().lastRaceWon, 0);
}

TEST_F(LastRaceClosingTest, ClosedWhileLeadingTheLastRaceItPlaysNoFinaleAndPaysNothing)
{
    ASSERT_EQ(Play(Ending::CloseWhileLeading, kLastRace + 1), 0) << "the won screen came up";
    EXPECT_EQ(Saved().money, moneyBefore);
    EXPECT_EQ(Saved().lastRaceWon, 0);
}

// The race finished first, its win is the finale's to give: a window closed
// before the finale's pages were over leaves the race to be won again, and
// the finale with it.
TEST_F(LastRaceClosingTest, FinishedFirstAndClosedAsTheFinaleBeginsItStaysUnwon)
{
    ASSERT_EQ(Play(Ending::CloseOnTheWonScreen, kLastRace + 1), 1) << "the won screen did not come up";
    EXPECT_EQ(Saved().money, moneyBefore);
    EXPECT_EQ(Saved().lastRaceWon, 0);
}

TEST_F(LastRaceClosingTest, LeftThroughTheEscapeMenuWhileLeadingItPlaysTheFinaleOnce)
{
    ASSERT_EQ(Play(Ending::LeaveWhileLeading, kLastRace + 1), 1) << "not one won screen";
    EXPECT_EQ(Saved().money, moneyBefore + kFinalePrize);
    EXPECT_EQ(Saved().lastRaceWon, 1);
    for (const std::string& line : LogTexts(dir.Path() + "Logger.dat"))
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}
} // namespace
