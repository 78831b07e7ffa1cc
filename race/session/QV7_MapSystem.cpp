/*
 * Loads, runs and tears down one race session. Load builds the session on the heap, and Construct
 * creates its empty parts and registers it as g_mapSystem along with the device-reset hook. The
 * calling page then fades out, the loading page fades in, LoadFiles reads the island's Map%d files
 * under the progress bar, and a last fade ends loading; a CDException in any of this ends the
 * session and returns null. During the race UpdateMusic alternates two music pieces, and
 * OnLostReset passes device loss and reset to the parts in a fixed order. DestroyMembers and the
 * destructor release the parts in an order of their own and unregister the globals.
 */
#include "race/session/QV7_MapSystem.h"

#include "effects/QV7_EffectsList.h"
#include "effects/QV7_EffectsListMap.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Screen2D.h"
#include "engine/QV7_ShadowMap.h"
#include "framegate/QV7_FrameGate.h"
#include "gui/LoadingScreen.h"
#include "gui/MenuPage.h"
#include "gui/MenuProgressPage.h"
#include "gui/QV7_MenuManager.h"
#include "gui/QV7_Menu_Picture.h"
#include "gui/QV7_Menu_ProgressBar.h"
#include "media/KeyBindings.h"
#include "media/QV7_Input.h"
#include "media/QV7_Joysticks.h"
#include "media/QV7_SoundSystem.h"
#include "platform/win/Ini.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/combat/QV7_BuggyWeapons.h"
#include "race/combat/QV7_Teleporters.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/physics/RacerEffects.h"
#include "race/profiles/BuggyConfiguration.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/PathCarryRacer.h"
#include "race/session/RaceWiring.h"
#include "race/track/QV7_Checkpoint.h"
#include "race/track/QV7_WaypointList.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"
#include "world/LandscapeMapFile.h"
#include "world/MapRecord.h"
#include "world/QV7_FadingVegetation.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_Mesh_StaticObjects.h"
#include "world/QV7_PathFollowing.h"
#include "world/QV7_ShoreLines.h"
#include "world/QV7_SkyDome.h"
#include "world/QV7_TreeVegetation.h"
#include "world/QV7_Water.h"
#include "world/QV7_ZephyrionItems.h"

#include <cmath>
#include <cstring>
#include <vector>

// Construct sets this; the destructor clears it only while it still points at that session.
QV7_MapSystem* g_mapSystem = nullptr;

