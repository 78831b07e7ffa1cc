#include "tests/e2e/Player.h"

#include "gui/QV7_MenuManager.h"
#include "gui/QV7_Menu_Caption.h"
#include "gui/QV7_Menu_CheckBox.h"
#include "gui/QV7_Menu_ListBox.h"
#include "gui/QV7_Menu_TextField.h"
#include "menus/GaragePageLoop.h"
#include "menus/QV7_NewBuggyPage.h"
#include "menus/QV7_ShopPage.h"
#include "menus/QV7_WeaponsPages.h"
#include "platform/input/script/ScriptedInput.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/combat/QV7_BuggyWeapons.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/BuggyConfiguration.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceRules.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "shell/QV7_Windows.h"
#include "tests/e2e/RaceOutcome.h"
#include "tools/standin/StandInDriver.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

namespace e2e
{
namespace
{
using input::script::ScriptFrame;

constexpr uint32_t kFrameMs = 50;
// Frames to leave a page after a click before looking at it again (the
// click's own down and up frames come first).
constexpr int kSettleFrames = 6;
// Frames on one page with nothing to do there before the run gives up, and
// frames in the menus between two races (going round the same pages).
constexpr int kStuckFrames = 3000;
constexpr int kMenuRoundFrames = 20000;

// ---- the hands: frames queued for the input layer ----

struct Hands
{
    std::deque<ScriptFrame> queue;
    int x = 400;
    int y = 300;

    ScriptFrame Frame() const
    {
        ScriptFrame frame;
        frame.ms = kFrameMs;
        frame.cursorX = x;
        frame.cursorY = y;
        return frame;
    }
    void Wait(int frames)
    {
        for (int i = 0; i < frames; ++i)
            queue.push_back(Frame());
    }
    void Click(int atX, int atY)
    {
        x = atX;
        y = atY;
        queue.push_back(Frame());
        ScriptFrame down = Frame();
        down.leftButton = true;
        queue.push_back(down);
        queue.push_back(Frame());
        Wait(kSettleFrames);
    }
    // Down for `down` frames, up for the next.
    void Press(int code, int settle = kSettleFrames, int down = 1)
    {
        ScriptFrame pressed = Frame();
        pressed.keys.push_back(code);
        for (int i = 0; i < down; ++i)
            queue.push_back(pressed);
        queue.push_back(Frame());
        Wait(settle);
    }
    void Hold(int code, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            ScriptFrame down = Frame();
            down.keys.push_back(code);
            queue.push_back(down);
        }
        queue.push_back(Frame());
    }
    // The characters as the keyboard's layout gives them, in one frame.
    void Type(const std::string& text)
    {
        ScriptFrame typed = Frame();
        typed.text = text;
        queue.push_back(typed);
        Wait(1);
    }
};

// ---- the run's state ----

struct PendingPurchase
{
    std::string what;
    int price = 0;
    int moneyBefore = 0;
    int framesLeft = 0;
};

struct RaceWatch
{
    int frames = 0;
    int lastLap = 0;
    int finishLap = 0;
    int lastPlace = 0;
    // A lesson's step in its script.
    int lessonStep = 0;
    int wrecks = 0;
    bool wrecked = false;
    std::string field;
    RaceMode mode = RACE_MODE_CHAMPIONSHIP;
    int index = 0;
    bool capHit = false;
    bool active = false;
    int nextPicture = 300;
    // The demo's end page came up after the race (its own advert page).
    bool demoEndSeen = false;
    // Frames the lesson has been asking for the key it asks for now.
    int askedFrames = 0;
    // The session last watched. Read again only on the finale's first frame:
    // the finale plays inside the session's end, before it is torn down.
    QV7_MapSystem* session = nullptr;
};

struct Run
{
    Plan plan;
    Hands hands;
    std::vector<std::string> failures;
    std::string page;
    int framesOnPage = 0;
    int totalFrames = 0;
    bool finished = false; // the player is done and leaving the game
    bool verified = false; // second run: the garage was compared
    bool stuck = false;
    bool movieSkipped = false;
    // Shopping after each championship race, won or lost (a lost race pays
    // a smaller prize, spent as a player would before racing it again):
    // each page once per race.
    int shoppingRound = 0;
    int championshipRacesRun = 0;
    bool visitedBuggyPage = false, visitedShop = false, visitedWeapons = false;
    int partsBoughtThisRound = 0, weaponsBoughtThisRound = 0;
    // A new buggy comes with its model's own parts: once the current
    // buggy's parts have been paid up, it is kept.
    bool partsUpgraded = false;
    PendingPurchase purchase;
    std::vector<std::string> purchases;
    RaceWatch race;
    int racesSeen = 0;
    int moneyBeforeRace = 0;
    int wonBeforeRace = 0;
    // Championship races the stand-in lost, by race: raced again, as a
    // player would, while the plan's tries last.
    int lostRaces[PROFILE_RACE_COUNT] = {};
    bool panelOpen = false;
    int panelsClosed = 0;
    // Frames in the menus since the last race.
    int menuFrames = 0;
    // At the player's keys in every race.
    StandInDriver standIn;
    int screenshots = 0;
    bool finaleSeen = false;
    bool wonScreenPictured = false, creditsPictured = false;
    // The last lesson the game has was won: the simulator page must give way
    // to the garage, not list the lessons again.
    bool garageDue = false;
    RaceOutcome outcome;
    // The player's presses in a race: frames down, and frames after what
    // they answer (a person's decision interval and reaction time).
    int pressFrames = 1;
    int reactionFrames = 0;
};
Run g_run;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "e2e: FAIL: %s\n", what.c_str());
    g_run.failures.push_back(what);
}

ProfileRecord* Profile()
{
    return g_profiles ? g_profiles->currentProfile : nullptr;
}

QV7_BuggyMeshSystem* Db()
{
    return BuggyConfiguration::Database();
}

