// The race's head-up display as the null device draws it, over a race on
// demo island 1 with the demo's own HUD page: each bar's picture cut to its
// share of the frame (and kept inside it), the notices shown one at a time
// in their order, the money text, and, in a race the player drives through
// the keyboard, the ammunition bar after a real pick-up and the arrow that
// turns to the checkpoint after the next once the player is close to it;
// what a lesson leaves out of the HUD, and the racers' dots on the minimap.
#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "gui/QV7_Menu_Caption.h"
#include "platform/gfx/null/NullGfx.h"
#include "platform/input/null/NullInput.h"
#include "platform/win/Clock.h"
#include "race/profiles/ProfileRecord.h"
#include "race/session/RaceHud.h"
#include "race/track/CheckpointRecord.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "tests/race/session/ParkedComputers.h"
#include "tests/race/session/ScriptedRace.h"
#include "world/QV7_ZephyrionItems.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// A picture drawn in 2D: its rectangle and the first texture row it shows.
struct Quad
{
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    float v0 = 0.0f;
};

// The quads drawn since the last clear whose left and right edges are the
// control's: the bar as the screen got it.
std::vector<Quad> QuadsOf(const QV7_Menu_hWnd& control)
{
    constexpr size_t kStride = 28; // x, y, z, rhw, colour, u, v
    std::vector<Quad> quads;
    for (const gfx::null::UserDraw& draw : gfx::null::UserDraws())
    {
        if (draw.stride != kStride || draw.vertices.size() != 4 * kStride)
            continue;
        float first[7], last[7];
        std::memcpy(first, draw.vertices.data(), sizeof first);
        std::memcpy(last, draw.vertices.data() + 3 * kStride, sizeof last);
        if (first[0] != float(control.m_Left) || std::fabs(last[0] - float(control.m_Right)) > 1.0f)
            continue;
        quads.push_back({first[0], first[1], last[0], last[1], first[6]});
    }
    return quads;
}

int GlyphsOf(const QV7_Menu_hWnd* control)
{
    const auto* caption = dynamic_cast<const QV7_Menu_Caption*>(control);
    int glyphs = 0;
    for (const char* c = caption ? caption->m_Text : ""; *c; ++c)
        glyphs += *c != ' ';
    return glyphs;
}

const char* TextOf(const QV7_Menu_hWnd* control)
{
    const auto* caption = dynamic_cast<const QV7_Menu_Caption*>(control);
    return caption ? caption->m_Text : "";
}

class RaceHudTest : public racetest::ScriptedRace
{
  protected:
    void SetUp() override
    {
        ScriptedRace::SetUp();
        gfx::null::Settings().keepUserDraws = true;
    }
    // The HUD of the race drawn once more, from what the racers hold now.
    void DrawHud()
    {
        gfx::null::ClearCalls();
        g_device->BeginScene();
        hud.Draw(*session);
        g_device->EndScene();
    }
    // The one picture drawn for a bar control.
    Quad BarDrawn(const QV7_Menu_hWnd* bar)
    {
        const std::vector<Quad> quads = QuadsOf(*bar);
        EXPECT_EQ(quads.size(), 1u);
        return quads.empty() ? Quad() : quads.front();
    }
    QV7_PlayerController& Driver() { return *PlayerControllerOf(Player()); }

    RaceHud hud;
};

