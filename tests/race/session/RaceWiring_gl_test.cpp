// A championship race on demo island 1 with every part of the race joined
// up, run through the race frame itself on the gl back-end with the player
// holding the throttle: the chase cameras follow, checkpoints are passed,
// computer racers drive off along the track, effects live, items are picked
// up, and the end test hands over to the results page. With
// QV7_SAVE_PICTURES set to a folder the chase-camera picture is kept there.
#include "effects/EffectInstance.h"
#include "effects/QV7_EffectsListMap.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_DebugConsole.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_TextureList.h"
#include "figures/DriverAnimation.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/combat/ProjectileRecord.h"
#include "race/combat/QV7_BuggyWeapons.h"
#include "race/combat/QV7_Teleporters.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/NearCallback.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/physics/RacerEffects.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/PathCarryRacer.h"
#include "race/session/QV7_DebugCommands.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceFinale.h"
#include "race/session/RaceLoop.h"
#include "race/session/RaceRules.h"
#include "race/session/RaceWiring.h"
#include "race/track/CheckpointRecord.h"
#include "race/track/QV7_Checkpoint.h"
#include "shell/QV7_Globals.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/world/LandscapeTestSupport.h"
#include "tests/world/WorldTestSupport.h"
#include "tools/demo/DemoData.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_MapsSort.h"
#include "world/QV7_PathFollowing.h"
#include "world/QV7_SkyDome.h"
#include "world/QV7_Water.h"
#include "world/QV7_ZephyrionItems.h"

#include <cmath>

#include <memory>

namespace
{
struct RaceRun
{
    int frames = 0;
    int pointerFrames = 0;
    int pointerTowardNext = 0;
    float farthestEye = 0.0f;
    // Frames with the eye farther than a chase camera keeps; a respawn or a
    // teleporter moves the buggy in one step and the camera follows on the
    // next frames, so a few may be.
    int framesFarAway = 0;
    int farthestFrame = 0;
    D3DXVECTOR3 computerStart[6] = {};
    gfx::PresentedFrame picture;
};
RaceRun g_run;

constexpr int kPictureFrame = 200;
constexpr int kLastFrame = 400;

class RaceWiringGlTest : public racetest::DemoRaceFixture
{
  protected:
    RaceWiringGlTest()
    {
        width = 640;
        height = 480;
        detail = 1;
        withMapsDatabase = true;
    }
};

// The player holds the throttle and nothing else.
int ThrottleOnly(InputCode code)
{
    const InputCode* keys = g_windowsData->m_Settings.Keys[KEY_Accelerate];
    return code == keys[0] || code == keys[1] ? 1 : 0;
}

void WatchFrame(QV7_MapSystem& race)
{
    g_frameManager->m_LastFrameMs = 50.0f;
    ++g_run.frames;
    QV7_Buggy* viewed = race.viewedBuggy;
    if (g_run.frames > 100 && viewed)
    {
        const D3DXVECTOR3 gap = g_camera->m_Eye - viewed->position;
        const float distance = D3DXVec3Length(&gap);
        if (distance > g_run.farthestEye)
            g_run.farthestEye = distance, g_run.farthestFrame = g_run.frames;
        if (distance > 2500.0f)
            ++g_run.framesFarAway;
    }
    // The HUD's arrow turns toward the next checkpoint: seen from the
    // camera, it leans the way the checkpoint lies.
    const CheckpointRecord* current = race.playerRacer->currentCheckpoint;
    if (current && current->next && !current->next->markers.empty() &&
        race.playerRacer->distanceToNext > 1200.0f)
    {
        const CheckpointMarker& marker = current->next->markers[0];
        const D3DXVECTOR3 target(marker.x, marker.y, marker.z);
        D3DXVECTOR3 inView;
        D3DXVec3TransformCoord(&inView, &target, &g_camera->m_View);
        const D3DXMATRIX& arrow = g_mapsSort->m_PointerMesh.m_World;
        ++g_run.pointerFrames;
        if (std::fabs(inView.x) > 200.0f && (arrow._31 > 0.0f) == (inView.x > 0.0f))
            ++g_run.pointerTowardNext;
        else if (std::fabs(inView.x) <= 200.0f)
            ++g_run.pointerTowardNext;
    }
    if (g_run.frames == kPictureFrame)
    {
        EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, g_run.picture));
    }
    // The next frame ends the race.
    if (g_run.frames == kLastFrame)
        race.playerRacer->lapCounter = race::FinishLap(race.mode);
}

