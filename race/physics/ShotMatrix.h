// The orientation of a shot or of a hit's spray, shared by the weapons that
// fire and the racer's own effects that show a hit.
#pragma once

#include "platform/d3dx/D3DXMath.h"

// Scaled, turned by yaw (pitch a quarter turn unless given) and looking along
// direction from position, with position as translation. A straight up or
// down direction still gives a whole matrix.
D3DXMATRIX ShotMatrix(const D3DXVECTOR3& position, D3DXVECTOR3 direction, float yaw, float scale,
                      float pitch = 1.5707964f);