const char* PageId()
{
    MenuPage* page = g_menuManager ? g_menuManager->CurrentPage() : nullptr;
    return page ? page->m_Id : "";
}

QV7_Menu_hWnd* Control(const char* id)
{
    return g_menuManager ? g_menuManager->FindControl(id, kMenuAnyType) : nullptr;
}

bool ClickControl(const char* id)
{
    QV7_Menu_hWnd* control = Control(id);
    if (!control || !control->m_Visible)
    {
        Fail(std::string("no control ") + id + " on " + PageId());
        g_run.hands.Wait(20);
        return false;
    }
    g_run.hands.Click((control->m_Left + control->m_Right) / 2, (control->m_Top + control->m_Bottom) / 2);
    return true;
}

void ClickListRow(const char* id, int row)
{
    auto* list = dynamic_cast<QV7_Menu_List*>(Control(id));
    if (!list)
    {
        Fail(std::string("no list ") + id + " on " + PageId());
        g_run.hands.Wait(20);
        return;
    }
    const int height = list->RowHeight();
    g_run.hands.Click((list->m_Left + list->m_Right - list->m_KnobWidth - 10) / 2,
                      list->m_Top + row * height + 2 + height / 2);
}

int SelectedRow(const char* id)
{
    auto* list = dynamic_cast<QV7_Menu_List*>(Control(id));
    return list ? list->m_SelectedRow : -1;
}

std::string CaptionText(const char* id)
{
    QV7_Menu_hWnd* control = Control(id);
    if (auto* caption = dynamic_cast<QV7_Menu_Caption*>(control))
        return caption->m_Text;
    if (auto* text = dynamic_cast<QV7_Menu_Text*>(control))
        return text->m_Text;
    return "";
}

bool Checked(const char* id)
{
    auto* check = dynamic_cast<QV7_Menu_Check*>(Control(id));
    return check && check->m_Checked;
}

void Screenshot()
{
    ++g_run.screenshots;
    g_run.hands.Press(input::script::KeyCodeByName("F11"), 2);
}

int WonCount(const ProfileRecord& profile)
{
    int won = 0;
    for (int race = 0; race < PROFILE_RACE_COUNT; ++race)
        won += profile.raceWon[race] == 1;
    return won;
}

int TutorialsWon(const ProfileRecord& profile)
{
    int won = 0;
    for (int t = 1; t < PROFILE_TUTORIAL_COUNT; ++t)
        won += profile.tutorialUnlocked[t] == 1;
    return won;
}

// ---- the profile as saved, one line a fact ----

std::string StateText(const ProfileRecord& profile)
{
    std::ostringstream out;
    QV7_BuggyMeshSystem* db = Db();
    const auto name = [db](int item)
    {
        const QV7_DataBase_MeshObject* object = db ? db->Item(item) : nullptr;
        return std::string(object ? ItemName(object) : "?");
    };
    out << "name " << profile.name << "\n";
    out << "money " << profile.money << "\n";
    out << "difficulty " << profile.difficulty << "\n";
    out << "races won";
    for (int r = 0; r < PROFILE_RACE_COUNT; ++r)
        out << ' ' << profile.raceWon[r];
    out << "\nraces unlocked";
    for (int r = 0; r < PROFILE_RACE_COUNT; ++r)
        out << ' ' << profile.raceUnlocked[r];
    out << "\ntutorials unlocked";
    for (int t = 0; t < PROFILE_TUTORIAL_COUNT; ++t)
        out << ' ' << profile.tutorialUnlocked[t];
    out << "\nammunition";
    for (int a = 0; a < PROFILE_AMMUNITION_COUNT; ++a)
        out << ' ' << profile.ammunition[a];
    out << "\n";
    for (int b = 0; b < profile.ownedBuggies.Count(); ++b)
    {
        const BuggyConfiguration& buggy = *profile.ownedBuggies[b];
        out << "buggy " << name(buggy.model) << (&buggy == profile.currentBuggy ? " (current)" : "") << ":";
        for (int p = 0; p < buggy.parts.Count(); ++p)
            out << " [" << name(buggy.parts[p]->item) << "]";
        out << "\n";
    }
    out << "weapons:";
    for (int i = 0; i < profile.ownedItems.Count(); ++i)
        out << " [" << name(profile.ownedItems[i]->item) << "]";
    out << "\n";
    return out.str();
}

// ---- purchases: each click of a buy button must take exactly the price ----

void ExpectPurchase(const std::string& what, int price)
{
    const ProfileRecord* profile = Profile();
    g_run.purchase = {what, price, profile ? profile->money : 0, 80};
}

void WatchPurchase()
{
    PendingPurchase& p = g_run.purchase;
    if (p.what.empty())
        return;
    const ProfileRecord* profile = Profile();
    if (profile && profile->money != p.moneyBefore)
    {
        if (profile->money != p.moneyBefore - p.price)
            Fail("buying " + p.what + " took " + std::to_string(p.moneyBefore - profile->money) +
                 " ZR, not " + std::to_string(p.price));
        g_run.purchases.push_back(p.what + " for " + std::to_string(p.price) + " ZR");
        std::fprintf(stderr, "e2e: bought %s for %d ZR (%d left)\n", p.what.c_str(), p.price, profile->money);
        p = PendingPurchase();
        return;
    }
    if (--p.framesLeft <= 0)
    {
        Fail("the click to buy " + p.what + " bought nothing");
        p = PendingPurchase();
    }
}

// ---- the race: observed at the start of every race frame ----

// The player's lap and place as the race has them now.
void RecordStanding(QV7_MapSystem& session)
{
    QV7_Buggy* player = session.playerRacer;
    if (!g_run.race.active || !player || !session.physicsGroup)
        return;
    std::vector<const QV7_Buggy*> racers(session.physicsGroup->racers.begin(),
                                         session.physicsGroup->racers.end());
    g_run.race.session = &session;
    g_run.outcome.Watch(session);
    g_run.race.lastPlace = race::RacePosition(racers, 0);
    g_run.race.lastLap = player->lapCounter;
    if (const QV7_Tutorial* tutorial = session.tutorial.get())
        g_run.race.lessonStep = tutorial->step;
    // The field as it stood: each racer's model, laps and checkpoints, in grid order.
    std::string field;
    for (const QV7_Buggy* racer : racers)
        field += " [" + std::to_string(racer->modelIndex) + ": " + std::to_string(racer->lapCounter) + "/" +
                 std::to_string(racer->checkpointsPassed) + "]";
    g_run.race.field = field;
}

