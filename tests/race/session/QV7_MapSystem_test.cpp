// The race session on the null device: demo island 1 loaded from the demo
// data as the game loads it, the racers of each race mode, a broken island file ending the
// load with nothing left behind, device loss during a session, the fades'
// frame steps and the controller check.
#include "effects/QV7_EffectsListMap.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_RenderSurface.h"
#include "engine/QV7_ShadowMap.h"
#include "figures/DriverAnimation.h"
#include "gui/MenuPage.h"
#include "gui/QV7_FontsHandler.h"
#include "gui/QV7_MenuManager.h"
#include "gui/QV7_Menu_Caption.h"
#include "media/QV7_Input.h"
#include "media/QV7_Joysticks.h"
#include "media/QV7_SoundSystem.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/null/NullGfx.h"
#include "platform/input/null/NullInput.h"
#include "platform/sound/null/NullSound.h"
#include "platform/win/Ini.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/combat/QV7_Teleporters.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "race/session/RaceRules.h"
#include "race/session/RaceWiring.h"
#include "race/track/QV7_WaypointList.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "tests/tools/DemoDataFolder.h"
#include "tests/world/LandscapeTestSupport.h"
#include "tools/demo/DemoData.h"
#include "world/QV7_MapsSort.h"
#include "world/QV7_Mesh_StaticObjects.h"
#include "world/QV7_PathFollowing.h"
#include "world/QV7_SkyDome.h"
#include "world/QV7_TreeVegetation.h"
#include "world/QV7_Water.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct Recorded
{
    int players = 0;
    std::vector<int> computers;
    std::vector<std::string> log;
};
Recorded& Record()
{
    static Recorded record;
    return record;
}

class MapSystemTest : public landscapetest::LandscapeFixture
{
  protected:
    static void SetUpTestSuite()
    {
        data = demotest::WriteDemoDataFolder("session");
        ASSERT_FALSE(data.empty());
    }
    static void TearDownTestSuite() { demotest::RemoveFolder(data); }
    void SetUp() override
    {
        LandscapeFixture::SetUp();
        savedData = g_dataDir;
        savedProgram = g_programDir;
        g_dataDir = data;
        g_programDir = dir;
        Record() = Recorded();
        QV7_Logger::SetConsoleEcho([](const char* text) { Record().log.emplace_back(text); });
        // Drivers counted instead of attached.
        options.attachPlayerDriver = [](QV7_MapSystem&, QV7_Buggy&) { ++Record().players; };
        options.attachComputerDriver = [](QV7_Buggy&, int index) { Record().computers.push_back(index); };
        // A steady 100 ms frame keeps every fade a few dozen frames long.
        options.frameMs = [] { return 100.0f; };
    }
    void TearDown() override
    {
        QV7_MapSystem::EndSession(g_mapSystem);
        g_dataDir = savedData;
        g_programDir = savedProgram;
        LandscapeFixture::TearDown();
    }
    QV7_MapSystem* LoadIsland1(RaceMode mode, int raceIndex = 0)
    {
        return QV7_MapSystem::Load(0, 1, 2, nullptr, mode, raceIndex, options);
    }
    // The racers get the game's own drivers.
    void UseTheGamesDrivers()
    {
        const RaceSessionOptions game;
        options.attachPlayerDriver = game.attachPlayerDriver;
        options.attachComputerDriver = game.attachComputerDriver;
    }
    static void ExpectNothingLeft()
    {
        EXPECT_EQ(g_mapSystem, nullptr);
        EXPECT_EQ(g_raceSessionLostReset, nullptr);
        EXPECT_EQ(g_water, nullptr);
        EXPECT_EQ(g_skyDome, nullptr);
        EXPECT_EQ(g_physicsGroup, nullptr);
        EXPECT_EQ(g_staticObjects, nullptr);
        EXPECT_EQ(g_treeVegetation, nullptr);
        EXPECT_EQ(g_pathFollowing, nullptr);
    }
    static std::string data;
    std::string savedData, savedProgram;
    RaceSessionOptions options;
};
std::string MapSystemTest::data;

// The loading page's frames as the null device drew them, each frame with
// no fade over it as (progress, caption glyphs): the progress bar is the
// page's last picture (its fill's texture runs to a hundredth of the value),
// and the caption is the font's draw after it, two triangles a glyph.
std::vector<std::pair<int, int>> LoadingFramesDrawn()
{
    const std::vector<std::string>& calls = gfx::null::Calls();
    const std::vector<gfx::null::UserDraw>& draws = gfx::null::UserDraws();
    std::vector<std::pair<int, int>> frames;
    size_t frameStart = 0, next = 0;
    for (size_t present = 0; present < calls.size(); ++present)
    {
        if (calls[present].rfind("Present(", 0) != 0)
            continue;
        const gfx::null::UserDraw* bar = nullptr;
        bool faded = false;
        for (; next < draws.size() && draws[next].call < present; ++next)
        {
            if (draws[next].call < frameStart)
                continue;
            if (draws[next].texture == "null")
                faded = true;
            else
                bar = &draws[next];
        }
        int glyphs = -1;
        for (size_t call = bar ? bar->call + 1 : present; call < present && glyphs < 0; ++call)
        {
            unsigned type = 0, start = 0, triangles = 0;
            if (std::sscanf(calls[call].c_str(), "DrawPrimitive(%u,%u,%u)", &type, &start, &triangles) == 3)
                glyphs = int(triangles / 2);
        }
        frameStart = present + 1;
        if (faded || !bar || glyphs < 0)
            continue;
        constexpr size_t kUOffset = 5 * sizeof(float); // x, y, z, rhw, colour, then u
        float mostU = 0.0f;
        for (size_t at = kUOffset; at + sizeof(float) <= bar->vertices.size(); at += bar->stride)
        {
            float u = 0.0f;
            std::memcpy(&u, bar->vertices.data() + at, sizeof u);
            mostU = std::max(mostU, u);
        }
        frames.emplace_back(int(std::lround(mostU * 100.0f)), glyphs);
    }
    return frames;
}

