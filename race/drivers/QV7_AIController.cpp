// The computer driver: standing and pace, weapons, waypoint steering, the
// wheel motors and the stuck, drowned and wreck respawns.
#include "race/drivers/QV7_AIController.h"

#include "race/track/CheckpointRecord.h"

#include "engine/QV7_FrameManager.h"
#include "media/QV7_Input.h"
#include "media/QV7_SoundSystem.h"
#include "race/drivers/EngineNote.h"
#include "race/drivers/WheelEffects.h"
#include "race/drivers/WheelWeights.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/physics/RacerEffects.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/track/CourseView.h"
#include "race/track/QV7_WaypointList.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "world/QV7_Landscape.h"

#include <algorithm>
#include <cmath>

// When set, each completed respawn writes an info line to the log; it starts off.
bool QV7_AIController::s_LogRespawns = false;

namespace
{
constexpr float kRenderPerOde = 200.0f;
// Equipment slots are numbered from 1: slots 1 to 4 hold the ammo weapons, read from buggy->ammo
// at slot - 1, and slot 5 is the tesla coil.
constexpr int kTeslaSlot = 5;

// Copies the body's world position from ODE's dReal array into a float vector.
D3DXVECTOR3 BodyPoint(dBodyID body)
{
    const dReal* p = dBodyGetPosition(body);
    return D3DXVECTOR3(float(p[0]), float(p[1]), float(p[2]));
}

// Returns the world direction of the body-local vector (x, 0, 0), with length |x|. This file
// passes 1 for the chassis tail and -1 for its nose.
D3DXVECTOR3 BodyAxis(dBodyID body, float x)
{
    dVector3 axis;
    dBodyVectorToWorld(body, x, 0, 0, axis);
    return D3DXVECTOR3{float(axis[0]), float(axis[1]), float(axis[2])};
}

// GameRand divided by its maximum, giving a fraction from 0 to 1.
float GameRandomUnit()
{
    return float(GameRand()) / float(GAME_RAND_MAX);
}

void PlayAt(SoundSlot slot, const D3DXVECTOR3& at)
{
    // With no sound system the call does nothing.
    if (g_soundSystem)
        g_soundSystem->PlaySoundAt(g_soundSystem->m_Slots[slot], at.x, at.y, at.z);
}

// A buggy that has never been on a stretch (a grid slot beside the path, a
// placement off it) steers by the stretch nearest to it in x and z until it
// reaches one: the stuck rules then run as anywhere else.
WaypointRecord* NearestStretch(const QV7_WaypointList& path, const D3DXVECTOR3& at)
{
    // Each stretch is measured in the xz plane. The buggy is projected onto it, and t is clamped
    // to [0, 1] so the nearest point stays on the stretch. A zero-length stretch measures from its
    // start, and a tie keeps the earlier stretch. Example: a stretch from (0,0) to (10,0) with the
    // buggy at (15,3) gives t = 150/100 = 1.5, clamped to 1, so off = (5,3) and d = 34. The result
    // is null when no waypoint has a next.
    WaypointRecord* nearest = nullptr;
    float best = 0.0f;
    for (WaypointRecord* w : path.m_Waypoints)
    {
        if (!w->next)
            continue;
        const D3DXVECTOR3 a(w->position.x, 0.0f, w->position.z);
        const D3DXVECTOR3 ab = D3DXVECTOR3(w->next->position.x, 0.0f, w->next->position.z) - a;
        const D3DXVECTOR3 ap = D3DXVECTOR3(at.x, 0.0f, at.z) - a;
        const float lengthSq = D3DXVec3LengthSq(&ab);
        const float t = lengthSq > 0.0f ? std::clamp(D3DXVec3Dot(&ab, &ap) / lengthSq, 0.0f, 1.0f) : 0.0f;
        const D3DXVECTOR3 off = ap - t * ab;
        const float d = D3DXVec3LengthSq(&off);
        if (!nearest || d < best)
            nearest = w, best = d;
    }
    return nearest;
}

bool Held(const ComputerDrivingRace& race, int flag)
{
    // A null release array means no line is held; otherwise the flag's own entry decides.
    return race.releaseFlags && race.releaseFlags[flag];
}

// The wheels' hinge-2 joints: the two driven (rear) and the two steered (front).
template <typename F> void ForWheelJoints(QV7_Buggy& racer, F f)
{
    // Driven joints are passed first with rear = true, then steered joints with false; null joints
    // are skipped.
    for (dJointID joint : racer.drivenJoints)
        if (joint)
            f(joint, true);
    for (dJointID joint : racer.steeredJoints)
        if (joint)
            f(joint, false);
}
} // namespace

QV7_AIController::QV7_AIController()
{
    // A computer driver starts in the far camera with its hand brake on, so it holds still until
    // its first drive frame.
    cameraMode = CAMERA_MODE_FAR;
    handBrakeOn = 1;
}

QV7_AIController::~QV7_AIController()
{
    // A wreck explosion still burning when the driver goes away is ended here, so the kept effect
    // does not outlive it.
    if (RacerEffects* effects = RacerEffects::Of(buggy); wreckEffect && effects)
        effects->EndKept(wreckEffect);
}

