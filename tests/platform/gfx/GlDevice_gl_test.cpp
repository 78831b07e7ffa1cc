// The gl back-end on SDL's offscreen driver: a cleared back buffer is
// presented and read back exactly, also after a reset to another size, with
// a multisampled back buffer and while the next frame is being drawn.
#include "GlTestSupport.h"
#include "platform/gfx/D3D9.h"
#include "platform/win/Backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Fixture for the tests below: SetUp starts the offscreen GL back-end and keeps its IDirect3D9,
// each test makes at most one device through Create, and TearDown releases the device before the
// IDirect3D9 it came from.
class GlDeviceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        d3d = gltest::StartOffscreenGl();
        // A failed assertion in SetUp stops the test before its body runs, so the test bodies use
        // d3d without checking it.
        ASSERT_NE(d3d, nullptr);
    }
    void TearDown() override
    {
        // Either pointer can still be null if SetUp or Create failed, so each is released only
        // when set.
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }
    // Only the multisample type is overridden here; size comes from the argument, and every other
    // field, such as SwapEffect, is whatever gltest::PictureParameters sets unless the caller
    // changes it.
    D3DPRESENT_PARAMETERS Parameters(UINT width, UINT height,
                                     D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE)
    {
        D3DPRESENT_PARAMETERS pp = gltest::PictureParameters(width, height);
        pp.MultiSampleType = multiSample;
        return pp;
    }
    void Create(D3DPRESENT_PARAMETERS pp)
    {
        // A failed ASSERT in this void helper returns only from Create, so the calling test keeps
        // running with device still null.
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp,
                                    &device),
                  D3D_OK);
    }
    // Checks the picture last presented, not the back buffer. The size asserts guarantee
    // width*height values (64x48 gives 3072), so pixels[0] exists. Every pixel must equal colour
    // exactly, and the failure message gives the number of mismatches plus the first pixel in hex.
    void ExpectFrame(int width, int height, uint32_t colour)
    {
        gfx::PresentedFrame frame;
        ASSERT_TRUE(gfx::ReadPresentedFrame(device, frame));
        ASSERT_EQ(frame.width, width);
        ASSERT_EQ(frame.height, height);
        ASSERT_EQ(frame.pixels.size(), size_t(width) * height);
        size_t wrong = 0;
        for (uint32_t pixel : frame.pixels)
            wrong += pixel != colour;
        EXPECT_EQ(wrong, 0u) << std::hex << "first pixel " << frame.pixels[0];
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// The device must report hardware transform and lighting and pixel shader major version 2 or more.
// A clear of target, depth and stencil to one ARGB colour must then survive the present bit for
// bit.
TEST_F(GlDeviceTest, ClearPresentAndReadBackExactly)
{
    Create(Parameters(64, 48));
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    EXPECT_NE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_GE(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion), 2u);
    ASSERT_EQ(
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF336699, 1.0f, 0),
        D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ExpectFrame(64, 48, 0xFF336699);
}

TEST_F(GlDeviceTest, ClearRectanglesUseTopLeftOrigin)
{
    Create(Parameters(16, 8));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // D3DRECT is x1, y1, x2, y2, so this rectangle starts at the top-left corner; the probes below
    // check its far corner (3,1) and the row just under it.
    const D3DRECT topLeft{0, 0, 4, 2};
    device->Clear(1, &topLeft, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);

    // The back buffer reads back the same way (before the present: a
    // discarding present leaves it undefined).
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    // The back buffer is not locked directly: GetRenderTargetData copies it into a lockable
    // system-memory surface of the same 16x8 size and format.
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(16, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[0], 0xFFFF0000u);
    // Pitch is in bytes and may exceed 16*4, so 2*Pitch/4 is the first 32-bit pixel of row 2, the
    // first row below the red rectangle.
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[2 * locked.Pitch / 4], 0xFF000000u);
    copy->UnlockRect();
    copy->Release();
    back->Release();

    device->Present(nullptr, nullptr, nullptr, nullptr);
    gfx::PresentedFrame frame;
    ASSERT_TRUE(gfx::ReadPresentedFrame(device, frame));
    EXPECT_EQ(frame.pixels[0], 0xFFFF0000u);
    // The presented frame is packed with a stride of exactly the width, so 1*16+3 is pixel (3,1),
    // the last red one, and 7*16+15 is the bottom-right pixel.
    EXPECT_EQ(frame.pixels[1 * 16 + 3], 0xFFFF0000u);
    EXPECT_EQ(frame.pixels[2 * 16 + 0], 0xFF000000u);
    EXPECT_EQ(frame.pixels[7 * 16 + 15], 0xFF000000u);
}