void AfterRaceFrame(QV7_MapSystem& session)
{
    RaceWatch& watch = g_run.race;
    if (!watch.active)
    {
        watch = RaceWatch();
        watch.active = true;
        watch.mode = session.mode;
        watch.index = session.raceIndex;
        watch.finishLap = race::FinishLap(session.mode);
        ++g_run.racesSeen;
        g_run.standIn.StartRace();
        const bool championship = session.mode == RACE_MODE_CHAMPIONSHIP && session.raceIndex >= 0 &&
                                  session.raceIndex < PROFILE_RACE_COUNT;
        g_run.outcome.Start(session.mode, session.raceIndex,
                            championship ? 1 + g_run.lostRaces[session.raceIndex] : 1);
    }
    ++watch.frames;
    RecordStanding(session);
    QV7_Buggy* player = session.playerRacer;
    const QV7_PlayerController* driver = player ? PlayerControllerOf(*player) : nullptr;
    const bool wrecked = driver && driver->destroyed;
    watch.wrecks += wrecked && !watch.wrecked;
    watch.wrecked = wrecked;
    if (watch.frames % 1000 == 0 && player)
    {
        QV7_Tutorial* tutorial = (g_mapSystem ? g_mapSystem->tutorial.get() : nullptr);
        int best = 0;
        for (const QV7_Buggy* racer : session.physicsGroup->racers)
            if (racer != player)
                best = std::max(best, racer->checkpointsPassed);
        std::fprintf(stderr,
                     "e2e:   race frame %d: lap %d, checkpoints %d, place %d, respawns %d; best opponent %d "
                     "checkpoints%s%s\n",
                     watch.frames, player->lapCounter, player->checkpointsPassed, watch.lastPlace,
                     g_run.standIn.RespawnsAsked(), best, tutorial ? ", lesson step " : "",
                     tutorial ? std::to_string(tutorial->step).c_str() : "");
    }
    if (watch.frames > g_run.plan.raceFrameCap && !watch.capHit)
    {
        watch.capHit = true;
        Fail("race " + std::to_string(watch.index) + " (mode " + std::to_string(watch.mode) +
             ") hit the frame cap");
    }
}

// A lesson's panel is open while the lesson's request for it stands: the
// request is made and the panel run within one race frame, and cleared as
// the panel closes, so the player sees it at every frame the panel draws.
bool PanelOpen()
{
    const QV7_Tutorial* tutorial = g_mapSystem ? g_mapSystem->tutorial.get() : nullptr;
    return tutorial && tutorial->panelRequest;
}

// The frames the race itself draws: the race loaded and running with its
// HUD page up, no in-race page or lesson panel over it. The frame gate hands
// the player each of them before the race's frame runs, so each watch sees
// the frame before; the frame that ends the race is seen from the pages
// that follow it (the results), where the lap it finished stands.
void WatchRaceFrame()
{
    const bool panelWasOpen = g_run.panelOpen;
    g_run.panelOpen = PanelOpen();
    g_run.panelsClosed += panelWasOpen && !g_run.panelOpen;
    QV7_MapSystem* session = g_mapSystem;
    if (!session || !session->loaded)
        return;
    if (g_run.panelOpen || std::string(PageId()) != "ID_HUD")
        return RecordStanding(*session);
    AfterRaceFrame(*session);
}

int Binding(KeyAction action)
{
    return g_windowsData ? g_windowsData->m_Settings.Keys[action][0] : -1;
}

// What a lesson on screen asks the player to press now: the keys, in turn,
// and the frames to wait after each, or one key to hold (none: nothing).
struct LessonAsk
{
    std::vector<KeyAction> actions;
    int settle = 0;
    int holdFrames = 0;
};

LessonAsk AskedByLesson()
{
    const QV7_Tutorial* tutorial = g_mapSystem ? g_mapSystem->tutorial.get() : nullptr;
    const QV7_Buggy* player = g_mapSystem ? g_mapSystem->playerRacer : nullptr;
    if (!tutorial || !player)
        return {};
    if (g_mapSystem->raceIndex == 0)
    {
        // The driving lesson asks for each driving key once, then for the
        // respawn key after the first checkpoint and the hand-brake after the
        // second.
        if (tutorial->step == 0)
            return {{KEY_SteerRight, KEY_SteerLeft, KEY_Accelerate, KEY_Reverse}, 2};
        if (tutorial->step == 1 && player->checkpointsPassed >= 1)
            return {{KEY_Respawn}, 10};
        if (tutorial->step == 2 && player->checkpointsPassed >= 2)
            return {{KEY_HandBrake}, 10};
    }
    if (g_mapSystem->raceIndex == 2 && g_mapSystem->releaseFlags[0] == 0)
    {
        // The equipment lesson: the shield opened and closed again, the
        // jammer fired, then the turbo held for a while.
        if (tutorial->step == 0)
            return {{KEY_Shield}, 40};
        if (tutorial->step == 1)
            return {{KEY_Jammer}, 20};
        if (tutorial->step == 2)
            return {{KEY_Turbo}, 0, 60};
    }
    return {};
}

// The player answers what a lesson asks a reaction time after it asks.
bool Noticed(bool asked)
{
    int& frames = g_run.race.askedFrames;
    frames = asked ? frames + 1 : 0;
    return asked && frames > g_run.reactionFrames;
}

