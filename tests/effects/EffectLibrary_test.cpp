// Effect library files: every payload kind through our writer and the
// loader, the emitter words, spawn targets, inert records, lookups and the
// broken files a race load must refuse.
#include "tests/effects/EffectsTestSupport.h"

#include "shell/QV7_Globals.h"

#include <cstring>
#include <iterator>
#include <string>
#include <utility>

using namespace effectstest;

namespace
{
class EffectLibraryTest : public EffectsFixture
{
};

// Words that differ in every kind and field; a spawn's target index is 0.
EffectRecordDescription Distinct(int32_t kind)
{
    // Kind 3 gets times 30 to 530, name "rec3" and words 3000, 3001, and so on. Spawn kinds keep
    // word 0 at 0 so that their target resolves to emitter 0, the only emitter.
    EffectRecordDescription r = EffectRecord(kind, 10 * kind, 10 * kind + 500, "rec" + std::to_string(kind));
    // The number of words is the kind's payload size in bytes divided by 4.
    const size_t words = EffectPayloadFileSize(kind) / 4;
    for (size_t i = 0; i < words; ++i)
        r.U(kind == KEY_SPAWN || kind == KEY_PARTICLE_SPAWN ? (i == 0 ? 0u : uint32_t(kind * 1000 + i))
                                                            : uint32_t(kind * 1000 + i));
    return r;
}
} // namespace

TEST_F(EffectLibraryTest, EveryPayloadKindRoundTripsIntoTheSlotOfItsKind)
{
    std::vector<EffectRecordDescription> records;
    for (int kind = 1; kind <= 24; ++kind)
        records.push_back(Distinct(kind));
    QV7_EffectsList& library = Load(OneEmitter(records));
    ASSERT_EQ(library.m_Templates.Count(), 1);
    EffectEmitter& emitter = *library.m_Templates[0]->emitters[0];
    ASSERT_EQ(emitter.keys.Count(), 24);
    for (int kind = 1; kind <= 24; ++kind)
    {
        SCOPED_TRACE(kind);
        // The keys load in file order, one key for each record, so kind k sits at index k - 1.
        EffectKey& key = *emitter.keys[kind - 1];
        EXPECT_EQ(key.kind, kind);
        ASSERT_EQ(key.records.Count(), 1);
        EffectKeyRecord& record = *key.records[0];
        EXPECT_EQ(record.start, 10 * kind);
        EXPECT_EQ(record.end, 10 * kind + 500);
        EXPECT_STREQ(record.name, ("rec" + std::to_string(kind)).c_str());
        ASSERT_NE(record.Payload(kind), nullptr);
        // Kind 1 probes slot 2, since probing its own slot would check nothing new.
        EXPECT_EQ(record.Payload(kind == 1 ? 2 : 1), nullptr) << "only the slot of its kind is filled";
        const std::vector<uint32_t>& words = records[size_t(kind - 1)].words;
        // The payload's file bytes must equal the written words byte for byte.
        EXPECT_EQ(std::memcmp(record.payload.FileBytes(), words.data(), words.size() * 4), 0);
    }
    // Target index 0 resolves to the emitter itself, the only emitter of the template.
    EXPECT_EQ(emitter.keys[KEY_SPAWN - 1]->records[0]->payload.spawn.target, &emitter);
    EXPECT_EQ(emitter.keys[KEY_PARTICLE_SPAWN - 1]->records[0]->payload.spawn.target, &emitter);
    // The emit record's accumulator reads 0 after loading, although every word was written
    // non-zero.
    EXPECT_EQ(emitter.keys[0]->records[0]->payload.emit.accumulator, 0.0f);
}

TEST(EffectPayloadDefaults, EachKindStartsFromItsDefaults)
{
    EXPECT_EQ(EffectPayload::Defaults(KEY_EMIT).emit.rate, 5);
    EXPECT_EQ(EffectPayload::Defaults(KEY_EMIT).emit.life, 500);
    EXPECT_EQ(EffectPayload::Defaults(KEY_START_VELOCITY).vector.value.y, 10.0f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_DRIFT).vector.value.y, 0.01f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_RANDOM_PUSH).box.endMaximum.x, 0.0f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_TRAIL_JITTER).box.endMaximum.x, 1.0f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_RANDOM_ORIGIN).box.minimum.y, -1.0f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_FORCE).modeLast.value.y, -0.5f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_ROTATION).modeLast.value.x, 5.0f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_COLOUR).colour.end, 0xFF000000u);
    EXPECT_EQ(EffectPayload::Defaults(KEY_TEXTURE).integer.value, -1);
    EXPECT_EQ(EffectPayload::Defaults(KEY_TRAIL_COPIES).integer.value, 100);
    EXPECT_EQ(EffectPayload::Defaults(KEY_SIZE).scalar.end, 1.0f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_BOUNCE).scalar.value, 0.9f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_PARTICLE_SIZE).scalar.end, 200.0f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_PARTICLE_ALPHA).scalar.value, 255.0f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_SPAWN).spawn.targetIndex, -1);
    EXPECT_EQ(EffectPayload::Defaults(KEY_UV_OFFSET).uv.endV, 1.0f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_ATTRACT).attract.endPoint.x, -100.0f);
    EXPECT_EQ(EffectPayload::Defaults(KEY_COSINE_ORIGIN).wave.endAmplitude.z, 1.0f);
    // Kinds outside 1 to 24, such as 0 and 25, have a payload size of 0.
    EXPECT_EQ(EffectPayloadFileSize(0), 0u);
    EXPECT_EQ(EffectPayloadFileSize(25), 0u);
    EXPECT_EQ(EffectPayloadFileSize(KEY_ATTRACT), 44u);
}

