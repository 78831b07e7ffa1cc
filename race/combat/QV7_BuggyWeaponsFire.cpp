// The five weapon kinds: their energy, ammunition, cool-downs and levels,
// the chain gun's spin, and each shot made a projectile with its effect.
#include "race/combat/QV7_BuggyWeapons.h"

#include "media/QV7_SoundSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "shell/QV7_Globals.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.28318531f;
constexpr float kPi = 3.14159265f;
// The spin the chain gun must reach before it fires. Holding fire adds 0.004 per 11 ms step, so it
// takes fifty steps (about 550 ms). Otherwise the spin falls by 0.0012 per step, so a barrel at
// full spin stops after about 167 steps.
constexpr float kSpinMax = 0.2f;

// One weapon kind's fixed data, read as kWeapons[kind - 1] by Shoot and Fire. ammoIndex picks the
// owner->ammo slot a shot draws on, powerCost is the driver energy each shot takes, and cooldown
// and effect have one column per Column(level).
struct WeaponRow
{
    int ammoIndex; // -1: none
    float powerCost;
    float cooldown[3];
    const char* effect[3];
    float effectScale; // < 0: the effect's own
    SoundSlot fireSound;
};

// Rows by item type 1-5; lifetimes are 2000 / 3000 / 4000 for all.
const WeaponRow kWeapons[5] = {
    {0, 0.7f, {400, 300, 200}, {"Flamer", "Flamer", "Flamer high"}, 0.4f, SOUND_FLAMEFIRE},
    {1, 0.7f, {400, 300, 200}, {"Ice cannon", "Ice cannon", "Ice cannon high"}, 0.3f, SOUND_ICEFIRE},
    {2, 0.2f, {100, 90, 80}, {"Chain gun", "Chain gun", "Chain gun"}, -1.0f, SOUND_CHAINGUN},
    {3, 0.4f, {500, 400, 350}, {"cannon", "cannon", "cannon"}, 0.1f, SOUND_CANNON},
    {-1, 4.0f, {700, 700, 700}, {"Tesla Coil", "Tesla Coil", "Tesla Coil"}, 0.8f, SOUND_TESLAFIRE},
};

// Levels 0 and 1 have their own columns; every other level is the top one.
int Column(int level)
{
    // Any level other than 0 or 1 uses column 2, so levels 2, 5 and -1 all read the top column.
    return level == 0 || level == 1 ? level : 2;
}

// The projectile's life in ms. Fly takes 11 from it each step and deletes the shot once it drops
// below zero, so a level-0 shot (2000) lasts 182 steps.
float Lifetime(int level)
{
    static const float kLifetimes[3] = {2000.0f, 3000.0f, 4000.0f};
    return kLifetimes[Column(level)];
}

// The angle handed to ShotMatrix for a kind's effect: 0 for the chain gun and the Tesla coil, pi
// for the other three.
float ShotYaw(int kind)
{
    return kind == ITEM_CHAIN_GUN || kind == ITEM_TESLA_COIL ? 0.0f : kPi;
}

// A one-shot sound at a point. Nothing plays while there is no sound system.
void PlayAt(SoundSlot slot, const D3DXVECTOR3& at)
{
    if (g_soundSystem)
        g_soundSystem->PlaySoundAt(g_soundSystem->m_Slots[slot], at.x, at.y, at.z);
}

// A uniform offset in [-0.001, 0.001]: GameRand() of 0 gives -0.001 and GAME_RAND_MAX gives
// +0.001. Shoot normalises the direction afterwards, so the chain gun's spread stays small.
float Jitter()
{
    return (2.0f * float(GameRand()) / float(GAME_RAND_MAX) - 1.0f) * 0.001f;
}
} // namespace

// Blends from a at 0 to b at 500 and gives b from 500 on. Fly passes the shot's age in ms, so at
// age 250 with a = 0.01 and b = 1 the scale is 0.505.
float QV7_BuggyWeapons::LerpByDistance(float value, float a, float b)
{
    if (value < 500.0f)
        return (500.0f - value) / 500.0f * a + value / 500.0f * b;
    return b;
}

// Adds the projectile, sets its direction to unit length (a zero direction stays zero), then
// spends ammo and energy. It checks neither, so Fire makes those checks before calling it.
ProjectileRecord* QV7_BuggyWeapons::Shoot(int kind, int level, const D3DXVECTOR3& muzzle,
                                          D3DXVECTOR3 direction)
{
    const WeaponRow& row = kWeapons[kind - 1];
    ProjectileRecord* shot = AddProjectile();
    shot->kind = kind;
    shot->position = muzzle;
    if (D3DXVec3LengthSq(&direction) > 0.0f)
        D3DXVec3Normalize(&direction, &direction);
    shot->direction = direction;
    shot->lifetime = Lifetime(level);
    // Without a RacerEffects for the owner, no effect is requested for the shot.
    if (RacerEffects* effects = RacerEffects::Of(owner))
    {
        WeaponEffectRequest request;
        request.name = row.effect[Column(level)];
        request.position = muzzle;
        request.scale = row.effectScale < 0.0f ? 1.0f : row.effectScale;
        request.autoDelete = 0;
        request.useMatrix = 1;
        // The flamer and the ice cannon start at 0.01, the same scale LerpByDistance gives at age
        // 0 when Fly next moves the effect.
        request.matrix = ShotMatrix(muzzle, direction, ShotYaw(kind), kind <= 2 ? 0.01f : request.scale);
        request.meshNoMip = kind == ITEM_CHAIN_GUN;
        request.preTicks = 60;
        // Where the projectile's effect instance is made.
        shot->effect = effects->CreateWeaponEffect(request);
        shot->effects = effects;
    }
    QV7_DriveController& driver = *owner->Controller();
    // The Tesla coil's ammoIndex of -1 means it spends only energy.
    if (row.ammoIndex >= 0 && owner->ammo)
        --owner->ammo[row.ammoIndex];
    driver.energy -= row.powerCost;
    return shot;
}