TEST_F(RaceHudTest, EachBarShowsItsShareOfTheFrameAndNeverLeavesIt)
{
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    hud.Layout(800, 600);
    ASSERT_TRUE(hud.shield && hud.power && hud.turbo);
    struct Case
    {
        float QV7_PlayerController::*current;
        float QV7_PlayerController::*max;
        QV7_Menu_hWnd* RaceHud::*bar;
        float value, maximum;
        float share; // of the frame's height, from the bottom
    };
    using C = QV7_PlayerController;
    const Case cases[] = {
        {&C::health, &C::healthMax, &RaceHud::shield, 50.0f, 100.0f, 0.5f},
        {&C::health, &C::healthMax, &RaceHud::shield, 150.0f, 100.0f, 1.0f}, // above its maximum: full
        {&C::energy, &C::energyMax, &RaceHud::power, 25.0f, 100.0f, 0.25f},
        {&C::energy, &C::energyMax, &RaceHud::power, -5.0f, 100.0f, 0.0f},
        {&C::energy, &C::energyMax, &RaceHud::power, 30.0f, 0.0f, 0.0f}, // no cells: empty
        {&C::turbo, &C::turboMax, &RaceHud::turbo, 3000.0f, 4000.0f, 0.75f},
        {&C::turbo, &C::turboMax, &RaceHud::turbo, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const float savedCurrent = Driver().*c.current, savedMax = Driver().*c.max;
        Driver().*c.current = c.value;
        Driver().*c.max = c.maximum;
        const QV7_Menu_hWnd& bar = *(hud.*c.bar);
        SCOPED_TRACE(testing::Message() << bar.m_Left << ": " << c.value << " of " << c.maximum);
        DrawHud();
        const Quad drawn = BarDrawn(&bar);
        const float height = float(bar.m_Bottom - bar.m_Top);
        EXPECT_EQ(drawn.top, float(bar.m_Top + int((1.0f - c.share) * height)));
        EXPECT_EQ(drawn.bottom, float(bar.m_Bottom));
        EXPECT_FLOAT_EQ(drawn.v0, 1.0f - c.share);
        Driver().*c.current = savedCurrent;
        Driver().*c.max = savedMax;
    }
    // The frame is put back after each bar.
    EXPECT_EQ(hud.shield->m_Top, hud.shield->m_DesignTop);
}

TEST_F(RaceHudTest, APilotWithoutAWeaponSeesAnEmptyAmmunitionBar)
{
    profiles->currentProfile->ownedItems.Clear();
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    hud.Layout(800, 600);
    ASSERT_NE(hud.ammo, nullptr);
    DrawHud();
    const Quad drawn = BarDrawn(hud.ammo);
    EXPECT_EQ(drawn.top, float(hud.ammo->m_Bottom));
    EXPECT_FLOAT_EQ(drawn.v0, 1.0f);
}

// One notice at a time: of the six raised, the first in the HUD's order,
// then, as each is cleared, the next.
TEST_F(RaceHudTest, OnlyTheFirstRaisedNoticeShowsInTheirOrder)
{
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    hud.Layout(800, 600);
    QV7_PlayerController& driver = Driver();
    int* const flags[6] = {&driver.destroyedNotice, &driver.respawnRequested, &driver.wrongCheckpointNotice,
                           &driver.drownedNotice,   &driver.lowPowerNotice,   &driver.noAmmoNotice};
    DrawHud();
    const int withoutNotice = racetest::GlyphsDrawn();
    for (int* flag : flags)
        *flag = 1;
    for (int first = 0; first < 6; ++first)
    {
        SCOPED_TRACE(first);
        ASSERT_NE(hud.notices[first], nullptr);
        DrawHud();
        EXPECT_EQ(racetest::GlyphsDrawn() - withoutNotice, GlyphsOf(hud.notices[first]))
            << TextOf(hud.notices[first]);
        *flags[first] = 0;
    }
    DrawHud();
    EXPECT_EQ(racetest::GlyphsDrawn(), withoutNotice);
}

TEST_F(RaceHudTest, TheMoneyIsThePilotsSavingsAndTheRacesTakings)
{
    profiles->currentProfile->money = 1234;
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    hud.Layout(800, 600);
    ASSERT_NE(hud.currency, nullptr);
    DrawHud();
    EXPECT_STREQ(TextOf(hud.currency), "Money 1234 zrs");
    profiles->words[0] = 110; // what the player's place has collected in this race
    profiles->words[1] = 1000;
    DrawHud();
    EXPECT_STREQ(TextOf(hud.currency), "Money 1344 zrs");
}

// The pilot's flamer holds the 1000 rounds a new pilot starts with. Driven
// through a coin and a box of flamer rounds (20 more) on the first stretch
// of island 1, the money shows the takings and the ammunition bar stays full
// inside its frame; then the player holds fire, and the bar falls from the
// new count, not from the count at the start.
TEST_F(RaceHudTest, AfterAPickUpTheAmmunitionBarIsFullInItsFrameAndFallsFromTheNewCount)
{
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    const QV7_Menu_hWnd* ammoBar = g_menuManager->FindControl("IDAMMO", kMenuAnyType);
    const QV7_Menu_hWnd* money = g_menuManager->FindControl("IDZEPHYRIONS", kMenuAnyType);
    ASSERT_TRUE(ammoBar && money);
    ASSERT_NE(Player().equipment.currentWeapon, nullptr);
    ASSERT_EQ(Player().equipment.currentWeapon->type, ITEM_FLAMER);
    const int32_t atStart = Player().ammo[0];
    ASSERT_EQ(atStart, Player().ammoStart[0]);
    ASSERT_TRUE(WaitForTheStart());

    const TrackItem& coin = *session->items->m_Items[3];
    const TrackItem& rounds = *session->items->m_Items[15];
    // The box is the player's to take, not the first computer buggy's: the
    // pack is held far off while the player drives to it.
    const auto parkThePack = [&] { ASSERT_TRUE(racetest::ParkComputersFarFrom(*session, rounds.position)); };
    ASSERT_EQ(coin.type, 1);   // 10 zrs
    ASSERT_EQ(rounds.type, 4); // flamer rounds
    int drawnFull = 0, driven = 0;
    for (; driven < 300 && !rounds.taken; ++driven)
    {
        parkThePack();
        gfx::null::ClearCalls();
        ASSERT_EQ(Frame(SteerToward(coin.taken ? rounds.position : coin.position)), RaceLoop::CONTINUE);
        const std::vector<Quad> bar = QuadsOf(*ammoBar);
        ASSERT_EQ(bar.size(), 1u) << driven;
        drawnFull += bar[0].top == float(ammoBar->m_Top);
    }
    ASSERT_TRUE(coin.taken);
    ASSERT_TRUE(rounds.taken);
    EXPECT_EQ(drawnFull, driven);
    // The new pilot's 5 and what the drive collected, the coin among it.
    EXPECT_GE(profiles->words[0], 10);
    EXPECT_EQ(std::string(TextOf(money)), "Money " + std::to_string(5 + profiles->words[0]) + " zrs");
    // The frame after the pick-up: more rounds than at the start, the bar full and inside its frame.
    gfx::null::ClearCalls();
    ASSERT_EQ(Frame({}), RaceLoop::CONTINUE);
    const int32_t collected = Player().ammo[0];
    EXPECT_EQ(collected, atStart + 20);
    std::vector<Quad> bar = QuadsOf(*ammoBar);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].top, float(ammoBar->m_Top));
    EXPECT_EQ(bar[0].v0, 0.0f);

    // Fire until a tenth of a frame's worth of rounds is gone.
    const int shoot = KeyOf(KEY_Shoot);
    for (int frame = 0; frame < 400 && Player().ammo[0] > collected - 12; ++frame)
        ASSERT_EQ(Frame({shoot}), RaceLoop::CONTINUE);
    gfx::null::ClearCalls();
    ASSERT_EQ(Frame({}), RaceLoop::CONTINUE);
    const int32_t left = Player().ammo[0];
    ASSERT_LT(left, collected - 10);
    bar = QuadsOf(*ammoBar);
    ASSERT_EQ(bar.size(), 1u);
    const float height = float(ammoBar->m_Bottom - ammoBar->m_Top);
    const float spent = float(collected - left) / float(collected);
    EXPECT_EQ(bar[0].top, float(ammoBar->m_Top + int(spent * height)));
    EXPECT_FLOAT_EQ(bar[0].v0, spent);
}

