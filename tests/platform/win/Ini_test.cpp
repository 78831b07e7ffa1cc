// Private-profile reads and writes on small fixture files, checked against
// what Windows' own calls return and leave on disk.
#include "platform/win/Ini.h"
#include "tests/platform/io/KillDuringSave.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Each test gets its own fresh folder made by mkdtemp, with m_path naming a Settings.ini inside it
// that is not created here, so a test starts from a missing file until it writes one; TearDown
// removes the folder whatever the test left in it.
class IniTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp overwrites the trailing XXXXXX in place, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/qv7-ini-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // Only the path is formed; MissingFileGivesDefaults relies on no file being there yet.
        m_path = (m_dir / "Settings.ini").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Binary mode writes each byte as given, so the CRLF fixtures reach the disk unchanged; the
    // temporary stream closes at the end of the statement, before the code under test opens the
    // file.
    void Write(const std::string& text) const { std::ofstream(m_path, std::ios::binary) << text; }
    // Returns the file's exact bytes; a missing file reads as an empty string.
    std::string Read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Lets tests check that nothing else, such as a leftover temporary file, sits next to
    // Settings.ini.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // The "<default>" fallback lets a missing key be told apart from a key whose value is empty.
    std::string GetString(const char* section, const char* key, const char* fallback = "<default>") const
    {
        char out[64];
        win::GetPrivateProfileStringA(section, key, fallback, out, sizeof out, m_path);
        // Builds the string from the buffer up to its terminator, so the call must always
        // terminate out within its 64 bytes.
        return out;
    }

    fs::path m_dir;
    std::string m_path;
};

// Each line tests one reading rule: padding around keys and values, signs, trailing letters,
// quotes, a line without '=', a commented key, a second [main] that differs only in case, a key
// repeated in another case, and a header padded inside and out.
const char* const kReadFixture = "; read fixture\n"
                                 "[MAIN]\n"
                                 "Debug=1\n"
                                 "  Windowed  =   0  \n"
                                 "Negative=-1\n"
                                 "Plus=+7\n"
                                 "Word=abc\n"
                                 "Mixed=12abc\n"
                                 "Empty=\n"
                                 "Padded=   42   \n"
                                 "QuotedNumber=\"5\"\n"
                                 "Quoted=\"  hello  \"\n"
                                 "Single='x'\n"
                                 "Unmatched=\"abc\n"
                                 "Bare\n"
                                 ";Commented=3\n"
                                 "[main]\n"
                                 "Debug=5\n"
                                 "Only=6\n"
                                 "[Options]\n"
                                 "debug=9\n"
                                 "Dup=first\n"
                                 "DUP=second\n"
                                 "  [ Spaced ]  \n"
                                 "Key = value with spaces  \n";

// Turns every "\n" into "\r\n", so "a\nb" becomes "a\r\nb" and one fixture covers both line ends.
std::string WithCrlf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST_F(IniTest, ReadsLikeWindowsWithLfAndCrlf)
{
    struct IntCase
    {
        const char* section;
        const char* key;
        int expected;
    };
    // Mixed=12abc reads 12 from its leading digits, while Word=abc reads 0 and not the default;
    // Empty, Bare and Only give the default 33, Only because its [main] comes after [MAIN].
    const IntCase ints[] = {
        {"MAIN", "Debug", 1},        {"main", "DEBUG", 1},     {"MAIN", "Windowed", 0},
        {"MAIN", "Negative", -1},    {"MAIN", "Plus", 7},      {"MAIN", "Word", 0},
        {"MAIN", "Mixed", 12},       {"MAIN", "Empty", 33},    {"MAIN", "Padded", 42},
        {"MAIN", "QuotedNumber", 5}, {"MAIN", "Bare", 33},     {"MAIN", ";Commented", 33},
        {"MAIN", "Commented", 33},   {"MAIN", "Only", 33},     {"Options", "Debug", 9},
        {"MAIN", "Missing", 33},     {"Nowhere", "Debug", 33},
    };
    struct StringCase
    {
        const char* section;
        const char* key;
        const char* expected;
    };
    const StringCase strings[] = {
        {"MAIN", "Quoted", "  hello  "},
        {"MAIN", "Single", "x"},
        {"MAIN", "Unmatched", "\"abc"},
        {"MAIN", "Padded", "42"},
        {"MAIN", "Bare", ""},
        {"MAIN", "Empty", ""},
        {"Options", "dup", "first"},
        {"spaced", "KEY", "value with spaces"},
        {"MAIN", "Missing", "<default>"},
        {"Nowhere", "Debug", "<default>"},
    };
    // The same tables run once on the LF text and once on its CRLF copy, rewriting the file each
    // time.
    for (const std::string& text : {std::string(kReadFixture), WithCrlf(kReadFixture)})
    {
        Write(text);
        for (const IntCase& c : ints)
            EXPECT_EQ(win::GetPrivateProfileIntA(c.section, c.key, 33, m_path), c.expected)
                << "[" << c.section << "] " << c.key;
        for (const StringCase& c : strings)
            EXPECT_EQ(GetString(c.section, c.key), c.expected) << "[" << c.section << "] " << c.key;
    }
}

