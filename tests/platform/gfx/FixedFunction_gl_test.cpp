// The fixed-function emulation of the gl back-end against pixel values worked
// out by hand from Direct3D's documented formulas: every texture-stage
// operation and argument with 1x1 textures, the stage cascade, alpha testing,
// fog, blending, depth, culling, lighting and the texture formats.
#include "GlTestSupport.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using gltest::GlDeviceFixture;

// Texture T: a .5, r .25, g .5, b .75; diffuse D: a .25, r .5, g .5, b 1;
// texture factor F: a .75, r 1, g .25, b 0; specular S: r .125, g .25, b .375.
constexpr D3DCOLOR kTexel = 0x804080C0;
// Diffuse alpha .25 is what BLENDDIFFUSEALPHA blends by, and it is the CURRENT alpha in stage 0.
constexpr D3DCOLOR kDiffuse = 0x408080FF;
constexpr D3DCOLOR kFactor = 0xC0FF4000;
constexpr D3DCOLOR kSpecular = 0x00204060;

// One stage's states, in the order Apply sets them. Brace initialisers fill colourOp, colourArg1,
// colourArg2 and colourArg0, then alphaOp, alphaArg1, alphaArg2 and resultArg, so a case lists
// only as many as it changes. Alpha otherwise stays SELECTARG1 of the texture, and the result goes
// to CURRENT.
struct StageSetup
{
    DWORD colourOp, colourArg1, colourArg2, colourArg0;
    DWORD alphaOp = D3DTOP_SELECTARG1, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_DIFFUSE;
    DWORD resultArg = D3DTA_CURRENT;
};

// The stages from 0 up, with the centre pixel expected; the cascade test disables every stage past
// the list.
struct StageCase
{
    const char* name;
    std::vector<StageSetup> stages;
    int r, g, b;
};

class FixedFunctionTest : public GlDeviceFixture
{
  protected:
    // Each test starts with lighting off, the factor F set and a texture holding T.
    void SetUp() override
    {
        GlDeviceFixture::SetUp();
        texture = MakeTexture(D3DFMT_A8R8G8B8, &kTexel, 4);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    }
    void TearDown() override
    {
        // texture stays null when MakeTexture failed, so nothing is released then.
        if (texture)
            texture->Release();
        GlDeviceFixture::TearDown();
    }
    // Sets every state a StageSetup holds, so nothing from an earlier case remains on the stage.
    // Coordinates always come from set 0. withTexture false binds no texture, for the
    // missing-texture test.
    void Apply(DWORD stage, const StageSetup& s, bool withTexture = true)
    {
        device->SetTexture(stage, withTexture ? texture : nullptr);
        device->SetTextureStageState(stage, D3DTSS_COLOROP, s.colourOp);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, s.colourArg1);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, s.colourArg2);
        device->SetTextureStageState(stage, D3DTSS_COLORARG0, s.colourArg0);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, s.alphaOp);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, s.alphaArg1);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, s.alphaArg2);
        device->SetTextureStageState(stage, D3DTSS_RESULTARG, s.resultArg);
        device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    }
    // Clears, draws one quad over the whole target with the given diffuse, specular and depth, and
    // returns the centre pixel.
    uint32_t DrawCentre(D3DCOLOR diffuse = kDiffuse, D3DCOLOR specular = kSpecular, float z = 0.5f)
    {
        Begin();
        DrawQuad(0, 0, kSize, kSize, diffuse, specular, z);
        return At(Finish(), kSize / 2, kSize / 2);
    }
    // Draws the stages' output through the alpha test: the texture's colour
    // where it passes, the cleared black where it does not.
    void ExpectAlphaTest(DWORD function, DWORD reference, bool drawn)
    {
        device->SetRenderState(D3DRS_ALPHAFUNC, function);
        device->SetRenderState(D3DRS_ALPHAREF, reference);
        const uint32_t pixel = DrawCentre();
        // 64, 128, 192 is the texture's colour, which SELECTARG1 passes through when the pixel
        // survives.
        if (drawn)
            EXPECT_RGB_NEAR(pixel, 64, 128, 192, 2);
        else
            EXPECT_RGB_NEAR(pixel, 0, 0, 0, 0);
    }
    IDirect3DTexture9* texture = nullptr;
};

