// The dump tool's own pieces: JSON text, name matching and the exit codes of
// the binary for files it has no loader for.
#include "tools/dump/DumpKinds.h"
#include "tools/dump/JsonWriter.h"

#include "tests/tools/JsonCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

TEST(JsonWriter, PlacesCommasAndEscapes)
{
    std::ostringstream text;
    JsonWriter out(text);
    out.BeginObject();
    out.Field("name", "a \"b\"\n");
    out.Key("list");
    out.BeginArray();
    out.Integer(1);
    out.Number(NAN);
    out.BeginObject();
    out.Field("x", 0.5);
    out.EndObject();
    out.EndArray();
    out.Field("ok", true);
    out.EndObject();
    EXPECT_EQ(text.str(), R"({"name":"a \"b\"\u000a","list":[1,null,{"x":0.5}],"ok":true})");
}

// Strings are the game's Windows-1252 text: every byte becomes one character
// in UTF-8, controls escaped, so any name a file holds makes valid JSON.
TEST(JsonWriter, WritesEveryWindows1252ByteAsOneUtf8Character)
{
    std::string bytes;
    // All 256 byte values go in, NUL included, which std::string holds.
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    std::ostringstream text;
    JsonWriter out(text);
    out.BeginObject();
    out.Field("name", bytes);
    out.EndObject();
    const JsonCheck json(text.str());
    ASSERT_TRUE(json.Valid()) << json.Error();
    const std::vector<std::string> names = json.StringsUnder("name");
    ASSERT_EQ(names.size(), 1u);
    // Back to code points.
    std::vector<char32_t> decoded;
    // The decoder handles only one- to three-byte sequences, which is enough because Windows-1252
    // maps every byte below U+10000. Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    for (size_t i = 0; i < names[0].size();)
    {
        const unsigned char lead = static_cast<unsigned char>(names[0][i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(names[0][i + size_t(k)]) & 0x3F);
        decoded.push_back(c);
        i += size_t(length);
    }
    ASSERT_EQ(decoded.size(), 256u);
    // Each pair is a byte and the code point it must become. The five bytes Windows-1252 leaves
    // undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are expected as the code point of the same number.
    const std::pair<int, char32_t> samples[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
        {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019},
        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xEB, 0x00EB}, {0xFF, 0x00FF}};
    for (const auto& [byte, character] : samples)
        EXPECT_EQ(decoded[size_t(byte)], character) << byte;
    // 256 distinct code points mean no two bytes collapse into one character.
    EXPECT_EQ(std::set<char32_t>(decoded.begin(), decoded.end()).size(), 256u) << "no two bytes alike";
    for (const char* escaped : {"\\u0000", "\\u001f", "\\u007f", "\\u0081", "\\u009d", "\\\\", "\\\""})
        EXPECT_NE(text.str().find(escaped), std::string::npos) << escaped;
    EXPECT_NE(text.str().find("\xE2\x82\xAC"), std::string::npos) << "the euro sign as it is";

    // What the dump wrote before: the byte as it stands, which no JSON reader takes.
    EXPECT_FALSE(JsonCheck("{\"name\":\"Zo\xEB\"}").Valid());
    // A raw tab inside a string is refused as a control character.
    EXPECT_FALSE(JsonCheck("{\"name\":\"a\tb\"}").Valid());
}

TEST(DumpKinds, NumberedNames)
{
    struct Case
    {
        const char* name;
        bool matches;
    } cases[] = {{"Map1.map", true},   {"map12.MAP", true},    {"Map-1.map", true}, {"Map.map", false},
                 {"Map1x.map", false}, {"MapSHD1.map", false}, {"Map-.map", false}, {"Map1.mapx", false}};
    // These cases expect prefix and suffix to match regardless of case, at least one digit, an
    // optional '-' before the digits, and nothing else between them.
    for (const Case& c : cases)
        EXPECT_EQ(MatchesNumberedName(c.name, "Map", ".map"), c.matches) << c.name;
    EXPECT_EQ(NumberInName("Map-1.map", "Map"), -1);
    EXPECT_EQ(NumberInName("Map12.map", "Map"), 12);
}

TEST(DumpTool, UnknownFileAndUsageEndWithTwo)
{
    // QV7_BIN_DIR comes from the build. Standard error is discarded, and WEXITSTATUS reads the
    // exit code from system's POSIX status for an unknown file and for no arguments.
    std::string tool = std::string(QV7_BIN_DIR) + "/qv7-dump";
    EXPECT_EQ(WEXITSTATUS(std::system((tool + " nothing.known 2>/dev/null").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((tool + " 2>/dev/null").c_str())), 2);
}
