/*
 * Runs the in-game race choice menus: a race type page that leads to a championship list and a
 * simulator list of tutorials, each of which can start a race session and come back to the menus.
 * Every page is a frame loop: a frame starts, its texts are written, it is drawn over a fading
 * backdrop, and any clicked control id passes through a ClickGuard, which is noted after each
 * handled click. Progress is kept in the current profile's raceUnlocked, raceWon and
 * tutorialUnlocked flags. A win sets the next flag, and the list fillers read those flags to
 * colour the rows and choose the selected one. The small helpers at the top return a default when
 * their global is null.
 */
#include "menus/QV7_RaceChoicePages.h"

#include "engine/QV7_TextureList.h"
#include "gui/QV7_Menu_ListBox.h"
#include "gui/QV7_Menu_Picture.h"
#include "gui/QV7_Menu_ProgressBar.h"
#include "media/QV7_SoundSystem.h"
#include "menus/MenuControls.h"
#include "menus/PopupPages.h"
#include "menus/QV7_DemoPages.h"
#include "menus/QV7_MainMenu.h"
#include "menus/QV7_PageLoop.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/profiles/BuggyConfiguration.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "shell/QV7_Windows.h"
#include "world/QV7_MapsSort.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace
{
// Page ids, looked up by name through the menu manager's FindPageIndex or passed to the page fades
// and frame loops.
const char* const kHubPage = "ID_INGAME";
const char* const kRaceTypePage = "ID_INGAME_RACE";
const char* const kChampionshipPage = "ID_INGAME_RACE_CHAMPIONSHIP";
const char* const kSimulatorPage = "ID_INGAME_RACE_SIMULATOR";
const char* const kBackdropPage = "ID_IM_BACKGROUND";
// Only tutorials below this index have unlock flags; FillTutorialList and RunSimulatorPage treat
// rows from this index on as always open and uncoloured.
constexpr int kTutorialRows = 4;

// Appended after the real championship races on every FillChampionshipList, in the placeholder
// colours.
const char* const kPlaceholderRaces[kPlaceholderRaceRows] = {
    "Map3 - Isle of 1500",         "Map4 - Desert Town Isle",     "Map5 - Graveyard Isle",
    "Map6 - Treasure Isle",        "Map7 - Isle of the Dead",     "Map8 - Isle of the Pirates",
    "Map9 - AliBaba Isle",         "Map10 - Pueblo Isle",         "Map11 - Arabian Isle",
    "Map12 - Isle of the Indians", "Map13 - Swamps Isle",         "Map14 - Isle Of The Celts",
    "Map15 - The Marshlands",      "Map16 - Isle of the Ancient", "Map17 - Oriental Isle",
    "Map18 - Isle of Atlantis",    "Map19 - Isle of the Orient",  "Map20 - Isle of Atlantica"};

// Shown in the description list by ShowMapDetails whenever it is given no map, for example for
// championship rows past the first two.
const char* const kFullVersionText =
    "More available in the full version... More tutorials to master, 20 single player islands to race "
    "round and 30 multiplayer worlds to fight in.";

// A frame without a click yields null, which matches no id.
bool Is(const char* clicked, const char* id)
{
    return clicked && std::strcmp(clicked, id) == 0;
}

ProfileRecord* CurrentProfile()
{
    return g_profiles ? g_profiles->currentProfile : nullptr;
}

// Language index used to pick item names and description lines; 0 when there is no window data.
int Language()
{
    return g_windowsData ? g_windowsData->m_VersionNumber : 0;
}

// 0 without the map sorter, so loops bounded by a list's size do nothing.
int ListSize(int list)
{
    return g_mapsSort ? g_mapsSort->ListCount(list) : 0;
}

MapRecord* ListMap(int list, int index)
{
    return g_mapsSort ? g_mapsSort->ListEntry(list, index) : nullptr;
}

// snprintf truncates text longer than the row buffer and always terminates it.
void AddRow(QV7_Menu_List& list, const char* text, D3DCOLOR colour, D3DCOLOR second)
{
    ListRow* row = list.m_Rows.Add();
    std::snprintf(row->m_Text, sizeof row->m_Text, "%s", text);
    row->m_Colour = colour;
    row->m_SelectedColour = second;
}

// Writes the current profile's money, for example 1200 as "1200 ZR"; nothing is written without a
// profile. Pages call it every frame, so the figure follows prizes and purchases.
void WriteMoney()
{
    if (const ProfileRecord* profile = CurrentProfile())
        SetMenuText("IDZEPHYRIONS", "%d ZR", profile->money);
}

// Does nothing when there is no menu manager.
void SelectPage(const char* page)
{
    if (g_menuManager)
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(page);
}

// Each pilot with the model its opponent slot drives.
void FillOpponentList(const ProfileRecord& profile)
{
    auto* list = FindMenuControlAs<QV7_Menu_List>("IDLISTOPONENTS");
    if (!list || !g_mapsSort)
        return;
    list->m_Rows.Clear();
    QV7_BuggyMeshSystem* db = BuggyConfiguration::Database();
    for (int pilot = 0; pilot < g_mapsSort->PilotCount(); ++pilot)
    {
        std::string text = g_mapsSort->Pilot(pilot)->name + "  -  ";
        // Only the first PROFILE_OPPONENT_COUNT pilots have an opponent slot in the profile; later
        // pilots get their name and the separator alone.
        if (pilot < PROFILE_OPPONENT_COUNT && db)
        {
            const QV7_DataBase_MeshObject* model = db->Item(profile.opponents[pilot].configuration.model);
            const ItemNamePair* names = model ? model->Names(Language()) : nullptr;
            // A missing model or name for the language still leaves a row, so row indexes stay
            // equal to pilot indexes for the profile pages.
            text += names ? names->name : "";
        }
        AddRow(*list, text.c_str(), 0, 0);
    }
}

// -1 when the list control is absent, which callers treat as no selection.
int SelectedRow(const char* id)
{
    auto* list = FindMenuControlAs<QV7_Menu_List>(id);
    return list ? list->m_SelectedRow : -1;
}

// The thumbnail and description of a map, or the full-version text when there is none to show.
void ShowMapDetails(const MapRecord* map)
{
    if (auto* picture = FindMenuControlAs<QV7_Menu_Picture>("IDMAPPICTURE"))
        picture->m_Picture = map ? map->textures[MAP_PICTURE_LIST] : nullptr;
    if (auto* description = FindMenuControlAs<QV7_Menu_List>("IDLISTDESCRIPTION"))
    {
        // Either branch yields a string that lives until the end of this block, long enough for
        // AddText.
        const std::string& text =
            map ? DescriptionFor(map->lines, Language()) : std::string(kFullVersionText);
        description->AddText(text.c_str());
    }
}

// Back to the race type page: this page out, ID_INGAME_RACE in.
void FadeBackToRaceType(const char* page)
{
    // The first fade takes this page from fully shown down to 0. The second brings the race type
    // page up to 255 from where the first left fade, and is not run when the first returns false.
    float fade = 255.0f;
    if (RunPageFade(fade, {page, 1, MenuCover::Backdrop, kBackdropPage, 0.8f, 0.0f}))
        RunPageFade(fade, {kRaceTypePage, 1, MenuCover::Backdrop, kBackdropPage, 0.8f, 255.0f});
}

// After a race: the loading page at 100 % while the menu music comes back,
// then a fade to black that a long frame (loading) does not advance. The
// menus' own piece loops, as it does from the start-up on: played once, it
// would leave the garage silent until the player next clicked in the main
// menu.
void ReturnFromRace(MapRecord& map)
{
    if (g_menuManager)
    {
        // The cursor is off for the whole fade and is switched back on at the end.
        g_menuManager->m_CursorFlag = 0;
        g_menuManager->m_CurrentPage = 0;
        if (auto* bar = FindMenuControlAs<QV7_Menu_Progress>("IDPROGRESSBAR"))
            bar->m_Value = 100.0f;
    }
    if (g_soundSystem)
        g_soundSystem->PlaySound(g_soundSystem->m_MusicB, true);
    float fade = 255.0f;
    // Fade starts at 255 and only drops, so the loop ends once it reaches 0 or on a quit.
    while (fade > 0.0f)
    {
        const PageFrame frame = RunPageFrame(nullptr, 0, MenuCover::BlackQuad(fade));
        // A quit only leaves the loop; the texture release and the cursor reset below still run.
        if (frame.gate == FRAME_QUIT)
            break;
        // At 16 ms a frame the fade drops by 12.8 each frame and reaches 0 after 20 frames; a
        // frame of 1000 ms or more leaves it unchanged.
        if (frame.Drawn() && MenuFrameMs() < 1000.0f)
            fade = std::max(0.0f, fade - 0.8f * MenuFrameMs());
    }
    // Releases the map's loading texture once the fade is over and clears the pointer, so nothing
    // keeps the freed texture.
    DeleteBuggyTexture(int32_t(map.textureIds[MAP_PICTURE_LOADING]));
    map.textures[MAP_PICTURE_LOADING] = nullptr;
    if (g_menuManager)
        g_menuManager->m_CursorFlag = 1;
}

// Loads the selected championship map and races it. Wins are recorded and saved, and the session's
// end is then handled. Whatever the outcome, the menus come back through ReturnFromRace.
void RunChampionshipRace(ProfileRecord& profile, int race)
{
    // The caller has already checked that race is below the championship list's size.
    MapRecord* map = ListMap(QV7_MapsSort::kChampionshipList, race);
    // Opponents are set up on the profile before Load.
    ProfileRecord::SetupOpponents(&profile);
    QV7_MapSystem* session = nullptr;
    const int page = g_menuManager ? g_menuManager->FindPageIndex(kChampionshipPage) : 0;
    // The first argument tells Load whether this race has already been won.
    session = QV7_MapSystem::Load(profile.raceWon[race] == 1, int(map->mapNumber), page, map,
                                  RACE_MODE_CHAMPIONSHIP, race);
    if (session)
    {
        QV7_MapSystem::RunRace(*session);
        // A win unlocks the next race before the first save, so the unlock is kept even if the
        // session end below quits.
        if (session->won == 1)
            RecordChampionshipWin(profile, race);
        g_profiles->Save();
        // The finale pays its prize and records its time at the session's
        // end, after the save above: it must not wait for another save. The
        // last race is won only there, finished first or left while leading,
        // and must be recorded as won, or its finale would pay again on the
        // next try.
        if (QV7_MapSystem::EndSession(session, &ShowDemoEndPage))
            RecordChampionshipWin(profile, race);
        g_profiles->Save();
    }
    // Runs even when Load returned no session, to restore the music, the page and the cursor.
    ReturnFromRace(*map);
}

// IDRACE on the championship list: true when a race was run.
bool RaceSelectedChampionshipRow(ProfileRecord& profile)
{
    const int race = SelectedRow("IDLISTCHAMPIONSHIP");
    // No selection or no list: nothing to run.
    if (race < 0)
        return false;
    // The list can hold more rows than a profile has races (the last
    // placeholders): those are as locked as any other placeholder.
    if (race >= PROFILE_RACE_COUNT || profile.raceUnlocked[race] != 1)
    {
        // Locked rows 0 and 1 ask the player to unlock the race; any higher locked row,
        // placeholders included, opens the demo advert instead.
        if (race > 1)
            ShowDemoAdvertPage(kChampionshipPage);
        else
            ShowMessagePopup("ID_POP_UNLOCK_RACE");
        return false;
    }
    // An unlocked race without a map in the championship list is ignored.
    if (race >= ListSize(QV7_MapsSort::kChampionshipList))
        return false;
    RunChampionshipRace(profile, race);
    return true;
}

// Shows the championship page rebuilt from the profile: race list, centred money caption and
// opponents.
void EnterChampionshipPage(const ProfileRecord& profile)
{
    SelectPage(kChampionshipPage);
    if (auto* list = FindMenuControlAs<QV7_Menu_List>("IDLISTCHAMPIONSHIP"))
        FillChampionshipList(*list, profile);
    CentreMenuText("IDZEPHYRIONS");
    FillOpponentList(profile);
}

// Called on entry and again after each tutorial, so rows unlocked by the tutorial show at once.
void EnterSimulatorPage(const ProfileRecord& profile)
{
    SelectPage(kSimulatorPage);
    if (auto* list = FindMenuControlAs<QV7_Menu_List>("IDLISTTUTORIALS"))
        FillTutorialList(*list, profile);
    CentreMenuText("IDZEPHYRIONS");
    FillOpponentList(profile);
}

// Runs tutorial t; true when it was the last one and is now finished.
bool RunTutorial(ProfileRecord& profile, int tutorial)
{
    MapRecord* map = ListMap(QV7_MapsSort::kTutorialList, tutorial);
    const int page = g_menuManager ? g_menuManager->FindPageIndex(kSimulatorPage) : 0;
    // Tutorials always pass 0 as the already-won argument.
    QV7_MapSystem* session =
        QV7_MapSystem::Load(0, int(map->mapNumber), page, map, RACE_MODE_TUTORIAL, tutorial);
    if (session)
    {
        QV7_MapSystem::RunRace(*session);
        if (session->won == 1)
            RecordTutorialWin(profile, tutorial);
        QV7_MapSystem::EndSession(session);
        g_profiles->Save();
    }
    ReturnFromRace(*map);
    // True whenever tutorial 3 is run while tutorialUnlocked[4] is set. A win of tutorial 3 sets
    // that flag, and a later replay of tutorial 3 also returns true.
    return tutorial == 3 && profile.tutorialUnlocked[4] == 1;
}

// One drawn frame of a page fading in (its texts written first by writeTexts);
// the clicked id or null, quit set on a quit.
const char* ListPageFrame(const char* page, float& fade, ClickGuard& guard,
                          const std::function<void()>& writeTexts, bool& quit,
                          const char* backdrop = kBackdropPage)
{
    // Loops only over FRAME_SKIP results, so each call draws exactly one frame unless the
    // application quits.
    for (;;)
    {
        const FrameResult gate = StartPageFrame(page, 1);
        if (gate == FRAME_QUIT)
        {
            quit = true;
            return nullptr;
        }
        if (gate == FRAME_SKIP)
            continue;
        // Texts are written before drawing, so this frame already shows them.
        writeTexts();
        const char* clicked = guard.Filter(DrawPageFrame(MenuCover::PageBackdrop(backdrop, fade)));
        // Rises by 0.8 per ms and is capped at 255; from 0 at 16 ms a frame it is full after 20
        // frames.
        fade = std::min(255.0f, fade + 0.8f * MenuFrameMs());
        return clicked;
    }
}
} // namespace

