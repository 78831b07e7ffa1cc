/*
 * Plays a template in place: Advance turns elapsed milliseconds into fixed 20 ms ticks, Tick runs
 * each emitter's key step on the template's own lists, and Reset clears the emission state after
 * each cycle.
 */
#include "effects/EffectTemplate.h"

#include "effects/EffectKeyTick.h"
#include "effects/QV7_EffectsList.h"

void EffectTemplate::Advance(float elapsedMs)
{
    if (!active)
        return;
    if (accumulator < 0.0f)
        accumulator = 0.0f;
    accumulator += elapsedMs;
    // A cycle of no time would never drain the accumulator on a loop; one of
    // 1 ms or more drains its own length every tick.
    const int32_t cycle = duration <= 0 ? kEffectTickMs : duration;
    // Ticks only while more than 20 ms are pending: 45 ms from nothing gives ticks at 45 and 25
    // and leaves 5.
    for (int ticks = 0; accumulator > float(kEffectTickMs); ++ticks)
    {
        if (ticks == kMostTicksAnAdvance)
        {
            accumulator = 0.0f;
            break;
        }
        Tick();
        age += float(kEffectTickMs);
        accumulator -= float(kEffectTickMs);
        if (age < float(cycle))
            continue;
        // A loop hands its overshoot back: with duration 50, ages 20, 40, 60 end the cycle and the
        // 10 ms past 50 are pending again.
        if (loop == 1)
            accumulator += age - float(cycle);
        else
            active = 0;
        // Only the accumulator ends the loop, as for live instances.
        age = 0.0f;
        Reset();
    }
}

void EffectTemplate::Reset()
{
    for (EffectEmitter* emitter : emitters)
    {
        for (EffectKey* key : emitter->keys)
            for (EffectKeyRecord* record : key->records)
                if (EffectPayload* emit = record->Payload(KEY_EMIT))
                    emit->emit.accumulator = 0.0f;
        // On a loop, emitters marked keepOnLoop keep their particles and origin; the rest restart
        // empty at the origin.
        if (loop == 1 && emitter->keepOnLoop == 1)
            continue;
        emitter->meshParticles.Clear();
        emitter->particles.Clear();
        emitter->origin = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
}

void EffectTemplate::Tick()
{
    const int32_t a = int32_t(age);
    for (EffectEmitter* emitter : emitters)
    {
        EmitterTick<EffectParticle> tick{*emitter,
                                         emitter->particles,
                                         emitter->meshParticles,
                                         emitter->origin,
                                         {nullptr, nullptr, nullptr},
                                         owner ? owner->m_Textures : nullptr,
                                         [](EffectEmitter* target) {
                                             // Spawn keys put children in the target emitter's own
                                             // lists; the null accumulators keep each payload's
                                             // own.
                                             return EmitterLists<EffectParticle>{&target->particles,
                                                                                 &target->meshParticles,
                                                                                 target->IsBillboard()};
                                         },
                                         EmitterTickRules()};
        tick.Run(a);
    }
}
