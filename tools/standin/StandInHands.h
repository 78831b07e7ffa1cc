// The stand-in's hands: the keys it holds, which change only when it
// decides again, and it decides at most once an interval (every frame with
// none), as a person's fingers do. No press is shorter than the interval.
#pragma once

#include "tools/standin/StandInKeys.h"

class StandInHands
{
  public:
    void SetInterval(float decideMs) { m_IntervalMs = decideMs; }
    // Lets this frame's time pass; true when the keys may change now. The
    // first frame after Release is always due.
    bool Due(float frameMs);
    // The time the decision now due covers: since the last one.
    float SinceDecisionMs() const { return m_SinceDecisionMs; }
    void Hold(const StandInKeys& keys);
    const StandInKeys& Held() const { return m_Held; }
    // Every key up, and the next frame decides afresh.
    void Release();

  private:
    float m_IntervalMs = 0.0f;
    float m_SinceDecisionMs = 0.0f;
    bool m_Decided = false;
    StandInKeys m_Held;
};