TEST_F(GlDeviceTest, ResetChangesTheBackBufferSize)
{
    Create(Parameters(32, 32));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    ExpectFrame(32, 32, 0xFF112233);
    D3DPRESENT_PARAMETERS pp = Parameters(80, 20);
    // After Reset the presented size, the viewport width and the cleared frame must all follow the
    // new 80x20 back buffer.
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 80u);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC0FFEE, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    ExpectFrame(80, 20, 0xFFC0FFEE);
}

// A software rasteriser offers no anisotropic filtering (the game then
// filters trilinearly) unless a tester asks for it.
TEST_F(GlDeviceTest, SoftwareRasteriserOffersAnisotropyOnlyWhenAsked)
{
    // A fresh IDirect3D9 is made while the variable is set, and the variable is unset on both
    // paths so it cannot reach later tests; the adapter identifier comes back through the out
    // parameter.
    auto caps = [](bool asked, D3DADAPTER_IDENTIFIER9& identifier)
    {
        if (asked)
            setenv("QV7_GL_SOFTWARE_ANISOTROPY", "1", 1);
        IDirect3D9* fresh = Direct3DCreate9(D3D_SDK_VERSION);
        D3DCAPS9 result{};
        fresh->GetDeviceCaps(0, D3DDEVTYPE_HAL, &result);
        fresh->GetAdapterIdentifier(0, 0, &identifier);
        fresh->Release();
        unsetenv("QV7_GL_SOFTWARE_ANISOTROPY");
        return result;
    };
    D3DADAPTER_IDENTIFIER9 identifier{};
    const D3DCAPS9 plain = caps(false, identifier);
    // The expectations only hold for llvmpipe, so any other adapter skips the test after the first
    // query.
    if (!std::strstr(identifier.Description, "llvmpipe"))
        GTEST_SKIP() << "not llvmpipe: " << identifier.Description;
    EXPECT_EQ(plain.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC, 0u);
    EXPECT_LE(plain.MaxAnisotropy, 1u);
    const D3DCAPS9 asked = caps(true, identifier);
    EXPECT_NE(asked.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC, 0u);
    EXPECT_GT(asked.MaxAnisotropy, 1u);
}

TEST_F(GlDeviceTest, MultisampledBackBufferResolvesOnPresent)
{
    // Software rasterisers offer no multisampling unless a tester asks for it.
    setenv("QV7_GL_SOFTWARE_MULTISAMPLE", "1", 1);
    // The variable is set only around the query; the windowed check uses X8R8G8B8 and 4 samples.
    const bool offered = SUCCEEDED(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                                   D3DMULTISAMPLE_4_SAMPLES, nullptr));
    unsetenv("QV7_GL_SOFTWARE_MULTISAMPLE");
    if (!offered)
        GTEST_SKIP() << "no 4x multisampling on this driver";
    Create(Parameters(24, 24, D3DMULTISAMPLE_4_SAMPLES));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Every sample of a uniform clear holds the same colour, so the resolved frame must match it
    // exactly.
    ExpectFrame(24, 24, 0xFF00FF00);
}

