#include "tools/standin/StandInGunner.h"

#include "race/physics/EquipmentSlots.h"

#include <algorithm>
#include <cmath>

namespace
{
// A shot is aimed along the nose: a target this far from the shot's line,
// this far ahead at most, is worth the ammunition.
constexpr float kAimReach = 160.0f;
constexpr float kAimRange = 4000.0f;
// A person fires at a racer within this angle of the nose (radians), or
// nearer than that whose body (this wide each side) covers the nose's line,
// this far ahead at most.
constexpr float kConeHalfAngle = 0.07f;
constexpr float kRacerHalfWidth = 90.0f;
constexpr float kConeRange = 3000.0f;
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

bool StandInGunner::InConeAhead(const D3DXVECTOR3& from, const D3DXVECTOR3& nose, const D3DXVECTOR3& point)
{
    const float dx = point.x - from.x, dz = point.z - from.z;
    const float distance = std::hypot(dx, dz);
    const float ahead = nose.x * dx + nose.z * dz;
    const float halfAngle = std::max(kConeHalfAngle, std::atan2(kRacerHalfWidth, distance));
    return distance < kConeRange && ahead > distance * std::cos(halfAngle);
}

int StandInGunner::BestSlot(const StandInView& view)
{
    for (int slot : kPreference)
    {
        if (!view.fitted[slot - 1])
            continue;
        if (slot == kTeslaSlot ? view.energy > kTeslaEnergy : view.ammo[slot - 1] > 0)
            return slot;
    }
    return 0;
}

bool StandInGunner::ShotIncoming(const StandInView& view)
{
    for (const StandInShot& shot : view.shots)
        if (InLineOfFire(shot.position, shot.direction, view.position, kIncomingRange, kIncomingReach))
            return true;
    return false;
}

bool StandInGunner::WantToShoot(const StandInView& view, bool person)
{
    if (person)
    {
        for (const StandInRival& rival : view.rivals)
            if (InConeAhead(view.position, view.heading, rival.position))
                return true;
        return false;
    }
    D3DXVECTOR3 direction = view.fireDirection;
    if (D3DXVec3LengthSq(&direction) > 0.0f)
        D3DXVec3Normalize(&direction, &direction);
    for (const StandInRival& rival : view.rivals)
        if (InLineOfFire(view.muzzle, direction, rival.position, kAimRange, kAimReach))
            return true;
    return false;
}

bool StandInGunner::WantShield(const StandInView& view, bool threatened) const
{
    if (!view.fitted[EquipmentSlots::kShieldSlot - 1] || m_SinceShieldPress < kShieldPressEveryMs)
        return false;
    if (!view.shieldUp)
        return threatened && view.energy > std::min(kShieldEnergy, kShieldEnergyShare * view.energyMax);
    return m_SinceThreatMs > kShieldDownAfterThreatMs;
}

bool StandInGunner::WantJammer(const StandInView& view)
{
    if (!view.fitted[EquipmentSlots::kJammerSlot - 1] || view.energy < kJammerEnergy || view.jammerWaving)
        return false;
    for (const StandInRival& rival : view.rivals)
    {
        const D3DXVECTOR3 d = rival.position - view.position;
        if (rival.shieldUp && D3DXVec3Length(&d) < kJammerReach)
            return true;
    }
    return false;
}

StandInGunnery StandInGunner::Decide(const StandInView& view, bool person, float frameMs)
{
    StandInGunnery gunnery;
    m_SinceSelect += frameMs;
    m_SinceShieldPress += frameMs;
    const int best = BestSlot(view);
    if (best && best != view.selectedSlot && m_SinceSelect >= kSelectEveryMs)
    {
        gunnery.selectSlot = best;
        m_SinceSelect = 0.0f;
    }
    gunnery.shoot = WantToShoot(view, person);
    const bool threatened = ShotIncoming(view) || view.timeSinceHit < kShieldUpAfterHitMs;
    m_SinceThreatMs = threatened ? 0.0f : m_SinceThreatMs + frameMs;
    if (WantShield(view, threatened))
    {
        gunnery.shield = true;
        m_SinceShieldPress = 0.0f;
    }
    gunnery.jammer = WantJammer(view);
    return gunnery;
}
