// The 2D layer: the bracket's states go through the render-state cache inside
// one WorkSpace, so End2D hands every renderer back the states it had.
#include "engine/QV7_Screen2D.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_Scene.h"
#include "shell/QV7_Globals.h"

namespace
{
// Pre-transformed vertex: x and y are pixels, z is 0 and rhw is 1, so the device skips the world,
// view and projection transforms; the field order must match the component order kScreenFvf
// declares (position, diffuse, one texture pair).
struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28, "pre-transformed 2D vertices are 28 bytes");
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Untransformed vertex for DrawLine3D: it goes through the world matrix Begin2D sets and the
// device's view and projection; the layout matches kWorldFvf.
struct WorldVertex
{
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(WorldVertex) == 24, "3D line vertices are 24 bytes");
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Top-left, top-right, bottom-left, bottom-right: one strip of two triangles.
void DrawQuad(D3DCOLOR colour, float left, float top, float right, float bottom, float u0, float v0, float u1,
              float v1)
{
    // Without a device nothing is drawn, but the cached states the caller set before this call
    // still stand.
    if (!g_device)
        return;
    // With left 0, top 0, right 800 and bottom 600 the corners are (0,0), (800,0), (0,600) and
    // (800,600); the strip makes triangles 0-1-2 and 2-1-3, which together cover the rectangle and
    // spread u0..u1 across it and v0..v1 down it.
    const ScreenVertex quad[4] = {{left, top, 0.0f, 1.0f, colour, u0, v0},
                                  {right, top, 0.0f, 1.0f, colour, u1, v0},
                                  {left, bottom, 0.0f, 1.0f, colour, u0, v1},
                                  {right, bottom, 0.0f, 1.0f, colour, u1, v1}};
    // The format is set on every draw because DrawLine3D switches the device to kWorldFvf.
    g_device->SetFVF(kScreenFvf);
    g_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

// Clamping makes coordinates outside 0..1 repeat the edge texel instead of wrapping; all three
// calls go through the cache, so the open work space puts them back at End2D.
void BindTextureClamped(IDirect3DTexture9* texture)
{
    g_scene->SetSamplerState(D3DSAMP_ADDRESSU, 0, D3DTADDRESS_CLAMP);
    g_scene->SetSamplerState(D3DSAMP_ADDRESSV, 0, D3DTADDRESS_CLAMP);
    g_scene->SetTexture(texture, 0);
}

// Stage 0 gives texture times vertex colour in both colour and alpha, and disabling stage 1 ends
// the cascade there, so no second-stage operation left by another renderer changes the result.
void ModulateStageZero()
{
    g_scene->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    g_scene->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    g_scene->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    g_scene->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    g_scene->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    g_scene->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    g_scene->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    g_scene->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Darkening by the vertex alpha: the back buffer times source alpha. The
// stage takes the vertex alpha through whatever alpha operation the caller
// left (the cache starts with the texture's alpha alone, which would make
// every fade opaque-white in alpha and so invisible).
void DrawMultiplied(D3DCOLOR colour, float left, float top, float right, float bottom)
{
    // The blend gives result = source*0 + back buffer*source alpha: with vertex alpha 128 the back
    // buffer is multiplied by 128/255, about half, alpha 0 makes it black and 255 leaves it as it
    // was.
    ModulateStageZero();
    // The alpha test Begin2D switched on is turned off here, so low-alpha pixels, the ones that
    // darken most, are not thrown away.
    g_scene->SetRenderState(FALSE, D3DRS_ALPHATESTENABLE);
    g_scene->SetRenderState(TRUE, D3DRS_ALPHABLENDENABLE);
    g_scene->SetRenderState(D3DBLEND_ZERO, D3DRS_SRCBLEND);
    g_scene->SetRenderState(D3DBLEND_SRCALPHA, D3DRS_DESTBLEND);
    g_scene->SetTexture(nullptr, 0);
    DrawQuad(colour, left, top, right, bottom, 0.0f, 0.0f, 1.0f, 1.0f);
    // Blending goes off and the alpha test back on at once, so the bracket's later draws get
    // Begin2D's states; the work space puts states back only at End2D.
    g_scene->SetRenderState(FALSE, D3DRS_ALPHABLENDENABLE);
    g_scene->SetRenderState(TRUE, D3DRS_ALPHATESTENABLE);
}
} // namespace

// Points at the most recently constructed instance; a destructor clears it only while it still
// points at that object.
QV7_Screen2D* g_screen2D = nullptr;

QV7_Screen2D::QV7_Screen2D()
{
    m_Material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m_Material.Ambient = {0.1f, 0.1f, 0.1f, 1.0f};
    m_Material.Specular = {0.0f, 0.0f, 0.0f, 0.0f};
    m_Material.Emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    m_Material.Power = 0.1f;
    g_screen2D = this;
}

QV7_Screen2D::~QV7_Screen2D()
{
    if (g_screen2D == this)
        g_screen2D = nullptr;
}

void QV7_Screen2D::Begin2D()
{
    // The work space opens before any state changes, so End2D's EndWorkSpace(0) puts back every
    // sampler, stage and render state the bracket changed through the cache, together with the
    // stage textures.
    g_scene->StartWorkSpace();
    if (m_In2D)
        ThrowDataError(".\\QV7_Screen2D", 57);
    m_In2D = 1;
    if (g_device)
    {
        // The camera's world matrix (the engine makes the camera first; a
        // 2D layer without one draws with the identity the camera starts with).
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        if (g_camera)
            world = g_camera->m_World;
        // The transform and material go straight to the device, not through the cache, so the work
        // space does not put them back.
        g_device->SetTransform(D3DTS_WORLD, &world);
        g_device->SetMaterial(&m_Material);
    }
    QV7_Scene& scene = *g_scene;
    scene.SetRenderState(FALSE, D3DRS_LIGHTING);
    scene.SetRenderState(TRUE, D3DRS_ALPHATESTENABLE);
    scene.SetRenderState(D3DCULL_NONE, D3DRS_CULLMODE);
    // Point sampling with no mip level on samplers 0 and 1 maps texels to pixels without blurring
    // them.
    for (DWORD sampler = 0; sampler < 2; ++sampler)
    {
        scene.SetSamplerState(D3DSAMP_MAGFILTER, sampler, D3DTEXF_POINT);
        scene.SetSamplerState(D3DSAMP_MINFILTER, sampler, D3DTEXF_POINT);
        scene.SetSamplerState(D3DSAMP_MIPFILTER, sampler, D3DTEXF_NONE);
    }
    // The 2D quads write no depth; the depth test itself is left unchanged.
    scene.SetRenderState(FALSE, D3DRS_ZWRITEENABLE);
}

void QV7_Screen2D::End2D()
{
    if (!m_In2D)
        ThrowDataError(".\\QV7_Screen2D", 80);
    m_In2D = 0;
    // keepTextures 0: the stage textures bound during the bracket are replaced by those bound when
    // Begin2D opened.
    g_scene->EndWorkSpace(0);
}

void QV7_Screen2D::DrawTexturedRect(D3DCOLOR colour, IDirect3DTexture9* texture, float left, float top,
                                    float right, float bottom)
{
    DrawTexturedRectUV(colour, texture, left, top, right, bottom, 0.0f, 0.0f, 1.0f, 1.0f);
}

void QV7_Screen2D::DrawTexturedRectUV(D3DCOLOR colour, IDirect3DTexture9* texture, float left, float top,
                                      float right, float bottom, float u0, float v0, float u1, float v1)
{
    BindTextureClamped(texture);
    DrawQuad(colour, left, top, right, bottom, u0, v0, u1, v1);
}

void QV7_Screen2D::DrawLine2D(D3DCOLOR colour, float x0, float y0, float x1, float y1)
{
    if (!g_device)
        return;
    g_scene->SetTexture(nullptr, 0);
    // One segment from two vertices; the u values have no effect because stage 0 has no texture.
    const ScreenVertex line[2] = {{x0, y0, 0.0f, 1.0f, colour, 0.0f, 0.0f}, {x1, y1, 0.0f, 1.0f, colour, 1.0f, 0.0f}};
    g_device->SetFVF(kScreenFvf);
    g_device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ScreenVertex));
}

