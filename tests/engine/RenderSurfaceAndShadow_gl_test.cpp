// Render-to-texture and shadows on the gl back-end: a picture drawn into a
// render surface and then drawn from it keeps its colours, and a box lit by a
// slanted sun darkens the plane below it where its shadow falls and nowhere
// beside it.
#include "EngineTestSupport.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_RenderSurface.h"
#include "engine/QV7_Shaders.h"
#include "engine/QV7_ShadowMap.h"

#include <cmath>

namespace
{
// Checks two things on the gl back-end: that a render surface passes its pixels through unchanged,
// and that shadow-map shadows land where the sun geometry puts them. GlPictureTest starts the
// engine on a 160 x 120 back buffer. It gives pre-transformed coloured quads, fixed-function
// states that pass colours and texels through unchanged, and a read-back of each presented frame.
// GlShadowTest builds a 36-vertex box in SetUp and draws it through the shadow map's effect in
// ShadowPass. ReceivingFrame then draws a white plane and the receiving pass, using the shadow
// map's m_LightView, m_LightProjection and m_Texture, so each test runs ShadowPass before it.
// ExpectProbes projects points on the plane to pixels and checks that each reads dark or white.
struct ColouredVertex
{
    // With D3DFVF_XYZRHW, x and y are pixel coordinates and rhw is 1, so no transform touches
    // them.
    float x, y, z, rhw;
    D3DCOLOR colour;
};
struct TexturedVertex
{
    float x, y, z, rhw;
    // Texture coordinates run 0..1 across the render surface's texture.
    float u, v;
};
struct WorldVertex
{
    // World-space position, transformed by the fixed pipeline or by the effect's matrices.
    float x, y, z;
    D3DCOLOR colour;
};

class GlPictureTest : public enginetest::EngineFixture
{
  protected:
    GlPictureTest()
    {
        // The back-buffer size is set before SetUp calls Start(), and the render-surface test
        // checks that the viewport width returns to 160.
        width = 160;
        height = 120;
    }
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The setting is written before Start() so the engine starts up with it.
        windows->m_Settings.Detail = 4;
        Start();
    }
    // Lighting, culling and blending are off, and sampling is point-filtered and clamped, so each
    // pixel takes exactly one vertex colour or texel; the exact-equality probes depend on this.
    // COLORARG1 is left for the caller to choose.
    static void PlainStates()
    {
        g_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        g_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        g_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        g_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        g_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        g_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        g_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        g_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        g_device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    static void Quad(float x0, float y0, float x1, float y1, D3DCOLOR colour)
    {
        // The vertex order top-left, top-right, bottom-left, bottom-right forms two triangles as a
        // strip.
        const ColouredVertex v[4] = {{x0, y0, 0.5f, 1.0f, colour},
                                     {x1, y0, 0.5f, 1.0f, colour},
                                     {x0, y1, 0.5f, 1.0f, colour},
                                     {x1, y1, 0.5f, 1.0f, colour}};
        g_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        g_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
    }
    gfx::PresentedFrame Present()
    {
        // A failed read is recorded as a test failure, and the (possibly empty) frame is still
        // returned.
        g_device->Present(nullptr, nullptr, nullptr, nullptr);
        gfx::PresentedFrame frame;
        EXPECT_TRUE(gfx::ReadPresentedFrame(g_device, frame));
        return frame;
    }
    static uint32_t At(const gfx::PresentedFrame& frame, int x, int y)
    {
        // Pixels are row-major; masking off alpha leaves 0xRRGGBB for the comparisons.
        return frame.pixels[size_t(y) * frame.width + x] & 0xFFFFFF;
    }
};

TEST_F(GlPictureTest, RenderSurfaceKeepsTheColoursDrawnIntoIt)
{
    QV7_RenderSurface* surface = QV7_RenderSurface::Create(64, 64, 0, 0);
    // The bottom-right quadrant is never drawn, so this clear colour is what the probes expect
    // there.
    surface->m_ClearColour = 0xFF0000FF;
    surface->BeginScene();
    PlainStates();
    g_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    g_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    // All quads sit at z 0.5 and none overlap, so the depth test hides nothing.
    g_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Red top left, green top right, white bottom left; the bottom right keeps the clear colour.
    Quad(0, 0, 32, 32, 0xFFFF0000);
    Quad(32, 0, 64, 32, 0xFF00FF00);
    Quad(0, 32, 32, 64, 0xFFFFFFFF);
    surface->EndScene();

    // The back buffer is the target again, with its own size.
    D3DVIEWPORT9 viewport{};
    // After EndScene the back buffer is the target again, so the viewport width must be 160 rather
    // than 64.
    g_device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 160u);