// Loading steps as (progress, caption).
using Steps = std::vector<std::pair<float, std::string>>;

// The same frames as the captions should give them.
std::vector<std::pair<int, int>> Expected(const Steps& steps)
{
    std::vector<std::pair<int, int>> frames;
    for (const auto& [progress, caption] : steps)
        frames.emplace_back(int(std::lround(progress)), int(std::count_if(caption.begin(), caption.end(),
                                                                          [](char c) { return c != ' '; })));
    return frames;
}

// A texture load's frames: the bar from `from` across `span`, an equal step
// a record, under the caption of the step that holds it.
Steps Crossing(float from, float span, int records, const std::string& caption)
{
    Steps steps;
    for (int record = 1; record <= records; ++record)
        steps.emplace_back(from + span * float(record) / float(records), caption);
    return steps;
}

// The bar's value is read back to a whole percent: a step that falls on a
// half may round either way.
void ExpectFrames(const std::vector<std::pair<int, int>>& drawn,
                  const std::vector<std::pair<int, int>>& wanted)
{
    ASSERT_EQ(drawn.size(), wanted.size());
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_NEAR(drawn[i].first, wanted[i].first, 1) << "frame " << i;
        EXPECT_EQ(drawn[i].second, wanted[i].second) << "frame " << i;
    }
}

int MapTextureIdsListed(const std::string& dataDir, int mapNumber)
{
    FILE* file = std::fopen((dataDir + "Map" + std::to_string(mapNumber) + ".tex").c_str(), "rb");
    int32_t count = 0;
    if (file && std::fread(&count, sizeof count, 1, file) != 1)
        count = 0;
    if (file)
        std::fclose(file);
    return count;
}

