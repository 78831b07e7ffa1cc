// How the stand-in, playing as a person, goes about the fight a lesson sets
// it (wreck the one opponent before it completes a lap), with a gun that
// only fires straight ahead: it lets the opponent by, then sits on its tail
// down the road, in its lane and some way behind, where the cone ahead of
// the nose finds it. It drives the road all the while; it aims at nothing.
#pragma once

#include "tools/standin/StandInView.h"

class StandInCourse;

struct StandInChase
{
    float speedLimit = 1.0e9f; // units a second, along the nose
    float lane = 0.0f;         // units right of the road's line
    bool onTail = false;       // the lane is the quarry's
};

class StandInHunt
{
  public:
    // The lesson asks for the fight now, and there is one opponent to fight.
    static bool Hunting(const StandInView& view);
    // Where to drive and how fast, from where the quarry is on the road.
    static StandInChase Chase(const StandInView& view, const StandInCourse& course);
};
