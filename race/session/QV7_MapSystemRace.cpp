// The race frame: race logic, the shadow, reflection and main passes, the
// physics step, the HUD, the countdown, the pause and Escape keys and the
// end of the race, run by RaceLoop; and the same scene drawn into the pause
// surface.
#include "race/session/QV7_MapSystem.h"

#include "effects/EffectDrawWarmUp.h"
#include "effects/QV7_EffectsListMap.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_DebugConsole.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_RenderSurface.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Screen2D.h"
#include "engine/QV7_ShadowMap.h"
#include "framegate/QV7_FrameGate.h"
#include "gui/QV7_MenuManager.h"
#include "media/QV7_Input.h"
#include "media/QV7_SoundSystem.h"
#include "race/combat/QV7_Teleporters.h"
#include "race/physics/GroupPickupRacers.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/RaceHud.h"
#include "race/session/RaceLoop.h"
#include "race/session/RacePassClock.h"
#include "race/session/RaceRules.h"
#include "race/session/RaceWiringEffects.h"
#include "race/track/QV7_Checkpoint.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"
#include "world/QV7_FadingVegetation.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_Mesh_StaticObjects.h"
#include "world/QV7_PathFollowing.h"
#include "world/QV7_ShoreLines.h"
#include "world/QV7_SkyDome.h"
#include "world/QV7_TreeVegetation.h"
#include "world/QV7_Water.h"
#include "world/QV7_ZephyrionItems.h"