void QV7_Screen2D::DrawLine3D(D3DCOLOR colour, float x0, float y0, float z0, float x1, float y1, float z1)
{
    if (!g_device)
        return;
    g_scene->SetTexture(nullptr, 0);
    const WorldVertex line[2] = {{x0, y0, z0, colour, 0.0f, 0.0f}, {x1, y1, z1, colour, 1.0f, 0.0f}};
    g_device->SetFVF(kWorldFvf);
    g_device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(WorldVertex));
}

void QV7_Screen2D::DrawFade(int alpha)
{
    // 800 by 600 is used only when there is no engine to give the back-buffer size.
    float width = 800.0f, height = 600.0f;
    if (g_engine)
    {
        width = float(g_engine->m_PresentParameters.BackBufferWidth);
        height = float(g_engine->m_PresentParameters.BackBufferHeight);
    }
    // Only the low byte of alpha is used and RGB is 0: alpha 64 gives 0x40000000, which scales the
    // back buffer by 64/255, about a quarter; alpha 300 becomes 300 & 0xFF = 44.
    DrawMultiplied(D3DCOLOR(uint32_t(alpha & 0xFF) << 24), 0.0f, 0.0f, width, height);
}

void QV7_Screen2D::DrawConsoleBackground(float left, float top, float right, float bottom)
{
    // 0x50 is 80, so the rectangle's back buffer is scaled by 80/255, about 0.31.
    DrawMultiplied(0x50000000, left, top, right, bottom);
}

void QV7_Screen2D::DrawTexturedFade(int alpha, IDirect3DTexture9* texture)
{
    // The alpha is inverted and the RGB is white, so modulation passes the texture's colour
    // through unchanged: alpha 0 gives vertex alpha 255 (the texture at its own alpha), 64 gives
    // 191, and 255 gives 0 (nothing visible).
    const D3DCOLOR colour = D3DCOLOR(uint32_t((255 - alpha) & 0xFF) << 24 | 0x00FFFFFF);
    QV7_Scene& scene = *g_scene;
    BindTextureClamped(texture);
    scene.SetRenderState(FALSE, D3DRS_ALPHATESTENABLE);
    scene.SetRenderState(TRUE, D3DRS_ALPHABLENDENABLE);
    // Ordinary "over" blending: result = source*source alpha + back buffer*(1 - source alpha).
    scene.SetRenderState(D3DBLEND_SRCALPHA, D3DRS_SRCBLEND);
    scene.SetRenderState(D3DBLEND_INVSRCALPHA, D3DRS_DESTBLEND);
    ModulateStageZero();
    DrawQuad(colour, 0.0f, 0.0f, 1024.0f, 1024.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    // Blending stays on here; End2D's work space puts it back.
    scene.SetRenderState(TRUE, D3DRS_ALPHATESTENABLE);
}