    g_device->BeginScene();
    // The black clear is what probes just outside the 64 x 64 picture read.
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    PlainStates();
    g_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // The surface's texture is sampled with the colour it was given in the first scene.
    g_device->SetTexture(0, surface->m_Texture);
    g_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    g_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Drawn 1:1 at (10, 20), pixel centres on texel centres.
    const float x0 = 10.0f - 0.5f, y0 = 20.0f - 0.5f;
    // With x0 = 9.5, texel 0 spans pixels 9.5..10.5 and so lands on pixel 10. Texel 63 lands on
    // pixel 73, and texel 32 lands on pixel 42.
    const TexturedVertex v[4] = {{x0, y0, 0.5f, 1.0f, 0.0f, 0.0f},
                                 {x0 + 64, y0, 0.5f, 1.0f, 1.0f, 0.0f},
                                 {x0, y0 + 64, 0.5f, 1.0f, 0.0f, 1.0f},
                                 {x0 + 64, y0 + 64, 0.5f, 1.0f, 1.0f, 1.0f}};
    g_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    g_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
    // Unbinding keeps the surface texture out of any later draw.
    g_device->SetTexture(0, nullptr);
    g_device->EndScene();
    const gfx::PresentedFrame frame = Present();

    struct Probe
    {
        int x, y;
        uint32_t colour;
    };
    // These are the corner pixels of each quadrant: red covers x 10..41, y 20..51; green covers x
    // 42..73; white covers y 52..83; blue is the clear colour. The last three probes lie one pixel
    // outside the picture and must be black.
    const Probe probes[] = {{10, 20, 0xFF0000}, {41, 51, 0xFF0000}, {42, 20, 0x00FF00}, {73, 51, 0x00FF00},
                            {10, 52, 0xFFFFFF}, {41, 83, 0xFFFFFF}, {42, 52, 0x0000FF}, {73, 83, 0x0000FF},
                            {9, 20, 0x000000},  {74, 83, 0x000000}, {10, 84, 0x000000}};
    for (const Probe& p : probes)
        EXPECT_EQ(At(frame, p.x, p.y), p.colour) << p.x << "," << p.y;
}

// The shadow tests' scene: a grey box of 100 x 100 x 100 held 50 to 150
// above a white plane, lit by a sun that travels along +x as it comes down,
// so that a point h above the plane throws its shadow h further along x.
class GlShadowTest : public GlPictureTest
{
  protected:
    // A probe is a point on the plane y = 0; a shadowed probe expects about 128 in each channel,
    // and any other probe expects 255.
    struct Probe
    {
        const char* where;
        float x, z;
        bool shadowed;
    };