namespace
{
constexpr InputCode kEscapeKey = 1;

GameSettings* Settings()
{
    return g_windowsData ? &g_windowsData->m_Settings : nullptr;
}

bool KeyDown(KeyAction action)
{
    const GameSettings* settings = Settings();
    if (!g_input || !settings)
        return false;
    return g_input->IsKeyDown(settings->Keys[action][0]) || g_input->IsKeyDown(settings->Keys[action][1]);
}

bool ReflectionsOn()
{
    const GameSettings* settings = Settings();
    return settings && (settings->Detail > 0 || settings->force_ReflectiveWater == 1);
}

int Detail()
{
    const GameSettings* settings = Settings();
    return settings ? settings->Detail : 0;
}

// The countdown's lines, with Debug 1 only: printed on the debug console
// for whoever watches the start, never written to the log file.
void ConsoleLine(const char* line)
{
    const GameSettings* settings = Settings();
    if (!settings || settings->Debug != 1 || !g_debugConsole)
        return;
    g_debugConsole->PrintText(line);
}

void RaceLogic(QV7_MapSystem& session, int& step)
{
    step = 1;
    QV7_PhysicsGroup& group = *session.physicsGroup;
    for (QV7_Buggy* racer : group.racers)
        racer->UpdateCamera();
    if (session.checkpoints)
        session.checkpoints->TestPassing(group.racers);
    step = 4;
    session.TestPickups();
    if (session.teleporters)
        session.teleporters->Update(group);
}

// The scenery drawn in more than one pass; pass 0 main, 1 reflection. The
// main pass receives the session's shadows.
void RenderStaticObjects(QV7_MapSystem& session, int pass)
{
    if (session.staticObjects)
        session.staticObjects->Render(pass, session.shadowMap.get());
}

void RenderLandscape(QV7_MapSystem& session, int pass)
{
    if (g_landscape)
        g_landscape->Render(pass, session.shadowMap.get());
}

// The island's sun lights the shadows; straight down without an island.
D3DXVECTOR3 SunDirection()
{
    D3DXVECTOR3 sun(0.0f, -1.0f, 0.0f);
    if (g_landscape)
        g_landscape->SunDirection(&sun);
    return sun;
}

void RenderMovingScenery(QV7_MapSystem& session, int pass)
{
    if (session.pathFollowing)
        session.pathFollowing->Render(pass);
}

void RenderTrees(QV7_MapSystem& session, int pass)
{
    if (session.trees)
        session.trees->Render(pass);
}

void RenderCheckpoints(QV7_MapSystem& session)
{
    if (!session.checkpoints)
        return;
    session.checkpoints->Render();
    RaceWiringEffects::CopyCheckpointMarkers(session);
}

void RenderVegetation(QV7_MapSystem& session)
{
    if (session.vegetation)
        session.vegetation->Render();
}

void ShadowPass(QV7_MapSystem& session, int& step)
{
    step = 6;
    if (!session.shadowMap || session.shadowMap->BeginShadowPass(SunDirection()) != 1)
        return;
    session.physicsGroup->DoRender(0, 1);
    session.shadowMap->EndShadowPass();
}

void ReflectionPass(QV7_MapSystem& session, int& step)
{
    if (!ReflectionsOn() || !session.water)
        return;
    step = 7;
    session.ApplyViewedCamera();
    step = 8;
    session.water->BeginReflection();
    step = 9;
    RenderLandscape(session, 1);
    if (Detail() > 1)
    {
        step = 11;
        session.physicsGroup->DoRender(1, 0);
        step = 12;
        RenderStaticObjects(session, 1);
        step = 13;
        RenderMovingScenery(session, 1);
    }
    if (Detail() > 2)
    {
        step = 14;
        if (g_scene)
            g_scene->SetRenderState(0, D3DRS_CLIPPLANEENABLE);
        step = 15;
        RenderTrees(session, 1);
    }
    step = 16;
    session.water->EndReflection();
}

// Everything of the main pass from the sky to the step; withReflection
// draws the reflective water from this frame's reflection.
void MainPass(QV7_MapSystem& session, int& step, bool firstPass)
{
    step = 19;
    if (session.skyDome)
        session.skyDome->Render(0);
    RacePassClock::Charge(RacePass::Sky);
    step = 20;
    if (firstPass && session.liveEffects)
        session.liveEffects->Update();
    RacePassClock::Charge(RacePass::Effects);
    RenderStaticObjects(session, 0);
    step = 21;
    RenderCheckpoints(session);
    RacePassClock::Charge(RacePass::StaticObjects);
    step = 22;
    RenderLandscape(session, 0);
    RacePassClock::Charge(RacePass::Landscape);
    step = 23;
    RenderMovingScenery(session, 0);
    RacePassClock::Charge(RacePass::MovingScenery);
    step = 24;
    RenderTrees(session, 0);
    RacePassClock::Charge(RacePass::Trees);
    step = 25;
    if (session.items)
        session.items->Render();
    step = 26;
    if (session.staticObjects)
        session.staticObjects->RenderBlended();
    RacePassClock::Charge(RacePass::StaticObjects);
    step = 27;
    session.physicsGroup->DoRender(0, 0);
    RacePassClock::Charge(RacePass::Buggies);
    if (session.water && ReflectionsOn())
    {
        step = 31;
        session.water->RenderReflective();
    }
    else if (session.water)
    {
        step = 32;
        session.water->RenderSimple();
    }
    RacePassClock::Charge(RacePass::Water);
    if (session.shoreLines)
        session.shoreLines->Render();
    RacePassClock::Charge(RacePass::Shorelines);
    step = 33;
    RenderVegetation(session);
    RacePassClock::Charge(RacePass::Vegetation);
    if (session.liveEffects)
        session.liveEffects->Render();
    if (session.pathFollowing)
        session.pathFollowing->Update();
    RacePassClock::Charge(RacePass::Effects);
    session.physicsGroup->DoRenderLast();
    RacePassClock::Charge(RacePass::Buggies);
    session.physicsGroup->Step();
    RacePassClock::Charge(RacePass::Physics);
    for (QV7_Buggy* racer : session.physicsGroup->racers)
        racer->Weapons().PlaceEffects();
    RacePassClock::Charge(RacePass::Effects);
}

// The clocks of a released race run every frame, with or without the HUD.
void AdvanceRaceClocks(QV7_MapSystem& session, float frameMs)
{
    if (session.releaseFlags[0] != 0 || !session.physicsGroup)
        return;
    for (QV7_Buggy* racer : session.physicsGroup->racers)
    {
        racer->currentLapTime += frameMs;
        racer->totalTime += frameMs;
    }
}

void RunCountdown(QV7_MapSystem& session, float frameMs)
{
    const std::vector<race::CountdownEvent> events =
        race::AdvanceCountdown({session.countdown, session.releaseFlags, session.countdownDisplay}, frameMs);
    for (const race::CountdownEvent& event : events)
    {
        ConsoleLine(event.line);
        if (event.sound == race::CountdownEvent::NONE || !g_soundSystem || !g_camera)
            continue;
        SoundEntry* horn =
            g_soundSystem
                ->m_Slots[event.sound == race::CountdownEvent::HORN ? SOUND_STARTHORN : SOUND_STARTHORNLONG];
        g_soundSystem->PlaySoundAt(horn, g_camera->m_Eye.x, g_camera->m_Eye.y, g_camera->m_Eye.z);
    }
}

void Pause(int pause)
{
    if (g_soundSystem)
        g_soundSystem->Pause(pause);
}

// Whether the player's race is over by its mode's rule; shows the results
// page that ends it.
bool RaceOver(QV7_MapSystem& session)
{
    QV7_Buggy* player = session.playerRacer;
    if (!player || player->controllerKind != QV7_Buggy::CONTROLLER_PLAYER)
        return false;
    if (session.mode == RACE_MODE_TUTORIAL)
    {
        if (!session.tutorial || session.tutorial->finished != 1)
            return false;
        Pause(1);
        return true;
    }
    if (player->lapCounter < race::FinishLap(session.mode))
        return false;
    Pause(1);
    if (session.mode == RACE_MODE_TIME_TRIAL)
    {
        QV7_MapSystem::ShowTimeTrialResults(&session);
        return true;
    }
    // The last championship race, not won before, shows no results: the
    // session's end plays the finale if the player is first, and only the
    // finale, seen to its end, wins it. Won here at the finish, a window
    // closed before the finale's pages were over would keep the win and
    // lose the finale for good.
    if (session.mode == RACE_MODE_CHAMPIONSHIP &&
        session.raceIndex == QV7_MapSystem::FinalChampionshipRace() && !session.alreadyWon)
        return true;
    QV7_MapSystem::ShowRaceResults(&session);
    return true;
}

// The pause and Escape keys; true when the player leaves the race. The pause
// text is the HUD's own, found with the HUD's page: the escape menu leaves
// its own page current.
bool HandleKeys(QV7_MapSystem& session, QV7_Menu_hWnd* pauseText, bool& pauseLatch, bool& escapeLatch)
{
    const bool pauseDown = KeyDown(KEY_Pause);
    if (pauseDown && !pauseLatch)
    {
        Pause(1);
        session.RunPauseScreen(pauseText);
        Pause(0);
    }
    pauseLatch = pauseDown;
    const bool escapeDown = g_input && g_input->IsKeyDown(kEscapeKey);
    const bool pressed = escapeDown && !escapeLatch;
    escapeLatch = escapeDown;
    if (!pressed)
        return false;
    Pause(1);
    if (session.RunEscMenu() == 1)
        return true;
    Pause(0);
    // The key that closed the menu is still down: it must not open it again.
    escapeLatch = g_input && g_input->IsKeyDown(kEscapeKey);
    return false;
}

// Every effect of the race's two libraries drawn once in front of the
// camera, so that the first shot, hit or explosion of the race draws with
// states the device has already built.
void WarmUpEffects(QV7_MapSystem& session)
{
    constexpr float kAhead = 1000.0f;
    QV7_EffectsListMap* live = session.liveEffects.get();
    if (!live || !g_camera)
        return;
    D3DXVECTOR3 forward = g_camera->m_Target - g_camera->m_Eye;
    if (D3DXVec3LengthSq(&forward) > 0.0f)
        D3DXVec3Normalize(&forward, &forward);
    const D3DXVECTOR3 at = g_camera->m_Eye + kAhead * forward;
    for (QV7_EffectsList* library : {live->m_GlobalLibrary, live->m_MapLibrary})
        if (library)
            WarmUpEffectDraws(*library, at);
}

// What a race frame draws after the shadow and reflection passes.
void WarmUpMainPass(QV7_MapSystem& session, RaceHud& hud)
{
    if (session.skyDome)
        session.skyDome->Render(0);
    RenderStaticObjects(session, 0);
    RenderCheckpoints(session);
    RenderLandscape(session, 0);
    RenderMovingScenery(session, 0);
    session.physicsGroup->DoRender(0, 0);
    RenderTrees(session, 0);
    RenderVegetation(session);
    if (session.items)
        session.items->Render();
    if (session.staticObjects)
        session.staticObjects->RenderBlended();
    if (session.water && ReflectionsOn())
        session.water->RenderReflective();
    else if (session.water)
        session.water->RenderSimple();
    if (session.shoreLines)
        session.shoreLines->Render();
    if (session.liveEffects)
        session.liveEffects->Render();
    WarmUpEffects(session);
    session.physicsGroup->DoRenderLast();
    hud.Draw(session);
}

// One frame of everything a race frame draws, behind the black of the fade.
void WarmUpDraws(QV7_MapSystem& session, RaceHud& hud)
{
    int step = 0;
    ShadowPass(session, step);
    ReflectionPass(session, step);
    session.ApplyViewedCamera();
    g_frameManager->BeginFrame();
    WarmUpMainPass(session, hud);
    if (g_screen2D)
    {
        g_screen2D->Begin2D();
        g_screen2D->DrawFade(0);
        g_screen2D->End2D();
    }
    g_frameManager->EndFrame();
}

// The camera culls nothing while it lives.
struct SeeingEverything
{
    SeeingEverything()
    {
        if (g_camera)
            g_camera->m_SeesEverything = true;
    }
    ~SeeingEverything()
    {
        if (g_camera)
            g_camera->m_SeesEverything = false;
    }
    SeeingEverything(const SeeingEverything&) = delete;
    SeeingEverything& operator=(const SeeingEverything&) = delete;
};

// Built behind the loading page, so that the countdown does not wait for it:
// every program and state of the race's passes (the device builds them on
// first use). The frame is drawn twice, as a race frame starts from the
// states the one before it left (the fog, the blending of the HUD), not from
// the loading page's; the second is not counted by the frame counter.
// None of it is a frame of the race: the draws and the step after them run
// with the frame's clock at naught, so that the loading's and the warm-up's
// own length on this machine (which the frame clock would hand them) move
// nothing (not the scenery, the checkpoints' timers, the drivers' timers nor
// the physics' first steps), and a race given the same frame times is the
// same race on any machine at any load.
void WarmUpFrame(QV7_MapSystem& session, RaceHud& hud)
{
    if (g_camera)
        g_camera->UpdateProjection();
    if (g_input)
        g_input->Poll();
    {
        SeeingEverything seeing;
        g_frameManager->m_LastFrameMs = 0.0f;
        WarmUpDraws(session, hud);
        const int frameCounter = g_frameManager->m_FrameCounter;
        g_frameManager->m_LastFrameMs = 0.0f;
        WarmUpDraws(session, hud);
        g_frameManager->m_FrameCounter = frameCounter;
    }
    g_frameManager->m_LastFrameMs = 0.0f;
    session.physicsGroup->Step();
}

// A race ended by a data error: logged with its step, and its sounds paused
// as a race that ends in the ordinary way pauses them, so that the engine
// notes and other loops do not play on under the closing fade.
void EndOnSessionCrash(int step)
{
    QV7_Logger::Log(g_logger, "ERROR: QV7_MapSystem Game Session Crash");
    QV7_Logger::Log(g_logger, "ERROR: ERROR CODE: ING%d", step);
    if (g_scene && g_scene->m_Open)
    {
        QV7_Logger::Log(g_logger, "OUTPUT: Error in 'ACTIVE' rendering environment");
        g_scene->EndWorkSpace(0);
    }
    Pause(1);
}

void PlayRaceMusic()
{
    if (!g_soundSystem)
        return;
    const GameSettings* settings = Settings();
    const int music = settings ? settings->MusicVolume : 0;
    g_soundSystem->SetVolume(g_soundSystem->m_MusicA, music == 0 ? -10000 : (music - 100) * 50);
    g_soundSystem->PlaySound(g_soundSystem->m_MusicA, false);
}

void LeaveRace()
{
    if (g_frameManager)
    {
        g_frameManager->BeginFrame();
        if (g_screen2D)
        {
            g_screen2D->Begin2D();
            g_screen2D->DrawFade(0);
            g_screen2D->End2D();
        }
        g_frameManager->EndFrame();
    }
    Pause(1);
}

enum class FrameEnd
{
    CONTINUE,
    LEAVE,
    QUIT
};
} // namespace