bool QV7_BuggyWeapons::Fire()
{
    const EquipmentSlots& e = owner->equipment;
    const int kind = e.currentWeapon ? e.currentWeapon->type : 0;
    // The spin also updates while another weapon is selected, as long as the barrel still turns,
    // so switching weapons lets it wind down.
    if (kind == ITEM_CHAIN_GUN || barrelSpin > 0.0f)
    {
        barrelSpin = std::clamp(barrelSpin + (fireRequest == 1 && kind == ITEM_CHAIN_GUN ? 0.004f : -0.0012f),
                                0.0f, kSpinMax);
        // Fifty steps of 0.004 reach the top, whatever the float sum leaves short.
        if (barrelSpin > kSpinMax - 1e-5f)
            barrelSpin = kSpinMax;
        barrelAngle += barrelSpin;
        while (barrelAngle > kTwoPi)
            barrelAngle -= kTwoPi;
    }
    // Wrong kinds and steps without a fire request stop here, after the spin has been updated.
    if (kind < ITEM_FLAMER || kind > ITEM_TESLA_COIL || fireRequest != 1)
        return false;
    const WeaponRow& row = kWeapons[kind - 1];
    const int level = e.levels[e.selected - 1];
    QV7_DriveController& driver = *owner->Controller();
    const bool isPlayer = owner->controllerKind == QV7_Buggy::CONTROLLER_PLAYER && PlayerControllerOf(*owner);
    int32_t* ammo = row.ammoIndex >= 0 && owner->ammo ? &owner->ammo[row.ammoIndex] : nullptr;
    // When the ammo has run out, a player gets the notice, and no cooldown starts.
    if (row.ammoIndex >= 0 && (!ammo || *ammo < 1))
    {
        if (isPlayer)
            PlayerControllerOf(*owner)->noAmmoNotice = 1;
        return false;
    }
    // Returning false while the spin builds up keeps the loop sound from holding on.
    if (kind == ITEM_CHAIN_GUN && barrelSpin < kSpinMax)
        return false;
    if (cooldown != 0.0f)
        return kind == ITEM_CHAIN_GUN; // waiting at full spin: the loop keeps on
    // Energy must be strictly above the cost: a flamer needs more than 0.7.
    if (!(driver.energy > row.powerCost))
    {
        LowPower();
        return false;
    }
    D3DXVECTOR3 muzzle = muzzleA;
    D3DXVECTOR3 direction = fireDirection;
    const bool topCannon = kind == ITEM_CANNON && Column(level) == 2;
    // Below the top level, the cannon toggles first, so successive shots alternate between muzzle
    // B and muzzle A.
    if (kind == ITEM_CANNON && !topCannon)
    {
        alternateMuzzle ^= 1;
        muzzle = alternateMuzzle ? muzzleB : muzzleA;
    }
    if (kind == ITEM_CHAIN_GUN)
        direction += D3DXVECTOR3(Jitter(), Jitter(), Jitter());
    Shoot(kind, level, muzzle, direction);
    // At the top level the cannon fires from both muzzles in one step. The second shot goes only
    // if ammo remains and energy still exceeds the cost after the first shot. ammo cannot be null
    // here, because the cannon's row has an ammo slot and a null one returned earlier.
    if (topCannon)
    {
        if (*ammo > 0 && driver.energy > row.powerCost)
            Shoot(kind, level, muzzleB, direction);
        muzzle = muzzleB;
    }
    // A single cooldown follows the step, even when it fired two shots.
    cooldown = row.cooldown[Column(level)];
    if (isPlayer)
        Rumble(kind == ITEM_CANNON && !topCannon ? 2 : 0);
    if (kind == ITEM_CHAIN_GUN)
    {
        chainFlashTime = 68.0f;
        // The chain gun moves its own lasting sound instance to muzzle A and plays it, in place of
        // a one-shot sound.
        if (chainGunSound && g_soundSystem)
        {
            g_soundSystem->UpdateInstance(chainGunSound, muzzleA.x, muzzleA.y, muzzleA.z);
            g_soundSystem->PlayInstance(chainGunSound);
        }
        return true;
    }
    // The sound plays at the muzzle used: the alternated one for the cannon and muzzle B for the
    // top cannon.
    PlayAt(row.fireSound, muzzle);
    return false;
}
