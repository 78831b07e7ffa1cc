// qv7-dump on DatA.dat: a sound database prints its objects, lists and
// physics definitions; a broken one is refused with exit code 1.
#include "tests/race/buggies/BuggyDatabaseTestSupport.h"
#include "tests/shell/TestLog.h"

#include "tests/tools/DumpToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
TEST(DumpBuggyDatabase, PrintsObjectsListsAndPhysics)
{
    TempDir dir;
    // The small database is written through the same writer the game-side tests use, so the dump
    // reads a file whose contents the fragments below can name exactly.
    ASSERT_TRUE(WriteBuggyDatabase(dir.Path() + "DatA.dat", buggytest::SmallDatabase()));
    const DumpRun run = RunDump(dir.Path() + "DatA.dat");
    ASSERT_EQ(run.exitCode, 0);
    // Each fragment is matched as a plain substring of the output, so fragments may stop
    // mid-object; a miss prints the fragment and the first 400 characters of output.
    for (const char* part :
         {R"("names":[["Dune Hopper","Dune Hopper described"])", R"("models":[0,7])",
          R"("equipment":[2,1,6])", R"("extras":[5,4])", R"("level":3)", R"("rel0":1,"rel2":2)",
          R"("name":"uitlaat","position":[-700,100,50])", R"("mesh":{"id":7,"subsets":2)",
          R"("jointOrder":[{"kind":0,"index":0},{"kind":1,"index":0})"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out.substr(0, 400);
}

TEST(DumpBuggyDatabase, RefusesABrokenFileWithOne)
{
    TempDir dir;
    BuggyDatabaseDescription database = buggytest::SmallDatabase();
    // Object 2 is made its own parent, which the dump must refuse with exit code 1.
    database.objects[2].parent = 2;
    ASSERT_TRUE(WriteBuggyDatabase(dir.Path() + "DatA.dat", database));
    EXPECT_EQ(RunDump(dir.Path() + "DatA.dat").exitCode, 1);
    // A one-byte file under a different letter case must also be refused.
    std::ofstream(dir.Path() + "data.DAT", std::ios::binary) << "\x05";
    EXPECT_EQ(RunDump(dir.Path() + "data.DAT").exitCode, 1);
    // A path inside a directory that does not exist gives exit code 1.
    EXPECT_EQ(RunDump(dir.Path() + "missing/DatA.dat").exitCode, 1);
}
} // namespace
