// A projectile's effect goes with it.
#include "race/ProjectileRecord.h"

#include "race/RacerEffects.h"

void ProjectileRecord::RemoveEffect()
{
    if (effect && effects)
        effects->Remove(effect);
    effect = nullptr;
}
