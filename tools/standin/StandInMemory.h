// What the stand-in saw, frame by frame, and what its hands did on the
// wheel since: a person decides from the race as it was a moment ago, and
// knows without looking which way it has been steering. It keeps the
// views of the last span of time, and tells which were put down (the
// buggy jumped to a new place since the view before it).
#pragma once

#include "tools/standin/StandInView.h"

#include <deque>

class StandInMemory
{
  public:
    // Views older than this (ms) are let go, but never the last.
    void SetSpan(float spanMs) { m_SpanMs = spanMs; }
    // This frame's view (its timeMs later than the last one's).
    void Remember(StandInView view);
    // The steering keys held for the frame of the last view, and how long
    // that frame lasts.
    void RememberSteering(bool left, bool right, float frameMs);
    bool Empty() const { return m_Moments.empty(); }
    // The newest view at least agoMs older than the last (the oldest kept
    // when none is). Not while Empty.
    const StandInView& Seen(float agoMs) const;
    // Whether the buggy was put down in a view after afterMs, up to untilMs.
    bool PlacedBetween(float afterMs, float untilMs) const;
    // The front wheels' angle as the hands have moved it since `seen` was
    // seen: its angle, stepped through every frame's steering keys since.
    float SteeringSince(const StandInView& seen) const;
    void Forget() { m_Moments.clear(); }

  private:
    struct Moment
    {
        StandInView view;
        bool steeringKnown = false;
        bool left = false;
        bool right = false;
        float frameMs = 0.0f;
    };
    std::deque<Moment> m_Moments;
    float m_SpanMs = 0.0f;
};
