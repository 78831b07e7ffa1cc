/*
 * Runs the garage's weapons pages and the ammunition page. RunWeaponsBuyPage builds an ordered
 * weapon list and loops over frames. Each frame, ShowSelected writes the selected weapon's texts,
 * greying, previews and description onto both weapon pages and picks which page is current.
 * ActOnWeaponsClick then turns the clicked id into a selection move, a purchase or a nested
 * ammunition loop. State flows through a local WeaponsState, the garage profile and the database.
 * It also flows through the globals g_bestOwnedModel, g_weaponPreview and g_ammoPreview, which are
 * set before drawing and cleared on leaving. Ownership is judged per upgrade chain, so buying a
 * weapon moves it from the buy page to the owned page.
 */
#include "menus/QV7_WeaponsPages.h"

#include "gui/QV7_Menu_Button.h"
#include "gui/QV7_Menu_Caption.h"
#include "gui/QV7_Menu_ListBox.h"
#include "gui/QV7_Menu_Picture.h"
#include "media/QV7_Input.h"
#include "menus/GaragePageLoop.h"
#include "menus/GaragePreviews.h"
#include "menus/MenuControls.h"
#include "menus/QV7_DemoPages.h"
#include "menus/QV7_PageLoop.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/profiles/BuggyConfiguration.h"
#include "race/profiles/QV7_Profiles.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kBuyPage = "ID_WEAPONS_BUY";
const char* const kOwnedPage = "ID_WEAPONS";
const char* const kAmmoPage = "ID_AMMO";
constexpr D3DCOLOR kTitleRowColour = 0xFF995555;
// Right Shift, Left Shift, Left Ctrl, Right Ctrl: ten packs at once.
const int kTenPackKeys[] = {0x36, 0x2A, 0x1D, 0x9D};

// A frame without a click hands in null, which matches no id.
bool Is(const char* clicked, const char* id)
{
    return clicked && std::strcmp(clicked, id) == 0;
}

// Weapons of these types go to the back of the list, and a Buy on one of them shows the demo
// advert instead of buying.
bool DemoOnlyType(int type)
{
    return type == 4 || type == 5 || type == 12;
}

// A control of one of the two pages (both are written every frame).
template <typename T> T* OnPage(const char* page, const char* id)
{
    if (!g_menuManager)
        return nullptr;
    // The current page is switched only for the lookup and then restored, so callers see no change
    // of page.
    const int saved = g_menuManager->m_CurrentPage;
    g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(page);
    T* control = FindMenuControlAs<T>(id);
    g_menuManager->m_CurrentPage = saved;
    return control;
}

void WriteBoth(const char* id, const char* text)
{
    // Both pages are written because the one shown is chosen after the texts are set; %s through
    // snprintf cuts the text to the caption's buffer.
    for (const char* page : {kBuyPage, kOwnedPage})
        if (auto* caption = OnPage<QV7_Menu_Caption>(page, id))
            std::snprintf(caption->m_Text, sizeof caption->m_Text, "%s", text);
}

// selected always indexes list: the run loop starts only with a non-empty list, and clicks clamp
// the index to 0..size-1.
struct WeaponsState
{
    std::vector<QV7_DataBase_MeshObject*> list;
    int selected = 0;
};

// The owned level of list entry i, else the entry itself; null outside the list.
const QV7_DataBase_MeshObject* Shown(WeaponsState& state, ProfileRecord& profile,
                                     const QV7_BuggyMeshSystem& db, int i)
{
    // Out-of-range neighbours give null, so the side previews of the first and last entries are
    // empty.
    if (i < 0 || i >= int(state.list.size()))
        return nullptr;
    const MountedPart* owned = OwnedWeapon(profile, db, state.list[size_t(i)]);
    // An owned chain shows the level bought (the owned entry's item), not the list's base entry.
    return owned ? db.Item(owned->item) : state.list[size_t(i)];
}

