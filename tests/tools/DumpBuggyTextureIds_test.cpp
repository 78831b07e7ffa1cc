// qv7-dump on the item database's ID lists: the IDs each reader keeps; an
// exclusion list whose count does not fit gives the whole IDs it holds, the
// bad count logged on stderr.
#include "tests/shell/TestLog.h"
#include "tools/writers/TextureContainerWriter.h"

#include "tests/tools/DumpToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
// Writes the bytes as they are, with no header added and the write left unchecked.
void Save(const std::string& path, std::vector<uint8_t> bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(DumpBuggyTextureIds, PrintsTheIdsEachListHolds)
{
    TempDir dir;
    // The list keeps a duplicate and a -1, and the dump must print both as stored; the extra byte
    // after the list shows as "ignoredBytes":1.
    std::vector<uint8_t> listed = BuildBuggyTextureIdList({5000, -1, 5000}).Bytes();
    listed.push_back(9);
    Save(dir.Path() + "Textures2.dbs", listed);
    Save(dir.Path() + "Maps_srt_ex.qvx", BuildMapTextureList({4101, 4102}).Bytes());
    const DumpRun ids = RunDump(dir.Path() + "Textures2.dbs");
    EXPECT_EQ(ids.exitCode, 0);
    EXPECT_NE(ids.out.find(R"({"ids":[5000,-1,5000],"ignoredBytes":1})"), std::string::npos) << ids.out;
    const DumpRun excluded = RunDump(dir.Path() + "Maps_srt_ex.qvx");
    EXPECT_EQ(excluded.exitCode, 0);
    EXPECT_NE(excluded.out.find(R"({"excluded":[4101,4102]})"), std::string::npos) << excluded.out;
}

TEST(DumpBuggyTextureIds, ACountBeyondTheFileGivesTheIdsItHolds)
{
    TempDir dir;
    std::vector<uint8_t> cut = BuildMapTextureList({4101, 4102}).Bytes();
    // Dropping the last 4 bytes removes the second ID but leaves its count of 2. With 4 bytes
    // left, one ID fits, so 4101 is printed.
    cut.resize(cut.size() - 4);
    Save(dir.Path() + "Maps_srt_ex.qvx", cut);
    const DumpRun excluded = RunDump(dir.Path() + "Maps_srt_ex.qvx");
    EXPECT_EQ(excluded.exitCode, 0);
    EXPECT_NE(excluded.out.find(R"({"excluded":[4101]})"), std::string::npos) << excluded.out;
    // The message gives the stored count (2), the bytes actually there (4) and how many IDs were
    // read (1).
    EXPECT_NE(excluded.err.find("a count of 2 for 4 bytes; IDs excluded: 1"), std::string::npos)
        << excluded.err;
    // A missing file is refused even though a cut file is not.
    EXPECT_EQ(RunDump(dir.Path() + "missing/Textures2.dbs").exitCode, 1);
}
} // namespace
