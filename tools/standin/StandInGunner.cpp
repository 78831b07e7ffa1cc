#include "tools/standin/StandInGunner.h"

#include "race/combat/QV7_BuggyWeapons.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"

#include <algorithm>
#include <cmath>

namespace
{
// A shot is aimed along the nose: a target this far from the shot's line,
// this far ahead at most, is worth the ammunition.
constexpr float kAimReach = 160.0f;
constexpr float kAimRange = 4000.0f;
// The tesla coil empties the energy bar fast: held only while it is well filled.
constexpr float kTeslaEnergy = 30.0f;
constexpr int kTeslaSlot = 5;
// Weapon keys are pressed at most this often (a player looks at the
// counter before pressing again).
constexpr float kSelectEveryMs = 500.0f;
// The shield goes up when a shot flies at the buggy (one that passes this
// near, this far off at most: two or three frames of its flight) or a hit
// came this recently, and down once nothing has come for this long. Open, it
// drains the energy bar fast, so it is raised only then, and only with this
// much energy (or this share of a small bar).
constexpr float kIncomingReach = 450.0f;
constexpr float kIncomingRange = 2500.0f;
constexpr float kShieldUpAfterHitMs = 600.0f;
constexpr float kShieldDownAfterThreatMs = 700.0f;
constexpr float kShieldEnergy = 12.0f;
constexpr float kShieldEnergyShare = 0.4f;
constexpr float kShieldPressEveryMs = 300.0f;
// The jammer needs more than 50 energy; its wave reaches about this far.
constexpr float kJammerEnergy = 55.0f;
constexpr float kJammerReach = 1500.0f;

// Slots in the order a player reaches for them: the one that hits hardest
// for what it costs, while it has something to fire.
constexpr int kPreference[] = {kTeslaSlot, 4, 3, 2, 1};
} // namespace

bool StandInGunner::InLineOfFire(const D3DXVECTOR3& muzzle, const D3DXVECTOR3& direction,
                                 const D3DXVECTOR3& target, float range, float reach)
{
    const D3DXVECTOR3 to = target - muzzle;
    const float ahead = D3DXVec3Dot(&to, &direction);
    if (ahead <= 0.0f || ahead > range)
        return false;
    const D3DXVECTOR3 across = to - ahead * direction;
    return D3DXVec3Length(&across) < reach;
}

int StandInGunner::BestSlot(const QV7_Buggy& buggy, float energy)
{
    const EquipmentSlots& e = buggy.equipment;
    for (int slot : kPreference)
    {
        if (!e.available[slot - 1] || !e.items[slot - 1])
            continue;
        if (slot == kTeslaSlot ? energy > kTeslaEnergy : (buggy.ammo && buggy.ammo[slot - 1] > 0))
            return slot;
    }
    return 0;
}

bool StandInGunner::ShotIncoming(const QV7_Buggy& buggy, const std::vector<const QV7_Buggy*>& rivals)
{
    for (const QV7_Buggy* rival : rivals)
    {
        const auto* weapons = dynamic_cast<const QV7_BuggyWeapons*>(&rival->Weapons());
        if (!weapons)
            continue;
        for (const ProjectileRecord* shot : weapons->projectiles)
            if (InLineOfFire(shot->position, shot->direction, buggy.position, kIncomingRange, kIncomingReach))
                return true;
    }
    return false;
}

bool StandInGunner::WantShield(const QV7_Buggy& buggy, const QV7_PlayerController& driver,
                               bool threatened) const
{
    const RacerWeapons& weapons = buggy.Weapons();
    if (!buggy.equipment.available[EquipmentSlots::kShieldSlot - 1] ||
        m_SinceShieldPress < kShieldPressEveryMs)
        return false;
    const bool up = weapons.shieldRequest != 0;
    if (!up)
        return threatened && driver.energy > std::min(kShieldEnergy, kShieldEnergyShare * driver.energyMax);
    return m_SinceThreatMs > kShieldDownAfterThreatMs;
}

bool StandInGunner::WantJammer(const QV7_Buggy& buggy, const QV7_PlayerController& driver,
                               const std::vector<const QV7_Buggy*>& rivals) const
{
    if (!buggy.equipment.available[EquipmentSlots::kJammerSlot - 1] || driver.energy < kJammerEnergy ||
        buggy.Weapons().jammerWave != 0.0f)
        return false;
    for (const QV7_Buggy* rival : rivals)
    {
        const D3DXVECTOR3 d = rival->position - buggy.position;
        if (rival->Weapons().shieldRequest && D3DXVec3Length(&d) < kJammerReach)
            return true;
    }
    return false;
}

StandInGunnery StandInGunner::Decide(const QV7_Buggy& buggy, const QV7_PlayerController& driver,
                                     const std::vector<D3DXVECTOR3>& targets,
                                     const std::vector<const QV7_Buggy*>& rivals, float frameMs)
{
    StandInGunnery gunnery;
    m_SinceSelect += frameMs;
    m_SinceShieldPress += frameMs;
    const int best = BestSlot(buggy, driver.energy);
    if (best && best != buggy.equipment.selected && m_SinceSelect >= kSelectEveryMs)
    {
        gunnery.selectSlot = best;
        m_SinceSelect = 0.0f;
    }
    const RacerWeapons& weapons = buggy.Weapons();
    D3DXVECTOR3 direction = weapons.fireDirection;
    if (D3DXVec3LengthSq(&direction) > 0.0f)
        D3DXVec3Normalize(&direction, &direction);
    for (const D3DXVECTOR3& target : targets)
        if (InLineOfFire(weapons.muzzleA, direction, target, kAimRange, kAimReach))
            gunnery.shoot = true;
    if (gunnery.shoot)
        ++framesFiring;
    const bool threatened = ShotIncoming(buggy, rivals) || weapons.timeSinceHit < kShieldUpAfterHitMs;
    m_SinceThreatMs = threatened ? 0.0f : m_SinceThreatMs + frameMs;
    if (WantShield(buggy, driver, threatened))
    {
        gunnery.shield = true;
        m_SinceShieldPress = 0.0f;
    }
    gunnery.jammer = WantJammer(buggy, driver, rivals);
    return gunnery;
}
