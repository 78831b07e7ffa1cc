// The weapons' step: sounds, damage over time, shield, jammer, then the
// selected weapon's projectiles and shots; and the frame's shield and jammer
// effects.
#include "race/combat/QV7_BuggyWeapons.h"

#include "media/QV7_Joysticks.h"
#include "media/QV7_SoundSystem.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/physics/RaceView.h"
#include "world/QV7_Landscape.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kStep = QV7_BuggyWeapons::kStepMs;
// The same amount comes off each timer every step. A burnTime of 1.0 therefore lasts about 16
// steps and costs about 1.0 health. Shock drains energy slightly more slowly than its timer runs
// down.
constexpr float kDamagePerStep = 0.0647058f;
constexpr float kShockPerStep = 0.0627058f;
// This is compared against squared distance, so the shield pushes racers within about 207 units.
constexpr float kShieldReachSq = 43000.0f;
// The squared reach is kJammerReach times the wave, so the reachable area grows with the wave.
// After the first step (wave 55.01), reach² is about 38544, roughly 196 units.
constexpr float kJammerReach = 700.666f;

SoundEntry* Slot(SoundSlot slot)
{
    return g_soundSystem ? g_soundSystem->m_Slots[slot] : nullptr;
}

void PlayAt(SoundSlot slot, const D3DXVECTOR3& at)
{
    if (g_soundSystem)
        g_soundSystem->PlaySoundAt(g_soundSystem->m_Slots[slot], at.x, at.y, at.z);
}

float DistanceSq(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3LengthSq(&d);
}

const QV7_Collection<QV7_Buggy>* Racers(const QV7_Buggy& owner)
{
    return owner.ownerGroup ? &owner.ownerGroup->racers : nullptr;
}

// The jammer's reach by level; other levels reach without end.
float JammerLimit(int level)
{
    static const float kLimits[3] = {3000.0f, 5000.0f, 8000.0f};
    // Jammer only ends a wave when the limit is not negative. At level 0 the wave grows 55 per
    // step from 0.01 and passes 3000 after 55 steps.
    return level >= 0 && level <= 2 ? kLimits[level] : -1.0f;
}
} // namespace

float QV7_BuggyWeapons::RaceWaterLevel() const
{
    float level = 0.0f;
    if (const RaceView* race = QV7_PhysicsGroup::RaceViewOf(owner); race && race->WaterLevel(&level))
        return level;
    // With no race or no water, a far-below sentinel is returned, so any height compares above it.
    return -1.0e30f;
}

void QV7_BuggyWeapons::Rumble(int slot)
{
    if (g_joysticks)
        g_joysticks->StartEffect(slot);
}

float QV7_BuggyWeapons::LandscapeHeight(float x, float z)
{
    return g_landscape ? g_landscape->GetHeight(x, z) : -1.0e30f;
}

QV7_BuggyWeapons* QV7_BuggyWeapons::Of(QV7_Buggy& racer)
{
    // Gives null when the racer's weapons are not of this class.
    return dynamic_cast<QV7_BuggyWeapons*>(&racer.Weapons());
}

void QV7_BuggyWeapons::Reset()
{
    projectiles.Clear();
    RacerWeapons::Reset();
}

void QV7_BuggyWeapons::TransformPointsAndNormals(const D3DXVECTOR3& pivot, const D3DXVECTOR3& translation,
                                                 const D3DXMATRIX& coordinates, const D3DXMATRIX& next)
{
    for (ProjectileRecord* shot : projectiles)
    {
        // Points take the full carry and the direction takes only the rotation. lastTested moves
        // with the shot, so the next sweep still starts in the same frame.
        shot->position = CarryPoint(shot->position, pivot, translation, coordinates, next);
        shot->lastTested = CarryPoint(shot->lastTested, pivot, translation, coordinates, next);
        shot->direction = CarryNormal(shot->direction, coordinates, next);
    }
    RacerWeapons::TransformPointsAndNormals(pivot, translation, coordinates, next);
}

