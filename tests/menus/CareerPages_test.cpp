// The career pages on the screen-loop harness with the demo's own pages: the
// pilot list, creating and deleting pilots, the difficulty question, the
// garage hub's buggy choice and sale, and the race lists and what winning unlocks.
#include "engine/QV7_TextureList.h"
#include "gui/QV7_MenuManager.h"
#include "gui/QV7_Menu_Button.h"
#include "gui/QV7_Menu_Caption.h"
#include "gui/QV7_Menu_ListBox.h"
#include "gui/QV7_Menu_Picture.h"
#include "menus/QV7_GarageHub.h"
#include "menus/QV7_MainMenu.h"
#include "menus/QV7_NewBuggyPage.h"
#include "menus/QV7_ProfilePages.h"
#include "menus/QV7_RaceChoicePages.h"
#include "menus/QV7_ShopPage.h"
#include "platform/input/null/NullInput.h"
#include "platform/win/Window.h"
#include "race/buggies/ProfileItemCatalog.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/profiles/QV7_Profiles.h"
#include "shell/QV7_Windows.h"
#include "tests/menus/DemoMenuScreens.h"
#include "tests/race/buggies/BuggyDatabaseTestSupport.h"
#include "tools/demo/DemoFrontEndPages.h"
#include "tools/demo/DemoMenus.h"
#include "tools/writers/MapsDatabaseWriter.h"
#include "world/QV7_MapsSort.h"
#include <map>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

using namespace screentest;

namespace
{
constexpr int kEscape = 1, kEnter = 28;

// Three buggy models with resale values 2100, 1000 and 700, and a part worth 300.
BuggyDatabaseDescription HubDatabase()
{
    BuggyDatabaseDescription database;
    for (int i = 0; i < 3; ++i)
    {
        BuggyObjectDescription model = buggytest::Object(0, "Buggy " + std::to_string(i));
        model.value2 = uint32_t(i == 0 ? 2100 : i == 1 ? 1000 : 700);
        database.Add(model);
    }
    BuggyObjectDescription part = buggytest::Object(7, "Engine");
    part.value2 = 300;
    database.Add(part);
    return database;
}

class CareerPages : public DemoMenuScreens
{
  protected:
    void SetUp() override
    {
        DemoMenuScreens::SetUp();
        BinaryReader file(BuildBuggyDatabase(HubDatabase()).Bytes());
        database.Read(file, nullptr, nullptr);
        catalog = ProfileItemCatalog::From(database);
        g_profileItemCatalog = &catalog;
        g_buggyMeshSystem = &database;
        profiles = std::make_unique<QV7_Profiles>();
        g_demoFinished = false;
    }
    void TearDown() override
    {
        DemoMenuScreens::TearDown();
        profiles.reset();
        g_buggyMeshSystem = nullptr;
        g_profileItemCatalog = nullptr;
        database.Clear();
    }

    ProfileRecord& OwnThreeBuggies()
    {
        ProfileRecord& profile = *(profiles->currentProfile = profiles->AddProfile());
        profile.ownedBuggies.Clear();
        for (int model = 0; model < 3; ++model)
            profile.ownedBuggies.Add()->model = model;
        profile.currentBuggy = profile.ownedBuggies[0];
        return profile;
    }

    // The centre of a control of the demo's page.
    static std::pair<float, float> Centre(const std::string& pageId, const std::string& controlId)
    {
        for (const MenuPageRecord& page : DemoMenuFile().pages)
            for (const MenuControlRecord& control : page.controls)
                if (page.id == pageId && control.id == controlId && control.type != kMenuPicture &&
                    control.type != kMenuCaption)
                    return {float(control.left + control.right) / 2, float(control.top + control.bottom) / 2};
        ADD_FAILURE() << "no control " << controlId << " on " << pageId;
        return {0.0f, 0.0f};
    }
    // The button pressed on one control and held for frames, the last few
    // of them over another, then let go there.
    void PressAndDragOnto(std::pair<float, float> from, std::pair<float, float> onto, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            ScriptedFrame held;
            std::tie(held.x, held.y) = i < frames - 5 ? from : onto;
            held.left = true;
            h.Queue(held);
        }
        ScriptedFrame released;
        std::tie(released.x, released.y) = onto;
        h.Queue(released);
    }
    // How many times the page came up (runs of frames on it).
    int Showings(const std::string& page) const
    {
        int count = 0;
        for (size_t i = 0; i < pages.size(); ++i)
            count += pages[i] == page && (i == 0 || pages[i - 1] != page);
        return count;
    }

