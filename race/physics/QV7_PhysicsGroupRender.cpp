// Drawing the racers straight from their ODE bodies, and placing what rides
// on them (smoke, flames, mounted parts, the driver, the weapon) from the
// same pose in the same pass.
#include "race/physics/QV7_PhysicsGroup.h"

#include "engine/QV7_Engine.h"
#include "engine/QV7_Scene.h"
#include "race/buggies/BuggyMesh.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/QV7_Rotation.h"
#include "race/profiles/BuggyConfiguration.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_ReportException.h"
#include "world/MeshObjectBlock.h"
#include "world/QV7_Landscape.h"

#include <algorithm>

namespace
{
// Model units times 1111.1 and then 0.18 make about 200 render units per ODE unit (1111.1 x 0.18 =
// 199.998), the factor RenderAttachments uses directly.
constexpr float kOdeToModel = 1111.1f;
constexpr float kModelToRender = 0.18f;
constexpr int kMaxExhaustDummies = 6;

// The landscape's m_Fog values pair with these states by index: value i is set into state
// kFogStates[i].
const D3DRENDERSTATETYPE kFogStates[8] = {D3DRS_FOGENABLE,    D3DRS_FOGCOLOR,      D3DRS_FOGVERTEXMODE,
                                          D3DRS_FOGTABLEMODE, D3DRS_FOGSTART,      D3DRS_FOGEND,
                                          D3DRS_FOGDENSITY,   D3DRS_RANGEFOGENABLE};

// D3DX row-vector order: the product applies a first, then b.
D3DXMATRIX Times(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &a, &b);
    return product;
}

// Nothing happens without a scene and device; otherwise a work space is opened and the racers are
// given the landscape's fog, linear filtering on samplers 0 and 1, lighting on and alpha test off.
void OpenStates()
{
    if (!g_scene || !g_device)
        return;
    g_scene->StartWorkSpace();
    g_device->SetFVF(MESH_OBJECT_FVF);
    if (g_landscape)
        for (int i = 0; i < 8; ++i)
            g_scene->SetRenderState(g_landscape->m_Fog[i], kFogStates[i]);
    for (DWORD sampler = 0; sampler < 2; ++sampler)
    {
        g_scene->SetSamplerState(D3DSAMP_MAGFILTER, sampler, D3DTEXF_LINEAR);
        g_scene->SetSamplerState(D3DSAMP_MINFILTER, sampler, D3DTEXF_LINEAR);
    }
    g_scene->SetRenderState(TRUE, D3DRS_LIGHTING);
    g_scene->SetRenderState(FALSE, D3DRS_ALPHATESTENABLE);
}

void CloseStates()
{
    // Closing only an open work space makes a second CloseStates, as in DoRender's handlers after
    // an earlier close, do nothing.
    if (g_scene && g_scene->m_Open)
        g_scene->EndWorkSpace(0);
}

const BuggyMesh* ModelMesh(const QV7_Buggy& buggy)
{
    return buggy.modelItem ? buggy.modelItem->mesh : nullptr;
}

void BindModel(const QV7_Buggy& buggy)
{
    const BuggyMesh* mesh = ModelMesh(buggy);
    if (mesh && g_device)
        mesh->BindBuffers(g_device, MESH_OBJECT_FVF);
}

const QV7_BuggyMeshSystem* Items()
{
    // A mesh system set on QV7_Buggy takes precedence over the item database's.
    if (QV7_Buggy::s_items)
        return QV7_Buggy::s_items;
    return g_itemDatabase ? &g_itemDatabase->meshSystem : nullptr;
}

// The anchor (model units) of the last joint of the definition that holds body; false when none does.
bool LastAnchor(const BuggyPhysicsDefinition& definition, const PhysicsBodyDef& body, D3DXVECTOR3* anchor)
{
    bool found = false;
    auto take = [&](const PhysicsBodyDef* a, const PhysicsBodyDef* b, const float* at)
    {
        // Each matching joint overwrites the anchor, so the last joint in jointOrder that joins
        // the body wins; joints of other kinds are ignored.
        if (a != &body && b != &body)
            return;
        *anchor = D3DXVECTOR3(at[0], at[1], at[2]);
        found = true;
    };
    for (const JointRef* ref : definition.jointOrder)
    {
        switch (ref->kind)
        {
        case JOINT_BALL:
        {
            auto* joint = static_cast<const BallJointDef*>(ref->record);
            take(joint->a, joint->b, joint->anchor);
            break;
        }
        case JOINT_HINGE:
        {
            auto* joint = static_cast<const HingeJointDef*>(ref->record);
            take(joint->a, joint->b, joint->anchor);
            break;
        }
        case JOINT_UNIVERSAL:
        case JOINT_HINGE2:
        {
            auto* joint = static_cast<const TwoAxisJointDef*>(ref->record);
            take(joint->a, joint->b, joint->anchor);
            break;
        }
        default:
            break;
        }
    }
    return found;
}