    void SetUp() override
    {
        GlPictureTest::SetUp();
        shadow.Create();
        // ASSERT in SetUp stops the test before anything is drawn if the shadow map is not
        // enabled.
        ASSERT_EQ(shadow.m_Enabled, 1);
        effect = shadow.m_Shader->m_Effect;
        // The eye is above and behind the origin, so the plane, the box and its shadow along +x
        // are all in view.
        g_camera->SetEye(0.0f, 800.0f, -500.0f);
        g_camera->SetTarget(0.0f, 0.0f, 0.0f);
        const float lo[3] = {-50.0f, 50.0f, -50.0f}, hi[3] = {50.0f, 150.0f, 50.0f};
        auto corner = [&](int i) {
            // Bits 0, 1 and 2 of i pick hi or lo for x, y and z. For example, i = 5 gives (50, 50,
            // 50).
            return WorldVertex{i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2],
                               0xFF808080};
        };
        // Each face lists its four corners in order around the face; the index order 0,1,2,0,2,3
        // splits it into two triangles, giving 6 x 6 = 36 vertices.
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& f : faces)
            for (int k : {0, 1, 2, 0, 2, 3})
                box.push_back(corner(f[k]));
    }
    void TearDown() override
    {
        shadow.Destroy();
        GlPictureTest::TearDown();
    }

    void DrawWithEffect(D3DXHANDLE technique, const WorldVertex* vertices, D3DPRIMITIVETYPE type, UINT count)
    {
        // Only pass 0 is drawn, whatever count Begin returns.
        effect->SetTechnique(technique);
        UINT passes = 0;
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        // One plane only: the receiving pass needs no depth test here.
        if (technique == shadow.m_RenderScene)
            g_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        g_device->DrawPrimitiveUP(type, count, vertices, sizeof(WorldVertex));
        effect->EndPass();
        effect->End();
    }

    // A shadow pass drawing the box moved along x (and z) by each offset;
    // noted tells the shadow map of each draw, as the game's casters do.
    void ShadowPass(std::initializer_list<D3DXVECTOR3> offsets, bool noted = true)
    {
        // A fatal failure here returns from ShadowPass only, and the test goes on with the next
        // step.
        ASSERT_EQ(shadow.BeginShadowPass(kSun), 1);
        g_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        for (const D3DXVECTOR3& offset : offsets)
        {
            D3DXMATRIX world, worldView;
            D3DXMatrixTranslation(&world, offset.x, offset.y, offset.z);
            // D3DX uses row vectors, so world comes first: the offset is applied, then the camera
            // view.
            D3DXMatrixMultiply(&worldView, &world, &g_camera->m_View);
            effect->SetMatrix("g_mWorldView", &worldView);
            effect->SetMatrix("g_mProj", &g_camera->m_Projection);
            // 36 vertices give 12 triangles.
            DrawWithEffect(shadow.m_RenderShadow, box.data(), D3DPT_TRIANGLELIST, UINT(box.size() / 3));
            if (noted)
                shadow.NoteCaster(world, D3DXVECTOR3(0.0f, 100.0f, 0.0f), 87.0f);
        }
        shadow.EndShadowPass();
    }

    // The frame: the lit plane, then the receiving pass over it.
    gfx::PresentedFrame ReceivingFrame()
    {
        const WorldVertex plane[4] = {{-600.0f, 0.0f, -600.0f, 0xFFFFFFFF},
                                      {600.0f, 0.0f, -600.0f, 0xFFFFFFFF},
                                      {-600.0f, 0.0f, 600.0f, 0xFFFFFFFF},
                                      {600.0f, 0.0f, 600.0f, 0xFFFFFFFF}};
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // The fixed-function plane uses an identity world, matching g_mWorldView = view in the
        // receiving pass.
        g_device->SetTransform(D3DTS_WORLD, &identity);
        g_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        g_device->BeginScene();
        g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        PlainStates();
        g_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        g_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        g_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        // This first, lit draw is what unshadowed probes see: white, or 255 per channel.
        g_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, plane, sizeof plane[0]);

        D3DXMATRIX inverseView, viewToLight;
        // viewToLight = inverse(view) x lightView x lightProjection. It takes a camera-view point
        // back to world space and then into the light's clip space, where the receiving pass looks
        // it up in g_txShadow.
        D3DXMatrixInverse(&inverseView, nullptr, &g_camera->m_View);
        D3DXMatrixMultiply(&viewToLight, &inverseView, &shadow.m_LightView);
        D3DXMatrixMultiply(&viewToLight, &viewToLight, &shadow.m_LightProjection);
        effect->SetMatrix("g_mWorldView", &g_camera->m_View);
        effect->SetMatrix("g_mProj", &g_camera->m_Projection);
        effect->SetMatrix("g_mViewToLightProj", &viewToLight);
        effect->SetTexture("g_txShadow", shadow.m_Texture);
        // The receiving pass darkens the already-drawn plane where the map holds a caster nearer
        // the light.
        DrawWithEffect(shadow.m_RenderScene, plane, D3DPT_TRIANGLESTRIP, 2);
        g_device->SetTexture(0, nullptr);
        g_device->EndScene();
        return Present();
    }

    void ExpectProbes(const gfx::PresentedFrame& frame, std::initializer_list<Probe> probes, const char* when)
    {
        D3DXMATRIX viewProjection;
        D3DXMatrixMultiply(&viewProjection, &g_camera->m_View, &g_camera->m_Projection);
        for (const Probe& p : probes)
        {
            const D3DXVECTOR3 world(p.x, 0.0f, p.z);
            D3DXVECTOR3 ndc;
            D3DXVec3TransformCoord(&ndc, &world, &viewProjection);
            // NDC -1..1 maps to 0..width, and y is flipped because rows run downward. For example,
            // NDC (0, 0) gives pixel (80, 60).
            const int sx = int((ndc.x + 1.0f) * 0.5f * float(frame.width));
            const int sy = int((1.0f - ndc.y) * 0.5f * float(frame.height));
            const uint32_t pixel = At(frame, sx, sy);
            // Shifts 0, 8 and 16 take blue, green and red; all three must be within 4 of 128, or
            // exactly 255.
            for (int shift : {0, 8, 16})
            {
                const int channel = int((pixel >> shift) & 0xFF);
                if (p.shadowed)
                    EXPECT_NEAR(channel, 128, 4) << when << ": " << p.where;
                else
                    EXPECT_EQ(channel, 255) << when << ": " << p.where;
            }
        }
    }

    // The sun falls 1 for every 1 it moves along +x. The box's top at y 150 over x -50..50
    // therefore shades x 100..200, and its bottom at y 50 shades x 0..100.
    static inline const D3DXVECTOR3 kSun{1.0f, -1.0f, 0.0f};
    QV7_ShadowMap shadow;
    // The effect is taken from the shadow map's shader in SetUp.
    ID3DXEffect* effect = nullptr;
    std::vector<WorldVertex> box;
};

