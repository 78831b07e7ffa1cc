/*
 * Runs one 20 ms tick of one emitter: EmitterTick::Run wraps the emitter in an EmitterTickRun,
 * which walks every record of every key in order and then ages the particles. Effect-clock keys
 * are timed by the effect's age and act on all particles at once. Particle-clock keys are timed by
 * each particle's own age. Emission and spawning keep fractional particle counts in accumulators
 * from tick to tick, using the ones the caller supplies in place of the payload's own. The
 * template is built here for both particle types.
 */
#include "effects/EffectKeyTick.h"

#include "engine/QV7_TextureList.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Linear blend: f 0 gives a, f 1 gives b.
float Mix(float a, float b, float f)
{
    return a * (1.0f - f) + b * f;
}

D3DXVECTOR3 Mix(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float f)
{
    return {Mix(a.x, b.x, f), Mix(a.y, b.y, f), Mix(a.z, b.z, f)};
}

template <class V> V ByFraction(uint32_t mode, const V& first, const V& second, float f)
{
    // Mode 1 blends start to end by the window's fraction; any other mode holds the start value.
    return mode == 1 ? Mix(first, second, f) : first;
}

int32_t RoundToInt(float value)
{
    // NaN compares unequal to itself and gives 0.
    if (!(value == value))
        return 0;
    const float r = std::floor(value + 0.5f);
    // 2147483520 is the largest float below 2^31, so anything at or past it saturates instead of
    // overflowing the cast.
    return r >= 2147483520.0f ? INT_MAX : r <= -2147483648.0f ? INT_MIN : int32_t(r);
}

uint32_t MixColour(const ColourPayload& c, float f)
{
    // A key that does not blend gives its own channels: each is a whole
    // number that rounds to itself.
    if (c.mode != 1)
        return c.colour & 0x00FFFFFFu;
    uint32_t rgb = 0;
    // Blends the three colour bytes at bits 0, 8 and 16 one at a time.
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const float a = float((c.colour >> shift) & 0xFF), b = float((c.end >> shift) & 0xFF);
        const float mixed = Mix(a, b, f);
        // Within a byte's range (nearly every call: a particle's colour is
        // mixed each tick) rounding is the truncation of value + 0.5; the
        // whole rule is kept for what lies outside.
        const float half = mixed + 0.5f;
        // Example: start 200, end 100, f 0.5 mixes to 150, so half is 150.5 and truncates to 150.
        // A result outside 0 to 255 wraps to its low byte.
        const uint32_t channel =
            half >= 0.0f && half < 256.0f ? uint32_t(half) : uint32_t(RoundToInt(mixed)) & 0xFF;
        rgb |= channel << shift;
    }
    return rgb;
}

D3DXVECTOR3 RandomInBox(const BoxPayload& box, float f)
{
    // One random number per axis is used for both the start box and the end box, so the point
    // keeps the same relative place as the box blends.
    const float r[3] = {EffectRandom(), EffectRandom(), EffectRandom()};
    D3DXVECTOR3 v;
    for (int i = 0; i < 3; ++i)
    {
        v[i] = Mix(box.minimum[i], box.maximum[i], r[i]);
        if (box.mode == 1)
            v[i] = Mix(v[i], Mix(box.endMinimum[i], box.endMaximum[i], r[i]), f);
    }
    return v;
}

// Rate is per second and overlap is in milliseconds. Rate 100 over 20 ms gives 2 particles;
// blended with end rate 300 at f 0.5 it gives 4.
float EmissionAmount(uint32_t mode, int32_t rate, int32_t endRate, float f, int32_t overlap)
{
    const float o = float(overlap);
    if (mode == 1)
        return f * o * float(endRate) * 0.001f + (1.0f - f) * o * float(rate) * 0.001f;
    return o * float(rate) * 0.001f;
}

void SetSize(EffectParticle& p, float size)
{
    p.size = size;
}
void SetSize(EffectMeshParticle& p, float size)
{
    p.scale = size;
}
float Height(const EffectParticle& p)
{
    return p.size;
}
float Height(const EffectMeshParticle&)
{
    return 0.0f;
}