void QV7_BuggyWeapons::CreateSounds()
{
    if (!g_soundSystem)
        return;
    // Each instance is created once and retried on every Update while creation keeps returning
    // null.
    if (!chainGunSound)
        chainGunSound = g_soundSystem->CreateInstance(Slot(SOUND_CHAINGUN));
    if (!waterSound)
        waterSound = g_soundSystem->CreateInstance(Slot(SOUND_WATERDRIVE));
    // Only a freshly created engine sound is started, at 25000 Hz.
    if (!engineSound && (engineSound = g_soundSystem->CreateInstance(Slot(SOUND_ENGINE))) != nullptr)
    {
        g_soundSystem->PlayInstance(engineSound);
        g_soundSystem->UpdateInstance(engineSound, owner->position.x, owner->position.y, owner->position.z);
        g_soundSystem->SetInstanceFrequency(engineSound, 25000);
    }
}

int QV7_BuggyWeapons::EngineStep(float groundSpeed)
{
    // The shift happens before slot 9 is written. The average therefore covers the ten previous
    // steps, and this step's speed (times 7) enters on the next call.
    for (int i = 0; i < 9; ++i)
        speedHistory[i] = speedHistory[i + 1];
    float average = 0.0f;
    for (float s : speedHistory)
        average += s;
    average /= 10.0f;
    gearTimer = std::max(gearTimer - kStep, 0.0f);
    // Gears change only while accelerating and once the 1000 ms timer has run out. For example, in
    // gear 1 an average of 25 (above 24) shifts to gear 2. The average must then fall below 16 to
    // shift back. kDown[0] is never reached because of the gear > 0 test.
    if (accelerating && gearTimer == 0.0f)
    {
        static const float kUp[3] = {12.0f, 24.0f, 36.0f};
        static const float kDown[4] = {-1.0f, 6.0f, 16.0f, 27.0f};
        if (gear < 3 && average > kUp[gear])
            ++gear, gearTimer = 1000.0f;
        else if (gear > 0 && average < kDown[gear])
            --gear, gearTimer = 1000.0f;
    }
    else if (!accelerating && average < 2.0f)
        gear = 0;
    // The clamp keeps the frequency between 15000 and 27600 Hz. Average 30 in gear 2 with no load
    // gives pitch 8, which is 20600 Hz.
    const float pitch = std::clamp(average - 11.0f * float(gear) + 0.5f * engineLoad, 0.0f, 18.0f);
    engineFrequency = int(700.0f * pitch + 15000.0f);
    speedHistory[9] = groundSpeed * 7.0f;
    return engineFrequency;
}

void QV7_BuggyWeapons::DamageOverTime()
{
    QV7_DriveController& driver = *owner->Controller();
    if (burnTime != 0.0f)
    {
        driver.health -= kDamagePerStep;
        burnTime = std::max(burnTime - kDamagePerStep, 0.0f);
    }
    if (freezeTime != 0.0f)
    {
        // The slow timer is held at 10 for as long as the freeze lasts.
        driver.slowTimer = 10.0f;
        freezeTime = std::max(freezeTime - kDamagePerStep, 0.0f);
    }
    if (shockTime != 0.0f)
    {
        driver.energy -= kShockPerStep;
        shockTime = std::max(shockTime - kDamagePerStep, 0.0f);
    }
}

void QV7_BuggyWeapons::LowPower()
{
    // Only a player-controlled racer with a player controller gets the notice.
    if (owner->controllerKind == QV7_Buggy::CONTROLLER_PLAYER && PlayerControllerOf(*owner))
        PlayerControllerOf(*owner)->lowPowerNotice = 1;
}

