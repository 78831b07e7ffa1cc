// A projectile's effect goes with it.
#include "race/combat/ProjectileRecord.h"

#include "race/physics/RacerEffects.h"

void ProjectileRecord::RemoveEffect()
{
    if (effect && effects)
        effects->Remove(effect);
    effect = nullptr;
}