// What the race asks of the player's hands: the tutorial's keys and panels,
// the results page, a picture now and then.
void DecideInRace()
{
    Hands& hands = g_run.hands;
    const std::string page = PageId();
    if (page == "ID_END_MENU" || page == "ID_END_MENU_TIME")
    {
        hands.Wait(20);
        hands.Press(input::script::KeyCodeByName("RETURN"));
        return;
    }
    if (g_run.panelOpen)
    {
        hands.Wait(std::max(4, g_run.reactionFrames));
        hands.Press(QV7_Tutorial::kPanelKey, 4, g_run.pressFrames);
        return;
    }
    const LessonAsk ask = AskedByLesson();
    if (Noticed(!ask.actions.empty()))
    {
        if (ask.holdFrames > 0)
            return hands.Hold(Binding(ask.actions.front()), ask.holdFrames);
        for (KeyAction action : ask.actions)
            hands.Press(Binding(action), ask.settle, g_run.pressFrames);
        return;
    }
    // A picture of the race now and then (F11, the game's screenshot key).
    if (g_run.race.frames >= g_run.race.nextPicture && g_run.screenshots < 40)
    {
        g_run.race.nextPicture += 2500;
        return Screenshot();
    }
    hands.Wait(1);
}

// ---- the garage: what to buy after a win ----

bool Affordable(const QV7_DataBase_MeshObject* item, int reserve = 0)
{
    const ProfileRecord* profile = Profile();
    return item && profile && int(item->value1) + reserve <= profile->money;
}

// The model position the new-buggy page should sell (-1: none).
int BuggyToBuy()
{
    ProfileRecord* profile = Profile();
    QV7_BuggyMeshSystem* db = Db();
    if (!profile || !db || g_run.partsUpgraded)
        return -1;
    const std::vector<ModelOffer> offers = BuildModelOffers(*profile, *db);
    for (int p = std::min(kLastBuyableModel, int(offers.size()) - 1); p >= kFirstBuyableModel; --p)
        if (offers[size_t(p)].available && !offers[size_t(p)].owned && Affordable(offers[size_t(p)].model))
            return p;
    return -1;
}

// The mounted part to lift to its next level (-1: none): of the power
// cell, the alternator and the engine, the one whose next level costs
// least, while the money reaches it. The shield drinks the energy bar (the
// cell is its size, the alternator how fast it fills again); the engine
// gives top speed.
int PartToUpgrade()
{
    ProfileRecord* profile = Profile();
    QV7_BuggyMeshSystem* db = Db();
    if (!profile || !profile->currentBuggy || !db)
        return -1;
    const BuggyConfiguration& buggy = *profile->currentBuggy;
    int best = -1;
    uint32_t bestPrice = 0;
    for (int i = 0; i < buggy.parts.Count(); ++i)
    {
        const QV7_DataBase_MeshObject* item = db->Item(buggy.parts[i]->item);
        if (!item || (item->type != ITEM_ENGINE && item->type != ITEM_POWER && item->type != ITEM_ALTERNATOR))
            continue;
        const QV7_DataBase_MeshObject* next = UpgradeFor(*db, buggy, *buggy.parts[i]);
        if (Affordable(next) && (best < 0 || next->value1 < bestPrice))
            best = i, bestPrice = next->value1;
    }
    return best;
}

const QV7_DataBase_MeshObject* PartToBuy()
{
    ProfileRecord* profile = Profile();
    QV7_BuggyMeshSystem* db = Db();
    if (!profile || !profile->currentBuggy || !db || g_run.partsBoughtThisRound >= 3)
        return nullptr;
    // Speed first: the engine when the money reaches it, else the cheapest part.
    const QV7_DataBase_MeshObject* cheapest = nullptr;
    for (const QV7_DataBase_MeshObject* offer : ShopOffers(*db, *profile->currentBuggy))
    {
        if (offer->type == ITEM_ENGINE && Affordable(offer))
            return offer;
        if (!cheapest || offer->value1 < cheapest->value1)
            cheapest = offer;
    }
    return Affordable(cheapest) ? cheapest : nullptr;
}

int WeaponToBuy()
{
    ProfileRecord* profile = Profile();
    QV7_BuggyMeshSystem* db = Db();
    if (!profile || !db || g_run.weaponsBoughtThisRound >= 2)
        return -1;
    const int best = BestOwnedModel(*profile, *db);
    const std::vector<QV7_DataBase_MeshObject*> list = WeaponList(*db, best);
    // The shield first: the others' shots are what cost the most races.
    for (bool shield : {true, false})
        for (size_t i = 0; i < list.size(); ++i)
        {
            QV7_DataBase_MeshObject* weapon = list[i];
            const bool demoOnly = weapon->type == 4 || weapon->type == 5 || weapon->type == 12;
            // A gun with no rounds in the profile would only be carried.
            const bool noAmmunition = weapon->type >= ITEM_FLAMER && weapon->type <= ITEM_CHAIN_GUN &&
                                      profile->ammunition[weapon->type - ITEM_FLAMER] <= 0;
            if (!demoOnly && !noAmmunition && (weapon->type == ITEM_SHIELD) == shield &&
                weapon->FitsModel(best) == 1 && !OwnedWeapon(*profile, *db, weapon) && Affordable(weapon))
                return int(i);
        }
    return -1;
}

bool ShieldToBuy()
{
    ProfileRecord* profile = Profile();
    QV7_BuggyMeshSystem* db = Db();
    const int at = WeaponToBuy();
    if (!profile || !db || at < 0)
        return false;
    return WeaponList(*db, BestOwnedModel(*profile, *db))[size_t(at)]->type == ITEM_SHIELD;
}

void StartShoppingRound()
{
    if (g_run.championshipRacesRun == g_run.shoppingRound)
        return;
    g_run.shoppingRound = g_run.championshipRacesRun;
    g_run.visitedBuggyPage = g_run.visitedShop = g_run.visitedWeapons = false;
    g_run.partsBoughtThisRound = g_run.weaponsBoughtThisRound = 0;
}

// ---- the pages ----

