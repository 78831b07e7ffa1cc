// The trees' billboard GLSL.
#include "engine/effects/QV7_TreesEffect.h"

#include "platform/d3dx/EffectDescription.h"

namespace
{
// The quad turns only about the vertical: a corner's x runs along the horizontal at right angles
// to the line to the eye, and its y runs straight up from the foot. The atlas cell is the seen
// angle less the yaw, counted in eighths of a turn and rounded. GLSL's mod keeps negative angles
// in 0..7, so a difference of -90 degrees gives -2, then cell 6 and offset (0.5, 0.5), while +90
// degrees gives cell 2 and offset (0.5, 0). An eye straight above the foot falls back to a fixed
// facing rather than divide by zero. Fog is measured along view z, and a range of zero or less
// leaves the picture unfogged.
const char* const kVertex = R"GLSL(
in vec4 a_Position;
in vec4 a_TexCoord0;
in vec4 a_TexCoord1;
uniform mat4 View;
uniform mat4 Proj;
uniform vec4 CamPosition;
uniform float Distance;
uniform float FogStart;
uniform float FogEnd;
out vec2 v_Uv;
out float v_Shown;
out float v_Fog;
out float v_Height;
void main()
{
    vec3 tree = a_TexCoord0.xyz;
    vec2 toEye = CamPosition.xz - tree.xz;
    float apart = length(toEye);
    vec2 facing = apart > 0.001 ? toEye / apart : vec2(0.0, -1.0);
    // The camera's right seen from here: D3D's look-at right for a forward of -facing.
    vec3 right = vec3(-facing.y, 0.0, facing.x);
    vec3 world = tree + right * a_Position.x + vec3(0.0, a_Position.y, 0.0);
    vec4 view = View * vec4(world, 1.0);
    gl_Position = Proj * view;
    float seen = atan(toEye.x, toEye.y) - a_TexCoord0.w;
    float cell = mod(floor(seen / 6.2831853 * 8.0 + 0.5), 8.0);
    v_Uv = a_TexCoord1.xy + vec2(mod(cell, 4.0) * 0.25, floor(cell / 4.0) * 0.5);
    // The mesh pass draws a tree while its foot lies nearer the eye than
    // Distance, measured in three dimensions; the billboard takes over from
    // that same distance, so from the road or from a hill every tree is drawn
    // one way or the other. A hair of overlap keeps rounding on either side
    // from leaving a tree out.
    vec3 fromEye = tree - CamPosition.xyz;
    v_Shown = dot(fromEye, fromEye) >= Distance * Distance * 0.99999 ? 1.0 : 0.0;
    float range = FogEnd - FogStart;
    v_Fog = range > 0.0 ? clamp((FogEnd - view.z) / range, 0.0, 1.0) : 1.0;
    v_Height = world.y;
}
)GLSL";

// The reflection variant drops pixels under the water line before the lookup. Both variants drop
// hidden billboards and cut-out texels, and mix from the fog colour at v_Fog 0 to a slightly
// darkened picture at 1.
std::string Fragment(bool reflection)
{
    return std::string(R"GLSL(
uniform sampler2D BillBoardTexture;
uniform float AlphaRef;
uniform float WaterHeight;
uniform vec4 FogColour;
in vec2 v_Uv;
in float v_Shown;
in float v_Fog;
in float v_Height;
out vec4 o_Colour;
void main()
{
)GLSL") + (reflection ? "    if (v_Height < WaterHeight) discard;\n" : "") +
           R"GLSL(    vec4 picture = texture(BillBoardTexture, v_Uv);
    if (v_Shown < 0.5 || picture.a < AlphaRef)
        discard;
    o_Colour = vec4(mix(FogColour.rgb, picture.rgb * 0.95, v_Fog), 1.0);
}
)GLSL";
}

d3dx::PassDescription Pass(bool reflection)
{
    d3dx::PassDescription pass;
    pass.name = "P0";
    // Opaque cut-outs: blending is off, depth is tested and written so the kept texels hide what
    // lies behind them, and culling is off so the quad shows however its corners wind.
    pass.states = {{D3DRS_ALPHABLENDENABLE, FALSE},
                   {D3DRS_ZENABLE, D3DZB_TRUE},
                   {D3DRS_ZWRITEENABLE, TRUE},
                   {D3DRS_CULLMODE, D3DCULL_NONE}};
    pass.samplers.emplace_back(0, "BillBoardTexture");
    pass.vertexSource = kVertex;
    pass.fragmentSource = Fragment(reflection);
    return pass;
}

// The parameters are declared by name for the renderer to set; the two techniques differ only in
// the water-line discard.
std::string Build()
{
    using d3dx::ParameterType;
    d3dx::EffectDescription description;
    for (const char* name : {"InvView", "Proj", "View"})
        description.parameters.push_back({name, ParameterType::Matrix, 1});
    description.parameters.push_back({"BillBoardTexture", ParameterType::Texture, 1});
    for (const char* name : {"CamPosition", "CamDirection", "FogColour"})
        description.parameters.push_back({name, ParameterType::Vector, 1});
    for (const char* name : {"AlphaRef", "Distance", "WaterHeight", "FogStart", "FogEnd"})
        description.parameters.push_back({name, ParameterType::Float, 1});
    description.techniques.push_back({"TTree", {Pass(false)}});
    description.techniques.push_back({"TTree2", {Pass(true)}});
    return d3dx::WriteEffectDescription(description);
}
} // namespace

const std::string& TreesEffectSource()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::string bytes = Build();
    return bytes;
}
