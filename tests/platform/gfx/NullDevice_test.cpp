// The null device: its call record, state, resources, presented frame, reset
// rules and loss states, which every later component's tests rely on.
#include "platform/gfx/D3D9.h"
#include "platform/gfx/null/NullGfx.h"
#include "platform/win/Backend.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets its own null back-end device with an 8x4 back buffer and a D24S8 depth buffer.
// The back-end is chosen and the settings are reset before Direct3DCreate9, so the recordCalls,
// failReset, failCreateDevice and adapters values that tests change start from their resets each
// time.
class NullDeviceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        win::SetBackend(win::Backend::Null);
        gfx::null::ResetSettings();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        pp.BackBufferWidth = 8;
        pp.BackBufferHeight = 4;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
        // Emptied after CreateDevice so the record holds only the test body's calls; the expected
        // list in RecordsEveryCallInOrderAsReadableLines starts at CreateTexture because of this.
        gfx::null::ClearCalls();
    }
    // A count of zero on each Release checks that the test dropped every reference it took, which
    // is why tests unbind textures, buffers and depth surfaces before they end.
    void TearDown() override
    {
        if (device)
        {
            EXPECT_EQ(device->Release(), 0u);
        }
        EXPECT_EQ(d3d->Release(), 0u);
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS pp{};
};

TEST_F(NullDeviceTest, RecordsEveryCallInOrderAsReadableLines)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetTexture(0, texture);
    device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    device->SetTexture(0, nullptr);
    // The texture's Release adds no line, as the expected list shows.
    texture->Release();
    // The back buffer and depth buffer took the first two names.
    const std::vector<std::string> expected = {
        "CreateTexture(4,4,1,0,21,1)=tex3", "SetRenderState(7,1)", "SetTexture(0,tex3)", "SetSamplerState(1,5,2)",
        "SetTextureStageState(0,1,4)", "Clear(0,1,0xff102030,1,0)", "SetTexture(0,null)"};
    EXPECT_EQ(gfx::null::Calls(), expected);
    // The open bracket keeps SetTextureStageState out of the count, so only the two SetTexture
    // lines match.
    EXPECT_EQ(gfx::null::CountCalls("SetTexture("), 2u);
    // The index is zero-based: Clear is the sixth line, after CreateTexture, SetRenderState,
    // SetTexture, SetSamplerState and SetTextureStageState.
    EXPECT_EQ(gfx::null::FindCall("Clear("), 5);
}

// A long run turns the record off: neither the Direct3D object's checks nor
// a device made afterwards may grow it.
TEST_F(NullDeviceTest, RecordsNothingWhenTheRecordIsOff)
{
    // Turned off before any call, so the device made below never records anything, not even its
    // own creation.
    gfx::null::Settings().recordCalls = false;
    d3d->GetAdapterCount();
    d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8);
    IDirect3DDevice9* quiet = nullptr;
    D3DPRESENT_PARAMETERS quietParameters = pp;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &quietParameters,
                                &quiet),
              D3D_OK);
    quiet->SetRenderState(D3DRS_ZENABLE, 1);
    quiet->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    quiet->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(quiet->Release(), 0u);
    // The fixture's record was emptied in SetUp, so an empty record here means none of the calls
    // above added a line.
    EXPECT_TRUE(gfx::null::Calls().empty());
}

TEST_F(NullDeviceTest, StartsWithDirect3DDefaultsAndResetRestoresThem)
{
    struct Case
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // FOGEND is a float state: 0x3F800000 is the bit pattern of 1.0f.
    const Case cases[] = {{D3DRS_ZENABLE, D3DZB_TRUE},         {D3DRS_CULLMODE, D3DCULL_CCW},
                          {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},    {D3DRS_LIGHTING, TRUE},
                          {D3DRS_SRCBLEND, D3DBLEND_ONE},      {D3DRS_COLORWRITEENABLE, 0xF},
                          {D3DRS_FOGEND, 0x3F800000},          {D3DRS_ALPHATESTENABLE, FALSE}};
    // Every listed state is first set to a value that none of them defaults to, so each check
    // below shows the Reset restoring it.
    for (const Case& c : cases)
        device->SetRenderState(c.state, 12345);
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    for (const Case& c : cases)
    {
        DWORD value = 0;
        device->GetRenderState(c.state, &value);
        EXPECT_EQ(value, c.value) << "state " << c.state;
    }
    // The stage and sampler states were not changed before the Reset, so these two checks show the
    // starting defaults rather than a restore.
    DWORD op = 0;
    device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, DWORD(D3DTOP_DISABLE));
    device->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &op);
    EXPECT_EQ(op, 1u);
}

