// The garage's preview pictures on the recording null device, with the demo
// buggies: which meshes each callback draws, and the looks the pages ask for
// (weapons the player cannot have as black shapes, owned buggies in red,
// locked ones black).
#include "engine/QV7_Engine.h"
#include "engine/QV7_Scene.h"
#include "menus/GaragePreviews.h"
#include "tests/race/profiles/BuggyConfigurationTestSupport.h"
#include "tools/demo/DemoBuggies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Record counts calls whose text equals this whole string, so the black look is matched on exactly
// these recorded values.
const std::string kBlack = "SetMaterial(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)";
// The recorded material the owned-buggy look is counted by; as with kBlack, the match is on the
// whole text.
const std::string kRed = "SetMaterial(1,1,1,1,1,0,0,0,0,0,0,0,1,0,0,0,0.1)";

class GaragePreviews : public buggytest::ConfigurationFixture
{
  protected:
    void SetUp() override
    {
        ConfigurationFixture::SetUp();
        // The demo database is published before anything reads system, so BaseOfType and
        // system.models see the demo buggies and weapons.
        Publish(MakeDemoBuggyDatabase());
        // The previews draw through g_device, so pointing it at the fixture's recording device is
        // what lets Record see their calls.
        g_device = device;
        scene = std::make_unique<QV7_Scene>();
        profile = &CurrentProfile();
        // Model 2 is the best owned model, the index the fitting checks read from attachWords.
        g_bestOwnedModel = 2;
    }
    void TearDown() override
    {
        // Every global that SetUp or a test sets goes back to empty, so the next test starts with
        // no preview slots filled and no best model.
        g_weaponPreview[0] = g_weaponPreview[1] = g_weaponPreview[2] = nullptr;
        g_newBuggyPreview[0] = g_newBuggyPreview[1] = NewBuggyPreview();
        g_shopPreviewItem = nullptr;
        g_bestOwnedModel = 0;
        scene.reset();
        g_device = nullptr;
        ConfigurationFixture::TearDown();
    }
    // Returns the first object of that type whose flag is 0, or nullptr when none matches.
    QV7_DataBase_MeshObject* BaseOfType(int32_t type) const
    {
        for (QV7_DataBase_MeshObject* object : system.objects)
            if (object->type == type && object->flag == 0)
                return object;
        return nullptr;
    }
    struct Drawn
    {
        int meshes = 0;    // world matrices set
        int materials = 0; // SetMaterial calls
        int black = 0;
        int red = 0;
    };
    template <typename Draw> Drawn Record(Draw draw)
    {
        // Clearing first makes every count cover only the calls made inside draw().
        gfx::null::ClearCalls();
        draw();
        Drawn drawn;
        drawn.meshes = gfx::null::CountCalls("SetTransform(256,");
        drawn.materials = gfx::null::CountCalls("SetMaterial(");
        drawn.black = gfx::null::CountCalls(kBlack);
        drawn.red = gfx::null::CountCalls(kRed);
        return drawn;
    }

    std::unique_ptr<QV7_Scene> scene;
    ProfileRecord* profile = nullptr;
};

TEST_F(GaragePreviews, WeaponsThePlayerCannotHaveAreBlackShapes)
{
    QV7_DataBase_MeshObject* flamer = BaseOfType(ITEM_FLAMER);
    QV7_DataBase_MeshObject* cannon = BaseOfType(ITEM_CANNON);
    ASSERT_TRUE(flamer && cannon);
    struct Case
    {
        const char* what;
        const QV7_DataBase_MeshObject* weapon;
        const char* picture;
        bool black;
    };
    const Case cases[] = {
        {"a flamer the best buggy takes", flamer, "ID3DMODEL", false},
        {"the same on a side picture", flamer, "ID3DMODELR", false},
        {"a cannon, sold only in the full game", cannon, "ID3DMODEL", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Slots 0 and 2 both hold the weapon, so whichever slot each picture of the cases reads
        // finds it.
        g_weaponPreview[0] = g_weaponPreview[2] = c.weapon;
        const Drawn drawn = Record([&] { DrawWeaponModel(c.picture, nullptr); });
        EXPECT_EQ(drawn.meshes, 1);
        ASSERT_GT(drawn.materials, 0);
        // A black look turns every material black; any other look turns none black.
        EXPECT_EQ(drawn.black, c.black ? drawn.materials : 0);
    }
    // A weapon no owned buggy can carry.
    flamer->attachWords[2] = 0;
    // With index 2 cleared, the best owned model no longer takes the flamer, so it gets the black
    // look even though the full game is not needed.
    g_weaponPreview[0] = flamer;
    const Drawn unfit = Record([] { DrawWeaponModel("ID3DMODEL", nullptr); });
    EXPECT_GT(unfit.black, 0);
    EXPECT_EQ(unfit.black, unfit.materials);
    // Nothing for an empty slot or an unknown picture.
    g_weaponPreview[1] = nullptr;
    // With slot 1 empty, the ID3DMODELL picture draws no mesh; an unknown picture id draws none
    // either.
    EXPECT_EQ(Record([] { DrawWeaponModel("ID3DMODELL", nullptr); }).meshes, 0);
    EXPECT_EQ(Record([] { DrawWeaponModel("IDOTHER", nullptr); }).meshes, 0);
}

TEST_F(GaragePreviews, NewBuggiesShowOwnedInRedAndLockedInBlack)
{
    struct Case
    {
        const char* what;
        bool owned, locked;
    };
    const Case cases[] = {{"on sale", false, false}, {"owned", true, false}, {"locked", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fields are the model, then owned, then locked, so each case sets at most one look.
        g_newBuggyPreview[1] = {system.models[3], c.owned, c.locked};
        const Drawn drawn = Record([] { DrawNewBuggyModel("ID3DMODELRIGHT", nullptr); });
        EXPECT_EQ(drawn.meshes, 1) << "the model alone, without parts";
        ASSERT_GT(drawn.materials, 0);
        // Owned turns every material red and locked turns every one black; a buggy on sale gets
        // neither.
        EXPECT_EQ(drawn.red, c.owned ? drawn.materials : 0);
        EXPECT_EQ(drawn.black, c.locked ? drawn.materials : 0);
    }
}

TEST_F(GaragePreviews, TheShopShowsSmallPartsAloneAndEverythingElseOnTheBuggy)
{
    const int parts = profile->currentBuggy->parts.Count();
    // The current buggy needs at least one part, or the whole-buggy preview could not draw more
    // than one mesh.
    ASSERT_GT(parts, 0);
    g_shopPreviewItem = BaseOfType(ITEM_REPAIR);
    // A repair item is drawn on its own: a single world matrix.
    EXPECT_EQ(Record([] { DrawGarageModel("IDHWND30616", nullptr); }).meshes, 1);
    g_shopPreviewItem = BaseOfType(ITEM_ENGINE); // type 7: the whole buggy
    EXPECT_GT(Record([] { DrawGarageModel("IDHWND30616", nullptr); }).meshes, 1);
}

TEST_F(GaragePreviews, TheHubsSidePicturesStayEmptyWithOneBuggy)
{
    // With a single owned buggy, only the middle picture has something to show.
    ASSERT_EQ(profile->ownedBuggies.Count(), 1);
    EXPECT_GT(Record([] { DrawHubBuggy("ID3DMODELMIDDLE", nullptr); }).meshes, 0);
    EXPECT_EQ(Record([] { DrawHubBuggy("ID3DMODELLEFT", nullptr); }).meshes, 0);
    EXPECT_EQ(Record([] { DrawHubBuggy("ID3DMODELRIGHT", nullptr); }).meshes, 0);
}
} // namespace
