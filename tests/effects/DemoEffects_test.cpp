// The demo's effect files: Map-1.efx holds every template the race code
// looks up by name, each island's library its wheel dust, every emitter's
// picture is in the list its library draws from, and every placed effect
// names a template of its island's library.
#include "tests/effects/EffectsTestSupport.h"

#include "effects/EffectMesh.h"
#include "effects/QV7_EffectsListMap.h"
#include "tools/demo/DemoEffects.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoItemTextures.h"
#include "tools/demo/DemoPictures.h"

#include <algorithm>

using namespace effectstest;

namespace
{
bool Contains(const std::vector<int32_t>& ids, int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Billboard emitters draw their picture, mesh emitters a mesh of the library
// with its own pictures.
void ExpectPicturesIn(const EffectLibraryDescription& library, const std::vector<int32_t>& ids)
{
    // A meshId of -1 marks a billboard emitter, which is checked by its own textureId. Any other
    // value must equal the id of a mesh in the same library, and then the first texture of every
    // material of that mesh must be in the list. ASSERT_NE inside this void helper returns only
    // from the helper, so a missing mesh ends this library's checks but not the calling test.
    for (const EffectTemplateDescription& t : library.templates)
        for (const EffectEmitterDescription& e : t.emitters)
        {
            if (e.meshId == -1)
            {
                EXPECT_TRUE(Contains(ids, e.textureId)) << t.name << " / " << e.name;
                continue;
            }
            const auto mesh =
                std::find_if(library.meshes.begin(), library.meshes.end(),
                             [&e](const MeshObjectDescription& m) { return int32_t(m.id) == e.meshId; });
            ASSERT_NE(mesh, library.meshes.end()) << t.name << " / " << e.name;
            for (const MeshObjectMaterial& m : mesh->materials)
                EXPECT_TRUE(Contains(ids, int32_t(m.texture0Id))) << t.name << " / " << e.name;
        }
}

class DemoEffectsTest : public EffectsFixture
{
};
} // namespace

TEST_F(DemoEffectsTest, TheGlobalLibraryHoldsEveryNameTheRaceLooksUp)
{
    QV7_EffectsList& global = Load(DemoGlobalEffects());
    for (const char* name :
         {"Exhaust", "Turbo", "buggy10effect", "Broken", "Shield", "Shield jammer", "Chaing", "Checkpoint"})
        EXPECT_NE(global.FindTemplateByName(name), nullptr) << name;
    // kWeaponEffectNames may hold null entries; they are skipped rather than looked up.
    for (const char* name : kWeaponEffectNames)
    {
        if (!name)
            continue;
        EXPECT_NE(global.FindTemplateByName(name), nullptr) << name;
    }
    // The global library's emitters are checked against the item textures, while the islands below
    // are checked against the world pictures.
    ExpectPicturesIn(DemoGlobalEffects(), DemoItemTextureIds());
    // A wreck's explosion, a live effect of every race, throws panels: mesh particles.
    const EffectTemplate* explode = global.FindTemplateByName("Explode");
    ASSERT_NE(explode, nullptr);
    // A template whose emitters all report IsBillboard fails here even though it loads.
    EXPECT_TRUE(std::any_of(explode->emitters.begin(), explode->emitters.end(),
                            [](const EffectEmitter* e) { return !e->IsBillboard(); }));
    EXPECT_NE(global.FindMeshById(demo::kScrapMeshId), nullptr);
}

TEST_F(DemoEffectsTest, EachIslandHasItsDustAndPlacesEffectsOfItsOwnLibrary)
{
    const std::vector<int32_t> mapIds = DemoWorldPictureIds();
    // Islands are numbered from 1 up to and including kDemoIslandCount.
    for (int island = 1; island <= demo::kDemoIslandCount; ++island)
    {
        SCOPED_TRACE(island);
        QV7_EffectsList& map = Load(DemoIslandEffects(island));
        EXPECT_NE(map.FindTemplateByName("Wheel dust"), nullptr);
        EXPECT_NE(map.FindTemplateByName("Wheel dust 1"), nullptr);
        ExpectPicturesIn(DemoIslandEffects(island), mapIds);
        // Placed effects name their template by id, so an id that exists only in the global
        // library or in another island's library fails the lookup below.
        const std::vector<PlacedEffectRecord> placed = DemoPlacedEffects(island);
        EXPECT_GE(placed.size(), 3u) << "smoke, a fire and sparkles over the water";
        for (const PlacedEffectRecord& p : placed)
            EXPECT_NE(map.FindTemplateById(int(p.templateId)), nullptr) << p.templateId;
    }
}

TEST_F(DemoEffectsTest, ShieldSlotsHoldOneParticleForAsLongAsTheyPlay)
{
    // Every demo effect picture is registered with the fixture before the libraries load.
    for (int32_t id : DemoEffectPictureIds())
        AddTexture(uint32_t(id));
    QV7_EffectsListMap manager;
    manager.m_GlobalLibrary = &Load(DemoGlobalEffects());
    manager.m_MapLibrary = &Load(DemoIslandEffects(1));
    // BindSlots runs only after both library pointers are set, and it fills the slots such as
    // m_ShieldEffect[0] that the loop checks for null.
    manager.BindSlots();
    for (EffectInstance* slot :
         {manager.m_ShieldEffect[0], manager.m_JammerEffect[0], manager.m_ChainEffect[0]})
    {
        ASSERT_NE(slot, nullptr);
        slot->m_Active = 1;
    }
    // 300 frames of 33 ms is 9900 ms of play.
    for (int frame = 0; frame < 300; ++frame)
        EXPECT_NO_THROW(manager.Update(33.0f));
    // The jammer slot is only activated and run, while the shield and chain counts must still be
    // exactly one after the whole run.
    EXPECT_EQ(manager.m_ShieldEffect[0]->m_EmitterStates[0]->m_Particles.Count(), 1);
    EXPECT_EQ(manager.m_ChainEffect[0]->m_EmitterStates[0]->m_Particles.Count(), 1);
    manager.m_Instances.Clear();
}

TEST_F(DemoEffectsTest, TheCampFiresLogsAreMeshParticlesThatStayAndDraw)
{
    for (int32_t id : DemoEffectPictureIds())
        AddTexture(uint32_t(id));
    QV7_EffectsList& map = Load(DemoIslandEffects(1));
    EffectTemplate* fire = map.FindTemplateByName("Camp fire");
    ASSERT_NE(fire, nullptr);
    fire->active = 1;
    for (int frame = 0; frame < 100; ++frame) // three loops of the template
        fire->Advance(33.0f);
    int logs = 0;
    for (EffectEmitter* e : fire->emitters)
        if (!e->IsBillboard())
        {
            // ASSERT_EQ ends the test at the first mesh emitter that does not hold exactly one
            // particle.
            ASSERT_EQ(e->meshParticles.Count(), 1) << "one log each, kept over the loops";
            ++logs;
        }
    EXPECT_EQ(logs, 2);
    D3DXMATRIX placement;
    D3DXMatrixTranslation(&placement, 0.0f, 0.0f, 500.0f);
    // The null device's call log is cleared, so the count below covers only this one render.
    // Exactly two indexed draws are expected, one for each log; any other DrawIndexedPrimitive
    // call in this render would fail the test.
    gfx::null::ClearCalls();
    map.RenderTemplate(fire, placement);
    EXPECT_EQ(gfx::null::CountCalls("DrawIndexedPrimitive("), 2u);
    EXPECT_NE(map.FindMeshById(demo::kLogMeshId)->Texture(0), nullptr) << "the bark picture";
}
