// Templates played in place: the 20 ms stepping, emission limits, particle
// life, hand-computed motion, the key windows, looping, the spawn guard, and
// the particle-clock keys over particles of many ages.
#include "tests/effects/EffectsTestSupport.h"

#include "effects/EffectInstance.h"
#include "effects/EffectKeyTick.h"
#include "effects/QV7_EffectsListMap.h"
#include "shell/QV7_Globals.h"

using namespace effectstest;

namespace
{
class EffectTickTest : public EffectsFixture
{
  protected:
    EffectTemplate& Play(const EffectLibraryDescription& d)
    {
        EffectTemplate& t = *Load(d).m_Templates[0];
        t.active = 1;
        return t;
    }
};

EffectRecordDescription Force(float y)
{
    return EffectRecord(KEY_FORCE, 0, 100000).V(0.0f, y, 0.0f).U(0).V(0.0f, 0.0f, 0.0f);
}

EffectRecordDescription StartVelocity(float y)
{
    return EffectRecord(KEY_START_VELOCITY, 0, 100000).U(0).V(0.0f, y, 0.0f).V(0.0f, 0.0f, 0.0f);
}
} // namespace

TEST(KeyWindow, OverlapAndFractionAtTheWindowEdges)
{
    struct Case
    {
        int32_t start, end, a;
        bool applies;
        int32_t overlap;
        float fraction;
    };
    const Case cases[] = {
        {0, 30, 0, true, 20, 20.0f / 30.0f}, {0, 30, 20, true, 10, 1.0f},
        {0, 30, 40, false, 0, 0.0f},         {50, 60, 20, false, 0, 0.0f},
        {40, 60, 20, true, 0, 0.0f},         {100, 100, 90, true, 0, 1.0f},
        {30, 200, 0, false, 0, 0.0f},        {10, 200, 0, true, 10, 10.0f / 190.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " at " << c.a);
        const KeyWindow w = ComputeKeyWindow(c.start, c.end, c.a);
        EXPECT_EQ(w.applies, c.applies);
        if (!c.applies)
            continue;
        EXPECT_EQ(w.overlap, c.overlap);
        EXPECT_FLOAT_EQ(w.fraction, c.fraction);
    }
}

TEST_F(EffectTickTest, TicksRunOnlyWhileMoreThanTwentyMillisecondsArePending)
{
    EffectTemplate& t = Play(OneEmitter({Emit(60, 100, 10000)}, 5000, 1));
    t.Advance(20.0f);
    EXPECT_EQ(t.age, 0.0f);
    t.Advance(1.0f);
    EXPECT_EQ(t.age, 20.0f);
    EXPECT_FLOAT_EQ(t.accumulator, 1.0f);
    t.Advance(65.0f);
    EXPECT_EQ(t.age, 80.0f);
    EXPECT_FLOAT_EQ(t.accumulator, 6.0f);
}

TEST_F(EffectTickTest, ALoopOfFiveSecondsFedAtOnceRunsTwoHundredFiftyTicksAndCarriesTheRest)
{
    EffectTemplate& t = Play(OneEmitter({Emit(60, 100, 100000)}, 5000, 1));
    t.Advance(5010.0f);
    EXPECT_EQ(t.age, 0.0f);
    EXPECT_FLOAT_EQ(t.accumulator, 10.0f);
    EXPECT_EQ(t.active, 1);
    EXPECT_EQ(t.emitters[0]->particles.Count(), 0) << "a loop without keep-on-loop starts empty";
}

TEST_F(EffectTickTest, ATemplateWithoutLoopStopsFreesItsParticlesAndRunsTheRestOfTheCall)
{
    EffectTemplate& t = Play(OneEmitter({Emit(60, 100, 100000)}, 100, 0));
    t.Advance(90.0f);
    EXPECT_GT(t.emitters[0]->particles.Count(), 0);
    t.Advance(10.0f + 1.0f);
    EXPECT_EQ(t.active, 0);
    EXPECT_EQ(t.age, 0.0f);
    EXPECT_EQ(t.emitters[0]->particles.Count(), 0);

    // 110 ms pending at age 80: the fifth tick stops it, the four whole ticks
    // left run again from age 0 (1.2 particles a tick: four particles).
    EffectTemplate& u = Play(OneEmitter({Emit(60, 100, 100000)}, 100, 0));
    u.Advance(90.0f);
    u.Advance(100.0f);
    EXPECT_EQ(u.active, 0);
    EXPECT_EQ(u.age, 80.0f);
    EXPECT_FLOAT_EQ(u.accumulator, 10.0f);
    EXPECT_EQ(u.emitters[0]->particles.Count(), 4);
}