TEST_F(FixedFunctionTest, EveryColourOperationMatchesItsFormula)
{
    const DWORD T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, F = D3DTA_TFACTOR;
    // Worked with T, D and F as fractions. MODULATE gives .25 x .5 = .125, or 32 on red. ADDSMOOTH
    // gives T + D - TD = .625, or 159. BLENDFACTORALPHA gives .75T + .25D = .3125, or 80.
    // MODULATEINVCOLOR_ADDALPHA gives (1 - T)D + .5 = .875, or 223. DOTPRODUCT3 gives 4((T -
    // .5)·(D - .5)) = 4 x .125 = .5, or 128 on all three. SUBTRACT lists D first, so D - T gives
    // .25 (64) on red and blue.
    const StageCase cases[] = {
        {"SELECTARG1", {{D3DTOP_SELECTARG1, T, D, F}}, 64, 128, 192},
        {"SELECTARG2", {{D3DTOP_SELECTARG2, T, D, F}}, 128, 128, 255},
        {"MODULATE", {{D3DTOP_MODULATE, T, D, F}}, 32, 64, 191},
        {"MODULATE2X", {{D3DTOP_MODULATE2X, T, D, F}}, 64, 128, 255},
        {"MODULATE4X", {{D3DTOP_MODULATE4X, T, D, F}}, 128, 255, 255},
        {"ADD", {{D3DTOP_ADD, T, D, F}}, 191, 255, 255},
        {"ADDSIGNED", {{D3DTOP_ADDSIGNED, T, D, F}}, 64, 128, 255},
        {"ADDSIGNED2X", {{D3DTOP_ADDSIGNED2X, T, D, F}}, 128, 255, 255},
        {"SUBTRACT", {{D3DTOP_SUBTRACT, D, T, F}}, 64, 0, 64},
        {"ADDSMOOTH", {{D3DTOP_ADDSMOOTH, T, D, F}}, 159, 191, 255},
        {"BLENDDIFFUSEALPHA", {{D3DTOP_BLENDDIFFUSEALPHA, T, D, F}}, 112, 128, 239},
        {"BLENDTEXTUREALPHA", {{D3DTOP_BLENDTEXTUREALPHA, T, D, F}}, 96, 128, 223},
        {"BLENDFACTORALPHA", {{D3DTOP_BLENDFACTORALPHA, T, D, F}}, 80, 128, 207},
        {"BLENDTEXTUREALPHAPM", {{D3DTOP_BLENDTEXTUREALPHAPM, T, D, F}}, 128, 191, 255},
        {"BLENDCURRENTALPHA", {{D3DTOP_BLENDCURRENTALPHA, T, D, F}}, 112, 128, 239},
        {"PREMODULATE (next stage untextured)", {{D3DTOP_PREMODULATE, T, D, F}}, 64, 128, 192},
        {"MODULATEALPHA_ADDCOLOR", {{D3DTOP_MODULATEALPHA_ADDCOLOR, T, D, F}}, 128, 191, 255},
        {"MODULATECOLOR_ADDALPHA", {{D3DTOP_MODULATECOLOR_ADDALPHA, T, D, F}}, 159, 191, 255},
        {"MODULATEINVALPHA_ADDCOLOR", {{D3DTOP_MODULATEINVALPHA_ADDCOLOR, T, D, F}}, 128, 191, 255},
        {"MODULATEINVCOLOR_ADDALPHA", {{D3DTOP_MODULATEINVCOLOR_ADDALPHA, T, D, F}}, 223, 191, 191},
        {"DOTPRODUCT3", {{D3DTOP_DOTPRODUCT3, T, D, F}}, 128, 128, 128},
        {"MULTIPLYADD", {{D3DTOP_MULTIPLYADD, T, D, F}}, 255, 128, 191},
        {"LERP", {{D3DTOP_LERP, T, D, F}}, 64, 128, 255},
    };
    // BLENDCURRENTALPHA matches BLENDDIFFUSEALPHA because CURRENT in stage 0 is the diffuse.
    // PREMODULATE passes arg1 through when no textured stage follows.
    for (const StageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Apply(0, c.stages[0]);
        // With stage 1 disabled, stage 0's output is the pixel.
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        // A tolerance of 3 covers rounding, since the expected values come from fractions of 255;
        // for example, .375 is 95.6.
        EXPECT_RGB_NEAR(DrawCentre(), c.r, c.g, c.b, 3);
    }
}

TEST_F(FixedFunctionTest, ArgumentsModifiersAndTheStageCascade)
{
    const DWORD T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, C = D3DTA_CURRENT;
    // Read only by the "constant" case, where 0x10, 0x20 and 0x30 give 16, 32 and 48.
    device->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFF102030);
    // Complement gives 1 - T = .75, .5, .25, or 191, 127, 63. In the alpha cases stage 0 sets the
    // alpha, and stage 1 shows it through CURRENT with ALPHAREPLICATE. MODULATE gives .5 x .25 =
    // .125 (32), ADD .75 (191) and SUBTRACT .25 (64). BLENDFACTORALPHA gives .5 x .75 + .25 x .25
    // = .4375 (112). In the temp case stage 0 writes to TEMP, leaving CURRENT as the diffuse, so
    // stage 1 gets TD (32, 64, 191).
    const StageCase cases[] = {
        {"texture factor", {{D3DTOP_SELECTARG1, D3DTA_TFACTOR, D, C}}, 255, 64, 0},
        {"specular", {{D3DTOP_SELECTARG1, D3DTA_SPECULAR, D, C}}, 32, 64, 96},
        {"constant", {{D3DTOP_SELECTARG1, D3DTA_CONSTANT, D, C}}, 16, 32, 48},
        {"complement", {{D3DTOP_SELECTARG1, T | D3DTA_COMPLEMENT, D, C}}, 191, 127, 63},
        {"alpha replicate", {{D3DTOP_SELECTARG1, T | D3DTA_ALPHAREPLICATE, D, C}}, 128, 128, 128},
        {"current is diffuse in stage 0", {{D3DTOP_SELECTARG1, C, T, C}}, 128, 128, 255},
        {"temp keeps current untouched",
         {{D3DTOP_SELECTARG1, T, D, C, D3DTOP_SELECTARG1, T, D, D3DTA_TEMP},
          {D3DTOP_MODULATE, D3DTA_TEMP, C, C, D3DTOP_SELECTARG1, C, C}},
         32,
         64,
         191},
        {"second stage modulates the first",
         {{D3DTOP_SELECTARG1, T, D, C}, {D3DTOP_MODULATE, C, D, C, D3DTOP_SELECTARG1, C, C}},
         32,
         64,
         191},
        {"a disabled stage ends the cascade",
         {{D3DTOP_SELECTARG1, T, D, C}, {D3DTOP_DISABLE, T, D, C}, {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D, C}},
         64,
         128,
         192},
        {"alpha MODULATE",
         {{D3DTOP_SELECTARG1, T, D, C, D3DTOP_MODULATE, T, D},
          {D3DTOP_SELECTARG1, C | D3DTA_ALPHAREPLICATE, D, C, D3DTOP_SELECTARG1, C, C}},
         32,
         32,
         32},
        {"alpha ADD",
         {{D3DTOP_SELECTARG1, T, D, C, D3DTOP_ADD, T, D},
          {D3DTOP_SELECTARG1, C | D3DTA_ALPHAREPLICATE, D, C, D3DTOP_SELECTARG1, C, C}},
         191,
         191,
         191},
        {"alpha SELECTARG2",
         {{D3DTOP_SELECTARG1, T, D, C, D3DTOP_SELECTARG2, T, D},
          {D3DTOP_SELECTARG1, C | D3DTA_ALPHAREPLICATE, D, C, D3DTOP_SELECTARG1, C, C}},
         64,
         64,
         64},
        {"alpha SUBTRACT",
         {{D3DTOP_SELECTARG1, T, D, C, D3DTOP_SUBTRACT, T, D},
          {D3DTOP_SELECTARG1, C | D3DTA_ALPHAREPLICATE, D, C, D3DTOP_SELECTARG1, C, C}},
         64,
         64,
         64},
        {"alpha BLENDFACTORALPHA",
         {{D3DTOP_SELECTARG1, T, D, C, D3DTOP_BLENDFACTORALPHA, T, D},
          {D3DTOP_SELECTARG1, C | D3DTA_ALPHAREPLICATE, D, C, D3DTOP_SELECTARG1, C, C}},
         112,
         112,
         112},
        {"DOTPRODUCT3 fills alpha too",
         {{D3DTOP_DOTPRODUCT3, T, D, C, D3DTOP_SELECTARG1, T, D},
          {D3DTOP_SELECTARG1, C | D3DTA_ALPHAREPLICATE, D, C, D3DTOP_SELECTARG1, C, C}},
         128,
         128,
         128},
    };
    for (const StageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All four stages are set for each case. Stages past the list have colour and alpha
        // disabled and no texture, so a longer case cannot leave a stage on for a shorter one.
        for (DWORD stage = 0; stage < 4; ++stage)
        {
            if (stage < c.stages.size())
                Apply(stage, c.stages[stage]);
            else
            {
                device->SetTexture(stage, nullptr);
                device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
                device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            }
        }
        EXPECT_RGB_NEAR(DrawCentre(), c.r, c.g, c.b, 3);
    }
}

