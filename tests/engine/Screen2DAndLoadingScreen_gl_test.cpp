// Pictures of the 2D layer on the gl back-end: the loading screen's bar ends
// on the pixel column its percent gives, a textured quad, the fades, the
// console's backdrop and a line leave the expected colours.
#include "EngineTestSupport.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_Screen2D.h"
#include "engine/QV7_TextureList.h"
#include "gui/LoadingScreen.h"
#include "platform/d3dx/D3DXTexture.h"
#include "tools/writers/ImageWriters.h"

#include <filesystem>

namespace
{
// Checks the 2D layer on an 800 x 600 gl back buffer. SolidTexture and the first test make 8 x 8
// single-colour PNGs and load them through D3DX or the texture list. The second test wraps each
// draw in BeginFrame, Begin2D, End2D and EndFrame, and reads the frame back. The fixture's black
// frame clear is what undrawn pixels read. Each colour's channels differ, so the expected values
// below are computed per channel.
constexpr uint32_t kBlue = 0xFF2040C0, kRed = 0xFFE02010, kGreen = 0xFF30C060;

// The pixels go through a PNG encode and the D3DX loader into an A8R8G8B8 managed texture. A load
// failure is recorded, and null is returned.
IDirect3DTexture9* SolidTexture(uint32_t argb)
{
    ImagePixels image;
    image.width = image.height = 8;
    image.argb.assign(64, argb);
    const std::vector<uint8_t> png = WritePng(image);
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(g_device, png.data(), UINT(png.size()), 0, 0, 0, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  nullptr, nullptr, &texture),
              D3D_OK);
    return texture;
}

class Screen2DGlTest : public enginetest::EngineFixture
{
  protected:
    Screen2DGlTest()
    {
        width = 800;
        height = 600;
    }
    void SetUp() override
    {
        EngineFixture::SetUp();
        windows->m_Active = 1; // the loading screen pumps the frame gate
        Start();
        // Pixels no draw touches read 0, as the probes at (30, 20) and (9, 20) expect.
        g_frameManager->m_ClearColour = 0xFF000000;
    }
    static gfx::PresentedFrame Presented()
    {
        // This reads the last presented frame; it presents nothing itself.
        gfx::PresentedFrame frame;
        EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, frame));
        return frame;
    }
    static uint32_t At(const gfx::PresentedFrame& frame, int x, int y)
    {
        return frame.pixels[size_t(y) * frame.width + x] & 0xFFFFFF;
    }
};

TEST_F(Screen2DGlTest, LoadingScreenBarEndsOnThePercentsColumn)
{
    // The process id keeps separate runs from sharing the directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qv7_ldat_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ImagePixels image;
    image.width = image.height = 8;
    image.argb.assign(64, kBlue);
    ASSERT_TRUE(SaveImageFile((dir / "ldat3.gfx").string(), WritePng(image)));
    image.argb.assign(64, kRed);
    ASSERT_TRUE(SaveImageFile((dir / "ldat4.gfx").string(), WritePng(image)));

    QV7_TextureList list(TextureListRole::LoadingScreen);
    list.m_LoadingPicture = list.Load((dir / "ldat3.gfx").string());
    list.m_ProgressBar = list.Load((dir / "ldat4.gfx").string());
    // The files are removed once loaded; only the returned textures are used after this.
    std::filesystem::remove_all(dir);
    ASSERT_NE(list.m_ProgressBar, nullptr);

    // The bar's right edge is 204 + percent x 3.849984 + 1; pixel centres sit
    // on whole coordinates, so the last red column is the edge rounded down.
    for (const auto& [percent, lastRed] : {std::pair{50, 397}, std::pair{25, 301}, std::pair{100, 589}})
    {
        SCOPED_TRACE(percent);
        DrawLoadingScreen(&list, percent, 255.0f, 0);
        const gfx::PresentedFrame frame = Presented();
        // Column 204 is the bar's first column, and rows 327..343 are its height; rows 326 and 344
        // show the picture.
        EXPECT_EQ(At(frame, 203, 335), kBlue & 0xFFFFFF);
        EXPECT_EQ(At(frame, 204, 335), kRed & 0xFFFFFF);
        EXPECT_EQ(At(frame, lastRed, 335), kRed & 0xFFFFFF);
        EXPECT_EQ(At(frame, lastRed + 1, 335), kBlue & 0xFFFFFF);
        EXPECT_EQ(At(frame, 300, 326), kBlue & 0xFFFFFF);
        EXPECT_EQ(At(frame, 210, 327), kRed & 0xFFFFFF);
        EXPECT_EQ(At(frame, 210, 343), kRed & 0xFFFFFF);
        EXPECT_EQ(At(frame, 210, 344), kBlue & 0xFFFFFF);
    }
    // Faded to half in mode 0: the picture at half brightness.
    DrawLoadingScreen(&list, 50, 128.0f, 0);
    const uint32_t half = At(Presented(), 100, 100);
    // 0x20 x 128 / 255 = 16 and 0xC0 x 128 / 255 = 96.
    EXPECT_NEAR(int((half >> 16) & 0xFF), 0x20 * 128 / 255, 2);
    EXPECT_NEAR(int(half & 0xFF), 0xC0 * 128 / 255, 2);
}

