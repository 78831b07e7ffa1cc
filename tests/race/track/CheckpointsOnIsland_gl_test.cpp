// The demo checkpoints over demo island 1 on the gl back-end, drawn after
// the landscape as a race draws them: from behind the finish the chequered
// banner spans the road ahead, and from behind another checkpoint its orange
// gate floats over the road.
#include "tests/world/LandscapeTestSupport.h"

#include "race/track/QV7_Checkpoint.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tools/demo/DemoCheckpoints.h"
#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoPictures.h"
#include "world/MeshObject.h"

#include <cmath>

namespace
{
class CheckpointsOnIslandGlTest : public landscapetest::LandscapeFixture
{
  protected:
    CheckpointsOnIslandGlTest()
    {
        // The frame is 400 by 300, so Count below scans 120000 pixels per view.
        width = 400;
        height = 300;
    }
    void SetUp() override
    {
        LandscapeFixture::SetUp();
        // The demo islands and the demo checkpoint file are both written into dir before anything
        // loads from it, since the map textures, the landscape and Map1.chk are all read from
        // there.
        ASSERT_TRUE(demo::WriteDemoIslands(dir, DemoWorldPictures(), DemoWorldPictureIds()));
        ASSERT_TRUE(demo::WriteDemoCheckpoints(dir));
        textures.Init();
        textures.LoadMapTextures(dir + "Map1.tex", dir + "Textures2.qvx", nullptr);
        LoadLandscapeMap(*g_landscape, dir, 1, &textures);
        g_device->SetLight(0, &g_landscape->m_Light);
        g_device->LightEnable(0, TRUE);
        // Checkpoints load last and get the same texture list that the map textures were loaded
        // into.
        checkpoints.Load(dir + "Map1.chk", &textures);
    }
    void TearDown() override
    {
        // The checkpoint meshes are cleared before the texture list they were loaded with is
        // destroyed.
        checkpoints.meshes.Clear();
        textures.Destroy();
        g_landscape->Unload();
        LandscapeFixture::TearDown();
    }
    // The view from behind checkpoint i, along its yaw.
    gfx::PresentedFrame DrawBehind(int i, int picture)
    {
        const CheckpointMarker& m = checkpoints.checkpoints[i]->markers[0];
        // The unit direction of the yaw in x/z: yaw 0 gives (0, 1), along +z. The eye sits 1300
        // back and 330 up, and the target 1500 ahead and 200 up. For yaw pi/2 the eye is at x -
        // 1300 and the target at x + 1500.
        const float fx = std::sin(m.yaw), fz = std::cos(m.yaw);
        g_camera->SetEye(m.x - 1300.0f * fx, m.y + 330.0f, m.z - 1300.0f * fz);
        g_camera->SetTarget(m.x + 1500.0f * fx, m.y + 200.0f, m.z + 1500.0f * fz);
        g_camera->UpdateFrustum();
        g_device->BeginScene();
        g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, g_landscape->m_Fog[1], 1.0f, 0);
        // The landscape is drawn before the checkpoints, as in a race. A time of 0 leaves the
        // markers' bobbing where it stands.
        g_landscape->Render(0);
        checkpoints.Render(0.0f);
        gfx::PresentedFrame frame = gltest::PresentScene(g_device);
        // Each view is saved under its own picture number for inspection, then returned for
        // counting.
        gltest::SavePicture(frame, gltest::TestPictureName(picture));
        return frame;
    }
    // Counts the pixels whose colour passes test. Each pixel packs red in bits 16 to 23, green in
    // 8 to 15 and blue in 0 to 7, and the top byte is ignored. For example, 0xFF8040C0 gives r
    // 128, g 64, b 192.
    template <class Test> static int Count(const gfx::PresentedFrame& f, Test test)
    {
        int n = 0;
        for (int y = 0; y < int(f.height); ++y)
            for (int x = 0; x < int(f.width); ++x)
            {
                const uint32_t c = f.pixels[size_t(y) * f.width + x];
                n += test(int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)) ? 1 : 0;
            }
        return n;
    }
    QV7_TextureList textures;
    QV7_Checkpoint checkpoints;
};

TEST_F(CheckpointsOnIslandGlTest, TheFinishAndAGateStandOverTheRoad)
{
    // The load must hold every demo checkpoint; otherwise index 3 used below might not exist.
    ASSERT_EQ(checkpoints.checkpoints.Count(), demo::kDemoCheckpointCount);
    auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    auto dark = [](int r, int g, int b) { return r < 50 && g < 50 && b < 50; };
    // Orange needs red over 180, red at least 31 above green, and blue under 100. For example,
    // (230, 120, 40) passes and (230, 210, 40) fails.
    auto orange = [](int r, int g, int b) { return r > 180 && r > g + 30 && b < 100; };
    // Checkpoint 0 is the finish: its chequered banner must give more than 300 near-white and more
    // than 300 near-black pixels.
    const gfx::PresentedFrame finish = DrawBehind(0, 1);
    EXPECT_GT(Count(finish, white), 300);
    EXPECT_GT(Count(finish, dark), 300);
    const gfx::PresentedFrame gate = DrawBehind(3, 2);
    EXPECT_GT(Count(gate, orange), 100);
}
} // namespace
