// The live-effect manager: placed-effect files, the racers' slots, creation
// and removal of instances with every reference to them cleared, the
// instance tick's own rules, and the frame's update.
#include "tests/effects/EffectsTestSupport.h"

#include "effects/QV7_EffectsListMap.h"
#include "shell/QV7_Globals.h"
#include "tests/shell/TestLog.h"

#include <filesystem>
#include <fstream>
#include <optional>

using namespace effectstest;

namespace
{
// Each test gets a manager wired to two libraries: a global one built from GlobalNames() and a map
// one holding three named templates. CreateInstanceByName's second argument picks between them, 1
// for the global library and 0 for the map one, as CreateByNameSearchesOnlyTheLibraryItIsTold
// shows.
class EffectsListMapTest : public EffectsFixture
{
  protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        global = &Load(Named(GlobalNames()));
        map = &Load(Named({"Wheel dust", "Wheel dust 1", "Chimney"}, 1));
        manager.m_GlobalLibrary = global;
        manager.m_MapLibrary = map;
    }
    void TearDown() override
    {
        // Instances hold pointers to the loaded libraries' templates, so the list is emptied here,
        // before the base fixture's teardown runs.
        manager.m_Instances.Clear();
        EffectsFixture::TearDown();
    }
    QV7_EffectsList* global = nullptr;
    QV7_EffectsList* map = nullptr;
    QV7_EffectsListMap manager;
};

// Gives a distinct fake racer pointer for each n. It is never dereferenced, only compared with
// instance owners. An n of 0 would give a null pointer, so the tests use 1 and up.
QV7_Buggy* Racer(int n)
{
    return reinterpret_cast<QV7_Buggy*>(uintptr_t(0x1000 * n)); // only compared
}
} // namespace

TEST_F(EffectsListMapTest, BindingCreatesTheNinetySixSlotInstancesAndTheWeaponTable)
{
    // An empty reader loads no placed effects, so all 96 instances counted below come from
    // BindSlots alone.
    BinaryReader empty;
    manager.LoadPlacedEffects(empty);
    manager.BindSlots();
    EXPECT_EQ(manager.m_PlacedEffects.Count(), 0);
    EXPECT_EQ(manager.m_Instances.Count(), 96);
    // Index 0 holds wheel dust [0][0] and index 1 its alternate, so the two arrays' first slots
    // are created one after the other.
    EXPECT_EQ(manager.m_Instances[0], manager.m_WheelDust[0][0]);
    EXPECT_EQ(manager.m_Instances[1], manager.m_WheelDustAlt[0][0]);
    EXPECT_EQ(manager.m_WheelDust[7][3]->m_Template, map->FindTemplateByName("Wheel dust"));
    EXPECT_EQ(manager.m_WheelDust[7][3]->m_Active, 0);
    // Broken-effect and shield slots start hidden. The shield also starts inactive and locked,
    // drawn in the second pass without z writes.
    EXPECT_EQ(manager.m_BrokenEffect[2]->m_Hidden, 1);
    EffectInstance& shield = *manager.m_ShieldEffect[5];
    EXPECT_EQ(shield.m_Template, global->FindTemplateByName("Shield"));
    EXPECT_EQ(shield.m_LockEffect, 1);
    EXPECT_EQ(shield.m_SecondPass, 1);
    EXPECT_EQ(shield.m_NoZWrite, 1);
    EXPECT_EQ(shield.m_Hidden, 1);
    EXPECT_EQ(shield.m_Active, 0);
    EXPECT_EQ(manager.m_RacerEffects[0][0], nullptr);
    // The weapon table holds global templates found by name. An index whose template is not found
    // stays null, as 0, 11, 13 and 15 do.
    EXPECT_EQ(manager.m_WeaponEffects.entries[1], global->FindTemplateByName("Sparks"));
    EXPECT_EQ(manager.m_WeaponEffects.entries[12], global->FindTemplateByName("cannon"));
    EXPECT_EQ(manager.m_WeaponEffects.entries[0], nullptr) << "missing names leave null entries";
    for (int unused : {11, 13, 15})
        EXPECT_EQ(manager.m_WeaponEffects.entries[unused], nullptr);
}

