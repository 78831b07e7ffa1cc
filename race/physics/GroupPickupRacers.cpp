// The group's racers handed to the pickups.
#include "race/physics/GroupPickupRacers.h"

#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/QV7_PhysicsGroup.h"

// Racer indices run 0 to Count()-1 in the order of the group's racer collection.
int GroupPickupRacers::Count() const
{
    return group.racers.Count();
}

D3DXVECTOR3 GroupPickupRacers::Position(int racer) const
{
    return group.racers[racer]->position;
}

PickupRewardTargets GroupPickupRacers::RewardTargets(int racer)
{
    QV7_Buggy& buggy = *group.racers[racer];
    PickupRewardTargets targets;
    // The counters cover grid places 0-5 (kCounters). A racer past them, or a session with no
    // counter array, leaves the currency target unset.
    if (currencyCounters && racer >= 0 && racer < kCounters)
        targets.currency = &currencyCounters[racer];
    targets.ammunition = buggy.ammo;
    // Controller() returns only a driver of the racer's own kind. A missing or mismatched driver
    // leaves the turbo, energy and health targets unset.
    if (QV7_DriveController* driver = buggy.Controller())
    {
        targets.turbo = {&driver->turbo, &driver->turboMax};
        targets.energy = {&driver->energy, &driver->energyMax};
        targets.health = {&driver->health, &driver->healthMax};
    }
    return targets;
}