TEST_F(Screen2DGlTest, TexturedQuadAndFadesGiveTheExpectedColours)
{
    IDirect3DTexture9* green = SolidTexture(kGreen);
    IDirect3DTexture9* red = SolidTexture(kRed);
    auto frame = [&](auto draw) {
        g_frameManager->BeginFrame();
        g_screen2D->Begin2D();
        draw();
        g_screen2D->End2D();
        g_frameManager->EndFrame();
        return Presented();
    };

    // The rectangle covers pixels 10..29, so columns 30 and 9 stay black.
    gfx::PresentedFrame shot = frame([&] { g_screen2D->DrawTexturedRect(0xFFFFFFFF, green, 10, 10, 30, 30); });
    EXPECT_EQ(At(shot, 10, 10), kGreen & 0xFFFFFF);
    EXPECT_EQ(At(shot, 29, 29), kGreen & 0xFFFFFF);
    EXPECT_EQ(At(shot, 30, 20), 0u);
    EXPECT_EQ(At(shot, 9, 20), 0u);

    shot = frame([&] {
        g_screen2D->DrawTexturedRect(0xFFFFFFFF, green, 10, 10, 30, 30);
        g_screen2D->DrawFade(128);
    });
    const uint32_t halved = At(shot, 20, 20);
    // Fade 128 keeps about half: green 0xC0 becomes 96, and red 0x30 becomes 24.
    EXPECT_NEAR(int((halved >> 8) & 0xFF), 0xC0 * 128 / 255, 2);
    EXPECT_NEAR(int((halved >> 16) & 0xFF), 0x30 * 128 / 255, 2);

    shot = frame([&] {
        g_screen2D->DrawTexturedRect(0xFFFFFFFF, green, 0, 0, 800, 600);
        g_screen2D->DrawTexturedFade(0, red);
    });
    EXPECT_EQ(At(shot, 400, 300), kRed & 0xFFFFFF) << "alpha 0 covers the page with the texture";
    shot = frame([&] {
        g_screen2D->DrawTexturedRect(0xFFFFFFFF, green, 0, 0, 800, 600);
        g_screen2D->DrawTexturedFade(255, red);
    });
    EXPECT_EQ(At(shot, 400, 300), kGreen & 0xFFFFFF) << "alpha 255 shows nothing of it";
    shot = frame([&] {
        g_screen2D->DrawTexturedRect(0xFFFFFFFF, green, 0, 0, 800, 600);
        // DrawFade's value is how much of the picture is kept, so 0 leaves black.
        g_screen2D->DrawFade(0);
    });
    EXPECT_EQ(At(shot, 400, 300), 0u);

    // The console's backdrop darkens what is under it to 0x50 of 255; a line
    // keeps its own colour, and nothing beside it changes.
    shot = frame(
        [&]
        {
            g_screen2D->DrawTexturedRect(0xFFFFFFFF, green, 0, 0, 800, 600);
            g_screen2D->DrawConsoleBackground(0, 0, 400, 300);
            // A line at y 400.5 lies on row 400's pixel centres, so row 403 is untouched.
            g_screen2D->DrawLine2D(0xFFFF0000, 500.0f, 400.5f, 700.0f, 400.5f);
        });
    const uint32_t dimmed = At(shot, 200, 150);
    // 0x30 x 0x50 / 255 = 15, 0xC0 x 0x50 / 255 = 60 and 0x60 x 0x50 / 255 = 30.
    EXPECT_NEAR(int((dimmed >> 16) & 0xFF), 0x30 * 0x50 / 255, 2);
    EXPECT_NEAR(int((dimmed >> 8) & 0xFF), 0xC0 * 0x50 / 255, 2);
    EXPECT_NEAR(int(dimmed & 0xFF), 0x60 * 0x50 / 255, 2);
    EXPECT_EQ(At(shot, 600, 150), kGreen & 0xFFFFFF) << "beside the backdrop";
    EXPECT_EQ(At(shot, 600, 400), 0xFF0000u) << "on the line";
    EXPECT_EQ(At(shot, 600, 403), kGreen & 0xFFFFFF) << "beside the line";
    green->Release();
    red->Release();
}
} // namespace