Steps operator+(Steps a, const Steps& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The loading page over the load and over the session's end: one frame for
// each step, its caption over the progress bar at the step's value, and
// through the two texture loads a frame for each texture, the bar moving.
TEST_F(MapSystemTest, TheLoadingPageShowsEachStepsCaptionOverItsProgress)
{
    QV7_MenuManager menus;
    gfx::null::Settings().keepUserDraws = true;
    gfx::null::ClearCalls();
    QV7_MapSystem* session = LoadIsland1(RACE_MODE_TIME_TRIAL);
    ASSERT_NE(session, nullptr);
    const int mapTextures = session->mapTextures.Count();
    ASSERT_GT(mapTextures, 1);
    ASSERT_EQ(mapTextures, MapTextureIdsListed(data, 1)) << "the demo's container holds every listed texture";
    ExpectFrames(LoadingFramesDrawn(),
                 Expected(Steps{{10, "Cleaning up memory..."}, {15, "Loading Textures..."}} +
                          Crossing(15, 40, mapTextures, "Loading Textures...") +
                          Steps{{55, "Loading Landscape..."},
                                {59, "Loading Effects..."},
                                {60, "Loading Physics..."},
                                {65, "Loading Static Objects..."},
                                {70, "Loading Fading Vegetation..."},
                                {75, "Loading CheckPoints..."},
                                {77, "Loading Music..."},
                                {80, "Loading Shadows..."},
                                {82, "Loading Trees..."},
                                {84, "Loading Path Nodes..."},
                                {85, "Loading Path Nodes..."},
                                {86, "Loading Teleporters..."},
                                {87, "Loading Zephyrion Items..."},
                                {90, "..."},
                                {100, "Done..."}}));
    ASSERT_NE(g_menuTextures, nullptr);
    const int menuTextures = g_menuTextures->Count();
    ASSERT_GT(menuTextures, 1);
    gfx::null::ClearCalls();
    QV7_MapSystem::EndSession(session);
    ExpectFrames(LoadingFramesDrawn(), Expected(Steps{{1, "Cleaning Memory..."},
                                                      {10, "Cleaning Memory..."},
                                                      {20, "Loading menu textures..."}} +
                                                Crossing(20, 60, menuTextures, "Loading menu textures...") +
                                                Steps{{80, "Loading menu music..."}}));
    gfx::null::Settings().keepUserDraws = false;
}

// Where the loading page's caption lay in each frame that drew it: the
// glyphs' left and right ends and their top, from the text draws in the
// caption's font.
struct CaptionSpan
{
    float left = 0.0f, right = 0.0f, top = 0.0f;
};

std::vector<CaptionSpan> LoadingCaptionsDrawn(const QV7_MenuManager& menus)
{
    const MenuPage* page = menus.FindPage("ID_LOADING_GAME");
    const QV7_Menu_Caption* caption = nullptr;
    if (page)
        for (const QV7_Menu_hWnd* control : page->m_Controls)
            if (std::strcmp(control->m_Id, "IDLOADINGTEXT") == 0)
                caption = dynamic_cast<const QV7_Menu_Caption*>(control);
    if (!caption || !caption->m_Font || !caption->m_Font->m_Font)
        return {};
    const std::string font = gfx::ResourceName(caption->m_Font->m_Font->m_Texture);
    std::vector<CaptionSpan> spans;
    for (const gfx::null::UserDraw& draw : gfx::null::UserDraws())
    {
        if (!draw.fromBuffer || draw.texture != font || draw.stride == 0 || draw.vertices.empty())
            continue;
        CaptionSpan span{1e9f, -1e9f, 1e9f};
        for (size_t at = 0; at + draw.stride <= draw.vertices.size(); at += draw.stride)
        {
            float xy[2];
            std::memcpy(xy, draw.vertices.data() + at, sizeof xy);
            span.left = std::min(span.left, xy[0]);
            span.right = std::max(span.right, xy[0]);
            span.top = std::min(span.top, xy[1]);
        }
        spans.push_back(span);
    }
    return spans;
}

// The steps' captions and the texture loads' frames between them, over the
// load and over the session's end, all on one line centred over the
// progress bar (144 to 656 on the 800-pixel page): no caption jumps.
TEST_F(MapSystemTest, EveryLoadingCaptionIsCentredOverTheProgressBar)
{
    QV7_MenuManager menus;
    gfx::null::Settings().keepBufferDraws = true;
    gfx::null::ClearCalls();
    QV7_MapSystem* session = LoadIsland1(RACE_MODE_TIME_TRIAL);
    ASSERT_NE(session, nullptr);
    std::vector<CaptionSpan> captions = LoadingCaptionsDrawn(menus);
    const size_t loadFrames = captions.size();
    EXPECT_GT(loadFrames, size_t(session->mapTextures.Count()) + 10);
    gfx::null::ClearCalls();
    QV7_MapSystem::EndSession(session);
    const std::vector<CaptionSpan> endFrames = LoadingCaptionsDrawn(menus);
    gfx::null::Settings().keepBufferDraws = false;
    EXPECT_GT(endFrames.size(), 5u);
    captions.insert(captions.end(), endFrames.begin(), endFrames.end());
    ASSERT_FALSE(captions.empty());
    for (size_t i = 0; i < captions.size(); ++i)
    {
        SCOPED_TRACE(testing::Message()
                     << "caption " << i << " of " << loadFrames << " + " << endFrames.size());
        EXPECT_NEAR((captions[i].left + captions[i].right) * 0.5f, 400.0f, 1.0f);
        EXPECT_EQ(captions[i].top, captions[0].top);
    }
}

TEST_F(MapSystemTest, EachModeLoadsIsland1WithItsRacers)
{
    // The tutorial's racers are built from the item database, as in the game.
    QV7_ItemDatabase items(data, g_device);
    struct Case
    {
        RaceMode mode;
        int raceIndex;
        int racers;
    };
    const Case cases[] = {
        {RACE_MODE_CHAMPIONSHIP, 0, 6}, {RACE_MODE_TIME_TRIAL, 0, 1}, {RACE_MODE_QUICK_RACE, 0, 2},
        {RACE_MODE_TUTORIAL, 0, 1},     {RACE_MODE_TUTORIAL, 3, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " index " << c.raceIndex);
        Record() = Recorded();
        QV7_MapSystem* session = LoadIsland1(c.mode, c.raceIndex);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(g_mapSystem, session);
        ASSERT_EQ(session->physicsGroup->racers.Count(), c.racers);
        EXPECT_EQ(session->playerRacer, session->physicsGroup->racers[0]);
        EXPECT_EQ(session->viewedBuggy, session->playerRacer);
        EXPECT_EQ(Record().players, 1);
        std::vector<int> computers;
        for (int i = 1; i < c.racers; ++i)
            computers.push_back(i);
        EXPECT_EQ(Record().computers, computers);
        // The island's own files reached the session's members.
        EXPECT_TRUE(g_landscape->IsCreated());
        EXPECT_NE(session->skyDome->m_Texture, nullptr);
        EXPECT_NE(session->water->m_FirstTexture, nullptr);
        EXPECT_GT(session->waypoints->Count(), 0);
        EXPECT_EQ(session->callingPage, 2);
        EXPECT_EQ(session->playerPosition, 1);
        EXPECT_EQ(session->countdown, 4000.0f);
        for (int flag : session->releaseFlags)
            EXPECT_EQ(flag, 1);
        QV7_MapSystem::EndSession(session);
        ExpectNothingLeft();
    }
}

// With the buggy database and a new profile, the load builds the profile's
// buggy and its five opponents in the ODE world with their drivers, on the
// grid at the start of the island's track; stepped for a few seconds they
// come to rest on their wheels on the ground.
TEST_F(MapSystemTest, Island1BuildsRealRacersThatSettleOnTheGround)
{
    QV7_ItemDatabase items(data, g_device);
    QV7_Profiles profiles;
    profiles.currentProfile = profiles.AddProfile();
    UseTheGamesDrivers();
    QV7_MapSystem* session = LoadIsland1(RACE_MODE_CHAMPIONSHIP);
    ASSERT_NE(session, nullptr);
    QV7_PhysicsGroup& group = *session->physicsGroup;
    ASSERT_EQ(group.racers.Count(), 6);
    EXPECT_NE(PlayerControllerOf(*group.racers[0]), nullptr);
    EXPECT_EQ(group.racers[0]->controllerKind, QV7_Buggy::CONTROLLER_PLAYER);
    for (int i = 1; i < 6; ++i)
    {
        EXPECT_NE(ComputerControllerOf(*group.racers[i]), nullptr) << i;
        EXPECT_EQ(group.racers[i]->controllerKind, QV7_Buggy::CONTROLLER_COMPUTER);
    }
    const WaypointRecord* start = session->waypoints->Waypoint(0);
    ASSERT_NE(start, nullptr);
    auto chassisY = [](QV7_Buggy& racer) { return float(dBodyGetPosition(racer.ChassisBody())[1]); };
    for (QV7_Buggy* racer : group.racers)
    {
        ASSERT_GE(racer->bodies.size(), 12u);
        EXPECT_GT(PlayerControllerOf(*racer) ? PlayerControllerOf(*racer)->healthMax
                                             : ComputerControllerOf(*racer)->healthMax,
                  99.0f);
        // On the grid behind the track's first waypoint.
        EXPECT_LT(std::hypot(racer->position.x - start->position.x, racer->position.z - start->position.z),
                  1200.0f);
    }
    for (int frame = 0; frame < 300; ++frame)
        group.StepFrame(QV7_PhysicsGroup::kStepMs);
    std::vector<float> heights;
    for (QV7_Buggy* racer : group.racers)
        heights.push_back(chassisY(*racer));
    for (int frame = 0; frame < 30; ++frame)
        group.StepFrame(QV7_PhysicsGroup::kStepMs);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        QV7_Buggy& racer = *group.racers[i];
        EXPECT_NEAR(chassisY(racer), heights[size_t(i)], 2e-3);
        const float clearance =
            chassisY(racer) - g_landscape->GetHeight(racer.position.x, racer.position.z) * 0.005f;
        EXPECT_GT(clearance, 0.0f);
        EXPECT_LT(clearance, 0.4f);
        for (dBodyID body : racer.bodies)
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(std::isfinite(dBodyGetPosition(body)[k]));
    }
    QV7_MapSystem::EndSession(session);
    ExpectNothingLeft();
}