void FillChampionshipList(QV7_Menu_List& list, const ProfileRecord& profile)
{
    list.m_Rows.Clear();
    // Row 0 stays selected when no row is current.
    list.m_SelectedRow = 0;
    // Rows beyond PROFILE_RACE_COUNT have no flags to read.
    const int count = std::min(ListSize(QV7_MapsSort::kChampionshipList), PROFILE_RACE_COUNT);
    for (int race = 0; race < count; ++race)
    {
        const bool unlocked = profile.raceUnlocked[race] != 0;
        const bool last = race == count - 1;
        // True past the end of the profile's race array.
        const bool nextLocked = race + 1 >= PROFILE_RACE_COUNT || profile.raceUnlocked[race + 1] == 0;
        // The current race is the unlocked one whose next race is locked, or the last listed race
        // while unlocked and not yet won. With raceUnlocked {1,1,0,…}, row 1 is current and
        // selected.
        bool current = unlocked && (last ? profile.raceWon[race] == 0 : nextLocked);
        D3DCOLOR colour = unlocked ? 0 : kRaceRowLockedColour;
        if (current)
        {
            colour = kRaceRowCurrentColour;
            list.m_SelectedRow = race;
        }
        // Row i maps to championship list entry i, which RaceSelectedChampionshipRow relies on.
        AddRow(list, ListMap(QV7_MapsSort::kChampionshipList, race)->name.c_str(), colour,
               unlocked ? kRaceRowSecondColour : kRaceRowLockedSecondColour);
    }
    for (const char* placeholder : kPlaceholderRaces)
        AddRow(list, placeholder, kRaceRowPlaceholderColour, kRaceRowPlaceholderSecondColour);
}

