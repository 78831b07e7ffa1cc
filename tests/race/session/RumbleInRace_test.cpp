// The player's pad in a quick race as the game wires it (the demo data, the
// null back-ends, a force-feedback pad chosen in the options, the player's
// keys read through the game's own input, the computer driving itself):
// - the player's shots rumble slot 0, the cannon's alternating barrels slot 2;
// - a computer racer's shots striking the player rumble slot 6 for fire and
//   ice, 7 for the chain gun, 8 for the cannon and 9 for the tesla coil, and
//   the wreck they bring about slot 4;
// - a chain-gun hit rides the struck chassis and turns with it.
#include "effects/EffectInstance.h"
#include "effects/QV7_EffectsListMap.h"
#include "engine/QV7_FrameManager.h"
#include "media/ForceFeedbackEffects.h"
#include "media/QV7_Input.h"
#include "platform/input/null/NullInput.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/BuggyConfiguration.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "shell/QV7_Globals.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "world/QV7_Landscape.h"

#include <gtest/gtest.h>

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

namespace
{
constexpr char kPadName[] = "Rumble pad";
constexpr int kWreckSlot = 4;
constexpr int kChainGunHitSlot = 7;
constexpr float kParkedAhead = 800.0f;

class RumbleInRaceTest : public racetest::DemoRaceFixture
{
  protected:
    void SetUp() override
    {
        setenv("QV7_INPUT_BACKEND", "null", 1);
        input::null::Reset();
        pad = &input::null::State().AddJoystick(kPadName, true);
        DemoRaceFixture::SetUp();
        input = std::make_unique<QV7_Input>();
    }
    void TearDown() override
    {
        QV7_MapSystem::EndSession(g_mapSystem);
        input.reset();
        DemoRaceFixture::TearDown();
        input::null::Reset();
    }
    // The pad the player chose in the options; the race's load selects it.
    void ChooseSettings() override
    {
        DemoRaceFixture::ChooseSettings();
        std::strcpy(windows->m_Settings.ControllerDevice, kPadName);
    }

    // The demo database's last weapon of the type at the level that fits
    // the buggy model, as the garage would sell it; null without one.
    static const QV7_DataBase_MeshObject* Weapon(int type, int level, const BuggyConfiguration& buggy)
    {
        const QV7_DataBase_MeshObject* found = nullptr;
        for (const QV7_DataBase_MeshObject* item : g_itemDatabase->meshSystem.objects)
            if (item->type == type && QV7_Buggy::SlotLevel(item) == level &&
                item->FitsModel(buggy.ModelIndex()))
                found = item;
        return found;
    }
    static int ItemIndex(const QV7_DataBase_MeshObject* item)
    {
        return g_itemDatabase->meshSystem.ItemIndex(item);
    }
    // The player owns this weapon alone (none for null), with full ammunition.
    void PlayerOwns(const QV7_DataBase_MeshObject* weapon)
    {
        ProfileRecord& profile = *profiles->currentProfile;
        profile.ownedItems.Clear();
        if (weapon)
            profile.ownedItems.Add()->item = ItemIndex(weapon);
        std::fill(std::begin(profile.ammunition), std::end(profile.ammunition), 1000);
    }
    // Every opponent (a quick race meets any one of them) is given a weapon
    // of the type alone, one that fits its buggy, with full ammunition.
    void OpponentsOwn(int type)
    {
        for (OpponentRecord& opponent : profiles->currentProfile->opponents)
        {
            const QV7_DataBase_MeshObject* weapon = Weapon(type, 0, opponent.configuration);
            ASSERT_NE(weapon, nullptr);
            opponent.ownedParts.Clear();
            opponent.ownedParts.Add()->item = ItemIndex(weapon);
            std::fill(std::begin(opponent.stats), std::end(opponent.stats), 1000);
        }
    }