// The race music: when the piece playing has ended the other one starts, once.
TEST_F(MapSystemTest, UpdateMusicAlternatesThePieces)
{
    QV7_SoundSystem sound;
    ASSERT_TRUE(sound.InitDevice(nullptr));
    QV7_MapSystem* session = LoadIsland1(RACE_MODE_TIME_TRIAL);
    ASSERT_NE(session, nullptr);
    SoundEntry* a = sound.m_MusicA;
    SoundEntry* b = sound.m_MusicB;
    ASSERT_TRUE(a && b);
    sound.PlaySound(a, false);
    session->UpdateMusic();
    EXPECT_EQ(session->musicFlag, 1); // A still plays
    EXPECT_FALSE(sound.KeepPlaying(b));
    snd::null::AdvanceTime(a->m_DurationMs + 50.0);
    session->UpdateMusic();
    EXPECT_EQ(session->musicFlag, 0);
    EXPECT_TRUE(sound.KeepPlaying(b));
    EXPECT_FALSE(sound.KeepPlaying(a));
    snd::null::AdvanceTime(b->m_DurationMs + 50.0);
    session->UpdateMusic();
    EXPECT_EQ(session->musicFlag, 1);
    EXPECT_TRUE(sound.KeepPlaying(a));
    QV7_MapSystem::EndSession(session);
}

// Who is judged first at the session's end, the advert after the first
// race and the finale after the last one not won before; the finale's prize.
TEST_F(MapSystemTest, SessionEndJudgesTheAdvertAndTheFinaleThenTearsDownBehindTheBar)
{
    QV7_ItemDatabase items(data, g_device);
    QV7_Profiles profiles;
    profiles.currentProfile = profiles.AddProfile();
    struct Case
    {
        RaceMode mode;
        int raceIndex, alreadyWon, playerLaps, leaderLaps;
        bool advert, finale;
    };
    const Case cases[] = {
        {RACE_MODE_CHAMPIONSHIP, 1, 0, 5, 4, true, false},
        {RACE_MODE_CHAMPIONSHIP, 1, 0, 4, 5, false, false},
        {RACE_MODE_CHAMPIONSHIP, 19, 0, 5, 4, false, true},
        {RACE_MODE_CHAMPIONSHIP, 19, 1, 5, 4, false, false},
        {RACE_MODE_CHAMPIONSHIP, 19, 0, 3, 4, false, false},
        {RACE_MODE_TIME_TRIAL, 1, 0, 5, 0, false, false},
        {RACE_MODE_TUTORIAL, 1, 0, 5, 0, false, false},
        {RACE_MODE_QUICK_RACE, 19, 0, 5, 4, false, false},
    };
    static int adverts, finales;
    // The race is won once the finale's pages have been seen to their end.
    options.runFinaleScreens = [](QV7_MapSystem& session)
    {
        EXPECT_EQ(session.won, 0);
        ++finales;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " race " << c.raceIndex);
        adverts = finales = 0;
        QV7_MapSystem* session =
            QV7_MapSystem::Load(c.alreadyWon, 1, 2, nullptr, c.mode, c.raceIndex, options);
        ASSERT_NE(session, nullptr);
        session->playerRacer->lapCounter = c.playerLaps;
        for (int i = 1; i < session->physicsGroup->racers.Count(); ++i)
            session->physicsGroup->racers[i]->lapCounter = c.leaderLaps;
        EXPECT_EQ(session->AdvertDue(), c.advert);
        EXPECT_EQ(session->FinaleDue(), c.finale);
        const int money = profiles.currentProfile->money;
        EXPECT_EQ(QV7_MapSystem::EndSession(session, [] { ++adverts; }), c.finale);
        ExpectNothingLeft();
        EXPECT_EQ(adverts, c.advert ? 1 : 0);
        EXPECT_EQ(finales, c.finale ? 1 : 0);
        EXPECT_EQ(profiles.currentProfile->money - money, c.finale ? 50000 : 0);
    }
}

