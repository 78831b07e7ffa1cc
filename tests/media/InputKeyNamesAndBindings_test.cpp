// The key-name table the binding pages show, and resetting and saving the
// bindings to Settings.ini.
#include "media/KeyBindings.h"
#include "media/KeyNames.h"

#include "platform/input/KeyCodes.h"
#include "platform/win/Ini.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Every row needs a name under 260 characters and a code no other row has; 144 rows fall below
// 256, every QV7_KEY_CODE_LIST code appears, and 500 to 561 all appear except 512 and 513.
TEST(KeyNames, TableNamesEveryKeyboardAndControllerCodeOnceInTheGamesOrder)
{
    std::set<InputCode> codes;
    int keyboard = 0;
    for (const KeyNameEntry& entry : kKeyNames)
    {
        ASSERT_NE(entry.name, nullptr);
        EXPECT_LT(std::strlen(entry.name), 260u);
        // insert's second member is false when the code is already in the set, so a repeated row
        // fails here and prints that code.
        EXPECT_TRUE(codes.insert(entry.code).second) << entry.code;
        // The comparison adds 1 or 0, counting the rows whose code is below 256.
        keyboard += entry.code < 256;
    }
    EXPECT_EQ(keyboard, 144);
    // Every key the input layer can report has a name, and no other.
#define QV7_EXPECT_NAMED(name, code) EXPECT_EQ(codes.count(code), 1u) << #name;
    // The list calls the helper once per name and code; a code with no row fails showing the
    // stringized name.
    QV7_KEY_CODE_LIST(QV7_EXPECT_NAMED)
#undef QV7_EXPECT_NAMED
    for (InputCode code = 500; code <= 561; ++code)
        EXPECT_EQ(codes.count(code), (code == 512 || code == 513) ? 0u : 1u) << code;
    // The keyboard rows keep the game's order, not the codes'; the
    // controller rows follow them.
    EXPECT_STREQ(kKeyNames[0].name, "BACKSPACE");
    EXPECT_STREQ(kKeyNames[1].name, "TAB");
    EXPECT_STREQ(kKeyNames[2].name, "KANA");
    EXPECT_STREQ(kKeyNames[143].name, "APOSTROPHE");
    // Index 144 is the first row after the 144 keyboard rows, so the controller rows start at code
    // 500.
    EXPECT_EQ(kKeyNames[144].code, 500);
}

// GetKeyName gives the row's text for a named code and nullptr for any code without a row.
TEST(KeyNames, LookupGivesTheNamesThePagesShow)
{
    struct Case
    {
        InputCode code;
        const char* name;
    };
    // BUTTON1 to BUTTON9 end in a space, making them eight characters long like BUTTON10 to
    // BUTTON32.
    const Case cases[] = {
        {1, "ESCAPE"},
        {28, "RETURN"},
        {2, "KEY 1"},
        {11, "KEY 0"},
        {30, "KEY A"},
        {14, "BACKSPACE"},
        {57, "SPACE BAR"},
        {200, "UP"},
        {201, "PAGE UP"},
        {209, "PAGE DOWN"},
        {29, "LEFT CONTROL"},
        {157, "RIGHT CONTROL"},
        {42, "LEFT SHIFT"},
        {184, "RIGHT ALT"},
        {156, "ENTER (On numpad)"},
        {72, "KEY 8 (On numpad)"},
        {74, "SUBSTRACT"},
        {41, "ACCENT GRAVE"},
        {86, "OEM"},
        {219, "LEFT WINDOWS KEY"},
        {221, "APPLICATION MENU"},
        {87, "F11"},
        {500, "POSITION_X_NEG"},
        {511, "ROTATION_Z_POS"},
        {514, "POV0_UP"},
        {529, "POV3_LEFT"},
        {530, "BUTTON1 "},
        {538, "BUTTON9 "},
        {539, "BUTTON10"},
        {561, "BUTTON32"},
    };
    for (const Case& c : cases)
    {
        const char* name = GetKeyName(c.code);
        ASSERT_NE(name, nullptr) << c.code;
        EXPECT_STREQ(name, c.name);
    }
    // 0x54 is a gap in the keyboard range, 256, 499 and 562 lie just outside the ranges, and 512
    // and 513 are the two unnamed controller codes.
    for (InputCode absent : {-1, 0, 0x54, 256, 499, 512, 513, 562})
        EXPECT_EQ(GetKeyName(absent), nullptr) << absent;
    for (InputCode button = 530; button <= 561; ++button)
        EXPECT_EQ(std::strlen(GetKeyName(button)), 8u);
}