// A pilot whose flamer rounds were all spent in an earlier race: the bar is
// empty at the start, and the box of flamer rounds on the first stretch of
// island 1, driven through, fills it.
TEST_F(RaceHudTest, AWeaponThatStartedWithoutRoundsShowsTheRoundsItPicksUp)
{
    profiles->currentProfile->ammunition[0] = 0;
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    const QV7_Menu_hWnd* ammoBar = g_menuManager->FindControl("IDAMMO", kMenuAnyType);
    ASSERT_NE(ammoBar, nullptr);
    ASSERT_NE(Player().equipment.currentWeapon, nullptr);
    ASSERT_EQ(Player().equipment.currentWeapon->type, ITEM_FLAMER);
    ASSERT_EQ(Player().ammoStart[0], 0);
    ASSERT_TRUE(WaitForTheStart());
    gfx::null::ClearCalls();
    ASSERT_EQ(Frame({}), RaceLoop::CONTINUE);
    std::vector<Quad> bar = QuadsOf(*ammoBar);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].top, float(ammoBar->m_Bottom)) << "no rounds: empty";

    const TrackItem& coin = *session->items->m_Items[3];
    const TrackItem& rounds = *session->items->m_Items[15];
    // The box is the player's to take, not the first computer buggy's: the
    // pack is held far off while the player drives to it.
    const auto parkThePack = [&] { ASSERT_TRUE(racetest::ParkComputersFarFrom(*session, rounds.position)); };
    ASSERT_EQ(rounds.type, 4); // flamer rounds
    for (int driven = 0; driven < 300 && !rounds.taken; ++driven)
    {
        parkThePack();
        ASSERT_EQ(Frame(SteerToward(coin.taken ? rounds.position : coin.position)), RaceLoop::CONTINUE);
    }
    ASSERT_TRUE(rounds.taken);
    gfx::null::ClearCalls();
    ASSERT_EQ(Frame({}), RaceLoop::CONTINUE);
    EXPECT_EQ(Player().ammo[0], 20);
    bar = QuadsOf(*ammoBar);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].top, float(ammoBar->m_Top)) << "the rounds picked up fill the bar";
    EXPECT_EQ(bar[0].v0, 0.0f);
}

