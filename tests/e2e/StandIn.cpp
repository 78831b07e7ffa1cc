#include "tests/e2e/StandIn.h"

#include "engine/QV7_FrameManager.h"
#include "media/QV7_Input.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/BuggyConfiguration.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceRules.h"
#include "race/track/QV7_Checkpoint.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "shell/QV7_Windows.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include <memory>
#include <vector>

namespace e2e
{
namespace
{
struct StandIn
{
    QV7_Buggy* buggy = nullptr;
    std::unique_ptr<QV7_AIController> driver;
    // The computer drivers pace themselves against the viewed racer: level
    // with it they hold back, a lap behind they drive flat out. The stand-in
    // is told it is a lap behind this marker, so it always drives at the
    // computer drivers' own best pace (it never gets more than they can).
    // Made once and kept for the whole run: its count is given back when it
    // is made, so it is never destroyed.
    QV7_Buggy* paceMarker = nullptr;
    StandInReport report;
    bool shieldLatch = false;
};
StandIn g_standIn;
std::function<void(QV7_Buggy&)> g_gameDrive;

// What the race did to the player's driver this frame reaches the stand-in
// (hits, pick-ups), and what the stand-in did goes back where the HUD, the
// contact callback and the weapons read it.
void TakeFromPlayer(const QV7_PlayerController& player, QV7_AIController& driver)
{
    driver.health = player.health;
    driver.energy = player.energy;
    driver.turbo = player.turbo;
    driver.slowTimer = player.slowTimer;
    driver.steerLockTimer = player.steerLockTimer;
}

void GiveToPlayer(const QV7_AIController& driver, QV7_PlayerController& player)
{
    player.driveCommand = driver.driveCommand;
    player.groundSpeed = driver.groundSpeed;
    player.steerAngle = driver.steerAngle;
    player.forwardAxis = driver.forwardAxis;
    player.handBrakeOn = driver.handBrakeOn;
    player.reversing = driver.reversing;
    player.driveInput = driver.driveInput;
    player.turboBurning = driver.turboBurning;
    player.health = driver.health;
    player.energy = driver.energy;
    player.turbo = driver.turbo;
    player.destroyed = driver.destroyed;
    player.destroyedTime = driver.destroyedTime;
    player.slowTimer = driver.slowTimer;
    player.steerLockTimer = driver.steerLockTimer;
}

// The stand-in cannot win a fair race: the player's buggy grips the road
// as a player's controller wants it (its driven wheels slip along the nose,
// its steered ones twice as much as a computer racer's), and the computer
// driver's steering is tuned for the computer racers' grip, so at the
// player's wheels it runs wide and gets stuck: it passed a checkpoint every
// 7 to 10 s, the computer drivers every 5 s on island 1 and every 2.5 s on
// island 2; from an even start, or with one lap of head start, it finished
// last, and with 30 of the 48 checkpoints second on island 2. To secure the
// result the test gives it a head start in races against computer drivers:
// they wait on the grid (their driver is not called) until the stand-in has
// all but 8 of a championship race's checkpoints behind it (every lap's
// checkpoints, laps times over), 20 of the racing lesson's 24, then race it
// at their own pace to the finish. The equipment lesson's lap against its
// one opponent (its step 4) gets 8 of its 12 checkpoints.
// The championship's head start is counted from the end: a fixed count of
// 40, made for islands of twelve checkpoints a lap, left the stand-in 24 of
// 64 to drive against the released pack on islands of sixteen: on island 2
// the pack caught it on its last lap, rammed and shot it, and it lost.
constexpr int kChampionshipCheckpointsLeft = 8;
constexpr int kRacingLessonHeadStart = 20;
constexpr int kEquipmentLessonHeadStart = 8;
constexpr int kEquipmentLessonLapStep = 4;

int ChampionshipHeadStart()
{
    const QV7_Checkpoint* checkpoints = g_mapSystem->checkpoints.get();
    const int perLap = checkpoints ? checkpoints->checkpoints.count : 0;
    const int laps = race::FinishLap(RACE_MODE_CHAMPIONSHIP) - 1;
    return std::max(perLap * laps - kChampionshipCheckpointsLeft, 0);
}

bool OpponentsHeld()
{
    const QV7_Buggy* standIn = g_standIn.buggy;
    if (!standIn || !g_mapSystem)
        return false;
    if (g_mapSystem->mode == RACE_MODE_CHAMPIONSHIP)
        return standIn->checkpointsPassed < ChampionshipHeadStart();
    if (g_mapSystem->mode != RACE_MODE_TUTORIAL)
        return false;
    if (g_mapSystem->raceIndex == QV7_MapSystem::kFourRacerTutorial)
        return standIn->checkpointsPassed < kRacingLessonHeadStart;
    const QV7_Tutorial* tutorial = (g_mapSystem ? g_mapSystem->tutorial.get() : nullptr);
    return g_mapSystem->raceIndex == 2 && tutorial && tutorial->step == kEquipmentLessonLapStep &&
           standIn->checkpointsPassed < kEquipmentLessonHeadStart;
}

bool KeyHeld(KeyAction action)
{
    if (!g_input || !g_windowsData)
        return false;
    for (InputCode code : g_windowsData->m_Settings.Keys[action])
        if (code >= 0 && g_input->IsKeyDown(code) > 0)
            return true;
    return false;
}

// The stand-in only steers and drives: the player's own buttons still work.
// The shield and jammer keys reach the hooks the player's driver calls for
// them; the turbo key burns the player's turbo while the stand-in drives
// (the flag the HUD and the turbo lesson read; the computer driver's wheel
// speed is left as it set it).
void PlayerButtons(QV7_Buggy& buggy, QV7_PlayerController& player, float frameMs)
{
    const bool shield = KeyHeld(KEY_Shield);
    if (shield && !g_standIn.shieldLatch)
        buggy.Weapons().shieldRequest = buggy.Weapons().shieldRequest ? 0 : 1;
    g_standIn.shieldLatch = shield;
    if (KeyHeld(KEY_Jammer))
        buggy.Weapons().jammerRequest = 1;
    if (KeyHeld(KEY_Turbo) && player.turbo > 0.0f && player.driveInput)
    {
        player.turboBurning = 1;
        player.turbo = std::max(player.turbo - frameMs, 0.0f);
    }
}

int LastCheckpointIndex(const QV7_Buggy& buggy)
{
    const QV7_Checkpoint* checkpoints = g_mapSystem ? g_mapSystem->checkpoints.get() : nullptr;
    return checkpoints ? checkpoints->IndexOf(buggy.currentCheckpoint) : -1;
}

// A wrong checkpoint: the player presses respawn once, as the game's own
// computer drivers are told to, and the flag goes down again. The player's
// driver puts it down when its notice ends, but the stand-in's wheels go
// round that driver: left up, it would ask for a respawn at every frame and
// put the buggy back on its last checkpoint each time that checkpoint's
// 1.6 s had passed, for the rest of the race.
void AnswerWrongCheckpoint(QV7_Buggy& buggy, QV7_AIController& driver)
{
    buggy.wrongCheckpoint = 0;
    driver.respawnRequested = 1;
    ++g_standIn.report.wrongCheckpoints;
    std::fprintf(stderr,
                 "e2e:   wrong checkpoint at (%.0f, %.0f, %.0f), %d checkpoints passed, last passed %d\n",
                 double(buggy.position.x), double(buggy.position.y), double(buggy.position.z),
                 buggy.checkpointsPassed, LastCheckpointIndex(buggy));
}

// Where the stand-in was when it was put back on its checkpoint, and why
// (the stuck rules read the time since the last checkpoint and the distance
// of the last second): the place a lost race got stuck, for whoever reads
// the run's log.
void LogRespawn(const QV7_Buggy& buggy, const D3DXVECTOR3& from, float sinceCheckpointMs,
                float recentDistance)
{
    std::fprintf(stderr,
                 "e2e:   stand-in respawn from (%.0f, %.0f, %.0f) to checkpoint %d (%d passed); %.1f s since "
                 "it, %.0f units in the last second\n",
                 double(from.x), double(from.y), double(from.z), LastCheckpointIndex(buggy),
                 buggy.checkpointsPassed, double(sinceCheckpointMs) / 1000.0, double(recentDistance));
}

void DriveWithStandIn(QV7_Buggy& buggy)
{
    if (&buggy != g_standIn.buggy || !PlayerControllerOf(buggy) || !g_standIn.driver)
    {
        if (OpponentsHeld())
            return;
        if (g_gameDrive)
            g_gameDrive(buggy);
        return;
    }
    QV7_AIController& driver = *g_standIn.driver;
    TakeFromPlayer(*PlayerControllerOf(buggy), driver);
    // A respawn the race asked of the player's driver (the tutorial's stage
    // restarts) is the stand-in's to carry out.
    if (PlayerControllerOf(buggy)->respawnRequested)
    {
        PlayerControllerOf(buggy)->respawnRequested = 0;
        driver.respawnRequested = 1;
    }
    if (buggy.wrongCheckpoint)
        AnswerWrongCheckpoint(buggy, driver);
    ComputerDrivingRace race = driver.SessionRace();
    g_standIn.paceMarker->lapCounter = buggy.lapCounter + 1;
    g_standIn.paceMarker->checkpointsPassed = buggy.checkpointsPassed;
    race.viewed = g_standIn.paceMarker;
    const int respawnsBefore = driver.respawnCount;
    const D3DXVECTOR3 from = buggy.position;
    const float sinceCheckpointMs = buggy.sinceCheckpointMs;
    const float recentDistance = driver.recentDistance;
    const float frameMs = g_frameManager ? g_frameManager->m_LastFrameMs : 0.0f;
    driver.DriveFrame(frameMs, race);
    if (driver.respawnCount != respawnsBefore)
        LogRespawn(buggy, from, sinceCheckpointMs, recentDistance);
    g_standIn.report.respawns += driver.respawnCount - respawnsBefore;
    GiveToPlayer(driver, *PlayerControllerOf(buggy));
    PlayerButtons(buggy, *PlayerControllerOf(buggy), frameMs);
}
} // namespace

bool AttachStandIn(QV7_Buggy& buggy)
{
    QV7_PhysicsGroup* group = buggy.ownerGroup;
    using Drive = void (*)(QV7_Buggy&);
    if (!group || !PlayerControllerOf(buggy) ||
        (group->drive.target<Drive>() && *group->drive.target<Drive>() == &DriveWithStandIn))
        return false;
    const std::vector<const QV7_DataBase_MeshObject*> parts = PartItems(buggy);
    // The computer driver with its budgets from the buggy's parts, made on
    // the buggy and taken off it again; the player's driver the game put on
    // stays where it is.
    QV7_DriveController* player = buggy.driver;
    buggy.driver = nullptr;
    AttachAIController(buggy, parts);
    std::unique_ptr<QV7_AIController> driver(ComputerControllerOf(buggy));
    buggy.driver = player;
    buggy.controllerKind = QV7_Buggy::CONTROLLER_PLAYER;
    const bool noTurbo =
        g_mapSystem && g_mapSystem->mode == RACE_MODE_TUTORIAL && g_mapSystem->raceIndex <= 1;
    if (noTurbo)
        driver->turbo = driver->turboMax = 0.0f;
    g_standIn.buggy = &buggy;
    g_standIn.driver = std::move(driver);
    if (!g_standIn.paceMarker)
    {
        // Not a racer: it must not take a racer's number (the grid lines
        // are released by number).
        g_standIn.paceMarker = new QV7_Buggy();
        --g_buggyCount;
        g_standIn.paceMarker->serial = 0;
    }
    g_standIn.report = StandInReport();
    // The session's group drives its racers the game's way; the stand-in
    // goes in front of that for the player's racer only.
    g_gameDrive = group->drive;
    group->drive = &DriveWithStandIn;
    return true;
}

const StandInReport& LastStandInReport()
{
    return g_standIn.report;
}
} // namespace e2e