TEST_F(EffectLibraryTest, TemplateAndEmitterFieldsWithTheFourthWordRule)
{
    // Duration 1234 and loop 1, as the asserts read back.
    EffectLibraryDescription d = OneEmitter({Emit(5, 10, 100)}, 1234, 1);
    d.templates[0].sort = 1;
    EffectEmitterDescription& billboard = d.templates[0].emitters[0];
    // The word is written to the file but nothing reads it back.
    billboard.discardedWord = 99;
    billboard.keepOnLoop = 1;
    billboard.render = {0, 2, 1, 1, 0, 33, 44};
    billboard.origin = {1.0f, 2.0f, 3.0f};
    EffectEmitterDescription mesh;
    // A mesh emitter keeps the meshId and textureId it was written with.
    mesh.meshId = 42;
    mesh.textureId = 8;
    d.templates[0].emitters.push_back(mesh);
    QV7_EffectsList& library = Load(d);
    EffectTemplate& t = *library.m_Templates[0];
    EXPECT_STREQ(t.name, "T");
    EXPECT_EQ(t.id, 1);
    EXPECT_EQ(t.duration, 1234);
    EXPECT_EQ(t.loop, 1);
    EXPECT_EQ(t.sort, 1);
    // Each template points back at the library that loaded it.
    EXPECT_EQ(t.owner, &library);
    EffectEmitter& b = *t.emitters[0];
    EXPECT_EQ(b.meshId, -1);
    EXPECT_EQ(b.textureId, 7) << "a billboard's texture is its fourth word, the third is ignored";
    EXPECT_EQ(b.keepOnLoop, 1);
    EXPECT_EQ(b.render.sourceBlend, 2u);
    EXPECT_EQ(b.render.alphaRefA, 33u);
    EXPECT_EQ(b.render.alphaRefB, 44u);
    EXPECT_EQ(b.origin.z, 3.0f);
    EffectEmitter& m = *t.emitters[1];
    EXPECT_EQ(m.meshId, 42);
    EXPECT_EQ(m.textureId, 8);
}

TEST_F(EffectLibraryTest, SpawnTargetsResolveWithinTheirOwnTemplate)
{
    auto spawn = [](int32_t index)
    { return EffectRecord(11, 0, 100).I(index).U(0).I(5).I(-1).I(10).I(100).U(0); };
    // The first emitter targets index 1, which the emitter added next makes exist, and index -1,
    // which resolves to nothing.
    EffectLibraryDescription d = OneEmitter({spawn(1), spawn(-1)});
    d.templates[0].emitters.push_back(EffectEmitterDescription());
    // The copy "U" gets a third spawn record targeting index 5, past its two emitters.
    d.templates.push_back(d.templates[0]);
    d.templates[1].name = "U";
    d.templates[1].emitters[0].keys.push_back({11, {spawn(5)}});
    QV7_EffectsList& library = Load(d);
    for (int t = 0; t < 2; ++t)
    {
        EffectEmitter& first = *library.m_Templates[t]->emitters[0];
        // Index 1 resolves within each template's own list, so the two templates get different
        // targets.
        EXPECT_EQ(first.keys[0]->records[0]->payload.spawn.target, library.m_Templates[t]->emitters[1]);
        EXPECT_EQ(first.keys[1]->records[0]->payload.spawn.target, nullptr);
    }
    // An index past the emitters drops its record, logged.
    EXPECT_EQ(library.m_Templates[1]->emitters[0]->keys[2]->records.Count(), 0);
    EXPECT_TRUE(Logged("ERROR: Effect 'U': spawn target 5 past its 2 emitters, key record dropped"));
}

