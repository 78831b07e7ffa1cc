// The driver's eye in a race, on the gl back-end, for every demo buggy: the
// player presses the driver's-eye camera key in a time trial on demo island
// 1, and the view ahead must show the island, not the inside of the player's
// own buggy, with each of the five weapons selected by its key. What the
// buggy covers is what changes when the racers are drawn over the sky and
// land seen from that eye. With QV7_SAVE_PICTURES set to a folder the race
// frames are kept there.
#include "engine/QV7_FrameManager.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/BuggyConfiguration.h"
#include "race/profiles/ProfileRecord.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "shell/QV7_Windows.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/race/session/RaceScenePicture.h"
#include "tests/world/WorldTestSupport.h"
#include "tools/demo/DemoBuggies.h"

#include <string>

namespace
{
// The player holds the driver's-eye camera key, and the key that selects a
// weapon slot while one is asked for.
int g_weaponSlot = 0;

int DriversEyeKeys(InputCode code)
{
    const InputCode* eye = g_windowsData->m_Settings.Keys[KEY_CameraMode3];
    if (code == eye[0] || code == eye[1])
        return 1;
    if (g_weaponSlot < 1)
        return 0;
    const InputCode* select = g_windowsData->m_Settings.Keys[KEY_SelectWeapon1 + g_weaponSlot - 1];
    return code == select[0] || code == select[1] ? 1 : 0;
}

// Item types drawn on a racing buggy: the five weapons (the last one mounted
// is drawn; all share one housing, the tallest part of each), engine,
// alternator, exhaust, armour bars and front spoiler.
constexpr int32_t kDrawnTypes[] = {1, 2, 3, 4, 5, 7, 11, 13, 14, 15};

class DriversEyeGlTest : public racetest::DemoRaceFixture
{
  protected:
    DriversEyeGlTest()
    {
        width = 320;
        height = 240;
        detail = 1;
    }

    // The player's buggy: the model with every drawn item at its highest
    // level. With ownedWeapons the weapons are the pilot's, as the weapons
    // page buys them, and only the selected one is drawn; else all five are
    // mounted as parts and drawn over each other.
    void EquipPlayer(int model, bool ownedWeapons = false)
    {
        QV7_BuggyMeshSystem& system = *BuggyConfiguration::Database();
        BuggyConfiguration& config = *profiles->currentProfile->currentBuggy;
        config.parts.Clear();
        config.model = system.ItemIndex(system.models[size_t(model)]);
        for (int32_t type : kDrawnTypes)
        {
            const QV7_DataBase_MeshObject* top = nullptr;
            for (const QV7_DataBase_MeshObject* object : system.objects)
                if (object->type == type && (!top || object->Level() > top->Level()))
                    top = object;
            ASSERT_NE(top, nullptr) << type;
            const bool weapon = type >= ITEM_FLAMER && type <= ITEM_TESLA_COIL;
            (weapon && ownedWeapons ? profiles->currentProfile->ownedItems : config.parts).Add()->item =
                system.ItemIndex(top);
        }
        BuggyConfiguration::MountParts(&config);
    }
};

// The share of a rectangle of the picture where the racers changed the view.
float Covered(const gfx::PresentedFrame& seen, const gfx::PresentedFrame& bare, int x0, int y0, int x1,
              int y1)
{
    int covered = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const size_t at = size_t(y) * size_t(seen.width) + size_t(x);
            covered += worldtest::Distance(seen.pixels[at], bare.pixels[at]) > 24;
        }
    return float(covered) / float((x1 - x0) * (y1 - y0));
}