TEST_F(EffectTickTest, DurationsOfZeroOrLessNeverHang)
{
    for (int32_t duration : {0, -1, -100000})
    {
        EffectLibraryDescription d = OneEmitter({Emit(60, 100, 100)}, duration, 1);
        EffectTemplate& t = Play(d);
        t.duration = duration; // as if the file's value had reached it
        t.Advance(1000.0f);
        EXPECT_EQ(t.age, 0.0f);
        EXPECT_LE(t.accumulator, 20.0f);
    }
}

// A loop shorter than a tick drains its own length every tick: 41 ms
// pending run a tick for every cycle until no more than 20 ms are left. One
// particle a tick, kept over the loops, counts the ticks.
TEST_F(EffectTickTest, LoopsShorterThanATickRunAsTimed)
{
    struct Case
    {
        int32_t duration;
        int ticks;
        float left;
    };
    for (const Case& c : {Case{10, 3, 11.0f}, Case{1, 21, 20.0f}, Case{19, 2, 3.0f}})
    {
        SCOPED_TRACE(c.duration);
        EffectLibraryDescription d = OneEmitter({Emit(60, 100, 100000)}, c.duration, 1);
        d.templates[0].emitters[0].keepOnLoop = 1;
        EffectTemplate& t = Play(d);
        ASSERT_EQ(t.duration, c.duration);
        t.Advance(41.0f);
        EXPECT_EQ(t.emitters[0]->particles.Count(), c.ticks);
        EXPECT_FLOAT_EQ(t.accumulator, c.left);
        EXPECT_EQ(t.age, 0.0f);
    }
}

// A loop of 1 ms drains one millisecond a tick: ten seconds pending at
// once (a stalled frame) run the most ticks one call allows, five seconds'
// worth, and the rest is dropped, for a template and a live instance alike.
TEST_F(EffectTickTest, OneCallRunsAtMostFiveSecondsOfTicks)
{
    EffectLibraryDescription d = OneEmitter({Emit(60, 1000, 1000000)}, 1, 1);
    d.templates[0].emitters[0].keepOnLoop = 1;
    EffectTemplate& t = Play(d);
    t.Advance(10000.0f);
    EXPECT_EQ(t.emitters[0]->particles.Count(), kMostTicksAnAdvance);
    EXPECT_EQ(t.accumulator, 0.0f);

    EffectInstance live;
    live.m_Template = &t;
    live.m_Active = 1;
    live.m_Loop = 1;
    live.Advance(10000.0f);
    EXPECT_EQ(live.m_TimeAccumulator, 0.0f);
    EXPECT_EQ(live.m_Age, 0.0f);
}

TEST_F(EffectTickTest, KeepOnLoopKeepsParticlesOverALoopAndTheOthersStartEmpty)
{
    EffectLibraryDescription d = OneEmitter({Emit(60, 100, 100000)}, 100, 1);
    d.templates[0].emitters.push_back(d.templates[0].emitters[0]);
    d.templates[0].emitters[0].keepOnLoop = 1;
    d.templates[0].emitters[1].keys.push_back(
        {KEY_ORIGIN, {EffectRecord(KEY_ORIGIN, 0, 100).V(5, 5, 5).U(0).V(0, 0, 0)}});
    EffectTemplate& t = Play(d);
    t.Advance(99.0f);
    EXPECT_EQ(t.emitters[1]->origin.x, 5.0f);
    const int kept = t.emitters[0]->particles.Count();
    t.Advance(2.0f); // the fifth tick ends the cycle
    EXPECT_EQ(t.age, 0.0f);
    EXPECT_GE(t.emitters[0]->particles.Count(), kept);
    EXPECT_EQ(t.emitters[1]->particles.Count(), 0);
    EXPECT_EQ(t.emitters[1]->origin.x, 0.0f);
}

