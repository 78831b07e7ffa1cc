// The weapons, ammunition and new-buggy pages run through their page loops
// with the demo's pages and buggies, as a new pilot meets them: which
// refusal or advert each purchase meets first, what the ammunition button
// sells, and what a bought buggy or weapon changes.
#include "engine/QV7_Engine.h"
#include "engine/QV7_TextureList.h"
#include "gui/QV7_Menu_Button.h"
#include "gui/QV7_Menu_Caption.h"
#include "gui/QV7_Menu_ListBox.h"
#include "menus/GaragePreviews.h"
#include "menus/QV7_GarageHub.h"
#include "menus/QV7_NewBuggyPage.h"
#include "menus/QV7_WeaponsPages.h"
#include "platform/input/null/NullInput.h"
#include "platform/win/Window.h"
#include "race/buggies/ProfileItemCatalog.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/profiles/QV7_Profiles.h"
#include "shell/QV7_Windows.h"
#include "tests/menus/DemoMenuScreens.h"
#include "tools/demo/DemoBuggies.h"
#include "tools/demo/DemoFonts.h"
#include "tools/writers/BuggyDatabaseWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace
{
class GarageScreens : public DemoMenuScreens
{
  protected:
    void SetUp() override
    {
        DemoMenuScreens::SetUp();
        // The demo's own fonts, so that descriptions wrap as the player sees them.
        ASSERT_TRUE(WriteDemoFonts(h.DataDir()));
        menus = std::make_unique<QV7_MenuManager>();
        BinaryReader file(BuildBuggyDatabase(MakeDemoBuggyDatabase()).Bytes());
        database.Read(file, &textures, g_device); // the harness's null device
        catalog = ProfileItemCatalog::From(database);
        g_profileItemCatalog = &catalog;
        g_buggyMeshSystem = &database;
        profiles = std::make_unique<QV7_Profiles>();
        profile = profiles->currentProfile = profiles->AddProfile();
    }
    void TearDown() override
    {
        DemoMenuScreens::TearDown();
        profiles.reset();
        g_buggyMeshSystem = nullptr;
        g_profileItemCatalog = nullptr;
        database.Clear();
    }
    // A page loop run anew: nothing left of the last script or its close.
    // Each script leaves its page with IDBACK: the window closes only once.
    void NextRun()
    {
        input::null::State().frames.clear();
        win::ClearMessageQueue();
        h.Windows().m_Quit = 0;
        pages.clear();
    }
    void ClickTimes(const char* page, const char* id, int times)
    {
        for (int i = 0; i < times; ++i)
        {
            Click(page, id);
            Idle(2);
        }
    }
    // The advert fades in from black, holds a second, takes a click, fades out.
    void PastTheAdvert()
    {
        Idle(190);
        h.Queue(screentest::ClickAt(400, 300));
        Idle(180);
    }
    std::string CaptionText(const char* id)
    {
        auto* caption = dynamic_cast<QV7_Menu_Caption*>(menus->FindControl(id, kMenuAnyType));
        return caption ? caption->m_Text : "";
    }
    std::vector<std::string> ListRows(const char* id)
    {
        std::vector<std::string> rows;
        if (auto* list = dynamic_cast<QV7_Menu_List*>(menus->FindControl(id, kMenuList)))
            for (int i = 0; i < list->m_Rows.Count(); ++i)
                rows.push_back(list->m_Rows[i]->m_Text);
        return rows;
    }
    // Rows that give the whole text back and end between words (every row
    // but the last ends on its space).
    static void ExpectWrappedBetweenWords(const std::vector<std::string>& rows, const std::string& text)
    {
        std::string joined;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            joined += rows[i];
            if (i + 1 < rows.size())
            {
                EXPECT_EQ(rows[i].back(), ' ') << "row " << i << " ends inside a word: " << rows[i];
            }
        }
        EXPECT_EQ(joined, text);
    }
    QV7_DataBase_MeshObject* BaseOfType(int32_t type)
    {
        for (QV7_DataBase_MeshObject* object : database.objects)
            if (object->type == type && object->flag == 0)
                return object;
        return nullptr;
    }

    QV7_TextureList textures;
    QV7_BuggyMeshSystem database;
    ProfileItemCatalog catalog;
    std::unique_ptr<QV7_Profiles> profiles;
    ProfileRecord* profile = nullptr;
};