// The arrow's forward axis as it should lie for a target: in the arrow's own
// view (the camera's, the target lifted to the arrow's height), from its eye
// toward the target.
D3DXVECTOR3 ArrowAxisToward(const CheckpointRecord& checkpoint)
{
    const D3DXVECTOR3 marker(checkpoint.markers[0].x, checkpoint.markers[0].y, checkpoint.markers[0].z);
    D3DXVECTOR3 inView;
    D3DXVec3TransformCoord(&inView, &marker, &g_camera->m_View);
    D3DXVECTOR3 axis(inView.x, 0.0f, inView.z - 1500.0f);
    D3DXVec3Normalize(&axis, &axis);
    return axis;
}

bool Along(const D3DXMATRIX& arrow, const D3DXVECTOR3& axis)
{
    return std::fabs(arrow._31 - axis.x) < 1e-3f && std::fabs(arrow._32 - axis.y) < 1e-3f &&
           std::fabs(arrow._33 - axis.z) < 1e-3f;
}

// Driving from the grid toward the second checkpoint: far from it the arrow
// points at it; once the buggy is closer than 1200 it points at the one after.
TEST_F(RaceHudTest, TheArrowTurnsToTheCheckpointAfterTheNextOnceThePlayerIsClose)
{
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    ASSERT_TRUE(g_mapsSort && g_mapsSort->HasPointerMesh());
    ASSERT_TRUE(WaitForTheStart());
    const CheckpointRecord* start = Player().currentCheckpoint;
    ASSERT_TRUE(start && start->next && start->next->next);
    const CheckpointRecord& next = *start->next;
    const CheckpointRecord& after = *next.next;
    const D3DXVECTOR3 goal(next.markers[0].x, next.markers[0].y, next.markers[0].z);
    int far = 0, close = 0;
    for (int frame = 0; frame < 300 && Player().currentCheckpoint == start; ++frame)
    {
        ASSERT_EQ(Frame(SteerToward(goal)), RaceLoop::CONTINUE);
        if (Player().currentCheckpoint != start)
            break;
        const float distance = Player().distanceToNext;
        if (std::fabs(distance - 1200.0f) < 150.0f)
            continue; // the step after the HUD may carry the buggy across
        const D3DXVECTOR3 toNext = ArrowAxisToward(next), toAfter = ArrowAxisToward(after);
        const D3DXVECTOR3 apart = toNext - toAfter;
        if (D3DXVec3Length(&apart) < 0.01f)
            continue; // the two checkpoints line up: no arrow tells them apart
        ASSERT_FALSE(Along(g_mapsSort->m_PointerMesh.m_World, distance < 1200.0f ? toNext : toAfter));
        const bool pointsRight =
            Along(g_mapsSort->m_PointerMesh.m_World, distance < 1200.0f ? toAfter : toNext);
        EXPECT_TRUE(pointsRight) << "frame " << frame << " at " << distance;
        (distance < 1200.0f ? close : far) += pointsRight;
    }
    EXPECT_GT(far, 20);
    // The checkpoint counts as passed up to 750 units from its marker, so at
    // 60 km/h the stretch from 1050 to the pass lasts three or four frames
    // of 50 ms.
    EXPECT_GT(close, 1);
}
// Every keyboard read of the game, race and panel frames alike, takes one
// frame of this stream: 50 ms and no keys, except that a lesson's
// instruction panel is closed with T as a player closes it (released, then
// pressed).
win::ManualClock* g_streamClock = nullptr;
void NoKeysButThePanelClosed(input::null::NullInputState& state)
{
    static int panelFrames = 0;
    std::fill(std::begin(state.keys), std::end(state.keys), uint8_t(0));
    state.QueueFrame(&NoKeysButThePanelClosed);
    g_streamClock->Advance(50);
    const QV7_Tutorial* lesson = g_mapSystem ? g_mapSystem->tutorial.get() : nullptr;
    if (lesson && lesson->panelRequest && ++panelFrames % 2 == 0)
        state.PressKey(QV7_Tutorial::kPanelKey);
}

