// What the drivers' weight transfer makes of the wheels every frame: each
// wheel body weighs 100 (racer construction made them 250 and 150), in a
// turn as running straight, and the steered joints' axis-1 velocity is 0.
//
// Friction here is a hundred times a wheel's load, so no wheel's grip ever
// runs out and a wheel's weight does not change what it holds: a heavier
// wheel only carries more mass. A heavier outer pair (the weight moved
// outward with the steering angle) would put the buggy's centre of mass
// over its outer wheels, and the throttle's equal push on both sides would
// turn the nose out of every turn, so Left from rest would turn it right
// and a tap would barely turn the buggy. So the weight moves without any
// mass: every wheel weighs the same in a turn.
#pragma once

class QV7_Buggy;

namespace wheelweights
{
constexpr float kWheelMass = 100.0f;

void TransferWeight(QV7_Buggy& racer);
} // namespace wheelweights