TEST_F(EffectsListMapTest, PlacedEffectRecordsReadBackAndTrailingBytesAreIgnored)
{
    PlacedEffectRecord chimney;
    chimney.templateId = 3;
    chimney.position = {10.0f, 20.0f, 30.0f};
    chimney.rotation = {0.5f, 0.0f, 0.0f};
    chimney.scale = 2.0f;
    chimney.value = 9;
    chimney.viewDistance = 300.0f;
    std::vector<uint8_t> bytes = BuildPlacedEffects({chimney, chimney}).Bytes();
    // One stray byte after the two records must be neither read as a record nor treated as a short
    // file.
    bytes.push_back(0xAB);
    BinaryReader file(bytes);
    manager.LoadPlacedEffects(file);
    ASSERT_EQ(manager.m_PlacedEffects.Count(), 2);
    const PlacedEffect& p = *manager.m_PlacedEffects[1];
    EXPECT_EQ(p.m_TemplateId, 3u);
    EXPECT_EQ(p.m_Position.z, 30.0f);
    EXPECT_EQ(p.m_Rotation.x, 0.5f);
    EXPECT_EQ(p.m_Scale, 2.0f);
    EXPECT_EQ(p.m_Value, 9);
    // The view distance is stored squared: 300 becomes 90000.
    EXPECT_EQ(p.m_ViewDistanceSq, 90000.0f);
}

// Broken and odd Map%d.efm files through the race's load: each gives no
// placed effects (logged where the file is missing or short), and the
// racers' slots are bound all the same.
TEST_F(EffectsListMapTest, MissingEmptyAndShortPlacedEffectFilesPlaceNothing)
{
    // Two default records; the short-file rows below are cut from these bytes.
    const std::vector<uint8_t> two = BuildPlacedEffects({PlacedEffectRecord(), PlacedEffectRecord()}).Bytes();
    struct Row
    {
        const char* name;
        std::optional<std::vector<uint8_t>> bytes; // none: no file
        const char* line;                          // logged, or none
    };
    // The "cut in the count" row has two bytes, too few for the count. The four bytes of the
    // "count beyond the file" row give the largest 32-bit count, 2147483647, as its expected line
    // shows. A short file places nothing at all, even where it has room for some records.
    const Row rows[] = {
        {"zero bytes", std::vector<uint8_t>{}, nullptr},
        {"count 0", BuildPlacedEffects({}).Bytes(), nullptr},
        {"cut in the second record", std::vector<uint8_t>(two.begin(), two.begin() + 4 + 40 + 20),
         "ERROR: Placed effects file short: 2 records, room for 1, no placed effects"},
        {"cut in the count", std::vector<uint8_t>{2, 0},
         "ERROR: Placed effects file short: 0 records, room for 0, "
         "no placed effects"},
        {"a count beyond the file", std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F},
         "ERROR: Placed effects file short: 2147483647 records, room for 0, no placed effects"},
        {"no file", std::nullopt, nullptr},
    };
    TempDir dir;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string path = dir.Path() + "Map2.efm";
        // The previous row's file is removed first, so the "no file" row really finds none.
        std::filesystem::remove(path);
        if (row.bytes)
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(row.bytes->data()), std::streamsize(row.bytes->size()));
        // The log and the manager are fresh for each row, so no lines or placed effects carry over
        // from an earlier case.
        enginetest::Log().clear();
        QV7_EffectsListMap loaded;
        loaded.m_GlobalLibrary = global;
        loaded.m_MapLibrary = map;
        loaded.Load(path);
        EXPECT_EQ(loaded.m_PlacedEffects.Count(), 0);
        EXPECT_EQ(loaded.m_Instances.Count(), 96) << "the slots are bound all the same";
        const std::vector<std::string>& log = enginetest::Log();
        // There are three checks: the row's own line; for a missing file, the read error naming
        // the path; otherwise no line mentioning placed effects at all. That last check matches
        // "laced effects" to catch either capitalisation.
        if (row.line)
            EXPECT_TRUE(Logged(row.line)) << ::testing::PrintToString(log);
        else if (!row.bytes)
            EXPECT_TRUE(Logged("ERROR: Unable to read placed effects '" + path + "', no placed effects"));
        else
            EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                                     [](const std::string& line)
                                     { return line.find("laced effects") != std::string::npos; }))
                << ::testing::PrintToString(log);
        // The per-row manager is emptied the same way the fixture's teardown empties its own.
        loaded.m_Instances.Clear();
    }
}

