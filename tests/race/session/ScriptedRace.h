// A race played through the keyboard: the screen-loop harness (the null
// back-ends, a manual clock, the null input's scripted keyboard), the demo
// data with its menus, its item database and a new pilot, and a race loaded
// as the race lists load one. Each race frame takes one scripted frame, so
// the keys a test holds reach the race through the game's own input, as a
// player's would; screens the race opens (the pause screen, the escape menu)
// take the frames queued after it.
#pragma once

#include "engine/QV7_FrameManager.h"
#include "gui/QV7_MenuManager.h"
#include "platform/gfx/null/NullGfx.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Windows.h"
#include "tests/gui/ScreenLoopHarness.h"
#include "tools/demo/DemoData.h"
#include "world/QV7_MapsSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace racetest
{
// The glyphs the fonts drew since the last clear (two triangles a glyph).
inline int GlyphsDrawn()
{
    int glyphs = 0;
    for (const std::string& call : gfx::null::Calls())
    {
        unsigned type = 0, start = 0, triangles = 0;
        if (std::sscanf(call.c_str(), "DrawPrimitive(%u,%u,%u)", &type, &start, &triangles) == 3 &&
            type == D3DPT_TRIANGLELIST)
            glyphs += int(triangles / 2);
    }
    return glyphs;
}

class ScriptedRace : public ::testing::Test
{
  protected:
    static constexpr uint32_t kFrameMs = 50;

    void SetUp() override
    {
        harness = std::make_unique<screentest::ScreenLoopHarness>();
        ASSERT_TRUE(WriteDemoData(harness->DataDir()));
        items = std::make_unique<QV7_ItemDatabase>();
        maps = std::make_unique<QV7_MapsSort>();
        profiles = std::make_unique<QV7_Profiles>();
        profiles->currentProfile = profiles->AddProfile();
        menus = std::make_unique<QV7_MenuManager>();
        menus->m_ItemTextureIds = items->TextureIdArray();
        menus->m_ItemTextureIdCount = items->TextureIdCount();
    }
    void TearDown() override
    {
        loop.reset();
        QV7_MapSystem::EndSession(g_mapSystem);
        menus.reset();
        profiles.reset();
        maps.reset();
        items.reset();
        harness.reset();
    }

    // Loads island 1 for a race of the mode with the game's own drivers and
    // starts it: the HUD laid out, the warm-up frame drawn. The session's
    // fades and pages run at 100 ms a frame: the clock stands still between
    // scripted frames.
    QV7_MapSystem* Start(RaceMode mode, int raceIndex = 0)
    {
        RaceSessionOptions options;
        options.frameMs = [] { return 100.0f; };
        session = QV7_MapSystem::Load(0, 1, 2, nullptr, mode, raceIndex, options);
        if (!session)
            return nullptr;
        loop = std::make_unique<RaceLoop>(*session);
        return session;
    }
    QV7_Buggy& Player() { return *session->playerRacer; }

    // The key of the first binding of an action.
    static int KeyOf(KeyAction action) { return g_windowsData->m_Settings.Keys[action][0]; }

    static screentest::ScriptedFrame Holding(std::vector<int> keys)
    {
        screentest::ScriptedFrame frame;
        frame.keys = std::move(keys);
        frame.ms = kFrameMs;
        return frame;
    }

    // One race frame with the keys held; the frame's outcome.
    RaceLoop::Outcome Frame(const std::vector<int>& keys)
    {
        harness->Queue(Holding(keys));
        return loop->Frame();
    }
    // Race frames until one ends the race, the keys of each given by
    // keysAt(frame) and watch called after each; the frames run.
    int Play(int frames, const std::function<std::vector<int>(int)>& keysAt,
             const std::function<void(int)>& watch = {})
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            if (Frame(keysAt(frame)) != RaceLoop::CONTINUE)
                return frame + 1;
            if (watch)
                watch(frame);
        }
        return frames;
    }
    // The keys a player holds to drive at a point: the throttle, and the
    // steering key that brings the wheels toward an angle in step with how
    // far the point lies off where the buggy goes (its nose from a
    // standstill: on a slope the path runs off the nose). The wheels turn
    // slowly, so a key held until the path points at the point would swing
    // far past it.
    std::vector<int> SteerToward(const D3DXVECTOR3& target)
    {
        const D3DXVECTOR3 moved = Player().position - Player().previousPosition;
        const bool moving = moved.x * moved.x + moved.z * moved.z > 100.0f;
        const D3DXVECTOR3 path = moving ? moved : PlayerControllerOf(Player())->forwardAxis;
        const D3DXVECTOR3 way = target - Player().position;
        const float across = path.z * way.x - path.x * way.z; // below 0: the point lies to the left
        const float along = path.x * way.x + path.z * way.z;
        const float wanted = std::clamp(-std::atan2(across, along), -0.3f, 0.3f); // left positive
        const float wheels = PlayerControllerOf(Player())->steerAngle;
        std::vector<int> keys = {KeyOf(KEY_Accelerate)};
        if (wheels < wanted - 0.03f)
            keys.push_back(KeyOf(KEY_SteerLeft));
        else if (wheels > wanted + 0.03f)
            keys.push_back(KeyOf(KEY_SteerRight));
        return keys;
    }
    // The countdown, the player holding nothing, until the player's line is released.
    bool WaitForTheStart(int mostFrames = 200)
    {
        for (int frame = 0; frame < mostFrames && !session->Released(0); ++frame)
            if (Frame({}) != RaceLoop::CONTINUE)
                return false;
        return session->Released(0);
    }

    std::unique_ptr<screentest::ScreenLoopHarness> harness;
    std::unique_ptr<QV7_ItemDatabase> items;
    std::unique_ptr<QV7_MapsSort> maps;
    std::unique_ptr<QV7_Profiles> profiles;
    std::unique_ptr<QV7_MenuManager> menus;
    QV7_MapSystem* session = nullptr;
    std::unique_ptr<RaceLoop> loop;
};
} // namespace racetest