float QV7_AIController::Distance3(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

float QV7_AIController::PointSegmentDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& p)
{
    const D3DXVECTOR3 ab = b - a;
    const float lengthSq = D3DXVec3LengthSq(&ab);
    // Returns 0 for a zero-length segment and for a point whose projection falls beyond either
    // end, so callers must read 0 as "not beside the segment". Example: a = (0,0,0), b = (10,0,0).
    // Then p = (5,3,0) gives t = 0.5 and distance 3, while p = (-1,3,0) gives t = -0.1 and returns
    // 0.
    if (!(lengthSq > 0.0f))
        return 0.0f;
    const D3DXVECTOR3 ap = p - a;
    const float t = D3DXVec3Dot(&ab, &ap) / lengthSq;
    if (t < 0.0f || t > 1.0f)
        return 0.0f;
    return Distance3(p, a + t * ab);
}

int QV7_AIController::RelativePosition(const QV7_Buggy& b, const QV7_Buggy& v)
{
    // A lap's difference saturates at ±2; within one lap the checkpoint difference is clamped to
    // [-2, 2]. Example: b has passed 5 checkpoints and v has passed 2, so the result is 3 clamped
    // to 2.
    if (b.lapCounter != v.lapCounter)
        return b.lapCounter > v.lapCounter ? 2 : -2;
    const int ahead = b.checkpointsPassed - v.checkpointsPassed;
    return std::clamp(ahead, -2, 2);
}

QV7_AIController::Pace QV7_AIController::PaceFor(int difficulty, bool tutorial, int rel, int racePosition)
{
    static const Pace kTable[4][5] = {
        {{30, 1.1f}, {25, 1.0f}, {17, 0.85f}, {15, 0.7f}, {13, 0.6f}},
        {{30, 1.2f}, {25, 1.0f}, {19, 0.9f}, {15, 0.8f}, {15, 0.7f}},
        {{30, 1.2f}, {26, 1.2f}, {21, 0.94f}, {20, 0.91f}, {19, 0.9f}},
        {{25, 1.1f}, {22, 1.0f}, {17, 0.85f}, {14, 0.6f}, {14, 0.5f}},
    };
    // The column is rel + 2, so column 0 means this driver is two or more behind the viewed buggy.
    // Each entry is a drive command and a speed factor. Example: difficulty 2 and rel -1 give
    // column 1, so {26, 1.2}.
    const int column = std::clamp(rel, -2, 2) + 2;
    if (tutorial)
        return kTable[3][column];
    // An unknown difficulty gives a speed factor of -1, which Throttle reads as "keep the current
    // speed factor".
    if (difficulty < 0 || difficulty > 2)
        return {21.0f, -1.0f};
    // A driver far behind the viewed buggy but holding race position 1 gets {32, 1.2} on
    // difficulties 0 and 2; difficulty 1 keeps its table entry.
    if (column == 0 && racePosition == 1 && difficulty != 1)
        return {32.0f, 1.2f};
    return kTable[difficulty][column];
}

int QV7_AIController::ReleaseFlagOf(int racerNumber)
{
    // Flags: 0 the countdown, 1-4 the second to fifth grid lines.
    if (racerNumber <= 2)
        return 0;
    // Racer 3 maps to flag 1, 4 to 2 and 5 to 3; racer 6 and every later racer share flag 4.
    return std::min(racerNumber - 2, 4);
}

ComputerDrivingRace QV7_AIController::SessionRace() const
{
    ComputerDrivingRace race;
    const RaceView* view = QV7_PhysicsGroup::RaceViewOf(buggy);
    // With no race view the race stays default, with no waypoints, so DriveFrame runs only the
    // timers and weapons.
    if (!view)
        return race;
    race.viewed = view->ViewedBuggy();
    race.racers = &buggy->ownerGroup->racers;
    // Only a CourseView supplies waypoints.
    if (const auto* course = dynamic_cast<const CourseView*>(view))
        race.waypoints = course->Waypoints();
    race.releaseFlags = view->ReleaseFlags();
    view->WaterLevel(&race.waterLevel);
    if (g_landscape)
        race.groundHeight = [](float x, float z) { return g_landscape->GetHeight(x, z); };
    race.tutorial = view->TutorialRace() ? 1 : 0;
    if (g_profiles && g_profiles->currentProfile)
        race.difficulty = g_profiles->currentProfile->difficulty;
    return race;
}

void QV7_AIController::Drive()
{
    // dt is the last frame's length in ms, or 0 without a frame manager. When readRace is set it
    // supplies the race in place of the session read.
    const float dt = g_frameManager ? g_frameManager->m_LastFrameMs : 0.0f;
    DriveFrame(dt, readRace ? readRace() : SessionRace());
}