TEST_F(FixedFunctionTest, AMissingTextureReadsAsOpaqueWhite)
{
    // MODULATE of an unbound texture with D gives D itself, 128, 128, 255, as if the texel were
    // opaque white.
    Apply(0, {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT}, false);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    EXPECT_RGB_NEAR(DrawCentre(), 128, 128, 255, 2);
}

TEST_F(FixedFunctionTest, AlphaTestComparesWithTheReferenceOutOf255)
{
    struct Case
    {
        DWORD function, reference;
        bool drawn;
    };
    // The texture's alpha is 128.
    const Case cases[] = {
        {D3DCMP_NEVER, 0, false},          {D3DCMP_LESS, 128, false},    {D3DCMP_LESS, 129, true},
        {D3DCMP_EQUAL, 128, true},         {D3DCMP_EQUAL, 127, false},   {D3DCMP_LESSEQUAL, 128, true},
        {D3DCMP_LESSEQUAL, 127, false},    {D3DCMP_GREATER, 128, false}, {D3DCMP_GREATER, 127, true},
        {D3DCMP_NOTEQUAL, 128, false},     {D3DCMP_NOTEQUAL, 3, true},   {D3DCMP_GREATEREQUAL, 128, true},
        {D3DCMP_GREATEREQUAL, 129, false}, {D3DCMP_ALWAYS, 255, true}};
    // Selects T's colour and alpha, so the test compares 128 against the reference as given: LESS
    // fails at 128 and passes at 129.
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "function " << c.function << " reference " << c.reference);
        ExpectAlphaTest(c.function, c.reference, c.drawn);
    }
    // Disabled, the test passes everything.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // NEVER with the test disabled still draws, so the function is ignored while the test is off.
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NEVER);
    EXPECT_RGB_NEAR(DrawCentre(), 64, 128, 192, 2);
}

// An alpha test the stages' alpha always passes is left out of the program
// (it would keep the rasteriser from testing depth first): only where every
// pixel passes, and only while the texture stays opaque.
TEST_F(FixedFunctionTest, AnAlphaTestIsLeftOutOnlyWhereEveryPixelPasses)
{
    // Alpha 255 with the same colour ExpectAlphaTest looks for.
    constexpr D3DCOLOR kOpaque = 0xFF4080C0;
    IDirect3DTexture9* opaque = MakeTexture(D3DFMT_A8R8G8B8, &kOpaque, 4, 2);
    ASSERT_NE(opaque, nullptr);
    struct Case
    {
        const char* name;
        DWORD alphaOp, function, reference;
        D3DCOLOR rewrite; // 0: the texture as made
        bool drawn;
    };
    // An opaque texel always passes ">= 200", so that test may be left out; "> 255" never passes,
    // so it must stay. MODULATE with the diffuse's .25 gives 64, which fails ">= 200". The last
    // case rewrites the texture after it has been drawn opaque, so anything decided from its alpha
    // must be decided again.
    const Case cases[] = {
        {"opaque texel, >= 200", D3DTOP_SELECTARG1, D3DCMP_GREATEREQUAL, 200, 0, true},
        {"opaque texel, > 255", D3DTOP_SELECTARG1, D3DCMP_GREATER, 255, 0, false},
        {"opaque texel times the diffuse's 64", D3DTOP_MODULATE, D3DCMP_GREATEREQUAL, 200, 0, false},
        {"rewritten to alpha 16", D3DTOP_SELECTARG1, D3DCMP_GREATEREQUAL, 200, 0x104080C0, false},
    };
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only the last case rewrites: each of the 2 x 2 texels becomes 0x104080C0 before the
        // draw.
        if (c.rewrite)
        {
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(opaque->LockRect(0, &locked, nullptr, 0), D3D_OK);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &c.rewrite, 4);
            opaque->UnlockRect(0);
        }
        // Sets the case's alpha op, whose arguments are the texture and the diffuse. The opaque
        // texture is then bound over the one Apply bound.
        Apply(0, {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, c.alphaOp});
        device->SetTexture(0, opaque);
        ExpectAlphaTest(c.function, c.reference, c.drawn);
    }
    opaque->Release();
}

