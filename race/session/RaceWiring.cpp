// What the session's start and end join up: the respawn log and the chase
// cameras at rest; the effects every part asks for are made in
// RaceWiringEffects.cpp.
#include "race/session/RaceWiring.h"

#include "race/drivers/QV7_AIController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceWiringEffects.h"
#include "race/track/QV7_Checkpoint.h"

void RaceWiring::SessionStart(QV7_MapSystem& session)
{
    RaceWiringEffects::SessionStart(session);
    QV7_AIController::s_LogRespawns = session.checkpoints && session.checkpoints->debug;
    if (session.physicsGroup)
        for (QV7_Buggy* racer : session.physicsGroup->racers)
            racer->ResetCamera();
}

void RaceWiring::SessionEnd(QV7_MapSystem& session)
{
    RaceWiringEffects::SessionEnd(session);
}
