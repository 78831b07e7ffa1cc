// qv7-dump on Profiles.dtx: every stored field of every profile, names as
// UTF-8; a foreign version, a broken or a missing file is refused with exit
// code 1.
#include "tests/shell/TestLog.h"
#include "tools/writers/ProfilesWriter.h"

#include "tests/tools/DumpToolRun.h"
#include "tests/tools/JsonCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
TEST(DumpProfiles, PrintsEveryField)
{
    TempDir dir;
    // The name holds double quotes, so the first fragment also checks that the dump escapes them
    // in JSON.
    ASSERT_TRUE(
        BuildProfilesFile({SampleProfileEntry("Ann \"A\"", 1)}).SaveToFile(dir.Path() + "Profiles.dtx"));
    const DumpRun run = RunDump(dir.Path() + "Profiles.dtx");
    ASSERT_EQ(run.exitCode, 0);
    // The fragments run in output order but are each matched on their own as substrings, so one
    // may end mid-array; a miss prints the first 600 characters.
    for (
        const char* part :
        {R"({"recordSize":1064,"profiles":[{"name":"Ann \"A\"","gender":2,"difficultyChosen":1,"difficulty":1,)",
         R"("tutorialOfferPending":0,"money":1235,"ownedItems":[4,7,5],"ownedBuggies":[{"model":10,"parts":[{"item":4,)",
         R"("visible":1},{"item":6,"mount":[0.5,-0.5,)",
         R"("currentBuggy":2,"ammunition":[1000,251,3000,40])",
         R"("tutorialUnlocked":[1,1,1,0,0],"highestModel":4,"bestTimes":[[{"date":"12-24-26 10:11:12","bestLap":61001,)",
         R"([{"date":"*","bestLap":1,"total":2,"items":3}]])",
         R"({"firstValue":8,"stats":[1000,1000,1000,996],"lastValue":4,"ownedParts":[{"item":5,)",
         R"("model":14,"parts":[{"item":4,)"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out.substr(0, 600);
}

// Profiles.dtx keeps names in Windows-1252: "Zo\xEB" is Zoë, which the dump
// writes as UTF-8 so that its output is JSON.
TEST(DumpProfiles, ANonAsciiNameIsWrittenAsValidUtf8Json)
{
    TempDir dir;
    // In Windows-1252, "\xEB" is ë and "\x80" is the euro sign, which is outside Latin-1. The
    // second profile therefore covers a byte that needs a three-byte UTF-8 sequence.
    ASSERT_TRUE(BuildProfilesFile({SampleProfileEntry("Ann", 1), SampleProfileEntry("Zo\xEB \x80", 2)})
                    .SaveToFile(dir.Path() + "Profiles.dtx"));
    const DumpRun run = RunDump(dir.Path() + "Profiles.dtx");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole output is parsed, so any byte that is not valid UTF-8 fails here before names are
    // compared.
    const JsonCheck json(run.out);
    ASSERT_TRUE(json.Valid()) << json.Error() << "\n" << run.out.substr(0, 300);
    // Collects every string under a "name" key, so the test does not depend on the order of
    // profiles or fields.
    const std::vector<std::string> names = json.StringsUnder("name");
    // ë becomes C3 AB and € becomes E2 82 AC in UTF-8; the space between them is kept.
    EXPECT_NE(std::find(names.begin(), names.end(), "Zo\xC3\xAB \xE2\x82\xAC"), names.end())
        << ::testing::PrintToString(names);
    EXPECT_NE(std::find(names.begin(), names.end(), "Ann"), names.end());
}

TEST(DumpProfiles, RefusesForeignBrokenAndMissingFilesWithOne)
{
    TempDir dir;
    // A record size of 1065 rather than the 1064 printed above marks a foreign version, refused
    // with exit code 1.
    ASSERT_TRUE(BuildProfilesFile({ProfileEntry()}, 1065).SaveToFile(dir.Path() + "Profiles.dtx"));
    EXPECT_EQ(RunDump(dir.Path() + "Profiles.dtx").exitCode, 1);
    // An eight-byte file under a differently cased name must be refused as broken.
    std::ofstream(dir.Path() + "profiles.DTX", std::ios::binary) << std::string("\x28\x04\0\0\x01\0\0\0", 8);
    EXPECT_EQ(RunDump(dir.Path() + "profiles.DTX").exitCode, 1);
    EXPECT_EQ(RunDump(dir.Path() + "missing/Profiles.dtx").exitCode, 1);
}
} // namespace