// The presented picture is kept without a copy per frame where the back
// buffer may be discarded: whatever the game draws after a present, a
// read-back is the picture last presented, and the back buffer reads what was
// drawn since. A copying swap also keeps the back buffer across the present.
TEST_F(GlDeviceTest, PresentedFrameStaysWhileTheNextOneIsDrawn)
{
    struct Case
    {
        const char* name;
        D3DSWAPEFFECT swap;
        D3DMULTISAMPLE_TYPE multiSample;
    };
    setenv("QV7_GL_SOFTWARE_MULTISAMPLE", "1", 1);
    const bool multisampled = SUCCEEDED(d3d->CheckDeviceMultiSampleType(
        0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES, nullptr));
    unsetenv("QV7_GL_SOFTWARE_MULTISAMPLE");
    // The first case creates the device and later cases Reset the same device to their swap effect
    // and multisample type, so order matters only in that one device is reused.
    for (const Case& c : {Case{"discard", D3DSWAPEFFECT_DISCARD, D3DMULTISAMPLE_NONE},
                          Case{"copy", D3DSWAPEFFECT_COPY, D3DMULTISAMPLE_NONE},
                          Case{"discard, 4x", D3DSWAPEFFECT_DISCARD, D3DMULTISAMPLE_4_SAMPLES}})
    {
        // The 4x case is dropped when the driver does not offer 4 samples; the other two always
        // run.
        if (c.multiSample != D3DMULTISAMPLE_NONE && !multisampled)
            continue;
        SCOPED_TRACE(c.name);
        D3DPRESENT_PARAMETERS pp = Parameters(20, 10, c.multiSample);
        pp.SwapEffect = c.swap;
        if (device)
        {
            ASSERT_EQ(device->Reset(&pp), D3D_OK);
        }
        else
            Create(pp);
        // Returns back-buffer pixel (7,5) through a system-memory copy, or 0 if any step fails;
        // every colour below has alpha 0xFF, so 0 never matches.
        auto backBufferPixel = [&]
        {
            IDirect3DSurface9* back = nullptr;
            IDirect3DSurface9* copy = nullptr;
            uint32_t pixel = 0;
            if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) == D3D_OK &&
                device->CreateOffscreenPlainSurface(20, 10, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy) ==
                    D3D_OK &&
                device->GetRenderTargetData(back, copy) == D3D_OK)
            {
                D3DLOCKED_RECT locked{};
                if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
                {
                    pixel = static_cast<const uint32_t*>(locked.pBits)[5 * locked.Pitch / 4 + 7];
                    copy->UnlockRect();
                }
            }
            if (copy)
                copy->Release();
            if (back)
                back->Release();
            return pixel;
        };
        const uint32_t colours[] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colours[0], 1.0f, 0);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        for (int frame = 1; frame < 4; ++frame)
        {
            // Only a copying swap promises the back buffer still holds the presented frame, so the
            // check is skipped for discard.
            if (c.swap == D3DSWAPEFFECT_COPY)
            {
                EXPECT_EQ(backBufferPixel(), colours[frame - 1]);
            }
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colours[frame], 1.0f, 0);
            // For frame 1 the back buffer now holds colours[1] while the read-back must still give
            // colours[0]; reading twice around the back-buffer probe shows the probe does not
            // disturb the presented picture.
            ExpectFrame(20, 10, colours[frame - 1]);
            EXPECT_EQ(backBufferPixel(), colours[frame]);
            ExpectFrame(20, 10, colours[frame - 1]);
            ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            // After the present the read-back moves on to the frame just drawn.
            ExpectFrame(20, 10, colours[frame]);
        }
    }
}

TEST_F(GlDeviceTest, ForcedLossBlocksPresentUntilReset)
{
    Create(Parameters(8, 8));
    // A forced Lost state makes both TestCooperativeLevel and Present report device lost; NotReset
    // changes the report, and only Reset brings the device back to D3D_OK.
    gfx::ForceDeviceLoss(device, gfx::DeviceLoss::Lost);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    gfx::ForceDeviceLoss(device, gfx::DeviceLoss::NotReset);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS pp = Parameters(8, 8);
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(GlDeviceTest, AdaptersAndModesInDirect3DTerms)
{
    EXPECT_GE(d3d->GetAdapterCount(), 1u);
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_GT(desktop.Width, 0u);
    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    EXPECT_GT(std::string(identifier.Description).size(), 0u);
    // The mode count may be zero, in which case the loop checks nothing; each mode that is
    // enumerated must report the format it was asked for.
    const UINT modes = d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < modes; ++i)
    {
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &mode), D3D_OK);
        EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    }
}
} // namespace