TEST_F(FixedFunctionTest, FogBlendsTowardsTheFogColour)
{
    // Diffuse only, fog colour pure green.
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00);
    auto setFloat = [&](D3DRENDERSTATETYPE state, float value)
    {
        DWORD bits;
        std::memcpy(&bits, &value, 4);
        device->SetRenderState(state, bits);
    };
    const D3DCOLOR red = 0xFFFF0000;

    // No fog mode: the specular alpha is the fog factor (0x40 = .25 of the colour).
    EXPECT_RGB_NEAR(DrawCentre(red, 0x40000000), 64, 191, 0, 3);

    // Table fog on the pre-transformed depth (the projection is not a perspective one).
    setFloat(D3DRS_FOGSTART, 0.0f);
    setFloat(D3DRS_FOGEND, 1.0f);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    // Linear table fog at depth .25 gives f = (end - z) / (end - start) = .75. Red keeps .75, or
    // 191, and green gets .25, or 64.
    EXPECT_RGB_NEAR(DrawCentre(red, 0, 0.25f), 191, 64, 0, 3);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
    // Density 2 at depth .5 makes the exponent 1. f = .368, giving 94 of red and 161 of green.
    setFloat(D3DRS_FOGDENSITY, 2.0f);
    EXPECT_RGB_NEAR(DrawCentre(red, 0, 0.5f), 94, 161, 0, 3); // exp(-1) = .368
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
    EXPECT_RGB_NEAR(DrawCentre(red, 0, 0.5f), 94, 161, 0, 3); // exp(-(1)^2)
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // With fog off the red comes through untouched.
    EXPECT_RGB_NEAR(DrawCentre(red, 0, 0.5f), 255, 0, 0, 0);

    // Vertex fog on transformed vertices: eye depth 0.5 between 0 and 1.
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    // Table mode NONE hands fog to the vertex mode.
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    struct Vertex
    {
        float x, y, z;
        D3DCOLOR colour;
    };
    const Vertex quad[4] = {{-1, 1, 0.5f, red}, {1, 1, 0.5f, red}, {-1, -1, 0.5f, red}, {1, -1, 0.5f, red}};
    Begin();
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    // Vertex linear fog at eye depth .5 gives f = .5: half red and half green, 128 each.
    EXPECT_RGB_NEAR(At(Finish(), 8, 8), 128, 128, 0, 3);
}

TEST_F(FixedFunctionTest, TransformedVerticesKeepDirect3DsOrientationAndWinding)
{
    struct Vertex
    {
        float x, y, z;
        D3DCOLOR colour;
    };
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Clockwise on screen (y up in clip space): the top-left quarter.
    const Vertex clockwise[6] = {{-1, 1, 0.5f, 0xFFFF0000}, {0, 1, 0.5f, 0xFFFF0000},
                                 {-1, 0, 0.5f, 0xFFFF0000}, {0, 1, 0.5f, 0xFFFF0000},
                                 {0, 0, 0.5f, 0xFFFF0000},  {-1, 0, 0.5f, 0xFFFF0000}};
    Begin();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, clockwise, sizeof(Vertex));
    gfx::PresentedFrame frame = Finish();
    EXPECT_RGB_NEAR(At(frame, 2, 2), 255, 0, 0, 0); // top left
    EXPECT_RGB_NEAR(At(frame, 7, 7), 255, 0, 0, 0); // last pixel of the quarter
    EXPECT_RGB_NEAR(At(frame, 8, 2), 0, 0, 0, 0);   // top right
    EXPECT_RGB_NEAR(At(frame, 2, 8), 0, 0, 0, 0);   // bottom left

    // The same triangles wound the other way are culled by the default CULLMODE CCW.
    const Vertex counter[3] = {
        {-1, 1, 0.5f, 0xFFFF0000}, {-1, 0, 0.5f, 0xFFFF0000}, {0, 1, 0.5f, 0xFFFF0000}};
    Begin();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(Vertex));
    EXPECT_RGB_NEAR(At(Finish(), 1, 1), 0, 0, 0, 0);
    // CULL_CW culls clockwise triangles instead, so the counter-clockwise one is now drawn.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    Begin();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(Vertex));
    EXPECT_RGB_NEAR(At(Finish(), 1, 1), 255, 0, 0, 0);
}