TEST_F(RaceWiringGlTest, AChampionshipRaceRunsWithEveryPartLive)
{
    QV7_MapSystem* session = Load(1, RACE_MODE_CHAMPIONSHIP, 0);
    ASSERT_NE(session, nullptr);
    QV7_PhysicsGroup& group = *session->physicsGroup;
    ASSERT_EQ(group.racers.Count(), 6);
    g_run = RaceRun();
    for (int i = 0; i < 6; ++i)
        g_run.computerStart[i] = group.racers[i]->position;
    // Every racer's effects are there from the start: turbo flames and the checkpoint markers.
    QV7_EffectsListMap& live = *session->liveEffects;
    for (int row = 0; row < 6; ++row)
        EXPECT_NE(live.m_RacerEffectsB[row][0], nullptr) << row;
    EXPECT_NE(session->checkpoints->markerEffect, nullptr);
    for (QV7_Buggy* racer : group.racers)
        EXPECT_NE(racer->driverAnimation.figure, nullptr);

    ASSERT_NE(PlayerControllerOf(*group.racers[0]), nullptr);
    PlayerControllerOf(*group.racers[0])->keyDown = &ThrottleOnly;
    g_frameManager->m_LastFrameMs = 0.0f;
    RaceLoop race(*session);
    while (race.Frame() == RaceLoop::CONTINUE)
        WatchFrame(*session);

    EXPECT_EQ(g_run.frames, kLastFrame);
    // The arrow was drawn through the race and pointed the right way.
    EXPECT_GT(g_run.pointerFrames, 100);
    EXPECT_EQ(g_run.pointerTowardNext, g_run.pointerFrames);
    // The chase camera stayed with the viewed buggy.
    EXPECT_GT(g_run.farthestEye, 50.0f);
    EXPECT_LE(g_run.framesFarAway, 3)
        << "farthest " << g_run.farthestEye << " at frame " << g_run.farthestFrame;
    // The player drove off its grid slot, the computer racers drove on and passed checkpoints.
    const D3DXVECTOR3 playerMoved = group.racers[0]->position - g_run.computerStart[0];
    EXPECT_GT(D3DXVec3Length(&playerMoved), 300.0f);
    int passes = 0;
    for (int i = 1; i < 6; ++i)
    {
        const D3DXVECTOR3 moved = group.racers[i]->position - g_run.computerStart[i];
        EXPECT_GT(D3DXVec3Length(&moved), 1000.0f) << i;
        passes += group.racers[i]->checkpointsPassed + (group.racers[i]->lapCounter - 1);
    }
    EXPECT_GT(passes, 0);
    EXPECT_GT(live.m_Instances.Count(), 10);
    // The computer drivers' wheels throw up dust where they are, and leave
    // it behind: the emitters start at the wheel, the effect stays put.
    for (int row = 1; row < 6; ++row)
    {
        EffectInstance* dust = live.m_WheelDust[row][0];
        ASSERT_NE(dust, nullptr) << row;
        EXPECT_EQ(dust->m_Active, 1) << row;
        EXPECT_EQ(dust->m_Position, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) << row;
        ASSERT_GT(dust->m_EmitterStates.Count(), 0) << row;
        const D3DXVECTOR3 gap =
            dust->m_EmitterStates[0]->m_RenderSettings.origin - group.racers[row]->position;
        EXPECT_LT(D3DXVec3Length(&gap), 300.0f) << row;
    }

    // An item is picked up by driving through it: it goes and stars come up.
    QV7_ZephyrionItems& trackItems = *session->items;
    ASSERT_FALSE(trackItems.m_Items.empty());
    TrackItem* item = nullptr;
    for (auto& candidate : trackItems.m_Items)
        if (!candidate->taken)
            item = candidate.get();
    ASSERT_NE(item, nullptr);
    const int before = live.m_Instances.Count();
    const int32_t collected = g_profiles ? g_profiles->words[0] : 0;
    group.racers[0]->position = item->position;
    session->TestPickups();
    EXPECT_EQ(item->taken, 1);
    EXPECT_GT(live.m_Instances.Count(), before);
    // Currency counts in the profiles' counter of the player's place.
    if (g_profiles && item->type <= 3)
    {
        EXPECT_GT(g_profiles->words[0], collected);
    }

    gltest::MakeOpaque(g_run.picture);
    gltest::SavePicture(g_run.picture, "race_wired_chase_island1");
}

