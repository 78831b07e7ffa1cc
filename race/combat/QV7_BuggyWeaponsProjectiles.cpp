// Projectiles in flight and their hit test: water, ground, racers (the
// shield first), then the static geometry; and what each kind does to what
// it hits.
#include "race/combat/QV7_BuggyWeapons.h"

#include "media/QV7_SoundSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/physics/RaceView.h"
#include "race/physics/StaticSegmentQuery.h"

#include <cmath>

namespace
{
constexpr float kStep = QV7_BuggyWeapons::kStepMs;
// A racer is struck within 100 units, within about 147 while its shield is up.
constexpr float kHitReachSq = 10000.0f;
constexpr float kShieldHitReachSq = 21500.0f;
// Along a shot's path the ground is read at least this often (render units):
// half a landscape cell, so no crest between two readings hides a hit.
constexpr float kGroundSampleSpacing = 32.0f;
// How far along a path something is met, when it is never met.
constexpr float kNever = 2.0f;

void PlayAt(SoundSlot slot, const D3DXVECTOR3& at)
{
    if (g_soundSystem)
        g_soundSystem->PlaySoundAt(g_soundSystem->m_Slots[slot], at.x, at.y, at.z);
}

float ShotYaw(int kind)
{
    return kind == ITEM_CHAIN_GUN || kind == ITEM_TESLA_COIL ? 0.0f : 3.14159265f;
}

float DistanceSq(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3LengthSq(&d);
}

// How far along from -> to (0..1) the path first goes under the water.
float WaterAlong(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float level)
{
    const float above = from.y - level, next = to.y - level;
    if (above < 0.0f)
        return 0.0f;
    return next < 0.0f ? above / (above - next) : kNever;
}

// How far along from -> to the path first comes within reach of centre
// (strictly: a point exactly at the reach is not within it).
float SphereAlong(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXVECTOR3& centre, float reachSq)
{
    const D3DXVECTOR3 f = from - centre, d = to - from;
    const float c = D3DXVec3Dot(&f, &f) - reachSq;
    if (c < 0.0f)
        return 0.0f;
    const float a = D3DXVec3Dot(&d, &d), b = 2.0f * D3DXVec3Dot(&f, &d);
    const float discriminant = b * b - 4.0f * a * c;
    if (!(a > 0.0f) || discriminant <= 0.0f || b >= 0.0f)
        return kNever;
    const float t = (-b - std::sqrt(discriminant)) / (2.0f * a);
    return t <= 1.0f ? t : kNever;
}

// The firer's race shows it; a racer in no race shows nothing.
EffectInstance* Effect(const QV7_Buggy* firer, const WeaponEffectRequest& request)
{
    RacerEffects* effects = RacerEffects::Of(firer);
    return effects ? effects->CreateWeaponEffect(request) : nullptr;
}

// A passing hit by kind: the effect, the damage at levels 0-1 and above,
// the force-feedback slot and the sound.
struct HitRow
{
    const char* effect;
    float damage[2];
    int feedbackSlot;
    SoundSlot sound;
};
const HitRow kHits[5] = {
    {"Fire hit", {2, 4}, 6, SOUND_FLAMEHIT},    {"Ice hit", {10, 15}, 6, SOUND_ICEHIT},
    {"Sparks", {3, 5}, 7, SOUND_CHAINHITB},     {"Cannon hit", {15, 15}, 8, SOUND_CANNONHIT},
    {"Tesla hit", {35, 50}, 9, SOUND_TESLAHIT},
};

// Where the shot struck, in the struck chassis' own axes.
D3DXVECTOR3 ImpactOnChassis(const QV7_Buggy& struck, const D3DXVECTOR3& at)
{
    dBodyID chassis = struck.ChassisBody();
    if (!chassis)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 d = at - struck.position;
    dVector3 local;
    dBodyVectorFromWorld(chassis, d.x, d.y, d.z, local);
    return D3DXVECTOR3{float(local[0]), float(local[1]), float(local[2])};
}
} // namespace

void QV7_BuggyWeapons::Fly(ProjectileRecord& shot)
{
    QV7_DriveController& firer = *owner->Controller();
    const float speed = 50.0f * firer.groundSpeed + (shot.kind == ITEM_CANNON ? 50.0f : 100.0f);
    shot.position += speed * shot.direction;
    const QV7_Collection<QV7_Buggy>* racers = owner->ownerGroup ? &owner->ownerGroup->racers : nullptr;
    const EquipmentSlots& e = owner->equipment;
    if (shot.kind == ITEM_TESLA_COIL && e.levels[e.selected - 1] >= 1 && racers && racers->count >= 2)
    {
        const QV7_Buggy* nearest = nullptr;
        float best = 0.0f;
        for (const QV7_Buggy* other : *racers)
        {
            const float d = DistanceSq(other->position, shot.position);
            if (other != owner && (!nearest || d < best))
                nearest = other, best = d;
        }
        if (nearest && best < 4000.0f * 4000.0f && best > 0.0f)
        {
            D3DXVECTOR3 towards = nearest->position - shot.position;
            D3DXVec3Normalize(&towards, &towards);
            shot.position += 10.0f * towards;
        }
    }
    if (RacerEffects* effects = RacerEffects::Of(owner); shot.effect && effects)
    {
        const float scale = shot.kind <= ITEM_ICE_CANNON ? LerpByDistance(shot.age, 0.01f, 1.0f)
                                                         : (shot.kind == ITEM_CANNON       ? 0.1f
                                                            : shot.kind == ITEM_TESLA_COIL ? 0.8f
                                                                                           : 1.0f);
        effects->MoveWeaponEffect(shot.effect, shot.position,
                                  ShotMatrix(shot.position, shot.direction, ShotYaw(shot.kind), scale));
    }
    shot.lifetime -= kStep;
    shot.age += kStep;
    if (shot.lifetime < 0.0f)
        projectiles.Delete(&shot);
}