void QV7_AIController::DriveFrame(float dt, const ComputerDrivingRace& race)
{
    if (!buggy || !buggy->ChassisBody())
        return;
    // The standing is computed first, since PaceFor and the wobble in SteeringDemand read it later
    // in the frame.
    relativePosition = race.viewed ? RelativePosition(*buggy, *race.viewed) : 0;
    RunTimers(dt);
    ChooseWeapon();
    AimAndFire(race);
    UseShieldAndJammer(race);
    RacerWeapons& weapons = buggy->Weapons();
    // This runs after AimAndFire and UseShieldAndJammer have set their requests. It clears fire
    // and jammer while release flag 4 is held, and on lap 1 before the first checkpoint.
    if (Held(race, 4) || (buggy->lapCounter == 1 && buggy->checkpointsPassed == 0))
        weapons.fireRequest = weapons.jammerRequest = 0;
    if (!race.waypoints)
        return;
    race.waypoints->DebugDraw();
    // Wreck returns true only on the frame a wreck's time runs out; that frame forces a respawn
    // even when the buggy is not stuck.
    const bool wrecked = Wreck(dt);
    bool forced = wrecked;
    Regenerate(dt);
    MeasureDistance(dt);
    // The line is held by the countdown flag or by the racer's own grid-line flag, taken from its
    // serial.
    const bool lineHeld = Held(race, 0) || Held(race, ReleaseFlagOf(buggy->serial));
    // These are cleared every frame and only Throttle or Brake set them again. A held, free-camera
    // or pathless frame therefore reports a closed throttle.
    driveInput = 0;
    turboBurning = 0;
    // A found stretch replaces the current one. Off every stretch, the last one found is kept;
    // only a buggy that never had one falls back to NearestStretch.
    if (WaypointRecord* found = race.waypoints->FindSegment(buggy->position))
        currentWaypoint = found;
    else if (!currentWaypoint)
        currentWaypoint = NearestStretch(*race.waypoints, buggy->position);
    // Only a path without a single stretch leaves the driver nothing to steer by.
    if (!lineHeld && currentWaypoint)
    {
        // The checkpoint clock runs only while driving. Example: after 4.5 s with 120 units
        // covered in the last measured second, the buggy counts as stuck.
        buggy->sinceCheckpointMs += dt;
        bool stuck = buggy->sinceCheckpointMs > 15000.0f ||
                     (buggy->sinceCheckpointMs > 4000.0f && recentDistance < 150.0f);
        if (buggy->position.y < race.waterLevel)
        {
            // Refilling health keeps a drowning buggy from also wrecking. Setting forced makes
            // Respawn skip waiting for a free spot.
            stuck = forced = true;
            health = healthMax;
        }
        // SteeringDemand and the camera keys run in every camera mode. In the free camera nothing
        // drives and no respawn happens, even for a stuck or drowned buggy.
        const Demand demand = SteeringDemand(dt);
        CameraKeys();
        if (cameraMode != CAMERA_MODE_FREE)
        {
            // The order matters. Throttle sets the command, Brake may switch it to reverse,
            // Orientation adds the slope, and SetWheels writes the motors and then replaces
            // driveCommand with wheel spin. Steer sets the angle that the next frame's SetWheels
            // uses, and Respawn places the buggy last.
            Throttle(dt, demand, race);
            Brake(demand);
            Orientation();
            SetWheels();
            Steer(dt, demand);
            Respawn(dt, stuck, forced, wrecked, race);
        }
    }
    else if (forced)
        Respawn(dt, false, forced, wrecked, race);
    // The brakes hold during a placement hold, a grid wait, a wreck, or when there is no stretch.
    BrakeState(buggy->placementHold || lineHeld || destroyed || !currentWaypoint);
    // Reported only after driveInput, reversing and turboBurning are settled for the frame.
    ReportThrottle(*this, weapons);
    if (RacerEffects* effects = RacerEffects::Of(buggy))
        ShowWheelEffects(*effects);
}

// The splash timers count on by the frame's own time, whatever time the
// driving was handed.
void QV7_AIController::ShowWheelEffects(RacerEffects& effects)
{
    const float dt = g_frameManager ? g_frameManager->m_LastFrameMs : 0.0f;
    DriveSession session;
    if (const RaceView* view = QV7_PhysicsGroup::RaceViewOf(buggy);
        view && view->WaterLevel(&session.waterLevel))
        session.hasWater = 1;
    SplashWheels(*this, dt, session, kComputerWheelEffects, &effects);
    RaiseWheelDust(*this, session, kComputerWheelEffects, &effects);
    effects.ShowBroken(*buggy);
}

void QV7_AIController::RunTimers(float dt)
{
    // The slow and steer-lock timers stop at 0. The tesla-lock and fire-hold timers may go
    // negative, and the weapon-choice timer counts down only while fire hold runs, so weapons
    // rotate only during firing.
    slowTimer = std::max(slowTimer - dt, 0.0f);
    steerLockTimer = std::max(steerLockTimer - dt, 0.0f);
    if (teslaLockTimer > 0.0f)
        teslaLockTimer -= dt;
    if (fireHoldTimer > 0.0f)
    {
        fireHoldTimer -= dt;
        weaponChoiceTimer -= dt;
    }
}

int QV7_AIController::AmmoOf(int slot) const
{
    // The tesla coil needs none: it never runs out.
    if (slot == kTeslaSlot)
        return 1 << 30;
    // Slots outside 1 to 4, or a buggy with no ammo array, read as empty.
    if (slot < 1 || slot > 4 || !buggy->ammo)
        return 0;
    return buggy->ammo[slot - 1];
}

void QV7_AIController::SelectSlot(int slot)
{
    EquipmentSlots& e = buggy->equipment;
    e.selected = slot;
    // slot is 1-based: items[slot - 1] becomes the current weapon.
    e.currentWeapon = e.items[slot - 1];
}