void FillTutorialList(QV7_Menu_List& list, const ProfileRecord& profile)
{
    list.m_Rows.Clear();
    list.m_SelectedRow = 0;
    const int count = ListSize(QV7_MapsSort::kTutorialList);
    for (int t = 0; t < count; ++t)
    {
        const char* name = ListMap(QV7_MapsSort::kTutorialList, t)->name.c_str();
        // Rows from kTutorialRows on have no flags and get default colours.
        if (t >= kTutorialRows)
        {
            AddRow(list, name, 0, 0);
            continue;
        }
        const bool unlocked = profile.tutorialUnlocked[t] != 0;
        // Reads the flag of tutorial t+1, up to index kTutorialRows.
        const bool current = unlocked && profile.tutorialUnlocked[t + 1] == 0;
        if (current)
            list.m_SelectedRow = t;
        AddRow(list, name,
               current    ? kRaceRowCurrentColour
               : unlocked ? 0
                          : kRaceRowLockedColour,
               unlocked ? kRaceRowSecondColour : kRaceRowLockedSecondColour);
    }
}

// Out-of-range indexes are ignored.
void RecordChampionshipWin(ProfileRecord& profile, int race)
{
    if (race < 0 || race >= PROFILE_RACE_COUNT)
        return;
    // The last race unlocks nothing further.
    if (race < PROFILE_RACE_COUNT - 1)
    {
        profile.raceUnlocked[race + 1] = 1;
        // Reaching the demo's end race makes RunRaceTypePage return without fading back to the
        // hub.
        if (race == QV7_MapSystem::DemoEndRace())
            g_demoFinished = true;
    }
    // Set on every win, the last race included; a repeated win changes nothing.
    profile.raceWon[race] = 1;
}