// Texts, greying, previews and the page of the selected weapon; the page to show.
const char* ShowSelected(WeaponsState& state, ProfileRecord& profile, const QV7_BuggyMeshSystem& db)
{
    const int s = state.selected;
    // Needs a non-empty list with selected in range; no bounds check is made here.
    const QV7_DataBase_MeshObject* weapon = state.list[size_t(s)];
    const MountedPart* owned = OwnedWeapon(profile, db, weapon);
    const QV7_DataBase_MeshObject* level = owned ? db.Item(owned->item) : nullptr;
    if (auto* upgrade = OnPage<QV7_Menu_Button>(kOwnedPage, "IDUPGRADE"))
        upgrade->m_Highlight = level && level->parent ? 0 : 1;
    char text[64];
    // Owned shows the level's value2, unowned the base's value1; an unowned weapon with value1 350
    // shows "350".
    std::snprintf(text, sizeof text, "%d", level ? int(level->value2) : int(weapon->value1));
    WriteBoth("IDPRICE", text);
    WriteBoth("IDWEAPONNAME", ItemName(level ? level : weapon));
    if (auto* ammo = OnPage<QV7_Menu_Button>(kOwnedPage, "IDAMMO"))
        ammo->m_Highlight = AmmunitionKindOf(weapon) < 0 ? 1 : 0;
    // Slot 0 is the selected entry, 1 the previous and 2 the next.
    g_weaponPreview[0] = Shown(state, profile, db, s);
    g_weaponPreview[1] = Shown(state, profile, db, s - 1);
    g_weaponPreview[2] = Shown(state, profile, db, s + 1);
    for (const char* page : {kBuyPage, kOwnedPage})
        if (auto* description = OnPage<QV7_Menu_List>(page, "IDDESCRIPTION"))
            FillDescriptionList(*description, {{ItemDescription(weapon), 0}});
    std::snprintf(text, sizeof text, "%d ZR", profile.money);
    WriteBoth("IDZEPHYRIONS", text);
    // This choice decides which page the run loop makes current this frame.
    return owned ? kOwnedPage : kBuyPage;
}

void BuySelected(WeaponsState& state, ProfileRecord& profile, const QV7_BuggyMeshSystem& db)
{
    QV7_DataBase_MeshObject* weapon = state.list[size_t(state.selected)];
    if (OwnedWeapon(profile, db, weapon))
        return; // owned: the page offers its upgrade, not a second one
    // The checks run in order: demo type, then money, then fit to the best owned model. Each
    // failure shows its own page or pop-up and changes nothing.
    if (DemoOnlyType(weapon->type))
        ShowDemoAdvertPage(kBuyPage);
    else if (profile.money < int(weapon->value1))
        ShowCantBuyWeaponPopup();
    else if (weapon->FitsModel(g_bestOwnedModel) == 0)
        ShowCantBuyWeaponPopup2();
    else
    {
        // The base entry's item index is stored, the price is deducted (1000 money, value1 350
        // leaves 650) and the current buggy's parts are mounted again.
        profile.ownedItems.Add()->item = db.ItemIndex(weapon);
        profile.money -= int(weapon->value1);
        BuggyConfiguration::MountParts(profile.currentBuggy);
    }
}

// A click of the weapons pages; false when they are to be left.
bool ActOnWeaponsClick(const char* clicked, WeaponsState& state, ProfileRecord& profile,
                       const QV7_BuggyMeshSystem& db)
{
    // Ownership is taken before the click is acted on, so a Buy in this same frame does not enable
    // Upgrade until the next click.
    const bool owned = OwnedWeapon(profile, db, state.list[size_t(state.selected)]) != nullptr;
    const int last = int(state.list.size()) - 1;
    // Upgrade does something only when owned, and then only shows the demo advert; Sell always
    // shows it.
    if (Is(clicked, "IDUPGRADE") && owned)
        ShowDemoAdvertPage(kOwnedPage);
    else if (Is(clicked, "IDBUY"))
        BuySelected(state, profile, db);
    else if (Is(clicked, "IDSELL"))
        ShowDemoAdvertPage(kOwnedPage);
    else if (Is(clicked, "IDBLEFT") || Is(clicked, "ID3DMODELL"))
        state.selected = std::max(0, state.selected - 1);
    else if (Is(clicked, "IDBRIGHT") || Is(clicked, "ID3DMODELR"))
        state.selected = std::min(last, state.selected + 1);
    else if (Is(clicked, "IDAMMO") && AmmunitionKindOf(state.list[size_t(state.selected)]) >= 0)
    {
        // This blocks in the ammunition page's own loop until it is cancelled; the owned page's
        // money caption is passed so it stays current during purchases.
        RunAmmoPage(AmmunitionKindOf(state.list[size_t(state.selected)]),
                    OnPage<QV7_Menu_Caption>(kOwnedPage, "IDZEPHYRIONS"));
        // The parts are mounted again after any ammunition purchases.
        BuggyConfiguration::MountParts(profile.currentBuggy);
    }
    else if (Is(clicked, "IDBACK"))
        return false;
    // Any other id, including Upgrade while unowned, keeps the pages open.
    return true;
}

