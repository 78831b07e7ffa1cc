// A live effect a weapon asks for. The race's effect list makes it from the
// named template of its weapon-effect table; a missing template or list
// makes nothing, and the damage and sounds happen all the same.
#pragma once

#include "platform/d3dx/D3DXMath.h"

class QV7_Buggy;

struct WeaponEffectRequest
{
    const char* name = "";
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    int autoDelete = 1;
    // Follows this racer (its position), with an offset when useOffset.
    const QV7_Buggy* follow = nullptr;
    int useOffset = 0;
    D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
    // Attached to the followed racer's chassis at localOffset.
    int attachToBody = 0;
    D3DXVECTOR3 localOffset{0.0f, 0.0f, 0.0f};
    // Oriented by matrix (and moved with its owner).
    int useMatrix = 0;
    D3DXMATRIX matrix;
    // A shield hit belongs to the struck racer's shield effect.
    int parentIsShield = 0;
    int secondPass = 0, noZWrite = 0, ageFade = 0, meshNoMip = 0;
    // Carried with the moving scenery when this racer rides it.
    const QV7_Buggy* carriedBy = nullptr;
    // Ticks run at once so that a shot is seen fully formed.
    int preTicks = 0;
};