    QV7_BuggyMeshSystem database;
    ProfileItemCatalog catalog;
    std::unique_ptr<QV7_Profiles> profiles;
};

TEST_F(CareerPages, ANewPilotIsCreatedSavedAndShownNewestFirstWithItsFigure)
{
    profiles->AddProfile();
    std::snprintf(profiles->profiles[0]->name, PROFILE_NAME_SIZE, "Old");
    Idle(40); // the main menu fades out, the page in
    Click("ID_PROFILE", "IDNEW");
    Type("A");
    Idle(2);
    Click("ID_PROFILE_CREATE", "IDHWND504"); // female
    Click("ID_PROFILE_CREATE", "IDOK");
    Idle(5);
    h.CloseAfterScript();
    RunProfilePage(255.0f);

    ASSERT_EQ(profiles->profiles.Count(), 2);
    EXPECT_STREQ(profiles->profiles[1]->name, "A");
    EXPECT_EQ(profiles->profiles[1]->gender, 2);
    std::ifstream saved(QV7_Profiles::Path(), std::ios::binary);
    EXPECT_TRUE(saved.good()) << "creating a pilot saves at once";
    menus->m_CurrentPage = menus->FindPageIndex("ID_PROFILE");
    auto* list = static_cast<QV7_Menu_List*>(menus->FindControl("IDPROFILES", kMenuList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_Rows.Count(), 2);
    EXPECT_STREQ(list->m_Rows[0]->m_Text, "A");
    EXPECT_STREQ(list->m_Rows[1]->m_Text, "Old");
    EXPECT_EQ(list->m_SelectedRow, 0);
    auto* preview = static_cast<QV7_Menu_Picture*>(menus->FindControl("IDPLAYERMODEL", kMenuPicture));
    EXPECT_EQ(preview->m_DrawCallback, &AnimateFemalePlayerModel);
}

TEST_F(CareerPages, WithoutPilotsGoAndDeleteOnlyExplainAndAnEmptyNameCreatesNothing)
{
    Idle(40);
    Click("ID_PROFILE", "IDGO");
    Idle(2);
    Click("ID_PROFILE_CANT_GO", "IDOK");
    Click("ID_PROFILE", "IDDELETE");
    Idle(2);
    Click("ID_PROFILE_CANT_DELETE", "IDOK");
    Click("ID_PROFILE", "IDNEW");
    Click("ID_PROFILE_CREATE", "IDOK");
    Idle(3);
    h.CloseAfterScript();
    RunProfilePage(255.0f);

    EXPECT_TRUE(Shown("ID_PROFILE_CANT_GO"));
    EXPECT_TRUE(Shown("ID_PROFILE_CANT_DELETE"));
    EXPECT_EQ(profiles->profiles.Count(), 0);
    menus->m_CurrentPage = menus->FindPageIndex("ID_PROFILE");
    EXPECT_EQ(
        static_cast<QV7_Menu_Picture*>(menus->FindControl("IDPLAYERMODEL", kMenuPicture))->m_DrawCallback,
        nullptr);
}

TEST_F(CareerPages, DeletingTheSelectedRowDeletesTheNewestProfile)
{
    for (const char* name : {"First", "Second"})
        std::snprintf(profiles->AddProfile()->name, PROFILE_NAME_SIZE, "%s", name);
    Idle(40);
    Click("ID_PROFILE", "IDDELETE");
    Idle(2);
    Click("ID_PROFILE_DELETE", "IDYES");
    Idle(3);
    h.CloseAfterScript();
    RunProfilePage(255.0f);

    ASSERT_EQ(profiles->profiles.Count(), 1);
    EXPECT_STREQ(profiles->profiles[0]->name, "First");
}

// A press is only taken on the page it began on. Single player pressed in
// the main menu and held through the fades onto Delete, then let go: no
// deletion question. Later No in the question, held and let go over Delete:
// the question does not come back. Fresh clicks act as ever.
TEST_F(CareerPages, APressHeldFromThePageBeforeNeverActsOnThePilotsPage)
{
    profiles->CreateProfile("Ada", 1);
    Idle(30);
    PressAndDragOnto(Centre("ID_MAIN_MENU", "IDSINGLEPLAYER"), Centre("ID_PROFILE", "IDDELETE"), 45);
    Idle(3);
    Click("ID_PROFILE", "IDDELETE");
    Idle(3);
    PressAndDragOnto(Centre("ID_PROFILE_DELETE", "IDNO"), Centre("ID_PROFILE", "IDDELETE"), 10);
    Idle(3);
    Click("ID_PROFILE", "IDBACK");
    Idle(40);
    h.CloseAfterScript();
    RunMainMenu();

    EXPECT_EQ(Showings("ID_PROFILE"), 2) << "once from the main menu, once back from the question";
    EXPECT_EQ(Showings("ID_PROFILE_DELETE"), 1);
    EXPECT_EQ(pages.back(), "ID_MAIN_MENU") << "Back acted";
    EXPECT_EQ(profiles->profiles.Count(), 1);
}

// Escape leaves the new-pilot page and Enter confirms it. Deleting the only
// pilot empties the list; the file, written when the next pilot is created,
// holds that one alone.
TEST_F(CareerPages, DeletingTheOnlyPilotThenCreatingOneWithEnterLeavesItAloneInTheFile)
{
    profiles->CreateProfile("Old", 1);
    Idle(40);
    Click("ID_PROFILE", "IDDELETE");
    Idle(2);
    Click("ID_PROFILE_DELETE", "IDYES");
    Idle(3);
    Click("ID_PROFILE", "IDGO");
    Idle(2);
    Click("ID_PROFILE_CANT_GO", "IDOK");
    Idle(2);
    Click("ID_PROFILE", "IDNEW");
    Type("A");
    Idle(2, {kEscape});
    Idle(3);
    Click("ID_PROFILE", "IDNEW");
    Type("B");
    Idle(2, {kEnter});
    Idle(3);
    h.CloseAfterScript();
    RunProfilePage(255.0f);

    EXPECT_TRUE(Shown("ID_PROFILE_CANT_GO")) << "the list was empty";
    ASSERT_EQ(profiles->profiles.Count(), 1);
    EXPECT_STREQ(profiles->profiles[0]->name, "B");
    profiles.reset();
    QV7_Profiles reread;
    reread.Load();
    ASSERT_EQ(reread.profiles.Count(), 1);
    EXPECT_STREQ(reread.profiles[0]->name, "B");
}

TEST_F(CareerPages, TheDifficultyIsAskedOncePerPilot)
{
    ProfileRecord& profile = OwnThreeBuggies();
    Idle(3);
    Click("ID_PROFILE_DIFICULTY", "IDCANCEL");
    h.CloseAfterScript();
    EXPECT_EQ(StartCareer(), 0);
    EXPECT_EQ(profile.difficultyChosen, 0);

    input::null::State().frames.clear();
    pages.clear();
    Idle(3);
    Click("ID_PROFILE_DIFICULTY", "IDOK"); // the default: normal
    Idle(30);
    h.CloseAfterScript();
    EXPECT_EQ(StartCareer(), 1);
    EXPECT_EQ(profile.difficultyChosen, 1);
    EXPECT_EQ(profile.difficulty, 1);
    EXPECT_TRUE(Shown("ID_INGAME"));

    // Chosen: straight to the hub.
    input::null::State().frames.clear();
    pages.clear();
    Idle(3);
    h.CloseAfterScript();
    StartCareer();
    EXPECT_FALSE(Shown("ID_PROFILE_DIFICULTY"));
}

TEST_F(CareerPages, TheHubStepsThroughOwnedBuggiesAndStopsAtTheEnds)
{
    ProfileRecord& profile = OwnThreeBuggies();
    StepCurrentBuggy(profile, -1);
    EXPECT_EQ(profile.currentBuggy, profile.ownedBuggies[0]);
    for (int i = 0; i < 3; ++i)
        StepCurrentBuggy(profile, +1);
    EXPECT_EQ(profile.currentBuggy, profile.ownedBuggies[2]);
    EXPECT_EQ(OwnedNeighbour(profile, +1), nullptr);
    EXPECT_EQ(OwnedNeighbour(profile, -1), profile.ownedBuggies[1]);
}

TEST_F(CareerPages, SellingPaysTheModelAndItsPartsAndTheLastOwnedBecomesCurrent)
{
    ProfileRecord& profile = OwnThreeBuggies();
    profile.currentBuggy = profile.ownedBuggies[1];
    profile.currentBuggy->model = 1;
    profile.currentBuggy->parts.Add()->item = 3;
    profile.currentBuggy->parts.Add()->item = 3;
    BuggyConfiguration* last = profile.ownedBuggies[2];
    const int money = profile.money;
    EXPECT_EQ(BuggySaleValue(*profile.currentBuggy), 1000 + 300 + 300);
    ASSERT_TRUE(SellCurrentBuggy(profile));
    EXPECT_EQ(profile.money, money + 1600);
    EXPECT_EQ(profile.ownedBuggies.Count(), 2);
    EXPECT_EQ(profile.currentBuggy, last);

    // The only buggy is never sold.
    while (profile.ownedBuggies.Count() > 1)
        SellCurrentBuggy(profile);
    EXPECT_FALSE(SellCurrentBuggy(profile));
    EXPECT_EQ(profile.ownedBuggies.Count(), 1);
}

TEST_F(CareerPages, SellingTheOnlyBuggyFromTheHubShowsTheRefusal)
{
    ProfileRecord& profile = OwnThreeBuggies();
    while (profile.ownedBuggies.Count() > 1)
        profile.ownedBuggies.DeleteAt(1);
    profile.difficultyChosen = 1;
    Idle(3);
    Click("ID_INGAME", "IDSELL");
    Idle(2);
    Click("ID_SELL_BUGGY", "IDOK");
    Idle(2);
    Click("ID_INGAME", "IDBRIGHT");
    Idle(2);
    h.CloseAfterScript();
    EnterGarageHubPage();
    RunGarageHub();
    EXPECT_TRUE(Shown("ID_SELL_BUGGY"));
    EXPECT_EQ(profile.ownedBuggies.Count(), 1);
    EXPECT_EQ(profile.currentBuggy, profile.ownedBuggies[0]);
}

TEST_F(CareerPages, ANewPilotsChampionshipListShowsTheFirstRaceCurrentThenLockedRowsAndPlaceholders)
{
    MapsDatabaseFileRecord maps;
    maps.maps = {MakeMapRecord("Hill", 1, 1, 1), MakeMapRecord("Lagoon", 1, 2, 2),
                 MakeMapRecord("Canyon", 1, 3, 3)};
    for (MapRecord& map : maps.maps)
        map.modeClass = 0; // championship
    ASSERT_TRUE(WriteMapsDatabase(h.DataDir() + "Maps_srt.qvx", maps));
    QV7_MapsSort sort(h.DataDir());
    ProfileRecord& profile = OwnThreeBuggies();
    QV7_Menu_List list;

    FillChampionshipList(list, profile);
    ASSERT_EQ(list.m_Rows.Count(), 3 + kPlaceholderRaceRows);
    EXPECT_EQ(list.m_SelectedRow, 0);
    EXPECT_EQ(list.m_Rows[0]->m_Colour, kRaceRowCurrentColour);
    EXPECT_EQ(list.m_Rows[1]->m_Colour, kRaceRowLockedColour);
    EXPECT_EQ(list.m_Rows[2]->m_SelectedColour, kRaceRowLockedSecondColour);
    EXPECT_STREQ(list.m_Rows[3]->m_Text, "Map3 - Isle of 1500");
    EXPECT_EQ(list.m_Rows[3]->m_Colour, kRaceRowPlaceholderColour);

    RecordChampionshipWin(profile, 0);
    FillChampionshipList(list, profile);
    EXPECT_EQ(list.m_SelectedRow, 1);
    EXPECT_EQ(list.m_Rows[0]->m_Colour, 0u);
    // The last listed race won: the selection goes back to the top.
    RecordChampionshipWin(profile, 1);
    RecordChampionshipWin(profile, 2);
    FillChampionshipList(list, profile);
    EXPECT_EQ(list.m_SelectedRow, 0);
    g_demoFinished = false;
}

TEST_F(CareerPages, TheShopGreysWhatItCannotDoInEachMode)
{
    // Nothing on sale fits these models; one engine (no higher level) is mounted.
    ProfileRecord& profile = OwnThreeBuggies();
    profile.currentBuggy->parts.Clear();
    profile.currentBuggy->parts.Add()->item = 3;
    std::map<std::string, int> greyed;
    std::vector<std::map<std::string, int>> byFrame;
    h.SetFrameObserver(
        [&]
        {
            Observe();
            MenuPage* page = g_menuManager->CurrentPage();
            if (!page || std::string(page->m_Id) != "ID_IETEMS")
                return;
            for (const char* id : {"IDBUY", "IDUPGRADE", "IDSELL"})
                greyed[id] = static_cast<QV7_Menu_Button*>(menus->FindControl(id, kMenuButton))->m_Highlight;
            byFrame.push_back(greyed);
        });
    Idle(60);
    Click("ID_IETEMS", "IDINVENTORY");
    Idle(5);
    h.CloseAfterScript();
    RunShopPage();
    ASSERT_GT(byFrame.size(), 50u);
    // Shop mode with an empty shop list: nothing to buy, and selling and
    // upgrading belong to the inventory.
    const std::map<std::string, int> shop = byFrame[40];
    EXPECT_EQ(shop.at("IDBUY"), 1);
    EXPECT_EQ(shop.at("IDUPGRADE"), 1);
    EXPECT_EQ(shop.at("IDSELL"), 1);
    // Inventory mode: the engine can be sold but has no level above it.
    EXPECT_EQ(greyed["IDBUY"], 1);
    EXPECT_EQ(greyed["IDUPGRADE"], 1);
    EXPECT_EQ(greyed["IDSELL"], 0);
}

// With one model in the database the page shows it on the left and nothing
// on the right: no name, no price and no statistics of an empty place.
TEST_F(CareerPages, WithOneModelTheNewBuggyPagesRightSideStaysEmpty)
{
    BuggyDatabaseDescription oneModel;
    BuggyObjectDescription model = buggytest::Object(0, "Only");
    model.value1 = 5000;
    oneModel.Add(model);
    database.Clear();
    BinaryReader file(BuildBuggyDatabase(oneModel).Bytes());
    database.Read(file, nullptr, nullptr);
    catalog = ProfileItemCatalog::From(database);
    ProfileRecord& profile = *(profiles->currentProfile = profiles->AddProfile());
    profile.currentBuggy->model = 0;
    std::map<std::string, std::string> texts;
    h.SetFrameObserver(
        [&]
        {
            Observe();
            if (pages.back() != "ID_NEW_BUGGY")
                return;
            for (const char* id :
                 {"IDHWND32527", "IDPRICEL", "IDSTRENGTHL", "IDHWND32528", "IDPRICER", "IDSTRENGTHR",
                  "IDENERGYR", "IDACCELERATIONR", "IDREPAIRR", "IDALTERNATORR", "IDMAXR"})
                texts[id] = static_cast<QV7_Menu_Caption*>(menus->FindControl(id, kMenuCaption))->m_Text;
        });
    Idle(40);
    Click("ID_NEW_BUGGY", "IDBACK");
    Idle(40);
    h.CloseAfterScript();
    RunNewBuggyPage();
    EXPECT_EQ(texts["IDHWND32527"], "Only");
    EXPECT_EQ(texts["IDPRICEL"], "5000 ZR");
    EXPECT_EQ(texts["IDSTRENGTHL"], "100");
    for (const char* id : {"IDHWND32528", "IDPRICER", "IDSTRENGTHR", "IDENERGYR", "IDACCELERATIONR",
                           "IDREPAIRR", "IDALTERNATORR", "IDMAXR"})
        EXPECT_EQ(texts[id], "") << id;
}

// The race pages on a small maps database: three championship islands and
// four tutorials, as the demo has them.
class RacePages : public CareerPages
{
  protected:
    void SetUp() override
    {
        CareerPages::SetUp();
        ListRaces(4);
        profile = &OwnThreeBuggies();
    }
    void ListRaces(int tutorials)
    {
        sort.reset();
        MapsDatabaseFileRecord maps;
        for (int i = 0; i < 3; ++i)
            maps.maps.push_back(MakeMapRecord("Island " + std::to_string(i), 0, i + 1, uint32_t(i + 1)));
        for (int i = 0; i < tutorials; ++i)
            maps.maps.push_back(MakeMapRecord("Lesson " + std::to_string(i), 1, i + 1, uint32_t(10 + i)));
        ASSERT_TRUE(WriteMapsDatabase(h.DataDir() + "Maps_srt.qvx", maps));
        sort = std::make_unique<QV7_MapsSort>(h.DataDir());
    }
    void TearDown() override
    {
        sort.reset();
        CareerPages::TearDown();
    }
    // Once the page shows, the named list's selection moves to row.
    void SelectOnPage(const std::string& page, const char* list, int row)
    {
        h.SetFrameObserver(
            [this, page, list, row, done = false]() mutable
            {
                Observe();
                if (done || pages.back() != page)
                    return;
                done = true;
                static_cast<QV7_Menu_List*>(menus->FindControl(list, kMenuList))->m_SelectedRow = row;
            });
    }
    // A page loop run anew after the window was closed at the end of the last script.
    void NextRun()
    {
        input::null::State().frames.clear(); // what the last run left unread
        win::ClearMessageQueue();
        h.Windows().m_Quit = 0;
        pages.clear();
    }
    // The advert fades in slowly from black, holds for a second, takes a
    // click, then fades out and back to the page it was called from.
    void PastTheAdvert()
    {
        Idle(190);
        h.Queue(ClickAt(400, 300));
        Idle(180);
    }

    std::unique_ptr<QV7_MapsSort> sort;
    ProfileRecord* profile = nullptr;
};

TEST_F(RacePages, TheRaceTypePageOffersTheTutorialsOnceWhateverTheAnswer)
{
    for (const char* answer : {"IDNO", "IDYES"})
    {
        SCOPED_TRACE(answer);
        profile->tutorialOfferPending = 1;
        NextRun();
        Idle(40);
        Click("ID_POP_TUT", answer);
        Idle(40);
        if (std::string(answer) == "IDYES")
        {
            Click("ID_INGAME_RACE_SIMULATOR", "IDBACK");
            Idle(40);
        }
        Click("ID_INGAME_RACE", "IDBACK");
        Idle(40);
        h.CloseAfterScript();
        RunRaceTypePage();
        EXPECT_TRUE(Shown("ID_POP_TUT"));
        EXPECT_EQ(Shown("ID_INGAME_RACE_SIMULATOR"), std::string(answer) == "IDYES");
        EXPECT_EQ(profile->tutorialOfferPending, 0);

        // The next visit goes straight to the race types.
        NextRun();
        Idle(40);
        Click("ID_INGAME_RACE", "IDBACK");
        Idle(40);
        h.CloseAfterScript();
        RunRaceTypePage();
        EXPECT_FALSE(Shown("ID_POP_TUT"));
        EXPECT_TRUE(Shown("ID_INGAME_RACE"));
    }
}

// IDRACE on a locked row: the second race asks to win the first, every later
// row (the placeholders up to the last, row 20) shows the advert, and none
// starts a race. The first placeholder, unlocked by winning the last race,
// does nothing at all.
TEST_F(RacePages, RaceOnALockedChampionshipRowShowsThePopUpOrTheAdvert)
{
    struct Case
    {
        int row;
        const char* shows; // null: nothing
        bool unlocked;
    };
    const Case cases[] = {{1, "ID_POP_UNLOCK_RACE", false},
                          {2, "ID_DEMO_MENUSP", false},
                          {3, "ID_DEMO_MENUSP", false},
                          {20, "ID_DEMO_MENUSP", false},
                          {3, nullptr, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        NextRun();
        profile->raceUnlocked[3] = c.unlocked ? 1 : 0;
        Idle(40);
        SelectOnPage("ID_INGAME_RACE_CHAMPIONSHIP", "IDLISTCHAMPIONSHIP", c.row);
        Click("ID_INGAME_RACE_CHAMPIONSHIP", "IDRACE");
        if (c.row == 1)
        {
            Idle(3);
            Click("ID_POP_UNLOCK_RACE", "IDOK");
            Idle(3);
        }
        else if (c.shows)
            PastTheAdvert();
        else
            Idle(3);
        Click("ID_INGAME_RACE_CHAMPIONSHIP", "IDBACK");
        Idle(40);
        h.CloseAfterScript();
        EXPECT_EQ(RunChampionshipPage(), 0);
        for (const char* page : {"ID_POP_UNLOCK_RACE", "ID_DEMO_MENUSP", "ID_LOADING_GAME"})
            EXPECT_EQ(Shown(page), c.shows && std::string(c.shows) == page) << page;
        EXPECT_EQ(profile->raceWon[0], 0);
    }
}

// A list longer than the four lessons the page marks (another data set's
// than the demo's) shows the rows past them plainly.
TEST_F(RacePages, TheTutorialListMarksTheNextLessonAndLocksTheRest)
{
    ListRaces(5);
    profile->tutorialUnlocked[1] = 1;
    QV7_Menu_List list;
    FillTutorialList(list, *profile);
    ASSERT_EQ(list.m_Rows.Count(), 5);
    EXPECT_EQ(list.m_SelectedRow, 1);
    const unsigned colours[5][2] = {{0, kRaceRowSecondColour},
                                    {kRaceRowCurrentColour, kRaceRowSecondColour},
                                    {kRaceRowLockedColour, kRaceRowLockedSecondColour},
                                    {kRaceRowLockedColour, kRaceRowLockedSecondColour},
                                    {0, 0}}; // past the lessons the page knows: plain
    for (int row = 0; row < 5; ++row)
    {
        EXPECT_EQ(list.m_Rows[row]->m_Colour, colours[row][0]) << row;
        EXPECT_EQ(list.m_Rows[row]->m_SelectedColour, colours[row][1]) << row;
    }
}

TEST_F(RacePages, TheSimulatorRefusesALockedLessonAndBackReturnsNoRace)
{
    Idle(40);
    SelectOnPage("ID_INGAME_RACE_SIMULATOR", "IDLISTTUTORIALS", 2);
    Click("ID_INGAME_RACE_SIMULATOR", "IDRACE");
    Idle(3);
    Click("ID_POP_UNLOCK_TUT", "IDOK");
    Idle(3);
    Click("ID_INGAME_RACE_SIMULATOR", "IDBACK");
    Idle(40);
    h.CloseAfterScript();
    EXPECT_EQ(RunSimulatorPage(), 0);
    EXPECT_TRUE(Shown("ID_POP_UNLOCK_TUT"));
    EXPECT_EQ(profile->tutorialUnlocked[2], 0);
}

// A win marks its race won and unlocks the next one only; the last race has
// none after it. Whole arrays are compared, so a write past the end or to
// the wrong race shows.
TEST(CareerRaceLists, WinningARaceUnlocksTheNextAndTheSecondFinishesTheDemo)
{
    struct WinCase
    {
        int race;
        bool finishesDemo;
    };
    const WinCase cases[] = {{0, false},  {1, true},   {5, false}, {18, false},
                             {19, false}, {20, false}, {-1, false}};
    for (const WinCase& c : cases)
    {
        SCOPED_TRACE(c.race);
        g_profileItemCatalog = nullptr;
        ProfileRecord profile;
        std::vector<int32_t> unlocked(std::begin(profile.raceUnlocked), std::end(profile.raceUnlocked));
        std::vector<int32_t> won(std::begin(profile.raceWon), std::end(profile.raceWon));
        const bool inList = c.race >= 0 && c.race < PROFILE_RACE_COUNT;
        if (inList)
            won[size_t(c.race)] = 1;
        if (inList && c.race + 1 < PROFILE_RACE_COUNT)
            unlocked[size_t(c.race + 1)] = 1;
        g_demoFinished = false;
        RecordChampionshipWin(profile, c.race);
        EXPECT_EQ(std::vector<int32_t>(std::begin(profile.raceUnlocked), std::end(profile.raceUnlocked)),
                  unlocked);
        EXPECT_EQ(std::vector<int32_t>(std::begin(profile.raceWon), std::end(profile.raceWon)), won);
        EXPECT_EQ(g_demoFinished, c.finishesDemo);
    }
    g_demoFinished = false;
}

TEST(CareerRaceLists, FinishingATutorialUnlocksTheNextOneOnly)
{
    for (int tutorial = -1; tutorial <= PROFILE_TUTORIAL_COUNT; ++tutorial)
    {
        SCOPED_TRACE(tutorial);
        ProfileRecord profile;
        std::vector<int32_t> expected(std::begin(profile.tutorialUnlocked),
                                      std::end(profile.tutorialUnlocked));
        if (tutorial >= 0 && tutorial + 1 < PROFILE_TUTORIAL_COUNT)
            expected[size_t(tutorial + 1)] = 1;
        RecordTutorialWin(profile, tutorial);
        EXPECT_EQ(
            std::vector<int32_t>(std::begin(profile.tutorialUnlocked), std::end(profile.tutorialUnlocked)),
            expected);
    }
}

TEST(CareerProfileList, RowsListTheNewestPilotFirst)
{
    EXPECT_EQ(ProfileIndexOfRow(0, 3), 2);
    EXPECT_EQ(ProfileIndexOfRow(2, 3), 0);
    EXPECT_EQ(ProfileIndexOfRow(3, 3), -1);
    EXPECT_EQ(ProfileIndexOfRow(-1, 3), -1);
}
} // namespace
