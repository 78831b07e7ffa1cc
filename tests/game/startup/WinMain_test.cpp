// The start-up sequence in-process on the null back-ends: its failure paths,
// the crash path and the accessibility keys.
#include "platform/gfx/null/NullGfx.h"
#include "platform/win/Accessibility.h"
#include "platform/win/Window.h"
#include "game/startup/QV7_WinMain.h"
#include "tests/shell/TestLog.h"
#include "tools/writers/LanguageFileWriter.h"

#include <gtest/gtest.h>

namespace
{
// Each test runs WinMain inside this process against its own temporary program folder. SetUp and
// TearDown put the process-wide state back to a known start: the environment, the null graphics
// switches, the system parameters and the message queue. Without that, a failure switch or a
// sticky-keys change made by one test would carry into the next.
class WinMainTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Points the program at the temporary folder, so Settings.ini is read from there and
        // Logger.dat is written there, where Log() reads it.
        setenv("QV7_PROGRAM_DIR", dir.Path().c_str(), 1);
        std::filesystem::create_directories(dir.Path() + "Data");
        std::ofstream(dir.Path() + "Settings.ini") << "[MAIN]\nDebug=1\nWindowed=1\n";
        gfx::null::ResetSettings();
        win::ResetSystemParameters();
        win::ClearMessageQueue();
        // A run that starts cleanly stops by itself after three frames and WinMain returns. With 0
        // it would run until told to stop.
        setenv("QV7_QUIT_AFTER_FRAMES", "3", 1);
    }
    void TearDown() override
    {
        unsetenv("QV7_PROGRAM_DIR");
        unsetenv("QV7_QUIT_AFTER_FRAMES");
        // Cleared again after the test, so a failure switch set inside a test cannot reach later
        // tests in this process.
        gfx::null::ResetSettings();
    }
    std::vector<std::string> Log() const { return LogTexts(dir.Path() + "Logger.dat"); }
    // Matches a whole logged line exactly, not a prefix.
    bool Logged(const std::string& text) const
    {
        const auto lines = Log();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    TempDir dir;
};
} // namespace

TEST_F(WinMainTest, WithoutDirect3DTheGameEndsAfterCleaningUp)
{
    gfx::null::Settings().failDirect3DCreate = true;
    // WinMain returns 0 on this failure too. The tests tell outcomes apart by the log, not by the
    // return value.
    EXPECT_EQ(WinMain(), 0);
    const std::vector<std::string> tail = {"ERROR: Game Could not start, closing game",
                                           "ERROR: Attempting to unloading data loaded before error",
                                           "ERROR: Cleaning: Engine FrameWork...", "ERROR: Cleaning: WindowsData...",
                                           "ERROR: Cleaning: DebugData... [Last Message]"};
    const auto log = Log();
    ASSERT_GE(log.size(), tail.size());
    // The last five lines must be exactly this cleaning sequence, in this order, with nothing
    // after it.
    EXPECT_EQ(std::vector<std::string>(log.end() - long(tail.size()), log.end()), tail);
    EXPECT_TRUE(win::ScreenSaverRunningFlag()); // the failure paths skip the rest of shut-down
}

TEST_F(WinMainTest, AFailedDeviceCreationEndsTheGame)
{
    gfx::null::Settings().failCreateDevice = true;
    EXPECT_EQ(WinMain(), 0);
    // The device failure is reported, and start-up gives up. The logger's own closing line never
    // comes, so the run ended on the failure path, not in a normal shut-down.
    EXPECT_TRUE(Logged("ERROR Initialize: Creating the DX 3D Device FAILED"));
    EXPECT_TRUE(Logged("ERROR: Game Could not start, closing game"));
    EXPECT_FALSE(Logged("Unloading Log/Memory Mannager..."));
}

TEST_F(WinMainTest, ABrokenDataFileCrashesIntoTheTailOfShutDown)
{
    // A language entry of 600 characters is the broken data file that sends start-up down its
    // crash path.
    ASSERT_TRUE(WriteLanguageFile(dir.Path() + "Data/LANG.lng", {{std::string(600, 'x')}}));
    EXPECT_EQ(WinMain(), 0);
    const auto log = Log();
    ASSERT_GE(log.size(), 2u);
    // The crash line must be second to last, followed only by the logger's unload.
    EXPECT_EQ(log[log.size() - 2], "ERROR: Game Crashed, Error Code A0");
    EXPECT_EQ(log.back(), "Unloading Log/Memory Mannager...");
    // Unlike the Direct3D failure, the crash path reaches the step of shut-down that clears the
    // screen-saver flag.
    EXPECT_FALSE(win::ScreenSaverRunningFlag());
}

TEST_F(WinMainTest, HotKeysOfFeaturesThatAreOffAreOffWhileTheGameRunsAndComeBackAfter)
{
    win::STICKYKEYS sticky; // off, with its hot key
    sticky.dwFlags = win::SKF_AVAILABLE | win::SKF_HOTKEYACTIVE | win::SKF_CONFIRMHOTKEY;
    win::SystemParametersInfoA(win::SPI_SETSTICKYKEYS, sizeof(sticky), &sticky, 0);
    win::FILTERKEYS filter; // on: left alone
    filter.dwFlags = 1 | 0x4 | 0x8;
    win::SystemParametersInfoA(win::SPI_SETFILTERKEYS, sizeof(filter), &filter, 0);

    auto stickyFlags = [] {
        win::STICKYKEYS now;
        win::SystemParametersInfoA(win::SPI_GETSTICKYKEYS, sizeof(now), &now, 0);
        return now.dwFlags;
    };
    auto filterFlags = [] {
        win::FILTERKEYS now;
        win::SystemParametersInfoA(win::SPI_GETFILTERKEYS, sizeof(now), &now, 0);
        return now.dwFlags;
    };
    // Save has to come before any Set. SetAccessibilityKeys(1) restores from what was saved here.
    SaveAccessibilityKeys();
    SetAccessibilityKeys(0);
    // With the feature off, its hot-key flags are stripped and only SKF_AVAILABLE is left. Filter
    // keys, being on, are untouched.
    EXPECT_EQ(stickyFlags(), uint32_t(win::SKF_AVAILABLE));
    EXPECT_EQ(filterFlags(), filter.dwFlags);
    // Restoring gives back the saved flags exactly, hot keys included.
    SetAccessibilityKeys(1);
    EXPECT_EQ(stickyFlags(), sticky.dwFlags);
    EXPECT_EQ(filterFlags(), filter.dwFlags);
}

TEST_F(WinMainTest, ANormalRunRestoresTheSystemAsItFoundIt)
{
    win::STICKYKEYS sticky;
    sticky.dwFlags = win::SKF_AVAILABLE | win::SKF_HOTKEYACTIVE;
    win::SystemParametersInfoA(win::SPI_SETSTICKYKEYS, sizeof(sticky), &sticky, 0);
    EXPECT_EQ(WinMain(), 0);
    EXPECT_EQ(Log().back(), "Unloading Log/Memory Mannager...");
    win::STICKYKEYS after;
    win::SystemParametersInfoA(win::SPI_GETSTICKYKEYS, sizeof(after), &after, 0);
    // After a whole run the sticky-keys flags read back exactly as they were set before it.
    EXPECT_EQ(after.dwFlags, sticky.dwFlags);
    EXPECT_FALSE(win::ScreenSaverRunningFlag());
}