TEST_F(EffectsListMapTest, CreateByNameSearchesOnlyTheLibraryItIsTold)
{
    // Creating by name through library 1 finds the global template. The instance is not marked for
    // auto-delete and carries the emitter's render settings, here an alpha reference of 200.
    EffectInstance* exhaust = manager.CreateInstanceByName("EXHAUST", 1);
    ASSERT_NE(exhaust, nullptr);
    EXPECT_EQ(exhaust->m_AutoDelete, 0);
    EXPECT_EQ(exhaust->m_EmitterStates.Count(), 1);
    EXPECT_EQ(exhaust->m_EmitterStates[0]->m_RenderSettings.words.alphaRefB, 200u);
    // A name is looked for only in the library asked for. Exhaust is not found through the map
    // library, nor Chimney through the global one.
    EXPECT_EQ(manager.CreateInstanceByName("Exhaust", 0), nullptr);
    EXPECT_EQ(manager.CreateInstanceByName("Chimney", 1), nullptr);
    // A null template creates nothing, so the list ends holding just the one exhaust.
    EXPECT_EQ(manager.CreateInstance(nullptr, 1), nullptr);
    EXPECT_EQ(manager.m_Instances.Count(), 1);
}

TEST_F(EffectsListMapTest, RemovalKeepsOtherOwnersAndResetsOnlyTheOwnersRow)
{
    manager.BindSlots();
    EffectInstance* exhaust = manager.CreateInstanceByName("Exhaust", 1);
    manager.m_RacerEffects[2][0] = exhaust;
    exhaust->m_Owner = Racer(3);
    EffectInstance* mine = manager.CreateInstance(global->FindTemplateByName("Crash"), 1);
    mine->m_Owner = Racer(3);
    EffectInstance* theirs = manager.CreateInstance(global->FindTemplateByName("Crash"), 1);
    theirs->m_Owner = Racer(4);
    manager.m_WheelDust[2][1]->m_Active = 1;
    manager.m_WheelDust[3][1]->m_Active = 1;
    // One 100 ms update gives the exhaust particles, so their clearing can be seen below.
    manager.Update(100.0f);
    ASSERT_GT(exhaust->m_EmitterStates[0]->m_Particles.Count(), 0);
    const int before = manager.m_Instances.Count();
    // Removing racer 3's instances for row 2 has four effects. Its crash leaves the list. The
    // exhaust held in a racer slot stays, but is stopped and emptied. Only row 2's wheel dust is
    // switched off. Racer 4's crash is untouched.
    manager.RemoveOwnerInstances(Racer(3), 2);
    EXPECT_EQ(manager.m_Instances.Count(), before - 1);
    EXPECT_EQ(manager.m_Instances.IndexOf(mine), -1);
    EXPECT_GE(manager.m_Instances.IndexOf(theirs), 0);
    EXPECT_GE(manager.m_Instances.IndexOf(exhaust), 0) << "kept instances stay";
    EXPECT_EQ(exhaust->m_Active, 0);
    EXPECT_EQ(exhaust->m_EmitterStates[0]->m_Particles.Count(), 0);
    EXPECT_EQ(manager.m_WheelDust[2][1]->m_Active, 0);
    EXPECT_EQ(manager.m_WheelDust[3][1]->m_Active, 1) << "another racer's row is left alone";

    // After the purge, theirs is gone and the list holds the 96 slot instances plus the kept
    // exhaust: 97.
    manager.PurgeFinished();
    EXPECT_EQ(manager.m_Instances.IndexOf(theirs), -1);
    EXPECT_EQ(manager.m_Instances.Count(), 97);
}