// A championship of fewer than 20 races (the demo's three) ends with its own
// last race: that race's first win plays the finale, an earlier one does not.
TEST_F(MapSystemTest, TheFinaleFollowsTheLastRaceOfAShortChampionship)
{
    EXPECT_EQ(QV7_MapSystem::FinalChampionshipRace(), 19); // no maps database: the full 20
    QV7_MapsSort sort(data);
    ASSERT_EQ(sort.ListCount(QV7_MapsSort::kChampionshipList), 3);
    EXPECT_EQ(QV7_MapSystem::FinalChampionshipRace(), 2);
    QV7_Profiles profiles;
    profiles.currentProfile = profiles.AddProfile();
    // The demo ends with that race too: its won screen and credits first,
    // then the page that ends the demo; the prize and best time are in the
    // profile when the session has ended.
    EXPECT_EQ(QV7_MapSystem::DemoEndRace(), 2);
    static std::string pages;
    const int money = profiles.currentProfile->money;
    options.runFinaleScreens = [](QV7_MapSystem&) { pages += "finale "; };
    for (int race : {1, 2, 19})
    {
        SCOPED_TRACE(race);
        pages.clear();
        QV7_MapSystem* session = QV7_MapSystem::Load(0, 1, 2, nullptr, RACE_MODE_CHAMPIONSHIP, race, options);
        ASSERT_NE(session, nullptr);
        session->playerRacer->lapCounter = 5;
        session->playerRacer->bestLap = 61000.0f;
        EXPECT_EQ(session->FinaleDue(), race == 2);
        EXPECT_EQ(session->AdvertDue(), race == 2);
        QV7_MapSystem::EndSession(session, [] { pages += "demo-end "; });
        EXPECT_EQ(pages, race == 2 ? "finale demo-end " : "");
        EXPECT_EQ(profiles.currentProfile->bestTimes[race].Count(), race == 2 ? 1 : 0);
    }
    EXPECT_EQ(profiles.currentProfile->money - money, 50000);
}

// The frozen picture behind the in-race pages: the scene goes into the pause
// surface, nothing is presented, and the race moves on by the frame.
TEST_F(MapSystemTest, TheFrameWithoutHudDrawsIntoThePauseSurface)
{
    QV7_MapSystem* session = LoadIsland1(RACE_MODE_TIME_TRIAL);
    ASSERT_NE(session, nullptr);
    session->pauseSurface = QV7_RenderSurface::Create(64, 48, 64, 48);
    ASSERT_NE(session->pauseSurface, nullptr);
    const int frames = session->physicsGroup->frameCounter;
    g_frameManager->m_LastFrameMs = 30.0f;
    gfx::null::ClearCalls();
    QV7_MapSystem::RenderFrameNoHud(*session);
    EXPECT_EQ(gfx::null::CountCalls("Present("), 0u);
    const int target = gfx::null::FindCall("SetRenderTarget(");
    ASSERT_GE(target, 0);
    EXPECT_GT(gfx::null::FindCall("DrawIndexedPrimitive(", size_t(target)), target); // the island
    EXPECT_EQ(session->physicsGroup->frameCounter, frames + 1);
    QV7_MapSystem::EndSession(session);
    ExpectNothingLeft();
}

// A race draws at the settings' race resolution (which also applies the
// race's anti-aliasing) and the menus get their 800 x 600 back at the end.
TEST_F(MapSystemTest, TheRaceRunsAtItsResolutionAndTheMenusGetTheirsBack)
{
    windows->m_Settings.ScreenWidth = 1024;
    windows->m_Settings.ScreenHeight = 768;
    engine->m_FullScreen = 1; // a window would keep its own size
    QV7_MapSystem* session = LoadIsland1(RACE_MODE_TIME_TRIAL);
    ASSERT_NE(session, nullptr);
    session->playerRacer->controllerKind = QV7_Buggy::CONTROLLER_PLAYER;
    D3DPRESENT_PARAMETERS during{};
    RaceLoop race(*session);
    ASSERT_EQ(race.Frame(), RaceLoop::CONTINUE);
    during = g_engine->m_PresentParameters;
    session->playerRacer->lapCounter = race::FinishLap(session->mode);
    EXPECT_EQ(race.Frame(), RaceLoop::LEFT);
    EXPECT_EQ(during.BackBufferWidth, 1024u);
    EXPECT_EQ(during.BackBufferHeight, 768u);
    ASSERT_NE(session->pauseSurface, nullptr);
    QV7_MapSystem::EndSession(session);
    EXPECT_EQ(g_engine->m_PresentParameters.BackBufferWidth, 800u);
    EXPECT_EQ(g_engine->m_PresentParameters.BackBufferHeight, 600u);
}