namespace
{
// The menu page index shown during loading and under the fades.
constexpr int kLoadingPage = 0;

// Joins the data folder and the formatted name: ("Map%d.tex", 3) gives g_dataDir + "Map3.tex";
// snprintf cuts names longer than 63 characters.
std::string MapFile(const char* format, int mapNumber)
{
    char name[64];
    std::snprintf(name, sizeof name, format, mapNumber);
    return g_dataDir + name;
}

GameSettings* Settings()
{
    return g_windowsData ? &g_windowsData->m_Settings : nullptr;
}

int MusicVolumeSetting()
{
    const GameSettings* settings = Settings();
    return settings ? settings->MusicVolume : 0;
}

// The page of the menus shown under a fade or the loading caption.
void ShowPage(int pageIndex, int cursorFlag)
{
    if (!g_menuManager)
        return;
    g_menuManager->m_CurrentPage = pageIndex;
    g_menuManager->m_CursorFlag = cursorFlag;
}

// Input is polled and the page updated before the frame begins; the page is drawn inside the
// frame, beneath whatever the caller adds.
void BeginPageFrame()
{
    if (g_input)
        g_input->Poll();
    if (g_menuManager)
        g_menuManager->UpdateCurrentPage();
    g_frameManager->BeginFrame();
    if (g_menuManager)
        g_menuManager->RenderCurrentPage();
}

// One frame of a fade over the current page; false when the game is to end.
bool FadeFrame(float level)
{
    // A skipped frame draws nothing but still counts, since RunFade steps the level after it.
    const FrameResult gate = PumpFrame();
    if (gate == FRAME_QUIT)
        return false;
    if (gate == FRAME_SKIP)
        return true;
    BeginPageFrame();
    if (g_screen2D)
    {
        g_screen2D->Begin2D();
        g_screen2D->DrawFade(int(level));
        g_screen2D->End2D();
    }
    g_frameManager->EndFrame();
    return true;
}

// Converts a fade level to a volume. With music at 100, level 255 gives 0 and level 0 gives -5000;
// with music at 80 and level 127.5, int(40 - 100) * 50 = -3000; a music setting of 0 always gives
// -10000.
int MusicVolumeAt(float level)
{
    const int music = MusicVolumeSetting();
    if (music == 0)
        return -10000;
    return int(level / 255.0f * float(music) - 100.0f) * 50;
}

// Runs a fade from level until step brings it to target, at the session's
// frame time; the second music piece follows the level down when asked.
void RunFade(const QV7_MapSystem& session, float level, float target, float (*step)(float, float),
             bool musicFollows)
{
    if (!g_frameManager)
        return;
    // The loop ends only when step returns exactly target, which the step functions reach by
    // clamping. FinalFadeStep keeps the level for frames of 1000 ms or more, so the loop waits for
    // a shorter frame.
    while (level != target)
    {
        if (musicFollows && g_soundSystem)
            g_soundSystem->SetVolume(g_soundSystem->m_MusicB, MusicVolumeAt(level));
        if (!FadeFrame(level))
            return;
        // The session's frame time after each frame sets the size of the next step.
        level = step(level, session.FrameMs());
    }
}

void SetProgress(int progress)
{
    if (!g_menuManager)
        return;
    // The loading page is made current before its progress bar is looked up by name.
    ShowPage(kLoadingPage, 0);
    auto* bar = dynamic_cast<QV7_Menu_Progress*>(g_menuManager->FindControl("IDPROGRESSBAR", kMenuAnyType));
    if (bar)
        bar->m_Value = float(progress);
}

// The map record's picture of the given slot from the item database's
// list, read from Textures2.qvx when it is not there (or was released).
TextureRecord* MapPicture(MapRecord& map, int slot)
{
    const uint32_t id = map.textureIds[slot];
    // Without item textures, or with id 0, the record's stored picture is returned as it is,
    // possibly null.
    if (!g_itemTextures || id == 0)
        return map.textures[slot];
    TextureRecord* found = g_itemTextures->FindByCompileId(id);
    // A picture that is missing from the list or was released is read again from Textures2.qvx,
    // for just that one id. The list is then searched from its end until an entry with the id has
    // a texture.
    if (!found || !found->m_Texture)
    {
        const int32_t wanted = int32_t(id);
        LoadingScreenProgress progress(10, 20);
        g_itemTextures->LoadBuggyTextures(g_dataDir + "Textures2.qvx", &wanted, 1, &progress);
        for (int i = g_itemTextures->Count() - 1; i >= 0 && (!found || !found->m_Texture); --i)
            if (g_itemTextures->At(i)->m_CompileId == id)
                found = g_itemTextures->At(i);
    }
    // The result is cached in the record even when still null, and LoadFiles later hands these
    // same pointers to the menus.
    map.textures[slot] = found;
    return found;
}

// The loading page's background and the HUD minimap from the map record.
void PrepareLoadingPage(MapRecord* map)
{
    if (!g_menuManager)
        return;
    if (map)
    {
        if (MenuPage* loading = g_menuManager->FindPage("ID_LOADING_GAME"))
            loading->m_BackgroundOverride = MapPicture(*map, MAP_PICTURE_LOADING);
        // The HUD page is made current while its minimap control is looked up.
        const int hud = g_menuManager->FindPageIndex("ID_HUD");
        if (hud >= 0)
        {
            g_menuManager->m_CurrentPage = hud;
            if (auto* minimap =
                    dynamic_cast<QV7_Menu_Picture*>(g_menuManager->FindControl("IDMINIMAP", kMenuAnyType)))
                minimap->m_Picture = MapPicture(*map, MAP_PICTURE_MINIMAP);
            // This call only caches the marker picture in the record; its result is not used here.
            MapPicture(*map, MAP_PICTURE_MARKER);
        }
    }
    // Afterwards the loading page is current, with its bar back at 0.
    g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex("ID_LOADING_GAME");
    g_menuManager->m_CursorFlag = 0;
    auto* bar = dynamic_cast<QV7_Menu_Progress*>(g_menuManager->FindControl("IDPROGRESSBAR", kMenuAnyType));
    if (bar)
        bar->m_Value = 0.0f;
}

// Construct registers this hook for device loss and reset; it forwards only while a session
// exists.
void SessionLostReset(int lost)
{
    if (g_mapSystem)
        g_mapSystem->OnLostReset(lost);
}
} // namespace