TEST_F(FixedFunctionTest, DepthTestAndBlending)
{
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Begin();
    // Red at .4 is drawn. Green at .6, behind it, fails the depth test. Blue at .2 covers the left
    // half in front, so pixel 12 stays red and pixel 3 turns blue.
    DrawQuad(0, 0, kSize, kSize, 0xFFFF0000, 0, 0.4f);
    DrawQuad(0, 0, kSize, kSize, 0xFF00FF00, 0, 0.6f); // behind: hidden
    DrawQuad(0, 0, kSize / 2, kSize, 0xFF0000FF, 0, 0.2f);
    gfx::PresentedFrame frame = Finish();
    EXPECT_RGB_NEAR(At(frame, 12, 8), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(At(frame, 3, 8), 0, 0, 255, 0);

    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Begin(0xFF0000FF);
    DrawQuad(0, 0, kSize, kSize, 0x80FF0000);
    // Alpha 0x80 is .502. SRCALPHA and INVSRCALPHA give red .502 x 255 = 128 and blue (1 - .502) x
    // 255 = 127 from the clear.
    EXPECT_RGB_NEAR(At(Finish(), 8, 8), 128, 0, 127, 2);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Begin(0xFF0000FF);
    DrawQuad(0, 0, kSize, kSize, 0x80FF0000);
    // ONE and ONE add the full red to the blue clear, giving 255, 0, 255.
    EXPECT_RGB_NEAR(At(Finish(), 8, 8), 255, 0, 255, 0);
}

// Clearing depth alone must leave the stencil as it was, whether the back-end
// clears the stencil with it (the stencil holds one known value all over) or
// keeps it value by value (it was drawn into).
TEST_F(FixedFunctionTest, DepthOnlyClearsKeepTheStencil)
{
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // Draws only where the stencil equals reference, and leaves the stencil as it is.
    auto stencilEqual = [&](DWORD reference)
    {
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILREF, reference);
    };

    // Stencil 3 all over, then depth cleared twice on its own.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 3);
    // Both depth-only clears pass a stencil value of 0, which must be ignored because
    // D3DCLEAR_STENCIL is not set. One clears the whole target and the other a 4 x 4 corner.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    const D3DRECT corner{0, 0, 4, 4};
    device->Clear(1, &corner, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    stencilEqual(3);
    DrawQuad(0, 0, kSize, kSize, 0xFF00FF00);
    gfx::PresentedFrame frame = Finish();
    // Pixel 1,1 lies in the corner clear and 12,12 outside it. Green at both means the stencil
    // still holds 3 in both.
    EXPECT_RGB_NEAR(At(frame, 1, 1), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(At(frame, 12, 12), 0, 255, 0, 0);

    // 7 written into the left half by a draw, then depth cleared on its own.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device->SetRenderState(D3DRS_STENCILREF, 7);
    // REPLACE with reference 7 writes 7 into the stencil under the left half.
    DrawQuad(0, 0, kSize / 2, kSize, 0xFFFF0000);
    // Clears colour and depth but not the stencil, which must keep 7 on the left and 0 on the
    // right.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    stencilEqual(7);
    DrawQuad(0, 0, kSize, kSize, 0xFF0000FF);
    frame = Finish();
    EXPECT_RGB_NEAR(At(frame, 3, 8), 0, 0, 255, 0);
    // The right half still holds 0, so it fails EQUAL 7 and stays black.
    EXPECT_RGB_NEAR(At(frame, 12, 8), 0, 0, 0, 0);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
}

TEST_F(FixedFunctionTest, DirectionalAndPointLightsWithMaterial)
{
    struct Vertex
    {
        float x, y, z;
        float nx, ny, nz;
    };
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // Ambient 0x20 is .125. With the material's ambient at (1,0,0), it adds .125 to red only.
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 0, 0, 1};
    device->SetMaterial(&material);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.5f, 0.25f, 0, 1};
    // The light's reversed direction, (0,0,-1), dotted with the normal (0,0,-1) is 1, so the whole
    // diffuse applies. Red is .5 + .125 = .625, or 159; green is .25, or 64.
    light.Direction = {0, 0, 1}; // into the screen, onto a surface facing the viewer
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    const Vertex quad[4] = {
        {-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    Begin();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    // diffuse .5, .25, 0 plus ambient .125 on the red channel only.
    EXPECT_RGB_NEAR(At(Finish(), 8, 8), 159, 64, 0, 2);

    // A point light half a unit before the quad, lit per vertex: each corner is
    // sqrt(3) away, attenuated by 1 / (1 + sqrt(3)) and facing it at cos = 1 / sqrt(3).
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1, 1, 1, 1};
    light.Position = {0, 0, -0.5f};
    light.Range = 10;
    light.Attenuation0 = 1;
    light.Attenuation1 = 1;
    device->SetLight(0, &light);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    Begin();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    // Each corner gets .366 x .577 = .211 of white light and white material, with ambient now 0,
    // so the pixel reads 54 on all three.
    EXPECT_RGB_NEAR(At(Finish(), 8, 8), 54, 54, 54, 2);
}

TEST_F(FixedFunctionTest, TextureFormatsKeepDirect3DsByteLayout)
{
    struct Case
    {
        const char* name;
        D3DFORMAT format;
        std::vector<uint8_t> bytes;
        int r, g, b, a;
    };
    // DXT blocks: colour 0 = pure red (0xF800), every index 0; alpha blocks opaque.
    const std::vector<uint8_t> dxtColour = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    std::vector<uint8_t> dxt3(8, 0xFF), dxt5 = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    dxt3.insert(dxt3.end(), dxtColour.begin(), dxtColour.end());
    dxt5.insert(dxt5.end(), dxtColour.begin(), dxtColour.end());
    // A4R4G4B4 0x8F4F gives alpha 8 (136), red F (255), green 4 (68) and blue F (255). R5G6B5
    // 0xF81F gives full red and blue with no green. A1R5G5B5 0x7C00 gives full red with the alpha
    // bit 0. X8R8G8B8 reads 255 alpha whatever the byte holds.
    const Case cases[] = {
        {"A8R8G8B8", D3DFMT_A8R8G8B8, {0xC0, 0x80, 0x40, 0x80}, 64, 128, 192, 128},
        {"X8R8G8B8 ignores alpha", D3DFMT_X8R8G8B8, {0xC0, 0x80, 0x40, 0x00}, 64, 128, 192, 255},
        {"A4R4G4B4", D3DFMT_A4R4G4B4, {0x4F, 0x8F}, 255, 68, 255, 136},
        {"R5G6B5", D3DFMT_R5G6B5, {0x1F, 0xF8}, 255, 0, 255, 255},
        {"A1R5G5B5", D3DFMT_A1R5G5B5, {0x00, 0x7C}, 255, 0, 0, 0},
        {"DXT1", D3DFMT_DXT1, dxtColour, 255, 0, 0, 255},
        {"DXT3", D3DFMT_DXT3, dxt3, 255, 0, 0, 255},
        {"DXT5", D3DFMT_DXT5, dxt5, 255, 0, 0, 255},
    };
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A format whose four texel rows count as one row is stored in blocks. Its texture gets 4
        // rather than 1 as MakeTexture's last argument, so the whole block is given.
        const bool blocks = gfx::RowCount(c.format, 4) == 1;
        IDirect3DTexture9* t = MakeTexture(c.format, c.bytes.data(), c.bytes.size(), blocks ? 4 : 1);
        ASSERT_NE(t, nullptr);
        device->SetTexture(0, t);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        EXPECT_RGB_NEAR(DrawCentre(), c.r, c.g, c.b, 2);
        // The alpha, through a second stage that shows it.
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        // Stage 1 copies stage 0's alpha into the colour, so red reads the alpha.
        device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
        const uint32_t alpha = DrawCentre();
        EXPECT_NEAR(gltest::Red(alpha), c.a, 2);
        // Stage 1 is disabled again, so the next case's colour draw shows stage 0 alone.
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTexture(0, nullptr);
        t->Release();
    }
}

class DxtUploadTest : public FixedFunctionTest
{
  protected:
    // Colours 0x7BEF (grey) and 0x001F (blue), alphas 200 and 40 with the six
    // between, every index used: the interpolated values are where two
    // decoders could part.
    const std::vector<uint8_t> block = {200,  40,   0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA,
                                        0xEF, 0x7B, 0x1F, 0x00, 0xE4, 0x1B, 0x4E, 0xB1};
    // Every texel of the block, colours then alphas, drawn four pixels a
    // texel with point sampling.
    std::vector<uint32_t> DrawBlock()
    {
        // One block. The function returns nothing if the texture cannot be made, so the size
        // assertions in the test fail.
        IDirect3DTexture9* t = MakeTexture(D3DFMT_DXT5, block.data(), block.size(), 4);
        if (!t)
            return {};
        device->SetTexture(0, t);
        // Point sampling, so each pixel shows exactly one texel without mixing.
        for (D3DSAMPLERSTATETYPE type : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER})
            device->SetSamplerState(0, type, D3DTEXF_POINT);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        std::vector<uint32_t> texels;
        // The first pass reads colours with stage 1 off; the second reads alphas through stage 1.
        for (bool alpha : {false, true})
        {
            device->SetTextureStageState(1, D3DTSS_COLOROP, alpha ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
            device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
            Begin();
            DrawQuad(0, 0, kSize, kSize, 0xFFFFFFFF);
            const gfx::PresentedFrame frame = Finish();
            // Reads the centre of each 4 x 4 pixel cell, x * 4 + 2. That is 16 values a pass, 32
            // in all, colours first.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texels.push_back(At(frame, x * 4 + 2, y * 4 + 2));
        }
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTexture(0, nullptr);
        t->Release();
        return texels;
    }
};

