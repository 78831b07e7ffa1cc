// What the session's start and end join up: the moving scenery's carry of
// the player, the respawn log and the chase cameras at rest; the effects
// every part asks for are made in RaceWiringEffects.cpp.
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

} // namespace

void RaceWiring::Install()
{
    g_installed = true;
    RaceWiringEffects::Install();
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