    // Race frames at a steady 50 ms until done() or the limit; false if the
    // race ended or the limit came first.
    static bool RunUntil(RaceLoop& race, const std::function<bool()>& done, int limit)
    {
        for (int frame = 0; frame < limit; ++frame)
        {
            g_frameManager->m_LastFrameMs = 50.0f;
            if (race.Frame() != RaceLoop::CONTINUE)
                return false;
            if (done())
                return true;
        }
        return false;
    }
    // Every opening of the pad makes its slots' effects in slot order, so an
    // effect's slot is its place among the pad's effects, ten at a time.
    bool Started(int slot) const
    {
        return std::any_of(pad->startedEffects.begin(), pad->startedEffects.end(),
                           [slot](int effect) { return effect % FORCE_FEEDBACK_SLOTS == slot; });
    }
    std::set<int> StartedAmong(std::initializer_list<int> slots) const
    {
        std::set<int> started;
        for (int slot : slots)
            if (Started(slot))
                started.insert(slot);
        return started;
    }

    // The player parked on the road ahead of the computer racer, in its line of fire.
    static void ParkThePlayerAhead(QV7_MapSystem& session)
    {
        QV7_Buggy& player = *session.playerRacer;
        QV7_Buggy& computer = *session.physicsGroup->racers[1];
        ASSERT_NE(computer.ChassisBody(), nullptr);
        dVector3 forward;
        dBodyVectorToWorld(computer.ChassisBody(), -1.0, 0.0, 0.0, forward);
        const float x = computer.position.x + kParkedAhead * float(forward[0]);
        const float z = computer.position.z + kParkedAhead * float(forward[2]);
        player.PlaceAt(x, g_landscape->GetHeight(x, z) + 60.0f, z, 0.0f);
        player.ResetCamera();
    }

    // A quick race whose computer opponent carries a weapon of the type
    // alone and the player none; the race repeats run after run.
    QV7_MapSystem* RaceUnderFire(int type)
    {
        PlayerOwns(nullptr);
        OpponentsOwn(type);
        GameSRand(1);
        dRandSetSeed(0);
        pad->startedEffects.clear();
        QV7_MapSystem* session = Load(1, RACE_MODE_QUICK_RACE, 0);
        EXPECT_TRUE(session && session->physicsGroup->racers.Count() == 2 &&
                    session->physicsGroup->racers[1]->equipment.selected == type);
        return session;
    }
    // Computers hold their fire until they pass their first checkpoint: once
    // the computer has, the player is parked ahead of it.
    static void ComeUnderFire(RaceLoop& race, QV7_MapSystem& session)
    {
        const QV7_Buggy& computer = *session.physicsGroup->racers[1];
        ASSERT_TRUE(RunUntil(
            race, [&] { return computer.checkpointsPassed > 0; }, 1200));
        ParkThePlayerAhead(session);
    }

    input::null::NullJoystick* pad = nullptr;
    std::unique_ptr<QV7_Input> input;
};

TEST_F(RumbleInRaceTest, ThePlayersShotsRumbleSlotZeroAndTheCannonsAlternatingBarrelsSlotTwo)
{
    struct Case
    {
        const char* weapon;
        int type, level, slot;
    };
    const Case cases[] = {
        {"flamer", ITEM_FLAMER, 0, 0},
        {"ice cannon", ITEM_ICE_CANNON, 0, 0},
        {"chain gun", ITEM_CHAIN_GUN, 0, 0},
        {"cannon", ITEM_CANNON, 0, 2},
        {"top cannon, both barrels", ITEM_CANNON, 2, 0},
        {"tesla coil", ITEM_TESLA_COIL, 0, 0},
    };
    const InputCode shoot = windows->m_Settings.Keys[KEY_Shoot][0];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weapon);
        const QV7_DataBase_MeshObject* weapon =
            Weapon(c.type, c.level, *profiles->currentProfile->currentBuggy);
        ASSERT_NE(weapon, nullptr);
        PlayerOwns(weapon);
        pad->startedEffects.clear();
        QV7_MapSystem* session = Load(1, RACE_MODE_QUICK_RACE, 0);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(session->playerRacer->equipment.selected, c.type);
        input::null::State().PressKey(shoot);
        {
            RaceLoop race(*session);
            EXPECT_TRUE(RunUntil(
                race,
                [&] {
                    return !StartedAmong({0, 2}).empty();
                },
                300));
        }
        input::null::State().ReleaseKey(shoot);
        EXPECT_EQ(StartedAmong({0, 2}), std::set<int>{c.slot});
        QV7_MapSystem::EndSession(session);
    }
}

