// Championship races won through the game's own flow on the demo data and
// the null back-ends, then the pilots' file read back as the next start
// reads it: the race is chosen on the championship page, loaded, counted
// down and raced (the player's buggy is carried from checkpoint to
// checkpoint, so the race's own checkpoint passing counts its laps and lap
// times), the race's end test shows the results page, Enter closes it, and
// the page's pay, the unlock of the next race and the best time must all be
// in Profiles.dtx. The first race leaves the menu music playing on; the
// last, reached from the main menu, ends the demo: the finale, the demo's
// end page, and the main menu again; left while leading, it is won once.
#include "menus/QV7_RaceChoicePages.h"
#include "platform/input/null/NullInput.h"
#include "platform/sound/null/NullSound.h"
#include "race/session/RaceResults.h"
#include "race/session/RaceRules.h"
#include "race/session/RaceWiring.h"
#include "tests/menus/DemoCareerScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace screentest;

namespace
{
constexpr int kEnter = 28;
constexpr int kEscape = 1;

// What the scripted player saw of the race.
struct RaceSeen
{
    int resultFrames = 0;
    int32_t bestLap = 0;
    int32_t totalTime = 0;
    int32_t items = 0;
};

class ChampionshipRaceSave : public DemoCareerScreens
{
  protected:
    void SetUp() override
    {
        DemoCareerScreens::SetUp();
        h.SetFrameObserver([this]
                           { Observe(), Drive(), LeaveTheRaceWhenAhead(), PressOnThroughTheFinale(); });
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
        lastRaceIndex = race->raceIndex;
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
        if (leaveAhead <= 0 || player.checkpointsPassed < leaveAhead)
            CarryToTheNextGate(*race);
    }
    // With leaveAhead set, once the player has passed that many checkpoints
    // (far ahead of the field, not yet round a lap): Escape, then a click on
    // "Leave race" in the escape menu, the button down one frame and up the next.
    void LeaveTheRaceWhenAhead()
    {
        QV7_MapSystem* race = g_mapSystem;
        if (leaveAhead <= 0 || !race || !race->playerRacer ||
            race->playerRacer->checkpointsPassed < leaveAhead)
            return;
        if (pages.back() == "ID_ESC_MENU")
        {
            if (leaveClick < 2)
                PointAt("IDEXIT", leaveClick++ == 0);
            return;
        }
        if (!Shown("ID_ESC_MENU") && ++escapeFrames % 2 == 0)
            input::null::State().PressKey(kEscape);
    }
    // Puts this frame's cursor on a control of the current page where it is
    // drawn (the escape menu is centred on the screen), the left button down or up.
    void PointAt(const std::string& controlId, bool down)
    {
        QV7_Menu_hWnd* control = g_menuManager->FindControl(controlId.c_str(), kMenuAnyType);
        ASSERT_NE(control, nullptr) << controlId;
        input::null::NullInputState& state = input::null::State();
        state.cursorX = (control->m_Left + control->m_Right) / 2;
        state.cursorY = (control->m_Top + control->m_Bottom) / 2;
        state.mouse.rgbButtons[0] = down ? 0x80 : 0;
    }
    // The finale's pages and the demo's end page wait for a press: Enter
    // on every other frame, as on the results page.
    void PressOnThroughTheFinale()
    {
        static const char* const waiting[] = {"ID_WON_SCREEN", "ID_WON_SCREENF", "ID_WON_SCREEN_CREDITS",
                                              "ID_DEMO_END"};
        if (std::find(std::begin(waiting), std::end(waiting), pages.back()) != std::end(waiting) &&
            ++finaleFrames % 2 == 0)
            input::null::State().PressKey(kEnter);
    }
    static bool PlayingLooped(SoundEntry* entry)
    {
        uint32_t status = 0;
        return entry && SUCCEEDED(entry->m_Buffer->GetStatus(status)) && (status & snd::DSBSTATUS_PLAYING) &&
               (status & snd::DSBSTATUS_LOOPING);
    }

    // The pilot has won the first two races: the last one is current.
    static void WinTheFirstTwoRaces(ProfileRecord& pilot)
    {
        pilot.difficultyChosen = 1;
        pilot.tutorialOfferPending = 0;
        for (int race = 0; race < 2; ++race)
        {
            pilot.raceWon[race] = 1;
            pilot.raceUnlocked[race + 1] = 1;
        }
    }

