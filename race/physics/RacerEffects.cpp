// The racers' live effects, made, placed and ended on the session's list.
#include "race/physics/RacerEffects.h"

#include "effects/EffectInstance.h"
#include "effects/QV7_EffectsListMap.h"
#include "media/QV7_SoundSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/physics/NearCallback.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/physics/QV7_Rotation.h"
#include "race/physics/ShotMatrix.h"
#include "race/physics/WeaponEffectRequest.h"
#include "race/physics/WheelDust.h"

#include <cstring>
#include <vector>

namespace
{
// This is the weapon-effect table entry that Hit spawns, indexed directly rather than looked up by
// name.
constexpr int kCrashEntry = 4;
constexpr float kSoloCrashScale = 1.0f;
constexpr float kJammerHeightScale = 2.25f;
// ShieldHit's scale is this times the shield's strength, so a strength of 100 gives 0.8.
constexpr float kShieldHitScalePerStrength = 0.008f;
// This sits 50 render units below the racer's position. ShieldHit uses it both as the follow
// offset and as the centre the hit faces out from.
const D3DXVECTOR3 kBelowCentre(0.0f, -50.0f, 0.0f);

void PlaySoloCrashSound(const D3DXVECTOR3& point)
{
    if (g_soundSystem && g_soundSystem->m_Slots[SOUND_CRASH])
        g_soundSystem->PlaySoundAt(g_soundSystem->m_Slots[SOUND_CRASH], point.x, point.y, point.z);
}

// Any slot name other than these three gives null, and ShowSlotEffect then does nothing.
EffectInstance* SlotEffect(QV7_EffectsListMap& live, int row, const char* slot)
{
    if (std::strcmp(slot, "Chaing") == 0)
        return live.m_ChainEffect[row];
    if (std::strcmp(slot, "Shield") == 0)
        return live.m_ShieldEffect[row];
    if (std::strcmp(slot, "Shield jammer") == 0)
        return live.m_JammerEffect[row];
    return nullptr;
}
} // namespace

RacerEffects* RacerEffects::Of(const QV7_Buggy* racer)
{
    // The effects are the ownerGroup's member, so a racer without a group gets null and callers
    // skip their effects.
    return racer && racer->ownerGroup ? &racer->ownerGroup->effects : nullptr;
}

bool RacerEffects::ChassisTurn(const QV7_Buggy* racer, D3DXMATRIX* turn)
{
    const dBodyID chassis = racer ? racer->ChassisBody() : nullptr;
    if (!chassis)
        return false;
    OdeRotationToMatrix(turn, dBodyGetRotation(chassis));
    return true;
}

int RacerEffects::RowOf(const QV7_Buggy* racer) const
{
    // The row is the racer's index in its group. A null racer, or one at kEffectRacers or beyond,
    // gets -1 and so has no row effects.
    const int row = racer ? racers.racers.IndexOf(racer) : -1;
    return row < kEffectRacers ? row : -1;
}

EffectTemplate* RacerEffects::WeaponTemplate(const char* name) const
{
    // The first table name that matches wins. With no live list or no name the loop never runs and
    // the result is null.
    for (int i = 0; live && name && i < kWeaponEffects; ++i)
        if (kWeaponEffectNames[i] && std::strcmp(kWeaponEffectNames[i], name) == 0)
            return live->m_WeaponEffects.entries[i];
    return nullptr;
}

bool RacerEffects::Alive(const EffectInstance* effect) const
{
    // An instance counts as alive only while the live list still holds it, so a pointer to one the
    // list has already deleted is never written through.
    return live && effect && live->m_Instances.IndexOf(effect) >= 0;
}

EffectInstance* RacerEffects::Spawn(EffectTemplate* effect, const D3DXVECTOR3& at, float scale,
                                    int autoDelete)
{
    // The result is null when there is no list, no template, or the list makes no instance, and
    // callers then skip the rest.
    EffectInstance* instance = live && effect ? live->CreateInstance(effect, autoDelete) : nullptr;
    if (!instance)
        return nullptr;
    instance->m_Position = at;
    instance->m_Scale = scale;
    return instance;
}

// ---- the drivers ----

EffectInstance* RacerEffects::Create(const char* name, const D3DXVECTOR3& at, float scale, bool kept)
{
    // A kept effect is made with autoDelete 0, and all others with 1.
    return Spawn(WeaponTemplate(name), at, scale, kept ? 0 : 1);
}