const QV7_DriveController* Driver(const QV7_Buggy& buggy)
{
    return buggy.Controller();
}
} // namespace

int QV7_PhysicsGroup::BrokenStrength(float health, float healthMax)
{
    // With healthMax 100 the half is 50: health 50 or more gives 0, 25 gives (1 - 0.5) x 255 =
    // 127, 0 gives 255, and negative health is clamped to 255; a healthMax of 0 or less always
    // gives 0.
    const float half = healthMax / 2.0f;
    if (half <= 0.0f || health >= half)
        return 0;
    const int strength = int((1.0f - health / half) * 255.0f);
    return std::clamp(strength, 0, 255);
}

D3DXMATRIX QV7_PhysicsGroup::BodyWorld(const QV7_Buggy& buggy, const PhysicsBodyDef& body,
                                       D3DXMATRIX* rotation)
{
    D3DXMATRIX r;
    D3DXMatrixIdentity(&r);
    if (body.body)
        OdeRotationToMatrix(&r, dBodyGetRotation(body.body));
    // The ODE frame and the mesh frame differ by an axis change and a turn
    // that cancel each other; both are kept so the composition stays the game's.
    const D3DXMATRIX axes(-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, 0.0f, -D3DX_PI / 2.0f, -D3DX_PI);
    D3DXMATRIX turn;
    D3DXMatrixRotationQuaternion(&turn, &q);
    // In row-vector order a vertex is turned first, then changes axes, then takes the body's ODE
    // rotation; a body without an ODE body keeps only the frame change.
    r = Times(turn, Times(axes, r));
    if (rotation)
        *rotation = r;
    D3DXVECTOR3 t(0.0f, 0.0f, 0.0f);
    if (body.body)
    {
        const dReal* p = dBodyGetPosition(body.body);
        t = D3DXVECTOR3(float(p[0]), float(p[1]), float(p[2])) * kOdeToModel;
    }
    D3DXVECTOR3 pivot(body.centre[0], body.centre[1], body.centre[2]);
    const BuggyMesh* mesh = ModelMesh(buggy);
    D3DXVECTOR3 anchor;
    // A driven or steered wheel is lifted by its mesh subset centre minus its joint anchor: centre
    // y 30 and anchor y 20 raise both pivot and translation by 10.
    if ((body.drivenWheel || body.steeredWheel) && mesh && body.role >= 0 && buggy.physicsDefinition &&
        LastAnchor(*buggy.physicsDefinition, body, &anchor))
    {
        const float dy = mesh->SubsetCentre(uint32_t(body.role)).y - anchor.y;
        t.y += dy;
        pivot.y += dy;
    }
    D3DXMATRIX toPivot, toBody, scale;
    D3DXMatrixTranslation(&toPivot, -pivot.x, -pivot.y, -pivot.z);
    D3DXMatrixTranslation(&toBody, t.x, t.y, t.z);
    D3DXMatrixScaling(&scale, kModelToRender, kModelToRender, kModelToRender);
    // A vertex is moved to the pivot, rotated, moved to the body's position in model units and
    // scaled to render units.
    return Times(Times(Times(toPivot, r), toBody), scale);
}

void QV7_PhysicsGroup::DoRender(int reflection, int shadow)
{
    // g_crashLocator marks progress for the error log: 1 at the start, 100 plus the body index per
    // body, 206 after the racers, 207 at the end.
    g_crashLocator = 1;
    try
    {
        OpenStates();
        for (int i = 0; i < racers.count; ++i)
            RenderBuggy(*racers.items[i], reflection, shadow);
        g_crashLocator = 206;
        CloseStates();
        for (int i = 0; i < racers.count; ++i)
        {
            QV7_Buggy& buggy = *racers.items[i];
            const QV7_DriveController* driver = Driver(buggy);
            const bool wheelStop = buggy.placementHold || (driver && driver->handBrakeOn);
            // During a placement hold or with the hand brake on, the first two driven hinge-2
            // joints have their second-axis velocity set to zero after the racers are drawn.
            for (int k = 0; wheelStop && k < 2; ++k)
                if (buggy.drivenJoints[k])
                    dJointSetHinge2Param(buggy.drivenJoints[k], dParamVel2, 0);
        }
        g_crashLocator = 207;
    }
    catch (const CDException&)
    {
        CloseStates();
        throw;
    }
    catch (...)
    {
        ReportException(CPP_EXCEPTION_CODE, nullptr);
        QV7_Logger::Log(g_logger, "ERROR: QV7_PhysicsGroup::DoRender(%d) = 2 location ID: %d", reflection,
                        g_crashLocator);
        CloseStates();
    }
}