void DecideOnHub()
{
    ProfileRecord* profile = Profile();
    if (!profile)
        return g_run.hands.Wait(10);
    if (g_run.plan.verify)
    {
        // The garage's texts are written once it is on screen: look once it has faded in.
        if (!g_run.verified && g_run.framesOnPage < 40)
            return g_run.hands.Wait(10);
        if (!g_run.verified)
        {
            std::ifstream in(g_run.plan.stateFile);
            std::stringstream expected;
            expected << in.rdbuf();
            const std::string shown = StateText(*profile);
            if (shown != expected.str())
                Fail("the restarted game shows another profile:\n--- saved at the end of the run\n" +
                     expected.str() + "--- shown after the restart\n" + shown);
            const std::string money = CaptionText("IDZEPHYRIONS");
            if (money != std::to_string(profile->money) + " ZR")
                Fail("the garage shows " + money + " for " + std::to_string(profile->money) + " ZR");
            std::fprintf(stderr, "e2e: after the restart the garage shows:\n%s", shown.c_str());
            g_run.verified = true;
            Screenshot();
            return;
        }
        ClickControl("IDCLOSE");
        return;
    }
    // Played everything: the pilot's state is written down, then the game is left.
    const bool allDone =
        TutorialsWon(*profile) >= g_run.plan.tutorials && WonCount(*profile) >= g_run.plan.races;
    if (allDone)
    {
        if (!g_run.finished && g_run.framesOnPage < 40)
            return g_run.hands.Wait(10);
        if (!g_run.finished)
        {
            std::ofstream(g_run.plan.stateFile) << StateText(*profile);
            std::fprintf(stderr, "e2e: the garage at the end of the run:\n%s", StateText(*profile).c_str());
            g_run.finished = true;
            Screenshot();
            return;
        }
        ClickControl("IDCLOSE");
        return;
    }
    StartShoppingRound();
    if (g_run.championshipRacesRun > 0)
    {
        if (!g_run.visitedWeapons && ShieldToBuy())
            return void(ClickControl("IDWEAPONS"));
        if (!g_run.visitedShop && PartToUpgrade() >= 0)
            return void(ClickControl("IDGARAGE"));
        if (!g_run.visitedBuggyPage && BuggyToBuy() >= 0)
            return void(ClickControl("IDBUYNEW"));
        if (!g_run.visitedShop && PartToBuy())
            return void(ClickControl("IDGARAGE"));
        if (!g_run.visitedWeapons && WeaponToBuy() >= 0)
            return void(ClickControl("IDWEAPONS"));
    }
    ClickControl("IDRACE");
}

// Walks a list's selection to `row`; true once it is there. The lists are
// longer than they show: the arrow keys walk the selection of the list in
// focus, so a click on a row comes first.
bool SelectListRow(const char* id, int row)
{
    const int selected = SelectedRow(id);
    auto* list = dynamic_cast<QV7_Menu_List*>(Control(id));
    if (selected < 0 || (list && !list->IsFocused()))
    {
        ClickListRow(id, 0);
        return false;
    }
    if (selected == row)
        return true;
    for (int i = 0; i < std::abs(row - selected); ++i)
        g_run.hands.Press(input::script::KeyCodeByName(selected < row ? "DOWN" : "UP"), 0);
    g_run.hands.Wait(2);
    return false;
}

// The part's row of the inventory selected, then its upgrade page opened.
void UpgradeOnShop(int row)
{
    if (SelectListRow("IDINVENTORY", row))
        ClickControl("IDUPGRADE");
}

// The upgrade page: its own button pays for the next level and leaves the page.
void DecideOnUpgrade()
{
    if (!g_run.purchase.what.empty())
        return g_run.hands.Wait(2);
    ProfileRecord* profile = Profile();
    QV7_BuggyMeshSystem* db = Db();
    const int row = PartToUpgrade();
    if (!profile || !db || row < 0)
        return void(ClickControl("IDCANCEL"));
    const QV7_DataBase_MeshObject* next =
        UpgradeFor(*db, *profile->currentBuggy, *profile->currentBuggy->parts[row]);
    ExpectPurchase(ItemName(next), int(next->value1));
    g_run.partsUpgraded = true;
    ClickControl("IDUPGRADE");
}

void DecideOnShop()
{
    g_run.visitedShop = true;
    if (!g_run.purchase.what.empty())
        return g_run.hands.Wait(2);
    if (const int row = PartToUpgrade(); row >= 0)
        return UpgradeOnShop(row);
    const QV7_DataBase_MeshObject* part = PartToBuy();
    if (!part)
        return void(ClickControl("IDBACK"));
    const std::vector<QV7_DataBase_MeshObject*> offers = ShopOffers(*Db(), *Profile()->currentBuggy);
    int row = 0;
    while (row < int(offers.size()) && offers[size_t(row)] != part)
        ++row;
    if (!SelectListRow("IDSHOP", row))
        return;
    ExpectPurchase(ItemName(part), int(part->value1));
    ++g_run.partsBoughtThisRound;
    ClickControl("IDBUY");
}

void DecideOnWeapons()
{
    g_run.visitedWeapons = true;
    if (!g_run.purchase.what.empty())
        return g_run.hands.Wait(2);
    const int target = WeaponToBuy();
    if (target < 0)
        return void(ClickControl("IDBACK"));
    // Come for the shield before the garage's upgrades: the other weapons
    // wait for what those leave, when the garage has any to sell.
    if (!g_run.visitedShop && !ShieldToBuy() && (PartToUpgrade() >= 0 || PartToBuy()))
    {
        g_run.visitedWeapons = false;
        return void(ClickControl("IDBACK"));
    }
    ProfileRecord& profile = *Profile();
    QV7_BuggyMeshSystem& db = *Db();
    const std::vector<QV7_DataBase_MeshObject*> list = WeaponList(db, BestOwnedModel(profile, db));
    // Which weapon the page shows, by its name.
    const std::string shown = CaptionText("IDWEAPONNAME");
    int at = -1;
    for (size_t i = 0; i < list.size() && at < 0; ++i)
    {
        const MountedPart* owned = OwnedWeapon(profile, db, list[i]);
        const QV7_DataBase_MeshObject* level = owned ? db.Item(owned->item) : list[i];
        if (shown == ItemName(level))
            at = int(i);
    }
    if (at < 0)
        return g_run.hands.Wait(5);
    if (at < target)
        return void(ClickControl("IDBRIGHT"));
    if (at > target)
        return void(ClickControl("IDBLEFT"));
    ExpectPurchase(ItemName(list[size_t(target)]), int(list[size_t(target)]->value1));
    ++g_run.weaponsBoughtThisRound;
    ClickControl("IDBUY");
}