// Collects the mesh items of a buggy's parts, from QV7_Buggy::s_items or else the item database's
// mesh system. The configuration's parts take precedence over the buggy's own, unknown items are
// skipped, and no database gives an empty list.
std::vector<const QV7_DataBase_MeshObject*> PartItems(const QV7_Buggy& buggy)
{
    std::vector<const QV7_DataBase_MeshObject*> items;
    const QV7_BuggyMeshSystem* db = QV7_Buggy::s_items ? QV7_Buggy::s_items
                                    : g_itemDatabase   ? &g_itemDatabase->meshSystem
                                                       : nullptr;
    if (!db)
        return items;
    const QV7_Collection<MountedPart>& parts = buggy.configuration ? buggy.configuration->parts : buggy.parts;
    for (const MountedPart* part : parts)
        if (const QV7_DataBase_MeshObject* item = db->Item(part->item))
            items.push_back(item);
    return items;
}

// ---- loading ----

QV7_MapSystem* QV7_MapSystem::Load(int alreadyWon, int mapNumber, int callingPage, MapRecord* mapRecord,
                                   RaceMode mode, int raceIndex, const RaceSessionOptions& options)
{
    // The session is far too big for a caller's stack.
    auto* session = new QV7_MapSystem();
    // These are set before Construct, which reads raceIndex for the vegetation.
    session->options = options;
    session->mode = mode;
    session->raceIndex = raceIndex;
    session->alreadyWon = alreadyWon;
    session->mapRecord = mapRecord;
    session->mapNumber = mapNumber;
    try
    {
        session->Construct();
        ShowPage(callingPage, 1);
        // The calling page fades from 255 to 0 with the second music piece following the level,
        // and then that music stops.
        RunFade(*session, 255.0f, 0.0f, &FadeOutStep, true);
        if (g_soundSystem)
            g_soundSystem->StopSound(g_soundSystem->m_MusicB);
        PrepareLoadingPage(mapRecord);
        ShowPage(kLoadingPage, 0);
        // The loading page fades from 0 to 255 before any file is read.
        RunFade(*session, 0.0f, 255.0f, &FadeInStep, false);
        session->LoadFiles();
        RaceWiring::SessionStart(*session);
        session->callingPage = callingPage;
        // Progress reaches 100 only after SessionStart has wired the session.
        Step(100, "Done...");
        if (GameSettings* settings = Settings())
        {
            // Applied only when settings exist; the joystick check also needs g_joysticks.
            const int antiAliasing = ApplyRaceTextureFiltering();
            if (g_engine)
                g_engine->m_MultisampleWish = antiAliasing;
            if (g_joysticks)
                CheckController(*settings, *g_joysticks, g_programDir + "Settings.ini");
        }
        session->playerPosition = 1;
        ShowPage(kLoadingPage, 0);
        RunFade(*session, 255.0f, 0.0f, &FinalFadeStep, false);
        // Set only once everything above has succeeded, after the last fade.
        session->loaded = 1;
    }
    catch (const CDException&)
    {
        QV7_Logger::Log(g_logger, "ERROR: Race Loading of Map %d failed, back to the menus", mapNumber);
        EndSession(session);
        return nullptr;
    }
    return session;
}