void CapAlpha(EffectParticle&) {}
void CapAlpha(EffectMeshParticle&) {}
void CapAlpha(InstanceParticle& p)
{
    // The unsigned compare also treats a negative alpha as above the cap.
    if (uint32_t(p.alpha) > uint32_t(p.maxAlpha))
        p.alpha = p.maxAlpha;
    // The colour's top byte is rewritten from the (capped) alpha each time.
    p.colour = (p.colour & 0x00FFFFFFu) | (uint32_t(p.alpha) << 24);
}

void InitNew(EffectParticle&, const EmitterTickRules&) {}
void InitNew(InstanceParticle& p, const EmitterTickRules& rules)
{
    // A new instance particle starts white at the instance's alpha, and that alpha becomes its
    // ceiling for later alpha and colour keys.
    p.colour = 0x00FFFFFFu | (uint32_t(rules.alpha) << 24);
    p.alpha = p.maxAlpha = rules.alpha;
}

template <class Q> void AddTrailPoint(Q& p)
{
    // The trail holds at most kMaxTrailPoints, dropping the oldest point first.
    if (p.trail.Count() >= kMaxTrailPoints)
        p.trail.DeleteAt(0);
    TrailPoint* point = p.trail.Add();
    point->position = point->base = p.position;
}

// Stops an endless accumulator: after this many whole rounds a tick gives up
// and keeps less than one particle's worth.
constexpr int kMaxRoundsPerTick = kMaxEmitterParticles;
} // namespace

float EffectRandom()
{
    // A random number from 0 to 1 inclusive.
    return float(GameRand()) / float(GAME_RAND_MAX);
}

static inline KeyWindow WindowAt(int32_t start, int32_t end, int32_t a)
{
    KeyWindow w;
    // A tick at age a covers a to a+20, and the key applies if that span touches start to end. For
    // start 10, end 100 and a 0: t is 20, the fraction is 10/90 and the overlap is 10+20-20 = 10
    // ms. At a 50 the overlap is 20; at a 90 it is 10 again.
    const int64_t t = int64_t(a) + 20;
    w.applies = a <= end && start <= t;
    if (!w.applies)
        return w;
    // A window of one instant is always at its end value.
    w.fraction = end == start ? 1.0f : std::min(1.0f, float(t - start) / float(int64_t(end) - start));
    w.overlap = int32_t(std::min<int64_t>(t - start, 20) + std::min<int64_t>(int64_t(end) - a, 20) - 20);
    return w;
}

KeyWindow ComputeKeyWindow(int32_t start, int32_t end, int32_t a)
{
    return WindowAt(start, end, a);
}

