// Carrying a racer's bodies and the chase camera with moving scenery.
#include "race/session/PathCarryRacer.h"

#include "effects/QV7_EffectsListMap.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/physics/QV7_Rotation.h"
#include "race/session/QV7_MapSystem.h"

namespace
{
// ODE positions are multiplied by this to reach the render units PathCarry works in, so an ODE x
// of 1.5 becomes 300 before the carry.
constexpr float kRenderUnitsPerOdeUnit = 200.0f;
} // namespace

void CarryBodies(const std::vector<dBodyID>& bodies, const PathCarry& carry)
{
    for (dBodyID body : bodies)
    {
        if (!body)
            continue;
        D3DXMATRIX orientation;
        // Starting from identity means any entries OdeRotationToMatrix leaves alone hold identity
        // values before PathCarry turns the matrix.
        D3DXMatrixIdentity(&orientation);
        OdeRotationToMatrix(&orientation, dBodyGetRotation(body));
        const D3DXMATRIX turned = carry.Orientation(orientation);
        dMatrix3 rotation;
        MatrixToOdeRotation(&turned, rotation);
        // A dMatrix3 is three rows of four, and the fourth entry of each row is unused; those
        // three are zeroed before the rotation goes back to ODE.
        rotation[3] = rotation[7] = rotation[11] = 0;
        dBodySetRotation(body, rotation);
        const dReal* at = dBodyGetPosition(body);
        const D3DXVECTOR3 position(float(at[0]) * kRenderUnitsPerOdeUnit,
                                   float(at[1]) * kRenderUnitsPerOdeUnit,
                                   float(at[2]) * kRenderUnitsPerOdeUnit);
        // The carry works in render units, and the result is brought back to ODE units for
        // dBodySetPosition.
        const D3DXVECTOR3 moved = carry.Point(position) * kOdeUnitsPerRenderUnit;
        dBodySetPosition(body, moved.x, moved.y, moved.z);
    }
}

void CarryCameraPoints(D3DXVECTOR3& point, D3DXVECTOR3* history, int count, const PathCarry& carry)
{
    // The old K is kept because each history point is relative to it. With K at (10,0,0), the
    // point (1,0,0) is absolute (11,0,0); a carry of +5 in x gives (16,0,0), K becomes (15,0,0),
    // and (1,0,0) is stored again.
    const D3DXVECTOR3 old = point;
    point = carry.Point(old);
    for (int i = 0; history && i < count; ++i)
        history[i] = carry.Point(history[i] + old) - point;
}

bool SessionPathRider::PlayerPosition(D3DXVECTOR3* position)
{
    dBodyID body = session.playerRacer ? session.playerRacer->ChassisBody() : nullptr;
    // Returns false, leaving position untouched, when there is no player racer or it has no
    // chassis body.
    if (!body)
        return false;
    const dReal* at = dBodyGetPosition(body);
    *position = D3DXVECTOR3(float(at[0]), float(at[1]), float(at[2])) * kRenderUnitsPerOdeUnit;
    return true;
}

void SessionPathRider::SetPlayerCarried(int carried)
{
    if (session.playerRacer)
        session.playerRacer->carried = carried;
}

void SessionPathRider::Carry(const PathCarry& carry)
{
    if (QV7_Buggy* player = session.playerRacer)
    {
        CarryBodies(player->bodies, carry);
        player->Weapons().TransformPointsAndNormals(carry.previousPosition, carry.position,
                                                    carry.inversePrevious, carry.rotation);
    }
    if (session.liveEffects)
        session.liveEffects->TransformAttachedParticles(carry.previousPosition, carry.position,
                                                        carry.inversePrevious, carry.rotation);
    // The camera carried is the viewed racer's, which may be a different racer from the player
    // carried above.
    QV7_Buggy* viewed = session.Viewed();
    if (QV7_DriveController* driver = viewed ? viewed->Controller() : nullptr)
        CarryCameraPoints(driver->cameraLastTarget, driver->cameraOffsetHistory, ChaseCamera::kHistory,
                          carry);
}

void SessionPathRider::SetSessionCarried(int carried)
{
    session.sceneryHold = carried;
}
