// One wheel's dust this frame, as a driver works it out and the racers'
// effects show it.
#pragma once

#include "platform/d3dx/D3DXMath.h"

// One wheel's dust this frame, for both dust sets of that wheel.
struct WheelDust
{
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f}; // emitters' place (render units)
    int firstRate = 0;                      // "Wheel dust" particles
    int secondRate = 0;                     // "Wheel dust 1" particles
    int firstEmitting = 0;
    int secondEmitting = 0;
};