template <class P> struct EmitterTickRun
{
    EmitterTick<P>& c;
    int32_t A;
    bool billboard;

    template <class F> void ForEach(F&& f)
    {
        if (billboard)
        {
            for (P* p : c.particles)
                f(*p);
        }
        else
            for (EffectMeshParticle* p : c.meshes)
                f(*p);
    }

    int Count() const { return billboard ? c.particles.Count() : c.meshes.Count(); }

    // The caller's accumulator when one is given, otherwise the one stored in the payload.
    float& Accumulator(int which, float& own) { return c.accumulators[which] ? *c.accumulators[which] : own; }

    void Emit(EmitPayload& e, const KeyWindow& w)
    {
        if (c.rules.emissionPaused)
            return;
        float& acc = Accumulator(0, e.accumulator);
        const bool ownRate = c.rules.emitRate < 0;
        acc += EmissionAmount(e.mode, ownRate ? e.rate : c.rules.emitRate,
                              ownRate ? e.endRate : c.rules.emitRate, w.fraction, w.overlap);
        const int limit = std::min(e.maximum, kMaxEmitterParticles);
        // Strict test: an accumulator of exactly 1.0 emits nothing until more builds up.
        for (int rounds = 0; acc > 1.0f; ++rounds)
        {
            const int count = Count();
            // Billboards stop only once they are over the limit, so they can reach limit + 1;
            // meshes stop at the limit.
            if (billboard ? count > limit : count >= limit)
                return;
            // After this many rounds the whole accumulator is dropped.
            if (rounds >= kMaxRoundsPerTick)
            {
                acc = 0.0f;
                return;
            }
            if (billboard)
            {
                // New particles start at the emitter's current origin with the payload's life;
                // velocity comes from keys.
                P* p = c.particles.Add();
                InitNew(*p, c.rules);
                p->position = c.origin;
                p->life = e.life;
            }
            else
            {
                EffectMeshParticle* p = c.meshes.Add();
                p->position = c.origin;
                p->life = e.life;
            }
            acc -= 1.0f;
        }
    }

    // Appends one child at position to the target; false once the target is full.
    bool AppendChild(EmitterLists<P>& target, const SpawnPayload& s, const D3DXVECTOR3& position,
                     int32_t life)
    {
        const int limit = std::min(s.maximum, kMaxEmitterParticles);
        const int count = target.billboard ? target.particles->Count() : target.meshes->Count();
        // Same over-the-limit test as billboard emission.
        if (count > limit)
            return false;
        if (target.billboard)
        {
            P* p = target.particles->Add();
            InitNew(*p, c.rules);
            p->position = position;
            // inheritLife 1 gives the child its source particle's remaining life.
            p->life = s.inheritLife == 1 ? life : s.childLife;
        }
        else
        {
            EffectMeshParticle* p = target.meshes->Add();
            p->position = position;
            p->life = s.inheritLife == 1 ? life : s.childLife;
        }
        return true;
    }

    bool Lists(SpawnPayload& s, EmitterLists<P>& lists)
    {
        // Needs both a target and a way to find its lists; empty lists mean the target has no
        // state.
        if (!s.target || !c.targetLists)
            return false;
        lists = c.targetLists(s.target);
        return lists.particles && lists.meshes;
    }

    void Spawn(SpawnPayload& s, const KeyWindow& w)
    {
        EmitterLists<P> target;
        if (!Lists(s, target))
            return;
        float& acc = Accumulator(1, s.accumulator);
        acc += EmissionAmount(s.mode, s.rate, s.endRate, w.fraction, w.overlap);
        // Each round gives one child per source particle. An accumulator of 2.5 with 3 sources
        // makes 6 children and leaves 0.5.
        for (int rounds = 0; acc > 1.0f; ++rounds)
        {
            if (rounds >= kMaxRoundsPerTick)
            {
                acc = 0.0f;
                return;
            }
            const int sources = Count();
            bool full = false;
            for (int i = 0; i < sources && !full; ++i)
            {
                if (billboard)
                    full = !AppendChild(target, s, c.particles[i]->position, c.particles[i]->life);
                else
                    full = !AppendChild(target, s, c.meshes[i]->position, c.meshes[i]->life);
            }
            acc -= 1.0f;
            // Once the target is full, what is left stays in the accumulator.
            if (full)
                return;
        }
    }

    template <class Q> void ParticleSpawn(SpawnPayload& s, Q& p, const KeyWindow& w)
    {
        EmitterLists<P> target;
        if (!Lists(s, target))
            return;
        float& acc = Accumulator(2, s.accumulator);
        acc += EmissionAmount(s.mode, s.rate, s.endRate, w.fraction, w.overlap);
        for (int rounds = 0; acc > 1.0f; ++rounds)
        {
            // One child per round, placed at this particle. When the cap is reached or the target
            // is full, the accumulator is clamped to at most 1 so it cannot keep growing.
            if (rounds >= kMaxRoundsPerTick || !AppendChild(target, s, p.position, p.life))
            {
                acc = std::min(acc, 1.0f);
                return;
            }
            acc -= 1.0f;
        }
    }

    template <class Q> void Bounce(Q& p, float d)
    {
        if (billboard && c.rules.groundBounce)
        {
            const float s = c.rules.scale;
            // Billboard positions are relative to the origin and scaled, so the ground test is
            // made in world height. A hit snaps the particle to the ground in local units and
            // reverses its vertical speed, scaled by d.
            if (c.rules.groundHeight > p.position.y * s + c.rules.originHeight)
            {
                p.position.y = s != 0.0f ? (c.rules.groundHeight - c.rules.originHeight) / s : 0.0f;
                p.velocity.y = p.velocity.y * -1.0f * d;
            }
            return;
        }
        // Without ground bounce, the floor is the particle's own height: its size for billboards
        // and 0 for meshes.
        const float floor = Height(p);
        if (p.position.y < floor)
        {
            p.position.y = floor;
            p.velocity.y = -p.velocity.y * d;
        }
    }

    void EffectClockKey(int32_t k, EffectPayload& P_, const KeyWindow& w)
    {
        const float f = w.fraction;
        switch (k)
        {
        case KEY_EMIT:
            Emit(P_.emit, w);
            break;
        case KEY_START_VELOCITY:
        {
            // The instance's override velocity replaces the key's value. Only particles flagged
            // new get it, and Age clears that flag at the end of the tick.
            const D3DXVECTOR3 v = c.rules.overrideVelocity
                                      ? c.rules.velocity
                                      : ByFraction(P_.vector.mode, P_.vector.value, P_.vector.end, f);
            ForEach(
                [&](auto& p)
                {
                    if (p.isNew == 1)
                        p.velocity = v;
                });
            break;
        }
        case KEY_DRIFT:
        {
            const D3DXVECTOR3 v = ByFraction(P_.vector.mode, P_.vector.value, P_.vector.end, f);
            ForEach([&](auto& p) { p.velocity += v; });
            break;
        }
        case KEY_FORCE:
        {
            const D3DXVECTOR3 v = ByFraction(P_.modeLast.mode, P_.modeLast.value, P_.modeLast.end, f);
            ForEach([&](auto& p) { p.velocity += v; });
            break;
        }
        case KEY_RANDOM_PUSH:
            ForEach([&](auto& p) { p.velocity += RandomInBox(P_.box, f); });
            break;
        case KEY_COLOUR:
            // Only billboards take colour; each keeps its own alpha byte.
            if (billboard)
            {
                const uint32_t rgb = MixColour(P_.colour, f);
                for (P* p : c.particles)
                {
                    p->colour = rgb | (uint32_t(p->alpha) << 24);
                    CapAlpha(*p);
                }
            }
            break;
        case KEY_TEXTURE:
            // A texture id with no record leaves the particles' textures unchanged.
            if (billboard && c.textures)
                if (TextureRecord* t = c.textures->FindByCompileId(uint32_t(P_.integer.value)))
                    for (P* p : c.particles)
                        p->texture = t;
            break;
        case KEY_ROTATION:
            if (!billboard)
            {
                const D3DXVECTOR3 r = ByFraction(P_.modeLast.mode, P_.modeLast.value, P_.modeLast.end, f);
                for (EffectMeshParticle* p : c.meshes)
                    p->rotation = r;
            }
            break;
        case KEY_SIZE:
        {
            const float s = ByFraction(P_.scalar.mode, P_.scalar.value, P_.scalar.end, f);
            ForEach([&](auto& p) { SetSize(p, s); });
            break;
        }
        case KEY_STREAK:
            ForEach(
                [&](auto& p)
                {
                    p.streak = 1;
                    p.stretch = P_.single.value;
                });
            break;
        case KEY_SPAWN:
            Spawn(P_.spawn, w);
            break;
        case KEY_BOUNCE:
        {
            const float d = ByFraction(P_.scalar.mode, P_.scalar.value, P_.scalar.end, f);
            ForEach([&](auto& p) { Bounce(p, d); });
            break;
        }
        case KEY_UV_OFFSET:
            if (billboard)
                for (P* p : c.particles)
                {
                    p->u = Mix(P_.uv.u, P_.uv.endU, f);
                    p->v = Mix(P_.uv.v, P_.uv.endV, f);
                }
            break;
        case KEY_TRAIL_COPIES:
            ForEach(
                [&](auto& p)
                {
                    p.trailCopies = 1;
                    p.trailCopyCount = P_.integer.value;
                });
            break;
        case KEY_TRAIL_JITTER:
            ForEach(
                [&](auto& p)
                {
                    for (TrailPoint* t : p.trail)
                        t->position = t->base + RandomInBox(P_.box, f);
                });
            break;
        case KEY_ATTRACT:
        {
            const AttractPayload& a = P_.attract;
            const D3DXVECTOR3 point = ByFraction(a.mode, a.point, a.endPoint, f);
            const float strength = ByFraction(a.mode, a.strength, a.endStrength, f);
            ForEach(
                [&](auto& p)
                {
                    D3DXVECTOR3 d = point - p.position;
                    const float length = D3DXVec3Length(&d);
                    d = length > 0.0f ? d * (strength / length) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
                    if (a.keepVelocity != 1)
                        p.velocity += d;
                    if (a.movePosition == 1)
                        p.position += d;
                });
            break;
        }
        case KEY_ORIGIN:
            c.origin = ByFraction(P_.modeLast.mode, P_.modeLast.value, P_.modeLast.end, f);
            break;
        case KEY_RANDOM_ORIGIN:
            c.origin = RandomInBox(P_.box, f);
            break;
        case KEY_SINE_ORIGIN:
        case KEY_COSINE_ORIGIN:
        {
            const WavePayload& s = P_.wave;
            const D3DXVECTOR3 amplitude = ByFraction(s.mode, s.amplitude, s.endAmplitude, f);
            const float frequency = ByFraction(s.mode, s.frequency, s.endFrequency, f);
            // The phase comes from the effect age at the tick's end: at age 80 and frequency 10, x
            // is 1.0. The wave is added to the origin each tick, so it accumulates.
            const float x = float(A + 20) * frequency * 0.001f;
            c.origin += amplitude * (k == KEY_SINE_ORIGIN ? std::sin(x) : std::cos(x));
            break;
        }
        default:
            break;
        }
    }

    // What a particle-clock key gives at a fraction of its window: the same
    // for every particle of one age.
    struct ParticleKeyValue
    {
        uint32_t rgb = 0;
        float size = 0.0f;
        int32_t alpha = 0;
    };

    static ParticleKeyValue ValueAt(int32_t k, const EffectPayload& P_, float f)
    {
        ParticleKeyValue v;
        // Only the field for the key's kind is filled in.
        if (k == KEY_PARTICLE_COLOUR)
            v.rgb = MixColour(P_.colour, f);
        else if (k == KEY_PARTICLE_SIZE)
            v.size = ByFraction(P_.scalar.mode, P_.scalar.value, P_.scalar.end, f);
        else if (k == KEY_PARTICLE_ALPHA)
            v.alpha = RoundToInt(ByFraction(P_.scalar.mode, P_.scalar.value, P_.scalar.end, f));
        return v;
    }

    // Particles emitted in one tick share an age, and so a particle key's
    // window and value: a run of them works both out once.
    struct AgeRun
    {
        bool known = false;
        int32_t age = 0;
        KeyWindow window;
        ParticleKeyValue value;
    };

    static const AgeRun& RunAt(AgeRun& run, int32_t k, const EffectPayload& P_, int32_t start, int32_t end,
                               int32_t age)
    {
        // A reuse needs the same age as the particle before. Particles emitted together sit next
        // to each other, so each such run is worked out once.
        if (run.known && run.age == age)
            return run;
        run.known = true;
        run.age = age;
        run.window = WindowAt(start, end, age);
        if (run.window.applies)
            run.value = ValueAt(k, P_, run.window.fraction);
        return run;
    }

    template <class Q> void ParticleKey(int32_t k, EffectPayload& P_, Q& p, const AgeRun& run)
    {
        switch (k)
        {
        case KEY_PARTICLE_COLOUR:
            p.colour = run.value.rgb | (uint32_t(p.alpha) << 24);
            CapAlpha(p);
            break;
        case KEY_PARTICLE_SIZE:
            SetSize(p, run.value.size);
            break;
        case KEY_PARTICLE_ALPHA:
            p.alpha = run.value.alpha;
            p.colour = (p.colour & 0x00FFFFFFu) | (uint32_t(p.alpha) << 24);
            CapAlpha(p);
            break;
        case KEY_PARTICLE_SPAWN:
            ParticleSpawn(P_.spawn, p, run.window);
            break;
        default:
            break;
        }
    }

    int32_t Scaled(int32_t k, int32_t t) const
    {
        // Only particle colour and particle spawn windows stretch with the time scale: start 100
        // at time scale 0.5 becomes 50. Size and alpha keep their raw times.
        if (k != KEY_PARTICLE_COLOUR && k != KEY_PARTICLE_SPAWN)
            return t;
        const float v = float(t) * c.rules.timeScale;
        return v >= 2147483520.0f ? INT_MAX : v <= -2147483648.0f ? INT_MIN : v == v ? int32_t(v) : 0;
    }

    void Record(int32_t k, EffectKeyRecord& r)
    {
        EffectPayload* payload = r.Payload(k);
        if (!payload)
            return;
        if (!IsParticleClockKind(k))
        {
            // Effect-clock keys take their window from the effect's age, not from any particle's
            // age.
            const KeyWindow w = WindowAt(r.start, r.end, A);
            if (w.applies)
                EffectClockKey(k, *payload, w);
            return;
        }
        const int32_t start = Scaled(k, r.start), end = Scaled(k, r.end);
        // Spawned children land behind the captured count and wait for the next tick.
        const int count = Count();
        // The cache starts empty for each record.
        AgeRun run;
        for (int i = 0; i < count; ++i)
        {
            auto apply = [&](auto& p)
            {
                const AgeRun& at = RunAt(run, k, *payload, start, end, p.age);
                if (at.window.applies)
                    ParticleKey(k, *payload, p, at);
            };
            if (billboard)
                apply(*c.particles[i]);
            else
                apply(*c.meshes[i]);
        }
    }

    template <class Q> void Age(QV7_Collection<Q>& list, int lockLine)
    {
        // Walks backwards so that DeleteAt does not skip the next particle.
        for (int i = list.Count() - 1; i >= 0; --i)
        {
            Q& p = *list[i];
            // Life -1 never ages, expires or dies.
            if (p.life != -1)
            {
                p.age += 20;
                p.life -= 20;
                if (p.life < 0)
                {
                    // With lockEffect an expired particle stays, but it is neither moved nor
                    // trailed this tick. More than one particle in the list is reported as a data
                    // error with the caller's line.
                    if (!c.rules.lockEffect)
                    {
                        list.DeleteAt(i);
                        continue;
                    }
                    if (list.Count() > 1)
                    {
                        QV7_Logger::Log(g_logger,
                                        "ERROR: Effect m_LockEffect variable set on invalid effect type.");
                        ThrowDataError("QV7_EffectsListMap", lockLine);
                    }
                    continue;
                }
            }
            // From here on, start-velocity keys skip this particle.
            p.isNew = 0;
            if (p.streak == 1 || p.trailCopies == 1)
                AddTrailPoint(p);
            // The trail point is taken before the move, so it holds the position from before this
            // tick's step.
            p.position += p.velocity;
        }
    }

    void Run()
    {
        // Keys run in the emitter's order before aging, so a particle emitted this tick is already
        // aged by 20 ms and moved once.
        for (EffectKey* key : c.emitter.keys)
            for (EffectKeyRecord* r : key->records)
                Record(key->kind, *r);
        // The numbers are the lines reported by the data error for each particle kind.
        if (billboard)
            Age(c.particles, 1473);
        else
            Age(c.meshes, 2214);
    }
};

template <class P> void EmitterTick<P>::Run(int32_t effectAge)
{
    EmitterTickRun<P> run{*this, effectAge, emitter.IsBillboard()};
    run.Run();
}

// Both particle types are built here, since the template's body lives only in this file.
template struct EmitterTick<EffectParticle>;
template struct EmitterTick<InstanceParticle>;
