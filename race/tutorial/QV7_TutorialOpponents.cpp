// Lesson 2's opponent: added to the race when the fight starts, taken out
// again (physics, effects and racer, each once) when the lesson restarts.
#include "race/tutorial/QV7_Tutorial.h"

#include "effects/QV7_EffectsListMap.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/GeomTransform.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/track/QV7_Checkpoint.h"
#include "race/tutorial/TutorialRace.h"
#include "shell/QV7_Logger.h"

#include <algorithm>

namespace
{
// Removes every element equal to item, duplicates included, and keeps the order of the rest; an
// item not in the list leaves it unchanged.
template <typename T> void Forget(std::vector<T>& list, T item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// The parts the tutorial built onto an added opponent (it has no configuration of its own).
std::vector<const QV7_DataBase_MeshObject*> BuiltPartItems(const QV7_Buggy& racer)
{
    std::vector<const QV7_DataBase_MeshObject*> items;
    // Uses the buggy class's own item system first, then the global item database's mesh system;
    // with neither, the list comes back empty.
    const QV7_BuggyMeshSystem* db = QV7_Buggy::s_items ? QV7_Buggy::s_items
                                    : g_itemDatabase   ? &g_itemDatabase->meshSystem
                                                       : nullptr;
    if (!db)
        return items;
    // A part whose item the database cannot find is skipped, so the list can be shorter than
    // racer.parts.
    for (const MountedPart* part : racer.parts)
        if (const QV7_DataBase_MeshObject* item = db->Item(part->item))
            items.push_back(item);
    return items;
}

// The race's own computer driver, as its other racers got theirs.
void AttachComputerDriver(TutorialRace* race, QV7_Buggy& racer, int racerIndex)
{
    // Without a race, as in a test, a plain AI controller is built from the racer's part items
    // instead.
    if (race)
        race->AttachComputerDriver(racer, racerIndex);
    else
        AttachAIController(racer, BuiltPartItems(racer));
}

// Puts the added racer in the state of a fresh grid entry: lap 1 with nothing passed or timed,
// health, turbo and energy full, each of the four ammo slots at its starting amount, weapons
// reset.
void ResetNewRacer(QV7_Buggy& racer)
{
    racer.lapCounter = 1;
    racer.checkpointsPassed = 0;
    racer.distanceToNext = racer.sinceCheckpointMs = 0.0f;
    racer.currentLapTime = racer.totalTime = racer.bestLap = 0.0f;
    // Only a racer with a player controller has grid notices to clear.
    if (PlayerControllerOf(racer))
        PlayerControllerOf(racer)->ClearGridNotices();
    if (QV7_DriveController* driver = racer.Controller())
    {
        driver->respawnRequested = 0;
        driver->driveCommand = driver->groundSpeed = driver->steerAngle = 0.0f;
        driver->health = driver->healthMax;
        driver->turbo = driver->turboMax;
        driver->energy = driver->energyMax;
    }
    for (int k = 0; k < 4; ++k)
    {
        racer.ammoFullScale[k] = racer.ammoStart[k];
        // Without an ammo array only the full-scale values are set.
        if (racer.ammo)
            racer.ammo[k] = racer.ammoFullScale[k];
    }
    racer.Weapons().Reset();
}
} // namespace

void QV7_Tutorial::AddOpponent()
{
    // Runs only in lesson 2, only with a physics group, and only once until RemoveOpponents clears
    // opponentAdded.
    if (session.lesson != 2 || opponentAdded || !session.group)
        return;
    QV7_PhysicsGroup& group = *session.group;
    group.AddBuggy(kOpponentIndex);
    // AddBuggy appends, so the last racer is the new one and row is its index, which is used for
    // both the driver and the effects row.
    QV7_Buggy& racer = *group.racers[group.racers.count - 1];
    const int row = group.racers.count - 1;
    AttachComputerDriver(session.race, racer, row);
    CheckpointRecord* first = FirstCheckpoint();
    // The racer is moved onto the first checkpoint's first marker only if the player is also in
    // the group and that marker exists; otherwise it stays where AddBuggy put it.
    if (group.racers.count >= 2 && first && !first->markers.empty())
    {
        const CheckpointMarker& pose = first->markers[0];
        racer.PlaceOnGrid(D3DXVECTOR3(pose.x, pose.y, pose.z), D3DXVECTOR3(150.0f, 50.0f, 160.0f), pose.yaw);
        racer.currentCheckpoint = first;
    }
    // Effect instances already held for this racer and row are dropped before the group fills the
    // row again.
    if (session.effects)
        session.effects->RemoveOwnerInstances(&racer, row);
    group.effects.FillRow(racer);
    // Runs after placing and the effects row, so the new racer's counters, stores and weapons
    // start from their reset values.
    ResetNewRacer(racer);
    opponentAdded = 1;
    if (g_profiles)
        g_profiles->words[1] = 0;
}

// Needs session.group to be set; RemoveOpponents checks it before calling.
void QV7_Tutorial::DestroyRacerPhysics(QV7_Buggy& racer)
{
    QV7_PhysicsGroup& group = *session.group;
    for (dGeomID transform : racer.geoms)
    {
        // The wrapped geom is read before the transform is destroyed, and both leave the group's
        // list before their destroy, so the group keeps no handle to a destroyed geom.
        dGeomID inner = GeomTransformGetGeom(transform);
        Forget(group.geoms, transform);
        dGeomDestroy(transform);
        if (inner)
        {
            Forget(group.geoms, inner);
            dGeomDestroy(inner);
        }
    }
    racer.geoms.clear();
    // Joints are only taken off the group's list here; the racer's joint group destroys them,
    // before the bodies they connect are destroyed.
    for (dJointID joint : racer.joints)
        Forget(group.joints, joint);
    racer.DestroyJointGroup();
    for (dBodyID body : racer.bodies)
    {
        Forget(group.bodies, body);
        dBodyDestroy(body);
    }
    racer.bodies.clear();
}

// The racer is taken out of the group and then deleted, once; its effect
// row goes with it, the exhaust and turbo instances included.
void QV7_Tutorial::RemoveOpponents()
{
    if (session.lesson != 2 || !opponentAdded || !session.group)
        return;
    QV7_PhysicsGroup& group = *session.group;
    // Counts down to 1, so row 0, the player, is never removed, and taking racers off the end
    // leaves the lower rows' indices unchanged for the passes still to come.
    for (int i = group.racers.count - 1; i >= 1; --i)
    {
        QV7_Buggy* racer = group.racers[i];
        if (session.effects)
        {
            session.effects->RemoveOwnerInstances(racer, i);
            session.effects->ClearRacerRow(i);
            // Counting down keeps the indices still to be checked in place if a deletion shrinks
            // the list.
            for (int k = session.effects->m_Instances.count - 1; k >= 0; --k)
                if (session.effects->m_Instances[k]->m_Owner == racer)
                    session.effects->DeleteInstance(session.effects->m_Instances[k]);
        }
        DestroyRacerPhysics(*racer);
        // The view goes back to the player before the racer it shows is deleted.
        if (session.viewedBuggy && *session.viewedBuggy == racer)
            *session.viewedBuggy = session.player;
        // A racer not in the group is logged and skipped: neither removed nor deleted.
        if (group.racers.IndexOf(racer) < 0)
        {
            QV7_Logger::Log(g_logger, "ERROR: Memory Collecion Delete(T* Item) pointer unit not found.");
            continue;
        }
        delete group.racers.Remove(racer);
    }
    // Lets AddOpponent add an opponent again.
    opponentAdded = 0;
}