void QV7_AIController::ChooseWeapon()
{
    EquipmentSlots& e = buggy->equipment;
    bool due = false;
    // When energy drops below 30 with the tesla selected, the tesla is locked out for 5 s and a
    // new choice becomes due at once. Otherwise the tesla is taken whenever it is available and
    // unlocked.
    if (energy < 30.0f && e.selected == kTeslaSlot)
    {
        teslaLockTimer = 5000.0f;
        weaponChoiceTimer = 10000.0f;
        due = true;
    }
    else if (teslaLockTimer <= 0.0f && e.available[kTeslaSlot - 1])
        SelectSlot(kTeslaSlot);
    // While an ammo weapon is selected, a change becomes due once the choice timer has run out,
    // and the timer restarts at 10 s.
    if (weaponChoiceTimer <= 0.0f && e.selected >= 1 && e.selected <= 4)
    {
        weaponChoiceTimer = 10000.0f;
        due = true;
    }
    // A due change first falls back to slot 1 when slot 1 holds an item.
    if (due && e.items[0])
        SelectSlot(1);
    if (!due && AmmoOf(e.selected) >= 1)
        return;
    if (due)
    {
        // int(1 + 3u) gives 1 to 3, and gives 4 only when u is exactly 1. Example: u = 0.5 gives
        // int(2.5) = 2. The random slot is taken only if it has at least two rounds.
        const int v = std::clamp(int(1.0f + 3.0f * GameRandomUnit()), 1, 4);
        if (e.available[v - 1] && AmmoOf(v) >= 2)
        {
            SelectSlot(v);
            return;
        }
    }
    // Otherwise the highest slot with more than one round and an item is taken; if none qualifies,
    // the current selection stays.
    for (int slot = 4; slot >= 1; --slot)
        if (AmmoOf(slot) > 1 && e.items[slot - 1])
        {
            SelectSlot(slot);
            return;
        }
}

void QV7_AIController::AimAndFire(const ComputerDrivingRace& race)
{
    RacerWeapons& weapons = buggy->Weapons();
    weapons.fireRequest = 0;
    if (race.racers)
    {
        // The aim line runs 10000 render units ahead along the nose.
        const D3DXVECTOR3 ahead = buggy->position + 10000.0f * BodyAxis(buggy->ChassisBody(), -1.0f);
        for (const QV7_Buggy* other : *race.racers)
        {
            if (other == buggy)
                continue;
            const float d = PointSegmentDistance(buggy->position, ahead, other->position);
            // d = 0 also means beside neither end, so only racers alongside the line within 650
            // units trigger fire. Each trigger restarts a 2 s hold.
            if (d > 0.0f && d < 650.0f)
            {
                weapons.fireRequest = 1;
                fireHoldTimer = 2000.0f;
            }
        }
    }
    if (fireHoldTimer > 0.0f)
        weapons.fireRequest = 1;
}

void QV7_AIController::UseShieldAndJammer(const ComputerDrivingRace& race)
{
    RacerWeapons& weapons = buggy->Weapons();
    const EquipmentSlots& e = buggy->equipment;
    // The shield goes up within 1 s of a hit when energy is above 20. It drops after 4 s without a
    // hit or when energy is below 10; between these it keeps its state.
    if (weapons.timeSinceHit < 1000.0f && energy > 20.0f && e.available[EquipmentSlots::kShieldSlot - 1])
        weapons.shieldRequest = 1;
    else if (weapons.timeSinceHit > 4000.0f || energy < 10.0f)
        weapons.shieldRequest = 0;
    if (!e.available[EquipmentSlots::kJammerSlot - 1] || !race.racers)
        return;
    static const float kReach[3] = {3000.0f, 5000.0f, 8000.0f};
    const int level = e.levels[EquipmentSlots::kJammerSlot - 1];
    if (level < 0 || level > 2)
        return;
    for (const QV7_Buggy* other : *race.racers)
    {
        if (other == buggy || !other->Weapons().shieldRequest)
            continue;
        const D3DXVECTOR3 d = other->position - buggy->position;
        // The squared distance is compared with 700.666 × reach. For level 0 that is about 2.1
        // million, so roughly 1450 units. The jammer needs a shielded target, energy above 30 and
        // no jammer wave running.
        if (D3DXVec3LengthSq(&d) < 700.666f * kReach[level] && energy > 30.0f && weapons.jammerWave == 0.0f)
            weapons.jammerRequest = 1;
    }
}

