// The racers' own effects placed as the racers are drawn (smoke, flames,
// the model's effect, the exhaust and the chain gun's flash), and each
// racer's row of them made at the start of the race.
#include "race/physics/RacerEffects.h"

#include "effects/EffectInstance.h"
#include "effects/QV7_EffectsListMap.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/QV7_PhysicsGroup.h"

namespace
{
constexpr int kExhaustSlots = 6;
constexpr int kModelWithEffect = 9;
constexpr float kBrokenScale = 0.6f;
constexpr float kModelToRender = 0.18f;
// Where the smoke leaves the body, and the turbo flames' push, in the
// attachment body's turned axes.
const D3DXVECTOR3 kBrokenOffset(80.0f, 5.0f, 0.0f);
const D3DXVECTOR3 kTurboPush(15.0f, 0.0f, 0.0f);
// Exhaust smoke: full on the throttle, faint off it, none under turbo or
// in the air.
constexpr int kExhaustFull = 255;
constexpr int kExhaustIdle = 51;

D3DXVECTOR3 Turned(const D3DXVECTOR3& v, const D3DXMATRIX& rotation)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &rotation);
    return out;
}

// The model's effect sits above and behind its marker, turned a quarter,
// in the model's own units.
D3DXMATRIX ModelEffectOrientation(const D3DXMATRIX& world)
{
    D3DXMATRIX lift, turn, unscale, inverse;
    D3DXMatrixTranslation(&lift, 0.0f, 20.0f, -75.6f);
    D3DXMatrixRotationY(&turn, D3DX_PI / 2.0f);
    D3DXMatrixScaling(&unscale, kModelToRender, kModelToRender, kModelToRender);
    D3DXMatrixInverse(&inverse, nullptr, &unscale);
    return lift * turn * inverse * world;
}

D3DXVECTOR3 MarkerWorld(const PhysicsNameRecord* marker, const D3DXMATRIX& world)
{
    D3DXVECTOR3 point(marker->values[0], marker->values[1], marker->values[2]);
    D3DXVec3TransformCoord(&point, &point, &world);
    return point;
}

// Emitters start at the point itself, so smoke is left behind in the world.
void PlaceAtPoint(EffectInstance* e, const D3DXVECTOR3& point)
{
    e->m_Position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    for (EmitterState* state : e->m_EmitterStates)
        state->m_RenderSettings.origin = point;
}
} // namespace

void RacerEffects::PlaceBodyEffects(QV7_Buggy& racer, const D3DXVECTOR3& bodyPosition,
                                    const D3DXMATRIX& rotation, const D3DXMATRIX& world, int brokenStrength)
{
    const int row = RowOf(&racer);
    if (!live || row < 0)
        return;
    if (EffectInstance* broken = live->m_BrokenEffect[row])
    {
        broken->m_Position = bodyPosition + Turned(kBrokenOffset, rotation);
        broken->m_Scale = kBrokenScale;
        broken->m_Alpha = brokenStrength;
        // No smoke is drawn at all while there is none to see.
        broken->m_Active = brokenStrength > 0 ? 1 : 0;
        broken->m_Hidden = broken->m_Active ? 0 : 1;
    }
    PlaceTurboFlames(racer, row, rotation, world);
    if (EffectInstance* extra = live->m_RacerExtraEffect[row]; extra && racer.effectMarker)
    {
        extra->m_Position = MarkerWorld(racer.effectMarker, world);
        extra->m_Scale = 1.0f;
        extra->m_Active = 1;
        extra->m_EmissionPaused = 0;
        extra->m_UseMatrix = 1;
        extra->m_Matrix = ModelEffectOrientation(world);
    }
}