void RecordTutorialWin(ProfileRecord& profile, int tutorial)
{
    // A win of tutorial 2 sets flag 3; the last index unlocks nothing.
    if (tutorial >= 0 && tutorial < PROFILE_TUTORIAL_COUNT - 1)
        profile.tutorialUnlocked[tutorial + 1] = 1;
}

// Fades the hub out, runs the race type page until back, quit or a race, and fades the hub back
// in: from black after a race, over the backdrop otherwise.
void RunRaceTypePage()
{
    ProfileRecord* profile = CurrentProfile();
    if (!profile)
        return;
    float fade = 255.0f;
    // A quit during the hub fade-out ends the page at once.
    if (!RunPageFade(fade, {kHubPage, 1, MenuCover::Backdrop, kBackdropPage, 0.8f, 0.0f}))
        return;
    bool raced = false;
    // The flag is cleared before the popup, so the offer is made only once per profile. A yes goes
    // straight to the simulator, and a race run there skips the loop below.
    if (profile->tutorialOfferPending == 1)
    {
        SelectPage(kRaceTypePage);
        CentreMenuText("IDZEPHYRIONS");
        WriteMoney();
        profile->tutorialOfferPending = 0;
        if (ShowTutorialPopup() == 1)
            raced = RunSimulatorPage() == 1;
        // 255 shows the race type page at once instead of fading it in again.
        fade = 255.0f;
    }
    SelectPage(kRaceTypePage);
    CentreMenuText("IDZEPHYRIONS");
    ClickGuard guard;
    bool quit = false;
    while (!raced && !quit)
    {
        const char* clicked = ListPageFrame(kRaceTypePage, fade, guard, WriteMoney, quit);
        if (!clicked)
            continue;
        if (Is(clicked, "IDBACK"))
        {
            // Leaving without a race, so the hub comes back over the backdrop.
            RunPageFade(fade, {kRaceTypePage, 1, MenuCover::Backdrop, kBackdropPage, 0.8f, 0.0f});
            break;
        }
        if (Is(clicked, "IDCHAMPIONSHIP"))
            raced = RunChampionshipPage() == 1;
        else if (Is(clicked, "IDTIMETRAIL") || Is(clicked, "IDQUICKRACE"))
            ShowDemoAdvertPage(kRaceTypePage);
        else if (Is(clicked, "IDSYMULATOR"))
            raced = RunSimulatorPage() == 1;
        // Noted after every click, handled or not.
        guard.Note();
    }
    // After a quit or at the demo's end, no page is faded in.
    if (g_demoFinished || quit)
        return;
    // The hub fades in from 0: from black after a race, over the backdrop otherwise.
    fade = 0.0f;
    RunPageFade(fade, {kHubPage, 1, raced ? MenuCover::Black : MenuCover::Backdrop,
                       raced ? nullptr : kBackdropPage, 0.8f, 255.0f});
}