bool QV7_AIController::Wreck(float dt)
{
    bool ended = false;
    RacerEffects* effects = RacerEffects::Of(buggy);
    const D3DXVECTOR3 below(0.0f, -50.0f, 0.0f);
    if (destroyed)
    {
        // Wreck time is added before the start check below, so a new wreck starts counting on the
        // following frame.
        destroyedTime += dt;
        // The explosion follows the wreck as the player's does.
        if (wreckEffect && (!effects || !effects->MoveKept(wreckEffect, buggy->position + below)))
            wreckEffect = nullptr;
        // When the wreck time runs out, health and energy are refilled and a respawn is requested;
        // returning true makes DriveFrame force it.
        if (destroyedTime > kWreckMs)
        {
            if (wreckEffect && effects)
                effects->EndKept(wreckEffect);
            wreckEffect = nullptr;
            health = healthMax;
            energy = energyMax;
            destroyed = 0;
            destroyedTime = 0.0f;
            respawnRequested = 1;
            buggy->wrecked = 0;
            ended = true;
        }
    }
    // A wreck starts the frame health reaches 0. It places the explosion 50 units below the buggy,
    // plays the sound, kicks the chassis upward with 10000 and marks the buggy wrecked.
    if (health <= 0.0f && !destroyed)
    {
        health = 0.0f;
        destroyedNotice = 1;
        destroyed = 1;
        if (effects)
            wreckEffect = effects->Create("Explode", buggy->position + below, 1.0f, true);
        PlayAt(SOUND_EXPLOSION, buggy->position);
        dBodyAddForce(buggy->ChassisBody(), 0, 10000, 0);
        buggy->wrecked = 1;
    }
    return ended;
}

void QV7_AIController::Regenerate(float dt)
{
    // Regeneration rates are per ms, scaled by 1e-4 for health and 5e-4 for energy. Example:
    // healthRegen 10 over 16 ms adds 0.016. Both are capped at their max, and energy is also
    // floored at 0.
    health = std::min(health + healthRegen * dt * 0.0001f, healthMax);
    energy = std::min(energy + energyRegen * dt * 0.0005f, energyMax);
    energy = std::max(energy, 0.0f);
}

void QV7_AIController::MeasureDistance(float dt)
{
    distanceClock += dt;
    distanceSum += Distance3(buggy->previousPosition, buggy->position);
    // Example: a window closing at 1016 ms with 1270 units covered gives 1250.
    if (distanceClock >= 1000.0f)
    {
        // The window's distance scaled to exactly 1000 ms, whatever the
        // frame that closed it added beyond.
        recentDistance = distanceSum * 1000.0f / distanceClock;
        distanceSum = 0.0f;
        distanceClock = 0.0f;
    }
}

namespace
{
const WaypointRecord* Ahead(const WaypointRecord* w, int links)
{
    // Stops at the path's end, so near the end several lookaheads return the same last waypoint.
    for (int i = 0; i < links && w->next; ++i)
        w = w->next;
    return w;
}

// Which way the waypoint lies: the vertical of the tail axis crossed with the
// direction from the waypoint to the buggy; > 0 to the right.
float SideOf(const D3DXVECTOR3& tail, const WaypointRecord& w, const D3DXVECTOR3& at)
{
    D3DXVECTOR3 d = at - w.position;
    if (D3DXVec3LengthSq(&d) > 0.0f)
        D3DXVec3Normalize(&d, &d);
    // With tail normalised by the caller and d normalised here, the result lies in [-1, 1]. It is
    // 0 when the buggy sits on the waypoint.
    return tail.z * d.x - tail.x * d.z;
}

// Outside the stretch from a to its next: beyond the line of the first gate
// points or of the second ones.
bool OffTrack(const WaypointRecord& a, const D3DXVECTOR3& p)
{
    // a.next must exist. A product of exactly 0, with p on either line, counts as on track.
    const WaypointRecord& b = *a.next;
    const float first = Cross2D(p, b.gate1, a.gate1);
    const float second = Cross2D(p, b.gate2, a.gate2);
    return first * second > 0.0f;
}
} // namespace

float QV7_AIController::DrawWobble(float dt)
{
    wobbleClock += dt;
    if (wobbleClock >= 1000.0f)
    {
        // A new wobble in [-0.1, 0.1] is drawn once per accumulated second and held in between.
        wobble = 0.1f - 0.2f * GameRandomUnit();
        wobbleClock = 0.0f;
    }
    return wobble;
}

QV7_AIController::Demand QV7_AIController::SteeringDemand(float dt)
{
    Demand demand;
    const WaypointRecord& a = *currentWaypoint;
    const D3DXVECTOR3 at = buggy->position;
    D3DXVECTOR3 tail = BodyAxis(buggy->ChassisBody(), 1.0f);
    D3DXVec3Normalize(&tail, &tail);
    const float s2 = SideOf(tail, *Ahead(&a, 2), at);
    const float s3 = SideOf(tail, *Ahead(&a, 3), at);
    const float s4 = SideOf(tail, *Ahead(&a, 4), at);
    const WaypointRecord* next = Ahead(&a, 1);
    const WaypointRecord* after = Ahead(&a, 2);
    // The speed limit comes from the next waypoint only.
    if (next->speedFlag)
    {
        demand.speedLimited = true;
        demand.speedLimit = next->speedValue;
    }
    // Downhill means two drops in a row, each over 1 unit: current to next, and next to after.
    const bool downhill =
        a.position.y > next->position.y + 1.0f && next->position.y > after->position.y + 1.0f;
    // driveCommand here is last frame's wheel spin. Example: s3 = 0.25 at a spin of 22 brakes, but
    // the same s3 at a spin of 21 does not.
    demand.brake = (downhill && driveCommand > 30.0f) || (s4 > 0.2f && driveCommand > 25.0f) ||
                   (s3 > 0.2f && driveCommand > 21.5f);
    // Example: s2 = 0.1, s3 = 0.2 and s4 = 0.5 give 0.03 + 0.1 + 0.1 = 0.23. Slow buggies weight
    // the nearer waypoints, and buggies off the stretch lean on waypoint 2.
    demand.w = 0.3f * s2 + 0.5f * s3 + 0.2f * s4;
    if (driveCommand < 10.0f)
        demand.w = 0.7f * s2 + 0.3f * s3;
    if (a.next && OffTrack(a, at))
        demand.w = 0.6f * s2 + 0.3f * s3 + 0.1f * s4;
    // Only a buggy in race position 0 or 1 that is not behind the viewed buggy wobbles.
    if (buggy->racePosition < 2 && relativePosition >= 0)
        demand.w += DrawWobble(dt);
    const float size = std::fabs(demand.w);
    // Example: a demand of 0.45 cuts the throttle at 900 units per second but not at 600; a demand
    // of 0.55 cuts it at 600.
    demand.cutThrottle = (size > 0.4f && recentDistance > 800.0f) || (size > 0.5f && recentDistance > 500.0f);
    return demand;
}

