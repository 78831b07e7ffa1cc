/*
 * Runs the garage shop page and its item upgrade page. ShopState pairs the shop list with one
 * offer per row and pairs the inventory list with the current buggy's parts by index. Buying,
 * selling and upgrading change the profile's money and parts, then edit the two lists in place so
 * those indexes keep matching. Every frame writes the money, turns the preview, and lets ShowMode
 * grey the buttons and show the price and description for the active list. Parts form chains
 * through each item's parent, the parent being the next upgrade level.
 */
#include "menus/QV7_ShopPage.h"

#include "gui/QV7_Menu_Caption.h"
#include "gui/QV7_Menu_ListBox.h"
#include "gui/QV7_Menu_Picture.h"
#include "menus/GaragePageLoop.h"
#include "menus/GaragePreviews.h"
#include "menus/MenuControls.h"
#include "menus/QV7_PageLoop.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/profiles/BuggyConfiguration.h"
#include "race/profiles/QV7_Profiles.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kShopPage = "ID_IETEMS";
const char* const kUpgradePage = "ID_IETEM_UPGRADE";
// Colour of the next level's name in the upgrade page description.
constexpr D3DCOLOR kNextLevelColour = 0xFF995555;

bool Is(const char* clicked, const char* id)
{
    return clicked && std::strcmp(clicked, id) == 0;
}

bool IsShopPartType(int type)
{
    // Types 6 to 15 without 9 and 12: eight types are sold.
    return type >= 6 && type <= 15 && type != 9 && type != 12;
}

// Whether a mounted part carries the item or a level above it.
bool ChainMounted(const QV7_BuggyMeshSystem& db, const BuggyConfiguration& config,
                  const QV7_DataBase_MeshObject* item)
{
    // Checks every mounted part against the item and each level above it. When level 2 of a chain
    // is mounted, neither level 1 nor level 2 is offered.
    for (int i = 0; i < config.parts.Count(); ++i)
        for (const QV7_DataBase_MeshObject* level = item; level; level = level->parent)
            if (db.Item(config.parts[i]->item) == level)
                return true;
    return false;
}

// A null list is ignored; rows keep their default colours.
void AddRow(QV7_Menu_List* list, const char* text)
{
    if (!list)
        return;
    ListRow* row = list->m_Rows.Add();
    std::snprintf(row->m_Text, sizeof row->m_Text, "%s", text);
}

// The page's lists and what each row stands for.
struct ShopState
{
    QV7_Menu_List* shop = nullptr;
    QV7_Menu_List* inventory = nullptr;
    std::vector<QV7_DataBase_MeshObject*> offers; // one per shop row
    // False while the shop list is active, true while the inventory is.
    bool inventoryMode = false;
    // The shop list's own selected-row colour, saved once after the lists are built. ShowMode
    // gives it to the active list and gives the other list its plain row colour.
    D3DCOLOR shopSelectedColour = 0;

    QV7_DataBase_MeshObject* SelectedOffer() const
    {
        const int row = shop ? shop->m_SelectedRow : -1;
        // No selection or an index past the offers yields null.
        return row >= 0 && row < int(offers.size()) ? offers[size_t(row)] : nullptr;
    }
    MountedPart* SelectedPart(BuggyConfiguration& config) const
    {
        const int row = inventory ? inventory->m_SelectedRow : -1;
        // Inventory row i is parts[i] of the configuration.
        return row >= 0 && row < config.parts.Count() ? config.parts[row] : nullptr;
    }
};

// Rebuilds the offers and both lists from scratch; later changes edit them in place.
void BuildLists(ShopState& state, const QV7_BuggyMeshSystem& db, const BuggyConfiguration& config)
{
    state.offers = ShopOffers(db, config);
    if (state.shop)
    {
        state.shop->m_Rows.Clear();
        for (const QV7_DataBase_MeshObject* item : state.offers)
            AddRow(state.shop, ItemName(item));
    }
    if (state.inventory)
    {
        state.inventory->m_Rows.Clear();
        for (int i = 0; i < config.parts.Count(); ++i)
            AddRow(state.inventory, ItemName(db.Item(config.parts[i]->item)));
    }
}

