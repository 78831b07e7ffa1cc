// The stand-in's eye on the target lesson's range: the board worth turning
// the nose onto next, and whether the nose points at it closely enough for
// a level shot to strike it. A player picks the nearest board ahead that
// the round still counts, far enough off that turning onto it does not run
// the buggy off the road into it.
#pragma once

#include "tools/standin/StandInView.h"

class StandInTargetRange
{
  public:
    // The next board to aim at (null: none ahead, or no round running), seen
    // from the view's buggy with its nose along `forward` (x, z).
    static const StandInBoard* NextTarget(const StandInView& view, const D3DXVECTOR3& forward);
    // The nose, at this angle off the line to the board (> 0: board to the
    // right) and at this offset from it (x, z), would put a shot on it.
    static bool OnTarget(float angle, const D3DXVECTOR3& to);
};