// A software rasteriser gets DXT textures decoded at upload; they must show
// what the driver's own S3TC shows.
TEST_F(DxtUploadTest, BlocksDecodedAtUploadMatchTheDriversS3tc)
{
    // Texel 0 uses the block's first colour, 0x7BEF. Its red 15 of 31 and green 31 of 63 expand to
    // 0x7B and 0x7D.
    const std::vector<uint32_t> decoded = DrawBlock();
    // The fixture is torn down and set up again. QV7_GL_SOFTWARE_S3TC is set only across SetUp, so
    // only the new device sees it. device and d3d are cleared first so SetUp starts from none.
    TearDown();
    device = nullptr;
    d3d = nullptr;
    setenv("QV7_GL_SOFTWARE_S3TC", "1", 1);
    SetUp();
    unsetenv("QV7_GL_SOFTWARE_S3TC");
    const std::vector<uint32_t> driver = DrawBlock();
    ASSERT_EQ(decoded.size(), 32u);
    ASSERT_EQ(driver.size(), 32u);
    for (size_t i = 0; i < decoded.size(); ++i)
    {
        // Indices below 16 are colours; the rest are alphas of the same texels.
        SCOPED_TRACE(i < 16 ? "colour of texel " + std::to_string(i)
                            : "alpha of texel " + std::to_string(i - 16));
        EXPECT_RGB_NEAR(decoded[i], gltest::Red(driver[i]), gltest::Green(driver[i]), gltest::Blue(driver[i]),
                        1);
    }
    // The block's ends come out as they are: texel 0 takes index 0 (grey).
    EXPECT_RGB_NEAR(decoded[0], 0x7B, 0x7D, 0x7B, 1);
}

TEST_F(FixedFunctionTest, BuffersWithDiscardAndIndexedDraws)
{
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    // A dynamic, write-only buffer of four pre-transformed colour vertices, filled once for each
    // half.
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(gltest::ColourVertex),
                                         D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, gltest::kColourVertexFvf,
                                         D3DPOOL_DEFAULT, &vertices),
              D3D_OK);
    // Six 16-bit indices, two triangles.
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    uint16_t* index = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&index), 0), D3D_OK);
    // The corners are 0 top-left, 1 top-right, 2 bottom-left and 3 bottom-right, making triangles
    // (0,1,2) and (1,3,2).
    const uint16_t quad[6] = {0, 1, 2, 1, 3, 2};
    std::memcpy(index, quad, sizeof quad);
    indices->Unlock();
    auto fill = [&](float left, float right, D3DCOLOR colour)
    {
        gltest::ColourVertex* v = nullptr;
        // DISCARD on the second fill replaces the contents while the red draw may still be queued.
        // That draw must keep its own vertices.
        ASSERT_EQ(vertices->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_DISCARD), D3D_OK);
        // Shifting by half a pixel puts the edges on pixel boundaries, since Direct3D 9 puts pixel
        // centres on whole coordinates.
        const float l = left - 0.5f, r = right - 0.5f, t = -0.5f, b = kSize - 0.5f;
        v[0] = {l, t, 0.5f, 1, colour, 0, 0, 0};
        v[1] = {r, t, 0.5f, 1, colour, 0, 0, 0};
        v[2] = {l, b, 0.5f, 1, colour, 0, 0, 0};
        v[3] = {r, b, 0.5f, 1, colour, 0, 0, 0};
        vertices->Unlock();
    };
    Begin();
    device->SetFVF(gltest::kColourVertexFvf);
    device->SetStreamSource(0, vertices, 0, sizeof(gltest::ColourVertex));
    device->SetIndices(indices);
    fill(0, 8, 0xFFFF0000);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    fill(8, 16, 0xFF00FF00);
    // The same four vertices drawn as a strip, without the indices.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    gfx::PresentedFrame frame = Finish();
    EXPECT_RGB_NEAR(At(frame, 3, 8), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(At(frame, 12, 8), 0, 255, 0, 0);
    // Stream and indices are unbound before the buffers are released.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vertices->Release();
    indices->Release();
}
} // namespace