void QV7_AIController::CameraKeys()
{
    // F2, F3 and F4 pick the camera of a computer driver being watched.
    if (!g_input)
        return;
    // These checks run in order, so when several keys are down the near camera wins over close,
    // and close over far.
    if (g_input->IsKeyDown(60))
        cameraMode = CAMERA_MODE_FAR;
    if (g_input->IsKeyDown(61))
        cameraMode = CAMERA_MODE_CLOSE;
    if (g_input->IsKeyDown(62))
        cameraMode = CAMERA_MODE_NEAR;
}

bool QV7_AIController::Airborne() const
{
    return buggy->airborne != 0;
}

void QV7_AIController::Throttle(float dt, const Demand& demand, const ComputerDrivingRace& race)
{
    // The wheel spin measured last frame has steered; the command starts anew.
    driveCommand = 0.0f;
    reversing = 0;
    if (respawnLock)
    {
        respawnLockTime += dt;
        // The respawn lock counts up only here, so it expires only on frames that reach Throttle.
        if (respawnLockTime > kRespawnLockMs)
            respawnLock = 0;
    }
    // groundSpeed is last frame's |vx| + |vz|. Example: a limit of 100 stops driving above 5.5,
    // and Brake then takes over.
    if (demand.speedLimited && groundSpeed > 0.055f * demand.speedLimit)
        return;
    if (demand.brake || demand.cutThrottle || respawnLock || Airborne())
        return;
    // Driving clears the placement hold, releasing a freshly placed buggy.
    buggy->placementHold = 0;
    driveInput = 1;
    const Pace pace = PaceFor(race.difficulty, race.tutorial != 0, relativePosition, buggy->racePosition);
    driveCommand = pace.driveCommand;
    if (pace.speedFactor >= 0.0f)
        speedFactor = pace.speedFactor;
    // Turbo fires when the buggy covered under 300 units in the last second; it overrides the pace
    // command and drains by dt.
    if (recentDistance < 300.0f && turbo > 0.0f)
    {
        driveCommand = 52.5f;
        turboBurning = 1;
        turbo = std::max(turbo - dt, 0.0f);
    }
    // The turbo sound plays only on the frame turbo starts; the latch then keeps it from
    // repeating.
    if (turboBurning && !turboSoundLatch)
        PlayAt(SOUND_TURBO, buggy->position);
    turboSoundLatch = turboBurning;
}

void QV7_AIController::Brake(const Demand& demand)
{
    // This repeats Throttle's speed test, so in a speed-limited frame exactly one of the two
    // drives.
    const bool slowDown = demand.brake || (demand.speedLimited && groundSpeed > 0.055f * demand.speedLimit);
    if (!slowDown || respawnLock || Airborne())
        return;
    reversing = 1;
    driveCommand = -50.0f;
    buggy->placementHold = 0;
    driveInput = 1;
}

void QV7_AIController::Orientation()
{
    dBodyID chassis = buggy->ChassisBody();
    float rear = 0.0f, front = 0.0f;
    for (int i = 0; i < 2; ++i)
    {
        // A missing wheel counts as height 0 in its pair's average.
        rear += buggy->rearWheelBodies[i] ? BodyPoint(buggy->rearWheelBodies[i]).y * 0.5f : 0.0f;
        front += buggy->frontWheelBodies[i] ? BodyPoint(buggy->frontWheelBodies[i]).y * 0.5f : 0.0f;
    }
    float pitch = rear - front;
    // A dead band of 0.04. Example: rear 1.10 and front 1.00 give 0.10 - 0.04 = 0.06, so slopeTerm
    // is 0.3.
    pitch = pitch > 0.04f ? pitch - 0.04f : (pitch < -0.04f ? pitch + 0.04f : 0.0f);
    slopeTerm = 5.0f * pitch;
    const dReal* v = dBodyGetLinearVel(chassis);
    chassisVelocity = D3DXVECTOR3(float(v[0]), float(v[1]), float(v[2]));
    forwardAxis = BodyAxis(chassis, -1.0f);
    // Only the pace value 30 with a negative slope is raised, by 50 × |slope|, up to 70. Example:
    // slope -0.2 gives 40, and adding the slope then gives 39.8.
    if (driveCommand == 30.0f && slopeTerm < 0.0f)
        driveCommand = std::min(30.0f - 50.0f * slopeTerm, 70.0f);
    if (!buggy->placementHold)
        driveCommand += slopeTerm;
    if (buggy->placementHold || destroyed)
        driveCommand = 0.0f;
}

