// The race pages on the demo's own data and the null back-ends, with one new
// pilot: the demo's pictures, fonts, menus, items, maps and sounds in place
// of the harness's. Races chosen on the pages are loaded, counted down and
// raced as the game runs them; the scripted player's buggy can be carried
// from checkpoint to checkpoint, so the race's own checkpoint passing counts
// its laps, far ahead of every computer driver.
#pragma once

#include "media/QV7_SoundSystem.h"
#include "menus/QV7_MainMenu.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/physics/QV7_Buggy.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/track/CheckpointRecord.h"
#include "tests/menus/DemoMenuScreens.h"
#include "tools/demo/DemoData.h"
#include "world/QV7_MapsSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class DemoCareerScreens : public DemoMenuScreens
{
  protected:
    // A checkpoint every four frames of 50 ms: laps of a few seconds, which no
    // computer driver comes near.
    static constexpr int kFramesPerCheckpoint = 4;

    void SetUp() override
    {
        DemoMenuScreens::SetUp();
        ASSERT_TRUE(WriteDemoData(h.DataDir()));
        menus.reset();
        items = std::make_unique<QV7_ItemDatabase>();
        maps = std::make_unique<QV7_MapsSort>();
        profiles = std::make_unique<QV7_Profiles>();
        menus = std::make_unique<QV7_MenuManager>();
        menus->m_ItemTextureIds = items->TextureIdArray();
        menus->m_ItemTextureIdCount = items->TextureIdCount();
        profiles->CreateProfile("Ada", 1);
        profiles->currentProfile = profiles->profiles[0];
        sound = std::make_unique<QV7_SoundSystem>();
        ASSERT_TRUE(sound->InitDevice(nullptr));
        sound->LoadMenuSounds();
        g_demoFinished = false;
    }
    void TearDown() override
    {
        DemoMenuScreens::TearDown();
        sound.reset();
        g_demoFinished = false;
        menus.reset();
        profiles.reset();
        maps.reset();
        items.reset();
    }

    // Once the grid is released, the player's buggy is put on the next
    // checkpoint's gate every few frames.
    void CarryToTheNextGate(QV7_MapSystem& race)
    {
        if (!race.playerRacer || race.releaseFlags[0] != 0 || ++carriedFrames % kFramesPerCheckpoint != 0)
            return;
        QV7_Buggy& player = *race.playerRacer;
        const CheckpointRecord* at = player.currentCheckpoint;
        if (!at || !at->next || at->next->markers.empty())
            return;
        const CheckpointMarker& gate = at->next->markers[0];
        player.PlaceAt(gate.x, gate.y, gate.z, gate.yaw);
    }
    // Whether page shows at some time after after first showed.
    bool ShownAfter(const std::string& page, const std::string& after) const
    {
        const auto from = std::find(pages.begin(), pages.end(), after);
        return from != pages.end() && std::find(from, pages.end(), page) != pages.end();
    }
    void RaceFrames(int count)
    {
        screentest::ScriptedFrame frame;
        frame.x = 790;
        frame.y = 590;
        frame.ms = 50;
        h.Queue(std::vector<screentest::ScriptedFrame>(size_t(count), frame));
    }

    std::unique_ptr<QV7_ItemDatabase> items;
    std::unique_ptr<QV7_MapsSort> maps;
    std::unique_ptr<QV7_Profiles> profiles;
    std::unique_ptr<QV7_SoundSystem> sound;
    int carriedFrames = 0;
};