TEST_F(MapSystemTest, EachLoadingCaptionIsOneFrame)
{
    gfx::null::ClearCalls();
    DrawLoadingText("Loading Trees...");
    EXPECT_EQ(gfx::null::CountCalls("Present("), 1u);
}

TEST_F(MapSystemTest, ABrokenIslandFileEndsTheLoadWithNothingLeftAndAnotherLoadWorks)
{
    for (const char* name : {"Map1.map", "Map1.wap", "Map1.chk", "Map1.fvf", "Map1.zph", "Map1.ssh",
                             "Map1.sob", "MapT1.trs", "Map1.pf"})
    {
        SCOPED_TRACE(name);
        const std::string path = data + name;
        const std::string saved = path + ".saved";
        std::filesystem::copy_file(path, saved, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        Record() = Recorded();
        EXPECT_EQ(LoadIsland1(RACE_MODE_CHAMPIONSHIP), nullptr);
        ExpectNothingLeft();
        EXPECT_FALSE(g_landscape->IsCreated());
        bool logged = false;
        for (const std::string& line : Record().log)
            logged = logged ||
                     line.find("ERROR: Race Loading of Map 1 failed, back to the menus") != std::string::npos;
        EXPECT_TRUE(logged);

        std::filesystem::rename(saved, path);
        QV7_MapSystem* session = LoadIsland1(RACE_MODE_QUICK_RACE);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->physicsGroup->racers.Count(), 2);
        QV7_MapSystem::EndSession(session);
        ExpectNothingLeft();
    }
}

TEST_F(MapSystemTest, TeleportersLoadWithTheIslandAndAShortFileOnlyTurnsThemOff)
{
    QV7_MapSystem* session = LoadIsland1(RACE_MODE_CHAMPIONSHIP);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->teleporters->enabled, 1);
    QV7_MapSystem::EndSession(session);
    const std::string path = data + "Map1.tel";
    const std::string saved = path + ".saved";
    std::filesystem::copy_file(path, saved, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(path, 40);
    session = LoadIsland1(RACE_MODE_CHAMPIONSHIP);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->teleporters->enabled, 0);
    QV7_MapSystem::EndSession(session);
    std::filesystem::rename(saved, path);
    ExpectNothingLeft();
}

TEST_F(MapSystemTest, AShortPlacedEffectsFileLoadsTheIslandWithoutPlacedEffects)
{
    QV7_MapSystem* session = LoadIsland1(RACE_MODE_CHAMPIONSHIP);
    ASSERT_NE(session, nullptr);
    EXPECT_GT(session->liveEffects->m_PlacedEffects.Count(), 0);
    QV7_MapSystem::EndSession(session);
    const std::string path = data + "Map1.efm";
    const std::string saved = path + ".saved";
    std::filesystem::copy_file(path, saved, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
    Record() = Recorded();
    session = LoadIsland1(RACE_MODE_CHAMPIONSHIP);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->liveEffects->m_PlacedEffects.Count(), 0);
    EXPECT_GE(session->liveEffects->m_Instances.Count(), 96) << "the racers' slots are bound";
    const std::vector<std::string>& log = Record().log;
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::string& line)
                            { return line.starts_with("ERROR: Placed effects file short: "); }));
    QV7_MapSystem::EndSession(session);
    std::filesystem::rename(saved, path);
    ExpectNothingLeft();
}

TEST_F(MapSystemTest, DeviceLossDuringASessionReachesTheSession)
{
    QV7_MapSystem* session = LoadIsland1(RACE_MODE_TIME_TRIAL);
    ASSERT_NE(session, nullptr);
    g_device->LightEnable(0, FALSE);
    engine->OnLostReset(1);
    EXPECT_EQ(session->deviceReset, 0);
    engine->OnLostReset(0);
    EXPECT_EQ(session->deviceReset, 1);
    // The island's sun is back on light 0 after the recreate.
    BOOL enabled = FALSE;
    g_device->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
    QV7_MapSystem::EndSession(session);
    // Without a session the engine's fan-out passes it by.
    engine->OnLostReset(1);
    engine->OnLostReset(0);
}