void QV7_BuggyWeapons::Shield()
{
    QV7_DriveController& driver = *owner->Controller();
    if (shieldRequest == 1)
    {
        // The shield drains 0.04 energy per step. Falling below 5 cancels the request, and the
        // re-check below then closes the shield on that same step.
        driver.energy -= 0.04f;
        if (driver.energy < 5.0f)
        {
            shieldRequest = 0;
            LowPower();
        }
        else if (!shieldWasOn && shieldOpenSoundTimer > 500.0f)
        {
            PlayAt(SOUND_SHIELDOPEN, owner->position);
            shieldOpenSoundTimer = 0.0f;
        }
        if (shieldRequest == 1)
            shieldOpen = std::min(shieldOpen + kStep, kShieldFull);
    }
    else
    {
        if (shieldWasOn && shieldCloseSoundTimer > 500.0f)
        {
            PlayAt(SOUND_SHIELDCLOSE, owner->position);
            shieldCloseSoundTimer = 0.0f;
        }
        shieldOpen = std::max(shieldOpen - kStep, 0.0f);
    }
    // Stored last, so the next step can tell on and off transitions apart.
    shieldWasOn = shieldRequest;
}

void QV7_BuggyWeapons::ShieldPush()
{
    const QV7_Collection<QV7_Buggy>* racers = Racers(*owner);
    if (shieldOpen <= 0.0f || !racers)
        return;
    for (QV7_Buggy* other : *racers)
    {
        if (other == owner || DistanceSq(other->position, owner->position) >= kShieldReachSq)
            continue;
        // d points from the other racer to the owner. The owner gets +d and the other gets -d,
        // which pushes the two apart, the other five times harder.
        D3DXVECTOR3 d = owner->position - other->position;
        if (!(D3DXVec3LengthSq(&d) > 0.0f))
            continue; // one on top of the other: no way to push apart
        D3DXVec3Normalize(&d, &d);
        if (dBodyID mine = owner->ChassisBody())
            dBodyAddForce(mine, 40.0f * d.x, 40.0f * d.y, 40.0f * d.z);
        if (dBodyID theirs = other->ChassisBody())
            dBodyAddForce(theirs, -200.0f * d.x, -200.0f * d.y, -200.0f * d.z);
    }
}

void QV7_BuggyWeapons::Jammer()
{
    QV7_DriveController& driver = *owner->Controller();
    if (jammerRequest == 1)
    {
        // A new wave needs no wave running and more than 50 energy, and it costs 40. The request
        // is used up every step either way. The low-power notice comes only when idle, so a
        // request during a running wave is dropped silently.
        if (jammerWave == 0.0f && driver.energy > 50.0f)
        {
            jammerWave = 0.01f;
            driver.energy -= 40.0f;
            PlayAt(SOUND_JAMMER, owner->position);
        }
        else if (jammerWave == 0.0f)
            LowPower();
        jammerRequest = 0;
    }
    const QV7_Collection<QV7_Buggy>* racers = Racers(*owner);
    if (jammerWave == 0.0f)
        return;
    jammerWave += 55.0f;
    static const float kDrain[3] = {20.0f, 40.0f, 80.0f};
    for (int i = 0; racers && i < racers->count; ++i)
    {
        QV7_Buggy* other = racers->items[i];
        RacerWeapons& theirs = other->Weapons();
        QV7_DriveController* struck = other->Controller();
        // A struck racer is locked for 1000 ms, losing kStep per step. It can be struck again only
        // once the lock falls to 10 or less, so one wave hits it once.
        if (other == owner || !struck || theirs.jammerLockout > 10.0f ||
            DistanceSq(other->position, owner->position) >= kJammerReach * jammerWave)
            continue;
        theirs.jammerLockout = 1000.0f;
        // The struck racer's own jammer level picks the drain: 20, 40 or 80. Any other level
        // drains nothing, and energy never goes below 0.
        const int level = other->equipment.levels[EquipmentSlots::kJammerSlot - 1];
        if (level >= 0 && level <= 2)
            struck->energy = std::max(struck->energy - kDrain[level], 0.0f);
    }
    // The wave is ended by the owner's level limit.
    const float limit = JammerLimit(owner->equipment.levels[EquipmentSlots::kJammerSlot - 1]);
    if (limit >= 0.0f && jammerWave > limit)
        jammerWave = 0.0f;
}

