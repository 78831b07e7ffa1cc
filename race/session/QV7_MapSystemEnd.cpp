// The end of a race session: the menus' filtering back, the advert page,
// the championship finale after the last race is won, the loading page
// faded in over the fading race music, and every member destroyed behind
// the progress bar.
#include "race/session/QV7_MapSystem.h"

#include "engine/QV7_Engine.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_RenderSurface.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Screen2D.h"
#include "engine/QV7_ShadowMap.h"
#include "framegate/QV7_FrameGate.h"
#include "gui/MenuPage.h"
#include "gui/QV7_MenuManager.h"
#include "gui/QV7_Menu_ProgressBar.h"
#include "media/QV7_Input.h"
#include "media/QV7_SoundSystem.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/ProfileRecord.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_ResultsPages.h"
#include "race/session/RaceFinale.h"
#include "race/session/RaceRules.h"
#include "race/session/RaceWiring.h"
#include "race/track/QV7_WaypointList.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Windows.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_MapsSort.h"
#include "world/QV7_SkyDome.h"
#include "world/QV7_Water.h"
#include "world/QV7_ZephyrionItems.h"

#include <algorithm>
#include <vector>

namespace
{
// The menus are laid out for 800 x 600 and always run at it.
constexpr int kMenuWidth = 800;
constexpr int kMenuHeight = 600;
constexpr int32_t kFinalePrize = 50000;

bool Quitting()
{
    return g_windowsData && g_windowsData->m_Quit != 0;
}

void Progress(int value, const char* caption)
{
    if (g_menuManager)
    {
        g_menuManager->m_CurrentPage = 0;
        if (auto* bar =
                dynamic_cast<QV7_Menu_Progress*>(g_menuManager->FindControl("IDPROGRESSBAR", kMenuAnyType)))
            bar->m_Value = float(value);
    }
    if (!Quitting())
        DrawLoadingText(caption);
}

// The menus' anti-aliasing and filtering, from what the adapter offers; the
// render-state cache keeps the filtering through the reset to the menus'
// resolution that follows, and through any later one.
void RestoreMenuFiltering()
{
    if (!g_engine)
        return;
    g_engine->m_MultisampleWish = MenuQualityStep(g_engine->m_HighestMultisample);
    if (g_scene)
        g_scene->UseTextureFiltering(QV7_Scene::TextureFiltering::Menus);
}

int MusicVolumeAt(float level)
{
    const int music = g_windowsData ? g_windowsData->m_Settings.MusicVolume : 0;
    if (music == 0)
        return -10000;
    return int((255.0f - level) / 255.0f * float(music) - 100.0f) * 50;
}

// The loading page faded in while both race music pieces fade out.
void FadeInLoadingPage(const QV7_MapSystem& session)
{
    if (g_menuManager)
    {
        g_menuManager->m_CursorFlag = 0;
        g_menuManager->m_CurrentPage = 0;
        if (auto* bar =
                dynamic_cast<QV7_Menu_Progress*>(g_menuManager->FindControl("IDPROGRESSBAR", kMenuAnyType)))
            bar->m_Value = 0.0f;
    }
    for (float level = 0.0f; level < 255.0f && g_frameManager;)
    {
        if (g_soundSystem)
        {
            g_soundSystem->SetVolume(g_soundSystem->m_MusicA, MusicVolumeAt(level));
            g_soundSystem->SetVolume(g_soundSystem->m_MusicB, MusicVolumeAt(level));
        }
        const FrameResult gate = PumpFrame();
        if (gate == FRAME_QUIT)
            break;
        if (gate == FRAME_RENDER)
        {
            if (g_input)
                g_input->Poll();
            g_frameManager->BeginFrame();
            if (g_menuManager)
                g_menuManager->RenderCurrentPage();
            if (g_screen2D)
            {
                g_screen2D->Begin2D();
                g_screen2D->DrawFade(int(level));
                g_screen2D->End2D();
            }
            g_frameManager->EndFrame();
        }
        const float ms = session.FrameMs();
        level += 0.1f * (ms > 0.0f ? ms : 1.0f);
    }
    if (g_soundSystem)
    {
        g_soundSystem->StopSound(g_soundSystem->m_MusicA);
        g_soundSystem->StopSound(g_soundSystem->m_MusicB);
    }
}
} // namespace

