/*
 * Shows the buggy models two at a time, left at position left and right at left + 1, and buys one
 * of them. The offers are built once from the database's type-0 items and the profile's owned
 * buggies; the figures shown come from a fixed table by position, the price from the model. The
 * page runs until a purchase, Back or a quit, having faded the hub out first, and fades back into
 * the hub afterwards. A purchase adds a configuration, makes it current, takes its price and
 * equips and mounts its default parts.
 */
#include "menus/QV7_NewBuggyPage.h"

#include "gui/QV7_Menu_ListBox.h"
#include "gui/QV7_Menu_Picture.h"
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
const char* const kPage = "ID_NEW_BUGGY";

// Read only through StatsForPosition, which clamps the position to these ten rows.
const ModelOfferStats kStats[] = {
    {100, 0, 10, 0, 0, 65},   {110, 20, 15, 1, 2, 80},   {120, 20, 20, 0, 2, 95},  {130, 40, 20, 2, 4, 95},
    {140, 40, 25, 1, 4, 110}, {150, 60, 25, 3, 6, 110},  {160, 60, 30, 2, 6, 125}, {170, 80, 30, 4, 8, 125},
    {180, 80, 35, 3, 8, 140}, {190, 100, 35, 4, 10, 140}};

bool Is(const char* clicked, const char* id)
{
    return clicked && std::strcmp(clicked, id) == 0;
}

struct NewBuggyState
{
    std::vector<ModelOffer> offers;
    // left is the offer position on the left side; limit is the highest position shown unlocked.
    int left = 0;
    int limit = 0;

    const ModelOffer* At(int p) const
    {
        // Null outside the offers, which is how a side with no model shows empty.
        return p >= 0 && p < int(offers.size()) ? &offers[size_t(p)] : nullptr;
    }
};

// The seven statistics texts of one side ('L' or 'R') for position p; all
// empty when no model stands there (a database of one model leaves the
// right side empty), as the side's name and description are.
void WriteStats(char side, int p, const ModelOffer* offer)
{
    // The side letter is appended: "IDPRICE" with 'L' gives "IDPRICEL".
    const auto id = [side](const char* name) { return std::string(name) + side; };
    if (!offer || !offer->model)
    {
        for (const char* name :
             {"IDPRICE", "IDSTRENGTH", "IDENERGY", "IDACCELERATION", "IDREPAIR", "IDALTERNATOR", "IDMAX"})
            SetMenuText(id(name).c_str(), "%s", "");
        return;
    }
    const ModelOfferStats& stats = StatsForPosition(p);
    // The price is the model's value1; every other figure comes from the position's table row, not
    // from the model.
    SetMenuText(id("IDPRICE").c_str(), "%d ZR", int(offer->model->value1));
    SetMenuText(id("IDSTRENGTH").c_str(), "%d", stats.strength);
    SetMenuText(id("IDENERGY").c_str(), "%d", stats.energy);
    SetMenuText(id("IDACCELERATION").c_str(), "%d", stats.acceleration);
    SetMenuText(id("IDREPAIR").c_str(), "%d", stats.repair);
    SetMenuText(id("IDALTERNATOR").c_str(), "%d", stats.alternator);
    SetMenuText(id("IDMAX").c_str(), "%d km/h", stats.maxSpeed);
}

void ShowSide(const NewBuggyState& state, int p, const char* nameId, const char* descriptionId,
              NewBuggyPreview& preview)
{
    const ModelOffer* offer = state.At(p);
    SetMenuText(nameId, "%s", offer ? ItemName(offer->model) : "");
    // Wrapped as every other garage description, so a long word moves whole to the next row.
    if (auto* description = FindMenuControlAs<QV7_Menu_List>(descriptionId))
        FillDescriptionList(*description, {{offer ? ItemDescription(offer->model) : "", 0}});
    preview.model = offer ? offer->model : nullptr;
    preview.owned = offer && offer->owned;
    // Locked beyond limit or outside the buyable range kFirstBuyableModel to kLastBuyableModel.
    preview.locked = p > state.limit || p < kFirstBuyableModel || p > kLastBuyableModel;
}

// IDBUYL or IDBUYR on position p; true when a buggy was bought.
bool TryToBuy(NewBuggyState& state, ProfileRecord& profile, const QV7_BuggyMeshSystem& db, int p)
{
    const ModelOffer* offer = state.At(p);
    // Outside the buyable range, or with no model there, the advert page shows instead of a
    // purchase.
    if (p < kFirstBuyableModel || p > kLastBuyableModel || !offer)
    {
        ShowDemoAdvertPage(kPage);
        return false;
    }
    // Checked in this order: already owned, not available, too dear, then the question; only a yes
    // buys.
    if (offer->owned)
        ShowOwnBuggyPopup();
    else if (!offer->available)
        ShowNewBuggyPopupC();
    else if (int(offer->model->value1) > profile.money)
        ShowNewBuggyPopupA();
    else if (ShowNewBuggyConfirm() == 1)
    {
        // state.left is passed, so highestModel is raised to the left position whichever side was
        // bought.
        BuyNewBuggy(profile, db, *offer, state.left);
        return true;
    }
    return false;
}

void PreparePage()
{
    if (g_menuManager)
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(kPage);
    for (const char* id : {"ID3DMODELLEFT", "ID3DMODELRIGHT"})
        if (auto* picture = FindMenuControlAs<QV7_Menu_Picture>(id))
            picture->m_DrawCallback = DrawNewBuggyModel;
    for (const char* id : {"IDHWND32527", "IDHWND32528", "IDHWND33032"})
        CentreMenuText(id);
}
} // namespace