TEST_F(NullDeviceTest, ClearIsLimitedToViewportAndPresentShowsTheFrame)
{
    gfx::PresentedFrame frame;
    // Before any Present there is no frame to read.
    EXPECT_FALSE(gfx::ReadPresentedFrame(device, frame));
    // With the default viewport this clear covers the whole back buffer.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // X=2, Y=1, width 3, height 2: the viewport covers columns 2 to 4 and rows 1 to 2, which is
    // the inside test below.
    const D3DVIEWPORT9 viewport{2, 1, 3, 2, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    const D3DRECT rect{0, 0, 8, 4};
    // The rectangle spans the whole buffer, but only the viewport's part of it takes the colour.
    device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(gfx::ReadPresentedFrame(device, frame));
    ASSERT_EQ(frame.width, 8);
    ASSERT_EQ(frame.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(frame.pixels[size_t(y * 8 + x)], inside ? 0xFF336699u : 0xFF000000u) << x << "," << y;
        }
    // The screenshot path: the front buffer into a system-memory surface.
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface), D3D_OK);
    ASSERT_EQ(device->GetFrontBufferData(0, surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Stepping by Pitch rather than width times four reaches row 1 even when rows are padded;
    // row[2] is pixel (2,1), the viewport's top-left corner.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch);
    EXPECT_EQ(row[2], 0xFF336699u);
    surface->UnlockRect();
    surface->Release();
}

TEST_F(NullDeviceTest, TextureLevelsLockAndShareMemoryWithTheirSurfaces)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // A level count of 0 asks for the full chain: the longer side halves from 16 to 1 in four
    // steps, which gives five levels.
    EXPECT_EQ(texture->GetLevelCount(), 5u); // 16x8, 8x4, 4x2, 2x1, 1x1
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(3, &desc);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
    // Level 1 is 8x4 with four bytes per texel, so 32 bytes per row.
    EXPECT_EQ(locked.Pitch, 32);
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    // Element 9 in rows 8 texels wide is column 1 of row 1, the same texel that is read back
    // through the surface below.
    static_cast<uint32_t*>(locked.pBits)[9] = 0x80FF0000;
    ASSERT_EQ(texture->UnlockRect(1), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(1), D3DERR_INVALIDCALL);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
    // The surface's lock still succeeds after the texture's last reference from the test is gone.
    texture->Release(); // the surface keeps the texture alive
    ASSERT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch)[1], 0x80FF0000u);
    level->UnlockRect();
    level->Release();

    IDirect3DTexture9* dxt = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt), D3D_OK);
    ASSERT_EQ(dxt->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // A width of 16 gives four 4x4 blocks per row of blocks, at 8 bytes each for DXT1.
    EXPECT_EQ(locked.Pitch, 32); // four 8-byte blocks per row of blocks
    dxt->UnlockRect(0);
    dxt->Release();

    // Render targets and static default-pool textures are not lockable.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    target->Release();
}

// A fill of a whole texture level is put off until its pixels are read: a
// lock then sees the fill, over what was written before; a fill of a part
// with the colour the level already has changes nothing, and one with
// another colour lands on top of it.
TEST_F(NullDeviceTest, FillsOfTextureLevelsAreSeenWhenTheLevelIsRead)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<uint32_t*>(locked.pBits)[5] = 0x12345678;
    texture->UnlockRect(0);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    // The whole-level fill is put off until a lock reads the level.
    ASSERT_EQ(device->ColorFill(level, nullptr, 0xFF00FF00), D3D_OK);
    const RECT top{0, 0, 4, 2};
    // Same colour as the pending fill, so the top half stays green.
    ASSERT_EQ(device->ColorFill(level, &top, 0xFF00FF00), D3D_OK);
    const RECT corner{2, 2, 4, 4};
    // A different colour, so columns 2 to 3 of rows 2 to 3 turn red on top of the green.
    ASSERT_EQ(device->ColorFill(level, &corner, 0xFFFF0000), D3D_OK);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint32_t pixel =
                reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
            EXPECT_EQ(pixel, x >= 2 && y >= 2 ? 0xFFFF0000u : 0xFF00FF00u) << x << "," << y;
        }
    texture->UnlockRect(0);
    level->Release();
    texture->Release();
}