void QV7_MapSystem::Construct()
{
    // The map textures are initialised before any part is created, since LoadFiles hands them to
    // every loader.
    mapTextures.Init();
    skyDome = std::make_unique<QV7_SkyDome>();
    water = std::make_unique<QV7_Water>();
    physicsGroup = std::make_unique<QV7_PhysicsGroup>();
    // The physics group finds start poses through the checkpoints, which LoadFiles loads just
    // before PlaceOnStartGrid.
    physicsGroup->findStartPose = &QV7_Checkpoint::FindLoadedStartPose;
    physicsGroup->raceView = &raceView;
    physicsGroup->armRacer = [] { return std::make_unique<QV7_BuggyWeapons>(); };
    waypoints = std::make_unique<QV7_WaypointList>();
    teleporters = std::make_unique<QV7_Teleporters>();
    shadowMap = std::make_unique<QV7_ShadowMap>();
    shadowMap->Create();
    items = std::make_unique<QV7_ZephyrionItems>();
    shoreLines = std::make_unique<QV7_ShoreLines>();
    vegetation = std::make_unique<QV7_FadingVegetation>();
    vegetation->m_RaceIndex = raceIndex;
    frozenTime = 0;
    deviceReset = 0;
    countdown = kCountdownMs;
    musicFlag = 1;
    won = 0;
    countdownDisplay = 0;
    // From here on, SessionLostReset forwards device events to this session even while its parts
    // are still loading, which is why OnLostReset checks each part.
    g_mapSystem = this;
    g_raceSessionLostReset = &SessionLostReset;
    sceneryHold = 0;
    pauseSurface = nullptr;
    for (int& flag : releaseFlags)
        flag = 1;
}

// Sets the bar and draws a whole frame with the caption, so each step is seen even though loading
// blocks.
void QV7_MapSystem::Step(int progress, const char* caption)
{
    SetProgress(progress);
    DrawLoadingText(caption);
}

