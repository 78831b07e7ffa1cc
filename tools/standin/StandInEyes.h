// The stand-in's eyes: what a player would see of the race on the screen
// this frame, taken from the race without changing it. Looking as a person
// does, it sees only the shots the chase camera shows (ahead of the buggy,
// or close beside it); the racers it sees everywhere, as the HUD's island
// map shows them. Otherwise it sees every shot.
#pragma once

#include "tools/standin/StandInView.h"

class QV7_MapSystem;

class StandInEyes
{
  public:
    // An empty view (timeMs only) when the race has no player's buggy.
    static StandInView Look(const QV7_MapSystem& race, float timeMs, bool onScreenOnly);
    // Whether a point is on the screen from a buggy at `from` whose nose is `nose` (flat).
    static bool OnScreen(const D3DXVECTOR3& from, const D3DXVECTOR3& nose, const D3DXVECTOR3& point);
};
