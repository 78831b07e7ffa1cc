// Keys of the race that must act once a press, played through the keyboard
// over a race on demo island 1: a camera key held down puts the chase
// camera at rest on its press only, and lets it lag behind the turning buggy
// while it is held; Escape on the pause screen goes on to the escape menu,
// which only a new press closes.
#include "gui/MenuPage.h"
#include "platform/gfx/null/NullGfx.h"
#include "tests/race/session/ScriptedRace.h"

#include <cstdio>

#include <string>
#include <vector>

namespace
{
constexpr int kEscape = 1;
constexpr int kSpace = 57;

class RaceKeysTest : public racetest::ScriptedRace
{
  protected:
    QV7_PlayerController& Driver() { return *PlayerControllerOf(Player()); }
    // Whether the older part of the chase camera's history, which a frame
    // does not reach, holds one offset: the camera at rest.
    bool OldestOffsetsAtRest()
    {
        constexpr int kOlder = 40;
        const D3DXVECTOR3* history = Driver().cameraOffsetHistory;
        for (int i = 1; i < kOlder; ++i)
        {
            const D3DXVECTOR3 apart = history[i] - history[0];
            if (D3DXVec3Length(&apart) > 1e-3f)
                return false;
        }
        return true;
    }
    std::vector<int> TurningWith(std::vector<int> keys)
    {
        keys.push_back(KeyOf(KEY_Accelerate));
        keys.push_back(KeyOf(KEY_SteerLeft));
        return keys;
    }
};

TEST_F(RaceKeysTest, ACameraKeyPutsTheChaseCameraAtRestOncePerPress)
{
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    ASSERT_TRUE(WaitForTheStart());
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_EQ(Frame(TurningWith({})), RaceLoop::CONTINUE);
    ASSERT_FALSE(OldestOffsetsAtRest()) << "the camera lags behind a turning buggy";

    const int farView = KeyOf(KEY_CameraMode2);
    ASSERT_EQ(Frame(TurningWith({farView})), RaceLoop::CONTINUE);
    EXPECT_EQ(Driver().cameraMode, CAMERA_MODE_FAR);
    EXPECT_TRUE(OldestOffsetsAtRest()) << "the press puts the camera at rest";
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_EQ(Frame(TurningWith({farView})), RaceLoop::CONTINUE);
    EXPECT_EQ(Driver().cameraMode, CAMERA_MODE_FAR);
    EXPECT_FALSE(OldestOffsetsAtRest()) << "held, the key lets the camera lag again";

    // Let go and pressed again: at rest once more.
    ASSERT_EQ(Frame(TurningWith({})), RaceLoop::CONTINUE);
    ASSERT_EQ(Frame(TurningWith({farView})), RaceLoop::CONTINUE);
    EXPECT_TRUE(OldestOffsetsAtRest());
}

// P opens the pause screen; Escape ends it and, still held, opens the escape
// menu in the same frame. The held Escape does not close the menu; a second
// press after a release does, and the race goes on.
TEST_F(RaceKeysTest, EscapeOnThePauseScreenOpensTheEscapeMenu)
{
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    ASSERT_TRUE(WaitForTheStart());
    std::vector<std::string> pages;
    harness->SetFrameObserver(
        [&]
        {
            const MenuPage* page = g_menuManager->CurrentPage();
            pages.emplace_back(page ? page->m_Id : "");
        });
    harness->Queue(Holding({KeyOf(KEY_Pause)}));
    harness->Queue(Holding({}));
    harness->Queue(Holding({kEscape})); // ends the pause screen
    harness->Queue(Holding({kEscape})); // held: the escape menu stays
    harness->Queue(Holding({kEscape}));
    harness->Queue(Holding({}));
    harness->Queue(Holding({kEscape})); // pressed again: closes it
    harness->Queue(Holding({}));        // the race again
    // A menu left open would take the close queued last and leave the race.
    harness->CloseAfterScript();
    ASSERT_EQ(loop->Frame(), RaceLoop::CONTINUE);
    ASSERT_EQ(loop->Frame(), RaceLoop::CONTINUE);
    harness->SetFrameObserver({});
    ASSERT_EQ(pages.size(), size_t(8)) << "every frame queued reached the pause screen, the menu or the race";
    for (size_t frame = 3; frame < 6; ++frame)
        EXPECT_EQ(pages[frame], "ID_ESC_MENU") << frame;
}

// The pause screen shows its text over the frozen race, also after a visit to
// the escape menu, whose page stays current when it closes: P, two frames,
// Space to end the pause; Escape, a frame, Escape again; P, two frames, Space.
TEST_F(RaceKeysTest, ThePauseScreenShowsItsTextAfterTheEscapeMenu)
{
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    ASSERT_TRUE(WaitForTheStart());
    gfx::null::Settings().keepUserDraws = true;
    // Each entry: the glyphs drawn in the frame before, counted at the
    // next frame's keyboard read.
    std::vector<int> glyphs;
    harness->SetFrameObserver(
        [&]
        {
            glyphs.push_back(racetest::GlyphsDrawn());
            gfx::null::ClearCalls();
        });
    const int pause = KeyOf(KEY_Pause);
    for (const std::vector<int>& keys : std::vector<std::vector<int>>{
             {pause}, {}, {}, {kSpace}, {kEscape}, {}, {kEscape}, {}, {pause}, {}, {}, {kSpace}})
        harness->Queue(Holding(keys));
    harness->CloseAfterScript();
    for (int frame = 0; frame < 4; ++frame)
        ASSERT_EQ(loop->Frame(), RaceLoop::CONTINUE) << frame;
    harness->SetFrameObserver({});
    ASSERT_EQ(glyphs.size(), size_t(12));
    // The second frame of each pause screen.
    EXPECT_GE(glyphs[3], int(std::string("Paused").size()));
    EXPECT_EQ(glyphs[11], glyphs[3]) << "the pause screen after the escape menu";
}
} // namespace