TEST(MapSystemFades, FrameStepsOfTheThreeFades)
{
    EXPECT_FLOAT_EQ(QV7_MapSystem::FadeOutStep(255.0f, 0.0f), 254.9f); // a frame of 0 counts as 1 ms
    EXPECT_FLOAT_EQ(QV7_MapSystem::FadeOutStep(255.0f, 100.0f), 245.0f);
    EXPECT_FLOAT_EQ(QV7_MapSystem::FadeOutStep(5.0f, 100.0f), 0.0f);
    EXPECT_FLOAT_EQ(QV7_MapSystem::FadeInStep(0.0f, 100.0f), 10.0f);
    EXPECT_FLOAT_EQ(QV7_MapSystem::FadeInStep(0.0f, 101.0f), 0.1f); // a long frame adds 0.1 only
    EXPECT_FLOAT_EQ(QV7_MapSystem::FadeInStep(250.0f, 100.0f), 255.0f);
    EXPECT_FLOAT_EQ(QV7_MapSystem::FinalFadeStep(255.0f, 999.0f), 155.1f);
    EXPECT_FLOAT_EQ(QV7_MapSystem::FinalFadeStep(255.0f, 1000.0f), 255.0f); // a second or more: no change
    EXPECT_FLOAT_EQ(QV7_MapSystem::FinalFadeStep(50.0f, 999.0f), 0.0f);
}

TEST_F(MapSystemTest, ControllerCheck)
{
    struct Case
    {
        const char* device;
        std::vector<std::string> connected;
        int selected;
        bool keysReset;
    };
    const Case cases[] = {
        {"Pad", {"Wheel", "Pad"}, 1, false},
        {"Pad", {"Pad", "Pad"}, 1, false}, // the last match
        {"Pad", {"Wheel"}, NO_JOYSTICK_SELECTED, true},
        {"0", {"Wheel"}, NO_JOYSTICK_SELECTED, false},
    };
    const std::string ini = dir + "Settings.ini";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.device);
        std::filesystem::remove(ini);
        GameSettings& settings = windows->m_Settings;
        std::strcpy(settings.ControllerDevice, c.device);
        settings.Keys[0][0] = 99;
        QV7_Joysticks joysticks;
        for (const std::string& name : c.connected)
            joysticks.AddDevice()->m_Instance.productName = name;
        QV7_MapSystem::CheckController(settings, joysticks, ini);
        EXPECT_EQ(joysticks.m_Selected, c.selected);
        EXPECT_EQ(settings.Keys[0][0] != 99, c.keysReset);
        char written[32] = {};
        win::GetPrivateProfileStringA("Controller", "Device", "absent", written, sizeof written, ini);
        EXPECT_STREQ(written, c.selected == NO_JOYSTICK_SELECTED ? "0" : "absent");
        if (c.selected == NO_JOYSTICK_SELECTED)
        {
            EXPECT_STREQ(settings.ControllerDevice, "0");
        }
    }
}
} // namespace

namespace
{
class RaceFilteringTest : public enginetest::EngineFixture
{
};

TEST_F(RaceFilteringTest, SamplersAndAntiAliasingFromDetailAndTheAdaptersFilters)
{
    struct Case
    {
        int detail, fsaf, fsaa;
        bool minAniso, magAniso;
        DWORD mag, min, anisotropy;
        int antiAliasing;
    };
    constexpr DWORD L = D3DTEXF_LINEAR, A = D3DTEXF_ANISOTROPIC;
    const Case cases[] = {
        {1, 8, 4, true, true, L, L, 1, 0},   // a fixed detail level ignores the custom values
        {-1, 0, 4, true, true, L, L, 1, 4},  // custom without anisotropy
        {-1, 8, 2, true, false, L, A, 8, 2}, // each filter anisotropic only where the adapter has it
        {-1, 16, 0, false, true, A, L, 16, 0}, {4, 0, 0, true, true, A, A, 2, 2},
        {4, 0, 0, false, false, L, L, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "detail " << c.detail << " FSAF " << c.fsaf);
        gfx::null::AdapterOptions options;
        options.anisotropicMinify = c.minAniso;
        options.anisotropicMagnify = c.magAniso;
        gfx::null::Settings().adapters = {gfx::null::MakeAdapter(options)};
        Start();
        GameSettings& settings = windows->m_Settings;
        settings.Detail = c.detail;
        settings.FSAF = c.fsaf;
        settings.FSAA = c.fsaa;
        EXPECT_EQ(QV7_MapSystem::ApplyRaceTextureFiltering(), c.antiAliasing);
        for (DWORD sampler = 0; sampler < 4; ++sampler)
        {
            DWORD value = 0;
            g_device->GetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, &value);
            EXPECT_EQ(value, c.anisotropy) << sampler;
        }
        for (DWORD sampler = 0; sampler < 2; ++sampler)
        {
            DWORD mag = 0, min = 0, mip = 0;
            g_device->GetSamplerState(sampler, D3DSAMP_MAGFILTER, &mag);
            g_device->GetSamplerState(sampler, D3DSAMP_MINFILTER, &min);
            g_device->GetSamplerState(sampler, D3DSAMP_MIPFILTER, &mip);
            EXPECT_EQ(mag, c.mag);
            EXPECT_EQ(min, c.min);
            EXPECT_EQ(mip, L);
        }
        engine.reset();
    }
}
} // namespace