// Draws from user memory with no device call between them go to the driver
// as one: they must still blend in their order, see a state set between them,
// and each sample its texture as it was when it was drawn.
TEST_F(FixedFunctionTest, RunsOfUserMemoryDrawsKeepOrderStateAndPictures)
{
    const uint32_t red = 0xFFFF0000;
    IDirect3DTexture9* picture = MakeTexture(D3DFMT_A8R8G8B8, &red, 4);
    ASSERT_NE(picture, nullptr);
    auto quad = [&](float left, float top, float right, float bottom, D3DCOLOR colour, D3DPRIMITIVETYPE type)
    {
        // The same half-pixel shift as the buffered quads.
        const float l = left - 0.5f, t = top - 0.5f, r = right - 0.5f, b = bottom - 0.5f;
        const gltest::ColourVertex strip[4] = {{l, t, 0.5f, 1, colour, 0, 0, 0},
                                               {r, t, 0.5f, 1, colour, 0, 1, 0},
                                               {l, b, 0.5f, 1, colour, 0, 0, 1},
                                               {r, b, 0.5f, 1, colour, 0, 1, 1}};
        // The strip's two triangles spelt out as a list, so both kinds of user-memory draw join
        // one run.
        const gltest::ColourVertex list[6] = {strip[0], strip[1], strip[2], strip[2], strip[1], strip[3]};
        EXPECT_EQ(device->DrawPrimitiveUP(type, 2, type == D3DPT_TRIANGLESTRIP ? strip : list,
                                          sizeof(gltest::ColourVertex)),
                  D3D_OK);
    };
    Begin();
    device->SetFVF(gltest::kColourVertexFvf);
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // Two 0x40 reds added with ONE and ONE give 0x80 at 3,3, which needs both draws in the run.
    quad(0, 0, 8, 8, 0xFF400000, D3DPT_TRIANGLESTRIP);
    quad(0, 0, 8, 8, 0xFF400000, D3DPT_TRIANGLELIST);
    quad(8, 0, 16, 8, 0xFF004000, D3DPT_TRIANGLESTRIP);
    // Blending is off for the blue quad over pixels 12 to 16, so it replaces the green there.
    // Pixel 14,3 is pure blue while 9,3 keeps 0x40 green.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    quad(12, 0, 16, 8, 0xFF0000FF, D3DPT_TRIANGLESTRIP);

    // The texture is rewritten between two draws with no device call between them.
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTexture(0, picture);
    quad(0, 8, 8, 16, 0xFFFFFFFF, D3DPT_TRIANGLESTRIP);
    D3DLOCKED_RECT locked{};
    // The texel turns green between two draws. The first bottom quad must still show red and the
    // second green.
    ASSERT_EQ(picture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF00FF00;
    picture->UnlockRect(0);
    quad(8, 8, 16, 16, 0xFFFFFFFF, D3DPT_TRIANGLESTRIP);
    device->SetTexture(0, nullptr);
    const gfx::PresentedFrame frame = Finish();
    EXPECT_RGB_NEAR(At(frame, 3, 3), 0x80, 0, 0, 1);
    EXPECT_RGB_NEAR(At(frame, 9, 3), 0, 0x40, 0, 1);
    EXPECT_RGB_NEAR(At(frame, 14, 3), 0, 0, 255, 0);
    EXPECT_RGB_NEAR(At(frame, 3, 12), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(At(frame, 12, 12), 0, 255, 0, 0);
    picture->Release();
}

namespace
{
// Fills from _11 row by row; values not given stay 0.
D3DMATRIX Matrix(std::initializer_list<float> values)
{
    D3DMATRIX m{};
    float* out = &m._11;
    for (float v : values)
        *out++ = v;
    return m;
}

// Row-major product a·b, so a row vector transformed by m goes through a first, then b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m.m[r][c] += a.m[r][k] * b.m[k][c];
    return m;
}

// What the reflective water asks of the layer: a user clip plane given in
// world space, texture coordinates from camera-space positions projected onto
// the screen (COUNT3 | PROJECTED, v = 0 at the top), and a bump map whose red
// and green move the next stage's coordinates through the bump matrix.
TEST_F(FixedFunctionTest, ClipPlaneInWorldSpaceProjectedScreenCoordinatesAndBumpOffsets)
{
    // The eye 5 before the origin and 2 to its right (+x), a 90 degree
    // perspective (near 1, far 100); a red wall at z = 0 fills the view.
    const D3DMATRIX identity = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // The fourth row translates by (-2, 0, 5), putting the eye at x 2, z -5.
    const D3DMATRIX view = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2, 0, 5, 1});
    const float q = 100.0f / 99.0f;
    // x and y pass unchanged and w = z. Depth is q(z - 1), which after the divide by z is 0 at z =
    // 1 and 1 at z = 100.
    const D3DMATRIX projection = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0});
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    struct Vertex
    {
        float x, y, z;
        D3DCOLOR colour;
    };
    const Vertex wall[4] = {{-20, 20, 0, 0xFFFF0000},
                            {20, 20, 0, 0xFFFF0000},
                            {-20, -20, 0, 0xFFFF0000},
                            {20, -20, 0, 0xFFFF0000}};
    auto drawWall = [&]
    {
        Begin();
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, wall, sizeof(Vertex));
        return Finish();
    };
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

    // Keep world x >= 0: world x = 0 is view x = -2, 0.4 left of the centre (pixel 4.8).
    const float plane[4] = {1, 0, 0, 0};
    device->SetClipPlane(0, plane);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    gfx::PresentedFrame frame = drawWall();
    // Pixel 3 lies left of 4.8 and is clipped to black; pixel 6 is kept red.
    EXPECT_RGB_NEAR(At(frame, 3, 8), 0, 0, 0, 0);
    EXPECT_RGB_NEAR(At(frame, 6, 8), 255, 0, 0, 0);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    frame = drawWall();
    // With the plane off, pixel 3 is drawn.
    EXPECT_RGB_NEAR(At(frame, 3, 8), 255, 0, 0, 0);

    // A 2 x 2 picture laid on the screen from camera-space positions: each
    // quarter of the screen shows its texel.
    const D3DCOLOR quarters[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    IDirect3DTexture9* picture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(picture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Texel i goes to row i / 2 and column i % 2: red and green on top, blue and white below.
    for (int i = 0; i < 4; ++i)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + (i / 2) * locked.Pitch + (i % 2) * 4, &quarters[i],
                    4);
    picture->UnlockRect(0);
    // For a row vector (x, y, z, w) this gives u = .5x + .5w, v = -.5y + .5w and a third
    // coordinate of w. Divided by that third coordinate, u = .5 + .5x/w and v = .5 - .5y/w: screen
    // positions from 0 to 1 with v = 0 at the top.
    const D3DMATRIX toScreen = Matrix({0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 1, 1});
    // Projection first, then toScreen, so one matrix takes camera-space positions to screen
    // coordinates.
    const D3DMATRIX projected = Multiply(projection, toScreen);
    auto projectOn = [&](DWORD stage)
    {
        device->SetTexture(stage, picture);
        device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
        // The stage's coordinates are camera-space positions rather than vertex data.
        device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
        device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &projected);
        for (D3DSAMPLERSTATETYPE type : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER})
            device->SetSamplerState(stage, type, D3DTEXF_POINT);
        // Clamping keeps coordinates pushed past 1 by the bump offset on the edge texel.
        for (D3DSAMPLERSTATETYPE type : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV})
            device->SetSamplerState(stage, type, D3DTADDRESS_CLAMP);
    };
    projectOn(0);
    frame = drawWall();
    EXPECT_RGB_NEAR(At(frame, 4, 4), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(At(frame, 12, 4), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(At(frame, 4, 12), 0, 0, 255, 0);
    EXPECT_RGB_NEAR(At(frame, 12, 12), 255, 255, 255, 0);

    // A bump map of red 1, green 0 through the matrix (0.5, 0; 0, 0.5) moves
    // the next stage's coordinates half the picture right: the left quarters
    // show the right texels, the right ones stay clamped at the edge.
    const D3DCOLOR bumpTexel = 0xFFFF0000;
    // Offset = bump matrix x (red, green) = (.5 x 1, .5 x 0) = (.5, 0), added to stage 1's u.
    IDirect3DTexture9* bump = MakeTexture(D3DFMT_A8R8G8B8, &bumpTexel, 4);
    device->SetTexture(0, bump);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    auto setFloat = [&](D3DTEXTURESTAGESTATETYPE type, float value)
    {
        DWORD bits;
        std::memcpy(&bits, &value, 4);
        device->SetTextureStageState(0, type, bits);
    };
    setFloat(D3DTSS_BUMPENVMAT00, 0.5f);
    setFloat(D3DTSS_BUMPENVMAT01, 0.0f);
    setFloat(D3DTSS_BUMPENVMAT10, 0.0f);
    setFloat(D3DTSS_BUMPENVMAT11, 0.5f);
    projectOn(1);
    // With stage 2 disabled, the pixel is stage 1's texel.
    device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    frame = drawWall();
    // Top left: u .25 + .5 = .75 gives the green texel. Top right: .75 + .5 = 1.25 clamps to the
    // same green. Bottom left shows white.
    EXPECT_RGB_NEAR(At(frame, 4, 4), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(At(frame, 12, 4), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(At(frame, 4, 12), 255, 255, 255, 0);
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    bump->Release();
    picture->Release();
}
} // namespace

// A world transform set between two draws from user memory is the only call
// between them: the second must still be drawn where it puts it.
TEST_F(FixedFunctionTest, ATransformSetBetweenUserMemoryDrawsMovesTheNextOne)
{
    struct WorldVertex
    {
        float x, y, z;
        D3DCOLOR colour;
    };
    auto square = [&](D3DCOLOR colour)
    {
        // The top left quarter of clip space.
        const WorldVertex strip[4] = {
            {-1, 1, 0.5f, colour}, {0, 1, 0.5f, colour}, {-1, 0, 0.5f, colour}, {0, 0, 0.5f, colour}};
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(WorldVertex)), D3D_OK);
    };
    const D3DMATRIX identity = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // A translation by (1, -1) in the fourth row moves the top-left quarter of clip space to the
    // bottom-right one.
    const D3DMATRIX acrossAndDown = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -1, 0, 1});
    Begin();
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // All three transforms are identity, so vertex positions are clip positions.
    for (D3DTRANSFORMSTATETYPE state : {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD})
        device->SetTransform(state, &identity);
    square(0xFFFF0000);
    device->SetTransform(D3DTS_WORLD, &acrossAndDown);
    square(0xFF00FF00);
    const gfx::PresentedFrame frame = Finish();
    const int w = frame.width, h = frame.height;
    EXPECT_RGB_NEAR(At(frame, w / 4, h / 4), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(At(frame, 3 * w / 4, 3 * h / 4), 0, 255, 0, 0);
    // Red at the top left and green at the bottom right show the green square used the new world,
    // not the identity of the draw before it.
    EXPECT_RGB_NEAR(At(frame, 3 * w / 4, h / 4), 0, 0, 0, 0);
}