void QV7_MapSystem::LoadFiles()
{
    Step(10, "Cleaning up memory...");
    if (g_menuManager)
    {
        // The race draws the HUD page's pictures; the map's own three stay loaded.
        g_menuManager->MarkPageTexturesUsed(g_menuManager->FindPageIndex("ID_HUD"));
        RaceMapPictures pictures;
        if (mapRecord)
        {
            pictures.m_Loading = mapRecord->textures[MAP_PICTURE_LOADING];
            pictures.m_Minimap = mapRecord->textures[MAP_PICTURE_MINIMAP];
            pictures.m_MinimapDot = mapRecord->textures[MAP_PICTURE_MARKER];
        }
        g_menuManager->SwapTextureSet(1, 0, 0.0f, &pictures);
    }
    Step(15, "Loading Textures...");
    // The island's textures are the longest step: the bar crosses the 40
    // points up to the landscape's step, a frame per texture.
    MenuProgressPage textureProgress(40.0f, "Loading Textures...");
    // The island's own texture file is read with Textures2.qvx alongside; every later scenery load
    // takes these map textures.
    mapTextures.LoadMapTextures(MapFile("Map%d.tex", mapNumber), g_dataDir + "Textures2.qvx",
                                &textureProgress);
    Step(55, "Loading Landscape...");
    // The sky, water and light take their data from the landscape, so all three depend on
    // g_landscape.
    if (g_landscape)
    {
        LoadLandscapeMap(*g_landscape, g_dataDir, mapNumber, &mapTextures);
        // The sky's atlas and the water's textures and level, as the map names them.
        skyDome->TakeLandscapeMap(*g_landscape, &mapTextures);
        water->TakeLandscapeMap(*g_landscape, &mapTextures);
        SetLight();
    }
    Step(59, "Loading Effects...");
    LoadEffects();
    // The racers and the pickups show their effects on the live list.
    physicsGroup->effects.live = liveEffects.get();
    items->m_Effects = &physicsGroup->effects;
    Step(60, "Loading Physics...");
    LoadPhysics();
    Step(65, "Loading Static Objects...");
    // The sink reads the physics group's static space and geom list when called, so static
    // objects, trees and moving scenery are loaded after LoadPhysics.
    staticObjects = std::make_unique<QV7_Mesh_StaticObjects>();
    staticObjects->Load(MapFile("Map%d.sob", mapNumber), g_device, &mapTextures, SceneryGeomSink());
    Step(70, "Loading Fading Vegetation...");
    vegetation->Load(MapFile("Map%d.fvf", mapNumber), &mapTextures);
    Step(75, "Loading CheckPoints..."); // the checkpoints, then the start grid at the finish
    LoadCheckpoints();
    physicsGroup->PlaceOnStartGrid();
    Step(77, "Loading Music...");
    if (g_soundSystem)
        g_soundSystem->LoadMapSounds(mapNumber);
    // Shadows need no file, so this step only moves the bar and caption.
    Step(80, "Loading Shadows...");
    Step(82, "Loading Trees...");
    trees = std::make_unique<QV7_TreeVegetation>();
    trees->Load(MapFile("MapT%d.trs", mapNumber), g_device, &mapTextures, SceneryGeomSink());
    Step(84, "Loading Path Nodes...");
    pathFollowing = std::make_unique<QV7_PathFollowing>();
    pathFollowing->Load(MapFile("Map%d.pf", mapNumber), g_device, &mapTextures, SceneryGeomSink());
    // The rider is created after the path data and handed to it; the session owns it, and
    // DestroyMembers releases pathFollowing while the rider still exists.
    pathRider = std::make_unique<SessionPathRider>(*this);
    pathFollowing->rider = pathRider.get();
    // The waypoint step reuses the path nodes caption.
    Step(85, "Loading Path Nodes...");
    waypoints->Load(MapFile("Map%d.wap", mapNumber));
    Step(86, "Loading Teleporters...");
    teleporters->Load(MapFile("Map%d.tel", mapNumber));
    Step(87, "Loading Zephyrion Items..."); // Map%d.zph items, Map%d.ssh shorelines
    items->Load(MapFile("Map%d.zph", mapNumber), &mapTextures);
    shoreLines->Load(MapFile("Map%d.ssh", mapNumber), &mapTextures);
    Step(90, "...");
}

void QV7_MapSystem::LoadCheckpoints()
{
    checkpoints = std::make_unique<QV7_Checkpoint>();
    checkpoints->Load(MapFile("Map%d.chk", mapNumber), &mapTextures);
}

// Racer counts per mode: six in a championship, two in a quick race, four in the
// kFourRacerTutorial lesson, and one in every other tutorial and time trial.
int QV7_MapSystem::RacerCount(RaceMode mode, int raceIndex)
{
    switch (mode)
    {
    case RACE_MODE_CHAMPIONSHIP:
        return 6;
    case RACE_MODE_QUICK_RACE:
        return 2;
    case RACE_MODE_TUTORIAL:
        return raceIndex == kFourRacerTutorial ? 4 : 1;
    case RACE_MODE_TIME_TRIAL:
    default:
        return 1;
    }
}

void QV7_MapSystem::LoadEffects()
{
    globalEffects = std::make_unique<QV7_EffectsList>();
    globalEffects->m_Textures = g_itemTextures;
    // Effects common to all maps come from Map-1.efx with the item textures, and the map's own
    // come from its .efx with the map textures; the live list draws from both libraries.
    globalEffects->Load(g_dataDir + "Map-1.efx");
    mapEffects = std::make_unique<QV7_EffectsList>();
    mapEffects->m_Textures = &mapTextures;
    mapEffects->Load(MapFile("Map%d.efx", mapNumber), true);
    liveEffects = std::make_unique<QV7_EffectsListMap>();
    // Effects attached to a racer's body turn with its chassis.
    liveEffects->ownerRotation = &RacerEffects::ChassisTurn;
    liveEffects->m_GlobalLibrary = globalEffects.get();
    liveEffects->m_MapLibrary = mapEffects.get();
    liveEffects->Load(MapFile("Map%d.efm", mapNumber));
}

