// An effect's program on the gl back-end takes part in the device's alpha
// test and fog through qv7_AfterShader; the back-end builds it for the states
// of each draw, so one program drawn under changing states must follow each.
#include "platform/gfx/Programs.h"
#include "tests/platform/gfx/GlTestSupport.h"

#include <cstring>

namespace
{
// Render states hold a float as its bit pattern in a DWORD, so FOGSTART and FOGEND go through this
// copy.
DWORD Bits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

const char* const kVertex = R"GLSL(
in vec4 a_Position;
void main()
{
    gl_Position = vec4(a_Position.xyz, 1.0);
}
)GLSL";

// Red with the alpha and fog factor it is given.
const char* const kFragment = R"GLSL(
uniform float Alpha;
uniform float FogFactor;
out vec4 o_Colour;
void main()
{
    o_Colour = qv7_AfterShader(vec4(1.0, 0.0, 0.0, Alpha), FogFactor);
}
)GLSL";

class EffectProgramTest : public gltest::GlDeviceFixture
{
  protected:
    // Sets the two uniforms the fragment shader reads. It then draws a quad over all of clip space
    // at depth 0.5, so the centre pixel shows the program's output.
    void DrawWith(gfx::Program* program, float alpha, float fog)
    {
        gfx::SetProgramFloats(program, "Alpha", &alpha, 1);
        gfx::SetProgramFloats(program, "FogFactor", &fog, 1);
        struct Vertex
        {
            float x, y, z;
        };
        const Vertex quad[4] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
        device->SetFVF(D3DFVF_XYZ);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    }
    uint32_t Picture(gfx::Program* program, float alpha, float fog)
    {
        // Cleared to opaque blue first, so a discarded quad leaves 0xFF0000FF at the centre.
        Begin(0xFF0000FF);
        DrawWith(program, alpha, fog);
        return At(Finish(), kSize / 2, kSize / 2);
    }
};

TEST_F(EffectProgramTest, OneProgramFollowsTheAlphaTestAndFogOfEachDraw)
{
    std::string log;
    // On failure CreateProgram's log is printed by the assertion.
    gfx::Program* program = gfx::CreateProgram(device, kVertex, kFragment, &log);
    ASSERT_NE(program, nullptr) << log;
    gfx::UseProgram(device, program);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00);
    device->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
    device->SetRenderState(D3DRS_FOGEND, Bits(1.0f));

    const struct
    {
        const char* what;
        BOOL alphaTest;
        DWORD function, reference;
        BOOL fog;
        float alpha, fogFactor;
        uint32_t want; // 0xFF0000FF: the clear colour, the quad discarded
    } cases[] = {
        {"plain", FALSE, D3DCMP_GREATER, 200, FALSE, 0.5f, 0.0f, 0xFFFF0000},
        {"alpha above the reference", TRUE, D3DCMP_GREATER, 100, FALSE, 0.5f, 0.0f, 0xFFFF0000},
        {"alpha under the reference", TRUE, D3DCMP_GREATER, 200, FALSE, 0.5f, 0.0f, 0xFF0000FF},
        {"another function", TRUE, D3DCMP_LESS, 200, FALSE, 0.5f, 0.0f, 0xFFFF0000},
        {"the test off again", FALSE, D3DCMP_LESS, 100, FALSE, 0.5f, 0.0f, 0xFFFF0000},
        {"fogged all the way", FALSE, D3DCMP_LESS, 100, TRUE, 0.5f, 0.0f, 0xFF00FF00},
        {"fog factor 1", FALSE, D3DCMP_LESS, 100, TRUE, 0.5f, 1.0f, 0xFFFF0000},
        {"fog off again", FALSE, D3DCMP_LESS, 100, FALSE, 0.5f, 0.0f, 0xFFFF0000},
        {"fogged and discarded", TRUE, D3DCMP_GREATER, 200, TRUE, 0.5f, 0.0f, 0xFF0000FF},
    };
    // One program serves every case. Only render states and uniforms change between draws, so each
    // draw must pick up the alpha test and fog as just set, including after they are turned off
    // again.
    for (const auto& c : cases)
    {
        device->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
        device->SetRenderState(D3DRS_ALPHAFUNC, c.function);
        device->SetRenderState(D3DRS_ALPHAREF, c.reference);
        device->SetRenderState(D3DRS_FOGENABLE, c.fog);
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        // Alpha is forced to 255 before comparing, since the written alpha follows the 0.5 given.
        // Alpha 0.5 is about 128 out of 255: it passes GREATER 100 but fails GREATER 200, leaving
        // the blue clear. Fog factor 0 gives all fog colour (green), and factor 1 gives the quad's
        // own red.
        EXPECT_EQ(Picture(program, c.alpha, c.fogFactor) | 0xFF000000u, c.want) << c.what;
    }
    // The program is unbound before it is destroyed.
    gfx::UseProgram(device, nullptr);
    gfx::DestroyProgram(device, program);
}
} // namespace