struct RaceLoopState
{
    RaceHud hud;
    int hudState = 1;
    bool pauseLatch = true;
    bool escapeLatch = true;
    int step = 0;
};

namespace
{
FrameEnd RaceFrame(QV7_MapSystem& session, RaceLoopState& loop)
{
    loop.step = 1;
    session.UpdateMusic();
    if (g_soundSystem)
        g_soundSystem->Update();
    const FrameResult gate = PumpFrame();
    if (gate == FRAME_QUIT)
        return FrameEnd::QUIT;
    if (gate == FRAME_SKIP)
        return FrameEnd::CONTINUE;
    if (g_input)
        g_input->Poll();
    RacePassClock::Start();
    RaceLogic(session, loop.step);
    RacePassClock::Charge(RacePass::Logic);
    ShadowPass(session, loop.step);
    RacePassClock::Charge(RacePass::Shadow);
    ReflectionPass(session, loop.step);
    RacePassClock::Charge(RacePass::Reflection);
    loop.step = 17;
    g_frameManager->BeginFrame();
    loop.step = 18;
    session.ApplyViewedCamera();
    if (session.frozenTime == 1)
        g_frameManager->m_LastFrameMs = 0.0f;
    const float frameMs = g_frameManager->m_LastFrameMs;
    MainPass(session, loop.step, true);
    AdvanceRaceClocks(session, frameMs);
    loop.hudState = race::NextHudState(loop.hudState, KeyDown(KEY_HideHUD));
    loop.step = 39;
    if (loop.hudState > 0)
        loop.hud.Draw(session);
    loop.step = 46;
    if (g_screen2D)
    {
        g_screen2D->Begin2D();
        if (session.mode == RACE_MODE_TUTORIAL && session.tutorial)
            session.tutorial->Update(frameMs);
        g_screen2D->End2D();
    }
    RacePassClock::Charge(RacePass::Hud);
    g_frameManager->EndFrame();
    RacePassClock::Charge(RacePass::Present);
    loop.step = 47;
    if (session.mode == RACE_MODE_TUTORIAL && session.tutorial)
    {
        session.tutorial->HandleRequests();
        if (!session.tutorial->countdownEnabled)
            for (int& flag : session.releaseFlags)
                flag = 0;
    }
    RunCountdown(session, frameMs);
    loop.step = 48;
    if (HandleKeys(session, loop.hud.pauseText, loop.pauseLatch, loop.escapeLatch))
        return FrameEnd::LEAVE;
    loop.step = 49;
    return RaceOver(session) ? FrameEnd::LEAVE : FrameEnd::CONTINUE;
}
} // namespace

