// What each key kind does to one tick of a template, against values worked
// out by hand: one record acts on a particle set up by the case, and the
// particle, or the emitter's origin, is read back after the tick moved it.
// Kinds that need two emitters or a landscape have tests of their own.
#include "tests/effects/EffectsTestSupport.h"

#include "effects/EffectInstance.h"
#include "effects/QV7_EffectsListMap.h"
#include "shell/QV7_Globals.h"
#include "tests/world/LandscapeMapLoad.h"
#include "world/QV7_Landscape.h"

#include <cmath>
#include <functional>

using namespace effectstest;

namespace
{
class EffectKeyKindsTest : public EffectsFixture
{
  protected:
    // Texture 9 is registered in every case, so the texture case finds id 9 and misses id 99.
    void SetUp() override
    {
        EffectsFixture::SetUp();
        AddTexture(9);
    }
    // Loads the description and returns its first template, set active so that Tick advances it.
    EffectTemplate& Play(const EffectLibraryDescription& d)
    {
        EffectTemplate& t = *Load(d).m_Templates[0];
        t.active = 1;
        return t;
    }
};

// The three numbers one random box draws after GameSRand(seed).
D3DXVECTOR3 Draws(unsigned seed, int skip = 0)
{
    // The test loop seeds with kSeed just before Tick, so Draws(kSeed) repeats the tick's first
    // box draw. Skipping 3*i raw GameRand calls lands on the i-th trail point's box only while
    // each EffectRandom takes one GameRand, which the trail jitter case relies on.
    GameSRand(seed);
    for (int i = 0; i < skip; ++i)
        GameRand();
    const float x = EffectRandom(), y = EffectRandom(), z = EffectRandom();
    return {x, y, z};
}

constexpr unsigned kSeed = 11;

struct KindCase
{
    const char* name;
    EffectRecordDescription record;
    int32_t age; // the template's age at the tick
    // prepare runs after the particle is added and marked not new, and before the age is set and
    // the tick runs; check reads the same emitter and particle after that one tick.
    std::function<void(EffectEmitter&, EffectParticle&)> prepare;
    std::function<void(const EffectEmitter&, const EffectParticle&)> check;
};

// Each axis is held to 1e-4, which leaves room for the float error of sin, cos and sqrt in the
// expected values.
void ExpectVector(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// The words are the start point and strength, a mode word of 1 that interpolates, the end point
// and strength, and then the two flags. That makes 11 words, the 44 bytes EffectPayloadFileSize
// gives for KEY_ATTRACT.
EffectRecordDescription Attract(uint32_t movePosition, uint32_t keepVelocity)
{
    return EffectRecord(KEY_ATTRACT, 0, 100)
        .V(10, 0, 0)
        .F(2.0f)
        .U(0)
        .V(0, 0, 0)
        .F(0.0f)
        .U(movePosition)
        .U(keepVelocity);
}

std::vector<KindCase> BillboardCases()
{
    // Used where the particle the tick sees is the one Add made.
    auto none = [](EffectEmitter&, EffectParticle&) {};
    return {
        // f = 20/100 at age 0: 2 x 0.8 + 4 x 0.2 = 2.4, 0 x 0.8 - 10 x 0.2 = -2.
        {"drift by the fraction", EffectRecord(KEY_DRIFT, 0, 100).U(1).V(2, 0, 0).V(4, 0, -10), 0,
         [](EffectEmitter&, EffectParticle& p) {
             // The drift adds to this starting velocity, so x becomes 1 + 2.4 = 3.4.
             p.velocity = {1, 0, 0};
         },
         [](const EffectEmitter&, const EffectParticle& p)
         {
             ExpectVector(p.velocity, {3.4f, 0, -2});
             // The particle starts at the origin and moves by its new velocity in the same tick,
             // so its position equals that velocity.
             ExpectVector(p.position, {3.4f, 0, -2});
         }},
        {"drift without mode takes the first value",
         EffectRecord(KEY_DRIFT, 0, 100).U(0).V(2, 0, 0).V(4, 0, -10), 0,
         [](EffectEmitter&, EffectParticle& p) {
             p.velocity = {1, 0, 0};
         },
         [](const EffectEmitter&, const EffectParticle& p) {
             // With mode 0 only the first value is added: 1 + 2 = 3.
             ExpectVector(p.velocity, {3, 0, 0});
         }},
        {"texture found in the library's list", EffectRecord(KEY_TEXTURE, 0, 100).I(9), 0, none,
         [](const EffectEmitter&, const EffectParticle& p)
         {
             ASSERT_NE(p.texture, nullptr);
             EXPECT_EQ(p.texture->m_CompileId, 9u);
         }},
        {"texture not in the list changes nothing", EffectRecord(KEY_TEXTURE, 0, 100).I(99), 0, none,
         [](const EffectEmitter&, const EffectParticle& p) { EXPECT_EQ(p.texture, nullptr); }},
        // Age 40: f = 60/100, 10 x 0.4 + 20 x 0.6.
        {"size on the effect clock", EffectRecord(KEY_SIZE, 0, 100).F(10).U(1).F(20), 40, none,
         [](const EffectEmitter&, const EffectParticle& p) { EXPECT_FLOAT_EQ(p.size, 16.0f); }},
        {"streak records the position before the move", EffectRecord(KEY_STREAK, 0, 100).F(2.5f), 0,
         [](EffectEmitter&, EffectParticle& p) {
             p.velocity = {0, 1, 0};
         },
         [](const EffectEmitter&, const EffectParticle& p)
         {
             EXPECT_EQ(p.streak, 1);
             EXPECT_FLOAT_EQ(p.stretch, 2.5f);
             ASSERT_EQ(p.trail.Count(), 1);
             // The trail point keeps (0,0,0), the position before this tick's move by (0,1,0).
             ExpectVector(p.trail[0]->position, {0, 0, 0});
             ExpectVector(p.position, {0, 1, 0});
         }},
        // Below its size (5): put at 5, vy = 3 x 0.5, then moved by it.
        {"bounce below the particle's size", EffectRecord(KEY_BOUNCE, 0, 100).F(0.5f).U(0).F(0), 0,
         [](EffectEmitter&, EffectParticle& p)
         {
             p.size = 5.0f;
             p.position = {0, 2, 0};
             p.velocity = {0, -3, 0};
         },
         [](const EffectEmitter&, const EffectParticle& p)
         {
             EXPECT_FLOAT_EQ(p.velocity.y, 1.5f);
             // Raised from 2 to 5, then moved by 1.5: 6.5.
             EXPECT_FLOAT_EQ(p.position.y, 6.5f);
         }},
        {"no bounce above the particle's size", EffectRecord(KEY_BOUNCE, 0, 100).F(0.5f).U(0).F(0), 0,
         [](EffectEmitter&, EffectParticle& p)
         {
             p.size = 5.0f;
             p.position = {0, 6, 0};
             p.velocity = {0, -3, 0};
         },
         [](const EffectEmitter&, const EffectParticle& p)
         {
             // At 6 it is above its size 5, so the velocity is kept and the particle moves from 6
             // to 3.
             EXPECT_FLOAT_EQ(p.velocity.y, -3.0f);
             EXPECT_FLOAT_EQ(p.position.y, 3.0f);
         }},
        // Always interpolated, mode or not: f = 0.2.
        {"uv offset", EffectRecord(KEY_UV_OFFSET, 0, 100).F(0).F(0.5f).F(1).F(1), 0, none,
         [](const EffectEmitter&, const EffectParticle& p)
         {
             // u goes from 0 towards 1 and v from 0.5 towards 1 at f = 0.2: 0.2 and 0.5 + 0.5 x
             // 0.2 = 0.6.
             EXPECT_FLOAT_EQ(p.u, 0.2f);
             EXPECT_FLOAT_EQ(p.v, 0.6f);
         }},
        {"trail copies", EffectRecord(KEY_TRAIL_COPIES, 0, 100).I(3), 0,
         [](EffectEmitter&, EffectParticle& p) {
             p.position = {7, 0, 0};
         },
         [](const EffectEmitter&, const EffectParticle& p)
         {
             // The copy count 3 comes from the record, and the single trail point takes the
             // particle's position 7 as its base.
             EXPECT_EQ(p.trailCopies, 1);
             EXPECT_EQ(p.trailCopyCount, 3);
             ASSERT_EQ(p.trail.Count(), 1);
             ExpectVector(p.trail[0]->base, {7, 0, 0});
         }},
        // A fresh draw per point, each put at its base plus the draw.
        {"trail jitter",
         EffectRecord(KEY_TRAIL_JITTER, 0, 100).V(-1, 0, 0).V(1, 2, 0).U(0).V(0, 0, 0).V(0, 0, 0), 0,
         [](EffectEmitter&, EffectParticle& p)
         {
             for (float x : {5.0f, 6.0f})
             {
                 TrailPoint* t = p.trail.Add();
                 t->base = {x, 0, 0};
                 // Positions are set far from their bases, so the check proves the tick rewrote
                 // them.
                 t->position = {100, 100, 100};
             }
         },
         [](const EffectEmitter&, const EffectParticle& p)
         {
             ASSERT_EQ(p.trail.Count(), 2);
             for (int i = 0; i < 2; ++i)
             {
                 const D3DXVECTOR3 r = Draws(kSeed, 3 * i);
                 // The box runs from (-1,0,0) to (1,2,0): x = base - 1 + 2r, y = 2r, and z stays 0
                 // because its range is 0. The base itself is unchanged.
                 ExpectVector(p.trail[i]->position, {5.0f + float(i) - 1.0f + 2.0f * r.x, 2.0f * r.y, 0});
                 ExpectVector(p.trail[i]->base, {5.0f + float(i), 0, 0});
             }
         }},
        // Strength 2 towards (10,0,0) from the origin: d = (2,0,0).
        {"attract pushes the velocity", Attract(0, 0), 0, none,
         [](const EffectEmitter&, const EffectParticle& p)
         {
             ExpectVector(p.velocity, {2, 0, 0});
             // The velocity starts at zero, takes the push d, and then moves the particle by it.
             ExpectVector(p.position, {2, 0, 0});
         }},
        {"attract moving the position as well", Attract(1, 0), 0, none,
         [](const EffectEmitter&, const EffectParticle& p)
         {
             ExpectVector(p.velocity, {2, 0, 0});
             // With movePosition set, the position ends at 4 rather than 2, twice d.
             ExpectVector(p.position, {4, 0, 0});
         }},
        {"attract keeping the velocity moves the position only", Attract(1, 1), 0, none,
         [](const EffectEmitter&, const EffectParticle& p)
         {
             ExpectVector(p.velocity, {0, 0, 0});
             // keepVelocity leaves the velocity at 0, while the position still gets d once.
             ExpectVector(p.position, {2, 0, 0});
         }},
        {"attract keeping the velocity without moving does nothing", Attract(0, 1), 0, none,
         [](const EffectEmitter&, const EffectParticle& p) {
             ExpectVector(p.position, {0, 0, 0});
         }},
        // Point (10,0,0) -> (0,10,0), strength 2 -> 7 at f = 0.2: point (8,2,0), strength 3.
        {"attract by the fraction",
         EffectRecord(KEY_ATTRACT, 0, 100).V(10, 0, 0).F(2).U(1).V(0, 10, 0).F(7).U(0).U(0), 0, none,
         [](const EffectEmitter&, const EffectParticle& p)
         {
             // The point (8,2,0) lies sqrt(68) from the origin, and strength 3 along that
             // direction gives (8,2,0) x 3 / sqrt(68).
             const float k = 3.0f / std::sqrt(68.0f);
             ExpectVector(p.velocity, {8 * k, 2 * k, 0});
         }},
        {"random origin",
         EffectRecord(KEY_RANDOM_ORIGIN, 0, 100).V(0, 0, 0).V(10, 20, 30).U(0).V(0, 0, 0).V(0, 0, 0), 0, none,
         [](const EffectEmitter& e, const EffectParticle&)
         {
             const D3DXVECTOR3 r = Draws(kSeed);
             // The minimum is 0 on every axis, so each axis is its range times its draw.
             ExpectVector(e.origin, {10 * r.x, 20 * r.y, 30 * r.z});
         }},
        // Age 40: T = 60, 2 sin(60 x 3 x 0.001) added to the origin it had.
        {"sine origin", EffectRecord(KEY_SINE_ORIGIN, 0, 100).V(2, 0, 0).F(3).U(0).V(0, 0, 0).F(0), 40,
         [](EffectEmitter& e, EffectParticle&) {
             e.origin = {1, 0, 0};
         },
         [](const EffectEmitter& e, const EffectParticle&) {
             // 60 x 3 x 0.001 = 0.18 radians.
             ExpectVector(e.origin, {1.0f + 2.0f * std::sin(0.18f), 0, 0});
         }},
        // f = 0.6: amplitude (0.8, 2.4, 0), frequency 4.2, cos(60 x 4.2 x 0.001).
        {"cosine origin by the fraction",
         EffectRecord(KEY_COSINE_ORIGIN, 0, 100).V(2, 0, 0).F(3).U(1).V(0, 4, 0).F(5), 40,
         [](EffectEmitter& e, EffectParticle&) {
             e.origin = {1, 0, 0};
         },
         [](const EffectEmitter& e, const EffectParticle&)
         {
             const float c = std::cos(0.252f);
             // Amplitude x runs from 2 to 0 and y from 0 to 4 at f = 0.6: 0.8 and 2.4. The
             // frequency 3 + (5 - 3) x 0.6 = 4.2 gives 60 x 4.2 x 0.001 = 0.252.
             ExpectVector(e.origin, {1.0f + 0.8f * c, 2.4f * c, 0});
         }},
    };
}
} // namespace

TEST_F(EffectKeyKindsTest, EachKindActsOnOneTickAsWorkedOutByHand)
{
    for (const KindCase& c : BillboardCases())
    {
        SCOPED_TRACE(c.name);
        EffectTemplate& t = Play(OneEmitter({c.record}));
        EffectEmitter& emitter = *t.emitters[0];
        // The particle is added by hand and marked not new before prepare sees it.
        EffectParticle& p = *emitter.particles.Add();
        p.isNew = 0;
        c.prepare(emitter, p);
        // The tick adds 20 ms, so a case's fraction is (age + 20) / 100: age 0 gives 0.2 and age
        // 40 gives 0.6.
        t.age = float(c.age);
        // The generator is reseeded right before the tick, so every case's random draws match
        // Draws(kSeed).
        GameSRand(kSeed);
        t.Tick();
        c.check(emitter, p);
    }
}

TEST_F(EffectKeyKindsTest, MeshParticlesTakeRotationScaleAndBounceAtZero)
{
    EffectTemplate& t = Play(OneEmitter({EffectRecord(KEY_ROTATION, 0, 100).V(0, 1, 0).U(1).V(0, 3, 0),
                                         EffectRecord(KEY_SIZE, 0, 100).F(10).U(1).F(20),
                                         EffectRecord(KEY_BOUNCE, 0, 100).F(0.5f).U(0).F(0)},
                                        5000, 0, 3));
    EffectMeshParticle& p = *t.emitters[0]->meshParticles.Add();
    p.position = {0, -1, 0};
    p.velocity = {0, -4, 0};
    t.Tick();
    // From 1 to 3 at f = 0.2: 1.4.
    ExpectVector(p.rotation, {0, 1.4f, 0}); // f = 0.2
    // From 10 to 20 at f = 0.2: 12.
    EXPECT_FLOAT_EQ(p.scale, 12.0f);
    EXPECT_FLOAT_EQ(p.velocity.y, 2.0f) << "a mesh particle bounces at height 0, not at its size";
    // Put back at 0, then moved up by the reversed and halved velocity of 2.
    EXPECT_FLOAT_EQ(p.position.y, 2.0f);
}

TEST_F(EffectKeyKindsTest, ParticleSpawnSharesOneAccumulatorOverTheSourceParticles)
{
    // Emitter 1 spawns into emitter 0 at rate 100 over 0..1000 of each
    // particle's age: 2.0 a tick. The first source takes the accumulator to
    // 2 and makes one child (1 left), the second to 3 and makes two.
    EffectLibraryDescription d = OneEmitter({});
    // The spawning emitter starts as a copy of emitter 0, and its record targets index 0.
    EffectEmitterDescription source = d.templates[0].emitters[0];
    source.Key(EffectRecord(KEY_PARTICLE_SPAWN, 0, 1000).I(0).U(0).I(100).I(-1).I(50).I(300).U(0));
    d.templates[0].emitters.push_back(source);
    for (uint32_t inherit : {0u, 1u})
    {
        SCOPED_TRACE(inherit);
        // The last word of the record is switched between the runs. With 1 the children take the
        // source's life of 700; with 0 they take 300 from the record.
        d.templates[0].emitters[1].keys[0].records[0].words.back() = inherit;
        EffectTemplate& t = Play(d);
        for (float x : {1.0f, 2.0f})
        {
            EffectParticle* p = t.emitters[1]->particles.Add();
            p->position = {x, 0, 0};
            p->life = 700;
        }
        t.Tick();
        const QV7_Collection<EffectParticle>& children = t.emitters[0]->particles;
        ASSERT_EQ(children.Count(), 3);
        // One child sits at the first source's x of 1 and two at the second's x of 2.
        const float xs[3] = {1.0f, 2.0f, 2.0f};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(children[i]->position.x, xs[i]);
            EXPECT_EQ(children[i]->life, inherit == 1 ? 700 : 300) << "before the source aged";
        }
        // The source's life of 700 drops by the 20 ms tick to 680, after the children copied it.
        EXPECT_EQ(t.emitters[1]->particles[0]->life, 680);
    }
}

