// The driver-figure database read back from files our writer made: rigid
// meshes under the id before their block, figures with their bones, sets,
// material and texture, triggers resolved to both (or to nothing), look-ups
// by name and id; an empty file; the global lists' lifetimes; and the demo
// figures, whose .x files declare their templates as exported files do,
// loaded from the data folder and drawn on a racer's seat.
#include "figures/QV7_TriggersSystem.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_Shaders.h"
#include "race/physics/QV7_Buggy.h"
#include "tests/figures/FiguresTestSupport.h"
#include "tests/shell/TestLog.h"
#include "tools/demo/DemoFigures.h"

#include <gmock/gmock.h>

#include <cstring>

namespace
{
using figurestest::FiguresFixture;

// The suite adds nothing to FiguresFixture; the tests use the fixture's triggers database, its
// items list and its Read helper.
class TriggersSystemTest : public FiguresFixture
{
};

TEST_F(TriggersSystemTest, ReadsEverySectionBackAsWritten)
{
    // The description is kept after writing so that the material loaded back can be compared byte
    // for byte with what was written.
    const TriggersFileDescription written = figurestest::SmallFile();
    Read(written);

    ASSERT_EQ(triggers->m_Rigid.m_Objects.Count(), 2);
    EXPECT_EQ(triggers->m_Rigid.m_Objects[0]->m_Id, 10u) << "the id before the block, not the block's 99";
    EXPECT_EQ(triggers->m_Rigid.m_Objects[1]->m_Id, 11u);
    EXPECT_EQ(triggers->m_Rigid.m_Objects[0]->Texture(0),
              items.FindByCompileId(figurestest::kTextureA)->m_Texture);
    EXPECT_EQ(triggers->m_Rigid.m_VertexFormat, 274u);

    ASSERT_EQ(triggers->m_Animated.m_Figures.Count(), 2);
    const AnimatedMesh& first = *triggers->m_Animated.m_Figures[0];
    EXPECT_EQ(first.m_Id, 1);
    EXPECT_EQ(first.m_Bones, 5);
    EXPECT_EQ(first.m_Texture, items.FindByCompileId(figurestest::kTextureA));
    // memcmp compares the raw bytes of the material, padding included, so the check passes only if
    // the material comes back exactly as written.
    EXPECT_EQ(std::memcmp(&first.m_Material, &written.animated[0].material, sizeof first.m_Material), 0);
    ASSERT_NE(first.m_Skinned, nullptr);
    EXPECT_EQ(first.m_Skinned->NumPaletteEntries, 5u);
    // There is one attribute-table entry for each bone combination of the skinned mesh.
    EXPECT_EQ(first.m_AttributeTable.size(), first.m_Skinned->NumBoneCombinations);
    // Masking with D3DFVF_LASTBETA_UBYTE4 checks that this flag is set in the figure's vertex
    // format, so the last blend slot holds packed bone indices.
    EXPECT_EQ(first.m_VertexFormat & D3DFVF_LASTBETA_UBYTE4, DWORD(D3DFVF_LASTBETA_UBYTE4));
    // The loop checks every bone's matrix pointer, not just how many there are; each one must
    // point at a matrix.
    for (D3DXMATRIX* bone : first.m_BoneMatrices)
        EXPECT_NE(bone, nullptr);
    EXPECT_EQ(triggers->m_Animated.m_Figures[1]->m_Texture, nullptr) << "texture 4242 is in no list";

    ASSERT_EQ(triggers->m_Triggers.Count(), 5);
    // The second trigger is checked field by field: its names, both ids, and both pointers
    // resolved to the first figure and the first rigid mesh.
    const TriggerRecord& bump = *triggers->m_Triggers[1];
    EXPECT_STREQ(bump.m_Name, "TRIG_A_BUMP/BOTS");
    EXPECT_STREQ(bump.m_AnimationSetName, "BUMP_BOTS");
    EXPECT_EQ(bump.m_AnimatedMeshId, 1);
    EXPECT_EQ(bump.m_RigidMeshId, 10);
    EXPECT_EQ(bump.m_AnimatedMesh, triggers->m_Animated.m_Figures[0]);
    EXPECT_EQ(bump.m_RigidMesh, triggers->m_Rigid.m_Objects[0]);
    // Every set a trigger names is on its figure's controller.
    for (const TriggerRecord* trigger : triggers->m_Triggers)
        if (trigger->m_AnimatedMesh)
        {
            // The set starts out null so that Release runs only when the lookup actually handed
            // back a set it holds a reference to.
            ID3DXAnimationSet* set = nullptr;
            // GetAnimationSetByName returns D3D_OK only when a set with exactly that name exists
            // on this figure's controller.
            EXPECT_EQ(trigger->m_AnimatedMesh->m_Controller->GetAnimationSetByName(
                          trigger->m_AnimationSetName, &set),
                      D3D_OK)
                << trigger->m_Name;
            if (set)
                set->Release();
        }
}

TEST_F(TriggersSystemTest, LooksTriggersAndFiguresUp)
{
    Read(figurestest::SmallFile());
    // Two triggers share a name: the earlier one wins.
    const TriggerRecord* idle = triggers->FindTrigger("TRIG_A_IDLE");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle, triggers->m_Triggers[0]);
    EXPECT_EQ(triggers->FindTrigger("TRIG_A_idle"), nullptr) << "names compare exactly";
    EXPECT_EQ(triggers->FindTrigger("TRIG_A_IDLE "), nullptr);
    // A null name returns null rather than matching any trigger.
    EXPECT_EQ(triggers->FindTrigger(nullptr), nullptr);
    // A trigger naming a figure that is not there keeps a null figure and its rigid mesh.
    const TriggerRecord* lost = triggers->FindTrigger("TRIG_LOST");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->m_AnimatedMesh, nullptr);
    EXPECT_EQ(lost->m_RigidMesh, triggers->m_Rigid.m_Objects[1]);

    // Figures are looked up by their id, not by their position: id 2 is the second figure, and no
    // figure has id 7.
    EXPECT_EQ(triggers->FindAnimatedMesh(2), triggers->m_Animated.m_Figures[1]);
    EXPECT_EQ(triggers->FindAnimatedMesh(7), nullptr);
    // FindById is static and searches the list it is given by the id read before each block, so
    // 99, the block's own id, is not found.
    EXPECT_EQ(QV7_TriggersSystem::FindById(triggers->m_Rigid.m_Objects, 10), triggers->m_Rigid.m_Objects[0]);
    EXPECT_EQ(QV7_TriggersSystem::FindById(triggers->m_Rigid.m_Objects, 99), nullptr);
}