TEST_F(EffectLibraryTest, RecordsOfNoKindOrAnotherKindAreInert)
{
    EffectLibraryDescription d = OneEmitter({});
    // One size key holds records of kind 0, kind 25, a bounce and a size. Only the last one gives
    // a size payload, and its value 3 is its first word.
    EffectKeyDescription key{KEY_SIZE,
                             {EffectRecord(0, 0, 10), EffectRecord(25, 0, 10),
                              EffectRecord(KEY_BOUNCE, 0, 10).F(0.5f).U(0).F(0.0f),
                              EffectRecord(KEY_SIZE, 0, 10).F(3.0f).U(0).F(4.0f)}};
    d.templates[0].emitters[0].keys.push_back(key);
    QV7_EffectsList& library = Load(d);
    EffectKey& k = *library.m_Templates[0]->emitters[0]->keys[0];
    ASSERT_EQ(k.records.Count(), 4);
    EXPECT_EQ(k.records[0]->Payload(KEY_SIZE), nullptr);
    EXPECT_EQ(k.records[1]->Payload(KEY_SIZE), nullptr);
    EXPECT_EQ(k.records[2]->Payload(KEY_SIZE), nullptr) << "a bounce record under a size key does nothing";
    ASSERT_NE(k.records[3]->Payload(KEY_SIZE), nullptr);
    EXPECT_EQ(k.records[3]->payload.scalar.value, 3.0f);
}

// A template of no emitters and an emitter key of no records load and do
// nothing. A cycle of no time, which would never end a loop, becomes one
// tick; a short cycle of 1 ms or more stays as the file times it.
TEST_F(EffectLibraryTest, EmptyPartsLoadAndOnlyDurationsOfNoTimeBecomeOneTick)
{
    // Each pair is the file's duration and the loaded duration. One tick is 20, so 0 and -5 load
    // as 20, while 1, 10 and 19 stay as written.
    const std::pair<int32_t, int32_t> durations[] = {{0, 20}, {-5, 20}, {1, 1}, {10, 10}, {19, 19}, {20, 20}};
    EffectLibraryDescription d;
    for (const auto& [file, loaded] : durations)
    {
        EffectTemplateDescription t;
        t.name = "T" + std::to_string(file);
        t.duration = file;
        t.loop = 1;
        d.templates.push_back(t);
    }
    // The template written with -5 gets an emitter whose emit key has no records; the template
    // written with 0 keeps no emitters.
    d.templates[1].emitters.push_back(EffectEmitterDescription());
    d.templates[1].emitters[0].keys.push_back({KEY_EMIT, {}});
    QV7_EffectsList& library = Load(d);
    ASSERT_EQ(library.m_Templates.Count(), int(std::size(durations)));
    for (size_t i = 0; i < std::size(durations); ++i)
        EXPECT_EQ(library.m_Templates[int(i)]->duration, durations[i].second) << durations[i].first;
    EXPECT_EQ(library.m_Templates[0]->emitters.Count(), 0);
    EXPECT_EQ(library.m_Templates[1]->emitters[0]->keys[0]->records.Count(), 0);
}

TEST_F(EffectLibraryTest, LookupsByIdNameAndMesh)
{
    EffectLibraryDescription d = OneEmitter({});
    d.templates[0].name = "Sparks";
    d.templates[0].id = 4;
    d.templates.push_back(d.templates[0]);
    d.templates[1].name = "Second";
    AddTexture(3);
    // A box of size (1,2,3) with texture 3 and id 17, as the asserts read back.
    d.meshes.push_back(MakeBoxMesh({1.0f, 2.0f, 3.0f}, 3, 17));
    QV7_EffectsList& library = Load(d);
    // Name lookup ignores case.
    EXPECT_EQ(library.FindTemplateByName("SPARKS"), library.m_Templates[0]);
    // Both templates carry id 4, because the second one is a copy of the first.
    EXPECT_EQ(library.FindTemplateById(4), library.m_Templates[0]) << "the first with the id";
    EXPECT_EQ(library.FindTemplateById(5), nullptr);
    // The log is cleared so the next check proves that an empty name logs nothing, while an
    // unknown name logs the error checked below.
    Log().clear();
    EXPECT_EQ(library.FindTemplateByName(""), nullptr);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(library.FindTemplateByName("Smoke"), nullptr);
    EXPECT_TRUE(Logged("ERROR: Unable to find Effect with name 'Smoke' "));
    EffectMesh* mesh = library.FindMeshById(17);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->m_Owner, &library);
    EXPECT_EQ(mesh->m_BoxMax.z, 3.0f);
    // The mesh's texture is found in the fixture's list by compile id 3, which was registered
    // above.
    EXPECT_EQ(mesh->m_Textures[0], textures.FindByCompileId(3));
    EXPECT_EQ(library.FindMeshById(18), nullptr);
}