// Returns 1 when a championship race was run and 0 on back, quit or a missing profile.
int RunChampionshipPage()
{
    ProfileRecord* profile = CurrentProfile();
    if (!profile)
        return 0;
    float fade = 255.0f;
    if (!RunPageFade(fade, {kRaceTypePage, 1, MenuCover::Backdrop, kBackdropPage, 0.8f, 0.0f}))
        return 0;
    EnterChampionshipPage(*profile);
    ClickGuard guard;
    bool quit = false;
    // Runs every frame, so the picture and description follow the selected row.
    const auto writeTexts = []
    {
        WriteMoney();
        const int selected = SelectedRow("IDLISTCHAMPIONSHIP");
        // Only the first two entries have a picture and a description to show.
        ShowMapDetails(selected == 0 || selected == 1 ? ListMap(QV7_MapsSort::kChampionshipList, selected)
                                                      : nullptr);
    };
    while (!quit)
    {
        // The championship list fades in over its own backdrop.
        const char* clicked =
            ListPageFrame(kChampionshipPage, fade, guard, writeTexts, quit, kChampionshipPage);
        if (!clicked)
            continue;
        // ShowPilotPage returns 2 on a quit, which ends this loop with 0.
        if (Is(clicked, "IDPROFILE"))
            quit = ShowChampionshipProfile(SelectedRow("IDLISTOPONENTS")) == 2;
        else if (Is(clicked, "IDBACK"))
        {
            FadeBackToRaceType(kChampionshipPage);
            return 0;
        }
        else if (Is(clicked, "IDRACE") && RaceSelectedChampionshipRow(*profile))
            return 1;
        guard.Note();
    }
    return 0;
}