void QV7_MapSystem::TestPickups()
{
    if (!items || !physicsGroup)
        return;
    GroupPickupRacers racers(*physicsGroup, g_profiles ? g_profiles->words : nullptr);
    items->UpdatePickups(racers);
}

int QV7_MapSystem::ReleaseFlagIndex(int racerIndex)
{
    if (racerIndex <= 1)
        return 0;
    return racerIndex - 1 < kReleaseFlagCount - 1 ? racerIndex - 1 : kReleaseFlagCount - 1;
}

void QV7_MapSystem::RunRace(QV7_MapSystem& session)
{
    RaceLoop loop(session);
    while (loop.Frame() == RaceLoop::CONTINUE)
    {
    }
}

RaceLoop::RaceLoop(QV7_MapSystem& session) : m_Session(session)
{
    if (!g_frameManager || !session.physicsGroup)
    {
        m_Outcome = QUIT;
        return;
    }
    if (g_profiles)
        for (int32_t& counter : g_profiles->words)
            counter = 0;
    m_State = std::make_unique<RaceLoopState>();
    const GameSettings* settings = Settings();
    int width = settings && settings->ScreenWidth > 0 ? settings->ScreenWidth : 800;
    int height = settings && settings->ScreenHeight > 0 ? settings->ScreenHeight : 600;
    m_State->hud.Layout(width, height);
    if (g_menuManager && m_State->hud.page >= 0)
        g_menuManager->m_CurrentPage = m_State->hud.page;
    if (session.mode == RACE_MODE_TUTORIAL)
        session.SetUpTutorial();
    QV7_MapSystem::ResizeBackBuffer(width, height);
    // A window keeps its own size: the HUD and the frozen picture follow the
    // back buffer the race really draws into.
    if (g_engine && g_device)
    {
        const int drawnWidth = int(g_engine->m_PresentParameters.BackBufferWidth);
        const int drawnHeight = int(g_engine->m_PresentParameters.BackBufferHeight);
        if (drawnWidth > 0 && drawnHeight > 0 && (drawnWidth != width || drawnHeight != height))
        {
            width = drawnWidth;
            height = drawnHeight;
            m_State->hud.Layout(width, height);
        }
    }
    if (!session.pauseSurface)
        session.pauseSurface = QV7_RenderSurface::Create(width, height, width, height);
    // After the back buffer's reset, so that it draws into the buffers the
    // race draws into. A data error in it ends the race as one in a frame does.
    try
    {
        WarmUpFrame(session, m_State->hud);
    }
    catch (...)
    {
        EndOnSessionCrash(m_State->step);
        m_Outcome = FAILED;
        return;
    }
    PlayRaceMusic();
    // The race's time starts here: the warm-up's length, seconds on a slow
    // machine, would otherwise move the scenery and the computer drivers'
    // timers in the first frame.
    g_frameManager->RestartClock();
}

