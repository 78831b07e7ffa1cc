// The physics group's world, start grid and teardown.
#include "race/physics/QV7_PhysicsGroup.h"

#include "figures/DriverAnimation.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/QV7_LandscapePhysics.h"
#include "race/profiles/ProfileRecord.h"
#include "race/profiles/QV7_Profiles.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"

#include <iterator>

QV7_PhysicsGroup* g_physicsGroup = nullptr;

// Grid slots in the racer's own frame: two abreast, 300 units between lines.
const D3DXVECTOR3 QV7_PhysicsGroup::kGridOffsets[kGridSlots] = {
    {150.0f, 50.0f, -160.0f}, {150.0f, 50.0f, 160.0f},  {450.0f, 50.0f, -160.0f},
    {450.0f, 50.0f, 160.0f},  {750.0f, 50.0f, -160.0f}, {750.0f, 50.0f, 160.0f}};

QV7_PhysicsGroup::QV7_PhysicsGroup()
{
    g_physicsGroup = this;
}

QV7_PhysicsGroup::~QV7_PhysicsGroup()
{
    // The global is cleared only while it still names this group, so deleting an older group
    // leaves a newer group's pointer in place.
    if (g_physicsGroup == this)
        g_physicsGroup = nullptr;
    DestroyWorld();
    // The racers go last to first with the collection.
}

void QV7_PhysicsGroup::CreateWorld(int racerCount)
{
    // A group whose world exists ignores a second call, so ODE is initialised and the landscape
    // geom made at most once per world.
    if (world)
        return;
    // ODE is initialised and given this thread's data before any ODE object is made; the dCloseODE
    // in DestroyWorld balances this dInitODE2.
    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    world = dWorldCreate();
    // The quadtree is centred at 156 on x and z with half extents of 156 there and 0 on y, four
    // levels deep.
    dVector3 centre = {156, 0, 156, 0};
    dVector3 extents = {156, 0, 156, 0};
    space = dQuadTreeSpaceCreate(nullptr, centre, extents, 4);
    staticSpace = dHashSpaceCreate(space);
    contactGroup = dJointGroupCreate(0);
    // Gravity pulls along -y in ODE units, the world being y-up.
    dWorldSetGravity(world, 0, -0.5, 0);
    dWorldSetCFM(world, 0.0001);
    dWorldSetERP(world, 0.7);
    dWorldSetQuickStepNumIterations(world, 40);
    // The class must be registered before CreateGeom can make a geom of it; later races reuse the
    // class registered by the first.
    QV7_LandscapePhysics::RegisterClass();
    // The landscape geom goes first in geoms, so DestroyWorld destroys it with the racers' geoms.
    geoms.push_back(QV7_LandscapePhysics::CreateGeom(space));
    const bool quickRace = raceMode == kRaceModeQuickRace;
    // Only the second racer of a quick race takes a random index; every other racer's index is its
    // position in the loop.
    for (int i = 0; i < racerCount; ++i)
        AddBuggy(quickRace && i == 1 ? QuickRaceOpponentIndex(GameRand(), i) : i);
}

int QV7_PhysicsGroup::QuickRaceOpponentIndex(int randomValue, int racer)
{
    // The random value scaled to 0..5 and truncated: half of GAME_RAND_MAX gives 2.5, so 2,
    // returning 3; GAME_RAND_MAX itself gives 5, clamped to 4, returning 5; a negative value falls
    // back to racer, so racer 1 returns 2.
    int r = int(float(randomValue) / float(GAME_RAND_MAX) * 5.0f);
    if (r < 0)
        r = racer;
    if (r > 4)
        r = 4;
    return r + 1;
}

void QV7_PhysicsGroup::AddBuggy(int index)
{
    // Owner and index are set before the weapons and the build hook run, so both can reach the
    // group through the racer; the index can differ from the racer's position in racers.
    QV7_Buggy* buggy = racers.Append(new QV7_Buggy());
    buggy->ownerGroup = this;
    buggy->indexInGroup = index;
    if (armRacer)
        buggy->Arm(armRacer());
    buildRacer(*this, *buggy, index);
    BindDriverFigure(*buggy, index);
}

// The player's figure by the profile's gender, an opponent's by its index
// (a quick race's one opponent is any of the five).
void QV7_PhysicsGroup::BindDriverFigure(QV7_Buggy& buggy, int index)
{
    if (!g_itemDatabase)
        return;
    // Without a current profile the figure is chosen as for gender 1.
    const ProfileRecord* profile = g_profiles ? g_profiles->currentProfile : nullptr;
    buggy.driverAnimation.Bind(buggy.AsFigureCarrier(),
                               DriverAnimation::DriverTypeOf(index, profile ? profile->gender : 1),
                               g_itemDatabase->figures);
}