TEST_F(GlShadowTest, BoxShadowDarkensThePlaneBehindItOnly)
{
    // The box's shadow covers x 0..200, z -50..50 on the plane.
    ShadowPass({D3DXVECTOR3(0.0f, 0.0f, 0.0f)});
    // The x 150 point is shadowed by the top, x 40 by the bottom, and z ±200/250 lie outside the
    // box's z -50..50.
    ExpectProbes(ReceivingFrame(),
                 {{"under the box's top", 150.0f, 0.0f, true},
                  {"under the box's bottom", 40.0f, 10.0f, true},
                  {"up-sun of the box", -200.0f, 0.0f, false},
                  {"beside, towards the camera", 150.0f, -200.0f, false},
                  {"beside, away from the camera", 150.0f, 250.0f, false},
                  {"beyond the shadow", 350.0f, 0.0f, false}},
                 "one pass");
}

// Each pass clears only what the pass before drew, unless a draw went
// unnoted: then the next clears the whole map. Either way no shadow stays
// behind where its caster left.
TEST_F(GlShadowTest, AShadowLeavesNothingBehindWhenItsCasterMoves)
{
    // Moved to x -300, the box shades x -300..-100; at z ±250 it shades z 200..300 or -300..-200.
    // This is why the probes sit at (-150, ±250).
    const D3DXVECTOR3 there(-300.0f, 0.0f, 250.0f), elsewhere(-300.0f, 0.0f, -250.0f);
    // The second pass draws only the box at there, so both shadows from this pass must be gone
    // from the next frame.
    ShadowPass({D3DXVECTOR3(0.0f, 0.0f, 0.0f), elsewhere});
    ShadowPass({there});
    ExpectProbes(ReceivingFrame(),
                 {{"where the box was", 150.0f, 0.0f, false},
                  {"where the other box was", -150.0f, -250.0f, false},
                  {"under the moved box", -150.0f, 250.0f, true}},
                 "moved");
    // Without NoteCaster, the map has no record of this shadow's area, so only a full clear by the
    // next pass removes it.
    ShadowPass({D3DXVECTOR3(0.0f, 0.0f, 0.0f)}, false);
    ShadowPass({elsewhere});
    ExpectProbes(ReceivingFrame(),
                 {{"where the unnoted box was", 150.0f, 0.0f, false},
                  {"where the box was before that", -150.0f, 250.0f, false},
                  {"under the last box", -150.0f, -250.0f, true}},
                 "after an unnoted draw");
}
} // namespace