TEST_F(EffectsListMapTest, DeletingAnInstanceClearsEverySlotAndParentPointingAtIt)
{
    manager.BindSlots();
    EffectInstance* turbo = manager.CreateInstanceByName("Exhaust", 1);
    manager.m_RacerEffectsB[1][1] = turbo;
    EffectInstance* hit = manager.CreateInstance(global->FindTemplateByName("Shiel hit"), 1);
    hit->m_Parent = manager.m_ShieldEffect[1];
    EffectInstance* child = manager.CreateInstance(global->FindTemplateByName("Crash"), 0);
    child->m_Parent = turbo;
    // Clearing row 1 drops the turbo held in it. The child, whose parent was the turbo, loses that
    // parent too.
    manager.ClearRacerRow(1);
    EXPECT_EQ(manager.m_RacerEffectsB[1][1], nullptr);
    EXPECT_EQ(child->m_Parent, nullptr);
    // Deleting the shield nulls the slot that held it and the hit's parent pointer to it.
    manager.DeleteInstance(manager.m_ShieldEffect[1]);
    EXPECT_EQ(manager.m_ShieldEffect[1], nullptr);
    EXPECT_EQ(hit->m_Parent, nullptr);
    Log().clear();
    // A pointer not in the instance list is not deleted; the collection logs an error instead,
    // with its spelling kept in the expected line.
    manager.DeleteInstance(reinterpret_cast<EffectInstance*>(&manager));
    EXPECT_TRUE(Logged("ERROR: Memory Collecion Delete(T* Item) pointer unit not found."));
}

TEST_F(EffectsListMapTest, FramesRunWholeTicksAndTransientInstancesGoWhenTheyStop)
{
    QV7_EffectsList& once = Load(Named({"Once"}, 1, 100, 0));
    EffectInstance* a = manager.CreateInstance(once.m_Templates[0], 1);
    EffectInstance* b = manager.CreateInstance(once.m_Templates[0], 0);
    // Ticks are 20 ms and run only while the accumulator holds more than 20. Here 20 ms runs none,
    // and 21 runs one (age 20, 1 left). The next 65 make 86 and run three (age 80, 6 left). The
    // last 20 make 26 and run the fifth tick, which stops the 100 ms effect. Then a, made with 1,
    // leaves the list, while b, made with 0, stays inactive.
    manager.Update(20.0f);
    EXPECT_EQ(a->m_Age, 0.0f);
    manager.Update(1.0f);
    EXPECT_EQ(a->m_Age, 20.0f);
    manager.Update(65.0f);
    EXPECT_EQ(a->m_Age, 80.0f);
    EXPECT_FLOAT_EQ(a->m_TimeAccumulator, 6.0f);
    manager.Update(20.0f);
    EXPECT_EQ(manager.m_Instances.IndexOf(a), -1);
    ASSERT_EQ(manager.m_Instances.IndexOf(b), 0);
    EXPECT_EQ(b->m_Active, 0);
    // The map library's templates stay marked active through these updates.
    EXPECT_EQ(map->m_Templates[0]->active, 1) << "the map's templates always play";
}

TEST_F(EffectsListMapTest, AnInstanceThatStopsRunsTheRestOfTheCallsTicksFromAgeZero)
{
    // 100 ms without loop, one particle a tick: the fifth tick of a 190 ms
    // call stops it, the four whole ticks left run from age 0 and leave four
    // particles; the stopped instance then stands still.
    QV7_EffectsList& once = Load(Named({"Once"}, 1, 100, 0));
    EffectInstance* instance = manager.CreateInstance(once.m_Templates[0], 0);
    instance->Advance(190.0f);
    EXPECT_EQ(instance->m_Active, 0);
    EXPECT_EQ(instance->m_Age, 80.0f);
    EXPECT_FLOAT_EQ(instance->m_TimeAccumulator, 10.0f);
    EXPECT_EQ(instance->m_EmitterStates[0]->m_Particles.Count(), 4);
    // Once stopped, a further 100 ms leaves the age at 80.
    instance->Advance(100.0f);
    EXPECT_EQ(instance->m_Age, 80.0f);
}