// A file cut off anywhere (inside a header, a key or a value, without its
// last line end) reads what is there and gives the default for the rest.
TEST_F(IniTest, CutFileReadsWhatIsThere)
{
    const std::string whole = "[MAIN]\r\nDebug=12\r\n[Options]\r\nDetail=3\r\n";
    struct Case
    {
        size_t size;
        int debug;
        int detail;
    };
    // "[MAIN]\r\n" is bytes 0..7, so size 14 ends at "Debug=" with an empty value (33), 15 ends at
    // "Debug=1" (1), and 18 would complete the line; "Detail=" ends at 36 and the 3 is byte 36, so
    // 36 gives 33 and 37 gives 3.
    const Case cases[] = {{3, 33, 33},  {9, 33, 33},  {14, 33, 33}, {15, 1, 33}, {22, 12, 33},
                          {28, 12, 33}, {36, 12, 33}, {37, 12, 3},  {38, 12, 3}, {whole.size(), 12, 3}};
    for (const Case& c : cases)
    {
        Write(whole.substr(0, c.size));
        EXPECT_EQ(win::GetPrivateProfileIntA("MAIN", "Debug", 33, m_path), c.debug) << c.size;
        EXPECT_EQ(win::GetPrivateProfileIntA("Options", "Detail", 33, m_path), c.detail) << c.size;
    }
}