// The texts and the money's picture a race shows, and what a lesson leaves
// out: no money and no lap times in any lesson, the lap count only in the
// lesson against three computer racers. Counted as the glyphs the fonts drew
// once the countdown is over.
TEST_F(RaceHudTest, ALessonLeavesTheMoneyAndTheLapTimesOut)
{
    struct Case
    {
        RaceMode mode;
        int raceIndex;
        bool money, lap;
    };
    const Case cases[] = {
        {RACE_MODE_CHAMPIONSHIP, 0, true, true},
        {RACE_MODE_TUTORIAL, 0, false, false},
        {RACE_MODE_TUTORIAL, QV7_MapSystem::kFourRacerTutorial, false, true},
    };
    g_streamClock = &harness->Clock();
    input::null::State().QueueFrame(&NoKeysButThePanelClosed);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " race " << c.raceIndex);
        ASSERT_NE(Start(c.mode, c.raceIndex), nullptr);
        for (int frame = 0; frame < 200 && (!session->Released(0) || session->countdownDisplay); ++frame)
            ASSERT_EQ(loop->Frame(), RaceLoop::CONTINUE);
        ASSERT_TRUE(session->Released(0));
        ASSERT_EQ(session->countdownDisplay, 0);
        hud.Layout(800, 600);
        ASSERT_TRUE(hud.speed && hud.position && hud.lap && hud.currency && hud.lapTime && hud.bestTime &&
                    hud.currencyPicture);
        DrawHud();
        int expected = GlyphsOf(hud.speed);
        if (session->physicsGroup->racers.count > 1)
            expected += GlyphsOf(hud.position);
        if (c.lap)
            expected += GlyphsOf(hud.lap);
        if (c.money)
            expected += GlyphsOf(hud.currency) + GlyphsOf(hud.lapTime) +
                        (Player().bestLap > 0.0f ? GlyphsOf(hud.bestTime) : 0);
        EXPECT_EQ(racetest::GlyphsDrawn(), expected);
        EXPECT_EQ(QuadsOf(*hud.currencyPicture).size(), c.money ? 1u : 0u);
        loop.reset();
        QV7_MapSystem::EndSession(g_mapSystem);
    }
    input::null::State().frames.clear();
}

// Every racer is a 16-pixel dot on the minimap where it stands (the island's
// 65536 units across the map's 200 pixels, east to the left), the player's
// blue and the others red; the dots follow the racers as they drive.
TEST_F(RaceHudTest, EveryRacerIsADotOnTheMinimapWhereItStands)
{
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    ASSERT_TRUE(WaitForTheStart());
    hud.Layout(800, 600);
    ASSERT_NE(hud.minimap, nullptr);
    const QV7_Collection<QV7_Buggy>& racers = session->physicsGroup->racers;
    ASSERT_EQ(racers.count, 6);
    for (int check = 0; check < 2; ++check)
    {
        Play(100, [this](int) { return std::vector<int>{KeyOf(KEY_Accelerate)}; });
        DrawHud();
        for (int i = 0; i < racers.count; ++i)
        {
            SCOPED_TRACE(i);
            const D3DXVECTOR3& at = racers.items[i]->position;
            const float x = 223.0f - at.x / 65536.0f * 200.0f + float(hud.minimap->m_Left);
            const float y = at.z / 65536.0f * 200.0f + 28.0f + float(hud.minimap->m_Top);
            int dots = 0;
            for (const gfx::null::UserDraw& draw : gfx::null::UserDraws())
            {
                if (draw.stride != 28 || draw.vertices.size() != 4 * 28)
                    continue;
                float corner[4];
                D3DCOLOR colour = 0;
                std::memcpy(corner, draw.vertices.data(), sizeof corner);
                std::memcpy(&colour, draw.vertices.data() + 16, sizeof colour);
                if (std::fabs(corner[0] - (x - 8.0f)) < 0.01f && std::fabs(corner[1] - (y - 8.0f)) < 0.01f)
                    dots += (colour & 0xFFFFFF) == (i == 0 ? 0x0000FFu : 0xFF0000u);
            }
            EXPECT_EQ(dots, 1);
        }
    }
}
} // namespace
