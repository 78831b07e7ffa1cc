/*
 * Flattens directions onto x and z; ChassisNose takes the chassis's local minus-x axis in world
 * space as the nose.
 */
#include "tools/standin/StandInHeading.h"

#include "race/physics/QV7_Buggy.h"

#include <cmath>

D3DXVECTOR3 FlatDirection(const D3DXVECTOR3& v)
{
    const float length = std::hypot(v.x, v.z);
    // A vertical v has no flat length, so it yields zero instead of dividing by zero.
    return length > 0.0f ? D3DXVECTOR3(v.x / length, 0.0f, v.z / length) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

D3DXVECTOR3 ChassisNose(const QV7_Buggy& buggy)
{
    dBodyID chassis = buggy.ChassisBody();
    if (!chassis)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    dVector3 nose;
    dBodyVectorToWorld(chassis, -1, 0, 0, nose);
    return FlatDirection(D3DXVECTOR3(float(nose[0]), 0.0f, float(nose[2])));
}