// An instance given its own emission rate emits at that rate whatever its
// keys say; 0 emits nothing, -1 leaves the keys' rate.
TEST_F(EffectKeyKindsTest, AnInstancesOwnEmissionRateReplacesTheKeys)
{
    EffectTemplate* effect = Load(OneEmitter({Emit(100, 100000, 100000)})).m_Templates[0];
    QV7_EffectsListMap manager;
    auto emitted = [&](int32_t rate)
    {
        // Each call makes a new instance of the same template in the same manager, so the three
        // rates are counted apart.
        EffectInstance* instance = manager.CreateInstance(effect, 0);
        instance->m_EmitRate = rate;
        for (int tick = 0; tick < 50; ++tick) // one second
            instance->Tick();
        return instance->m_EmitterStates[0]->m_Particles.Count();
    };
    // 100 and 300 particles in one second, give or take the one the
    // accumulator still holds.
    EXPECT_NEAR(emitted(-1), 100, 1);
    EXPECT_NEAR(emitted(300), 300, 1);
    EXPECT_EQ(emitted(0), 0);
    // The instances are cleared before the manager is destroyed at the end of the test.
    manager.m_Instances.Clear();
}

TEST_F(EffectKeyKindsTest, AnInstanceOnASlopeBouncesOnTheGroundUnderItsOriginNotUnderTheParticle)
{
    QV7_Landscape land; // g_landscape while it lives
    LandscapeMapDescription map = MakeFlatLandscapeMap();
    for (int z = 0; z < LandscapeMapDescription::kSide; ++z)
        for (int x = 0; x < LandscapeMapDescription::kSide; ++x)
            map.Height(x, z) = 8.0f * float(x); // ground 80 at x 640, 96 at x 768
    ASSERT_TRUE(landscapetest::LoadMap(land, map));
    QV7_EffectsListMap manager;
    EffectInstance* instance = manager.CreateInstance(
        Load(OneEmitter({EffectRecord(KEY_BOUNCE, 0, 100).F(0.5f).U(0).F(0)})).m_Templates[0], 0);
    // The ground under the instance's origin at x 640 is 80.
    instance->m_Position = {640, 100, 0};
    instance->m_Scale = 2.0f;
    // Local points are scaled by 2 and offset by the instance's position: local (64,-20,0) is
    // world (768,60,0), where the ground is 96 but below the origin's 80.
    InstanceParticle& p = *instance->m_EmitterStates[0]->m_Particles.Add();
    p.position = {64, -20, 0}; // world (768, 60, 0): below 80
    p.velocity = {0, -3, 0};
    instance->Tick();
    // Put back at local (80 - 100) / 2 = -10, vy 3 x 0.5, then moved.
    EXPECT_FLOAT_EQ(p.velocity.y, 1.5f);
    // -10 + 1.5 = -8.5.
    EXPECT_FLOAT_EQ(p.position.y, -8.5f);
    manager.m_Instances.Clear();
}
