// What a pickup being taken asks of the race's effects. The race hands its
// own in when it sets the pickups up; pickups with none (a world loaded
// without a race) show nothing and still count.
#pragma once

#include "platform/d3dx/D3DXMath.h"

class PickupEffects
{
  public:
    virtual ~PickupEffects() = default;
    // The "Stars" burst where a pickup was taken (render units).
    virtual void Stars(const D3DXVECTOR3& position, float scale) = 0;
};