TEST_F(TriggersSystemTest, LoadsAnEmptyFileAndLogsBothLines)
{
    TempDir dir;
    // An empty description produces a file whose counts are all zero.
    ASSERT_TRUE(SaveTriggersFile(dir.Path() + "Triggers.qvx", {}));
    // Loading the empty file must still write both the start line and the closing line to the log.
    triggers->Load(dir.Path() + "Triggers.qvx");
    EXPECT_EQ(triggers->m_Rigid.m_Objects.Count(), 0);
    EXPECT_EQ(triggers->m_Animated.m_Figures.Count(), 0);
    EXPECT_EQ(triggers->m_Triggers.Count(), 0);
    EXPECT_TRUE(enginetest::Logged("INFO: Start Loading Triggers System"));
    EXPECT_TRUE(enginetest::Logged("INFO: Triggers System Closed"));
}

TEST_F(TriggersSystemTest, AMissingFileLeavesAnEmptyDatabase)
{
    // The database is filled first, so the checks show that a Load that fails to open its file
    // clears the earlier contents rather than keeping them.
    Read(figurestest::SmallFile());
    triggers->Load("/nonexistent/Triggers.qvx");
    EXPECT_EQ(triggers->m_Triggers.Count(), 0);
    EXPECT_EQ(triggers->m_Animated.m_Figures.Count(), 0);
    EXPECT_EQ(triggers->FindTrigger("TRIG_A_IDLE"), nullptr);
}

TEST_F(TriggersSystemTest, FiguresDeclaringTheirTemplatesLoadFromTheDataFolderAndSitInTheRace)
{
    const TriggersFileDescription demo = MakeDemoTriggersFile();
    // The first demo figure's text must hold every template declaration and both comment styles,
    // so the loader meets them as it would in exported files.
    for (const char* part :
         {"template XSkinMeshHeader {", "template VertexDuplicationIndices {", "template SkinWeights {",
          "array DWORD vertexIndices[nWeights];", "template AnimTicksPerSecond {", "\n// ", "\n# "})
        EXPECT_THAT(demo.animated.at(0).xFile, ::testing::HasSubstr(part));
    TempDir dir;
    ASSERT_TRUE(WriteDemoFigures(dir.Path()));
    triggers->Load(dir.Path() + "Triggers.qvx");
    // On a mismatch the whole log is printed, to show which figure was dropped and why.
    EXPECT_EQ(triggers->m_Animated.m_Figures.Count(), int(demo.animated.size()))
        << ::testing::PrintToString(enginetest::Log());

    QV7_Buggy racer;
    racer.modelIndex = 2;
    // Bind finds the driver figure and its animation sets for this racer in the loaded triggers.
    racer.driverAnimation.Bind(racer.AsFigureCarrier(), KRASKA, *triggers);
    const AnimatedMesh* figure = racer.driverAnimation.figure;
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(racer.driverAnimation.bumpSet, nullptr) << "every set of the character is found";
    // The detail level, the camera and a fixed 20 ms frame are set before drawing so that one
    // update and draw gives the same result on every run.
    windows->m_Settings.Detail = 3;
    g_camera->SetEye(0.0f, 100.0f, -400.0f);
    g_camera->SetTarget(0.0f, 0.0f, 0.0f);
    g_frameManager->m_LastFrameMs = 20.0f;
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 5.0f, 0.0f, 0.0f);
    gfx::null::ClearCalls();
    racer.driverAnimation.UpdateAndDraw(0.1f, world);
    // The skinned figure must issue at least one DrawIndexedPrimitive for each of its bone
    // combinations.
    EXPECT_GE(gfx::null::CountCalls("DrawIndexedPrimitive("), figure->m_Skinned->NumBoneCombinations);
    const D3DXMATRIX seat = racer.driverAnimation.SeatMatrix(world, true);
    // The figure's world matrix after drawing must equal, bit for bit, the seat matrix SeatMatrix
    // gives for the same world.
    EXPECT_EQ(std::memcmp(&figure->m_World, &seat, sizeof seat), 0) << "the skinned figure, on its seat";
}

TEST_F(TriggersSystemTest, PublishesItsListsWhileItLives)
{
    // While the system lives, its rigid list and its animated part are published as globals;
    // resetting it must clear both and remove the Skinned effect.
    EXPECT_EQ(g_lodObjects, &triggers->m_Rigid);
    EXPECT_EQ(g_skinnedEffect, &triggers->m_Animated);
    ASSERT_NE(triggers->m_Animated.m_Effect, nullptr);
    EXPECT_NE(g_shaders->FindByName("Skinned"), nullptr);
    triggers.reset();
    EXPECT_EQ(g_lodObjects, nullptr);
    EXPECT_EQ(g_skinnedEffect, nullptr);
    EXPECT_EQ(g_shaders->FindByName("Skinned"), nullptr);
}
} // namespace
