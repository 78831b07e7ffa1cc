// The race's frame, drivers, cameras, pages and scenery joined up; the
// effects every part asks for are made in RaceWiringEffects.cpp.
#include "race/RaceWiring.h"

#include "effects/QV7_EffectsListMap.h"
#include "figures/DriverAnimation.h"
#include "gui/QV7_MenuManager.h"
#include "gui/QV7_Menu_hWnd.h"
#include "race/CheckpointRecord.h"
#include "race/PathCarryRacer.h"
#include "race/QV7_AIController.h"
#include "race/QV7_Buggy.h"
#include "race/QV7_Checkpoint.h"
#include "race/QV7_DebugCommands.h"
#include "race/QV7_ItemDatabase.h"
#include "race/QV7_MapSystem.h"
#include "race/QV7_PhysicsGroup.h"
#include "race/QV7_PlayerController.h"
#include "race/QV7_Profiles.h"
#include "race/QV7_Teleporters.h"
#include "race/RaceWiringEffects.h"
#include "world/QV7_FadingVegetation.h"
#include "world/QV7_Mesh_StaticObjects.h"
#include "world/QV7_PathFollowing.h"
#include "world/QV7_ShoreLines.h"
#include "world/QV7_TreeVegetation.h"
#include "world/QV7_ZephyrionItems.h"

#include <iterator>