StaticGeomSink QV7_MapSystem::SceneryGeomSink() const
{
    StaticGeomSink sink;
    // Returns an empty sink when there is no physics group.
    if (physicsGroup)
        sink.space = physicsGroup->staticSpace, sink.geoms = &physicsGroup->geoms;
    return sink;
}

void QV7_MapSystem::LoadPhysics()
{
    physicsGroup->raceMode = int(mode);
    physicsGroup->tutorialIndex = raceIndex;
    physicsGroup->CreateWorld(RacerCount(mode, raceIndex));
    // If no racers are created, there is no player, no viewed buggy and no driver.
    if (physicsGroup->racers.Count() == 0)
        return;
    // Racer 0 is the player and is viewed first; racers from 1 on go to the computer-driver hook.
    playerRacer = physicsGroup->racers[0];
    viewedBuggy = playerRacer;
    AttachDrivers();
}

void QV7_MapSystem::AttachDrivers()
{
    // Both drivers come from the options' hooks, such as the two game functions below.
    options.attachPlayerDriver(*this, *playerRacer);
    for (int i = 1; i < physicsGroup->racers.Count(); ++i)
        options.attachComputerDriver(*physicsGroup->racers[i], i);
}

void AttachGamePlayerDriver(QV7_MapSystem& session, QV7_Buggy& racer)
{
    // The first two lessons teach driving before the turbo.
    const bool noTurbo = session.mode == RACE_MODE_TUTORIAL && session.raceIndex <= 1;
    AttachPlayerController(racer, PartItems(racer), noTurbo);
}

void AttachGameComputerDriver(QV7_Buggy& racer, int)
{
    AttachAIController(racer, PartItems(racer));
}

float LastDrawnFrameMs()
{
    return g_frameManager ? g_frameManager->m_LastFrameMs : 0.0f;
}

void QV7_MapSystem::SetLight() const
{
    if (!g_device || !g_landscape)
        return;
    // Light 0 takes the landscape's light; OnLostReset sets it again after a reset.
    g_device->SetLight(0, &g_landscape->m_Light);
    g_device->LightEnable(0, TRUE);
}

// ---- fades ----

float QV7_MapSystem::FadeOutStep(float level, float frameMs)
{
    // A zero frame time counts as 1 ms so the fade still moves: at 16 ms a frame the level falls
    // by 1.6, going from 255 to 0 in 160 frames.
    if (frameMs == 0.0f)
        frameMs = 1.0f;
    level -= 0.1f * frameMs;
    return level < 0.0f ? 0.0f : level;
}

float QV7_MapSystem::FadeInStep(float level, float frameMs)
{
    // Frames over 100 ms add only 0.1, so a stall does not jump the fade; at 16 ms the level rises
    // by 1.6.
    level += frameMs > 100.0f ? 0.1f : 0.1f * frameMs;
    // A frame time of 0 would never finish the fade.
    if (frameMs <= 0.0f)
        level += 0.1f;
    return level > 255.0f ? 255.0f : level;
}

float QV7_MapSystem::FinalFadeStep(float level, float frameMs)
{
    // A frame of a second or more leaves the level as it is.
    if (frameMs >= 1000.0f)
        return level;
    level -= 0.1f * (frameMs <= 0.0f ? 1.0f : frameMs);
    return level < 0.0f ? 0.0f : level;
}

// ---- settings ----

int QV7_MapSystem::ApplyRaceTextureFiltering()
{
    const GameSettings* settings = Settings();
    if (!settings)
        return 0;
    // The render-state cache carries the race's filtering through the reset
    // that starts the race, and through any reset in it.
    if (g_scene)
        g_scene->UseTextureFiltering(QV7_Scene::TextureFiltering::FromSettings);
    // The return value is the multisample wish: 2 at Detail 4, the FSAA setting at Detail -1, and
    // 0 otherwise.
    if (settings->Detail == 4)
        return 2;
    return settings->Detail == -1 ? settings->FSAA : 0;
}

