// The player's health and energy, wrecks, drowning and the respawn at the
// last checkpoint passed.
#include "race/drivers/QV7_PlayerController.h"

#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/physics/RaceView.h"
#include "race/track/CheckpointRecord.h"
#include "race/track/QV7_Checkpoint.h"

#include "media/QV7_Joysticks.h"
#include "media/QV7_SoundSystem.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"

#include <algorithm>

namespace
{
// The joystick effect slot the player's driving starts.
constexpr int kDrivingEffectSlot = 4;
// An unforced respawn goes ahead once the checkpoint's sincePassed is past this many ms, or when
// the viewed buggy was the last to pass it.
constexpr float kRespawnCheckpointMs = 1600.0f;

// The wreck explosion is created and kept 50 units under the buggy's position.
D3DXVECTOR3 BelowBy50(const D3DXVECTOR3& at)
{
    return D3DXVECTOR3(at.x, at.y - 50.0f, at.z);
}
} // namespace

// The slow and steer-lock timers count down to 0 and never below, and the drive input and turbo
// flag are cleared to 0 on every call.
void QV7_PlayerController::RunTimers(float dt)
{
    slowTimer = std::max(slowTimer - dt, 0.0f);
    steerLockTimer = std::max(steerLockTimer - dt, 0.0f);
    driveInput = 0;
    turboBurning = 0;
}

// The wreck lasts its 800 ms whether or not its effect could be made or
// still exists: the effect only follows the buggy.
void QV7_PlayerController::EndWreck(float dt, FrameFlags& flags)
{
    if (!destroyed)
        return;
    destroyedTime += dt;
    RacerEffects* effects = RacerEffects::Of(buggy);
    // The kept effect is moved each frame. Without effects, or when the move fails, the handle is
    // dropped so that the wreck's end does not try to end it.
    if (wreckEffect && (!effects || !effects->MoveKept(wreckEffect, BelowBy50(buggy->position))))
        wreckEffect = nullptr;
    if (destroyedTime <= kWreckMs)
        return;
    // The wreck's end refills both budgets and asks for a respawn. flags.wrecked makes Respawn
    // skip its Beam, and flags.forced makes this respawn forced.
    health = healthMax;
    energy = energyMax;
    destroyed = 0;
    destroyedTime = 0.0f;
    respawnRequested = 1;
    buggy->wrecked = 0;
    if (wreckEffect && effects)
        effects->EndKept(wreckEffect);
    wreckEffect = nullptr;
    flags.wrecked = flags.forced = true;
}

void QV7_PlayerController::StartWreck()
{
    // This runs once per wreck: only when health is at or below 0 and the buggy is not already
    // destroyed.
    if (health > 0.0f || destroyed)
        return;
    buggy->Weapons().burnTime = buggy->Weapons().freezeTime = buggy->Weapons().shockTime = 0.0f;
    // Negative health left by the hit is clamped to 0.
    health = 0.0f;
    destroyedNotice = 1;
    destroyed = 1;
    if (RacerEffects* effects = RacerEffects::Of(buggy))
        wreckEffect = effects->Create("Explode", BelowBy50(buggy->position), 1.0f, true);
    if (g_soundSystem)
        g_soundSystem->PlaySoundAt(g_soundSystem->m_Slots[SOUND_EXPLOSION], buggy->position.x,
                                   buggy->position.y, buggy->position.z);
    if (g_joysticks)
        g_joysticks->StartEffect(kDrivingEffectSlot);
    if (dBodyID chassis = buggy->ChassisBody())
        dBodyAddForce(chassis, 0, 10000, 0);
    buggy->wrecked = 1;
}

void QV7_PlayerController::RunBudgets(float dt)
{
    // Regeneration is per ms and only caps the top: with healthRegen 10 and dt 16, health gains
    // 0.016. A negative energy is floored here and raises lowPowerNotice.
    health = std::min(health + healthRegen * dt * 0.0001f, healthMax);
    energy = std::min(energy + energyRegen * dt * 0.0005f, energyMax);
    if (energy < 0.0f)
    {
        energy = 0.0f;
        lowPowerNotice = 1;
    }
    if (buggy->wrongCheckpoint == 1)
        wrongCheckpointNotice = 1;
    // All notices share one noticeTime and are cleared together once kNoticeMs is passed. A notice
    // raised meanwhile does not restart the clock.
    if (!(wrongCheckpointNotice || drownedNotice || destroyedNotice || lowPowerNotice || noAmmoNotice))
        return;
    noticeTime += dt;
    if (noticeTime <= kNoticeMs)
        return;
    wrongCheckpointNotice = drownedNotice = destroyedNotice = lowPowerNotice = noAmmoNotice = 0;
    // The buggy's flag is reset too, otherwise the wrongCheckpoint test above would raise the
    // notice again on the next frame.
    buggy->wrongCheckpoint = 0;
    noticeTime = 0.0f;
}