TEST_F(EffectTickTest, ParticlePositionsFollowStartVelocityAndForceTickByTick)
{
    // Rate 60 gives 1.2 particles a tick: one particle in each of the first
    // four ticks, two in the fifth.
    EffectTemplate& t = Play(OneEmitter({Emit(60, 100, 10000), StartVelocity(10.0f), Force(-0.5f)}));
    t.Tick();
    ASSERT_EQ(t.emitters[0]->particles.Count(), 1);
    EffectParticle& first = *t.emitters[0]->particles[0];
    EXPECT_FLOAT_EQ(first.velocity.y, 9.5f);
    EXPECT_FLOAT_EQ(first.position.y, 9.5f);
    EXPECT_EQ(first.isNew, 0);
    EXPECT_EQ(first.age, 20);
    EXPECT_EQ(first.life, 9980);
    t.age += 20.0f;
    t.Tick();
    EXPECT_FLOAT_EQ(first.velocity.y, 9.0f) << "start velocity only once";
    EXPECT_FLOAT_EQ(first.position.y, 18.5f);
    ASSERT_EQ(t.emitters[0]->particles.Count(), 2);
    EXPECT_FLOAT_EQ(t.emitters[0]->particles[1]->position.y, 9.5f);
    for (int i = 0; i < 3; ++i)
    {
        t.age += 20.0f;
        t.Tick();
    }
    EXPECT_EQ(t.emitters[0]->particles.Count(), 6);
    EXPECT_FLOAT_EQ(first.position.y, 9.5f + 9.0f + 8.5f + 8.0f + 7.5f);
}

TEST_F(EffectTickTest, EmissionLimitsOfBillboardAndMeshEmitters)
{
    EffectLibraryDescription d = OneEmitter({Emit(5000, 10, 100000)});
    d.templates[0].emitters.push_back(d.templates[0].emitters[0]);
    d.templates[0].emitters[1].meshId = 3;
    EffectTemplate& t = Play(d);
    for (int i = 0; i < 5; ++i)
        t.Tick();
    EXPECT_EQ(t.emitters[0]->particles.Count(), 11);
    EXPECT_EQ(t.emitters[1]->meshParticles.Count(), 10);
}

TEST_F(EffectTickTest, AParticleOfLifeFiveHundredLivesTwentyFiveTicks)
{
    EffectTemplate& t = Play(OneEmitter({Emit(60, 1, 500, 0, 20)}));
    for (int i = 0; i < 25; ++i)
    {
        t.Tick();
        t.age += 20.0f;
    }
    ASSERT_EQ(t.emitters[0]->particles.Count(), 1);
    EXPECT_EQ(t.emitters[0]->particles[0]->life, 0);
    t.Tick();
    EXPECT_EQ(t.emitters[0]->particles.Count(), 0);
}

TEST_F(EffectTickTest, RandomPushUsesTheGamesGeneratorScaledToOne)
{
    EffectRecordDescription push =
        EffectRecord(KEY_RANDOM_PUSH, 0, 1000).V(-1, 0, -1).V(1, 2, 1).U(0).V(0, 0, 0).V(0, 0, 0);
    EffectTemplate& t = Play(OneEmitter({Emit(60, 1, 10000), push}));
    GameSRand(7);
    t.Tick();
    GameSRand(7);
    const float rx = float(GameRand()) / 32767.0f, ry = float(GameRand()) / 32767.0f,
                rz = float(GameRand()) / 32767.0f;
    const EffectParticle& p = *t.emitters[0]->particles[0];
    EXPECT_FLOAT_EQ(p.velocity.x, -1.0f + 2.0f * rx);
    EXPECT_FLOAT_EQ(p.velocity.y, 2.0f * ry);
    EXPECT_FLOAT_EQ(p.velocity.z, -1.0f + 2.0f * rz);
    EXPECT_LE(std::abs(p.velocity.x), 1.0f);
}

TEST_F(EffectTickTest, ParticleClockKeysFollowEachParticlesAgeAndColoursRound)
{
    EffectRecordDescription alpha = EffectRecord(KEY_PARTICLE_ALPHA, 0, 100).F(255.0f).U(1).F(0.0f);
    EffectRecordDescription colour = EffectRecord(KEY_COLOUR, 0, 100000).C(0xFF0000FFu).U(0).C(0);
    EffectTemplate& t = Play(OneEmitter({Emit(60, 1, 10000), colour, alpha}));
    t.Tick(); // the particle is made, then its own clock reads 0..20
    const EffectParticle& p = *t.emitters[0]->particles[0];
    EXPECT_EQ(p.alpha, 204); // 255 x (1 - 20/100)
    EXPECT_EQ(p.colour, 0xCC0000FFu);
    t.age += 20.0f;
    t.Tick();
    EXPECT_EQ(p.alpha, 153);
    EXPECT_EQ(p.colour & 0x00FFFFFFu, 0x0000FFu) << "colour keys leave the alpha to the particle";
}