TEST_F(EffectsListMapTest, ALoopCarriesItsAccumulator)
{
    EffectInstance* loop = manager.CreateInstanceByName("Sparks", 1);
    loop->Advance(980.0f + 12.0f + 20.0f); // 50 ticks reach 1000 with 12 left
    // The 1000 ms loop wraps at exactly its length, so age returns to 0 and the 12 ms remainder is
    // kept.
    EXPECT_EQ(loop->m_Age, 0.0f);
    EXPECT_FLOAT_EQ(loop->m_TimeAccumulator, 12.0f);
    EXPECT_EQ(loop->m_Active, 1);
}

// As the template does, an instance looping in less than a tick drains its
// own length every tick (one kept particle a tick counts them).
TEST_F(EffectsListMapTest, AnInstanceLoopingInLessThanATickRunsATickPerCycle)
{
    EffectLibraryDescription d = OneEmitter({Emit(60, 100, 100000)}, 10, 1);
    d.templates[0].emitters[0].keepOnLoop = 1;
    EffectInstance* loop = manager.CreateInstance(Load(d).m_Templates[0], 0);
    ASSERT_NE(loop, nullptr);
    // The loop here is 10 ms. A tick runs while more than 20 ms is held, but it drains only 10. So
    // 41, 31 and 21 each tick and 11 is left: three ticks, three kept particles.
    loop->Advance(41.0f);
    EXPECT_EQ(loop->m_EmitterStates[0]->m_Particles.Count(), 3);
    EXPECT_FLOAT_EQ(loop->m_TimeAccumulator, 11.0f);
    EXPECT_EQ(loop->m_Active, 1);
}

TEST_F(EffectsListMapTest, InstanceAlphaCapsParticleAlphaKeys)
{
    for (float asked : {255.0f, 50.0f})
    {
        EffectLibraryDescription d = OneEmitter(
            {Emit(60, 100, 10000), EffectRecord(KEY_PARTICLE_ALPHA, 0, 1000).F(asked).U(0).F(0.0f)});
        EffectInstance* instance = manager.CreateInstance(Load(d).m_Templates[0], 0);
        // An instance alpha of 100 caps the key: asking 255 gives 100, while asking 50 stays 50.
        // The colour's top byte follows the capped alpha, and maxAlpha records the cap.
        instance->m_Alpha = 100;
        instance->Tick();
        const InstanceParticle& p = *instance->m_EmitterStates[0]->m_Particles[0];
        EXPECT_EQ(p.alpha, asked > 100.0f ? 100 : 50);
        EXPECT_EQ(p.colour >> 24, uint32_t(p.alpha));
        EXPECT_EQ(p.maxAlpha, 100);
    }
}

TEST_F(EffectsListMapTest, TimeScaleStretchesOnlyParticleColourAndSpawnKeys)
{
    EffectRecordDescription colour =
        EffectRecord(KEY_PARTICLE_COLOUR, 0, 500).C(0xFFFFFFFFu).U(1).C(0xFF000000u);
    EffectRecordDescription size = EffectRecord(KEY_PARTICLE_SIZE, 0, 500).F(0.0f).U(1).F(500.0f);
    EffectInstance* instance =
        manager.CreateInstance(Load(OneEmitter({Emit(60, 1, 100000), colour, size})).m_Templates[0], 0);
    // Each of the 25 calls of 20.5 ms runs one tick, 500 ms in all. At time scale 2 the 500 ms
    // colour window stretches to 1000, so blue is half way from 255 to 0: 128. The size key's 500
    // ms window has run its course to 500.
    instance->m_TimeScale = 2.0f;
    for (int i = 0; i < 25; ++i)
        instance->Advance(20.5f);
    const InstanceParticle& p = *instance->m_EmitterStates[0]->m_Particles[0];
    EXPECT_EQ(p.size, 500.0f) << "the size key keeps its own window";
    EXPECT_EQ(p.colour & 0xFF, 128u) << "half way through a colour window stretched to 1000 ms";
}