    RaceSeen seen;
    int finaleFrames = 0;
    int leaveAhead = 0;
    int escapeFrames = 0;
    int leaveClick = 0;
    int lastRaceIndex = -1;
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
    EXPECT_FALSE(Shown("ID_DEMO_END"));
    EXPECT_FALSE(g_demoFinished) << "the first race does not end the demo";
    // Back in the garage the menus' piece plays on, long after its own length.
    EXPECT_TRUE(PlayingLooped(sound->m_MusicB));
    snd::null::AdvanceTime(600000.0);
    EXPECT_TRUE(PlayingLooped(sound->m_MusicB));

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

// A pilot who has won the first two races plays the last one from the main
// menu: pilots, garage, race type, championship. Winning it shows the
// finale (no results page), then the demo's end page, and the player is
// back in the main menu, not in the garage.
TEST_F(ChampionshipRaceSave, WinningTheLastRaceShowsTheFinaleThenTheDemoEndThenTheMainMenu)
{
    ProfileRecord& ada = *profiles->currentProfile;
    WinTheFirstTwoRaces(ada);
    const int32_t moneyBefore = ada.money;
    Idle(30);
    Click("ID_MAIN_MENU", "IDSINGLEPLAYER");
    Idle(40);
    Click("ID_PROFILE", "IDGO");
    Idle(40);
    Click("ID_INGAME", "IDRACE");
    Idle(40);
    Click("ID_INGAME_RACE", "IDCHAMPIONSHIP");
    Idle(40);
    Click("ID_INGAME_RACE_CHAMPIONSHIP", "IDRACE"); // the last race, current for this pilot
    RaceFrames(2500);
    h.CloseAfterScript();
    RunMainMenu();

    ASSERT_TRUE(ShownAfter("ID_WON_SCREEN", "ID_INGAME_RACE_CHAMPIONSHIP")) << "no finale";
    ASSERT_TRUE(ShownAfter("ID_DEMO_END", "ID_WON_SCREEN"))
        << "the demo's end page did not follow the finale";
    ASSERT_TRUE(ShownAfter("ID_MAIN_MENU", "ID_DEMO_END")) << "the demo's end did not lead to the main menu";
    EXPECT_FALSE(ShownAfter("ID_INGAME", "ID_DEMO_END")) << "the garage came back after the demo's end";
    EXPECT_FALSE(g_demoFinished) << "the main menu takes the end of the demo back";
    // Every page on the way found every control it looks for.
    for (const std::string& line : h.LogLines())
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;

    profiles.reset();
    QV7_Profiles reread;
    reread.Load();
    ASSERT_EQ(reread.profiles.Count(), 1);
    const ProfileRecord& pilot = *reread.profiles[0];
    EXPECT_EQ(pilot.raceWon[2], 1);
    // The finale takes the results page's place, and pays the prize of the whole championship.
    EXPECT_EQ(seen.resultFrames, 0);
    EXPECT_EQ(pilot.money, moneyBefore + 50000);
    EXPECT_EQ(pilot.bestTimes[2].count, 1);
}

// Leaving the last race through the escape menu while leading plays the
// finale and pays its prize, since the finale judges the position when the
// race ends. That counts as winning the race: the file says so, and a second
// race left the same way shows no finale and pays nothing more.
TEST_F(ChampionshipRaceSave, LeavingTheLastRaceWhileLeadingWinsItOnceInTheFile)
{
    ProfileRecord& ada = *profiles->currentProfile;
    WinTheFirstTwoRaces(ada);
    const int32_t moneyBefore = ada.money;
    leaveAhead = 3;
    Idle(40);
    Click("ID_INGAME_RACE_CHAMPIONSHIP", "IDRACE"); // the last race, current for this pilot
    RaceFrames(1200);
    h.CloseAfterScript();
    ASSERT_EQ(RunChampionshipPage(), 1);
    ASSERT_TRUE(ShownAfter("ID_WON_SCREEN", "ID_ESC_MENU")) << "leaving while first played no finale";
    EXPECT_EQ(seen.resultFrames, 0) << "the race was not left before its end";
    EXPECT_TRUE(g_demoFinished) << "the finale ends the demo as a won race does";

    profiles.reset();
    profiles = std::make_unique<QV7_Profiles>();
    profiles->Load();
    ASSERT_EQ(profiles->profiles.Count(), 1);
    profiles->currentProfile = profiles->profiles[0];
    EXPECT_EQ(profiles->currentProfile->raceWon[2], 1);
    EXPECT_EQ(profiles->currentProfile->money, moneyBefore + 50000);

    // The same race again, left the same way while first.
    const int32_t moneyAfterFinale = profiles->currentProfile->money;
    // The first script's frames past the race's end are not played.
    input::null::State().frames.clear();
    pages.clear();
    escapeFrames = leaveClick = finaleFrames = 0;
    g_demoFinished = false;
    Idle(40);
    // A won last race leaves the selection on the first row.
    ClickRow("ID_INGAME_RACE_CHAMPIONSHIP", "IDLISTCHAMPIONSHIP", 2);
    Idle(3);
    Click("ID_INGAME_RACE_CHAMPIONSHIP", "IDRACE");
    RaceFrames(1200);
    h.CloseAfterScript();
    ASSERT_EQ(RunChampionshipPage(), 1);
    ASSERT_TRUE(Shown("ID_ESC_MENU")) << "the second race was not left through the escape menu";
    EXPECT_EQ(g_mapsSort->ListCount(QV7_MapsSort::kChampionshipList), 3);
    EXPECT_EQ(lastRaceIndex, 2) << "the second run was not the last race";
    EXPECT_FALSE(Shown("ID_WON_SCREEN")) << "the finale played a second time";

    profiles.reset();
    QV7_Profiles reread;
    reread.Load();
    ASSERT_EQ(reread.profiles.Count(), 1);
    EXPECT_EQ(reread.profiles[0]->money, moneyAfterFinale);
    EXPECT_EQ(reread.profiles[0]->raceWon[2], 1);
}
} // namespace