// Returns 1 once the last tracked tutorial has been finished. Each pass of the outer loop rebuilds
// the page and runs until one tutorial has been raced; back, quit or a missing profile return 0.
int RunSimulatorPage()
{
    ProfileRecord* profile = CurrentProfile();
    if (!profile)
        return 0;
    float fade = 255.0f;
    if (!RunPageFade(fade, {kRaceTypePage, 1, MenuCover::Backdrop, kBackdropPage, 0.8f, 0.0f}))
        return 0;
    const auto writeTexts = []
    {
        WriteMoney();
        ShowMapDetails(ListMap(QV7_MapsSort::kTutorialList, SelectedRow("IDLISTTUTORIALS")));
    };
    for (;;)
    {
        EnterSimulatorPage(*profile);
        ClickGuard guard;
        bool quit = false, raced = false;
        while (!quit && !raced)
        {
            const char* clicked = ListPageFrame(kSimulatorPage, fade, guard, writeTexts, quit);
            if (!clicked)
                continue;
            // Read on each click, so it follows the current selection.
            const int tutorial = SelectedRow("IDLISTTUTORIALS");
            if (Is(clicked, "IDPROFILE"))
                quit = ShowSimulatorProfile(SelectedRow("IDLISTOPONENTS")) == 2;
            else if (Is(clicked, "IDBACK"))
            {
                FadeBackToRaceType(kSimulatorPage);
                return 0;
            }
            else if (Is(clicked, "IDRACE") && tutorial >= 0 && tutorial < kTutorialRows &&
                     profile->tutorialUnlocked[tutorial] == 0)
                ShowMessagePopup("ID_POP_UNLOCK_TUT");
            else if (Is(clicked, "IDRACE") && tutorial >= 0 &&
                     tutorial < ListSize(QV7_MapsSort::kTutorialList))
            {
                // After the final tutorial, the race type page is ended at once.
                if (RunTutorial(*profile, tutorial))
                    return 1;
                raced = true;
            }
            guard.Note();
        }
        if (quit)
            return 0;
        // Back on the list, rebuilt with what the tutorial unlocked, from black.
        fade = 0.0f;
        EnterSimulatorPage(*profile);
        if (!RunPageFade(fade, {kSimulatorPage, 1, MenuCover::Black, nullptr, 0.8f, 255.0f}))
            return 0;
    }
}

