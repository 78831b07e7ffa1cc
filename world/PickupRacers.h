// The racers as the track's pickups see them: where each one is and what a
// taken pickup's reward fills in it. The race hands its racers in each frame
// it tests the pickups (the world knows no buggies, drivers or profiles).
#pragma once

#include "platform/d3dx/D3DXMath.h"

#include <cstdint>

// A level with its ceiling: a driver's turbo, energy or health.
struct PickupReserve
{
    float* level = nullptr;
    float* maximum = nullptr;
};

// What a reward fills in one racer; a null part is one the racer lacks
// (a racer without a driver, without ammunition, without a counter) and is
// left alone.
struct PickupRewardTargets
{
    // The collected-currency counter (the profiles keep one per racer).
    int32_t* currency = nullptr;
    // The rounds of the four weapons: flamer, ice cannon, chain gun, cannon.
    int32_t* ammunition = nullptr;
    PickupReserve turbo;
    PickupReserve energy;
    PickupReserve health;
};

class PickupRacers
{
  public:
    virtual ~PickupRacers() = default;
    // Racers in grid order: the first within reach of a pickup takes it.
    virtual int Count() const = 0;
    virtual D3DXVECTOR3 Position(int racer) const = 0;
    virtual PickupRewardTargets RewardTargets(int racer) = 0;
};