QV7_Buggy* QV7_BuggyWeapons::StruckRacer(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float* along) const
{
    QV7_Buggy* struck = nullptr;
    *along = kNever;
    if (!owner->ownerGroup)
        return nullptr;
    for (QV7_Buggy* other : owner->ownerGroup->racers)
    {
        if (other == owner)
            continue;
        const float reachSq = other->Weapons().shieldRequest == 1 ? kShieldHitReachSq : kHitReachSq;
        const float t = SphereAlong(from, to, other->position, reachSq);
        if (t <= *along && t <= 1.0f)
            struck = other, *along = t; // met together: the last in racer order
    }
    return struck;
}

float QV7_BuggyWeapons::GroundAlong(const D3DXVECTOR3& from, const D3DXVECTOR3& to) const
{
    const auto height = [this](const D3DXVECTOR3& p)
    { return p.y - (groundHeight ? groundHeight(p.x, p.z) : LandscapeHeight(p.x, p.z)); };
    const D3DXVECTOR3 d = to - from;
    const int samples = int(std::ceil(std::sqrt(d.x * d.x + d.z * d.z) / kGroundSampleSpacing));
    float above = height(from);
    if (above < 0.0f)
        return 0.0f;
    if (samples == 0)
    {
        // Straight up or down (or nowhere): the ground under it is one height.
        const float end = height(to);
        return end < 0.0f ? above / (above - end) : kNever;
    }
    for (int i = 1; i <= samples; ++i)
    {
        const float next = height(from + (float(i) / float(samples)) * d);
        if (next < 0.0f)
            return (float(i - 1) + above / (above - next)) / float(samples);
        above = next;
    }
    return kNever;
}

// The first thing the path meets, where it meets it. Met at the same point,
// water comes before the ground, the ground before a racer and a racer
// before scenery.
QV7_BuggyWeapons::PathHit QV7_BuggyWeapons::FirstMet(const D3DXVECTOR3& from, const D3DXVECTOR3& to) const
{
    PathHit hit;
    if (const float t = WaterAlong(from, to, waterLevel ? waterLevel() : RaceWaterLevel()); t < hit.along)
        hit.what = PathHit::WATER, hit.along = t;
    if (const float t = GroundAlong(from, to); t < hit.along)
        hit.what = PathHit::GROUND, hit.along = t;
    float racerAlong = kNever;
    if (QV7_Buggy* racer = StruckRacer(from, to, &racerAlong); racer && racerAlong < hit.along)
        hit.what = PathHit::RACER, hit.along = racerAlong, hit.racer = racer;
    if (!(hit.along > 0.0f))
        return hit;
    // Scenery is only searched for as far as the path went before anything else.
    const D3DXVECTOR3 end = hit.along <= 1.0f ? from + hit.along * (to - from) : to;
    const float reach = hit.along <= 1.0f ? hit.along : 1.0f;
    const dReal a[3] = {from.x * 0.005f, from.y * 0.005f, from.z * 0.005f};
    const dReal b[3] = {end.x * 0.005f, end.y * 0.005f, end.z * 0.005f};
    StaticSegmentQuery::Result scenery =
        StaticSegmentQuery::Test(owner->ownerGroup ? owner->ownerGroup->space : nullptr, a, b);
    if (scenery.hit && scenery.along * reach < hit.along)
    {
        hit.what = PathHit::SCENERY, hit.along = scenery.along * reach, hit.racer = nullptr;
        hit.tags = std::move(scenery.data);
    }
    return hit;
}

// The path from where the last test left the shot to where it is now is
// searched as a whole, so a shot never passes through a post or a board
// between two tests.
void QV7_BuggyWeapons::UpdateProjectiles(ProjectileRecord* shot)
{
    const D3DXVECTOR3 from = shot->tested ? shot->lastTested : shot->position;
    const D3DXVECTOR3 to = shot->position;
    const PathHit hit = FirstMet(from, to);
    if (hit.what == PathHit::NOTHING)
    {
        shot->lastTested = to;
        shot->tested = true;
        return;
    }
    shot->position = from + hit.along * (to - from);
    if (hit.what == PathHit::WATER)
        Splash(*shot);
    else if (hit.what == PathHit::GROUND)
        HitGround(*shot);
    else if (hit.what == PathHit::RACER)
        HitRacer(*shot, *hit.racer);
    else
    {
        if (RaceView* race = QV7_PhysicsGroup::RaceViewOf(owner))
            race->ShotStruckScenery(hit.tags);
        HitGround(*shot);
    }
    projectiles.Delete(shot);
}