void QV7_MapSystem::CheckController(GameSettings& settings, QV7_Joysticks& joysticks,
                                    const std::string& iniPath)
{
    // The last device whose product name equals the saved one is selected.
    int found = NO_JOYSTICK_SELECTED;
    for (int i = 0; i < joysticks.m_Devices.Count(); ++i)
        if (joysticks.m_Devices[i]->m_Instance.productName == settings.ControllerDevice)
            found = i;
    if (found != NO_JOYSTICK_SELECTED)
    {
        joysticks.Select(found);
        return;
    }
    joysticks.Select(NO_JOYSTICK_SELECTED);
    // With no match, the key bindings are reset and saved only if a device had been saved; either
    // way the setting becomes "0" both in memory and in the ini.
    if (std::strcmp(settings.ControllerDevice, "0") != 0)
    {
        ResetKeyBindings();
        SaveKeyBindings();
    }
    std::strcpy(settings.ControllerDevice, "0");
    win::WritePrivateProfileStringA("Controller", "Device", "0", iniPath);
}

// ---- running ----

void DrawLoadingText(const char* text)
{
    if (!g_frameManager)
        return;
    ShowPage(kLoadingPage, 0);
    BeginPageFrame();
    DrawLoadingCaption(text);
    g_frameManager->EndFrame();
}

void QV7_MapSystem::UpdateMusic()
{
    if (!g_soundSystem)
        return;
    // A musicFlag of 1 means piece A is playing and B is next. When the playing piece stops, the
    // next one starts at the music volume (a setting of 80 gives -1000) and the flag flips.
    SoundEntry* current = musicFlag ? g_soundSystem->m_MusicA : g_soundSystem->m_MusicB;
    SoundEntry* next = musicFlag ? g_soundSystem->m_MusicB : g_soundSystem->m_MusicA;
    if (g_soundSystem->KeepPlaying(current))
        return;
    const int music = MusicVolumeSetting();
    g_soundSystem->SetVolume(next, music == 0 ? -10000 : (music - 100) * 50);
    g_soundSystem->PlaySound(next, false);
    musicFlag = musicFlag ? 0 : 1;
}

void QV7_MapSystem::OnLostReset(int lost)
{
    // The scenery, the track items and the effect libraries come before the
    // shadow map, and the shorelines after it, once they exist.
    if (vegetation)
        vegetation->OnLostReset(lost);
    if (trees)
        trees->OnLostReset(lost);
    if (items)
        items->OnLostReset(lost);
    for (QV7_EffectsList* library : {globalEffects.get(), mapEffects.get()})
        if (library)
            library->OnLostReset(lost);
    if (shadowMap)
        shadowMap->OnLostReset(lost);
    if (shoreLines)
        shoreLines->OnLostReset(lost);
    // A loss (1) only releases; any other value also restores the light and sets deviceReset.
    if (lost == 1)
        return;
    SetLight();
    deviceReset = 1;
}

// ---- teardown ----

QV7_MapSystem::QV7_MapSystem() = default;

void QV7_MapSystem::DestroyMembers()
{
    tutorial.reset();
    shoreLines.reset();
    if (shadowMap)
        shadowMap->Destroy();
    shadowMap.reset();
    // The racers go before the live effects, not after the scenery: their
    // drivers end the effects they keep (a wreck's explosion) as they go, and
    // the track items show their pick-ups through the racers' effects.
    if (items)
        items->m_Effects = nullptr;
    physicsGroup.reset();
    liveEffects.reset();
    mapEffects.reset();
    globalEffects.reset();
    items.reset();
    waypoints.reset();
    pathFollowing.reset();
    trees.reset();
    checkpoints.reset();
    vegetation.reset();
    staticObjects.reset();
    water.reset();
    skyDome.reset();
}

QV7_MapSystem::~QV7_MapSystem()
{
    // The globals are cleared only if no later session has taken them over.
    if (g_mapSystem == this)
    {
        g_mapSystem = nullptr;
        g_raceSessionLostReset = nullptr;
    }
    DestroyMembers();
    // The map textures go last, after every part that was loaded with them.
    mapTextures.Destroy();
}