void DecideOnNewBuggy()
{
    g_run.visitedBuggyPage = true;
    if (!g_run.purchase.what.empty())
        return g_run.hands.Wait(2);
    const int target = BuggyToBuy();
    if (target < 0)
        return void(ClickControl("IDBACK"));
    const std::vector<ModelOffer> offers = BuildModelOffers(*Profile(), *Db());
    const std::string wanted = ItemName(offers[size_t(target)].model);
    const std::string left = CaptionText("IDHWND32527");
    if (wanted == CaptionText("IDHWND32528"))
    {
        ExpectPurchase(wanted, int(offers[size_t(target)].model->value1));
        return void(ClickControl("IDBUYR"));
    }
    if (wanted == left)
    {
        ExpectPurchase(wanted, int(offers[size_t(target)].model->value1));
        return void(ClickControl("IDBUYL"));
    }
    int leftAt = -1;
    for (size_t p = 0; p < offers.size(); ++p)
        if (left == ItemName(offers[p].model))
            leftAt = int(p);
    ClickControl(leftAt < target ? "IDBRIGHT" : "IDBLEFT");
}

// The profile keeps a flag for each lesson won, after the first lesson's own.
static_assert(QV7_Tutorial::kLessonCount < PROFILE_TUTORIAL_COUNT);

int NextTutorial(const ProfileRecord& profile)
{
    for (int t = 0; t < g_run.plan.tutorials; ++t)
        if (profile.tutorialUnlocked[t + 1] == 0)
            return t;
    return -1;
}

int NextRace(const ProfileRecord& profile)
{
    for (int r = 0; r < g_run.plan.races; ++r)
        if (profile.raceWon[r] == 0)
            return r;
    return -1;
}

void RaceFromList(const char* list, int row)
{
    if (row < 0)
        return void(ClickControl("IDBACK"));
    if (SelectedRow(list) != row)
        return ClickListRow(list, row);
    ProfileRecord& profile = *Profile();
    g_run.moneyBeforeRace = profile.money;
    g_run.wonBeforeRace = WonCount(profile) + 100 * TutorialsWon(profile);
    g_run.race.active = false;
    ClickControl("IDRACE");
}

void DecideOnMenuPage(const std::string& page)
{
    Hands& hands = g_run.hands;
    ProfileRecord* profile = Profile();
    if (page == "ID_MAIN_MENU")
    {
        const bool leave = g_run.plan.verify ? g_run.verified : g_run.finished;
        // One picture of the main menu, once it has faded in.
        if (g_run.screenshots == 0)
            return g_run.framesOnPage < 40 ? hands.Wait(10) : Screenshot();
        return void(ClickControl(leave ? "IDEXIT" : "IDSINGLEPLAYER"));
    }
    if (page == "ID_MAIN_MENU_EXIT" || page == "ID_INGAME_EXIT" || page == "ID_NEW_POP_B")
        return void(ClickControl("IDYES"));
    if (page == "ID_POP_TUT")
        return void(ClickControl(g_run.plan.tutorials > 0 ? "IDYES" : "IDNO"));
    if (page.rfind("ID_DEMO_", 0) == 0)
    {
        hands.Wait(25);
        return hands.Press(input::script::KeyCodeByName("RETURN"));
    }
    if (page == "ID_PROFILE")
    {
        int index = -1;
        for (int i = 0; g_profiles && i < g_profiles->profiles.Count(); ++i)
            if (g_run.plan.pilotName == g_profiles->profiles[i]->name)
                index = i;
        if (index < 0)
            return void(ClickControl(g_run.plan.verify ? "IDBACK" : "IDNEW"));
        const int row = g_profiles->profiles.Count() - 1 - index;
        if (SelectedRow("IDPROFILES") != row)
            return ClickListRow("IDPROFILES", row);
        return void(ClickControl("IDGO"));
    }
    if (page == "ID_PROFILE_CREATE")
    {
        if (CaptionText("IDHWND502") != g_run.plan.pilotName)
            return hands.Type(g_run.plan.pilotName);
        return void(ClickControl("IDOK"));
    }
    if (page == "ID_PROFILE_DIFICULTY")
    {
        // The options stand in the order of the difficulties, the easiest first.
        const std::string option = "IDHWND" + std::to_string(606 + g_run.plan.difficulty);
        if (!Checked(option.c_str()))
            return void(ClickControl(option.c_str()));
        return void(ClickControl("IDOK"));
    }
    if (page == "ID_INGAME")
        return DecideOnHub();
    if (!profile)
        return hands.Wait(10);
    if (page == "ID_INGAME_RACE")
    {
        if (g_run.plan.verify)
            return void(ClickControl("IDBACK"));
        if (NextTutorial(*profile) >= 0)
            return void(ClickControl("IDSYMULATOR"));
        return void(ClickControl(NextRace(*profile) >= 0 ? "IDCHAMPIONSHIP" : "IDBACK"));
    }
    if (page == "ID_INGAME_RACE_SIMULATOR")
        return RaceFromList("IDLISTTUTORIALS", NextTutorial(*profile));
    if (page == "ID_INGAME_RACE_CHAMPIONSHIP")
        return RaceFromList("IDLISTCHAMPIONSHIP", NextRace(*profile));
    if (page == "ID_IETEMS")
        return DecideOnShop();
    if (page == "ID_IETEM_UPGRADE")
        return DecideOnUpgrade();
    if (page == "ID_WEAPONS_BUY" || page == "ID_WEAPONS")
        return DecideOnWeapons();
    if (page == "ID_NEW_BUGGY")
        return DecideOnNewBuggy();
    if (page.rfind("ID_CANT_", 0) == 0 || page.rfind("ID_POP_", 0) == 0 || page.rfind("ID_NEW_", 0) == 0)
    {
        Fail("unexpected message page " + page);
        return void(ClickControl("IDOK"));
    }
    hands.Wait(5);
}

