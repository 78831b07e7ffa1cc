// Broken and cut Triggers.qvx files. A zero or over-long string and a broken
// rigid mesh are refused with the broken-file line and CDException, leaving
// the database empty. A file that ends before its counts and sizes say (cut
// anywhere, a count or a figure beyond its bytes) is logged and keeps every
// entry read whole before the cut. A figure whose .x does not give a
// drawable, animated skin is dropped with a log line and the entries after
// it still read from the right place.
#include "figures/QV7_TriggersSystem.h"

#include "platform/io/BinaryWriter.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Windows.h"
#include "tests/figures/FiguresTestSupport.h"

#include <cctype>

namespace
{
using Bytes = std::vector<uint8_t>;
const char kBrokenLine[] =
    "Critical Problem, File Broken, Application will crash to avoid any additional problems.";
const char kCutStart[] = "ERROR: Triggers System: Triggers.qvx ";
const char kCutEnd[] = "; what follows is missing";

struct Kept
{
    int rigid = 0, figures = 0, triggers = 0;
    bool operator==(const Kept&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Kept& kept)
{
    return out << kept.rigid << " rigid, " << kept.figures << " figures, " << kept.triggers << " triggers";
}

class TriggersFileBrokenTest : public figurestest::FiguresFixture
{
  protected:
    void ExpectRefused(const Bytes& bytes, const std::string& what)
    {
        Read(figurestest::SmallFile());
        enginetest::Log().clear();
        EXPECT_THROW(Read(bytes), CDException) << what;
        EXPECT_TRUE(enginetest::Logged(kBrokenLine)) << what << ::testing::PrintToString(enginetest::Log());
        EXPECT_EQ(KeptNow(), Kept{}) << what;
    }
    // Reads a cut file: the line naming where it ends, and what was kept.
    Kept ReadCut(const Bytes& bytes, const std::string& line, const std::string& what)
    {
        Read(figurestest::SmallFile());
        enginetest::Log().clear();
        EXPECT_NO_THROW(Read(bytes)) << what;
        EXPECT_TRUE(enginetest::Logged(kCutStart + line + kCutEnd))
            << what << ::testing::PrintToString(enginetest::Log());
        return KeptNow();
    }
    Kept KeptNow() const
    {
        return {triggers->m_Rigid.m_Objects.Count(), triggers->m_Animated.m_Figures.Count(),
                triggers->m_Triggers.Count()};
    }
};

Bytes Cut(const Bytes& bytes, size_t keep)
{
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
}

void PutUInt32(Bytes& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

bool IsCutLine(const std::string& line)
{
    return line.starts_with(kCutStart) && line.ends_with(kCutEnd);
}

// Every cut keeps a prefix of what the whole file holds: the further the
// cut, the more entries, each as written, never a half-read one.
TEST_F(TriggersFileBrokenTest, EveryCutIsLoggedAndKeepsTheEntriesBeforeIt)
{
    const TriggersFileDescription small = figurestest::SmallFile();
    const Bytes whole = WriteTriggersFile(small);
    Kept last;
    for (size_t keep = 0; keep < whole.size(); keep += 1 + keep / 7)
    {
        SCOPED_TRACE("cut at " + std::to_string(keep));
        Read(figurestest::SmallFile());
        enginetest::Log().clear();
        ASSERT_NO_THROW(Read(Cut(whole, keep)));
        EXPECT_TRUE(std::any_of(enginetest::Log().begin(), enginetest::Log().end(), IsCutLine))
            << ::testing::PrintToString(enginetest::Log());
        const Kept kept = KeptNow();
        EXPECT_GE(kept.rigid + kept.figures + kept.triggers, last.rigid + last.figures + last.triggers);
        EXPECT_TRUE(kept.figures == 0 || kept.rigid == 2) << kept;
        EXPECT_TRUE(kept.triggers == 0 || kept.figures == 2) << kept;
        for (int i = 0; i < kept.triggers; ++i)
            EXPECT_EQ(triggers->m_Triggers[i]->m_Name, small.triggers[size_t(i)].name);
        last = kept;
    }

    // At the end of each section: the next count is missing.
    TriggersFileDescription sections;
    sections.rigid = small.rigid;
    const size_t rigidEnd = WriteTriggersFile(sections).size() - 8;
    sections.animated = small.animated;
    const size_t figuresEnd = WriteTriggersFile(sections).size() - 4;
    EXPECT_EQ(ReadCut(Cut(whole, rigidEnd), "is cut short before the figure count", "after the rigid meshes"),
              (Kept{2, 0, 0}));
    EXPECT_EQ(ReadCut(Cut(whole, figuresEnd), "is cut short before the trigger count", "after the figures"),
              (Kept{2, 2, 0}));
    EXPECT_EQ(ReadCut(Cut(whole, whole.size() - 1), "is cut short in trigger 4", "the last byte"),
              (Kept{2, 2, 4}));
    EXPECT_EQ(ReadCut(Cut(whole, whole.size() - 6), "is cut short in trigger 4", "inside the last set name"),
              (Kept{2, 2, 4}));
    EXPECT_EQ(ReadCut(Cut(whole, 200), "is cut short in rigid mesh 0", "inside the first rigid mesh"),
              (Kept{0, 0, 0}));
}

TEST_F(TriggersFileBrokenTest, CountsAndSizesBeyondTheFileAreCutsAndBrokenStringsAreRefused)
{
    TriggersFileDescription empty;
    Bytes counts = WriteTriggersFile(empty);
    PutUInt32(counts, 0, 3);
    EXPECT_EQ(
        ReadCut(counts, "rigid mesh count 3 is larger than the file", "three rigid meshes in an empty file"),
        Kept{});
    counts = WriteTriggersFile(empty);
    PutUInt32(counts, 4, 0x7FFFFFFF);
    EXPECT_EQ(ReadCut(counts, "figure count 2147483647 is larger than the file", "a huge figure count"),
              Kept{});
    counts = WriteTriggersFile(empty);
    PutUInt32(counts, 8, 0xFFFFFFFF);
    EXPECT_EQ(
        ReadCut(counts, "trigger count 4294967295 is larger than the file", "a trigger count of 2^32 - 1"),
        Kept{});

    TriggersFileDescription one;
    one.rigid.push_back({10, MakeBoxMesh({5.0f, 10.0f, 5.0f}, figurestest::kTextureA, 10)});
    one.animated.push_back(figurestest::Figure(1, figurestest::FigureText(), figurestest::kTextureA));
    Bytes size = WriteTriggersFile(one);
    // After the rigid section, the figure count and the figure's id.
    const size_t figureSize = WriteTriggersFile({one.rigid, {}, {}}).size() - 8 + 4 + 4;
    PutUInt32(size, figureSize, uint32_t(size.size()));
    EXPECT_EQ(ReadCut(size, "is cut short in figure 1 of " + std::to_string(size.size()) + " bytes",
                      "a figure larger than the file"),
              (Kept{1, 0, 0}));

    const std::string tooLong(260, 'N');
    TriggersFileDescription named;
    named.triggers = {{"TRIG_FIRST", 1, "IDLE", 1}, {tooLong, 1, "IDLE", 1}};
    ExpectRefused(WriteTriggersFile(named), "a trigger name of 260");
    named.triggers = {{"TRIG_FIRST", 1, tooLong, 1}};
    ExpectRefused(WriteTriggersFile(named), "a set name of 260");
    // A zero length written by hand (WriteString always counts the terminator),
    // with room after it for the smallest trigger.
    BinaryWriter zero;
    for (uint32_t word : {0u, 0u, 1u, 0u, 0u, 0u, 0u, 0u})
        zero.WriteUInt32(word);
    ExpectRefused(zero.Bytes(), "a zero string length");
    // A whole rigid mesh whose first face names a vertex it does not have.
    TriggersFileDescription brokenMesh;
    brokenMesh.rigid.push_back({10, MakeBoxMesh({5.0f, 10.0f, 5.0f}, figurestest::kTextureA, 10)});
    brokenMesh.rigid[0].mesh.faces[0].a = 60000;
    ExpectRefused(WriteTriggersFile(brokenMesh), "a rigid mesh naming a vertex it lacks");
}

TEST_F(TriggersFileBrokenTest, ANameOf259CharactersStillFits)
{
    TriggersFileDescription named;
    named.triggers = {{std::string(259, 'N'), 1, "IDLE", 1}};
    Read(named);
    ASSERT_EQ(triggers->m_Triggers.Count(), 1);
    EXPECT_EQ(std::strlen(triggers->m_Triggers[0]->m_Name), 259u);
}

// Figure 1 cannot be used for the reason under test; figure 2 after it is
// sound; the triggers after both still read.
class FigureDroppedTest : public figurestest::FiguresFixture,
                          public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
};

std::string BrokenFigure(const std::string& how)
{
    d3dx::XFileDescription x = figurestest::FigureDescription();
    if (how == "not a .x")
        return "this is no figure";
    if (how == "binary")
        return "xof 0303bin 0032" + std::string(40, '\0');
    if (how == "no skin")
        x.frames[0].meshes[0].skin.clear();
    else if (how == "a bone without a frame")
        x.frames[0].meshes[0].skin[2].boneName = "Nowhere";
    else if (how == "no animation")
        x.animationSets.clear();
    else if (how == "no mesh")
        x.frames[0].meshes.clear();
    return WriteXFile(x);
}

TEST_P(FigureDroppedTest, IsLoggedAndLeftOut)
{
    TriggersFileDescription file;
    file.animated.push_back(figurestest::Figure(1, BrokenFigure(GetParam().first), figurestest::kTextureA));
    file.animated.push_back(figurestest::Figure(2, figurestest::FigureText(), figurestest::kTextureB));
    file.triggers = {{"TRIG_X_IDLE", 1, "IDLE", 0}, {"TRIG_Y_IDLE", 2, "IDLE", 0}};
    Read(file);
    ASSERT_EQ(triggers->m_Animated.m_Figures.Count(), 1);
    EXPECT_EQ(triggers->m_Animated.m_Figures[0]->m_Id, 2);
    EXPECT_EQ(triggers->m_Animated.m_Figures[0]->m_Texture, items.FindByCompileId(figurestest::kTextureB));
    EXPECT_TRUE(enginetest::Logged("ERROR: Unable to load annimated x mesh from data with id: 1"))
        << ::testing::PrintToString(enginetest::Log());
    EXPECT_TRUE(enginetest::Logged(GetParam().second)) << ::testing::PrintToString(enginetest::Log());
    ASSERT_EQ(triggers->m_Triggers.Count(), 2);
    EXPECT_EQ(triggers->FindTrigger("TRIG_X_IDLE")->m_AnimatedMesh, nullptr);
    EXPECT_EQ(triggers->FindTrigger("TRIG_Y_IDLE")->m_AnimatedMesh, triggers->m_Animated.m_Figures[0]);
    // Drawing the trigger without a figure does nothing.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    gfx::null::ClearCalls();
    QV7_TriggersSystem::DrawTrigger(triggers->FindTrigger("TRIG_X_IDLE"), identity, identity);
    QV7_TriggersSystem::DrawTrigger(nullptr, identity, identity);
    EXPECT_EQ(gfx::null::CountCalls("DrawIndexedPrimitive("), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, FigureDroppedTest,
    ::testing::Values(std::make_pair("not a .x", "ERROR: Code -2147467259"),
                      std::make_pair("binary", "ERROR: Code -2147467259"),
                      std::make_pair("no skin", "ERROR: Triggers: figure 1 has no skinned mesh"),
                      std::make_pair("no mesh", "ERROR: Triggers: figure 1 has no skinned mesh"),
                      std::make_pair("a bone without a frame",
                                     "ERROR: Triggers: figure 1 has bone Nowhere without a frame"),
                      std::make_pair("no animation", "ERROR: Triggers: figure 1 has no animation")),
    [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info)
    {
        std::string name;
        for (const char* c = info.param.first; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST_F(TriggersFileBrokenTest, DebugAnimSkipsEveryFigureAndStillReadsTheTriggers)
{
    windows->m_Settings.DebugAnim = 1;
    Read(figurestest::SmallFile());
    EXPECT_EQ(triggers->m_Animated.m_Figures.Count(), 0);
    ASSERT_EQ(triggers->m_Triggers.Count(), 5);
    EXPECT_STREQ(triggers->m_Triggers[4]->m_Name, "TRIG_LOST");
    EXPECT_EQ(triggers->m_Triggers[0]->m_RigidMesh, triggers->m_Rigid.m_Objects[0]);
    EXPECT_EQ(triggers->m_Triggers[0]->m_AnimatedMesh, nullptr);
}
} // namespace