TEST_F(EffectTickTest, ASpawnIntoItsOwnEmitterStopsAtItsMaximum)
{
    EffectRecordDescription spawn =
        EffectRecord(KEY_SPAWN, 0, 100000).I(0).U(0).I(100000).I(-1).I(50).I(1000).U(0);
    EffectTemplate& t = Play(OneEmitter({Emit(60, 1, 10000), spawn}));
    for (int i = 0; i < 10; ++i)
    {
        t.Tick();
        t.age += 20.0f;
    }
    EXPECT_LE(t.emitters[0]->particles.Count(), 52);
    EXPECT_GE(t.emitters[0]->particles.Count(), 51);
}

TEST_F(EffectTickTest, ADamagedRateCannotStallATick)
{
    EffectTemplate& t = Play(OneEmitter({Emit(2000000000, 2000000000, 10000)}));
    t.Tick();
    EXPECT_LE(t.emitters[0]->particles.Count(), kMaxEmitterParticles + 1);
}

// Particles of several ages cross the windows of every particle-clock key
// at once, and particles of one age share a key's window and value: after
// four ticks of one particle, then two a tick, each age shows the values
// worked out for it below, in place and in an instance (whose time scale
// stretches the colour key's window and whose alpha caps the alpha key).
TEST_F(EffectTickTest, ParticleClockKeysGiveEachAgeItsOwnValues)
{
    const EffectLibraryDescription d =
        OneEmitter({Emit(100, 100, 10000), EffectRecord(KEY_PARTICLE_ALPHA, 20, 80).F(200.0f).U(1).F(0.0f),
                    EffectRecord(KEY_PARTICLE_SIZE, 0, 50).F(10.0f).U(1).F(60.0f),
                    EffectRecord(KEY_PARTICLE_COLOUR, 40, 100).C(0xFF000000u).U(1).C(0xFF0000FFu)},
                   5000, 0);
    struct Expected
    {
        int age; // after the four ticks; the keys last saw it 20 younger
        float size;
        uint32_t colour;
    };
    // Alpha over 20..80 from 200 to 0: 0, 67, 133 and 200 at ages 60, 40,
    // 20 and 0. Size over 0..50 from 10 to 60 at the end of each tick: 60
    // (kept from age 40 once the window is past), 60, 50 and 30. Blue over
    // 40..100: 170 at 60, 85 at 40, 0 at 20, and at 0 not yet reached.
    const Expected inPlace[] = {{80, 60.0f, 0x000000AAu},
                                {60, 60.0f, 0x43000055u},
                                {40, 50.0f, 0x85000000u},
                                {20, 30.0f, 0xC8FFFFFFu}};
    // At time scale 1.5 the colour key runs over 60..150: 57 at 60, 0 at 40,
    // not yet at 20 and 0 (the instance's white stays). Alpha 200 is capped at
    // the instance's 180.
    const Expected inInstance[] = {{80, 60.0f, 0x00000039u},
                                   {60, 60.0f, 0x43000000u},
                                   {40, 50.0f, 0x85FFFFFFu},
                                   {20, 30.0f, 0xB4FFFFFFu}};
    auto check = [](const auto& particles, const Expected(&expected)[4])
    {
        ASSERT_EQ(particles.Count(), 7); // one, then two a tick
        for (int i = 0; i < particles.Count(); ++i)
        {
            const Expected& e = expected[(i + 1) / 2];
            SCOPED_TRACE(testing::Message() << "particle " << i << ", age " << e.age);
            EXPECT_EQ(particles[i]->age, e.age);
            EXPECT_FLOAT_EQ(particles[i]->size, e.size);
            EXPECT_EQ(particles[i]->colour, e.colour) << std::hex << particles[i]->colour;
            EXPECT_EQ(particles[i]->alpha, int32_t(e.colour >> 24));
        }
    };
    EffectTemplate& t = Play(d);
    t.Advance(80.5f);
    check(t.emitters[0]->particles, inPlace);

    QV7_EffectsListMap manager;
    manager.m_GlobalLibrary = t.owner;
    EffectInstance* instance = manager.CreateInstance(&t, 0);
    instance->m_Alpha = 180;
    instance->m_TimeScale = 1.5f;
    instance->Advance(80.5f);
    check(instance->m_EmitterStates[0]->m_Particles, inInstance);
    manager.m_Instances.Clear();
}