// Returns 1 for IDYES and 0 for IDNO or a quit; the backdrop fades in from 0 at 0.8 per ms.
int ShowTutorialPopup()
{
    float fade = 0.0f;
    for (;;)
    {
        const PageFrame frame = RunPageFrame("ID_POP_TUT", 1, MenuCover::PageBackdrop(kBackdropPage, fade));
        if (frame.gate == FRAME_QUIT)
            return 0;
        // Skipped frames neither advance the fade nor read a click.
        if (!frame.Drawn())
            continue;
        fade = std::min(255.0f, fade + 0.8f * MenuFrameMs());
        if (Is(frame.clicked, "IDYES"))
            return 1;
        if (Is(frame.clicked, "IDNO"))
            return 0;
    }
}

namespace
{
// Fills the portrait and description of the pilot once, then waits for IDOK (returns 0) or a quit
// (returns 2).
int ShowPilotPage(const char* page, int pilot)
{
    SelectPage(page);
    const PilotRecord* record = g_mapsSort ? g_mapsSort->Pilot(pilot) : nullptr;
    if (auto* picture = FindMenuControlAs<QV7_Menu_Picture>("IDCHARACTERPICTURE"))
        picture->m_Picture = record ? record->portrait : nullptr;
    if (auto* list = FindMenuControlAs<QV7_Menu_List>("IDLISTPROFILE"))
        list->AddText(record ? DescriptionFor(record->lines, Language()).c_str() : "");
    for (;;)
    {
        const PageFrame frame = RunPageFrame(page, 1);
        if (frame.gate == FRAME_QUIT)
            return 2;
        if (frame.Drawn() && Is(frame.clicked, "IDOK"))
            return 0;
    }
}
} // namespace

// The championship loop stops when this returns 2.
int ShowChampionshipProfile(int pilot)
{
    return ShowPilotPage("ID_INGAME_RACE_CHAMPIONSHIP_PROFILE", pilot);
}

int ShowSimulatorProfile(int pilot)
{
    return ShowPilotPage("ID_INGAME_RACE_SIMULATOR_PROFILE", pilot);
}

void ShowMessagePopup(const char* pageId)
{
    RunOkPage(pageId, false);
}