// A 16 x 16 picture with five levels, each a different pattern, so that how
// the levels and texels are mixed shows in every pixel.
IDirect3DTexture9* MipPattern(IDirect3DDevice9* device)
{
    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks for the full chain: 16, 8, 4, 2 and 1, five levels.
    EXPECT_EQ(device->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    for (UINT level = 0; texture && level < texture->GetLevelCount(); ++level)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        const UINT size = 16 >> level;
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x)
                static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] =
                    0xFF000000u | ((x * 37 + y * 11 + level * 50) & 0xFF) << 16 | ((x * y * 13) & 0xFF) << 8 |
                    (level * 60 + (x ^ y) * 9) % 256;
        texture->UnlockRect(level);
    }
    return texture;
}

TEST_F(FixedFunctionTest, AnisotropicFilteringOfScreenSpriteAtOneScaleIsTrilinear)
{
    IDirect3DTexture9* picture = MipPattern(device);
    ASSERT_NE(picture, nullptr);
    device->SetTexture(0, picture);
    Apply(0, {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    // Maximum anisotropy stays 4 through every draw; only the filter changes.
    device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 4);
    // The sprite's pixels, and the anisotropy the driver was asked for while drawing it.
    float anisotropy = 0.0f;
    // Sets the min and mag filters and draws a white quad. It records the anisotropy of the
    // sampler bound while drawing and returns the pixels.
    auto draw = [&](DWORD filter, float bottom)
    {
        device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        Begin();
        DrawQuad(3.3f, 2.6f, 13.3f, bottom, 0xFFFFFFFF);
        GLint sampler = 0;
        // The sampler bound at draw time holds the settings the back-end handed the driver.
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        glGetSamplerParameterfv(GLuint(sampler), GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        return Finish().pixels;
    };
    // A 16 x 16 sprite on 10 x 10 pixels, as the menu's particles: trilinear filtering, the same pixels.
    const std::vector<uint32_t> trilinear = draw(D3DTEXF_LINEAR, 12.6f);
    // Sixteen texels over 10 pixels is 1.6 a pixel both across and down. Nothing is stretched one
    // way, so anisotropic filtering adds nothing and the driver is asked for 1.
    EXPECT_EQ(draw(D3DTEXF_ANISOTROPIC, 12.6f), trilinear);
    EXPECT_EQ(anisotropy, 1.0f);
    // Squeezed to 10 x 4 it covers more texels down than across: filtered
    // anisotropically where the driver can. (A software rasteriser leaves it
    // out of the caps, for its cost, but a sampler asking for it still gets it.)
    GLfloat most = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    // At 10 x 4 pixels the footprint is 1.6 texels across and 4 down. Where the driver allows 4,
    // the sampler gets the full 4 from MAXANISOTROPY.
    if (most >= 4.0f)
    {
        draw(D3DTEXF_ANISOTROPIC, 6.6f);
        EXPECT_EQ(anisotropy, 4.0f);
    }
    device->SetTexture(0, nullptr);
    picture->Release();
}