// Greying, visibility, the preview and the description of the mode.
void ShowMode(ShopState& state, const QV7_BuggyMeshSystem& db, BuggyConfiguration& config)
{
    const QV7_DataBase_MeshObject* selected = nullptr;
    int price = 0;
    // The inventory shows value2, which SellPart pays back; the shop shows value1, which BuyPart
    // charges.
    if (state.inventoryMode)
    {
        if (state.shop)
            state.shop->m_SelectedRowColour = state.shop->m_RowColour;
        if (state.inventory)
            state.inventory->m_SelectedRowColour = state.shopSelectedColour;
        MountedPart* part = state.SelectedPart(config);
        SetButtonGreyed("IDBUY", true);
        SetButtonGreyed("IDUPGRADE", !part || !UpgradeFor(db, config, *part));
        // Greyed only when nothing is mounted; SellSelected checks the selected row itself.
        SetButtonGreyed("IDSELL", config.parts.Count() == 0);
        selected = part ? db.Item(part->item) : nullptr;
        price = selected ? int(selected->value2) : 0;
    }
    else
    {
        if (state.shop)
            state.shop->m_SelectedRowColour = state.shopSelectedColour;
        if (state.inventory)
            state.inventory->m_SelectedRowColour = state.inventory->m_RowColour;
        SetButtonGreyed("IDBUY", state.offers.empty());
        SetButtonGreyed("IDUPGRADE", true);
        SetButtonGreyed("IDSELL", true);
        selected = state.SelectedOffer();
        price = selected ? int(selected->value1) : 0;
    }
    SetMenuVisible("IDP", !state.inventoryMode);
    SetMenuVisible("IDSP", state.inventoryMode);
    // With nothing selected, the preview keeps the last selected item.
    if (selected)
        g_shopPreviewItem = selected;
    auto* description = FindMenuControlAs<QV7_Menu_List>("IDDESCRIPTION");
    if (description)
        description->m_Rows.Clear();
    // Without a selection, the price caption is blanked and the description left empty.
    if (!selected)
    {
        SetMenuText("IDPRICE", "%s", "");
        return;
    }
    SetMenuText("IDPRICE", "%d ZR", price);
    if (description)
        description->AddText(ItemDescription(selected));
}

void BuySelected(ShopState& state, ProfileRecord& profile, const QV7_BuggyMeshSystem& db)
{
    QV7_DataBase_MeshObject* item = state.SelectedOffer();
    if (!item)
        return;
    // Buying fails when there is not enough money.
    if (!BuyPart(profile, db, item))
    {
        ShowCantBuyItemPopup();
        return;
    }
    // The offer and its row go at the same index, so offers stay aligned with the shop rows; the
    // new inventory row goes last.
    const int row = state.shop->m_SelectedRow;
    state.offers.erase(state.offers.begin() + row);
    state.shop->m_Rows.DeleteAt(row);
    AddRow(state.inventory, ItemName(item));
}

void SellSelected(ShopState& state, ProfileRecord& profile, const QV7_BuggyMeshSystem& db)
{
    const int row = state.inventory ? state.inventory->m_SelectedRow : -1;
    if (!profile.currentBuggy || row < 0 || row >= profile.currentBuggy->parts.Count())
        return;
    const QV7_DataBase_MeshObject* base = SellPart(profile, db, row);
    // The row goes even when no base comes back, because SellPart has already removed the part.
    state.inventory->m_Rows.DeleteAt(row);
    if (!base)
        return;
    // The chain's base returns to the shop as a new last row.
    state.offers.push_back(const_cast<QV7_DataBase_MeshObject*>(base));
    AddRow(state.shop, ItemName(base));
}

void UpgradeSelected(ShopState& state, ProfileRecord& profile, const QV7_BuggyMeshSystem& db)
{
    MountedPart* part = state.SelectedPart(*profile.currentBuggy);
    if (!part)
        return;
    // The upgrade page opens only when a next level fits the model; the parts are remounted after
    // it closes.
    if (UpgradeFor(db, *profile.currentBuggy, *part))
    {
        RunItemUpgradePage(part);
        BuggyConfiguration::MountParts(profile.currentBuggy);
    }
    // Refreshed in every case, so a successful upgrade shows the new level's name.
    ListRow* row = state.inventory->m_Rows[state.inventory->m_SelectedRow];
    std::snprintf(row->m_Text, sizeof row->m_Text, "%s", ItemName(db.Item(part->item)));
}