int QV7_MapSystem::PlayerPlace() const
{
    if (!physicsGroup || physicsGroup->racers.Count() <= 1 || !playerRacer ||
        playerRacer->controllerKind != QV7_Buggy::CONTROLLER_PLAYER)
        return 1;
    std::vector<const QV7_Buggy*> racers(physicsGroup->racers.begin(), physicsGroup->racers.end());
    return race::RacePosition(racers, 0);
}

int QV7_MapSystem::DemoEndRace()
{
    const int last = FinalChampionshipRace();
    return last < PROFILE_RACE_COUNT - 1 ? last : 1;
}

// Only the championship leads to the demo's end: a tutorial of the same
// index is a lesson on the way, not the end of anything.
bool QV7_MapSystem::AdvertDue() const
{
    return loaded && mode == RACE_MODE_CHAMPIONSHIP && raceIndex == DemoEndRace() && PlayerPlace() == 1;
}

// The finale is a thing to be seen: a game that is closing (during the
// last race's load, while leading it, or while the results page is up)
// plays none, and so pays nothing and wins nothing; the pilot meets it on
// the next run. A race left through the escape menu while first keeps it.
bool QV7_MapSystem::FinaleDue() const
{
    return loaded && !Quitting() && mode == RACE_MODE_CHAMPIONSHIP && raceIndex == FinalChampionshipRace() &&
           !alreadyWon && PlayerPlace() == 1;
}

int QV7_MapSystem::FinalChampionshipRace()
{
    // A championship may have fewer races than the profile's 20 places (the
    // demo's has three); its finale must still be reachable.
    const int listed = g_mapsSort ? g_mapsSort->ListCount(QV7_MapsSort::kChampionshipList) : 0;
    return listed > 0 ? std::min(listed, PROFILE_RACE_COUNT) - 1 : PROFILE_RACE_COUNT - 1;
}

bool QV7_MapSystem::PlayFinale()
{
    options.runFinaleScreens(*this);
    // Closed while its pages played: the finale was not seen to its end.
    if (Quitting())
        return false;
    won = 1;
    ProfileRecord* profile = g_profiles ? g_profiles->currentProfile : nullptr;
    if (profile)
        profile->money += kFinalePrize;
    if (playerRacer)
        QV7_ResultsPages::RecordBestTime(raceIndex, *playerRacer, QV7_ResultsPages::LocalNow());
    return true;
}

bool QV7_MapSystem::EndSession(QV7_MapSystem* session, void (*showAdvertPage)())
{
    if (!session)
        return false;
    RaceWiring::SessionEnd(*session);
    if (g_soundSystem)
        g_soundSystem->StopAllWhilePaused();
    if (g_renderSurfaces && session->pauseSurface)
        DeleteRenderSurface(session->pauseSurface);
    session->pauseSurface = nullptr;
    RestoreMenuFiltering();
    ResizeBackBuffer(kMenuWidth, kMenuHeight);
    // The demo's last race is also its finale: the won screen and credits
    // come first, the page that ends the demo after them.
    const bool advertDue = session->AdvertDue() && showAdvertPage;
    if (advertDue && !session->FinaleDue())
        showAdvertPage();
    if (g_mapSystem == session)
    {
        g_mapSystem = nullptr;
        g_raceSessionLostReset = nullptr;
    }
    bool finale = false;
    if (session->FinaleDue())
    {
        finale = session->PlayFinale();
        if (advertDue && finale)
            showAdvertPage();
    }
    if (g_frameManager)
        FadeInLoadingPage(*session);
    session->TearDown();
    delete session;
    return finale;
}

void QV7_MapSystem::TearDown()
{
    Progress(1, "Cleaning Memory...");
    mapTextures.FreeAll();
    Progress(10, "Cleaning Memory...");
    if (g_landscape)
        g_landscape->Unload();
    Progress(20, "Loading menu textures...");
    // The bar crosses the 60 points up to the music's step, a frame per menu texture.
    if (g_menuManager)
        g_menuManager->SwapTextureSet(0, 1, 60.0f, nullptr);
    Progress(80, "Loading menu music...");
    if (g_soundSystem)
        g_soundSystem->LoadMenuSounds();
    if (g_menuManager)
        if (MenuPage* loading = g_menuManager->FindPage("ID_LOADING_GAME"))
            loading->m_BackgroundOverride = nullptr;
    DestroyMembers();
}
