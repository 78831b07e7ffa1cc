// What each debug command does to the race and the profile.
#include "race/session/QV7_DebugCommands.h"

#include "world/QV7_PathFollowing.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_DebugConsole.h"
#include "race/drivers/QV7_AIController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/ProfileRecord.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/track/QV7_Checkpoint.h"
#include "race/track/QV7_WaypointList.h"
#include "world/QV7_Mesh_StaticObjects.h"
#include "world/QV7_TreeVegetation.h"

#include <cstdio>

namespace
{
using C = QV7_DebugConsole;

// These replies are used when the race session or the current profile is absent; the command then
// changes nothing.
const char* const kNoSession = "> Invalid, QV7MapSystem not loaded!";
const char* const kNoProfile = "> Invalid, no current profile!";
// The turbo and ammo commands write these values, and their replies spell them as 99999.0.
constexpr float kBoost = 99999.0f;
constexpr int32_t kFullAmmo = 99999;
constexpr int kTopLap = 5;
// The number of times the opponent tweak runs ProfileRecord::SetupOpponents.
constexpr int kNudges = 100;

// Returns null without a session or physics group, and for an index outside the racer list.
QV7_Buggy* Racer(int index)
{
    if (!g_mapSystem || !g_mapSystem->physicsGroup)
        return nullptr;
    const QV7_Collection<QV7_Buggy>& racers = g_mapSystem->physicsGroup->racers;
    return index >= 0 && index < racers.Count() ? racers.items[index] : nullptr;
}

// Returns the buggy the camera follows, falling back to the player racer when none is set; returns
// null without a session.
QV7_Buggy* Viewed()
{
    return g_mapSystem && g_mapSystem->viewedBuggy ? g_mapSystem->viewedBuggy
                                                   : (g_mapSystem ? g_mapSystem->playerRacer : nullptr);
}

ProfileRecord* Profile()
{
    return g_profiles ? g_profiles->currentProfile : nullptr;
}

// Every computer driver's health set to value.
std::string SlayComputers(float value, const char* reply)
{
    if (!g_mapSystem || !g_mapSystem->physicsGroup)
        return kNoSession;
    const QV7_Collection<QV7_Buggy>& racers = g_mapSystem->physicsGroup->racers;
    for (int i = 0; i < racers.Count(); ++i)
        if (racers.items[i]->controllerKind == QV7_Buggy::CONTROLLER_COMPUTER)
            if (QV7_DriveController* driver = racers.items[i]->Controller())
                driver->health = value;
    return reply;
}

// A part of the race switched through its hook.
std::string Switch(bool (*target)(QV7_MapSystem&, int), int on, const char* reply, const char* missing)
{
    if (!g_mapSystem)
        return kNoSession;
    // The hook's result picks the reply: true gives reply, false gives the missing-part message.
    return target(*g_mapSystem, on) ? reply : missing;
}

// The parts of the session a switch reaches; false when the part is not loaded.
bool CheckpointsDebug(QV7_MapSystem& session, int on)
{
    if (!session.checkpoints)
        return false;
    session.checkpoints->debug = on;
    // The same switch also turns the AI controller's respawn logging on or off.
    QV7_AIController::s_LogRespawns = on != 0;
    return true;
}

bool CheckpointsShown(QV7_MapSystem& session, int shown)
{
    if (!session.checkpoints)
        return false;
    // The flag is stored inverted, so shown 1 writes hidden 0, and likewise for the objects and
    // trees below.
    session.checkpoints->hidden = shown ? 0 : 1;
    return true;
}

bool StaticObjectsShown(QV7_MapSystem& session, int shown)
{
    if (!session.staticObjects)
        return false;
    session.staticObjects->m_RenderOff = shown ? 0 : 1;
    return true;
}

bool TreesShown(QV7_MapSystem& session, int shown)
{
    if (!session.trees)
        return false;
    session.trees->m_TreesOff = shown ? 0 : 1;
    return true;
}

std::string RunPlayerCommand(int command)
{
    QV7_Buggy* player = g_mapSystem ? g_mapSystem->playerRacer : nullptr;
    QV7_DriveController* driver = player ? player->Controller() : nullptr;
    // Without a player racer that has a controller, none of the player commands runs.
    if (!driver)
        return kNoSession;
    switch (command)
    {
    case C::CMD_WAGON_BOOST:
        driver->turbo = driver->turboMax = kBoost;
        return "> Turbo changed to 99999.0";
    case C::CMD_WAGON_SHOT:
        // Fills the first four ammo slots, and does nothing when the racer has no ammo array.
        for (int k = 0; k < 4 && player->ammo; ++k)
            player->ammo[k] = kFullAmmo;
        return "> Ammo changed to 99999.0";
    // Besides the two cases above, Run routes only CMD_PLAY_TOP here, so this branch sets the lap
    // counter.
    default:
        player->lapCounter = kTopLap;
        return "> Current Lap Set to 5";
    }
}

std::string RunProfileCommand(int command, const std::string& text)
{
    ProfileRecord* profile = Profile();
    if (!profile)
        return kNoProfile;
    switch (command)
    {
    case C::CMD_ZEPHYRIONS:
    {
        int value = 0;
        const size_t at = text.find("magic zephyrions");
        // Reads the number after the phrase, so "magic zephyrions 500" sets money to 500; without
        // a readable number money stays as it was, yet the reply still reports a change.
        if (std::sscanf(text.c_str() + at, "magic zephyrions %d", &value) == 1)
            profile->money = value;
        return "> Zephyrions Value Changed";
    }
    case C::CMD_OPENER:
        // Every entry of both unlock arrays is set, for races and tutorials alike.
        for (int32_t& unlocked : profile->raceUnlocked)
            unlocked = 1;
        for (int32_t& unlocked : profile->tutorialUnlocked)
            unlocked = 1;
        return "> All Maps Unlocked";
    default:
        // Reached for CMD_CP_NUDGE; the profile's opponents are set up kNudges times over.
        for (int i = 0; i < kNudges; ++i)
            ProfileRecord::SetupOpponents(profile);
        return "> A.I. Buggies Tweaked";
    }
}

std::string RunCameraCommand(int command)
{
    if (!g_mapSystem)
        return kNoSession;
    if (command == C::CMD_VIEWER_OPEN)
    {
        QV7_Buggy* viewed = Viewed();
        if (QV7_DriveController* driver = viewed ? viewed->Controller() : nullptr)
        {
            driver->cameraMode = 0; // the free camera, its angles back at 0
            driver->cameraTarget = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        }
        return "> Camera Set to Free Mode";
    }
    // Commands from CMD_VIEWER_WAGON_1 on give the buggy's 1-based number: the first gives k 1 and
    // racer index 0.
    const int k = command - C::CMD_VIEWER_WAGON_1 + 1;
    char reply[64];
    QV7_Buggy* racer = Racer(k - 1);
    if (!racer)
    {
        // An index past the race's racers answers with the number asked for, for example buggy 6
        // in a two-racer quick race.
        std::snprintf(reply, sizeof reply, "> Invalid, no buggy %d in this race!", k);
        return reply;
    }
    // Viewed() returns this racer from now on.
    g_mapSystem->viewedBuggy = racer;
    std::snprintf(reply, sizeof reply, "> Camera switched to buggy %d", k);
    return reply;
}

std::string RunSessionCommand(int command)
{
    if (!g_mapSystem)
        return kNoSession;
    switch (command)
    {
    case C::CMD_HOUR_UP:
    case C::CMD_HOUR_OUT:
        // The out command freezes time by writing 1; the up command clears it.
        g_mapSystem->frozenTime = command == C::CMD_HOUR_OUT ? 1 : 0;
        return command == C::CMD_HOUR_UP ? "> Time Enabled" : "> Time Disabled";
    case C::CMD_ROUTEMARK_UP:
    case C::CMD_ROUTEMARK_OUT:
        if (!g_mapSystem->waypoints)
            return "> Invalid, no waypoints loaded!";
        g_mapSystem->waypoints->m_DebugDraw = command == C::CMD_ROUTEMARK_UP ? 1 : 0;
        return command == C::CMD_ROUTEMARK_UP ? "> Waypoints Debug Mode Enabled"
                                              : "> Waypoints Debug Mode Disabled";
    case C::CMD_VIEWER_WAGON_SLAY:
    {
        QV7_Buggy* viewed = Viewed();
        if (QV7_DriveController* driver = viewed ? viewed->Controller() : nullptr)
            driver->health = 0.1f;
        return "> Health reduced to 1";
    }
    default:
        // The camera's movie mode is the moving scenery's camera ride: one flag.
        if (!g_pathFollowing)
            return "> Invalid, no moving scenery on this island";
        g_pathFollowing->m_CameraRide = 1;
        // Only sets the camera-ride flag; nothing in these commands turns it off again.
        return "> Movie mode On";
    }
}

std::string RunSwitch(int command)
{
    switch (command)
    {
    case C::CMD_WAYSTATIONS_DEBUG_UP:
        return Switch(&CheckpointsDebug, 1, "> Checkpoints Debug Mode Enabled", "> Invalid, no checkpoints!");
    case C::CMD_WAYSTATIONS_DEBUG_OUT:
        return Switch(&CheckpointsDebug, 0, "> Checkpoints Debug Mode Disabled",
                      "> Invalid, no checkpoints!");
    case C::CMD_WAYSTATIONS_REVEAL_UP:
        return Switch(&CheckpointsShown, 1, "> Checkpoints render enabled", "> Invalid, no checkpoints!");
    case C::CMD_WAYSTATIONS_REVEAL_OUT:
        return Switch(&CheckpointsShown, 0, "> Checkpoints render disabled", "> Invalid, no checkpoints!");
    case C::CMD_ENTRIES_REVEAL_UP:
        return Switch(&StaticObjectsShown, 1, "> Objects render enabled", "> Invalid, no static objects!");
    case C::CMD_ENTRIES_REVEAL_OUT:
        return Switch(&StaticObjectsShown, 0, "> Objects render disabled", "> Invalid, no static objects!");
    case C::CMD_PINES_REVEAL_UP:
        return Switch(&TreesShown, 1, "> Trees render enabled", "> Invalid, no trees!");
    default:
        return Switch(&TreesShown, 0, "> Trees render disabled", "> Invalid, no trees!");
    }
}
} // namespace