TEST_F(EffectsListMapTest, PausedEmissionMakesNothingAndKeepsTheAccumulator)
{
    EffectInstance* instance = manager.CreateInstanceByName("Sparks", 1);
    // While paused, a tick emits nothing and leaves the emit accumulator at 0.
    instance->m_EmissionPaused = 1;
    instance->Tick();
    EXPECT_EQ(instance->m_EmitterStates[0]->m_Particles.Count(), 0);
    EXPECT_EQ(instance->m_EmitterStates[0]->m_EmitAccumulator[0], 0.0f);
    instance->m_EmissionPaused = 0;
    instance->m_OverrideVelocity = 1;
    instance->m_Velocity = {1.0f, 2.0f, 3.0f};
    EffectLibraryDescription d = OneEmitter(
        {Emit(60, 100, 10000), EffectRecord(KEY_START_VELOCITY, 0, 1000).U(0).V(0, 10, 0).V(0, 0, 0)});
    EffectInstance* moving = manager.CreateInstance(Load(d).m_Templates[0], 0);
    // The overriding velocity (1, 2, 3) replaces the key's (0, 10, 0), so one tick moves the new
    // particle to z 3.
    moving->m_OverrideVelocity = 1;
    moving->m_Velocity = {1.0f, 2.0f, 3.0f};
    moving->Tick();
    EXPECT_EQ(moving->m_EmitterStates[0]->m_Particles[0]->position.z, 3.0f);
}

TEST_F(EffectsListMapTest, LockedEffectsKeepTheirOneParticleAndRefuseMore)
{
    // With 0 in Emit's second place, a locked instance holds one particle through 100 ticks. With
    // 10 there, locking makes ticking throw CDException after logging the error.
    EffectInstance* single = manager.CreateInstance(Load(OneEmitter({Emit(60, 0, 40)})).m_Templates[0], 0);
    single->m_LockEffect = 1;
    for (int i = 0; i < 100; ++i)
        single->Tick();
    EXPECT_EQ(single->m_EmitterStates[0]->m_Particles.Count(), 1);

    EffectInstance* several = manager.CreateInstance(Load(OneEmitter({Emit(60, 10, 40)})).m_Templates[0], 0);
    several->m_LockEffect = 1;
    EXPECT_THROW(for (int i = 0; i < 100; ++i) several->Tick(), CDException);
    EXPECT_TRUE(Logged("ERROR: Effect m_LockEffect variable set on invalid effect type."));
}

TEST_F(EffectsListMapTest, BillboardsBounceOnTheGroundUnderTheInstance)
{
    EffectLibraryDescription d = OneEmitter(
        {Emit(60, 1, 10000), EffectRecord(KEY_START_VELOCITY, 0, 1000).U(0).V(0, -10, 0).V(0, 0, 0),
         EffectRecord(KEY_BOUNCE, 0, 10000).F(0.5f).U(0).F(0.0f)});
    // Scale 0.5 and height 5 put local y at world 5 + 0.5y, so local -10 is world 0, the ground. A
    // bounce reverses the velocity and scales it by 0.5.
    EffectInstance* instance = manager.CreateInstance(Load(d).m_Templates[0], 0);
    instance->m_Position = {0.0f, 5.0f, 0.0f}; // no landscape: the ground is at 0
    instance->m_Scale = 0.5f;
    instance->Tick(); // made at 0, moved to local -10: world 0, on the ground
    instance->Tick(); // not below it yet; moved to local -20
    instance->Tick(); // world -5: back to local -10, velocity 10 x 0.5, then moved
    const InstanceParticle& p = *instance->m_EmitterStates[0]->m_Particles[0];
    EXPECT_FLOAT_EQ(p.velocity.y, 5.0f);
    EXPECT_FLOAT_EQ(p.position.y, -10.0f + 5.0f);
}