// Depth clears of parts of a buffer whose clear is put off: the value it
// already holds changes nothing, another lands where it was asked.
TEST_F(NullDeviceTest, DepthClearsOfPartsAreSeenWhenTheBufferIsRead)
{
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(8, 4, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, 0, FALSE, &depth,
                                                nullptr),
              D3D_OK);
    // Bound so the ZBUFFER clears below reach this surface rather than the automatic one.
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    // A whole-buffer clear to 1.0 reads back as 0xFFFF in a 16-bit buffer.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    const D3DRECT parts[2] = {{0, 0, 8, 2}, {6, 2, 8, 4}};
    // The top half is cleared to the value it already holds, so it reads back unchanged.
    ASSERT_EQ(device->Clear(1, &parts[0], D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    // Only columns 6 to 7 of rows 2 to 3 change, to 0.
    ASSERT_EQ(device->Clear(1, &parts[1], D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const uint16_t z =
                reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
            EXPECT_EQ(z, x >= 6 && y >= 2 ? 0u : 0xFFFFu) << x << "," << y;
        }
    depth->UnlockRect();
    // Unbound first, so the fixture's zero-count checks on Release still hold.
    device->SetDepthStencilSurface(nullptr);
    depth->Release();
}

TEST_F(NullDeviceTest, BuffersLockWithinTheirSize)
{
    IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED,
                                         &vertices),
              D3D_OK);
    void* data = nullptr;
    // Offset 64 plus 64 bytes ends at 128, past the 96-byte buffer; 64 plus 32 ends exactly at 96
    // and is allowed.
    EXPECT_EQ(vertices->Lock(64, 64, &data, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(vertices->Lock(64, 32, &data, 0), D3D_OK);
    EXPECT_EQ(vertices->Unlock(), D3D_OK);
    D3DVERTEXBUFFER_DESC desc{};
    vertices->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 96u);
    EXPECT_EQ(desc.FVF, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    IDirect3DIndexBuffer9* indices = nullptr;
    // An index buffer only takes an index format, so a colour format is refused.
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &indices), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    // A stride of 16 is 12 bytes of XYZ plus 4 of DIFFUSE; 96 bytes hold the 6 vertices the draws
    // name, and 12 bytes of 16-bit indices hold the 6 indices of 2 triangles.
    device->SetStreamSource(0, vertices, 0, 16);
    device->SetIndices(indices);
    // Draws outside BeginScene and EndScene are refused.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3DERR_INVALIDCALL); // no scene
    device->BeginScene();
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3D_OK);
    device->EndScene();
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vertices->Release();
    indices->Release();
}

TEST_F(NullDeviceTest, ResetNeedsDefaultPoolReleasedAndResizesTheBackBuffer)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    D3DPRESENT_PARAMETERS bigger = pp;
    bigger.BackBufferWidth = 16;
    bigger.BackBufferHeight = 12;
    // A default-pool texture still alive makes Reset fail, and the failure leaves the device
    // waiting for a Reset.
    EXPECT_EQ(device->Reset(&bigger), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    target->Release();
    // Once the texture is released the same parameters succeed, and the viewport and the presented
    // frame take the new 16x12 size.
    ASSERT_EQ(device->Reset(&bigger), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u);
    EXPECT_EQ(viewport.Height, 12u);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    gfx::PresentedFrame frame;
    ASSERT_TRUE(gfx::ReadPresentedFrame(device, frame));
    EXPECT_EQ(frame.width, 16);
    EXPECT_EQ(frame.height, 12);
}

TEST_F(NullDeviceTest, LossStatesFollowDirect3D)
{
    // Lost refuses TestCooperativeLevel, Present and Reset alike with DEVICELOST.
    gfx::ForceDeviceLoss(device, gfx::DeviceLoss::Lost);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
    // NotReset changes only TestCooperativeLevel's answer; Present still reports DEVICELOST until
    // a Reset succeeds.
    gfx::ForceDeviceLoss(device, gfx::DeviceLoss::NotReset);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // A forced Reset failure leaves the device waiting for a Reset, so clearing the flag and
    // trying again returns it to D3D_OK.
    gfx::null::Settings().failReset = true;
    EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    gfx::null::Settings().failReset = false;
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(NullDeviceTest, ConfiguredFailuresAndCaps)
{
    gfx::null::Settings().failCreateDevice = true;
    IDirect3DDevice9* second = nullptr;
    // A refused creation leaves the out pointer null, so the fixture's TearDown never sees a
    // second device.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &second), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(second, nullptr);
    gfx::null::Settings().failCreateDevice = false;

    gfx::null::AdapterOptions options;
    options.hardwareTnL = false;
    options.pixelShaderMajor = 0;
    options.maxMultiSample = 4;
    // The adapter list is replaced by a default adapter and one built from these options, which
    // makes adapter 1 the one without hardware transform and lighting, pixel shaders or more than
    // 4 samples.
    gfx::null::Settings().adapters = {gfx::null::MakeAdapter(), gfx::null::MakeAdapter(options)};
    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    D3DCAPS9 caps{};
    d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps);
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_EQ(caps.PixelShaderVersion, 0u);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE, D3DMULTISAMPLE_4_SAMPLES,
                                              nullptr),
              D3D_OK);
    // Six samples exceed the adapter's maximum of 4 and are refused.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE, D3DMULTISAMPLE_TYPE(6),
                                              nullptr),
              D3DERR_NOTAVAILABLE);
    // Hardware processing on an adapter without it is refused, as on Direct3D.
    EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &second),
              D3DERR_NOTAVAILABLE);
    // The default adapter lists three X8R8G8B8 modes, and the one at index 1 is 800 wide.
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 3u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);
}
} // namespace
