// The racer record's life and its placements.
#include "race/physics/QV7_Buggy.h"

#include "race/buggies/BuggyPhysicsDefinition.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/QV7_Rotation.h"

// Each constructor also takes its serial from this count after the increment.
int g_buggyCount = 0;

namespace
{
// Rotates about the vertical axis by yaw plus a quarter turn, so yaw 0 still turns by 90 degrees.
// Place and PlacedPoint both use it, so the bodies and the returned point agree.
D3DXMATRIX YawRotation(float yaw)
{
    D3DXQUATERNION turn;
    D3DXQuaternionRotationYawPitchRoll(&turn, yaw + QV7_Buggy::kQuarterTurn, 0.0f, 0.0f);
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &turn);
    return rotation;
}

// Tries box, then sphere, then cylinder. Any other kind gives null, which DefinitionCentre leaves
// out of the sum.
const float* PrimitiveCentre(const PrimitiveRef& primitive)
{
    if (const CollisionBoxDef* box = primitive.Box())
        return box->centre;
    if (const CollisionSphereDef* sphere = primitive.Sphere())
        return sphere->centre;
    if (const CollisionCylinderDef* cylinder = primitive.Cylinder())
        return cylinder->centre;
    return nullptr;
}
} // namespace

// ammo starts on the racer's own counts, the default weapons get this racer as owner, and every
// mount starts as identity.
QV7_Buggy::QV7_Buggy()
{
    serial = ++g_buggyCount;
    ammo = ownAmmo;
    weapons->owner = this;
    for (D3DXMATRIX& mount : weaponMounts)
        D3DXMatrixIdentity(&mount);
}

// The joint group goes first. The driver and the definition clone are owned and deleted here,
// while the listed bodies and geoms are left to the physics group.
QV7_Buggy::~QV7_Buggy()
{
    DestroyJointGroup();
    --g_buggyCount;
    delete driver;
    delete physicsDefinition;
}

void QV7_Buggy::Arm(std::unique_ptr<RacerWeapons> armed)
{
    // A null hand-over keeps the current weapons, so Weapons() always has an object to return.
    if (!armed)
        return;
    weapons = std::move(armed);
    weapons->owner = this;
}

void QV7_Buggy::DestroyJointGroup()
{
    // Clearing the handle and the list means a second call, such as the destructor's after the
    // group's, does nothing to ODE.
    if (jointGroup)
        dJointGroupDestroy(jointGroup);
    jointGroup = nullptr;
    joints.clear();
}

QV7_DriveController* QV7_Buggy::Controller() const
{
    // A driver whose Kind() differs from controllerKind yields null, so Drive and the contact code
    // skip it.
    return driver && driver->Kind() == controllerKind ? driver : nullptr;
}

void QV7_Buggy::Seat(QV7_DriveController* seated)
{
    // Seating the same driver again keeps it. Any other pointer, null included, deletes the old
    // driver first.
    if (seated != driver)
        delete driver;
    driver = seated;
}

void QV7_Buggy::Drive()
{
    if (QV7_DriveController* seated = Controller())
        seated->Drive();
}

// A player's racer handed to a computer driver keeps the computer's camera;
// a player's driver in a racer of another kind has none.
QV7_DriveController* QV7_Buggy::CameraDriver() const
{
    if (!driver || (driver->Kind() == CONTROLLER_PLAYER && controllerKind != CONTROLLER_PLAYER))
        return nullptr;
    return driver;
}

void QV7_Buggy::UpdateCamera()
{
    if (QV7_DriveController* seated = CameraDriver())
        seated->UpdateCamera();
}

void QV7_Buggy::ApplyCamera() const
{
    if (const QV7_DriveController* seated = CameraDriver())
        seated->ApplyCamera();
}

void QV7_Buggy::ResetCamera()
{
    if (QV7_DriveController* seated = CameraDriver())
        seated->ResetCamera();
}

D3DXVECTOR3 QV7_Buggy::Place(const D3DXVECTOR3& where, const D3DXVECTOR3& offset, float yaw)
{
    // The checkpoint timer restarts, and placementHold gives the wheels zero slip until the driver
    // releases it.
    sinceCheckpointMs = 0.0f;
    justPlaced = placementHold = 1;
    const D3DXVECTOR3 placed = PlacedPoint(where, offset, yaw);
    // The bodies need ODE units: render x 1000 becomes 5.
    PlaceBodies(YawRotation(yaw), placed * kOdePerRender);
    return placed;
}

D3DXVECTOR3 QV7_Buggy::PlacedPoint(const D3DXVECTOR3& where, const D3DXVECTOR3& offset, float yaw)
{
    const D3DXMATRIX rotation = YawRotation(yaw);
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &offset, &rotation);
    return where + turned;
}

void QV7_Buggy::PlaceOnGrid(const D3DXVECTOR3& where, const D3DXVECTOR3& offset, float yaw)
{
    const D3DXVECTOR3 placed = Place(where, offset, yaw);
    // With no definition or no bodies, the old render position stays.
    if (DefinitionBodyCount() > 0)
        position = placed;
}

void QV7_Buggy::PlaceWithOffset(const D3DXVECTOR3& where, const D3DXVECTOR3& offset, float yaw)
{
    position = Place(where, offset, yaw);
}

void QV7_Buggy::PlaceAt(float x, float y, float z, float yaw)
{
    position = Place(D3DXVECTOR3(x, y, z), D3DXVECTOR3(0.0f, 0.0f, 0.0f), yaw);
}

int QV7_Buggy::DefinitionBodyCount() const
{
    return physicsDefinition ? physicsDefinition->bodies.count : 0;
}

D3DXVECTOR3 QV7_Buggy::DefinitionCentre(int bodyIndex) const
{
    // Primitives of an unknown kind count in the divisor but add nothing.
    const PhysicsBodyDef& body = *physicsDefinition->bodies.items[bodyIndex];
    D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
    for (int p = 0; p < body.primitives.count; ++p)
        if (const float* centre = PrimitiveCentre(*body.primitives.items[p]))
            sum += D3DXVECTOR3(centre[0], centre[1], centre[2]);
    // The sum is divided by every primitive: a box centred at (2,0,0) plus one primitive of
    // unknown kind gives (1,0,0). A body with no primitives sits at (0,0,0).
    return body.primitives.count > 0 ? sum / float(body.primitives.count) : sum;
}

void QV7_Buggy::PlaceBodies(const D3DXMATRIX& rotation, const D3DXVECTOR3& odePosition)
{
    dMatrix3 odeRotation = {};
    MatrixToOdeRotation(&rotation, odeRotation);
    const int count = DefinitionBodyCount();
    // Stops at the smaller of the definition's body count and the bodies built, and skips null
    // bodies.
    for (int i = 0; i < count && size_t(i) < bodies.size(); ++i)
    {
        dBodyID body = bodies[size_t(i)];
        if (!body)
            continue;
        const D3DXVECTOR3 centre = DefinitionCentre(i);
        D3DXVECTOR3 turned;
        D3DXVec3TransformCoord(&turned, &centre, &rotation);
        // Definition centres are in model units, scaled by 0.0009 to ODE units before the ODE
        // position is added. The velocities, force and torque are zeroed so the racer starts at
        // rest.
        const D3DXVECTOR3 at = turned * kOdePerModel + odePosition;
        dBodySetPosition(body, at.x, at.y, at.z);
        dBodySetRotation(body, odeRotation);
        dBodySetLinearVel(body, 0, 0, 0);
        dBodySetAngularVel(body, 0, 0, 0);
        dBodySetForce(body, 0, 0, 0);
        dBodySetTorque(body, 0, 0, 0);
    }
}