// The game's own set-up (the start-up's installs, then a race loaded as the
// championship list loads it, with no options) leaves no seam the race calls
// empty: each holds the game's own behaviour, and nothing else is left for
// a test to fill.
TEST_F(RaceWiringGlTest, TheGamesSetUpFillsEverySeamTheRaceCalls)
{
    ASSERT_NE(g_debugConsole, nullptr);
    QV7_DebugCommands::Install(*g_debugConsole);
    QV7_MapSystem* session = QV7_MapSystem::Load(0, 1, 2, nullptr, RACE_MODE_CHAMPIONSHIP, 0);
    ASSERT_NE(session, nullptr);

    // The session's group builds, places and drives its racers the game's way,
    // for the race the session runs.
    QV7_PhysicsGroup& racers = *session->physicsGroup;
    using Build = void (*)(QV7_PhysicsGroup&, QV7_Buggy&, int);
    using Drive = void (*)(QV7_Buggy&);
    using StartPose = bool (*)(StartGridPose*);
    ASSERT_NE(racers.buildRacer.target<Build>(), nullptr);
    EXPECT_EQ(*racers.buildRacer.target<Build>(), &QV7_PhysicsGroup::BuildGameRacer);
    ASSERT_NE(racers.drive.target<Drive>(), nullptr);
    EXPECT_EQ(*racers.drive.target<Drive>(), &QV7_PhysicsGroup::DriveWithOwnDriver);
    ASSERT_NE(racers.findStartPose.target<StartPose>(), nullptr);
    EXPECT_EQ(*racers.findStartPose.target<StartPose>(), &QV7_Checkpoint::FindLoadedStartPose);
    EXPECT_EQ(racers.raceMode, int(RACE_MODE_CHAMPIONSHIP));
    EXPECT_EQ(racers.tutorialIndex, 0);

    // Every driver reads the running session and respawns at its checkpoints.
    ASSERT_NE(PlayerControllerOf(*session->playerRacer), nullptr);
    const QV7_PlayerController& driver = *PlayerControllerOf(*session->playerRacer);
    using RespawnAt = bool (*)(const QV7_Buggy&, RespawnPoint*);
    EXPECT_FALSE(driver.readSession); // the race of its group
    const DriveSession read = driver.SessionOfTheRace();
    EXPECT_EQ(read.viewedBuggy, session->viewedBuggy);
    EXPECT_EQ(read.countdownRunning, session->releaseFlags[0]);
    EXPECT_EQ(read.hasWater, 1);
    EXPECT_EQ(read.waterLevel, session->water->m_WaterLevel);
    ASSERT_NE(driver.findRespawnPoint.target<RespawnAt>(), nullptr);
    EXPECT_EQ(*driver.findRespawnPoint.target<RespawnAt>(), &QV7_PlayerController::LastCheckpointOf);
    using RespawnPose = RespawnAnswer (*)(QV7_Buggy&, bool, D3DXVECTOR3*, float*);
    for (int i = 1; i < racers.racers.Count(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(ComputerControllerOf(*racers.racers[i]), nullptr);
        const QV7_AIController& computer = *ComputerControllerOf(*racers.racers[i]);
        EXPECT_FALSE(computer.readRace); // the race of its group
        const ComputerDrivingRace read = computer.SessionRace();
        EXPECT_EQ(read.waypoints, session->waypoints.get());
        EXPECT_EQ(read.racers, &racers.racers);
        EXPECT_EQ(read.releaseFlags, session->releaseFlags);
        EXPECT_EQ(read.viewed, session->viewedBuggy);
        ASSERT_NE(computer.findRespawnPose.target<RespawnPose>(), nullptr);
        EXPECT_EQ(*computer.findRespawnPose.target<RespawnPose>(), &QV7_AIController::CheckpointRespawnPose);
    }

    // The session's own drivers, frame time and finale pages.
    using AttachPlayer = void (*)(QV7_MapSystem&, QV7_Buggy&);
    using AttachComputer = void (*)(QV7_Buggy&, int);
    using FrameTime = float (*)();
    using Finale = void (*)(QV7_MapSystem&);
    const RaceSessionOptions& options = session->options;
    ASSERT_NE(options.attachPlayerDriver.target<AttachPlayer>(), nullptr);
    EXPECT_EQ(*options.attachPlayerDriver.target<AttachPlayer>(), &AttachGamePlayerDriver);
    ASSERT_NE(options.attachComputerDriver.target<AttachComputer>(), nullptr);
    EXPECT_EQ(*options.attachComputerDriver.target<AttachComputer>(), &AttachGameComputerDriver);
    ASSERT_NE(options.frameMs.target<FrameTime>(), nullptr);
    EXPECT_EQ(*options.frameMs.target<FrameTime>(), &LastDrawnFrameMs);
    ASSERT_NE(options.runFinaleScreens.target<Finale>(), nullptr);
    EXPECT_EQ(*options.runFinaleScreens.target<Finale>(), &RunFinaleScreens);
    // A lesson made in this session would read the player's own input and
    // texts and show the game's panel.
    using Down = bool (*)(InputCode);
    using Code = InputCode (*)();
    const TutorialHooks& lesson = session->tutorialHooks;
    ASSERT_NE(lesson.keyDown.target<Down>(), nullptr);
    EXPECT_EQ(*lesson.keyDown.target<Down>(), &InputKeyDown);
    ASSERT_NE(lesson.movedAxisCode.target<Code>(), nullptr);
    EXPECT_EQ(*lesson.movedAxisCode.target<Code>(), &InputMovedAxisCode);
    ASSERT_NE(lesson.povCode.target<Code>(), nullptr);
    EXPECT_EQ(*lesson.povCode.target<Code>(), &InputPovCode);
    using Keys = const uint8_t* (*)();
    ASSERT_NE(lesson.keyboard.target<Keys>(), nullptr);
    EXPECT_EQ(*lesson.keyboard.target<Keys>(), &InputKeyboard);
    using Text = const char* (*)(int);
    ASSERT_NE(lesson.text.target<Text>(), nullptr);
    EXPECT_EQ(*lesson.text.target<Text>(), &InstructionText);
    using Binding = InputCode (*)(KeyAction, int);
    ASSERT_NE(lesson.binding.target<Binding>(), nullptr);
    EXPECT_EQ(*lesson.binding.target<Binding>(), &SettingsBinding);
    using Panel = void (*)(QV7_Tutorial&);
    ASSERT_NE(lesson.runPanel.target<Panel>(), nullptr);
    EXPECT_EQ(*lesson.runPanel.target<Panel>(), &RunTutorialPanel);

    // Every racer's shots meet the landscape and the session's water, read
    // through the view of the race the session hands its group.
    EXPECT_EQ(racers.raceView, &session->raceView);
    using Height = float (*)(float, float);
    for (QV7_Buggy* racer : racers.racers)
    {
        const QV7_BuggyWeapons* weapons = QV7_BuggyWeapons::Of(*racer);
        ASSERT_NE(weapons, nullptr);
        ASSERT_NE(weapons->groundHeight.target<Height>(), nullptr);
        EXPECT_EQ(*weapons->groundHeight.target<Height>(), &QV7_BuggyWeapons::LandscapeHeight);
        EXPECT_FALSE(weapons->waterLevel);
        EXPECT_EQ(weapons->RaceWaterLevel(), session->water->m_WaterLevel);
    }

    // The moving scenery carries the player through the session itself.
    ASSERT_NE(session->pathFollowing, nullptr);
    EXPECT_NE(session->pathFollowing->rider, nullptr);
    EXPECT_EQ(session->pathFollowing->rider, session->pathRider.get());
    PathRider& rider = *session->pathFollowing->rider;
    D3DXVECTOR3 at;
    ASSERT_TRUE(rider.PlayerPosition(&at));
    PathCarry lift; // straight up by 100, no turn
    lift.previousPosition = at;
    lift.position = at + D3DXVECTOR3(0, 100, 0);
    D3DXMatrixIdentity(&lift.inversePrevious);
    D3DXMatrixIdentity(&lift.rotation);
    rider.SetPlayerCarried(1);
    rider.Carry(lift);
    rider.SetSessionCarried(1);
    D3DXVECTOR3 carried;
    ASSERT_TRUE(rider.PlayerPosition(&carried));
    EXPECT_NEAR(carried.y, at.y + 100.0f, 0.5f);
    EXPECT_EQ(session->playerRacer->carried, 1);
    EXPECT_EQ(session->sceneryHold, 1);

    // The racers' effects, the pickups' stars and the racers' drawing reach
    // the session's own live list and the buggy renderers; effects riding a
    // racer's body turn with its chassis.
    EXPECT_EQ(session->physicsGroup->effects.live, session->liveEffects.get());
    using Turn = bool (*)(const QV7_Buggy*, D3DXMATRIX*);
    ASSERT_NE(session->liveEffects->ownerRotation.target<Turn>(), nullptr);
    EXPECT_EQ(*session->liveEffects->ownerRotation.target<Turn>(), &RacerEffects::ChassisTurn);
    EXPECT_EQ(session->items->m_Effects, &session->physicsGroup->effects);
    EXPECT_NE(session->physicsGroup->partRenderer, nullptr);

    // The sky and the water take the textures and the level the island's map
    // names, whichever of them is made first.
    const QV7_TextureList& mapTextures = session->mapTextures;
    ASSERT_NE(session->skyDome->m_Texture, nullptr);
    EXPECT_EQ(session->skyDome->m_Texture,
              mapTextures.FindByCompileId(uint32_t(g_landscape->m_SkyTextureId)));
    ASSERT_NE(session->water->m_FirstTexture, nullptr);
    EXPECT_EQ(session->water->m_FirstTexture,
              mapTextures.FindByCompileId(uint32_t(g_landscape->m_WaterTextureIds[0])));
    EXPECT_EQ(session->water->m_SecondTexture,
              mapTextures.FindByCompileId(uint32_t(g_landscape->m_WaterTextureIds[1])));
    EXPECT_EQ(session->water->m_WaterLevel, g_landscape->m_WaterLevel);
    EXPECT_EQ(session->skyDome->m_WaterLevel, g_landscape->m_WaterLevel);

    // What the engine, the world and the figures are handed: the console runs
    // the race's commands; the camera's movie mode is the moving scenery's
    // ride flag and its view marks reach the session's sky; the player
    // drives from the game's input devices; each driver figure rides its
    // own buggy.
    EXPECT_EQ(g_debugConsole->m_GameCommand, &QV7_DebugCommands::Run);
    EXPECT_EQ(g_camera->m_MovieMode, &session->pathFollowing->m_CameraRide);
    EXPECT_EQ(g_camera->m_SkyViewChanged, &session->skyDome->m_ViewChanged);
    EXPECT_EQ(driver.keyDown, &QV7_PlayerController::DeviceKeyDown);
    EXPECT_EQ(driver.codeState, &QV7_PlayerController::DeviceCodeState);
    for (QV7_Buggy* racer : racers.racers)
    {
        EXPECT_EQ(racer->driverAnimation.owner.position, &racer->position);
        EXPECT_EQ(racer->driverAnimation.owner.contactLevel, &racer->contactLevel);
        EXPECT_EQ(racer->driverAnimation.owner.modelIndex, &racer->modelIndex);
    }
}
} // namespace