// A click of the shop page; false when the page is to be left.
bool ActOnShopClick(const char* clicked, ShopState& state, ProfileRecord& profile,
                    const QV7_BuggyMeshSystem& db)
{
    // Greyed buttons ignore clicks.
    if (Is(clicked, "IDUPGRADE") && !ButtonGreyed("IDUPGRADE"))
        UpgradeSelected(state, profile, db);
    else if (Is(clicked, "IDBUY") && !ButtonGreyed("IDBUY"))
        BuySelected(state, profile, db);
    else if (Is(clicked, "IDSELL") && !ButtonGreyed("IDSELL"))
        SellSelected(state, profile, db);
    else if (Is(clicked, "IDBACK"))
        return false;
    // Clicks on the lists themselves switch the mode, apart from the buttons above.
    if (Is(clicked, "IDSHOP"))
        state.inventoryMode = false;
    else if (Is(clicked, "IDINVENTORY"))
        state.inventoryMode = true;
    return true;
}
} // namespace

// Offers each shop-type item with flag 0 that fits the buggy's model and has no level of its chain
// mounted, in database order.
std::vector<QV7_DataBase_MeshObject*> ShopOffers(const QV7_BuggyMeshSystem& db,
                                                 const BuggyConfiguration& config)
{
    std::vector<QV7_DataBase_MeshObject*> offers;
    const int model = config.ModelIndex();
    for (int i = 0; i < db.objects.Count(); ++i)
    {
        QV7_DataBase_MeshObject* item = db.objects[i];
        if (IsShopPartType(item->type) && item->flag == 0 && !ChainMounted(db, config, item) &&
            item->FitsModel(model) == 1)
            offers.push_back(item);
    }
    return offers;
}

const QV7_DataBase_MeshObject* UpgradeFor(const QV7_BuggyMeshSystem& db, const BuggyConfiguration& config,
                                          const MountedPart& part)
{
    const QV7_DataBase_MeshObject* item = db.Item(part.item);
    const QV7_DataBase_MeshObject* next = item ? item->parent : nullptr;
    // Price is not checked here; UpgradePart does that.
    return next && next->FitsModel(config.ModelIndex()) == 1 ? next : nullptr;
}

bool BuyPart(ProfileRecord& profile, const QV7_BuggyMeshSystem& db, QV7_DataBase_MeshObject* item)
{
    // With 500 money and value1 600 nothing changes and false is returned; with exactly 600 the
    // part is bought and money drops to 0.
    if (!item || !profile.currentBuggy || profile.money < int(item->value1))
        return false;
    profile.money -= int(item->value1);
    profile.currentBuggy->parts.Add()->item = db.ItemIndex(item);
    BuggyConfiguration::MountParts(profile.currentBuggy);
    return true;
}

const QV7_DataBase_MeshObject* SellPart(ProfileRecord& profile, const QV7_BuggyMeshSystem& db, int index)
{
    BuggyConfiguration* config = profile.currentBuggy;
    if (!config || index < 0 || index >= config->parts.Count())
        return nullptr;
    // The part goes even when its item is unknown, so that the inventory's
    // rows keep matching the parts; such a part pays nothing and brings no
    // shop row back.
    const QV7_DataBase_MeshObject* item = db.Item(config->parts[index]->item);
    config->parts.DeleteAt(index);
    if (item)
        profile.money += int(item->value2);
    BuggyConfiguration::MountParts(config);
    // The chain's lowest level comes back, so the shop offers the chain from its start again.
    return item ? item->ChainBase() : nullptr;
}

// Charges the next level's value1 and moves the part up one level. Model fit is checked by
// UpgradeFor before the page opens, and UpgradeSelected remounts the parts afterwards.
bool UpgradePart(ProfileRecord& profile, const QV7_BuggyMeshSystem& db, MountedPart& part)
{
    const QV7_DataBase_MeshObject* item = db.Item(part.item);
    const QV7_DataBase_MeshObject* next = item ? item->parent : nullptr;
    if (!next || profile.money < int(next->value1))
        return false;
    profile.money -= int(next->value1);
    part.item = db.ItemIndex(next);
    return true;
}