TEST_F(EffectLibraryTest, SetScaleScalesTheBoundsFromTheMeshsOwnSize)
{
    EffectLibraryDescription d;
    d.meshes.push_back(MakeBoxMesh({1.0f, 1.0f, 1.0f}, 0, 1));
    EffectMesh& mesh = *Load(d).FindMeshById(1);
    const float radius = mesh.m_SphereRadius;
    ASSERT_GT(radius, 0.0f);
    // Through scale 0, where bounds rescaled from the last scale would stay
    // 0 for good.
    for (const float scale : {2.0f, 0.0f, 3.0f})
    {
        SCOPED_TRACE(scale);
        // Each scale is applied to the mesh's own size of plus and minus 1, so scale 3 gives 3
        // even right after scale 0.
        mesh.SetScale(scale);
        EXPECT_FLOAT_EQ(mesh.m_SphereRadius, radius * scale);
        EXPECT_FLOAT_EQ(mesh.m_BoxMin.x, -scale);
        EXPECT_FLOAT_EQ(mesh.m_BoxMax.x, scale);
        EXPECT_EQ(mesh.m_Scale, scale);
    }
}

namespace
{
struct BrokenCase
{
    const char* name;
    // The bytes are built only when the case runs.
    std::function<std::vector<uint8_t>()> bytes;
};

std::vector<uint8_t> Bytes(const EffectLibraryDescription& d)
{
    return BuildEffectLibrary(d).Bytes();
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep)
{
    // The cut is clamped, so a keep past the end leaves every byte.
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

EffectLibraryDescription Full()
{
    return OneEmitter({Emit(5, 10, 100), EffectRecord(KEY_SIZE, 0, 100).F(1.0f).U(0).F(2.0f)});
}

std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, uint32_t value)
{
    // The value is written in host byte order; at + 4 must lie within bytes.
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}
} // namespace

TEST_F(EffectLibraryTest, BrokenLibrariesFailWithALogLineAndLeaveNothing)
{
    // The full size lets cases cut at a fixed distance from the end.
    const size_t full = Bytes(Full()).size();
    // Offsets in Full(): 0 mesh count, 4 template count, 8 name length.
    const BrokenCase cases[] = {
        {"empty", [] { return std::vector<uint8_t>(); }},
        {"mesh count too large", [] { return Patched(Bytes(Full()), 0, 5); }},
        {"template count far too large", [] { return Patched(Bytes(Full()), 4, 0x7FFFFFFF); }},
        {"name of length 0", [] { return Patched(Bytes(Full()), 8, 0); }},
        {"name longer than 260", [] { return Patched(Bytes(Full()), 8, 300); }},
        {"key kind 0",
         []
         {
             EffectLibraryDescription d = Full();
             d.templates[0].emitters[0].keys[0].kind = 0;
             return Bytes(d);
         }},
        {"key kind 25",
         []
         {
             EffectLibraryDescription d = Full();
             // 25 is one past the last kind, 24.
             d.templates[0].emitters[0].keys[1].kind = 25;
             return Bytes(d);
         }},
        {"payload cut short", [full] { return Cut(Bytes(Full()), full - 2); }},
        {"cut in the middle", [full] { return Cut(Bytes(Full()), full / 2); }},
        {"cut after the counts", [] { return Cut(Bytes(Full()), 8); }},
        {"a broken mesh block",
         []
         {
             EffectLibraryDescription d = Full();
             d.meshes.push_back(MakeBoxMesh({1, 1, 1}, 0, 1));
             // 40 bytes leave the file ending inside the added mesh's block.
             return Cut(Bytes(d), 40);
         }},
    };
    for (const BrokenCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log().clear();
        QV7_EffectsList library;
        // Each case gets a fresh library with its textures set, so only the bytes can make the
        // load fail.
        library.m_Textures = &textures;
        BinaryReader file(c.bytes());
        // Each failure must throw, write at least one log line and keep neither templates nor
        // meshes.
        EXPECT_THROW(library.Load(file), CDException);
        EXPECT_FALSE(Log().empty());
        EXPECT_EQ(library.m_Templates.Count(), 0);
        EXPECT_EQ(library.m_Meshes.Count(), 0);
    }
}

TEST_F(EffectLibraryTest, AMissingGlobalLibraryFailsAndAMissingMapLibraryIsEmpty)
{
    QV7_EffectsList library;
    EXPECT_THROW(library.Load("/nonexistent/Map-1.efx"), CDException);
    EXPECT_TRUE(Logged("ERROR: Unable to read effect library '/nonexistent/Map-1.efx'"));
    // The second argument marks the library as optional: a missing file logs an error and leaves
    // an empty library instead of throwing.
    EXPECT_NO_THROW(library.Load("/nonexistent/Map3.efx", true));
    EXPECT_TRUE(Logged("ERROR: Effect library '/nonexistent/Map3.efx' missing or empty, no map effects"));
    EXPECT_EQ(library.m_Templates.Count(), 0);
}
