// A physics group's racers as the track's pickups see them: in grid order,
// each at its position, with its own ammunition, its driver's turbo, energy
// and health (whichever kind drives it) and the collected-currency counter
// of its grid place. The race session makes one each frame it tests the
// pickups and hands it to them.
#pragma once

#include "world/PickupRacers.h"

#include <cstdint>

class QV7_PhysicsGroup;

class GroupPickupRacers : public PickupRacers
{
  public:
    static constexpr int kCounters = 6;

    // currencyCounters: one per grid place (the profiles' counters), or
    // null when the collected currency counts nowhere.
    GroupPickupRacers(QV7_PhysicsGroup& group, int32_t* currencyCounters)
        : group(group), currencyCounters(currencyCounters)
    {
    }

    int Count() const override;
    D3DXVECTOR3 Position(int racer) const override;
    PickupRewardTargets RewardTargets(int racer) override;

  private:
    QV7_PhysicsGroup& group;
    int32_t* currencyCounters;
};