void PreparePages()
{
    // Runs once per visit, before the first frame: the three model pictures of each page get the
    // weapon draw callback, and the money, price and name captions are centred.
    for (const char* page : {kBuyPage, kOwnedPage})
    {
        for (const char* id : {"ID3DMODEL", "ID3DMODELL", "ID3DMODELR"})
            if (auto* picture = OnPage<QV7_Menu_Picture>(page, id))
                picture->m_DrawCallback = DrawWeaponModel;
        for (const char* id : {"IDZEPHYRIONS", "IDPRICE", "IDWEAPONNAME"})
            if (auto* caption = OnPage<QV7_Menu_Caption>(page, id))
                caption->m_Centred = 1;
    }
}

int TenPacksHeld()
{
    // A null g_input always gives 1.
    for (int key : kTenPackKeys)
        if (g_input && g_input->IsKeyDown(key) > 0)
            return 10;
    return 1;
}
} // namespace

int BestOwnedModel(const ProfileRecord& profile, const QV7_BuggyMeshSystem&)
{
    // Starting at -1 and clamping at the end gives 0 for no buggies or only negative model
    // indexes.
    int best = -1;
    for (int i = 0; i < profile.ownedBuggies.Count(); ++i)
        best = std::max(best, profile.ownedBuggies[i]->ModelIndex());
    return std::max(best, 0);
}