void QV7_PhysicsGroup::BuildGameRacer(QV7_PhysicsGroup& group, QV7_Buggy& buggy, int index)
{
    if (group.raceMode == kRaceModeTutorial)
    {
        // Every opponent gets the same tutorial variant 1; only the player, index 0, gets 0.
        QV7_Buggy::BuildTutorialBuggy(buggy, group.tutorialIndex, index > 0 ? 1 : 0);
        return;
    }
    ProfileRecord* profile = g_profiles ? g_profiles->currentProfile : nullptr;
    BuggyConfiguration* configuration = nullptr;
    // Index 0 takes the player's current buggy, 1..PROFILE_OPPONENT_COUNT that opponent's
    // configuration; any other index finds no configuration and is logged below.
    if (profile && index == 0)
        configuration = profile->currentBuggy;
    else if (profile && index >= 1 && index <= PROFILE_OPPONENT_COUNT)
        configuration = &profile->opponents[index - 1].configuration;
    const QV7_DataBase_MeshObject* model =
        configuration && g_itemDatabase ? g_itemDatabase->meshSystem.Item(configuration->model) : nullptr;
    if (!model || model->type != ITEM_BUGGY_MODEL)
    {
        // Left without bodies: the racer still counts, but nothing of it moves.
        QV7_Logger::Log(g_logger, "ERROR: Physics: Racer %d has no buggy model", index);
        return;
    }
    QV7_Buggy::BuildFromConfiguration(model->physics, *configuration, buggy);
}

RaceView* QV7_PhysicsGroup::RaceViewOf(const QV7_Buggy* racer)
{
    return racer && racer->ownerGroup ? racer->ownerGroup->raceView : nullptr;
}

void QV7_PhysicsGroup::DriveWithOwnDriver(QV7_Buggy& buggy)
{
    buggy.Drive();
}

void QV7_PhysicsGroup::PlaceOnStartGrid()
{
    StartGridPose start;
    // A group without a finder takes the same unplaced branch as an island without a start.
    if (findStartPose && findStartPose(&start))
    {
        // At most kGridSlots racers are placed; any further racers keep their positions but are
        // still reset below.
        for (int i = 0; i < racers.count && i < kGridSlots; ++i)
        {
            racers.items[i]->PlaceOnGrid(start.position, kGridOffsets[i], start.yaw);
            racers.items[i]->currentCheckpoint = start.checkpoint;
        }
    }
    else
    {
        // A map without a finish leaves the racers where they are rather than
        // reading a checkpoint that is not there.
        QV7_Logger::Log(g_logger, "ERROR: Physics: No start checkpoint, the racers are not placed");
    }
    // The race state is reset for every racer whether or not it was placed.
    for (int i = 0; i < racers.count; ++i)
        ResetRaceState(*racers.items[i], i);
}

void QV7_PhysicsGroup::ResetRaceState(QV7_Buggy& buggy, int racerIndex)
{
    // The racer's effects are dropped before its counters and weapons are reset.
    effects.RemoveOwnerEffects(buggy);
    buggy.lapCounter = 1;
    buggy.checkpointsPassed = 0;
    buggy.distanceToNext = 0.0f;
    buggy.sinceCheckpointMs = 0.0f;
    buggy.alternativeMarker = buggy.wrongCheckpoint = 0;
    buggy.bestLap = buggy.currentLapTime = buggy.totalTime = 0.0f;
    if (QV7_DriveController* driver = buggy.Controller())
    {
        driver->ClearGridNotices();
        driver->RefillBudgets();
    }
    for (int k = 0; k < 4; ++k)
    {
        // A racer without an ammo array still gets its full-scale values from ammoStart.
        if (buggy.ammo)
            buggy.ammo[k] = buggy.ammoStart[k];
        buggy.ammoFullScale[k] = buggy.ammoStart[k];
    }
    buggy.Weapons().Reset();
    // Only indices inside the profiles' words array are cleared.
    if (g_profiles && racerIndex >= 0 && racerIndex < int(std::size(g_profiles->words)))
        g_profiles->words[racerIndex] = 0;
}

void QV7_PhysicsGroup::DestroyWorld()
{
    if (!world)
        return; // CreateWorld never ran: nothing of ODE to give back
    // Grouped joints must go before their world, or ODE leaves them half alive.
    for (int i = 0; i < racers.count; ++i)
        racers.items[i]->DestroyJointGroup();
    joints.clear();
    // The geoms go before the spaces that hold them and the bodies they are attached to.
    for (dGeomID geom : geoms)
        dGeomDestroy(geom);
    geoms.clear();
    for (dBodyID body : bodies)
        dBodyDestroy(body);
    bodies.clear();
    // The step's contact joints are emptied before their group is destroyed.
    dJointGroupEmpty(contactGroup);
    dJointGroupDestroy(contactGroup);
    // The scenery's space goes with its parent (ODE's clean-up mode).
    dSpaceDestroy(space);
    staticSpace = nullptr;
    dWorldDestroy(world);
    // This balances the dInitODE2 of CreateWorld; the pointers are nulled after it, so a second
    // call returns early.
    dCloseODE();
    contactGroup = nullptr;
    space = nullptr;
    world = nullptr;
}