const ModelOfferStats& StatsForPosition(int p)
{
    // Example: p = -1 gives row 0 and p = 12 gives row 9.
    return kStats[std::clamp(p, 0, int(std::size(kStats)) - 1)];
}

std::vector<ModelOffer> BuildModelOffers(const ProfileRecord& profile, const QV7_BuggyMeshSystem& db)
{
    std::vector<ModelOffer> offers;
    for (int j = 0; j < db.objects.Count(); ++j)
    {
        QV7_DataBase_MeshObject* model = db.objects[j];
        // Only type-0 database items become offers.
        if (model->type != 0)
            continue;
        ModelOffer offer{model, j == 0 ? 1 : 0, 0};
        for (int b = 0; b < profile.ownedBuggies.Count(); ++b)
        {
            const BuggyConfiguration& owned = *profile.ownedBuggies[b];
            // Available when the model fits any owned buggy's model; owned when an owned buggy
            // uses this very model.
            if (model->FitsModel(owned.ModelIndex()) == 1)
                offer.available = 1;
            if (db.Item(owned.model) == model)
                offer.owned = 1;
        }
        // n is this offer's 1-based position, so it is available while its position n - 1 is at
        // most highestModel. Example: highestModel 2 makes positions 0 to 2 available.
        const int n = int(offers.size()) + 1;
        if (n < profile.highestModel + 2)
            offer.available = 1;
        // j is the database index, not the offer position: items past index 4 are never available,
        // whatever was set above.
        if (j > 4)
            offer.available = 0;
        offers.push_back(offer);
    }
    return offers;
}

int LastAvailableOffer(const std::vector<ModelOffer>& offers)
{
    // Searches from the end; -1 when no offer is available.
    for (int p = int(offers.size()) - 1; p >= 0; --p)
        if (offers[size_t(p)].available)
            return p;
    return -1;
}

void BuyNewBuggy(ProfileRecord& profile, const QV7_BuggyMeshSystem& db, const ModelOffer& offer, int left)
{
    BuggyConfiguration* config = profile.ownedBuggies.Add();
    config->model = db.ItemIndex(offer.model);
    profile.currentBuggy = config;
    profile.money -= int(offer.model->value1);
    BuggyConfiguration::EquipDefaultParts(config);
    BuggyConfiguration::MountParts(config);
    // highestModel never goes down here.
    profile.highestModel = std::max(profile.highestModel, left);
}

void RunNewBuggyPage()
{
    ProfileRecord* profile = GarageProfile();
    QV7_BuggyMeshSystem* db = BuggyConfiguration::Database();
    if (!profile || !db)
        return;
    float fade = 255.0f;
    // A false fade ends the page before it is set up.
    if (!FadeGaragePageOut("ID_INGAME", fade))
        return;
    PreparePage();
    NewBuggyState state;
    state.offers = BuildModelOffers(*profile, *db);
    const int last = LastAvailableOffer(state.offers);
    // The last available offer stands on the right side; with last at -1 or 0 the left side starts
    // at 0.
    state.left = std::max(0, last - 1);
    profile->highestModel = std::max(profile->highestModel, last);
    // limit is the larger of the last available position and the raised highestModel.
    state.limit = std::max(last, profile->highestModel);
    bool bought = false;
    while (!bought)
    {
        // Pop-ups and the advert page leave their own page current.
        if (g_menuManager)
            g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(kPage);
        WriteStats('L', state.left, state.At(state.left));
        WriteStats('R', state.left + 1, state.At(state.left + 1));
        const FrameResult gate = StartPageFrame(kPage, 1);
        if (gate == FRAME_QUIT)
            break;
        if (gate == FRAME_SKIP)
            continue;
        g_garageYaw += 0.001f * MenuFrameMs();
        SetMenuText("IDHWND33032", "%d ZR", profile->money);
        ShowSide(state, state.left, "IDHWND32527", "IDBUGGYDESCRPL", g_newBuggyPreview[0]);
        ShowSide(state, state.left + 1, "IDHWND32528", "IDBUGGYDESCRPR", g_newBuggyPreview[1]);
        const char* clicked = DrawPageFrame(MenuCover::PageBackdrop(kGarageBackdropPage, fade));
        fade = GarageFadeInStep(fade);
        if (Is(clicked, "IDBACK"))
            break;
        if (Is(clicked, "IDBLEFT"))
            state.left = std::max(0, state.left - 1);
        if (Is(clicked, "IDBRIGHT"))
            state.left = std::max(0, std::min(int(state.offers.size()) - 2, state.left + 1));
        if (Is(clicked, "IDBUYL"))
            bought = TryToBuy(state, *profile, *db, state.left);
        else if (Is(clicked, "IDBUYR"))
            bought = TryToBuy(state, *profile, *db, state.left + 1);
    }
    // Both previews are reset on leaving, whatever ended the loop.
    g_newBuggyPreview[0] = g_newBuggyPreview[1] = {};
    if (FadeGaragePageOut(kPage, fade))
    {
        // The hub fades in from 0 only after this page's fade out completed.
        fade = 0.0f;
        FadeGaragePageIn("ID_INGAME", fade);
    }
}

void ShowOwnBuggyPopup()
{
    ShowGarageMessage("ID_POP_OWN_BUG");
}

void ShowNewBuggyPopupC()
{
    ShowGarageMessage("ID_NEW_POP_C");
}

void ShowNewBuggyPopupA()
{
    ShowGarageMessage("ID_NEW_BUG_A");
}

int ShowNewBuggyConfirm()
{
    return ShowGarageQuestion("ID_NEW_POP_B");
}