// How far the race went: a lesson by its script's step and the flag its
// win sets, a race by its laps.
std::string RaceOutcome(const RaceWatch& watch, const ProfileRecord& profile)
{
    if (watch.mode == RACE_MODE_TUTORIAL)
        return std::string(profile.tutorialUnlocked[watch.index + 1] == 1 ? "lesson won" : "lesson not won") +
               " at step " + std::to_string(watch.lessonStep);
    return "lap " + std::to_string(watch.lastLap) + " of " + std::to_string(watch.finishLap);
}

// After the last lesson the simulator page returns to the race type page,
// which leads back to the garage: the lessons' list must not come back.
void CheckGarageAfterTheLastLesson(const std::string& page)
{
    if (!g_run.garageDue)
        return;
    const bool lessons = page == "ID_INGAME_RACE_SIMULATOR";
    if (lessons)
        Fail("the simulator page came back after the last lesson, not the garage");
    if (lessons || page == "ID_INGAME")
        g_run.garageDue = false;
}

// How the race went, for the measure of a person's play: won as the
// profile has it (a lesson) or first place at the finish (a race).
void ReportOutcome(const ProfileRecord* profile)
{
    const RaceWatch& watch = g_run.race;
    const bool won =
        profile && !watch.capHit &&
        (watch.mode == RACE_MODE_TUTORIAL ? profile->tutorialUnlocked[watch.index + 1] == 1
                                          : watch.lastPlace == 1 && watch.lastLap >= watch.finishLap);
    for (const std::string& line : g_run.outcome.Lines(won, watch.frames * kFrameMs / 1000.0f,
                                                       g_run.standIn.RespawnsAsked(), watch.wrecks))
        std::fprintf(stderr, "e2e: %s\n", line.c_str());
}

// After a race, back in the menus: what the race must have left behind.
void CheckFinishedRace()
{
    RaceWatch& watch = g_run.race;
    ProfileRecord* profile = Profile();
    if (!watch.active || g_mapSystem || !profile)
        return;
    watch.active = false;
    const StandInDriver& standIn = g_run.standIn;
    std::fprintf(
        stderr,
        "e2e: race %d (mode %d) over after %d frames (%.0f s of race): %s, place %d; wrecked %d times; "
        "stand-in respawns %d, wrong checkpoints %d, backed up %d times; money %d -> %d\n",
        watch.index, int(watch.mode), watch.frames, watch.frames * kFrameMs / 1000.0,
        RaceOutcome(watch, *profile).c_str(), watch.lastPlace, watch.wrecks, standIn.RespawnsAsked(),
        standIn.WrongCheckpoints(), standIn.BackUps(), g_run.moneyBeforeRace, profile->money);
    std::fprintf(stderr, "e2e:   the field at the end (model: lap/checkpoints):%s\n", watch.field.c_str());
    ReportOutcome(profile);
    if (watch.capHit)
        return;
    if (watch.mode == RACE_MODE_TUTORIAL)
    {
        if (profile->tutorialUnlocked[watch.index + 1] != 1)
            Fail("tutorial " + std::to_string(watch.index + 1) + " was not won");
        else
            g_run.garageDue = watch.index == QV7_Tutorial::kLessonCount - 1;
        return;
    }
    ++g_run.championshipRacesRun;
    if (watch.lastLap < watch.finishLap)
        Fail("championship race " + std::to_string(watch.index) + " ended before its last lap");
    if (watch.lastPlace != 1)
    {
        // The field on Easy stays close to the player's buggy, and the
        // stand-in is wrecked by the others' weapons now and then: a lost
        // race is raced again after shopping with its prize, as a player
        // would, and the game must not count it as won.
        if (profile->raceWon[watch.index] == 1)
            Fail("championship race " + std::to_string(watch.index) + " lost in place " +
                 std::to_string(watch.lastPlace) + " but recorded as won");
        if (++g_run.lostRaces[watch.index] >= g_run.plan.raceTries)
        {
            Fail("the stand-in lost championship race " + std::to_string(watch.index) + " " +
                 std::to_string(g_run.lostRaces[watch.index]) + " times, the last in place " +
                 std::to_string(watch.lastPlace));
            g_run.stuck = true; // the plan can no longer be played
        }
        return;
    }
    if (profile->raceWon[watch.index] != 1)
        Fail("championship race " + std::to_string(watch.index) + " not recorded as won");
    if (watch.index + 1 < PROFILE_RACE_COUNT && profile->raceUnlocked[watch.index + 1] != 1)
        Fail("winning race " + std::to_string(watch.index) + " did not unlock the next");
    // The first win's prize, and the coins picked up on the way; the last
    // race pays the finale's prize instead, after its won screen and credits.
    const bool final = watch.index == QV7_MapSystem::FinalChampionshipRace();
    const int prize = final ? 50000 : 20000;
    if (final && !g_run.finaleSeen)
        Fail("winning the last championship race " + std::to_string(watch.index) + " played no finale");
    if (watch.index == QV7_MapSystem::DemoEndRace() && !watch.demoEndSeen)
        Fail("winning championship race " + std::to_string(watch.index) +
             " did not end the demo (no ID_DEMO_END)");
    if (profile->money < g_run.moneyBeforeRace + prize)
        Fail("the first win of race " + std::to_string(watch.index) + " paid " +
             std::to_string(profile->money - g_run.moneyBeforeRace) + " ZR, less than the prize of " +
             std::to_string(prize));
}