void QV7_AIController::SetWheels()
{
    float speed = 0.0f;
    if (driveCommand < 0.0f)
        speed = slowTimer != 0.0f ? 22.5f : 30.0f;
    else
    {
        float k = turboBurning ? 3.3f : 3.0f;
        if (slowTimer != 0.0f)
            k = turboBurning ? 2.8f : 2.5f;
        speed = -enginePower * speedFactor * k;
    }
    // Steering raises the force. Example: a steer of 0.3 multiplies the command by 1.6.
    driveCommand *= 2.0f * std::fabs(steerAngle) + 1.0f;
    const float command = std::fabs(driveCommand);
    const bool reverse = driveCommand < 0.0f;
    ForWheelJoints(*buggy,
                   [&](dJointID joint, bool rear)
                   {
                       dJointSetHinge2Param(joint, dParamVel2, speed);
                       // Forward, each wheel gets 0.2 of the command. Reversing gives the rear
                       // wheels 0.1 and the front wheels 0.04.
                       const float share = reverse ? (rear ? 0.1f : 0.04f) : 0.2f;
                       dJointSetHinge2Param(joint, dParamFMax2, command * share);
                   });
    if (dBodyID wheel = buggy->rearWheelBodies[1])
    {
        const dReal* spin = dBodyGetAngularVel(wheel);
        // driveCommand becomes the spin of rear wheel 1 (the sum of its absolute angular velocity
        // components). SteeringDemand's brake thresholds read it next frame.
        driveCommand = float(std::fabs(spin[0]) + std::fabs(spin[1]) + std::fabs(spin[2]));
    }
    const dReal* v = dBodyGetLinearVel(buggy->ChassisBody());
    groundSpeed = float(std::fabs(v[0]) + std::fabs(v[2]));
}

void QV7_AIController::Steer(float dt, const Demand& demand)
{
    if (!Airborne())
    {
        // A positive demand (waypoint to the right) lowers the angle, and within ±0.03 it is left
        // alone. The extra 0.0012 per ms applies only until the angle has passed one frame's step
        // in the turn's direction, so turns start faster from centre.
        if (demand.w > 0.03f)
        {
            steerAngle -= 0.00045f * dt;
            if (steerAngle > -0.0012f * dt)
                steerAngle -= 0.0012f * dt;
        }
        else if (demand.w < -0.03f)
        {
            steerAngle += 0.00045f * dt;
            if (steerAngle < 0.0012f * dt)
                steerAngle += 0.0012f * dt;
        }
    }
    if (steerAngle > 0.3f)
        steerAngle = 0.32f;
    else if (steerAngle < -0.3f)
        steerAngle = -0.32f;
    // The angle is bounded by 1.57 × |demand|. Example: a demand of 0.1 caps it at 0.157, and a
    // demand of 0 forces it straight; this applies in the air too.
    const float limit = 1.57f * std::fabs(demand.w);
    steerAngle = std::clamp(steerAngle, -limit, limit);
    if (steerLockTimer > 0.0f)
        steerAngle = 0.0f;
}