void RunShopPage()
{
    ProfileRecord* profile = GarageProfile();
    QV7_BuggyMeshSystem* db = BuggyConfiguration::Database();
    if (!profile || !profile->currentBuggy || !db)
        return;
    float fade = 255.0f;
    // A quit during the hub fade-out ends the page.
    if (!FadeGaragePageOut("ID_INGAME", fade))
        return;
    if (g_menuManager)
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(kShopPage);
    ShopState state;
    state.shop = FindMenuControlAs<QV7_Menu_List>("IDSHOP");
    state.inventory = FindMenuControlAs<QV7_Menu_List>("IDINVENTORY");
    if (auto* picture = FindMenuControlAs<QV7_Menu_Picture>("IDHWND30616"))
        picture->m_DrawCallback = DrawGarageModel;
    CentreMenuText("IDZEPHYRION");
    CentreMenuText("IDPRICE");
    BuildLists(state, *db, *profile->currentBuggy);
    // Saved after the lists exist, before ShowMode first changes the colours.
    state.shopSelectedColour = state.shop ? state.shop->m_SelectedRowColour : 0;
    g_shopPreviewItem = nullptr;
    for (;;)
    {
        const FrameResult gate = StartPageFrame(kShopPage, 1);
        if (gate == FRAME_QUIT)
            return;
        if (gate == FRAME_SKIP)
            continue;
        SetMenuText("IDZEPHYRION", "%d ZR", profile->money);
        // The turn grows by 1.0 per 1000 ms of frames.
        g_garageYaw += 0.001f * MenuFrameMs();
        ShowMode(state, *db, *profile->currentBuggy);
        const char* clicked = DrawPageFrame(MenuCover::PageBackdrop(kGarageBackdropPage, fade));
        fade = GarageFadeInStep(fade);
        if (clicked && !ActOnShopClick(clicked, state, *profile, *db))
            break;
    }
    // The hub fades in from 0 only when the shop fades out without a quit.
    if (FadeGaragePageOut(kShopPage, fade))
    {
        fade = 0.0f;
        FadeGaragePageIn("ID_INGAME", fade);
    }
}

void RunItemUpgradePage(MountedPart* part)
{
    ProfileRecord* profile = GarageProfile();
    QV7_BuggyMeshSystem* db = BuggyConfiguration::Database();
    const QV7_DataBase_MeshObject* item = part && db ? db->Item(part->item) : nullptr;
    // Only parts with a next level open the page.
    if (!profile || !item || !item->parent)
        return;
    if (g_menuManager)
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(kUpgradePage);
    // Set while the page is open and cleared on every exit from the loop.
    g_upgradePart = part;
    if (auto* picture = FindMenuControlAs<QV7_Menu_Picture>("ID3DMODEL"))
        picture->m_DrawCallback = DrawGarageItem;
    SetMenuText("IDHWND31025", "%d ZR", int(item->parent->value1));
    auto* price = FindMenuControlAs<QV7_Menu_Caption>("IDHWND31025");
    // Next level first, name in kNextLevelColour and then its description; then the current item,
    // named in the price caption's colour; blank rows between.
    if (auto* description = FindMenuControlAs<QV7_Menu_List>("IDDESCRIPTION"))
        FillDescriptionList(*description, {{ItemName(item->parent), kNextLevelColour},
                                           {"", 0},
                                           {ItemDescription(item->parent), 0},
                                           {"", 0},
                                           {ItemName(item), price ? price->m_Colour : 0},
                                           {"", 0},
                                           {ItemDescription(item), 0}});
    for (;;)
    {
        const PageFrame frame = RunPageFrame(kUpgradePage, 1);
        if (frame.gate == FRAME_QUIT)
            break;
        if (!frame.Drawn())
            continue;
        g_garageYaw += 0.001f * MenuFrameMs();
        if (Is(frame.clicked, "IDCANCEL"))
            break;
        if (Is(frame.clicked, "IDUPGRADE"))
        {
            // A paid upgrade closes the page; too little money shows a message and keeps it open.
            if (UpgradePart(*profile, *db, *part))
                break;
            ShowCantUpgradePopup();
        }
    }
    g_upgradePart = nullptr;
}

void ShowCantBuyItemPopup()
{
    ShowGarageMessage("ID_CANT_BUY_ITEM");
}

void ShowCantUpgradePopup()
{
    ShowGarageMessage("ID_CANT_UPGR_ITEM");
}
