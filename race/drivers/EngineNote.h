// What a driver tells its buggy's engine note, the player's and the computer
// drivers' alike: the note climbs the gears only while the throttle is open,
// and strains higher the harder the engine works (turbo most of all).
#pragma once

#include "race/physics/QV7_DriveController.h"
#include "race/physics/RacerWeapons.h"

// After the frame's drive input: forward drive counts as the throttle open,
// reversing and braking do not.
inline void ReportThrottle(const QV7_DriveController& driver, RacerWeapons& weapons)
{
    weapons.accelerating = driver.driveInput && !driver.reversing ? 1 : 0;
    weapons.engineLoad = weapons.accelerating ? (driver.turboBurning ? 8.0f : 4.0f) : 0.0f;
}