TEST_F(DriversEyeGlTest, EveryDemoBuggyLeavesTheViewAheadClear)
{
    for (int model = 0; model < demo::kDemoModelCount; ++model)
    {
        SCOPED_TRACE(model);
        EquipPlayer(model);
        QV7_MapSystem* session = Load(1, RACE_MODE_TIME_TRIAL, 0);
        ASSERT_NE(session, nullptr);
        QV7_PlayerController* player = PlayerControllerOf(*session->physicsGroup->racers[0]);
        ASSERT_NE(player, nullptr);
        player->keyDown = &DriversEyeKeys;
        RaceLoop race(*session);
        // The buggy, dropped onto its grid slot, settles on its wheels while
        // the key is held.
        for (int frame = 0; frame < 30 && race.Frame() == RaceLoop::CONTINUE; ++frame)
            g_frameManager->m_LastFrameMs = 50.0f;
        ASSERT_EQ(player->cameraMode, CAMERA_MODE_CLOSE);
        gfx::PresentedFrame raceFrame;
        EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, raceFrame));
        gltest::MakeOpaque(raceFrame);
        gltest::SavePicture(raceFrame, "drivers_eye_model" + std::to_string(model));

        const gfx::PresentedFrame bare = racetest::SkyLandAndRacers(*session, false);
        const gfx::PresentedFrame seen = racetest::SkyLandAndRacers(*session, true);
        const int w = seen.width, h = seen.height;
        // Straight ahead, where the road runs to the horizon, nothing of the
        // buggy; over the upper two thirds, at most the roll cage's bars and
        // the tops of the hood and the weapon.
        EXPECT_LT(Covered(seen, bare, w * 9 / 20, h * 9 / 20, w * 11 / 20, h * 11 / 20), 0.02f);
        EXPECT_LT(Covered(seen, bare, 0, 0, w, h * 2 / 3), 0.33f);
        QV7_MapSystem::EndSession(session);
    }
}

// Each weapon, selected with its key, on each demo buggy: what the weapon
// adds to the picture in front of the driver, over the part of the view
// the unarmed buggy leaves open (the road between the hood and the roll
// cage's top bar, across the middle third).
TEST_F(DriversEyeGlTest, EveryWeaponLeavesTheRoadAheadOpen)
{
    for (int model = 0; model < demo::kDemoModelCount; ++model)
    {
        SCOPED_TRACE(model);
        EquipPlayer(model, true);
        QV7_MapSystem* session = Load(1, RACE_MODE_TIME_TRIAL, 0);
        ASSERT_NE(session, nullptr);
        QV7_Buggy& racer = *session->physicsGroup->racers[0];
        QV7_PlayerController* player = PlayerControllerOf(racer);
        ASSERT_NE(player, nullptr);
        player->keyDown = &DriversEyeKeys;
        RaceLoop race(*session);
        for (int frame = 0; frame < 30 && race.Frame() == RaceLoop::CONTINUE; ++frame)
            g_frameManager->m_LastFrameMs = 50.0f;
        for (int slot = 1; slot <= 5; ++slot)
        {
            SCOPED_TRACE(slot);
            g_weaponSlot = slot;
            ASSERT_EQ(race.Frame(), RaceLoop::CONTINUE);
            g_weaponSlot = 0;
            ASSERT_EQ(race.Frame(), RaceLoop::CONTINUE);
            ASSERT_EQ(racer.equipment.selected, slot);
            gfx::PresentedFrame raceFrame;
            EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, raceFrame));
            gltest::MakeOpaque(raceFrame);
            gltest::SavePicture(raceFrame, "drivers_eye_model" + std::to_string(model) + "_weapon" +
                                               std::to_string(slot));

            const gfx::PresentedFrame bare = racetest::SkyLandAndRacers(*session, false);
            const gfx::PresentedFrame armed = racetest::SkyLandAndRacers(*session, true);
            racer.equipment.selected = 0; // for the reference picture only
            const gfx::PresentedFrame unarmed = racetest::SkyLandAndRacers(*session, true);
            racer.equipment.selected = slot;
            const int w = armed.width, h = armed.height;
            int open = 0, hidden = 0;
            for (int y = 0; y < h; ++y)
                for (int x = w / 3; x < w * 2 / 3; ++x)
                {
                    const size_t at = size_t(y) * size_t(w) + size_t(x);
                    if (worldtest::Distance(unarmed.pixels[at], bare.pixels[at]) > 24)
                        continue;
                    ++open;
                    hidden += worldtest::Distance(armed.pixels[at], unarmed.pixels[at]) > 24;
                }
            ASSERT_GT(open, 0);
            // The barrels' tips may show over the hood's edge; no housing
            // stands in the road.
            EXPECT_LT(float(hidden) / float(open), 0.02f);
        }
        QV7_MapSystem::EndSession(session);
    }
}
} // namespace