void QV7_PlayerController::Drown(const DriveSession& session, FrameFlags& flags)
{
    // Drowning only happens on a map with water, after the countdown, with the buggy below the
    // water level. It sets no request, so the respawn depends on flags.forced reaching Respawn.
    if (!session.hasWater || session.countdownRunning || buggy->position.y >= session.waterLevel)
        return;
    health = healthMax;
    energy = energyMax;
    drownedNotice = 1;
    flags.forced = true;
}

// A wreck's own request waits through the countdown instead of being lost
// with it, so a buggy wrecked on the grid still comes back after the start.
void QV7_PlayerController::Respawn(const DriveSession& session, const FrameFlags& flags)
{
    // While respawnLock is set, every request is dropped.
    if (respawnLock)
        respawnRequested = 0;
    const bool forced = flags.forced && !session.countdownRunning;
    if ((!respawnRequested && !forced) || session.countdownRunning)
        return;
    RespawnPoint point;
    // Without a finder, a checkpoint or a pose, nothing is reset, so respawnRequested stays set
    // and is tried again next frame.
    if (!findRespawnPoint || !findRespawnPoint(*buggy, &point) || point.poseCount < 1)
        return;
    const bool checkpointFree = point.sincePassed && *point.sincePassed > kRespawnCheckpointMs;
    if (!forced && !checkpointFree && !point.passedByViewed)
        return;
    if (RacerEffects* effects = RacerEffects::Of(buggy))
    {
        // The Beam marks the spot that is left. After a wreck it is skipped, because the explosion
        // already shows there.
        if (!flags.wrecked)
            effects->Create("Beam", buggy->position, 1.0f, false);
        effects->StopOwnerEffects(*buggy);
    }
    respawnRequested = 0;
    // Restarting the checkpoint's clock makes another unforced respawn there wait
    // kRespawnCheckpointMs again.
    if (point.sincePassed)
        *point.sincePassed = 0.0f;
    respawnLockTime = 0.0f;
    respawnLock = 1;
    PlaceAtCheckpoint(point, forced);
    if (point.logFlag)
        QV7_Logger::Log(g_logger, "INFO: A.I.: Player Buggy Respawn");
    ResetCameraAfterRespawn();
}

bool QV7_PlayerController::LastCheckpointOf(const QV7_Buggy& buggy, RespawnPoint* point)
{
    CheckpointRecord* checkpoint = buggy.currentCheckpoint;
    if (!checkpoint || checkpoint->markers.empty())
        return false;
    // At most two poses are kept, taken from the first two markers.
    point->poseCount = checkpoint->markers.size() > 1 ? 2 : 1;
    for (int i = 0; i < point->poseCount; ++i)
    {
        const CheckpointMarker& marker = checkpoint->markers[size_t(i)];
        point->position[i] = D3DXVECTOR3(marker.x, marker.y, marker.z);
        point->yaw[i] = marker.yaw;
    }
    // The pointer points into the checkpoint record so that Respawn can restart its clock.
    point->sincePassed = &checkpoint->sincePassed;
    point->passedByViewed = checkpoint->passedByPlayer;
    const RaceView* race = QV7_PhysicsGroup::RaceViewOf(&buggy);
    // Without a race view, nothing is logged.
    point->logFlag = race ? race->CheckpointsLogged() : 0;
    return true;
}

void QV7_PlayerController::PlaceAtCheckpoint(const RespawnPoint& point, bool forced)
{
    // alternativeMarker picks pose 1 only when there is a second pose.
    const int pose = buggy->alternativeMarker && point.poseCount > 1 ? 1 : 0;
    const D3DXVECTOR3& at = point.position[pose];
    // A forced respawn uses the (450, 150, 0) placement offset; otherwise the buggy is dropped 150
    // units above the marker.
    if (forced)
        buggy->PlaceWithOffset(at, D3DXVECTOR3(450.0f, 150.0f, 0.0f), point.yaw[pose]);
    else
        buggy->PlaceAt(at.x, at.y + 150.0f, at.z, point.yaw[pose]);
}

void QV7_PlayerController::RunRespawnKey(const DriveSession& session)
{
    // The latch makes a held key count once; the key must be released before the next press
    // counts.
    if (!KeyOf(KEY_Respawn))
    {
        respawnLatch = 0;
        return;
    }
    if (respawnLatch)
        return;
    respawnLatch = 1;
    // A press during the countdown clears any pending request, a wreck's included, rather than
    // setting one.
    respawnRequested = session.countdownRunning ? 0 : 1;
}
