// The race's effects joined up at the session's start and end: every
// racer's row of its own effects, and the checkpoints' marker effect.
#include "race/session/RaceWiringEffects.h"

#include "effects/EffectInstance.h"
#include "effects/QV7_EffectsListMap.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "race/track/QV7_Checkpoint.h"

// At the session's start, the race effects are joined up. Nothing happens unless live effects
// exist. If so, the physics group fills its racers' effect rows and a "Checkpoint" instance is
// created, set to many positions at 0.8 scale, and stored as the checkpoints' marker effect. Its
// copies are then written from the checkpoints' placed copies. SessionEnd drops the stored
// pointer, so later copying does nothing.
void RaceWiringEffects::SessionStart(QV7_MapSystem& session)
{
    QV7_EffectsListMap* live = session.liveEffects.get();
    if (!live)
        return;
    if (session.physicsGroup)
        session.physicsGroup->effects.FillRows();
    if (session.checkpoints)
        if (EffectInstance* marker = live->CreateInstanceByName("Checkpoint", 1))
        {
            marker->m_MultiPosition = 1;
            marker->m_Scale = 0.8f;
            session.checkpoints->markerEffect = marker;
            CopyCheckpointMarkers(session);
        }
}

void RaceWiringEffects::SessionEnd(QV7_MapSystem& session)
{
    // Only the pointer is cleared; the instance itself is left to the live effects.
    if (session.checkpoints)
        session.checkpoints->markerEffect = nullptr;
}

void RaceWiringEffects::CopyCheckpointMarkers(QV7_MapSystem& session)
{
    if (!session.checkpoints)
        return;
    auto* marker = static_cast<EffectInstance*>(session.checkpoints->markerEffect);
    // The stored pointer is used only while the live effects still list it, so an instance they
    // have already removed is never written.
    if (!marker || !session.liveEffects || session.liveEffects->m_Instances.IndexOf(marker) < 0)
        return;
    marker->m_Copies.Clear();
    for (const CheckpointEffectCopy& copy : session.checkpoints->EffectCopies())
    {
        EffectCopy* into = marker->m_Copies.Add();
        into->position = copy.position;
        into->colourOverride = copy.colourOverride;
        into->colour = copy.colour;
    }
}