void QV7_BuggyWeapons::Update()
{
    QV7_DriveController* driver = owner ? owner->Controller() : nullptr;
    if (!driver)
        return;
    CreateSounds();
    if (engineSound)
    {
        const int hertz = EngineStep(driver->groundSpeed);
        g_soundSystem->UpdateInstance(engineSound, owner->position.x, owner->position.y, owner->position.z);
        g_soundSystem->SetInstanceFrequency(engineSound, hertz);
        if (!g_soundSystem->m_Paused)
            g_soundSystem->PlayInstance(engineSound);
    }
    if (waterTimer > 100.0f && waterSound && g_soundSystem)
        g_soundSystem->StopInstance(waterSound);
    waterTimer += kStep;
    DamageOverTime();
    // Each of the four ammo types keeps the highest count seen. With no ammo array, 0 is used.
    for (int k = 0; k < 4; ++k)
        owner->ammoFullScale[k] = std::max(owner->ammoFullScale[k], owner->ammo ? owner->ammo[k] : 0);
    // The flash shows on every step that begins with time left, the last
    // 11 ms too: a shot's 68 ms make seven steps of flash.
    const bool flashing = chainFlashTime != 0.0f;
    if (flashing)
        chainFlashTime = std::max(chainFlashTime - kStep, 0.0f);
    if (RacerEffects* effects = RacerEffects::Of(owner))
        effects->ShowSlotEffect(*owner, "Chaing", flashing, 1.0f, muzzleA);
    if (jammerLockout != 0.0f)
        jammerLockout = std::max(jammerLockout - kStep, 0.0f);
    shieldOpenSoundTimer += kStep;
    shieldCloseSoundTimer += kStep;
    Shield();
    ShieldPush();
    Jammer();
    const int selected = owner->equipment.selected;
    // Shield and jammer have already run. Cooldown, projectiles and firing run only when a weapon
    // from 1 to 5 is selected.
    if (selected < 1 || selected > 5)
        return;
    cooldown = std::max(cooldown - kStep, 0.0f);
    for (int i = projectiles.count - 1; i >= 0; --i)
        Fly(*projectiles.items[i]);
    const bool chainGunGoing = Fire();
    if (!chainGunGoing && chainGunSound && g_soundSystem)
        g_soundSystem->StopInstance(chainGunSound);
    // Capped at 10000 ms.
    timeSinceHit = std::min(timeSinceHit + kStep, 10000.0f);
    // The index is re-checked on each turn, so a list that shrinks during the walk never yields an
    // index past its end.
    for (int i = projectiles.count - 1; i >= 0; --i)
        if (i < projectiles.count)
            UpdateProjectiles(projectiles.items[i]);
}

void QV7_BuggyWeapons::PlaceEffects()
{
    RacerEffects* effects = RacerEffects::Of(owner);
    if (!effects)
        return;
    D3DXVECTOR3 p = owner->position;
    // Chassis positions are scaled by 200 into render units. Without a chassis, the racer's own
    // position is used.
    if (dBodyID chassis = owner->ChassisBody())
    {
        const dReal* at = dBodyGetPosition(chassis);
        p = D3DXVECTOR3(float(at[0]), float(at[1]), float(at[2])) * 200.0f;
    }
    // The size is 0.008 per ms open, for example 0.8 at 100 ms. While a jammer lock is running, a
    // sine of the lock time makes the shield wobble.
    float scale = 0.008f * shieldOpen;
    if (jammerLockout != 0.0f)
        scale -= 0.5f * std::sin(0.07f * jammerLockout);
    effects->ShowSlotEffect(*owner, "Shield", shieldOpen > 0.0f, scale, p - D3DXVECTOR3(0.0f, 50.0f, 0.0f));
    // The jammer ring grows with the wave. After 10 steps (wave 550.01) its scale is about 4.1.
    effects->ShowSlotEffect(*owner, "Shield jammer", jammerWave != 0.0f, 0.0075f * jammerWave, p);
}