void QV7_PhysicsGroup::RenderBuggy(QV7_Buggy& buggy, int reflection, int shadow)
{
    if (!buggy.physicsDefinition)
        return;
    BindModel(buggy);
    const BuggyPhysicsDefinition& definition = *buggy.physicsDefinition;
    // The attachments are drawn at each body whose role equals that of the last body in the
    // definition.
    const int lastPart =
        definition.bodies.count > 0 ? definition.bodies.items[definition.bodies.count - 1]->role : -1;
    // Without a mesh system the model index is -1, so third parts are drawn in this pass.
    const int model = Items() ? Items()->ModelIndex(buggy.modelItem) : -1;
    for (int b = 0; b < definition.bodies.count; ++b)
    {
        const PhysicsBodyDef& body = *definition.bodies.items[b];
        if (body.role < 0)
            continue;
        g_crashLocator = 100 + b;
        D3DXMATRIX rotation;
        const D3DXMATRIX world = BodyWorld(buggy, body, &rotation);
        partRenderer->RenderPart(buggy, body.role, buggy.wrecked, reflection, shadow, 0, world);
        if (body.id2 >= 0)
            partRenderer->RenderPart(buggy, body.id2, buggy.wrecked, reflection, shadow, 0, world);
        // For models 4-6 the third part is left to DoRenderLast.
        if (body.id3 >= 0 && !DrawsThirdPartLate(model))
            partRenderer->RenderPart(buggy, body.id3, buggy.wrecked, reflection, shadow, 0, world);
        if (body.role == lastPart)
            RenderAttachments(buggy, body, rotation, world, reflection, shadow);
    }
}

void QV7_PhysicsGroup::RenderAttachments(QV7_Buggy& buggy, const PhysicsBodyDef& body,
                                         const D3DXMATRIX& rotation, const D3DXMATRIX& world, int reflection,
                                         int shadow)
{
    D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
    if (body.body)
    {
        const dReal* p = dBodyGetPosition(body.body);
        // The ODE position times 200 is the body's place in render units for the effects.
        at = D3DXVECTOR3(float(p[0]), float(p[1]), float(p[2])) * 200.0f;
    }
    const QV7_DriveController* driver = Driver(buggy);
    // A racer without a controller shows no damage smoke.
    const int strength = driver ? BrokenStrength(driver->health, driver->healthMax) : 0;
    effects.PlaceBodyEffects(buggy, at, rotation, world, strength);
    RenderMountedParts(buggy, world, reflection, shadow);
    // Wrecked racers and the shadow pass get neither the driver figure nor the weapon.
    if (buggy.wrecked || shadow != 0)
        return;
    // The figure is drawn with the work space closed, which is reopened for the weapon.
    CloseStates();
    // The close camera hides the racer's own driver.
    if (!(driver && driver->cameraMode == CAMERA_MODE_CLOSE))
        DrawDriverFigure(buggy, world, reflection);
    OpenStates();
    RenderWeapon(buggy, world, reflection);
}

void QV7_PhysicsGroup::RenderMountedParts(QV7_Buggy& buggy, const D3DXMATRIX& world, int reflection,
                                          int shadow)
{
    // A racer without a configuration is a tutorial racer: it draws its own part list and honours
    // each part's visible flag.
    const bool tutorial = buggy.configuration == nullptr;
    const QV7_Collection<MountedPart>& parts = tutorial ? buggy.parts : buggy.configuration->parts;
    const QV7_BuggyMeshSystem* items = Items();
    for (int i = 0; i < parts.count && items; ++i)
    {
        const MountedPart& part = *parts.items[i];
        const QV7_DataBase_MeshObject* item = items->Item(part.item);
        if ((tutorial && part.visible == 0) || !item || !item->mesh || item->type == ITEM_TURBO ||
            item->type == ITEM_REPAIR || item->type == ITEM_POWER)
            continue;
        // Closing and reopening restores the work-space states before each part.
        CloseStates();
        OpenStates();
        // The part's mount is applied first, then the body's world.
        const D3DXMATRIX partWorld = Times(part.mount, world);
        // The part is drawn for the pass it is in: depth only into the
        // shadow map, culled mirrored in the reflection.
        partRenderer->RenderItem(*item, buggy, buggy.wrecked, reflection, 0.0f, shadow, 0, partWorld);
        if (item->type == ITEM_EXHAUST)
            effects.PlaceExhaust(buggy, *item, partWorld);
    }
}