// Each test gets an empty folder as g_programDir, where Settings.ini is written, and a fresh
// QV7_Windows whose m_Settings.Keys the binding functions use.
class KeyBindingsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // One folder per test process: ctest runs the cases of this file side by side.
        dir = fs::temp_directory_path() / ("qv7_keybindings_" + std::to_string(::getpid()));
        // Clears anything left by an earlier process with the same id.
        fs::remove_all(dir);
        fs::create_directories(dir);
        g_programDir = dir.string() + "/";
        windows = std::make_unique<QV7_Windows>();
    }
    void TearDown() override
    {
        windows.reset();
        fs::remove_all(dir);
    }
    std::string Ini() const { return (dir / "Settings.ini").string(); }

    fs::path dir;
    std::unique_ptr<QV7_Windows> windows;
};

TEST_F(KeyBindingsTest, ResetRestoresTheDefaultsWithoutWriting)
{
    // Index 0 is the Key1 code and index 1 the Key2 code; 540 in both makes any slot the reset
    // skips show up.
    for (auto& pair : windows->m_Settings.Keys)
        pair[0] = pair[1] = 540;
    ResetKeyBindings();
    const GameSettings& settings = windows->m_Settings;
    EXPECT_EQ(settings.Keys[KEY_Respawn][0], 28);
    EXPECT_EQ(settings.Keys[KEY_Respawn][1], 19);
    EXPECT_EQ(settings.Keys[KEY_Pause][1], 197);
    EXPECT_EQ(settings.Keys[KEY_SelectWeapon5][0], 6);
    EXPECT_EQ(settings.Keys[KEY_SelectWeapon5][1], -1);
    EXPECT_EQ(settings.Keys[KEY_PreviousWeapon][0], 201);
    EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(KeyBindingsTest, SaveWritesAllFiftyTwoEntriesAndKeepsTheRestOfTheFile)
{
    {
        // Another section and an older Key1_Horn value: the save must replace that value and keep
        // Debug=1.
        std::ofstream file(Ini());
        file << "[MAIN]\nDebug=1\n[Keys]\nKey1_Horn=3\n";
    }
    // A controller code and -1 both have to survive the trip through the file.
    windows->m_Settings.Keys[KEY_Horn][0] = 545;
    windows->m_Settings.Keys[KEY_Shoot][1] = -1;
    SaveKeyBindings();

    EXPECT_EQ(win::GetPrivateProfileIntA("MAIN", "Debug", 0, Ini()), 1);
    // Each action is read back under Key1_ or Key2_ plus its kKeyActions name; the -99 default
    // makes a missing entry fail instead of reading as 0.
    for (int action = 0; action < KEY_ACTION_COUNT; ++action)
    {
        for (int which = 0; which < 2; ++which)
        {
            const std::string key = std::string(which ? "Key2_" : "Key1_") + kKeyActions[action].name;
            EXPECT_EQ(win::GetPrivateProfileIntA("Keys", key.c_str(), -99, Ini()),
                      windows->m_Settings.Keys[action][which])
                << key;
        }
    }
    // The raw text is checked too, for the exact lines written and their order in the section.
    std::stringstream text;
    text << std::ifstream(Ini()).rdbuf();
    EXPECT_NE(text.str().find("Key1_Horn=545"), std::string::npos);
    EXPECT_NE(text.str().find("Key2_Shoot=-1"), std::string::npos);
    // Key1_Respawn comes first in the section, Key2_PreviousWeapon last.
    EXPECT_LT(text.str().find("Key1_Respawn"), text.str().find("Key2_PreviousWeapon"));
}
} // namespace
