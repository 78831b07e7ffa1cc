// The racer builds against the demo buggy database: a tutorial's parts and
// equipment by lesson, a configuration's weapons that fit its model, and
// the budgets a driver gets from the model and its parts.
#include "tests/race/buggies/BuggyDatabaseTestSupport.h"

#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/BuggyConfiguration.h"
#include "tools/demo/DemoBuggies.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class BuggyEquipmentTest : public buggytest::BuggyDatabaseFixture
{
  protected:
    // Order matters here: the base fixture's setup runs first, the demo database is read into
    // system, and only then is the static item table pointed at it, because every build call in
    // these tests resolves items through QV7_Buggy::s_items.
    void SetUp() override
    {
        BuggyDatabaseFixture::SetUp();
        Read(MakeDemoBuggyDatabase());
        QV7_Buggy::s_items = &system;
        // A do-nothing builder makes AddBuggy append a bare racer, so each test chooses which
        // build function to run on it.
        group.buildRacer = [](QV7_PhysicsGroup&, QV7_Buggy&, int) {};
        // The argument is the starting racer count, so the world opens with no racers and NewRacer
        // supplies them.
        group.CreateWorld(0);
    }
    void TearDown() override
    {
        // Cleared so the static table never outlives this fixture's database.
        QV7_Buggy::s_items = nullptr;
        BuggyDatabaseFixture::TearDown();
    }
    // Passing the current count makes AddBuggy append: with no racers it adds index 0 and returns
    // items[0]. Racers stay in the group across a test's loop.
    QV7_Buggy& NewRacer()
    {
        group.AddBuggy(group.racers.count);
        return *group.racers.items[group.racers.count - 1];
    }
    // Counts the racer's mounted parts whose database item has the given type; each comparison
    // adds 0 or 1.
    int MountedOfType(const QV7_Buggy& racer, int type) const
    {
        int count = 0;
        for (int i = 0; i < racer.parts.count; ++i)
            count += system.Item(racer.parts.items[i]->item)->type == type;
        return count;
    }
    // Returns the first equipment record of the type, or nullptr when the database has none. Tests
    // that must edit a record cast away the const.
    const QV7_DataBase_MeshObject* Equipment(int type) const
    {
        for (const QV7_DataBase_MeshObject* item : system.equipment)
            if (item->type == type)
                return item;
        return nullptr;
    }

    QV7_PhysicsGroup group;
};