std::vector<QV7_DataBase_MeshObject*> WeaponList(const QV7_BuggyMeshSystem& db, int bestOwnedModel)
{
    std::vector<QV7_DataBase_MeshObject*> first, rest;
    for (QV7_DataBase_MeshObject* item : db.equipment)
        (item->FitsModel(bestOwnedModel) == 1 && !DemoOnlyType(item->type) ? first : rest).push_back(item);
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

MountedPart* OwnedWeapon(ProfileRecord& profile, const QV7_BuggyMeshSystem& db,
                         const QV7_DataBase_MeshObject* base)
{
    // Returns the first owned entry whose item shares the base's chain; a null base or an
    // unresolved owned item never matches.
    for (int i = 0; i < profile.ownedItems.Count(); ++i)
    {
        // Any level of the chain: an equipment list that offers the higher
        // levels too must not sell a chain the player already has.
        const QV7_DataBase_MeshObject* item = db.Item(profile.ownedItems[i]->item);
        if (item && base && item->ChainBase() == base->ChainBase())
            return profile.ownedItems[i];
    }
    return nullptr;
}

int AmmunitionKindOf(const QV7_DataBase_MeshObject* weapon)
{
    // Flamer, ice cannon, chain gun and cannon fire the four kinds in type
    // order; the list's order is no guide, as it holds the levels of each
    // chain and puts the weapons the best buggy cannot take last.
    if (!weapon || weapon->type < ITEM_FLAMER || weapon->type > ITEM_CANNON)
        return -1;
    // ITEM_FLAMER gives 0, and each type after it up to ITEM_CANNON gives one more.
    return weapon->type - ITEM_FLAMER;
}

bool BuyAmmunition(ProfileRecord& profile, const QV7_BuggyMeshSystem& db, int kind, int packs)
{
    // The kind must be valid both for the constant tables and for the database's extras.
    if (kind < 0 || kind >= kAmmunitionKinds || kind >= int(db.extras.size()))
        return false;
    // 10 packs priced at value1 30 cost 300; with 250 money nothing changes and false is returned.
    const int price = packs * int(db.extras[size_t(kind)]->value1);
    if (profile.money < price)
        return false;
    profile.money -= price;
    // 10 packs of kind 2 add 10 × 50 = 500 rounds.
    profile.ammunition[kind] += packs * kAmmunitionPack[kind];
    return true;
}

void RunWeaponsBuyPage()
{
    ProfileRecord* profile = GarageProfile();
    QV7_BuggyMeshSystem* db = BuggyConfiguration::Database();
    if (!profile || !db)
        return;
    // Set before the list is built, because both the list order and the Buy check read the best
    // model.
    g_bestOwnedModel = BestOwnedModel(*profile, *db);
    float fade = 255.0f;
    if (!FadeGaragePageOut("ID_INGAME", fade))
        return;
    PreparePages();
    WeaponsState state;
    state.list = WeaponList(*db, g_bestOwnedModel);
    // ShowSelected indexes the list, so an empty list fades the in-game page back and leaves
    // without a frame.
    if (state.list.empty())
    {
        fade = 0.0f;
        FadeGaragePageIn("ID_INGAME", fade);
        return;
    }
    const char* page = kBuyPage;
    for (;;)
    {
        // FRAME_QUIT ends the visit; FRAME_SKIP drops the frame with no texts, drawing or click.
        const FrameResult gate = StartPageFrame(page, 1);
        if (gate == FRAME_QUIT)
            break;
        if (gate == FRAME_SKIP)
            continue;
        page = ShowSelected(state, *profile, *db);
        // Set after ShowSelected, whose lookups restore the page they found, so this frame draws
        // the chosen page.
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(page);
        // Yaw grows by 0.001 per millisecond: a 16 ms frame adds 0.016.
        g_garageYaw += 0.001f * MenuFrameMs();
        const char* clicked = DrawPageFrame(MenuCover::PageBackdrop(kGarageBackdropPage, fade));
        fade = GarageFadeInStep(fade);
        if (clicked && !ActOnWeaponsClick(clicked, state, *profile, *db))
            break;
    }
    // Cleared before leaving so the preview slots point at nothing outside the pages.
    g_weaponPreview[0] = g_weaponPreview[1] = g_weaponPreview[2] = nullptr;
    // The last page shown is faded out; only when that fade succeeds does the in-game page fade
    // back in from 0.
    if (FadeGaragePageOut(page, fade))
    {
        fade = 0.0f;
        FadeGaragePageIn("ID_INGAME", fade);
    }
}

void RunAmmoPage(int kind, QV7_Menu_Caption* moneyText)
{
    ProfileRecord* profile = GarageProfile();
    QV7_BuggyMeshSystem* db = BuggyConfiguration::Database();
    // Uses the same kind checks as BuyAmmunition, so the extras entry read below exists.
    if (!profile || !db || kind < 0 || kind >= kAmmunitionKinds || kind >= int(db->extras.size()))
        return;
    const QV7_DataBase_MeshObject* item = db->extras[size_t(kind)];
    if (g_menuManager)
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(kAmmoPage);
    SetMenuText("IDHWND30424", "%d", int(item->value1));
    if (auto* picture = FindMenuControlAs<QV7_Menu_Picture>("ID3DMODEL"))
        picture->m_DrawCallback = DrawAmmoModel;
    g_ammoPreview = item;
    if (auto* description = FindMenuControlAs<QV7_Menu_List>("IDHWND30426"))
        FillDescriptionList(*description,
                            {{ItemName(item), kTitleRowColour}, {"", 0}, {ItemDescription(item), 0}});
    for (;;)
    {
        // The weapons page's money caption is refreshed at the top of every pass, skipped frames
        // included.
        if (moneyText)
            std::snprintf(moneyText->m_Text, sizeof moneyText->m_Text, "%d ZR", profile->money);
        const FrameResult gate = StartPageFrame(kAmmoPage, 1);
        if (gate == FRAME_QUIT)
            break;
        if (gate == FRAME_SKIP)
            continue;
        // The owned round count is rewritten on each drawn frame, so a purchase shows on the next
        // frame.
        SetMenuText("IDHWND30428", "%d", profile->ammunition[kind]);
        g_garageYaw += 0.001f * MenuFrameMs();
        const char* clicked = DrawPageFrame(MenuCover::Nothing());
        if (Is(clicked, "IDCANCEL"))
            break;
        // The pack count is read when Buy is clicked; any refusal shows the pop-up.
        if (Is(clicked, "IDBUY") && !BuyAmmunition(*profile, *db, kind, TenPacksHeld()))
            ShowCantBuyAmmoPopup();
    }
    // Cleared so the ammunition preview does not outlive the page.
    g_ammoPreview = nullptr;
}

void ShowCantBuyWeaponPopup()
{
    ShowGarageMessage("ID_CANT_BUY_WEAP");
}

void ShowCantBuyWeaponPopup2()
{
    ShowGarageMessage("ID_POP_CANT_BUY_WEAP");
}

void ShowCantBuyAmmoPopup()
{
    ShowGarageMessage("ID_CANT_BUY_AMMO");
}
