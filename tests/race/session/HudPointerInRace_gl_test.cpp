// Demo island 1 loaded as the game loads it, on the gl back-end: the HUD's
// arrow drawn by the race's own pointer code over the island and the grid,
// with the camera turned so that the next checkpoint lies ahead, to the
// left, to the right and behind. Each time the whole arrow must be in the
// upper half of the picture, lit in its own warm colours, and its tip must
// lie the way the checkpoint does. The arrow floats above the eye, so its
// far end shows lower: pointing ahead, the tip is its lowest point, and
// pointing back at the eye, its highest. With QV7_SAVE_PICTURES set to a
// folder the pictures are kept there.
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceHud.h"
#include "shell/QV7_Globals.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "tests/world/WorldTestSupport.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_SkyDome.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Which way the arrow's tip lies on the screen.
enum class Tip
{
    Left,
    Right,
    Up,
    Down
};

struct Case
{
    const char* name;
    float turn; // the camera's heading from the checkpoint's direction, radians to the right
    Tip tip;
};

// Pixels the arrow changed, as a mask over the frame.
struct ArrowPixels
{
    int width = 0, height = 0;
    std::vector<bool> on;
    int count = 0;
    int left = 0, right = -1, top = 0, bottom = -1;
    long sum[3] = {};

    bool At(int x, int y) const { return on[size_t(y) * size_t(width) + size_t(x)]; }
    // Arrow pixels on the three outermost lines across one end of its box:
    // columns when it lies across the picture, rows when it lies up and
    // down; the first end is the left or the upper one.
    int AtEnd(bool columns, bool firstEnd) const
    {
        const int from = columns ? left : top, to = columns ? right : bottom;
        int n = 0;
        for (int k = 0; k < 3; ++k)
        {
            const int line = firstEnd ? from + k : to - k;
            for (int i = columns ? top : left; i <= (columns ? bottom : right); ++i)
                n += columns ? At(line, i) : At(i, line);
        }
        return n;
    }
};

ArrowPixels Difference(const gfx::PresentedFrame& bare, const gfx::PresentedFrame& shown)
{
    ArrowPixels arrow;
    arrow.width = shown.width;
    arrow.height = shown.height;
    arrow.on.assign(shown.pixels.size(), false);
    arrow.left = shown.width;
    arrow.top = shown.height;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
        {
            const size_t at = size_t(y) * size_t(shown.width) + size_t(x);
            if (worldtest::Distance(bare.pixels[at], shown.pixels[at]) <= 40)
                continue;
            arrow.on[at] = true;
            ++arrow.count;
            arrow.left = std::min(arrow.left, x);
            arrow.right = std::max(arrow.right, x);
            arrow.top = std::min(arrow.top, y);
            arrow.bottom = std::max(arrow.bottom, y);
            for (int c = 0; c < 3; ++c)
                arrow.sum[c] += long((shown.pixels[at] >> (16 - 8 * c)) & 0xFF);
        }
    return arrow;
}

class HudPointerInRaceGlTest : public racetest::DemoRaceFixture
{
  protected:
    HudPointerInRaceGlTest()
    {
        width = 640;
        height = 480;
        detail = 1;
        withMapsDatabase = true;
    }
    // The chase camera's place behind the player, looking along `heading`.
    static void CameraAlong(const QV7_Buggy& player, const D3DXVECTOR3& heading)
    {
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        worldtest::PlaceCamera(player.position - heading * 700.0f + up * 300.0f,
                               player.position + heading * 400.0f + up * 100.0f);
    }
    static gfx::PresentedFrame Picture(QV7_MapSystem& session, bool pointer)
    {
        g_device->BeginScene();
        g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        session.skyDome->Render(0);
        g_landscape->Render(0);
        session.physicsGroup->DoRender(0, 0);
        if (pointer)
            RaceHud::DrawPointer(session);
        return gltest::PresentOpaqueScene(g_device);
    }
};

TEST_F(HudPointerInRaceGlTest, TheArrowStandsWholeInThePictureWithItsTipTowardTheCheckpoint)
{
    QV7_MapSystem* session = Load(1, RACE_MODE_CHAMPIONSHIP, 0);
    ASSERT_NE(session, nullptr);
    const QV7_Buggy& player = *session->playerRacer;
    D3DXVECTOR3 target;
    ASSERT_TRUE(RaceHud::PointerTarget(player, &target));
    D3DXVECTOR3 toTarget(target.x - player.position.x, 0.0f, target.z - player.position.z);
    D3DXVec3Normalize(&toTarget, &toTarget);
    const float pi = 3.14159265f;
    const Case cases[] = {{"ahead", 0.0f, Tip::Down},
                          {"left", pi / 2.0f, Tip::Left},
                          {"right", -pi / 2.0f, Tip::Right},
                          {"behind", pi, Tip::Up}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Turning the camera to the right leaves the checkpoint on its left.
        const float s = std::sin(c.turn), k = std::cos(c.turn);
        const D3DXVECTOR3 heading(toTarget.x * k + toTarget.z * s, 0.0f, toTarget.z * k - toTarget.x * s);
        CameraAlong(player, heading);
        const gfx::PresentedFrame bare = Picture(*session, false);
        const gfx::PresentedFrame shown = Picture(*session, true);
        gltest::SavePicture(shown, std::string("hud_pointer_") + c.name);
        const ArrowPixels arrow = Difference(bare, shown);
        EXPECT_GT(arrow.count, 1500);
        if (arrow.count == 0)
            continue;
        // Whole: clear of every edge.
        EXPECT_GT(arrow.left, 2);
        EXPECT_LT(arrow.right, shown.width - 3);
        EXPECT_GT(arrow.top, 2);
        EXPECT_LT(arrow.bottom, shown.height - 3);
        // Over the buggy, in the upper part of the picture.
        EXPECT_LT(arrow.bottom, shown.height / 2);
        // Lit, in its warm colours: red over blue, never dark.
        const float red = float(arrow.sum[0]) / float(arrow.count),
                    blue = float(arrow.sum[2]) / float(arrow.count);
        EXPECT_GT(red, 150.0f);
        EXPECT_GT(red, blue + 80.0f);
        // The pointed end, the tip, lies toward the checkpoint; the square
        // end of the shaft away from it.
        const bool across = c.tip == Tip::Left || c.tip == Tip::Right;
        const bool tipFirst = c.tip == Tip::Left || c.tip == Tip::Up;
        const int first = arrow.AtEnd(across, true), second = arrow.AtEnd(across, false);
        EXPECT_LT(2 * (tipFirst ? first : second), tipFirst ? second : first) << first << " then " << second;
    }
}
} // namespace