void QV7_AIController::Respawn(float dt, bool stuck, bool forced, bool wrecked,
                               const ComputerDrivingRace& race)
{
    // Being stuck latches the request until a respawn completes or finds no checkpoint.
    if (stuck)
        respawnRequested = 1;
    if (!respawnRequested && !forced)
    {
        respawnWaitMs = 0.0f;
        return;
    }
    D3DXVECTOR3 pose(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 offset(0.0f, 0.0f, 0.0f);
    float yaw = 0.0f;
    RespawnAnswer answer = RESPAWN_NO_CHECKPOINT;
    // With flag 1 held or no pose finder, the answer stays "no checkpoint" and the request is
    // dropped. A still-stuck buggy requests again next frame.
    if (!Held(race, 1) && findRespawnPose)
        answer = FindRespawnSpot(dt, forced, race, &offset) ? findRespawnPose(*buggy, forced, &pose, &yaw)
                                                            : RESPAWN_WAIT;
    if (answer == RESPAWN_NO_CHECKPOINT)
    {
        respawnRequested = 0;
        respawnWaitMs = 0.0f;
        return;
    }
    if (answer == RESPAWN_WAIT)
        return;
    if (RacerEffects* effects = RacerEffects::Of(buggy))
    {
        // A wrecked buggy gets no beam effect; its other effects are stopped either way.
        if (!wrecked)
            effects->Create("Beam", buggy->position, 1.0f, false);
        effects->StopOwnerEffects(*buggy);
    }
    respawnRequested = 0;
    respawnWaitMs = 0.0f;
    respawnLockTime = 0.0f;
    respawnLock = 1;
    // The placement is raised 150 units. The respawn lock then blocks driving for kRespawnLockMs
    // while the buggy settles.
    buggy->PlaceWithOffset(pose, offset + D3DXVECTOR3(0.0f, 150.0f, 0.0f), yaw);
    ++respawnCount;
    if (s_LogRespawns)
        QV7_Logger::Log(g_logger, "INFO: A.I.: Player Buggy Respawn");
    buggy->ResetCamera();
}

RespawnAnswer QV7_AIController::CheckpointRespawnPose(QV7_Buggy& racer, bool forced, D3DXVECTOR3* position,
                                                      float* yaw)
{
    constexpr float kRespawnWaitMs = 1600.0f;
    CheckpointRecord* checkpoint = racer.currentCheckpoint;
    if (!checkpoint || checkpoint->markers.empty())
        return RESPAWN_NO_CHECKPOINT;
    // A non-forced request waits until 1600 ms have passed since the checkpoint. Resetting
    // sincePassed below makes the next non-forced respawn wait again.
    if (!forced && checkpoint->sincePassed <= kRespawnWaitMs)
        return RESPAWN_WAIT;
    const CheckpointMarker& marker = checkpoint->markers[0];
    *position = D3DXVECTOR3(marker.x, marker.y, marker.z);
    *yaw = marker.yaw;
    checkpoint->sincePassed = 0.0f;
    return RESPAWN_READY;
}

// A racer respawned at a checkpoint has barely begun to move when the
// checkpoint's 1600 ms have passed; put down on top of it, both stall and
// respawn onto each other in turn for the rest of the race. So a racer goes
// down where nobody stands: the respawn point, or a spot on the road ahead
// of it or behind it. But a player parked on the point, or racers crowding
// every spot, must not hold a computer buggy off the track for good: with
// every spot taken the request waits a little and then goes ahead at the
// point, and a drowned or wrecked buggy never waits (under water it would
// sit with its health refilled every frame).
bool QV7_AIController::FindRespawnSpot(float dt, bool forced, const ComputerDrivingRace& race,
                                       D3DXVECTOR3* offset)
{
    *offset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const CheckpointRecord* checkpoint = buggy->currentCheckpoint;
    // With no checkpoint, no marker or no racer list, the respawn goes ahead at the point with
    // zero offset.
    if (!checkpoint || checkpoint->markers.empty() || !race.racers)
        return true;
    const CheckpointMarker& marker = checkpoint->markers[0];
    const D3DXVECTOR3 point(marker.x, marker.y, marker.z);
    // Along the buggy's own axis: its nose points to -x.
    for (const float along : {0.0f, -kRespawnStep, kRespawnStep})
    {
        // Spots are tried in order: the point itself, one step ahead, then one step behind.
        const D3DXVECTOR3 shift(along, 0.0f, 0.0f);
        const D3DXVECTOR3 spot = QV7_Buggy::PlacedPoint(point, shift, marker.yaw);
        float rise = 0.0f;
        // Spots off the point that lie over water are skipped. A spot whose ground is higher than
        // the point is lifted to that ground.
        if (along != 0.0f && race.groundHeight)
        {
            const float ground = race.groundHeight(spot.x, spot.z);
            if (ground < race.waterLevel)
                continue;
            rise = std::max(ground - point.y, 0.0f);
        }
        if (!SpotTaken(race, spot))
        {
            *offset = shift + D3DXVECTOR3(0.0f, rise, 0.0f);
            return true;
        }
    }
    // With every spot taken, the offset stays zero. A forced respawn goes to the point at once;
    // any other goes there after kRespawnWaitLimitMs of waiting.
    respawnWaitMs += dt;
    return forced || respawnWaitMs > kRespawnWaitLimitMs;
}

bool QV7_AIController::SpotTaken(const ComputerDrivingRace& race, const D3DXVECTOR3& spot) const
{
    // Only the xz distance is checked, so height is ignored. Any other racer within the clearance
    // takes the spot.
    for (const QV7_Buggy* other : *race.racers)
        if (other != buggy &&
            std::hypot(other->position.x - spot.x, other->position.z - spot.z) < kRespawnClearance)
            return true;
    return false;
}

void QV7_AIController::BrakeState(bool held)
{
    // The brake sets each wheel motor to zero velocity with force 10; the free camera never
    // brakes.
    if (held && cameraMode != CAMERA_MODE_FREE)
    {
        ForWheelJoints(*buggy,
                       [](dJointID joint, bool)
                       {
                           dJointSetHinge2Param(joint, dParamVel2, 0);
                           dJointSetHinge2Param(joint, dParamFMax2, 10);
                       });
        handBrakeOn = 1;
    }
    else
        handBrakeOn = 0;
    // Steering stops and weight transfer run every frame, braked or not.
    SteeringStops();
    WeightTransfer();
}

void QV7_AIController::SteeringStops()
{
    for (dJointID joint : buggy->steeredJoints)
    {
        if (!joint)
            continue;
        // With zero steering motor force and stops 0.0002 apart, the front wheels are pinned at
        // steerAngle.
        dJointSetHinge2Param(joint, dParamFMax, 0);
        dJointSetHinge2Param(joint, dParamLoStop, steerAngle - 0.0001f);
        dJointSetHinge2Param(joint, dParamHiStop, steerAngle + 0.0001f);
        dJointSetHinge2Param(joint, dParamLoStop, steerAngle - 0.0001f);
    }
}

void QV7_AIController::WeightTransfer()
{
    // Weight transfer is handed whole to the shared wheel-weights code.
    wheelweights::TransferWeight(*buggy);
}