TEST_F(IniTest, MissingFileGivesDefaults)
{
    // A read of a missing file returns the default and must not create the file, which the empty
    // folder check confirms.
    EXPECT_EQ(win::GetPrivateProfileIntA("MAIN", "Debug", -4, m_path), -4);
    EXPECT_EQ(GetString("MAIN", "Debug", "EN"), "EN");
    // A null default copies out as an empty string.
    EXPECT_EQ(GetString("MAIN", "Debug", nullptr), "");
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(IniTest, StringCopyIsCutAndTerminated)
{
    Write("[S]\nK=abcdef\n");
    // The buffer is filled with 'x' first, so a passing check proves the terminator was written.
    char out[4] = {'x', 'x', 'x', 'x'};
    // Four bytes hold three characters and the terminator; the returned count leaves out the
    // terminator.
    EXPECT_EQ(win::GetPrivateProfileStringA("S", "K", "", out, sizeof out, m_path), 3u);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(win::GetPrivateProfileStringA("S", "Missing", "0123456", out, sizeof out, m_path), 3u);
    EXPECT_STREQ(out, "012");
    // A one-byte buffer holds only the terminator, so 0 is returned.
    EXPECT_EQ(win::GetPrivateProfileStringA("S", "K", "", out, 1, m_path), 0u);
    EXPECT_STREQ(out, "");
}

// Holds a padded key, a line without '=', a windowed key under another section, a blank line
// before [Sound] and a second [main], so the write cases can show what stays untouched.
const char* const kWriteFixture = "; Game settings\n"
                                  "[MAIN]\n"
                                  "Debug=0\n"
                                  "Windowed = 0\n"
                                  "something odd\n"
                                  "[Options]\n"
                                  "Detail=4\n"
                                  "windowed=0\n"
                                  "\n"
                                  "[Sound]\n"
                                  "SoundVolume=50\n"
                                  "[main]\n"
                                  "Debug=7\n";

TEST_F(IniTest, WritesChangeOnlyTheirLine)
{
    struct Case
    {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        const char* expected;
    };
    // Each case starts from the unchanged fixture; an update rewrites the whole line as key=value
    // in the file's spelling, so "Windowed = 0" becomes "Windowed=1", and a new key goes before
    // the blank line ending its section.
    const Case cases[] = {
        {"update in place, the file's spelling kept", "main", "WINDOWED", "1",
         "; Game settings\n[MAIN]\nDebug=0\nWindowed=1\nsomething odd\n[Options]\nDetail=4\nwindowed=0\n\n"
         "[Sound]\nSoundVolume=50\n[main]\nDebug=7\n"},
        {"first duplicate section wins", "MAIN", "debug", "-1",
         "; Game settings\n[MAIN]\nDebug=-1\nWindowed = 0\nsomething odd\n[Options]\nDetail=4\nwindowed=0\n\n"
         "[Sound]\nSoundVolume=50\n[main]\nDebug=7\n"},
        {"new key after the last entry of its section", "Options", "Adapter", "2",
         "; Game settings\n[MAIN]\nDebug=0\nWindowed = 0\nsomething odd\n[Options]\nDetail=4\nwindowed=0\n"
         "Adapter=2\n\n[Sound]\nSoundVolume=50\n[main]\nDebug=7\n"},
        {"new section at the end", "Keys", "Key1_Respawn", "-1",
         "; Game settings\n[MAIN]\nDebug=0\nWindowed = 0\nsomething odd\n[Options]\nDetail=4\nwindowed=0\n\n"
         "[Sound]\nSoundVolume=50\n[main]\nDebug=7\n\n[Keys]\nKey1_Respawn=-1\n"},
        {"null value deletes the first key", "MAIN", "Debug", nullptr,
         "; Game settings\n[MAIN]\nWindowed = 0\nsomething odd\n[Options]\nDetail=4\nwindowed=0\n\n"
         "[Sound]\nSoundVolume=50\n[main]\nDebug=7\n"},
        {"deleting a missing key changes nothing", "MAIN", "Missing", nullptr, kWriteFixture},
        {"null key deletes the section", "sound", nullptr, nullptr,
         "; Game settings\n[MAIN]\nDebug=0\nWindowed = 0\nsomething odd\n[Options]\nDetail=4\nwindowed=0\n\n"
         "[main]\nDebug=7\n"},
    };
    for (const Case& c : cases)
    {
        Write(kWriteFixture);
        EXPECT_TRUE(win::WritePrivateProfileStringA(c.section, c.key, c.value, m_path)) << c.what;
        EXPECT_EQ(Read(), c.expected) << c.what;
        // Each write must leave Settings.ini as the folder's only entry.
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Settings.ini"})
            << c.what << ": temporary file left";
    }
}

TEST_F(IniTest, CreatesFileAndReadsBackWhatItWrote)
{
    ASSERT_TRUE(win::WritePrivateProfileStringA("Language", "Version", "EN", m_path));
    ASSERT_TRUE(win::WritePrivateProfileStringA("Keys", "Key2_Shoot", "-1", m_path));
    // The case differs from the first write, so this updates Version in place, keeping the first
    // write's spelling; a section appended to a file that has content is set off by a blank line.
    ASSERT_TRUE(win::WritePrivateProfileStringA("language", "VERSION", "DE", m_path));
    EXPECT_EQ(Read(), "[Language]\nVersion=DE\n\n[Keys]\nKey2_Shoot=-1\n");
    EXPECT_EQ(GetString("LANGUAGE", "version"), "DE");
    EXPECT_EQ(win::GetPrivateProfileIntA("Keys", "Key2_Shoot", 29, m_path), -1);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Settings.ini"});
}

TEST_F(IniTest, KeepsCrlfLineEnds)
{
    // The added Windowed line takes the CRLF ending the file already uses.
    Write("[MAIN]\r\nDebug=0\r\n");
    ASSERT_TRUE(win::WritePrivateProfileStringA("MAIN", "Debug", "1", m_path));
    ASSERT_TRUE(win::WritePrivateProfileStringA("MAIN", "Windowed", "1", m_path));
    EXPECT_EQ(Read(), "[MAIN]\r\nDebug=1\r\nWindowed=1\r\n");
}

TEST_F(IniTest, FailedWriteChangesNothing)
{
    std::string missingFolder = (m_dir / "absent" / "Settings.ini").string();
    // The write fails and must not create the missing folder either.
    EXPECT_FALSE(win::WritePrivateProfileStringA("MAIN", "Debug", "1", missingFolder));
    EXPECT_FALSE(fs::exists(m_dir / "absent"));

    // A path that is a folder cannot be read as a settings file.
    fs::create_directory(m_path);
    EXPECT_FALSE(win::WritePrivateProfileStringA("MAIN", "Debug", "1", m_path));
    EXPECT_TRUE(fs::is_directory(m_path));
    fs::remove(m_path);

    // A line break would split the entry into two lines that read back differently.
    EXPECT_FALSE(win::WritePrivateProfileStringA("MAIN", "Debug", "1\n[Evil]", m_path));
    EXPECT_FALSE(fs::exists(m_path));

    // Root is not stopped by folder permissions, so the write would succeed and the check would
    // not hold.
    if (::geteuid() != 0) // root writes into read-only folders anyway
    {
        Write("[MAIN]\nDebug=0\n");
        // Read and execute only: the existing file stays readable but no entry can be added or
        // renamed in the folder, and the failed write must leave the old bytes.
        fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(win::WritePrivateProfileStringA("MAIN", "Debug", "1", m_path));
        // Permissions are restored before reading back and before TearDown, which could not remove
        // the file from a read-only folder.
        fs::permissions(m_dir, fs::perms::owner_all);
        EXPECT_EQ(Read(), "[MAIN]\nDebug=0\n");
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Settings.ini"});
    }
}

TEST_F(IniTest, SeveralEntriesGoInOneSaveOrNotAtAll)
{
    Write("; kept\r\n[Keys]\r\nKey1_Respawn=28\r\n");
    const std::vector<win::IniEntry> entries = {
        {"Keys", "Key1_Respawn", "19"}, {"Keys", "Key2_Respawn", "-1"}, {"Controller", "Device", "0"}};
    ASSERT_TRUE(win::WritePrivateProfileEntries(entries, m_path));
    // The comment and CRLF endings are kept; Key2_Respawn follows the last entry of [Keys], and
    // the new [Controller] section comes after a blank line.
    EXPECT_EQ(Read(),
              "; kept\r\n[Keys]\r\nKey1_Respawn=19\r\nKey2_Respawn=-1\r\n\r\n[Controller]\r\nDevice=0\r\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Settings.ini"});

    // One refused entry refuses them all.
    const std::string before = Read();
    // A key containing '=' is refused, and the valid Key1_Respawn=2 beside it is not written
    // either.
    EXPECT_FALSE(
        win::WritePrivateProfileEntries({{"Keys", "Key1_Respawn", "2"}, {"Keys", "Bad=Key", "1"}}, m_path));
    EXPECT_EQ(Read(), before);
    // An empty list succeeds and leaves the file as it was.
    EXPECT_TRUE(win::WritePrivateProfileEntries({}, m_path));
    EXPECT_EQ(Read(), before);
}
} // namespace

