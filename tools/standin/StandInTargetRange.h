// The stand-in's eye on the target lesson's range: the board worth turning
// the nose onto next, and whether the nose points at it closely enough for
// a level shot to strike it. A player picks the nearest board ahead that
// the round still counts, far enough off that turning onto it does not run
// the buggy off the road into it.
#pragma once

#include "platform/d3dx/D3DXMath.h"

class QV7_Buggy;
class QV7_Tutorial;
struct StaticObjectInstance;

class StandInTargetRange
{
  public:
    // The next board to aim at (null: none ahead, or no round running).
    // forward: the buggy's nose (x, z).
    static const StaticObjectInstance* NextTarget(const QV7_Tutorial& tutorial, const QV7_Buggy& buggy,
                                                  const D3DXVECTOR3& forward);
    // The nose, at this angle off the line to the board (> 0: board to the
    // right) and at this offset from it (x, z), would put a shot on it.
    static bool OnTarget(float angle, const D3DXVECTOR3& to);
};