namespace
{
bool g_installed = false;

QV7_MapSystem* Session()
{
    return g_mapSystem;
}

// ---- drivers and cameras ----

// The teleporter's exit view: no sweep across the island from the old target.
void SnapCamera(QV7_DriveController& driver, const CameraPose& pose)
{
    driver.cameraEye = pose.eye;
    driver.cameraTarget = pose.target;
    driver.cameraLastTarget = pose.target;
    for (D3DXVECTOR3& offset : driver.cameraOffsetHistory)
        offset = pose.eye - pose.target;
}

// ---- checkpoints ----

D3DXVECTOR3 MarkerPoint(const CheckpointMarker& marker)
{
    return D3DXVECTOR3(marker.x, marker.y, marker.z);
}

bool RespawnPoint(const QV7_Buggy& buggy, RespawnPoint* point)
{
    CheckpointRecord* checkpoint = buggy.currentCheckpoint;
    if (!checkpoint || checkpoint->markers.empty())
        return false;
    point->poseCount = checkpoint->markers.size() > 1 ? 2 : 1;
    for (int i = 0; i < point->poseCount; ++i)
    {
        point->position[i] = MarkerPoint(checkpoint->markers[size_t(i)]);
        point->yaw[i] = checkpoint->markers[size_t(i)].yaw;
    }
    point->sincePassed = &checkpoint->sincePassed;
    point->passedByViewed = checkpoint->passedByPlayer;
    QV7_MapSystem* session = Session();
    point->logFlag = session && session->checkpoints ? session->checkpoints->debug : 0;
    return true;
}

constexpr float kRespawnWaitMs = 1600.0f;

RespawnAnswer ComputerRespawnPose(QV7_Buggy& racer, bool forced, D3DXVECTOR3* position, float* yaw)
{
    CheckpointRecord* checkpoint = racer.currentCheckpoint;
    if (!checkpoint || checkpoint->markers.empty())
        return RESPAWN_NO_CHECKPOINT;
    if (!forced && checkpoint->sincePassed < kRespawnWaitMs)
        return RESPAWN_WAIT;
    *position = MarkerPoint(checkpoint->markers[0]);
    *yaw = checkpoint->markers[0].yaw;
    checkpoint->sincePassed = 0.0f;
    return RESPAWN_READY;
}

// ---- moving scenery ----

// What the ride carries beside the player's bodies: its weapon points, the
// particles riding along and the viewed racer's chase camera.
void CarryRest(const PathCarry& carry)
{
    QV7_MapSystem* session = Session();
    if (!session)
        return;
    if (QV7_Buggy* player = session->playerRacer)
        player->weapons.TransformPointsAndNormals(carry.previousPosition, carry.position,
                                                  carry.inversePrevious, carry.rotation);
    if (session->liveEffects)
        session->liveEffects->TransformAttachedParticles(carry.previousPosition, carry.position,
                                                         carry.inversePrevious, carry.rotation);
    QV7_Buggy* viewed = session->Viewed();
    if (QV7_DriveController* driver = viewed ? viewed->Controller() : nullptr)
        CarryCameraPoints(driver->cameraLastTarget, driver->cameraOffsetHistory, ChaseCamera::kHistory,
                          carry);
}

// ---- the console ----

bool CheckpointsDebug(int on)
{
    QV7_MapSystem* session = Session();
    if (!session || !session->checkpoints)
        return false;
    session->checkpoints->debug = on;
    QV7_AIController::s_LogRespawns = on != 0;
    return true;
}

bool CheckpointsShown(int shown)
{
    QV7_MapSystem* session = Session();
    if (!session || !session->checkpoints)
        return false;
    session->checkpoints->hidden = shown ? 0 : 1;
    return true;
}

bool StaticObjectsShown(int shown)
{
    QV7_MapSystem* session = Session();
    if (!session || !session->staticObjects)
        return false;
    session->staticObjects->m_RenderOff = shown ? 0 : 1;
    return true;
}

bool TreesShown(int shown)
{
    QV7_MapSystem* session = Session();
    if (!session || !session->trees)
        return false;
    session->trees->m_TreesOff = shown ? 0 : 1;
    return true;
}

void FreeCameraReset(QV7_Buggy& viewed)
{
    if (QV7_DriveController* driver = viewed.Controller())
        driver->cameraTarget = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// ---- drawing ----

void DrawFigure(QV7_Buggy& buggy, const D3DXMATRIX& world, int reflection)
{
    if (reflection)
    {
        buggy.driverAnimation.DrawOnly(world);
        return;
    }
    const QV7_DriveController* driver = buggy.Controller();
    buggy.driverAnimation.UpdateAndDraw(driver ? driver->steerAngle : 0.0f, world);
}

int LookBack(const QV7_Buggy& buggy)
{
    return buggy.playerController ? buggy.playerController->lookBack : 0;
}

void InstallDrivers()
{
    QV7_PhysicsGroup::s_Hooks.updateWeapons = [](QV7_Buggy& b) { b.weapons.Update(); };
    QV7_PhysicsGroup::s_Hooks.resetWeapons = [](QV7_Buggy& b) { b.weapons.Reset(); };
    QV7_PhysicsGroup::s_Hooks.clearCurrency = [](int racer)
    {
        if (g_profiles && racer >= 0 && racer < int(std::size(g_profiles->words)))
            g_profiles->words[racer] = 0;
    };
    PlayerDriveHooks& p = QV7_PlayerController::s_Hooks;
    p.clearHitTimers = [](QV7_Buggy& b)
    { b.weapons.burnTime = b.weapons.freezeTime = b.weapons.shockTime = 0.0f; };
    p.fireRequest = [](QV7_Buggy& b, int firing) { b.weapons.fireRequest = firing; };
    p.toggleShield = [](QV7_Buggy& b) { b.weapons.shieldRequest = b.weapons.shieldRequest ? 0 : 1; };
    p.requestJammer = [](QV7_Buggy& b) { b.weapons.jammerRequest = 1; };
    p.resetCamera = [](QV7_PlayerController& driver) { driver.ResetCamera(); };
    p.respawnCamera = [](QV7_PlayerController& driver) { driver.ResetCameraAfterRespawn(); };
    p.respawnPoint = &RespawnPoint;
    ComputerDrivingHooks& c = QV7_AIController::s_Hooks;
    c.respawnPose = &ComputerRespawnPose;
    c.resetCamera = [](QV7_Buggy& b) { b.ResetCamera(); };
    QV7_Teleporters::s_SnapCamera = &SnapCamera;
}

void InstallConsole()
{
    DebugCommandTargets& t = QV7_DebugCommands::s_Targets;
    t.checkpointsDebug = &CheckpointsDebug;
    t.checkpointsShown = &CheckpointsShown;
    t.staticObjectsShown = &StaticObjectsShown;
    t.treesShown = &TreesShown;
    t.freeCameraReset = &FreeCameraReset;
}

} // namespace

void RaceWiring::Install()
{
    g_installed = true;
    InstallDrivers();
    InstallConsole();
    RaceWiringEffects::Install();
    QV7_PhysicsGroup::s_RenderHooks.drawFigure = &DrawFigure;
    DriverAnimation::s_LookBack = &LookBack;
}

bool RaceWiring::Installed()
{
    return g_installed;
}

void RaceWiring::SessionStart(QV7_MapSystem& session)
{
    RaceWiringEffects::SessionStart(session);
    InstallSessionPathHooks(&CarryRest);
    QV7_AIController::s_LogRespawns = session.checkpoints && session.checkpoints->debug;
    if (session.physicsGroup)
        for (QV7_Buggy* racer : session.physicsGroup->racers)
            racer->ResetCamera();
}

void RaceWiring::SessionEnd(QV7_MapSystem& session)
{
    RaceWiringEffects::SessionEnd(session);
}