TEST_F(RumbleInRaceTest, AComputersShotsStrikingThePlayerRumbleTheirWeaponsSlotAndTheWreckSlotFour)
{
    struct Case
    {
        const char* weapon;
        int type, slot;
    };
    const Case cases[] = {
        {"flamer", ITEM_FLAMER, 6}, {"ice cannon", ITEM_ICE_CANNON, 6}, {"chain gun", ITEM_CHAIN_GUN, 7},
        {"cannon", ITEM_CANNON, 8}, {"tesla coil", ITEM_TESLA_COIL, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weapon);
        QV7_MapSystem* session = RaceUnderFire(c.type);
        ASSERT_NE(session, nullptr);
        {
            RaceLoop race(*session);
            ASSERT_NO_FATAL_FAILURE(ComeUnderFire(race, *session));
            EXPECT_TRUE(RunUntil(
                race, [&] { return Started(c.slot); }, 300));
            EXPECT_EQ(StartedAmong({0, 2, 6, 7, 8, 9}), std::set<int>{c.slot});
            // The coil's shots keep striking the parked player until it is wrecked.
            if (c.type == ITEM_TESLA_COIL)
            {
                EXPECT_FALSE(Started(kWreckSlot));
                EXPECT_TRUE(RunUntil(
                    race, [&] { return Started(kWreckSlot); }, 1200));
                EXPECT_EQ(session->playerRacer->wrecked, 1);
            }
        }
        QV7_MapSystem::EndSession(session);
    }
}

// A chain-gun hit shows where it struck the chassis: when the chassis turns,
// the hit's effect turns with it and stays on that spot of the body.
TEST_F(RumbleInRaceTest, AChainGunHitRidesTheStruckChassisAndTurnsWithIt)
{
    QV7_MapSystem* session = RaceUnderFire(ITEM_CHAIN_GUN);
    ASSERT_NE(session, nullptr);
    RaceLoop race(*session);
    ASSERT_NO_FATAL_FAILURE(ComeUnderFire(race, *session));
    ASSERT_TRUE(RunUntil(
        race, [&] { return Started(kChainGunHitSlot); }, 300));
    QV7_Buggy& player = *session->playerRacer;
    EffectInstance* hit = nullptr;
    for (EffectInstance* effect : session->liveEffects->m_Instances)
        if (effect->m_AttachToBody == 1 && effect->m_Owner == &player)
            hit = effect;
    ASSERT_NE(hit, nullptr);
    const D3DXVECTOR3 offset = hit->m_LocalOffset;
    ASSERT_GT(std::hypot(offset.x, offset.z), 10.0f) << "struck off the chassis' upright axis";
    dBodyID chassis = player.ChassisBody();
    D3DXVECTOR3 seen[2];
    for (int turn = 0; turn < 2; ++turn)
    {
        SCOPED_TRACE(turn);
        dMatrix3 rotation;
        dRFromAxisAndAngle(rotation, 0.0, 1.0, 0.0, QV7_Buggy::kQuarterTurn * float(turn + 1));
        dBodySetRotation(chassis, rotation);
        session->liveEffects->Update(0.0f); // the frame's follow, with no time passing
        dVector3 turned;
        dBodyVectorToWorld(chassis, offset.x, offset.y, offset.z, turned);
        seen[turn] = hit->m_Position;
        EXPECT_NEAR(hit->m_Position.x, player.position.x + float(turned[0]), 0.5f);
        EXPECT_NEAR(hit->m_Position.y, player.position.y + float(turned[1]), 0.5f);
        EXPECT_NEAR(hit->m_Position.z, player.position.z + float(turned[2]), 0.5f);
    }
    const D3DXVECTOR3 moved = seen[1] - seen[0];
    EXPECT_GT(D3DXVec3Length(&moved), 10.0f);
}
} // namespace