bool RacerEffects::MoveKept(EffectInstance* effect, const D3DXVECTOR3& at)
{
    if (!Alive(effect))
        return false;
    effect->m_Position = at;
    return true;
}

void RacerEffects::EndKept(EffectInstance* effect)
{
    if (!Alive(effect))
        return;
    effect->m_Loop = 0;
    effect->m_AutoDelete = 1;
}

EffectInstance* RacerEffects::CreateFollowing(const char* name, QV7_Buggy& racer, const D3DXVECTOR3& offset)
{
    EffectInstance* effect = Create(name, racer.position + offset, 1.0f, true);
    if (!effect)
        return nullptr;
    effect->m_FollowOwner = 1;
    // The effect follows through a pointer to racer.position, so it tracks the racer as it moves.
    effect->m_OwnerPosition = &racer.position;
    effect->m_Owner = &racer;
    effect->m_UseOffset = 1;
    effect->m_Offset = offset;
    return effect;
}

void RacerEffects::StopOwnerEffects(QV7_Buggy& racer)
{
    const int row = RowOf(&racer);
    if (!live || row < 0)
        return;
    // Instances to delete are gathered first and deleted afterwards, so the list is not changed
    // while it is walked. Only auto-deleting ones go: those parented on the racer's shield,
    // following its position, or owned by it.
    std::vector<EffectInstance*> going;
    for (EffectInstance* instance : live->m_Instances)
        if (instance->m_AutoDelete == 1 &&
            ((instance->m_Parent && instance->m_Parent == live->m_ShieldEffect[row]) ||
             (instance->m_FollowOwner && instance->m_OwnerPosition == &racer.position) ||
             instance->m_Owner == &racer))
            going.push_back(instance);
    for (EffectInstance* instance : going)
        live->DeleteInstance(instance);
}

void RacerEffects::ShowWheelDust(QV7_Buggy& racer, int wheel, const WheelDust& dust)
{
    const int row = RowOf(&racer);
    // Racers without a row, and wheels outside 0 to 3, show no dust.
    if (!live || row < 0 || wheel < 0 || wheel > 3)
        return;
    // The emitters start at the wheel and the instance stays at the origin,
    // so the dust already thrown up is left behind as the wheel moves on.
    auto show = [&dust](EffectInstance* effect, int emitting, int rate)
    {
        if (!effect)
            return;
        effect->m_Active = 1;
        effect->m_EmissionPaused = emitting ? 0 : 1;
        effect->m_EmitRate = rate;
        effect->m_Position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        effect->m_Scale = 1.0f;
        for (EmitterState* state : effect->m_EmitterStates)
            state->m_RenderSettings.origin = dust.position;
    };
    show(live->m_WheelDust[row][wheel], dust.firstEmitting, dust.firstRate);
    show(live->m_WheelDustAlt[row][wheel], dust.secondEmitting, dust.secondRate);
}

void RacerEffects::ShowBroken(QV7_Buggy& racer)
{
    const int row = RowOf(&racer);
    if (!live || row < 0 || !live->m_BrokenEffect[row])
        return;
    // Hidden exactly when not active, so inactive smoke is never drawn.
    live->m_BrokenEffect[row]->m_Hidden = live->m_BrokenEffect[row]->m_Active ? 0 : 1;
}

// ---- contacts and crashes ----

void RacerEffects::Hit(const D3DXVECTOR3& point, float scale)
{
    if (live)
        Spawn(live->m_WeaponEffects.entries[kCrashEntry], point, scale, 1);
}

// The hit rides on the racer, below its centre as the shield bubble does,
// grows with the shield's strength and faces the point it was struck at.
void RacerEffects::ShieldHit(QV7_Buggy& racer, const D3DXVECTOR3& point, float shield)
{
    WeaponEffectRequest hit;
    hit.name = "Shiel hit";
    hit.position = point;
    hit.scale = kShieldHitScalePerStrength * shield;
    hit.follow = &racer;
    hit.useOffset = 1;
    hit.offset = kBelowCentre;
    hit.useMatrix = 1;
    const D3DXVECTOR3 centre = racer.position + kBelowCentre;
    hit.matrix = ShotMatrix(centre, point - centre, D3DX_PI / 2.0f, hit.scale, 0.0f);
    hit.parentIsShield = 1;
    CreateWeaponEffect(hit);
}

