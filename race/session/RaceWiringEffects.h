// The race's effects at the session's start and end: each racer's row of
// exhaust, turbo and model effects (RacerEffects makes them) and the
// checkpoints' marker effect. Everything a racer shows during the race its
// group's RacerEffects makes when asked.
#pragma once

class QV7_MapSystem;

class RaceWiringEffects
{
  public:
    // Every racer's row of exhaust, turbo and model effects, and the
    // checkpoints' marker effect.
    static void SessionStart(QV7_MapSystem& session);
    static void SessionEnd(QV7_MapSystem& session);
    // The marker copies the checkpoints placed this frame go to their effect.
    static void CopyCheckpointMarkers(QV7_MapSystem& session);
};
