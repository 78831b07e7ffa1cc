/*
 * Turns frame time into fixed ticks and runs every emitter of the instance's template on the
 * instance's own emitter states. Advance calls Tick once per whole tick and Reset at each cycle
 * end. Tick builds one set of rules from the instance's fields and hands each emitter, paired by
 * index with its state, to an EmitterTick. Render draws the same pairs with the instance's drawing
 * options. The template's emitter list and the state list may differ in length; Tick and Render
 * use only the shorter count.
 */
#include "effects/EffectInstance.h"

#include "effects/EffectKeyTick.h"
#include "effects/EmitterDraw.h"
#include "effects/QV7_EffectsList.h"
#include "world/QV7_Landscape.h"

#include <algorithm>

EffectInstance::EffectInstance()
{
    D3DXMatrixIdentity(&m_Matrix);
}

void EffectInstance::Advance(float elapsedMs)
{
    if (!m_Active || !m_Template)
        return;
    // A negative leftover is never carried into the next call.
    if (m_TimeAccumulator < 0.0f)
        m_TimeAccumulator = 0.0f;
    m_TimeAccumulator += elapsedMs;
    // As for the template: only a cycle of no time is held to one tick.
    const int32_t duration = m_Template->duration <= 0 ? kEffectTickMs : m_Template->duration;
    // The test is strict, so exactly one tick's worth of time waits for the next call.
    for (int ticks = 0; m_TimeAccumulator > float(kEffectTickMs); ++ticks)
    {
        // Past the per-call cap the rest of the time is dropped, not kept, so a long stall cannot
        // turn into a burst of catch-up ticks.
        if (ticks == kMostTicksAnAdvance)
        {
            m_TimeAccumulator = 0.0f;
            break;
        }
        Tick();
        m_Age += float(kEffectTickMs);
        m_TimeAccumulator -= float(kEffectTickMs);
        if (float(duration) > m_Age)
            continue;
        if (m_Loop == 1)
            m_TimeAccumulator += m_Age - float(duration);
        else
            m_Active = 0;
        // Only the accumulator ends the loop: an instance that stops here
        // still runs the rest of this call's whole ticks from age 0.
        m_Age = 0.0f;
        // Force 0 lets emitters marked keepOnLoop keep their particles across the loop.
        Reset(0);
    }
}

void EffectInstance::Reset(int force)
{
    if (!m_Template)
        return;
    for (int i = 0; i < m_EmitterStates.Count(); ++i)
    {
        EmitterState& state = *m_EmitterStates[i];
        // Emission accumulators are cleared for every state, even one whose particles are kept.
        std::fill(std::begin(state.m_EmitAccumulator), std::end(state.m_EmitAccumulator), 0.0f);
        // A state with no matching template emitter gets null here and so is always cleared.
        const EffectEmitter* emitter = i < m_Template->emitters.Count() ? m_Template->emitters[i] : nullptr;
        if (m_Loop == 1 && emitter && emitter->keepOnLoop == 1 && force == 0)
            continue;
        state.m_MeshParticles.Clear();
        state.m_Particles.Clear();
        state.m_RenderSettings.origin = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
}

EmitterTickRules EffectInstance::Rules() const
{
    EmitterTickRules rules;
    rules.instance = true;
    rules.emissionPaused = m_EmissionPaused != 0;
    rules.timeScale = m_TimeScale;
    rules.alpha = m_Alpha;
    rules.overrideVelocity = m_OverrideVelocity == 1;
    rules.velocity = m_Velocity;
    rules.groundBounce = true;
    // Ground height under the instance's own position, not under each particle; 0 when there is no
    // landscape.
    rules.groundHeight = g_landscape ? g_landscape->GetHeight(m_Position.x, m_Position.z) : 0.0f;
    rules.originHeight = m_Position.y;
    rules.scale = m_Scale;
    rules.lockEffect = m_LockEffect != 0;
    rules.emitRate = m_EmitRate;
    return rules;
}

void EffectInstance::Tick()
{
    if (!m_Template)
        return;
    // The effect clock the keys see is the age truncated to whole milliseconds.
    const int32_t a = int32_t(m_Age);
    const EmitterTickRules rules = Rules();
    EffectTemplate& effect = *m_Template;
    const int count = std::min(effect.emitters.Count(), m_EmitterStates.Count());
    for (int i = 0; i < count; ++i)
    {
        EmitterState& state = *m_EmitterStates[i];
        EmitterTick<InstanceParticle> tick{
            *effect.emitters[i],
            state.m_Particles,
            state.m_MeshParticles,
            state.m_RenderSettings.origin,
            {&state.m_EmitAccumulator[0], &state.m_EmitAccumulator[1], &state.m_EmitAccumulator[2]},
            effect.owner ? effect.owner->m_Textures : nullptr,
            [this, &effect](EffectEmitter* target)
            {
                // Spawn targets are found by their index in the template. An unknown emitter or
                // one without a state gives empty lists, which the spawn code treats as no target.
                const int index = effect.emitters.IndexOf(target);
                if (index < 0 || index >= m_EmitterStates.Count())
                    return EmitterLists<InstanceParticle>();
                EmitterState& s = *m_EmitterStates[index];
                return EmitterLists<InstanceParticle>{&s.m_Particles, &s.m_MeshParticles,
                                                      target->IsBillboard()};
            },
            rules};
        tick.Run(a);
    }
}

void EffectInstance::Render(const D3DXMATRIX& world, float scale)
{
    if (!m_Template || !m_Template->owner)
        return;
    QV7_EffectsList& library = *m_Template->owner;
    const int count = std::min(m_Template->emitters.Count(), m_EmitterStates.Count());
    // Last emitter first, so earlier emitters are drawn over later ones.
    for (int i = count - 1; i >= 0; --i)
    {
        EffectEmitter& emitter = *m_Template->emitters[i];
        EmitterState& state = *m_EmitterStates[i];
        if (emitter.IsBillboard())
        {
            // An emitter with no particles draws nothing.
            if (state.m_Particles.Count() == 0)
                continue;
            std::vector<EffectParticle*>& particles = ParticlesToDraw(state.m_Particles);
            BillboardDrawOptions options;
            options.drawScale = scale;
            options.colourOverride = m_ColourOverride == 1;
            options.colour = m_OverrideColour;
            DrawBillboardEmitter(library, particles, emitter.textureId, state.m_RenderSettings.words,
                                 m_Template->sort == 1, world, options);
            continue;
        }
        MeshDrawOptions options;
        options.instance = true;
        options.words = &state.m_RenderSettings.words;
        options.drawScale = scale;
        options.meshScaleMode = m_MeshScaleMode;
        if (m_AgeFade == 1)
        {
            // The max guards a zero or negative duration. At age 500 of a 1000 ms template the
            // reference is 127.
            const float duration = float(std::max(m_Template->duration, 1));
            // The clamp keeps the fade reference within 0 to 255 whatever the age.
            options.ageFadeRef = int32_t(std::clamp(m_Age / duration * 255.0f, 0.0f, 255.0f));
        }
        options.noZWrite = m_NoZWrite == 1;
        options.noMip = m_MeshNoMip == 1;
        DrawMeshEmitter(library, state.m_MeshParticles, emitter.meshId, world, options);
    }
}