void QV7_PhysicsGroup::RenderWeapon(QV7_Buggy& buggy, const D3DXMATRIX& world, int reflection)
{
    const int slot = buggy.equipment.selected;
    // Slots 1..5 index the weapon mounts and equipment items as slot - 1.
    if (slot < 1 || slot > 5)
        return;
    const QV7_DataBase_MeshObject* item = buggy.equipment.currentWeapon;
    // The current weapon takes precedence; the slot's item is used only without one.
    if (!item)
        item = buggy.equipment.items[slot - 1];
    if (!item)
        return;
    const D3DXMATRIX mount = Times(buggy.weaponMounts[slot - 1], world);
    const QV7_Collection<PhysicsNameRecord>& dummies = item->physics.markers;
    // The weapons own the muzzles and the fire direction; a weapon with no
    // marker fires from its origin, one with a single marker from it twice.
    D3DXVECTOR3 dummy[2] = {};
    for (int k = 0; k < 2 && k < dummies.count; ++k)
        dummy[k] = D3DXVECTOR3(dummies.items[k]->values[0], dummies.items[k]->values[1],
                               dummies.items[k]->values[2]);
    if (dummies.count == 1)
        dummy[1] = dummy[0];
    // The muzzles are the markers carried through the mount, and the fire direction is the item's
    // -z turned by the mount without its translation.
    D3DXVec3TransformCoord(&buggy.Weapons().muzzleA, &dummy[0], &mount);
    D3DXVec3TransformCoord(&buggy.Weapons().muzzleB, &dummy[1], &mount);
    const D3DXVECTOR3 back(0.0f, 0.0f, -1.0f);
    D3DXVec3TransformNormal(&buggy.Weapons().fireDirection, &back, &mount);
    // The winding weapon returns after its flash, so it is not drawn a second time below.
    if (slot == 3)
    {
        // The barrels turn by the angle the weapons spin them to as the gun winds up.
        partRenderer->RenderItem(*item, buggy, buggy.wrecked, reflection, buggy.Weapons().barrelAngle, 0, 1,
                                 mount);
        effects.PlaceChainFlash(buggy);
        return;
    }
    partRenderer->RenderItem(*item, buggy, buggy.wrecked, reflection, 0.0f, 0, 0, mount);
}

void QV7_PhysicsGroup::DrawDriverFigure(QV7_Buggy& buggy, const D3DXMATRIX& world, int reflection)
{
    // The mirrored pass draws the pose the main pass left.
    if (reflection)
    {
        buggy.driverAnimation.DrawOnly(world);
        return;
    }
    const QV7_DriveController* driver = buggy.Controller();
    // A racer without a driver never looks back.
    buggy.driverAnimation.lookBack = buggy.driver ? buggy.driver->LookBack() : 0;
    buggy.driverAnimation.UpdateAndDraw(driver ? driver->steerAngle : 0.0f, world);
}

// Only models 4-6 draw here: each drawn body's third part, with reflection and shadow 0, so this
// pass has no mirrored counterpart.
void QV7_PhysicsGroup::DoRenderLast()
{
    try
    {
        OpenStates();
        const QV7_BuggyMeshSystem* items = Items();
        for (int i = 0; i < racers.count; ++i)
        {
            QV7_Buggy& buggy = *racers.items[i];
            if (!buggy.physicsDefinition ||
                !DrawsThirdPartLate(items ? items->ModelIndex(buggy.modelItem) : -1))
                continue;
            BindModel(buggy);
            for (const PhysicsBodyDef* body : buggy.physicsDefinition->bodies)
                if (body->role >= 0 && body->id3 >= 0)
                    partRenderer->RenderPart(buggy, body->id3, buggy.wrecked, 0, 0, 1,
                                             BodyWorld(buggy, *body, nullptr));
        }
        CloseStates();
    }
    catch (const CDException&)
    {
        CloseStates();
        throw;
    }
    catch (...)
    {
        // Any exception is logged and the pass given up; a CDException is rethrown above.
        QV7_Logger::Log(g_logger, "ERROR: QV7_PhysicsGroup::DoRenderLast(%d)", 0);
        CloseStates();
    }
}
