// The whole game, end to end: the real start-up, menus, race and saves in a
// child process, played by an input script, with the stand-in driver at the
// player's keys while a race runs (the script waits meanwhile). A new pilot
// is made and races the first championship race; the game is closed; then
// it is started again and must read back the pilot the first run saved.
#include "game/startup/QV7_WinMain.h"
#include "platform/input/script/ScriptedInput.h"
#include "race/physics/QV7_Buggy.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceRules.h"
#include "shell/QV7_Globals.h"
#include "tests/game/startup/ChildProcess.h"
#include "tests/shell/TestLog.h"
#include "tools/demo/DemoData.h"
#include "tools/standin/StandInDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
constexpr int kEnter = 28;

// From the movie to the first championship race of a new pilot "test", at
// 50 ms a frame. Button places are those of the demo pages.
const char* const kToTheFirstRace = R"(
ms 50
wait 25
press ESCAPE
move 5 590
wait 200
press F11
click 400 192
wait 40
press F11
click 124 466
wait 30
type test
wait 5
press F11
click 314 356
wait 40
press F11
click 612 542
wait 40
press F11
click 314 356
wait 40
press F11
click 612 542
wait 40
press F11
click 486 356
wait 40
press F11
click 400 182
wait 40
press F11
click 612 542
wait 400
press F11
wait 100
press F11
)";

struct Driving
{
    StandInDriver driver;
    int raceFrames = 0;
    int races = 0;
};
Driving* s_driving = nullptr;

// While a race runs the stand-in drives and the script waits; once the
// player is over the line, Enter closes the results as a player would.
bool DriveRaces(input::script::ScriptFrame& frame)
{
    if (!g_mapSystem || !g_mapSystem->loaded || !g_mapSystem->playerRacer)
        return true;
    if (s_driving->raceFrames++ == 0)
        ++s_driving->races;
    if (g_mapSystem->playerRacer->lapCounter >= race::FinishLap(g_mapSystem->mode))
    {
        if (s_driving->raceFrames % 2 == 0)
            frame.keys.push_back(kEnter);
    }
    else
        s_driving->driver.Drive(*g_mapSystem, float(frame.ms), frame.keys);
    return false;
}

class ChampionshipRunTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteDemoData(dir.Path() + "Data"));
        std::ofstream(dir.Path() + "Settings.ini") << "[MAIN]\nDebug=1\nWindowed=1\n";
    }

    // The game in a child process, to its end; its exit code.
    int Play(const std::string& script, int seconds)
    {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0)
        {
            setenv("QV7_BACKEND", "null", 1);
            setenv("QV7_PROGRAM_DIR", dir.Path().c_str(), 1);
            setenv("QV7_LOCK_DIR", dir.Path().c_str(), 1);
            setenv("QV7_NO_BROWSER", "1", 1);
            unsetenv("QV7_QUIT_AFTER_FRAMES");
            input::script::StartText(script);
            s_driving = new Driving();
            input::script::SetFrameHook(&DriveRaces);
            const int code = ProcessEntry();
            std::fflush(nullptr);
            _exit(code == 0 && s_driving->races > 0 ? 0 : 3);
        }
        return WaitForChild(pid, seconds);
    }

    // With QV7_SAVE_PICTURES=DIR the run's screenshots and log are kept there.
    void KeepRun(const std::string& run) const
    {
        const char* folder = std::getenv("QV7_SAVE_PICTURES");
        if (!folder)
            return;
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("ScreenShot", 0) == 0 || name == "Logger.dat")
                fs::copy_file(entry.path(), fs::path(folder) / (run + "_" + name),
                              fs::copy_options::overwrite_existing);
        }
    }

    TempDir dir;
};

// Skips the movie, opens the pilots page and leaves the game by closing it.
const char* const kToThePilots = R"(
ms 50
wait 25
press ESCAPE
move 5 590
wait 200
click 400 192
wait 60
press F11
wait 20
)";

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExpectNoErrorLines(const std::string& logPath)
{
    const auto log = LogTexts(logPath);
    ASSERT_FALSE(log.empty());
    for (const std::string& line : log)
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

TEST_F(ChampionshipRunTest, ANewPilotRacesTheFirstChampionshipRaceAndIsThereAfterARestart)
{
#if defined(__SANITIZE_ADDRESS__)
    // Four laps of six racers take minutes under the sanitizers; the other
    // race tests cover this code there.
    GTEST_SKIP() << "too slow under the sanitizers";
#endif
    ASSERT_EQ(Play(kToTheFirstRace, 900), 0);
    KeepRun("first");
    ExpectNoErrorLines(dir.Path() + "Logger.dat");

    // What the first run saved: the new pilot, with the race's outcome.
    const std::string saved = dir.Path() + "Data/Profiles.dtx";
    const std::vector<uint8_t> afterFirst = FileBytes(saved);
    ASSERT_FALSE(afterFirst.empty());
    const std::string savedDataDir = g_dataDir;
    g_dataDir = dir.Path() + "Data/";
    {
        QV7_Profiles profiles;
        profiles.Load();
        ASSERT_EQ(profiles.profiles.Count(), 1);
        const ProfileRecord& pilot = *profiles.profiles[0];
        EXPECT_STREQ(pilot.name, "test");
        std::printf("after the first race: money %d, first race won %d\n", pilot.money, pilot.raceWon[0]);
    }
    g_dataDir = savedDataDir;

    // Started again, the game reads the pilot back and saves it unchanged.
    ASSERT_EQ(Play(kToThePilots, 300), 3) << "no race in the second run";
    KeepRun("second");
    ExpectNoErrorLines(dir.Path() + "Logger.dat");
    for (const std::string& line : LogTexts(dir.Path() + "Logger.dat"))
        EXPECT_EQ(line.find("No profile file found"), std::string::npos) << line;
    EXPECT_EQ(FileBytes(saved), afterFirst);
}
} // namespace