TEST_F(EffectsListMapTest, MovingSceneryCarriesParticlesAndPositions)
{
    EffectInstance* carried = manager.CreateInstanceByName("Sparks", 1);
    carried->m_CarryParticles = 1;
    carried->m_CarryPosition = 1;
    carried->m_Position = {1.0f, 0.0f, 0.0f};
    carried->Tick();
    carried->m_EmitterStates[0]->m_Particles[0]->position = {2.0f, 0.0f, 0.0f};
    D3DXMATRIX turn, identity;
    D3DXMatrixRotationY(&turn, D3DX_PI / 2);
    D3DXMatrixIdentity(&identity);
    // This applies a quarter turn about y and a lift of 10. The carried position (1, 0, 0) turns
    // to (0, 0, -1) and rises to y 10. The particle at (2, 0, 0) turns to z -2.
    manager.TransformAttachedParticles({0, 0, 0}, {0, 10, 0}, turn, identity);
    EXPECT_NEAR(carried->m_Position.y, 10.0f, 1e-5f);
    EXPECT_NEAR(carried->m_Position.z, -1.0f, 1e-5f);
    EXPECT_NEAR(carried->m_EmitterStates[0]->m_Particles[0]->position.z, -2.0f, 1e-5f);
}

TEST_F(EffectsListMapTest, OwnersAreFollowedWithTheirOffsets)
{
    D3DXVECTOR3 chassis{100.0f, 2.0f, 50.0f};
    EffectInstance* follow = manager.CreateInstanceByName("Exhaust", 1);
    follow->m_FollowOwner = 1;
    follow->m_OwnerPosition = &chassis;
    follow->m_MatrixFollowsOwner = 1;
    follow->m_UseOffset = 1;
    follow->m_Offset = {0.0f, 1.0f, 0.0f};
    EffectInstance* attached = manager.CreateInstanceByName("Exhaust", 1);
    attached->m_AttachToBody = 1;
    attached->m_OwnerPosition = &chassis;
    attached->m_LocalOffset = {0.0f, 0.0f, 3.0f};
    // Following adds the offset to the owner's position, giving (100, 3, 50), and the matrix's
    // translation row follows it. Attaching adds the local offset, giving (100, 2, 53).
    manager.Update(1.0f);
    EXPECT_EQ(follow->m_Position, D3DXVECTOR3(100.0f, 3.0f, 50.0f));
    EXPECT_EQ(follow->m_Matrix._42, 3.0f);
    EXPECT_EQ(attached->m_Position, D3DXVECTOR3(100.0f, 2.0f, 53.0f)) << "no turn given: the offset as it is";

    // The list's owner turn turns an attached offset: a quarter turn about y
    // takes (0, 0, 3) to (3, 0, 0). An owner it cannot turn keeps the offset.
    attached->m_Owner = Racer(1);
    // The turn is looked up for each owner. Returning false leaves the attached offset as it is,
    // which is why Racer(2) gets (100, 2, 53) back.
    manager.ownerRotation = [](const QV7_Buggy* owner, D3DXMATRIX* turn)
    {
        if (owner != Racer(1))
            return false;
        D3DXMatrixRotationY(turn, D3DX_PI / 2);
        return true;
    };
    manager.Update(1.0f);
    EXPECT_NEAR(attached->m_Position.x, 103.0f, 1e-4f);
    EXPECT_NEAR(attached->m_Position.y, 2.0f, 1e-4f);
    EXPECT_NEAR(attached->m_Position.z, 50.0f, 1e-4f);
    attached->m_Owner = Racer(2);
    manager.Update(1.0f);
    EXPECT_EQ(attached->m_Position, D3DXVECTOR3(100.0f, 2.0f, 53.0f));
}
