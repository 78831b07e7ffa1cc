// A championship race won through the game's own flow on the demo data and
// the null back-ends, then the pilots' file read back as the next start
// reads it: the race is chosen on the championship page, loaded, counted
// down and raced (the player's buggy is carried from checkpoint to
// checkpoint, so the race's own checkpoint passing counts its laps and lap
// times), the race's end test shows the results page, Enter closes it, and
// the page's pay, the unlock of the next race and the best time must all be
// in Profiles.dtx.
#include "menus/QV7_RaceChoicePages.h"
#include "platform/input/null/NullInput.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/physics/QV7_Buggy.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceResults.h"
#include "race/session/RaceRules.h"
#include "race/session/RaceWiring.h"
#include "race/track/CheckpointRecord.h"
#include "tests/menus/DemoMenuScreens.h"
#include "tools/demo/DemoData.h"
#include "world/QV7_MapsSort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace screentest;

namespace
{
constexpr int kEnter = 28;
// A checkpoint every four frames of 50 ms: laps of a few seconds, which no
// computer driver comes near.
constexpr int kFramesPerCheckpoint = 4;

// What the scripted player saw of the race.
struct RaceSeen
{
    int drivenFrames = 0;
    int resultFrames = 0;
    int32_t bestLap = 0;
    int32_t totalTime = 0;
    int32_t items = 0;
};

class ChampionshipRaceSave : public DemoMenuScreens
{
  protected:
    void SetUp() override
    {
        DemoMenuScreens::SetUp();
        // The demo data's own pictures, fonts and menus in place of the harness's.
        ASSERT_TRUE(WriteDemoData(h.DataDir()));
        menus.reset();
        items = std::make_unique<QV7_ItemDatabase>();
        maps = std::make_unique<QV7_MapsSort>();
        profiles = std::make_unique<QV7_Profiles>();
        menus = std::make_unique<QV7_MenuManager>();
        menus->m_ItemTextureIds = items->TextureIdArray();
        menus->m_ItemTextureIdCount = items->TextureIdCount();
        profiles->CreateProfile("Ada", 1);
        profiles->currentProfile = profiles->profiles[0];
        h.SetFrameObserver([this] { Observe(), Drive(); });
    }
    void TearDown() override
    {
        DemoMenuScreens::TearDown();
        menus.reset();
        profiles.reset();
        maps.reset();
        items.reset();
    }

    // Once the grid is released, the player's buggy is put on the next
    // checkpoint's gate every few frames; past the finish line Enter, on
    // every other frame, closes the results page as a player would.
    void Drive()
    {
        QV7_MapSystem* race = g_mapSystem;
        if (!race || !race->loaded || !race->playerRacer)
            return;
        QV7_Buggy& player = *race->playerRacer;
        if (player.lapCounter >= race::FinishLap(race->mode))
        {
            if (seen.resultFrames++ == 0)
            {
                seen.bestLap = int32_t(player.bestLap);
                seen.totalTime = int32_t(player.totalTime);
                seen.items = g_profiles->words[0];
            }
            if (seen.resultFrames % 2 == 0)
                input::null::State().PressKey(kEnter);
            return;
        }
        if (race->releaseFlags[0] != 0 || ++seen.drivenFrames % kFramesPerCheckpoint != 0)
            return;
        const CheckpointRecord* at = player.currentCheckpoint;
        if (!at || !at->next || at->next->markers.empty())
            return;
        const CheckpointMarker& gate = at->next->markers[0];
        player.PlaceAt(gate.x, gate.y, gate.z, gate.yaw);
    }
    void RaceFrames(int count)
    {
        ScriptedFrame frame;
        frame.x = 790;
        frame.y = 590;
        frame.ms = 50;
        h.Queue(std::vector<ScriptedFrame>(size_t(count), frame));
    }

    std::unique_ptr<QV7_ItemDatabase> items;
    std::unique_ptr<QV7_MapsSort> maps;
    std::unique_ptr<QV7_Profiles> profiles;
    RaceSeen seen;
};

TEST_F(ChampionshipRaceSave, AWonFirstRaceIsPaidUnlocksTheNextAndKeepsItsBestTimeInTheFile)
{
    const int32_t moneyBefore = profiles->currentProfile->money;
    Idle(40);
    Click("ID_INGAME_RACE_CHAMPIONSHIP", "IDRACE"); // the first race, current for a new pilot
    RaceFrames(1500);
    h.CloseAfterScript();
    ASSERT_EQ(RunChampionshipPage(), 1);
    EXPECT_EQ(g_mapSystem, nullptr);
    ASSERT_GT(seen.resultFrames, 0) << "the race never reached its finish";
    EXPECT_GT(seen.bestLap, 0);

    // The next start reads the file alone.
    profiles.reset();
    QV7_Profiles reread;
    reread.Load();
    ASSERT_EQ(reread.profiles.Count(), 1);
    const ProfileRecord& pilot = *reread.profiles[0];
    EXPECT_STREQ(pilot.name, "Ada");
    int32_t prizes[RaceResults::kRows] = {};
    RaceResults::Prizes(RACE_MODE_CHAMPIONSHIP, 0, prizes);
    EXPECT_EQ(pilot.money, moneyBefore + prizes[0] + seen.items);
    EXPECT_EQ(pilot.raceWon[0], 1);
    EXPECT_EQ(pilot.raceUnlocked[1], 1);
    EXPECT_EQ(pilot.raceWon[1], 0);
    EXPECT_EQ(pilot.raceUnlocked[2], 0);
    ASSERT_EQ(pilot.bestTimes[0].count, 1);
    EXPECT_EQ(pilot.bestTimes[0][0]->bestLap, seen.bestLap);
    EXPECT_EQ(pilot.bestTimes[0][0]->total, seen.totalTime);
    EXPECT_EQ(pilot.bestTimes[0][0]->items, seen.items);
    for (int race = 1; race < PROFILE_RACE_COUNT; ++race)
        EXPECT_EQ(pilot.bestTimes[race].count, 0) << race;
}
} // namespace