void RacerEffects::Crash(QV7_Buggy& racer, const D3DXVECTOR3& point)
{
    // Only a player-driven racer's pad is kicked; the bump and the sound come for every racer.
    if (racer.controllerKind == QV7_Buggy::CONTROLLER_PLAYER)
        KickPlayerPad();
    racer.driverAnimation.bumpRequest = 1;
    // The sound plays at the racer's position, while the effect appears at the contact point.
    PlaySoloCrashSound(racer.position);
    Hit(point, kSoloCrashScale);
}

void RacerEffects::RemoveOwnerEffects(QV7_Buggy& racer)
{
    if (live)
        live->RemoveOwnerInstances(&racer, RowOf(&racer));
}

// ---- weapons ----

EffectInstance* RacerEffects::CreateWeaponEffect(const WeaponEffectRequest& request)
{
    EffectInstance* e =
        Spawn(WeaponTemplate(request.name), request.position, request.scale, request.autoDelete);
    if (!e)
        return nullptr;
    if (request.follow)
    {
        e->m_FollowOwner = 1;
        e->m_OwnerPosition = &request.follow->position;
        // The request holds a const racer, but the effect keeps a writable owner pointer to the
        // same racer.
        e->m_Owner = const_cast<QV7_Buggy*>(request.follow);
        e->m_UseOffset = request.useOffset;
        e->m_Offset = request.offset;
        e->m_AttachToBody = request.attachToBody;
        e->m_LocalOffset = request.localOffset;
    }
    if (request.useMatrix)
    {
        e->m_UseMatrix = 1;
        e->m_Matrix = request.matrix;
        // The matrix moves with the owner only when the effect follows one.
        e->m_MatrixFollowsOwner = request.follow ? 1 : 0;
    }
    const int row = RowOf(request.follow);
    // live is non-null here because Spawn returned an instance. A shield parent also needs the
    // followed racer to have a row.
    if (request.parentIsShield && row >= 0)
        e->m_Parent = live->m_ShieldEffect[row];
    e->m_SecondPass = request.secondPass;
    e->m_NoZWrite = request.noZWrite;
    e->m_AgeFade = request.ageFade;
    e->m_MeshNoMip = request.meshNoMip;
    // Carrying applies only when the named carrier racer is itself being carried.
    e->m_CarryPosition = request.carriedBy && request.carriedBy->carried ? 1 : 0;
    // preTicks advances the new effect that many ticks at once, so it starts part-way through.
    for (int i = 0; i < request.preTicks; ++i)
        e->Tick();
    return e;
}

void RacerEffects::MoveWeaponEffect(EffectInstance* effect, const D3DXVECTOR3& position,
                                    const D3DXMATRIX& matrix)
{
    if (!Alive(effect))
        return;
    effect->m_Position = position;
    effect->m_Matrix = matrix;
}

void RacerEffects::ShowSlotEffect(const QV7_Buggy& racer, const char* slot, bool shown, float scale,
                                  const D3DXVECTOR3& position)
{
    const int row = RowOf(&racer);
    EffectInstance* e = live && row >= 0 && slot ? SlotEffect(*live, row, slot) : nullptr;
    if (!e)
        return;
    // A hidden slot effect keeps its last position and scale, since they are written only when it
    // is shown.
    e->m_Active = shown ? 1 : 0;
    e->m_Hidden = shown ? 0 : 1;
    if (!shown)
        return;
    e->m_Position = position;
    e->m_Scale = scale;
    // Only the jammer gets a separate height scale; the other two slots scale evenly.
    if (e == live->m_JammerEffect[row])
    {
        // The wave is a flat ring: it rises less than it spreads.
        e->m_SeparateHeightScale = 1;
        e->m_HeightScale = kJammerHeightScale;
    }
}

void RacerEffects::Remove(EffectInstance* effect)
{
    // Deletion goes through Alive, so an effect the list already removed is left alone.
    if (Alive(effect))
        live->DeleteInstance(effect);
}

void RacerEffects::Stars(const D3DXVECTOR3& position, float scale)
{
    // Stars are looked up by name and made auto-deleting.
    Spawn(WeaponTemplate("Stars"), position, scale, 1);
}