// Two racers of a loaded race driven into each other: the collision pass
// plays the racers' crash sound where they met and rumbles the player's pad,
// with nothing installed beside the race itself.
TEST_F(MapSystemTest, RacersRunningIntoEachOtherSoundTheCrashAndRumbleThePad)
{
    setenv("QV7_INPUT_BACKEND", "null", 1);
    input::null::Reset();
    input::null::NullJoystick& pad = input::null::State().AddJoystick("Rumble pad", true);
    auto input = std::make_unique<QV7_Input>();

    QV7_SoundSystem sound;
    ASSERT_TRUE(sound.InitDevice(nullptr));
    QV7_ItemDatabase items(data, g_device);
    QV7_Profiles profiles;
    profiles.currentProfile = profiles.AddProfile();
    UseTheGamesDrivers();
    QV7_MapSystem* session = LoadIsland1(RACE_MODE_QUICK_RACE);
    ASSERT_NE(session, nullptr);
    SoundEntry* crash = sound.m_Slots[SOUND_CRASHB];
    ASSERT_NE(crash, nullptr);
    // The pad chosen in Options (the load checks the settings' choice).
    input->m_Joysticks->Select(0);
    ASSERT_NE(input->m_Joysticks->GetSelected(), nullptr);
    QV7_PhysicsGroup& group = *session->physicsGroup;
    ASSERT_EQ(group.racers.Count(), 2);
    // The second racer dropped onto the player's.
    dBodyID player = group.racers[0]->ChassisBody();
    dBodyID other = group.racers[1]->ChassisBody();
    ASSERT_TRUE(player && other);
    const dReal* at = dBodyGetPosition(player);
    for (dBodyID body : group.racers[1]->bodies)
    {
        const dReal* p = dBodyGetPosition(body);
        const dReal* c = dBodyGetPosition(other);
        dBodySetPosition(body, at[0] + p[0] - c[0], at[1] + p[1] - c[1] + 0.05, at[2] + p[2] - c[2]);
    }
    g_camera->m_Eye = group.racers[0]->position;
    for (int frame = 0; frame < 5 && crash->m_OneShots.Count() == 0; ++frame)
    {
        g_frameManager->m_LastFrameMs = 20.0f;
        group.Step();
    }
    EXPECT_GT(crash->m_OneShots.Count(), 0);
    ASSERT_FALSE(pad.startedEffects.empty());
    EXPECT_EQ(pad.startedEffects[0], 5); // the impacts' rumble
    QV7_MapSystem::EndSession(session);
    input.reset();
    input::null::Reset();
}

// A data error inside a race frame ends the race, not the game: the frame's
// step is logged, the race loop returns and the session is torn down as
// after any race. The error comes from the racer's driver, in the physics
// step of the third frame.
TEST_F(MapSystemTest, ADataErrorInARaceFrameIsLoggedAndReturnsToTheMenus)
{
    QV7_MapSystem* session = LoadIsland1(RACE_MODE_TIME_TRIAL);
    ASSERT_NE(session, nullptr);
    session->playerRacer->controllerKind = QV7_Buggy::CONTROLLER_PLAYER;
    static int drives;
    drives = 0;
    session->physicsGroup->drive = [](QV7_Buggy&)
    {
        if (++drives == 4) // the warm-up frame's step, then three race frames
            throw CDException("FILE Map1.chk LINE 12");
    };
    Record().log.clear();
    EXPECT_NO_THROW(QV7_MapSystem::RunRace(*session));
    EXPECT_EQ(drives, 4);
    auto logged = [](const std::string& text)
    {
        for (const std::string& line : Record().log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("ERROR: QV7_MapSystem Game Session Crash"));
    EXPECT_TRUE(logged("ERROR: ERROR CODE: ING33"));
    QV7_MapSystem::EndSession(session);
    ExpectNothingLeft();
}

// Racers that join a race are dressed as the ones at the start: the
// equipment lesson's opponent, added when the fight starts, gets its driver
// figure and its row of effects; a quick race's one opponent the figure of
// the opponent it is, whatever its place in the group.
TEST_F(MapSystemTest, RacersAddedToARaceGetTheirFigureAndEffects)
{
    QV7_ItemDatabase items(data, g_device);
    QV7_Profiles profiles;
    profiles.currentProfile = profiles.AddProfile();
    UseTheGamesDrivers();

    QV7_MapSystem* lesson = LoadIsland1(RACE_MODE_TUTORIAL, 2);
    ASSERT_NE(lesson, nullptr);
    lesson->SetUpTutorial();
    ASSERT_NE(lesson->tutorial, nullptr);
    lesson->tutorial->AddOpponent();
    QV7_PhysicsGroup& group = *lesson->physicsGroup;
    ASSERT_EQ(group.racers.Count(), 2);
    QV7_Buggy& opponent = *group.racers[1];
    EXPECT_NE(opponent.driverAnimation.figure, nullptr);
    EXPECT_EQ(opponent.driverAnimation.driverType,
              DriverAnimation::DriverTypeOf(QV7_Tutorial::kOpponentIndex, 1));
    EXPECT_NE(lesson->liveEffects->m_RacerEffectsB[1][0], nullptr); // turbo flames
    QV7_MapSystem::EndSession(lesson);

    QV7_MapSystem* quick = LoadIsland1(RACE_MODE_QUICK_RACE);
    ASSERT_NE(quick, nullptr);
    QV7_Buggy& rival = *quick->physicsGroup->racers[1];
    EXPECT_EQ(rival.driverAnimation.driverType, DriverAnimation::DriverTypeOf(rival.indexInGroup, 1));
    QV7_MapSystem::EndSession(quick);
}
