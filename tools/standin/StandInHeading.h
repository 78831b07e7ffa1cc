// Directions as the stand-in steers by them: seen from above, in x and z.
#pragma once

#include "platform/d3dx/D3DXMath.h"

class QV7_Buggy;

// v laid flat and made unit length; zero when it points straight up or down.
D3DXVECTOR3 FlatDirection(const D3DXVECTOR3& v);
// Where a racer's chassis points now, flat; zero before it has a chassis.
D3DXVECTOR3 ChassisNose(const QV7_Buggy& buggy);