namespace
{
// Settings.ini as the game writes it: its sections and keys, with the
// volume the test changes.
std::string SettingsText(int volume)
{
    // Forty filler keys under [Options], Key0=0 up to Key39=273, make the file much larger than
    // the one line the test changes.
    std::string text = "[MAIN]\nDebug=0\nWindowed=0\n[Options]\n";
    for (int i = 0; i < 40; ++i)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i * 7) + "\n";
    return text + "[Sound]\nSoundVolume=" + std::to_string(volume) + "\n";
}
} // namespace

// A process killed while it writes a setting, after a spread of delays: the
// file left is the old or the new one, whole, every other key in place.
TEST_F(IniTest, AProcessKilledWhileWritingLeavesTheOldOrTheNewFileWhole)
{
    // The two texts differ only in SoundVolume, 50 against 90.
    const std::string before = SettingsText(50), after = SettingsText(90);
    // A fixed seed makes the sequence of kill delays the same on every run.
    std::mt19937 random(26);
    int sawBefore = 0, sawAfter = 0;
    for (int round = 0; round < 60; ++round)
    {
        Write(before);
        // The child rewrites the volume to 90 and back to 50 without end until it is killed after
        // a delay from 0 to 2999 as KillDuring counts it.
        killtest::KillDuring(
            [&]
            {
                for (;;)
                {
                    win::WritePrivateProfileStringA("Sound", "SoundVolume", "90", m_path);
                    win::WritePrivateProfileStringA("Sound", "SoundVolume", "50", m_path);
                }
            },
            random() % 3000);
        const std::string onDisk = Read();
        // Any other content is a mix of the two or a cut file.
        ASSERT_TRUE(onDisk == before || onDisk == after) << "round " << round << ":\n" << onDisk;
        (onDisk == before ? sawBefore : sawAfter) += 1;
    }
    // Both counts being above zero shows the kills landed at different points of the alternating
    // writes.
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
}