RaceLoop::~RaceLoop() = default;

RaceLoop::Outcome RaceLoop::Frame()
{
    if (m_Outcome != CONTINUE)
        return m_Outcome;
    FrameEnd end = FrameEnd::CONTINUE;
    try
    {
        end = RaceFrame(m_Session, *m_State);
    }
    // A data error inside a frame ends the race, not the game: the caller
    // tears the session down and the menus go on.
    catch (...)
    {
        EndOnSessionCrash(m_State->step);
        return m_Outcome = FAILED;
    }
    if (end == FrameEnd::QUIT)
        return m_Outcome = QUIT;
    if (end == FrameEnd::LEAVE)
    {
        LeaveRace();
        return m_Outcome = LEFT;
    }
    return CONTINUE;
}

QV7_Buggy* QV7_MapSystem::Viewed()
{
    if (!physicsGroup)
        return nullptr;
    if (!viewedBuggy || physicsGroup->racers.IndexOf(viewedBuggy) < 0)
        viewedBuggy = playerRacer;
    return viewedBuggy;
}

void QV7_MapSystem::ApplyViewedCamera()
{
    if (QV7_Buggy* viewed = Viewed())
        viewed->ApplyCamera();
}

void QV7_MapSystem::ResizeBackBuffer(int width, int height)
{
    if (!g_engine || !g_device)
        return;
    g_engine->m_FullScreenWidth = width;
    g_engine->m_FullScreenHeight = height;
    g_engine->Initialize(1);
}

void QV7_MapSystem::RenderFrameNoHud(QV7_MapSystem& session)
{
    if (!session.physicsGroup)
        return;
    int step = 0;
    RaceLogic(session, step);
    ShadowPass(session, step);
    if (session.pauseSurface)
        session.pauseSurface->BeginScene();
    session.ApplyViewedCamera();
    MainPass(session, step, false);
    if (session.pauseSurface)
        session.pauseSurface->EndScene();
}