void QV7_BuggyWeapons::Splash(const ProjectileRecord& shot)
{
    static const float kSplash[5] = {0.5f, 0.5f, 0.2f, 0.7f, 1.0f};
    WeaponEffectRequest splash;
    splash.name = "Water splashes";
    splash.position = shot.position;
    splash.scale = kSplash[shot.kind - 1];
    splash.carriedBy = owner;
    Effect(owner, splash);
    PlayAt(SOUND_WATERSPLASH, shot.position);
}

void QV7_BuggyWeapons::HitGround(const ProjectileRecord& shot)
{
    static const char* const kEffects[5] = {"Fire hit", "Ice hit", "Cannon hit", "Cannon hit", nullptr};
    static const SoundSlot kSounds[4] = {SOUND_FLAMEHIT, SOUND_ICEHIT, SOUND_CHAINHIT, SOUND_CANNONHIT};
    if (shot.kind == ITEM_TESLA_COIL)
        return; // the coil's discharge leaves nothing on the ground
    WeaponEffectRequest impact;
    impact.name = kEffects[shot.kind - 1];
    impact.position = shot.position;
    impact.carriedBy = owner;
    Effect(owner, impact);
    PlayAt(kSounds[shot.kind - 1], shot.position);
}

void QV7_BuggyWeapons::HitRacer(ProjectileRecord& shot, QV7_Buggy& struck)
{
    const EquipmentSlots& e = owner->equipment;
    const int level = e.levels[e.selected - 1];
    QV7_DriveController* target = struck.Controller();
    RacerWeapons& theirs = struck.Weapons();
    theirs.timeSinceHit = 0.0f;
    if (!target)
        return;
    const float v = target->energy, m = target->energyMax;
    // A chain gun above level 1 takes the top level's rule, whatever its number.
    const bool topLevel = level != 0 && level != 1;
    const bool passes =
        theirs.shieldOpen == 0.0f ||
        (shot.kind == ITEM_CHAIN_GUN && ((level == 1 && v <= 0.2f * m) || (topLevel && v <= 0.5f * m)));
    if (!passes)
    {
        WeaponEffectRequest hit;
        hit.name = "Shiel hit";
        hit.position = shot.position;
        hit.scale = 0.0075f * theirs.shieldOpen;
        hit.follow = &struck;
        hit.useOffset = 1;
        hit.offset = D3DXVECTOR3(0.0f, -50.0f, 0.0f);
        hit.secondPass = hit.noZWrite = hit.ageFade = 1;
        hit.useMatrix = 1;
        const D3DXVECTOR3 centre = struck.position - D3DXVECTOR3(0.0f, 50.0f, 0.0f);
        hit.matrix = ShotMatrix(centre, shot.position - centre, 1.5707964f, hit.scale, 0.0f);
        hit.parentIsShield = 1;
        hit.carriedBy = &struck;
        Effect(owner, hit);
        target->energy -= 0.2f;
        PlayAt(SOUND_SHIELDHIT, shot.position);
        return;
    }
    const HitRow& row = kHits[shot.kind - 1];
    WeaponEffectRequest hit;
    hit.name = row.effect;
    hit.position = shot.position;
    hit.follow = &struck;
    hit.carriedBy = &struck;
    if (shot.kind == ITEM_CHAIN_GUN || shot.kind == ITEM_CANNON)
    {
        hit.attachToBody = 1;
        hit.localOffset = ImpactOnChassis(struck, shot.position);
        if (shot.kind == ITEM_CHAIN_GUN)
            hit.scale = 0.3f;
    }
    Effect(owner, hit);
    target->health -= row.damage[level == 0 || level == 1 ? 0 : 1];
    if (shot.kind == ITEM_FLAMER)
        theirs.burnTime += 10.0f;
    else if (shot.kind == ITEM_ICE_CANNON)
        theirs.freezeTime += 10.0f;
    else if (shot.kind == ITEM_TESLA_COIL)
        theirs.shockTime += 10.0f;
    else if (shot.kind == ITEM_CANNON && struck.ChassisBody())
    {
        D3DXVECTOR3 push = shot.direction;
        if (D3DXVec3LengthSq(&push) > 0.0f)
            D3DXVec3Normalize(&push, &push);
        dBodyAddForce(struck.ChassisBody(), 4500.0f * push.x, 4500.0f * push.y, 4500.0f * push.z);
    }
    if (struck.controllerKind == QV7_Buggy::CONTROLLER_PLAYER)
        Rumble(row.feedbackSlot);
    PlayAt(row.sound, shot.position);
}
