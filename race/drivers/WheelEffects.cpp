#include "race/drivers/WheelEffects.h"

#include "media/QV7_SoundSystem.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/RacerEffects.h"

#include <algorithm>
#include <cmath>

namespace
{
// The splashes and the dust take a wheel's bottom to lie this far below
// its centre (physics units): the radius of a 120-unit model wheel, 21.6
// render units. A smaller wheel's bottom lies higher than they take it: the
// demo's wheels are 85 model units (0.0765 physics units), 6.3 render units
// less, so the player's wheel splashes once its bottom is 3.7 units under
// the water rather than 10, its dust stops 6.3 units above the water, and
// the dust rises 6.3 units below where the wheel meets the ground.
constexpr float kWheelLift = 0.10800929f;
constexpr float kRenderPerOde = 200.0f;
constexpr float kDustDrop = 21.6f; // kWheelLift in render units
constexpr float kTimerCeilingMs = 5000.0f;

float WheelHeight(dBodyID wheel)
{
    return (float(dBodyGetPosition(wheel)[1]) - kWheelLift) * kRenderPerOde;
}

// Rear 1, rear 2, front 1, front 2: the order of the timers and dust sets.
void Wheels(const QV7_Buggy& buggy, dBodyID wheels[4])
{
    wheels[0] = buggy.rearWheelBodies[0];
    wheels[1] = buggy.rearWheelBodies[1];
    wheels[2] = buggy.frontWheelBodies[0];
    wheels[3] = buggy.frontWheelBodies[1];
}

// The splash is heard once where the wheel broke the water; a splash before
// the last one has died away lets it run on rather than piling up copies.
void PlaySplashSound(QV7_Buggy& buggy, const D3DXVECTOR3& at)
{
    if (!g_soundSystem)
        return;
    if (!buggy.waterSound && g_soundSystem->m_Slots[SOUND_WATERSPLASH])
        buggy.waterSound = g_soundSystem->CreateInstance(g_soundSystem->m_Slots[SOUND_WATERSPLASH]);
    g_soundSystem->PlayInstanceOnceAt(buggy.waterSound, at.x, at.y, at.z);
}

// The weapons' driving-through-water loop keeps playing while a wheel is in
// the water at speed; the weapons' step stops it once the water is left.
void KeepWaterDriveSound(QV7_Buggy& buggy, const D3DXVECTOR3& at)
{
    buggy.Weapons().waterTimer = 0.0f;
    if (g_soundSystem)
        g_soundSystem->UpdateInstance(buggy.Weapons().waterSound, at.x, at.y, at.z);
}
} // namespace

void SplashWheels(QV7_DriveController& driver, float dt, const DriveSession& session,
                  const WheelEffectTuning& tuning, RacerEffects* effects)
{
    if (!driver.buggy)
        return;
    dBodyID wheels[4];
    Wheels(*driver.buggy, wheels);
    if (driver.groundSpeed > 0.2f && session.hasWater)
    {
        const float scale = std::clamp(driver.groundSpeed / tuning.splashSpeedDivisor, 0.2f, 1.0f);
        for (int i = 0; i < 4; ++i)
        {
            if (!wheels[i] || WheelHeight(wheels[i]) >= session.waterLevel - tuning.splashDepth)
                continue;
            const dReal* p = dBodyGetPosition(wheels[i]);
            const D3DXVECTOR3 at(float(p[0]) * kRenderPerOde, session.waterLevel,
                                 float(p[2]) * kRenderPerOde);
            // Every frame in the water counts as contact, not only the frames
            // that throw up a splash, so the loop does not stutter between splashes.
            KeepWaterDriveSound(*driver.buggy, at);
            if (driver.splashTimers[i] <= tuning.splashIntervalMs)
                continue;
            if (effects)
                effects->Create("Water splashes", at, scale, false);
            driver.splashTimers[i] = 0.0f;
            PlaySplashSound(*driver.buggy, at);
        }
    }
    for (float& timer : driver.splashTimers)
        if (timer < kTimerCeilingMs)
            timer += dt;
}

void RaiseWheelDust(const QV7_DriveController& driver, const DriveSession& session,
                    const WheelEffectTuning& tuning, RacerEffects* effects)
{
    if (!effects || !driver.buggy)
        return;
    dBodyID wheels[4];
    Wheels(*driver.buggy, wheels);
    const float g = std::min(driver.groundSpeed / 8.0f, 1.0f);
    float rate = g + std::fabs(driver.steerAngle) * 4.0f * g * 1.5f;
    if (tuning.handBrakeDust && driver.handBrakeOn && driver.groundSpeed > 0.1f)
        rate += 0.5f;
    for (int i = 0; i < 4; ++i)
    {
        if (!wheels[i])
            continue;
        const dReal* p = dBodyGetPosition(wheels[i]);
        WheelDust dust;
        dust.position = D3DXVECTOR3(float(p[0]), float(p[1]), float(p[2])) * kRenderPerOde;
        dust.position.y -= kDustDrop;
        // The ground under the wheel decides how much of it becomes dust.
        const float surface = driver.buggy->wheelSurface[i];
        dust.firstRate = int(tuning.firstDustRate * rate * surface);
        dust.secondRate = int(tuning.secondDustRate * rate * surface);
        const bool drowned = session.hasWater && WheelHeight(wheels[i]) < session.waterLevel;
        const bool off = driver.groundSpeed < 0.1f || drowned;
        dust.firstEmitting = !off && !driver.buggy->airborneFront;
        dust.secondEmitting = !off && !driver.buggy->airborneRear;
        effects->ShowWheelDust(*driver.buggy, i, dust);
    }
}