// Each exhaust tip's flame, idle until the turbo burns, then blowing back
// along the body.
void RacerEffects::PlaceTurboFlames(QV7_Buggy& racer, int row, const D3DXMATRIX& rotation,
                                    const D3DXMATRIX& world)
{
    const QV7_DriveController* driver = racer.Controller();
    const bool burning = driver && driver->turboBurning;
    const PhysicsNameRecord* tips[2] = {racer.exhaustMarker, racer.secondExhaustMarker};
    for (int k = 0; k < 2; ++k)
    {
        EffectInstance* turbo = live->m_RacerEffectsB[row][k];
        if (!turbo || !tips[k])
            continue;
        turbo->m_Position = MarkerWorld(tips[k], world);
        turbo->m_Scale = 1.0f;
        turbo->m_EmissionPaused = burning ? 0 : 1;
        if (!burning)
            continue;
        turbo->m_Active = 1;
        turbo->m_OverrideVelocity = 1;
        turbo->m_Velocity = Turned(kTurboPush, rotation);
    }
}

void RacerEffects::PlaceExhaust(QV7_Buggy& racer, const QV7_DataBase_MeshObject& part,
                                const D3DXMATRIX& partWorld)
{
    const int row = RowOf(&racer);
    if (!live || row < 0)
        return;
    const QV7_Collection<PhysicsNameRecord>& dummies = part.physics.markers;
    const QV7_DriveController* driver = racer.Controller();
    int strength = driver && driver->driveInput ? kExhaustFull : kExhaustIdle;
    if ((driver && driver->turboBurning) || racer.airborne)
        strength = 0;
    for (int k = 0; k < kExhaustSlots && k < dummies.count; ++k)
        if (EffectInstance* smoke = live->m_RacerEffects[row][k])
        {
            // The smoke is born in the world at the tip and left behind: on
            // moving scenery the puffs already out ride along with it.
            smoke->m_CarryParticles = racer.carried ? 1 : 0;
            PlaceAtPoint(smoke, MarkerWorld(dummies.items[k], partWorld));
            smoke->m_Scale = 1.0f;
            smoke->m_Alpha = strength;
            smoke->m_Active = 1;
        }
}

void RacerEffects::PlaceChainFlash(QV7_Buggy& racer)
{
    const int row = RowOf(&racer);
    EffectInstance* flash = live && row >= 0 ? live->m_ChainEffect[row] : nullptr;
    if (!flash)
        return;
    const D3DXVECTOR3& muzzle = racer.Weapons().muzzleA;
    const D3DXVECTOR3 ahead = muzzle + racer.Weapons().fireDirection;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX scaling, turn, look, inverse;
    D3DXMatrixScaling(&scaling, flash->m_Scale, flash->m_Scale, flash->m_Scale);
    D3DXMatrixRotationYawPitchRoll(&turn, D3DX_PI / 2.0f, 0.0f, 0.0f);
    D3DXMatrixLookAtLH(&look, &muzzle, &ahead, &up);
    D3DXMatrixInverse(&inverse, nullptr, &look);
    flash->m_Position = muzzle;
    flash->m_UseMatrix = 1;
    flash->m_Matrix = scaling * turn * inverse;
}

// ---- the rows ----

EffectInstance* RacerEffects::RacerSlot(QV7_Buggy& racer, const char* name)
{
    EffectInstance* e = live->CreateInstanceByName(name, 1);
    if (e)
        e->m_Owner = &racer;
    return e;
}

// Exhaust smoke for the player's fitted exhaust, turbo flames for everyone,
// and the model's own effect.
void RacerEffects::FillRow(QV7_Buggy& racer)
{
    const int row = RowOf(&racer);
    if (!live || row < 0)
        return;
    live->ClearRacerRow(row);
    const QV7_DriveController* driver = racer.Controller();
    if (racer.controllerKind == QV7_Buggy::CONTROLLER_PLAYER && driver && driver->exhaustFitted)
        for (int k = 0; k < kExhaustSlots; ++k)
            live->m_RacerEffects[row][k] = RacerSlot(racer, "Exhaust");
    for (int k = 0; k < 2; ++k)
        if ((live->m_RacerEffectsB[row][k] = RacerSlot(racer, "Turbo")))
            live->m_RacerEffectsB[row][k]->m_EmissionPaused = 1;
    if (racer.modelIndex == kModelWithEffect)
        live->m_RacerExtraEffect[row] = RacerSlot(racer, "buggy10effect");
}

void RacerEffects::FillRows()
{
    for (int row = 0; row < racers.racers.Count() && row < kEffectRacers; ++row)
        FillRow(*racers.racers[row]);
}