// The list of a new pilot (best model 2): flamer (owned), ice cannon, chain
// gun, shield, then cannon, tesla coil and jammer, which only the full game sells.
TEST_F(GarageScreens, BuyingAWeaponMeetsTheAdvertThenTheMoneyThenTheFitInThatOrder)
{
    struct Case
    {
        const char* what;
        int32_t type; // the weapon chosen
        int money;
        bool unfit; // no owned model takes it
        const char* shows;
        bool bought;
    };
    const Case cases[] = {
        {"a cannon, with no money", ITEM_CANNON, 0, false, "ID_DEMO_MENUSP", false},
        {"an ice cannon, with no money", ITEM_ICE_CANNON, 0, false, "ID_CANT_BUY_WEAP", false},
        {"an unfit ice cannon", ITEM_ICE_CANNON, 9000, true, "ID_POP_CANT_BUY_WEAP", false},
        {"an ice cannon", ITEM_ICE_CANNON, 9000, false, "ID_WEAPONS", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NextRun();
        profiles.reset();
        profiles = std::make_unique<QV7_Profiles>();
        profile = profiles->currentProfile = profiles->AddProfile();
        profile->money = c.money;
        QV7_DataBase_MeshObject* weapon = BaseOfType(c.type);
        ASSERT_NE(weapon, nullptr);
        weapon->attachWords[2] = c.unfit ? 0 : 1;
        const std::vector<QV7_DataBase_MeshObject*> list = WeaponList(database, 2);
        const int at = int(std::find(list.begin(), list.end(), weapon) - list.begin());
        ASSERT_LT(at, int(list.size()));
        const int owned = profile->ownedItems.Count();

        Idle(40);
        Click("ID_WEAPONS", "IDBRIGHT"); // from the owned flamer
        Idle(2);
        ClickTimes("ID_WEAPONS_BUY", "IDBRIGHT", at - 1);
        Click("ID_WEAPONS_BUY", "IDBUY");
        if (std::string(c.shows) == "ID_DEMO_MENUSP")
            PastTheAdvert();
        else
        {
            Idle(3);
            if (!c.bought)
                Click(c.shows, "IDOK");
            Idle(3);
        }
        Click(c.bought ? "ID_WEAPONS" : "ID_WEAPONS_BUY", "IDBACK");
        Idle(40);
        h.CloseAfterScript();
        RunWeaponsBuyPage();
        weapon->attachWords[2] = 1;
        EXPECT_TRUE(Shown(c.shows));
        EXPECT_EQ(profile->ownedItems.Count(), owned + (c.bought ? 1 : 0));
        EXPECT_EQ(profile->money, c.bought ? c.money - int(weapon->value1) : c.money);
    }
}

// An owned ice cannon at its second level sells ice shells, whatever its
// place in the list; its page shows what it sells for, and its description
// wraps between words.
TEST_F(GarageScreens, TheAmmunitionButtonSellsWhatTheWeaponFires)
{
    QV7_DataBase_MeshObject* ice = BaseOfType(ITEM_ICE_CANNON);
    ASSERT_TRUE(ice && ice->parent);
    profile->ownedItems.Add()->item = database.ItemIndex(ice->parent);
    profile->money = 1000;
    const int shells = profile->ammunition[1];
    int shownKind = -1;
    std::string price;
    std::vector<std::string> description;
    h.SetFrameObserver(
        [&]
        {
            Observe();
            if (pages.back() == "ID_AMMO" && g_ammoPreview)
                shownKind = g_ammoPreview->type - 16;
            // The last frame of the owned page shows the ice cannon.
            if (pages.back() != "ID_WEAPONS")
                return;
            price = CaptionText("IDPRICE");
            description.clear();
            if (auto* list = static_cast<QV7_Menu_List*>(menus->FindControl("IDDESCRIPTION", kMenuList)))
                for (int i = 0; i < list->m_Rows.Count(); ++i)
                    description.push_back(list->m_Rows[i]->m_Text);
        });
    Idle(40);
    Click("ID_WEAPONS", "IDBRIGHT");
    Idle(3);
    Click("ID_WEAPONS", "IDAMMO");
    Idle(3);
    Click("ID_AMMO", "IDBUY");
    Idle(3);
    Click("ID_AMMO", "IDCANCEL");
    Idle(3);
    Click("ID_WEAPONS", "IDBACK");
    Idle(40);
    h.CloseAfterScript();
    RunWeaponsBuyPage();
    EXPECT_EQ(shownKind, 1);
    EXPECT_EQ(profile->ammunition[1], shells + kAmmunitionPack[1]);
    EXPECT_EQ(profile->money, 1000 - int(database.extras[1]->value1));

    ExpectWrappedBetweenWords(description, ice->names[0]->description);
    EXPECT_EQ(price, std::to_string(ice->parent->value2)) << "an owned weapon shows what it sells for";

    // The shield, fourth in the list, fires nothing: its button does nothing.
    NextRun();
    profile->ownedItems.Add()->item = database.ItemIndex(BaseOfType(ITEM_SHIELD));
    int lastShown = 0;
    h.SetFrameObserver(
        [&]
        {
            Observe();
            if (pages.back() == "ID_WEAPONS" && g_weaponPreview[0])
                lastShown = g_weaponPreview[0]->type;
        });
    Idle(40);
    ClickTimes("ID_WEAPONS", "IDBRIGHT", 2); // the owned ice cannon, then the chain gun
    ClickTimes("ID_WEAPONS_BUY", "IDBRIGHT", 1);
    Click("ID_WEAPONS", "IDAMMO");
    Idle(3);
    Click("ID_WEAPONS", "IDBACK");
    Idle(40);
    h.CloseAfterScript();
    RunWeaponsBuyPage();
    EXPECT_EQ(lastShown, ITEM_SHIELD);
    EXPECT_FALSE(Shown("ID_AMMO"));
}

// A new pilot owns model 2 and may buy model 3: the page opens on models 2
// and 3. Each purchase meets its refusal in order: outside the demo's
// models the advert, then owned, then not yet on sale, then the money, then
// the question.
TEST_F(GarageScreens, BuyingABuggyMeetsEachRefusalInOrder)
{
    struct Case
    {
        const char* what;
        int moveRight; // IDBRIGHT clicks (negative: IDBLEFT)
        const char* buy;
        int money;
        const char* shows;
        const char* answer;
        bool bought;
    };
    const Case cases[] = {
        {"model 0, not in the demo", -2, "IDBUYL", 90000, "ID_DEMO_MENUSP", nullptr, false},
        {"model 2, owned", 0, "IDBUYL", 90000, "ID_POP_OWN_BUG", "IDOK", false},
        {"model 4, not yet on sale", 1, "IDBUYR", 90000, "ID_NEW_POP_C", "IDOK", false},
        {"model 3, too dear", 0, "IDBUYR", 100, "ID_NEW_BUG_A", "IDOK", false},
        {"model 3, then No", 0, "IDBUYR", 90000, "ID_NEW_POP_B", "IDNO", false},
        {"model 3, then Yes", 0, "IDBUYR", 90000, "ID_NEW_POP_B", "IDYES", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NextRun();
        profiles.reset();
        profiles = std::make_unique<QV7_Profiles>();
        profile = profiles->currentProfile = profiles->AddProfile();
        profile->money = c.money;
        Idle(40);
        ClickTimes("ID_NEW_BUGGY", c.moveRight < 0 ? "IDBLEFT" : "IDBRIGHT", std::abs(c.moveRight));
        Click("ID_NEW_BUGGY", c.buy);
        if (!c.answer)
            PastTheAdvert();
        else
        {
            Idle(3);
            Click(c.shows, c.answer);
            Idle(3);
        }
        if (!c.bought)
            Click("ID_NEW_BUGGY", "IDBACK");
        Idle(40);
        h.CloseAfterScript();
        RunNewBuggyPage();
        EXPECT_TRUE(Shown(c.shows));
        EXPECT_EQ(profile->ownedBuggies.Count(), c.bought ? 2 : 1);
        EXPECT_EQ(profile->currentBuggy->ModelIndex(), c.bought ? 3 : 2);
        EXPECT_EQ(profile->money, c.bought ? c.money - int(database.models[3]->value1) : c.money);
    }
}

// Stepping through every pair of models: each description fills its list
// in rows that end between words, as the garage's other descriptions do.
TEST_F(GarageScreens, NewBuggyDescriptionsWrapBetweenWords)
{
    std::map<std::string, std::vector<std::string>> rowsByModel;
    h.SetFrameObserver(
        [&]
        {
            Observe();
            if (pages.back() != "ID_NEW_BUGGY")
                return;
            rowsByModel[CaptionText("IDHWND32527")] = ListRows("IDBUGGYDESCRPL");
            rowsByModel[CaptionText("IDHWND32528")] = ListRows("IDBUGGYDESCRPR");
        });
    Idle(40);
    ClickTimes("ID_NEW_BUGGY", "IDBLEFT", 2); // models 0 and 1
    ClickTimes("ID_NEW_BUGGY", "IDBRIGHT", 3);
    Click("ID_NEW_BUGGY", "IDBACK");
    Idle(40);
    h.CloseAfterScript();
    RunNewBuggyPage();
    ASSERT_EQ(database.models.size(), 5u);
    for (const QV7_DataBase_MeshObject* model : database.models)
    {
        const std::string name = model->names[0]->name;
        SCOPED_TRACE(name);
        ASSERT_EQ(rowsByModel.count(name), 1u);
        EXPECT_GT(rowsByModel[name].size(), 1u);
        ExpectWrappedBetweenWords(rowsByModel[name], model->names[0]->description);
    }
}

// The mounted engine upgraded as a player does it: from the garage the shop,
// the engine's row in the inventory, Upgrade, then Upgrade on the upgrade
// page. Upgrade stays greyed while the next level does not fit the buggy;
// without the money the upgrade page refuses. What was bought is in the
// pilots' file the garage writes on the way back to the main menu.
TEST_F(GarageScreens, UpgradingAMountedPartFromTheGarageReachesThePilotsFile)
{
    struct Case
    {
        const char* what;
        int moneyShort; // below the next level's price
        bool unfit;     // the next level does not fit the buggy's model
        bool upgraded;
    };
    const Case cases[] = {
        {"the next level does not fit", 0, true, false},
        {"one ZR short", 1, false, false},
        {"exactly the price", 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NextRun();
        profiles.reset();
        profiles = std::make_unique<QV7_Profiles>();
        profile = profiles->currentProfile = profiles->AddProfile();
        profile->difficultyChosen = 1;
        BuggyConfiguration& buggy = *profile->currentBuggy;
        int row = -1;
        for (int i = 0; i < buggy.parts.Count(); ++i)
            if (database.Item(buggy.parts[i]->item)->type == ITEM_ENGINE)
                row = i;
        ASSERT_GE(row, 0);
        QV7_DataBase_MeshObject* engine = database.Item(buggy.parts[row]->item);
        QV7_DataBase_MeshObject* next = engine->parent;
        ASSERT_NE(next, nullptr);
        const int model = buggy.ModelIndex();
        next->attachWords[size_t(model)] = c.unfit ? 0 : 1;
        const int money = int(next->value1) - c.moneyShort;
        profile->money = money;

        bool upgradeOffered = false;
        std::vector<std::string> description, inventory;
        D3DCOLOR firstRowColour = 0;
        h.SetFrameObserver(
            [&]
            {
                Observe();
                if (pages.back() == "ID_IETEMS")
                {
                    // The buttons as the inventory (its "Sells for" label
                    // shown in place of "Price") last set them.
                    const bool inventoryMode = menus->FindControl("IDSP", kMenuAnyType)->m_Visible &&
                                               !menus->FindControl("IDP", kMenuAnyType)->m_Visible;
                    const auto* upgrade =
                        static_cast<QV7_Menu_Button*>(menus->FindControl("IDUPGRADE", kMenuButton));
                    upgradeOffered = upgradeOffered || (inventoryMode && !upgrade->m_Highlight);
                    inventory = ListRows("IDINVENTORY");
                }
                if (pages.back() == "ID_IETEM_UPGRADE")
                {
                    description = ListRows("IDDESCRIPTION");
                    auto* list = static_cast<QV7_Menu_List*>(menus->FindControl("IDDESCRIPTION", kMenuList));
                    firstRowColour = list->m_Rows.Count() ? list->m_Rows[0]->m_Colour : 0;
                }
            });
        Idle(5);
        Click("ID_INGAME", "IDGARAGE");
        Idle(40);
        ClickRow("ID_IETEMS", "IDINVENTORY", row);
        Idle(3);
        Click("ID_IETEMS", "IDUPGRADE");
        Idle(3);
        if (!c.unfit)
        {
            Click("ID_IETEM_UPGRADE", "IDUPGRADE");
            Idle(3);
            if (!c.upgraded)
            {
                Click("ID_CANT_UPGR_ITEM", "IDOK");
                Idle(3);
                Click("ID_IETEM_UPGRADE", "IDCANCEL");
                Idle(3);
            }
        }
        Click("ID_IETEMS", "IDBACK");
        Idle(40);
        Click("ID_INGAME", "IDCLOSE");
        Idle(3);
        Click("ID_INGAME_EXIT", "IDYES");
        Idle(40);
        h.CloseAfterScript();
        EnterGarageHubPage();
        RunGarageHub();
        next->attachWords[size_t(model)] = 1;

        EXPECT_EQ(upgradeOffered, !c.unfit);
        EXPECT_EQ(Shown("ID_IETEM_UPGRADE"), !c.unfit);
        EXPECT_EQ(Shown("ID_CANT_UPGR_ITEM"), !c.unfit && !c.upgraded);
        EXPECT_TRUE(Shown("ID_MAIN_MENU")) << "the garage was left through its question";
        const QV7_DataBase_MeshObject* mounted = c.upgraded ? next : engine;
        ASSERT_GT(int(inventory.size()), row);
        EXPECT_EQ(inventory[size_t(row)], mounted->names[0]->name);
        if (!c.unfit)
        {
            // The next level, its description, then the mounted level and its own.
            ASSERT_GE(description.size(), 7u);
            EXPECT_EQ(description[0], next->names[0]->name);
            EXPECT_EQ(firstRowColour, 0xFF995555u);
            EXPECT_EQ(description[1], "");
            EXPECT_EQ(description[2], next->names[0]->description);
            EXPECT_EQ(description[description.size() - 3], engine->names[0]->name);
            EXPECT_EQ(description.back(), engine->names[0]->description);
        }

        // The next start reads the file alone.
        profiles.reset();
        QV7_Profiles reread;
        reread.Load();
        ASSERT_EQ(reread.profiles.Count(), 1);
        const ProfileRecord& pilot = *reread.profiles[0];
        EXPECT_EQ(pilot.money, c.upgraded ? 0 : money);
        ASSERT_GT(pilot.currentBuggy->parts.Count(), row);
        EXPECT_EQ(pilot.currentBuggy->parts[row]->item, database.ItemIndex(mounted));
        profiles = std::make_unique<QV7_Profiles>(); // for the next case's reset
    }
}
} // namespace
