// qv7-dump on Triggers.qvx: the demo file prints its substitutes, figures with
// bones and sets, and triggers with what they resolved to; a broken file is
// refused with exit code 1; a cut file prints what the game keeps of it, the
// cut logged on stderr.
#include "tests/shell/TestLog.h"
#include "tools/demo/DemoFigures.h"

#include "tests/tools/DumpToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
TEST(DumpTriggers, PrintsFiguresBonesSetsAndTriggers)
{
    TempDir dir;
    ASSERT_TRUE(WriteDemoFigures(dir.Path()));
    const DumpRun run = RunDump(dir.Path() + "Triggers.qvx");
    ASSERT_EQ(run.exitCode, 0);
    for (
        const char* part :
        {R"("rigid":[{"id":100,"subsets":1)",
         R"("figures":[{"id":200,"bones":["Hips","Torso","Head","ArmL","ArmR"])", R"("paletteSize":5)",
         R"("name":"BUMP_BOTS","period":0.4)",
         R"({"name":"TRIG_GRONK_BUMP/BOTS","animatedMeshId":206,"animationSet":"BUMP_BOTS","rigidMeshId":106,"figureFound":true,"setFound":true,"rigidFound":true})"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out.substr(0, 600);
}

TEST(DumpTriggers, RefusesABrokenFileWithOneAndPrintsWhatACutFileKeeps)
{
    TempDir dir;
    // No rigid mesh or figure, one trigger whose name has a length of 0 (and
    // room for the smallest trigger after it).
    std::ofstream(dir.Path() + "Triggers.qvx", std::ios::binary)
        << std::string(8, '\0') << '\1' << std::string(23, '\0');
    EXPECT_EQ(RunDump(dir.Path() + "Triggers.qvx").exitCode, 1);
    EXPECT_EQ(RunDump(dir.Path() + "missing/Triggers.qvx").exitCode, 1);

    std::ofstream(dir.Path() + "Triggers.qvx", std::ios::binary | std::ios::trunc) << "\x05";
    const DumpRun cut = RunDump(dir.Path() + "Triggers.qvx");
    EXPECT_EQ(cut.exitCode, 0);
    EXPECT_EQ(cut.out, "{\"rigid\":[],\"figures\":[],\"triggers\":[]}\n");
    EXPECT_NE(cut.err.find("Triggers.qvx is cut short before the rigid mesh count; what follows is missing"),
              std::string::npos)
        << cut.err;
}
} // namespace