TEST_F(BuggyEquipmentTest, TutorialLessonsGiveTheWeaponFromLessonOneAndTurboShieldJammerFromLessonTwo)
{
    struct Case
    {
        int tutorial, opponent;
        int selected, turbos, shieldLevel, jammer;
    };
    // Each row gives the lesson, the opponent flag, the selected weapon, the turbos mounted, the
    // slot-5 level and slot-6 availability. Lesson 0 gets nothing and lesson 1 the flamer. Lesson
    // 2 adds a turbo, shield level 2 and the jammer. The lesson-3 opponent keeps those, except
    // that its shield level is 0.
    const Case cases[] = {{0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, {2, 0, 1, 1, 2, 1}, {3, 1, 1, 1, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tutorial " << c.tutorial << " opponent " << c.opponent);
        QV7_Buggy& racer = NewRacer();
        QV7_Buggy::BuildTutorialBuggy(racer, c.tutorial, c.opponent);
        // Whatever the lesson, the racer is model 2 with twelve bodies.
        EXPECT_EQ(racer.modelIndex, 2);
        EXPECT_EQ(racer.modelItem, system.Model(2));
        EXPECT_EQ(racer.bodies.size(), 12u);
        EXPECT_EQ(racer.equipment.selected, c.selected);
        if (c.selected)
        {
            ASSERT_NE(racer.equipment.currentWeapon, nullptr);
            EXPECT_EQ(racer.equipment.currentWeapon->type, ITEM_FLAMER);
            EXPECT_EQ(racer.equipment.currentWeapon->parent, nullptr); // the chain's top
            // levels[0] is 2 whenever a weapon is selected.
            EXPECT_EQ(racer.equipment.levels[0], 2);
        }
        EXPECT_EQ(MountedOfType(racer, ITEM_TURBO), c.turbos);
        // Slot 5 opens from lesson 2 on, for the opponent too, even where its level stays 0.
        EXPECT_EQ(racer.equipment.available[5], c.tutorial > 1 ? 1 : 0);
        EXPECT_EQ(racer.equipment.levels[5], c.shieldLevel);
        EXPECT_EQ(racer.equipment.available[6], c.jammer);
        // No configuration supplies ammo, so the racer's ammo points at its own store.
        EXPECT_EQ(racer.ammo, racer.ownAmmo);
        EXPECT_EQ(racer.ammoStart[3], 99999999);
    }
}

TEST_F(BuggyEquipmentTest, AConfigurationWeaponThatDoesNotFitIsDroppedAndTheHighestLeftIsSelected)
{
    QV7_DataBase_MeshObject* flamer = const_cast<QV7_DataBase_MeshObject*>(Equipment(ITEM_FLAMER));
    const QV7_DataBase_MeshObject* chainGun = Equipment(ITEM_CHAIN_GUN);
    QV7_DataBase_MeshObject* cannon = const_cast<QV7_DataBase_MeshObject*>(Equipment(ITEM_CANNON));
    ASSERT_TRUE(flamer && chainGun && cannon);
    // Zeroing model 3's attach word is how the database marks the cannon as unable to mount there.
    cannon->attachWords[3] = 0; // the cannon does not fit model 3
    QV7_Collection<MountedPart> owned;
    int32_t ammo[4] = {5, 6, 7, 8};
    // Owned parts hold database indexes, in the order chain gun, flamer, cannon.
    for (const QV7_DataBase_MeshObject* item : {chainGun, static_cast<const QV7_DataBase_MeshObject*>(flamer),
                                                static_cast<const QV7_DataBase_MeshObject*>(cannon)})
        owned.Append(new MountedPart())->item = system.ItemIndex(item);
    BuggyConfiguration configuration;
    configuration.model = system.ItemIndex(system.Model(3));
    configuration.ownerParts = &owned;
    // With owner stats given, the racer's ammo points at this array and its start counts are read
    // from it: ammoStart[2] is ammo[2], which is 7.
    configuration.ownerStats = ammo;
    QV7_Buggy& racer = NewRacer();
    QV7_Buggy::BuildFromConfiguration(system.Model(3)->physics, configuration, racer);
    EXPECT_EQ(racer.modelIndex, 3);
    EXPECT_EQ(racer.configuration, &configuration);
    // The unfitting cannon's slot 3 is left empty and unavailable, so the chain gun is the highest
    // weapon left and becomes current.
    EXPECT_EQ(racer.equipment.available[3], 0);
    EXPECT_EQ(racer.equipment.items[3], nullptr);
    EXPECT_EQ(racer.equipment.selected, ITEM_CHAIN_GUN);
    EXPECT_EQ(racer.equipment.currentWeapon, chainGun);
    // The flamer still fills slot 0, though it is not selected.
    EXPECT_EQ(racer.equipment.items[0], flamer);
    EXPECT_EQ(racer.ammo, ammo);
    EXPECT_EQ(racer.ammoStart[2], 7);
    // The chain gun's mount is its record for model 3.
    EXPECT_FLOAT_EQ(racer.weaponMounts[2]._41, chainGun->AttachPointFor(3)->position[0]);
    EXPECT_EQ(racer.bodies.size(), 12u);
}

TEST_F(BuggyEquipmentTest, BudgetsComeFromTheModelsChainAndTheParts)
{
    const QV7_DataBase_MeshObject* model = system.Model(2);
    // Model 2's chain count of 2 is the base against which the budgets below are read.
    ASSERT_EQ(QV7_Buggy::ChainCount(model), 2);
    std::vector<const QV7_DataBase_MeshObject*> parts;
    for (int type :
         {ITEM_TURBO, ITEM_ENGINE, ITEM_ENGINE, ITEM_REPAIR, ITEM_POWER, ITEM_ALTERNATOR, ITEM_EXHAUST})
    {
        const QV7_DataBase_MeshObject* part = nullptr;
        // Takes the first object of each type whose chain count is 1. The engine type appears
        // twice in the list, so the same engine is pushed twice.
        for (int i = 0; i < system.objects.count && !part; ++i)
            if (system.objects.items[i]->type == type && QV7_Buggy::ChainCount(system.objects.items[i]) == 1)
                part = system.objects.items[i]; // level 2
        ASSERT_NE(part, nullptr) << type;
        parts.push_back(part);
    }
    QV7_Buggy& player = NewRacer();
    player.modelItem = model;
    AttachPlayerController(player, parts, false);
    ASSERT_NE(PlayerControllerOf(player), nullptr);
    EXPECT_EQ(player.controllerKind, QV7_Buggy::CONTROLLER_PLAYER);
    EXPECT_EQ(PlayerControllerOf(player)->buggy, &player);
    const QV7_PlayerController& driver = *PlayerControllerOf(player);
    EXPECT_EQ(driver.healthMax, 120.0f);
    EXPECT_EQ(driver.health, 120.0f);
    EXPECT_EQ(driver.turboMax, 8000.0f);
    // The expected value with the two engines is 10 + 2*2*1.8 = 17.2. The computer driver below,
    // given no parts, keeps the bare 10.
    EXPECT_FLOAT_EQ(driver.enginePower, 10.0f + 2 * 2 * 1.8f);
    EXPECT_EQ(driver.healthRegen, 1.0f);
    EXPECT_EQ(driver.energyMax, 40.0f);
    EXPECT_EQ(driver.energy, 40.0f);
    EXPECT_EQ(driver.energyRegen, 2.0f);
    EXPECT_EQ(driver.exhaustFitted, 1);
    // A tutorial's first lessons: no turbo; a computer driver replaces the player's.
    AttachPlayerController(player, parts, true);
    EXPECT_EQ(PlayerControllerOf(player)->turboMax, 0.0f);
    // Given no parts, the computer driver still has healthMax 120, so that value comes from the
    // model. Turbo and engine power fall to their no-part values.
    AttachAIController(player, {});
    EXPECT_EQ(PlayerControllerOf(player), nullptr);
    ASSERT_NE(ComputerControllerOf(player), nullptr);
    EXPECT_EQ(player.controllerKind, QV7_Buggy::CONTROLLER_COMPUTER);
    EXPECT_EQ(ComputerControllerOf(player)->healthMax, 120.0f);
    EXPECT_EQ(ComputerControllerOf(player)->turboMax, 0.0f);
    EXPECT_EQ(ComputerControllerOf(player)->enginePower, 10.0f);
}

TEST_F(BuggyEquipmentTest, AddBuggyBuildsTutorialRacersAndLogsARacerWithoutAModel)
{
    // The real builder replaces the fixture's no-op, so AddBuggy builds each racer for
    // group.tutorialIndex.
    group.buildRacer = &QV7_PhysicsGroup::BuildGameRacer;
    group.raceMode = QV7_PhysicsGroup::kRaceModeTutorial;
    group.tutorialIndex = 2;
    // Each built tutorial racer adds its twelve bodies to the group's list, which gives the 24
    // checked below.
    group.AddBuggy(0);
    group.AddBuggy(1);
    EXPECT_EQ(group.racers.items[0]->equipment.levels[5], 2); // the player's shield at the top
    // Racer 1 is built with shield level 0.
    EXPECT_EQ(group.racers.items[1]->equipment.levels[5], 0);
    EXPECT_EQ(group.bodies.size(), 24u);

    // Outside a tutorial the racer's configuration comes from the current
    // profile; without one the racer is left without bodies.
    group.raceMode = 0;
    // Cleared so the search below sees only what this AddBuggy logs.
    meshtest::Log().clear();
    group.AddBuggy(2);
    // No profile supplies a model, so no bodies are made, and the logged error names racer 2.
    EXPECT_TRUE(group.racers.items[2]->bodies.empty());
    const std::vector<std::string>& lines = meshtest::Log();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR: Physics: Racer 2 has no buggy model"),
              lines.end());
}
} // namespace