// The championship's finale: a picture of the won screen once it has faded
// in, then Enter; a picture of the credits once a few lines have rolled in,
// then Enter again (the screenshot key does not end either page).
void DecideOnFinale(const std::string& page)
{
    g_run.finaleSeen = true;
    const bool credits = page == "ID_WON_SCREEN_CREDITS";
    if (g_run.framesOnPage < (credits ? 200 : 60))
        return g_run.hands.Wait(10);
    bool& pictured = credits ? g_run.creditsPictured : g_run.wonScreenPictured;
    if (!pictured)
    {
        pictured = true;
        return Screenshot();
    }
    // The won screen stays current while the credits' backdrop fades over it.
    g_run.hands.Press(input::script::KeyCodeByName("RETURN"), credits ? 20 : 80);
}

void Decide()
{
    const std::string page = PageId();
    if (page != g_run.page)
    {
        g_run.page = page;
        g_run.framesOnPage = 0;
        std::fprintf(stderr, "e2e: frame %d: page %s%s\n", g_run.totalFrames,
                     page.empty() ? "(none)" : page.c_str(), g_mapSystem ? " (race)" : "");
    }
    WatchPurchase();
    if (g_mapSystem)
        return DecideInRace();
    // The finale plays before the session's end pays its prize: the race is
    // judged after it. The last race leads straight to it, with no results
    // page where the finishing lap could be seen: it is read on the finale's
    // first frame, while the race's racers still stand.
    if (page.rfind("ID_WON_SCREEN", 0) == 0)
    {
        if (!g_run.finaleSeen && g_run.race.active && g_run.race.session)
            RecordStanding(*g_run.race.session);
        return DecideOnFinale(page);
    }
    // The demo's end follows its last race (after the finale) straight from
    // the session's end. The race is judged on the first menu page after
    // both and the loading page: the last race is recorded as won only
    // once the session's end has played its finale to the end.
    if (page == "ID_DEMO_END" && g_run.race.active)
        g_run.race.demoEndSeen = true;
    if (page != "ID_DEMO_END" && page != "ID_LOADING_GAME")
        CheckFinishedRace();
    CheckGarageAfterTheLastLesson(page);
    // The intro movie can be skipped once its first second has passed.
    if (g_run.totalFrames >= 40 && !g_run.movieSkipped)
        return g_run.movieSkipped = true, g_run.hands.Press(input::script::KeyCodeByName("ESCAPE"));
    DecideOnMenuPage(page);
    if (g_run.framesOnPage > kStuckFrames)
    {
        Fail("stuck on page " + page);
        g_run.stuck = true;
    }
}

// The stand-in's keys join the player's own on the frames the race draws
// with its HUD up.
bool StandInDrives()
{
    return g_run.race.active && g_mapSystem && g_mapSystem->loaded && !g_run.panelOpen &&
           std::string(PageId()) == "ID_HUD";
}

// The player's next frame; false once it is done.
bool NextFrame(ScriptFrame& frame)
{
    ++g_run.totalFrames;
    ++g_run.framesOnPage;
    if (g_run.failures.size() > 20 || g_run.race.capHit || g_run.stuck)
        return false; // the window closes: nothing more to learn
    WatchRaceFrame();
    g_run.menuFrames = g_mapSystem ? 0 : g_run.menuFrames + 1;
    if (g_run.menuFrames > kMenuRoundFrames)
    {
        Fail("going round the menus for " + std::to_string(kMenuRoundFrames) + " frames, the last page " +
             PageId());
        return false;
    }
    if (g_run.hands.queue.empty())
        Decide();
    if (g_run.hands.queue.empty())
        g_run.hands.Wait(1);
    frame = g_run.hands.queue.front();
    g_run.hands.queue.pop_front();
    if (StandInDrives())
        g_run.standIn.Drive(*g_mapSystem, float(frame.ms), frame.keys);
    return true;
}

} // namespace

// The player's frames travel the input layer's script path: a one-frame
// script held by the hook for as long as the player plays, released (and so
// over, the window closing) once it is done.
bool PlayerFrame(ScriptFrame& frame)
{
    ScriptFrame next;
    if (!NextFrame(next))
        return true;
    frame = next;
    return false;
}

void InstallPlayer(const Plan& plan)
{
    g_run = Run();
    g_run.plan = plan;
    g_run.standIn.SetLimits(plan.limits);
    g_run.pressFrames = std::max(1, int(std::ceil(plan.limits.decideMs / kFrameMs)));
    g_run.reactionFrames = int(std::ceil(plan.limits.reactionMs / kFrameMs));
    setenv("QV7_INPUT_BACKEND", "null", 1);
    input::script::SetFrameHook(&PlayerFrame);
    input::script::StartText("ms 50\nwait 1\n");
}

const std::vector<std::string>& Failures()
{
    return g_run.failures;
}

void Note(const std::string& line)
{
    std::fprintf(stderr, "e2e: %s\n", line.c_str());
}

void CheckRunComplete()
{
    // A race the run stopped in (its frame cap, a page it stuck on) was not won.
    if (g_run.race.active)
        ReportOutcome(nullptr);
    if (g_run.plan.verify && !g_run.verified)
        Fail("the restarted game never showed the pilot's garage");
    if (!g_run.plan.verify && !g_run.finished)
        Fail("the run ended before the plan was played");
    if (g_run.garageDue)
        Fail("the garage never came back after the last lesson");
    std::fprintf(stderr, "e2e: %d frames, %d races, %d panels closed, purchases:", g_run.totalFrames,
                 g_run.racesSeen, g_run.panelsClosed);
    for (const std::string& p : g_run.purchases)
        std::fprintf(stderr, " [%s]", p.c_str());
    std::fprintf(stderr, "\n");
}
} // namespace e2e
