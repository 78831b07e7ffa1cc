/*
 * Builds a StandInView of the player's buggy and its surroundings from the race, reading it
 * without writing to it. Look finds the player's racer and its controller and returns a view
 * holding only timeMs when either is missing. Otherwise it fills the view in a fixed order: the
 * buggy's motion, bars and next gate, then its weapons, then the other racers and their shots,
 * then the tutorial's lesson and targets. OnScreen is the chase-camera test that LookAround
 * applies to shots and raised shields only when asked to look as a person.
 */
#include "tools/standin/StandInEyes.h"

#include "race/combat/QV7_BuggyWeapons.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "race/track/CheckpointRecord.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "tools/standin/StandInHeading.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <cmath>

namespace
{
// Chassis velocities are in physics units per physics second; a physics
// step of kOdeStep seconds runs every kStepMs of the race's clock.
constexpr float kRenderUnitsPerSecond =
    200.0f * float(QV7_PhysicsGroup::kOdeStep) * 1000.0f / QV7_PhysicsGroup::kStepMs;
// The chase camera shows what lies within this angle of the nose, and
// what is this close whatever its side.
constexpr float kScreenHalfAngle = 0.8f;
constexpr float kBesideReach = 350.0f;

// World y of the chassis's local up axis: 1 upright, 0 on its side, negative upside down; a buggy
// without a chassis counts as upright.
float Upright(const QV7_Buggy& buggy)
{
    dBodyID chassis = buggy.ChassisBody();
    if (!chassis)
        return 1.0f;
    dVector3 up;
    dBodyVectorToWorld(chassis, 0, 1, 0, up);
    return float(up[1]);
}

// Rivals' velocity comes from the chassis body, in the same render units per second as the
// player's own velocity.
D3DXVECTOR3 Velocity(const QV7_Buggy& racer)
{
    dBodyID chassis = racer.ChassisBody();
    if (!chassis)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const dReal* v = dBodyGetLinearVel(chassis);
    return D3DXVECTOR3(float(v[0]), float(v[1]), float(v[2])) * kRenderUnitsPerSecond;
}

void LookAtBuggy(const QV7_Buggy& buggy, const QV7_PlayerController& driver, StandInView& view)
{
    view.position = buggy.position;
    view.nose = ChassisNose(buggy);
    view.heading = FlatDirection(driver.forwardAxis);
    view.velocity = driver.chassisVelocity * kRenderUnitsPerSecond;
    view.upright = Upright(buggy);
    view.steerAngle = driver.steerAngle;
    view.wrecked = driver.destroyed != 0;
    view.respawnLock = driver.respawnLock != 0;
    view.checkpointsPassed = buggy.checkpointsPassed;
    view.wrongCheckpoint = buggy.wrongCheckpoint != 0;
    // The gate is the first marker of the checkpoint after the current one; with no current
    // checkpoint, no next one or no markers, gateSeen is false and nextGate keeps its default.
    const CheckpointRecord* next = buggy.currentCheckpoint ? buggy.currentCheckpoint->next : nullptr;
    view.gateSeen = next && !next->markers.empty();
    if (view.gateSeen)
        view.nextGate = D3DXVECTOR3(next->markers[0].x, next->markers[0].y, next->markers[0].z);
    view.energy = driver.energy;
    view.energyMax = driver.energyMax;
    view.turbo = driver.turbo;
}

void LookAtWeapons(const QV7_Buggy& buggy, StandInView& view)
{
    const EquipmentSlots& e = buggy.equipment;
    // Slots above 5 count as fitted when merely available; slots 1 to 5 also need an item.
    for (int slot = 1; slot <= EquipmentSlots::kSlots; ++slot)
        view.fitted[slot - 1] = e.available[slot - 1] && (slot > 5 || e.items[slot - 1]);
    // Only the first four slots carry ammunition, read as zero when the buggy has no ammo array.
    for (int slot = 1; slot <= 4; ++slot)
        view.ammo[slot - 1] = buggy.ammo ? buggy.ammo[slot - 1] : 0;
    view.selectedSlot = e.selected;
    const RacerWeapons& weapons = buggy.Weapons();
    view.shieldUp = weapons.shieldRequest != 0;
    view.jammerWaving = weapons.jammerWave != 0.0f;
    view.timeSinceHit = weapons.timeSinceHit;
    view.muzzle = weapons.muzzleA;
    view.fireDirection = weapons.fireDirection;
}

void LookAround(const QV7_MapSystem& race, const QV7_Buggy& buggy, bool onScreenOnly, StandInView& view)
{
    if (!race.physicsGroup)
        return;
    const auto seen = [&](const D3DXVECTOR3& point)
    { return !onScreenOnly || StandInEyes::OnScreen(view.position, view.nose, point); };
    for (const QV7_Buggy* other : race.physicsGroup->racers)
    {
        // Wrecked racers and the player's own buggy are left out; rival positions are kept whether
        // on screen or not.
        if (other == &buggy || other->wrecked)
            continue;
        // A raised shield shows only on the screen, not on the map.
        view.rivals.push_back({other->position, ChassisNose(*other), Velocity(*other),
                               other->Weapons().shieldRequest != 0 && seen(other->position)});
        // A racer whose weapons are not QV7_BuggyWeapons still counts as a rival but shows no
        // shots.
        const auto* weapons = dynamic_cast<const QV7_BuggyWeapons*>(&other->Weapons());
        if (!weapons)
            continue;
        for (const ProjectileRecord* shot : weapons->projectiles)
            if (seen(shot->position))
                view.shots.push_back({shot->position, shot->direction});
    }
}

void LookAtLesson(const QV7_MapSystem& race, StandInView& view)
{
    const QV7_Tutorial* tutorial = race.tutorial.get();
    if (!tutorial)
        return;
    view.lesson = tutorial->session.lesson;
    view.step = tutorial->step;
    for (const StaticObjectInstance* target : tutorial->targets)
        view.boards.push_back({target->position,
                               target->mesh ? int(QV7_Mesh_StaticObjects::SurfaceClass(*target->mesh)) : -1,
                               target->dark != 0});
}
} // namespace

bool StandInEyes::OnScreen(const D3DXVECTOR3& from, const D3DXVECTOR3& nose, const D3DXVECTOR3& point)
{
    // Distances are flat; any point within kBesideReach counts as seen whatever its side.
    const float dx = point.x - from.x, dz = point.z - from.z;
    const float distance = std::hypot(dx, dz);
    if (distance < kBesideReach)
        return true;
    // Seen when within 0.8 rad of the nose: a point 1000 ahead and 500 aside (distance about 1118)
    // needs ahead above about 779, so it shows; 1000 ahead and 1200 aside (distance about 1562)
    // needs about 1089, so it does not. A zero nose sees only the close points.
    const float ahead = nose.x * dx + nose.z * dz;
    return ahead > distance * std::cos(kScreenHalfAngle);
}

StandInView StandInEyes::Look(const QV7_MapSystem& race, float timeMs, bool onScreenOnly)
{
    StandInView view;
    view.timeMs = timeMs;
    const QV7_Buggy* buggy = race.playerRacer;
    const QV7_PlayerController* driver = buggy ? PlayerControllerOf(*buggy) : nullptr;
    if (!buggy || !driver)
        return view;
    view.raceOn = race.releaseFlags[0] == 0;
    // LookAround's screen test reads view.position and view.nose, so the buggy must be looked at
    // first.
    LookAtBuggy(*buggy, *driver, view);
    LookAtWeapons(*buggy, view);
    LookAround(race, *buggy, onScreenOnly, view);
    LookAtLesson(race, view);
    return view;
}
