// A person's limits at the keys, for the stand-in: it decides from the race
// as it was reactionMs ago, and its keys change at most once every
// decideMs, so no press is shorter. Both 0: it decides every frame from
// the race as it stands, the way no person can.
#pragma once

struct StandInLimits
{
    float reactionMs = 0.0f;
    float decideMs = 0.0f;

    bool Person() const { return reactionMs > 0.0f || decideMs > 0.0f; }
    // What the measure takes for a person, and for a slow one.
    static StandInLimits Default() { return {250.0f, 100.0f}; }
    static StandInLimits Slow() { return {400.0f, 150.0f}; }
};