void QV7_DebugCommands::Install(QV7_DebugConsole& console)
{
    // Run is a static function, so the console keeps a plain pointer to it with no object that
    // must outlive the console.
    console.m_GameCommand = &Run;
}

std::string QV7_DebugCommands::Run(int command, const std::string& text)
{
    // Commands in the switch range go to RunSwitch, except the two waypoint commands, which
    // RunSessionCommand handles.
    if (command >= C::CMD_WAYSTATIONS_DEBUG_UP && command <= C::CMD_PINES_REVEAL_OUT &&
        command != C::CMD_ROUTEMARK_OUT && command != C::CMD_ROUTEMARK_UP)
        return RunSwitch(command);
    switch (command)
    {
    case C::CMD_ZEPHYRIONS:
    case C::CMD_OPENER:
    case C::CMD_CP_NUDGE:
        return RunProfileCommand(command, text);
    case C::CMD_WAGON_BOOST:
    case C::CMD_WAGON_SHOT:
    case C::CMD_PLAY_TOP:
        return RunPlayerCommand(command);
    case C::CMD_WAGON_ANY_SLAY:
        // Both slay commands share SlayComputers and differ only in the health value written.
        return SlayComputers(0.1f, "> A.I. Buggies Health reduced to 1");
    case C::CMD_SHATTER:
        return SlayComputers(0.0f, "> A.I. Buggies Health reduced to 0");
    case C::CMD_VIEWER_OPEN:
        return RunCameraCommand(command);
    default:
        // Six buggy-view commands follow CMD_VIEWER_WAGON_1; anything else left falls to the
        // session commands, whose default is movie mode.
        if (command >= C::CMD_VIEWER_WAGON_1 && command < C::CMD_VIEWER_WAGON_1 + 6)
            return RunCameraCommand(command);
        return RunSessionCommand(command);
    }
}
