// The effects' programs on the gl back-end. An effect that takes part in the
// alpha test or the fog (through the functions of EffectFragmentPrologue) is
// built once for each alpha function and fog formula it is drawn with, the
// first time it is; the others are built once. Each build keeps its own
// uniform locations and types, and is sent the effect's values again when
// they changed since it last drew.
#include "platform/gfx/gl/GlDevice.h"

#include "platform/gfx/gl/GlLink.h"
#include "platform/gfx/gl/GlShaderSource.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace gfx::gl
{
namespace
{
// Where a value goes in one build: its location and the declared type and
// size that say how its floats are grouped; location -1 when the build has
// no such uniform (the compiler drops unused ones).
struct UniformSlot
{
    int location = -1;
    GLenum type = 0;
    GLint size = 0;
};

UniformSlot FindSlot(unsigned program, const std::string& name)
{
    UniformSlot slot;
    slot.location = glGetUniformLocation(program, name.c_str());
    if (slot.location < 0)
        return slot;
    GLuint index = GL_INVALID_INDEX;
    const char* names[] = {name.c_str()};
    glGetUniformIndices(program, 1, names, &index);
    if (index == GL_INVALID_INDEX)
    {
        const std::string element = name + "[0]";
        const char* elements[] = {element.c_str()};
        glGetUniformIndices(program, 1, elements, &index);
    }
    if (index == GL_INVALID_INDEX)
    {
        slot.location = -1;
        return slot;
    }
    char buffer[256];
    glGetActiveUniform(program, index, sizeof buffer, nullptr, &slot.size, &slot.type, buffer);
    return slot;
}

void Upload(const UniformSlot& slot, const std::vector<float>& values)
{
    const GLsizei n = GLsizei(values.size());
    switch (slot.type)
    {
    case GL_FLOAT_MAT4:
        glUniformMatrix4fv(slot.location, std::min<GLsizei>(slot.size, n / 16), GL_FALSE, values.data());
        break;
    case GL_FLOAT_VEC4:
        glUniform4fv(slot.location, std::min<GLsizei>(slot.size, n / 4), values.data());
        break;
    case GL_FLOAT_VEC3:
        glUniform3fv(slot.location, std::min<GLsizei>(slot.size, n / 4 > 0 ? n / 4 : 1), values.data());
        break;
    case GL_FLOAT_VEC2:
        glUniform2fv(slot.location, 1, values.data());
        break;
    default:
        glUniform1fv(slot.location, std::min<GLsizei>(slot.size, n), values.data());
        break;
    }
}

// One build of an effect's program.
struct Build
{
    unsigned id = 0;
    int viewport = -1, alphaTest = -1, fog = -1, fogColour = -1;
    std::map<std::string, UniformSlot> floats;
    std::map<std::string, int> ints;
    uint64_t sentVersion = 0; // the values' version it was last sent
};

// An effect's program: its sources and a build for each alpha function and
// fog formula it draws with.
class GlProgram : public Program
{
  public:
    std::string vertexSource, fragmentSource;
    bool alphaTested = false, fogged = false;
    std::map<int, Build> builds;
    uint64_t version = 1; // grows each time a draw finds the values changed

    static int Key(int alphaFunction, int fogFormula) { return alphaFunction * 4 + fogFormula; }

    // The build for the states, made when first needed; null when it does
    // not build. Why it failed goes to log, else to stderr: once, when it
    // first fails, not at every draw.
    Build* BuildFor(int alphaFunction, int fogFormula, std::string* log = nullptr)
    {
        if (!alphaTested)
            alphaFunction = 0;
        if (!fogged)
            fogFormula = 0;
        const int key = Key(alphaFunction, fogFormula);
        auto found = builds.find(key);
        if (found != builds.end())
            return found->second.id ? &found->second : nullptr;
        Build& build = builds[key];
        std::string failure;
        build.id = LinkProgram(vertexSource,
                               EffectFragmentPrologue(alphaFunction, fogFormula) + fragmentSource, &failure);
        if (!build.id)
        {
            if (log)
                *log = failure;
            else
                std::fprintf(stderr, "An effect's program did not build for its states: %s\n", failure.c_str());
            return nullptr;
        }
        build.viewport = glGetUniformLocation(build.id, "qv7_Viewport");
        build.alphaTest = glGetUniformLocation(build.id, "qv7_AlphaTest");
        build.fog = glGetUniformLocation(build.id, "qv7_Fog");
        build.fogColour = glGetUniformLocation(build.id, "qv7_FogColour");
        return &build;
    }

    void Send(Build& build)
    {
        if (m_Dirty)
        {
            ++version;
            m_Dirty = false;
        }
        if (build.sentVersion == version)
            return;
        for (const auto& [name, values] : m_Floats)
        {
            auto slot = build.floats.find(name);
            if (slot == build.floats.end())
                slot = build.floats.emplace(name, FindSlot(build.id, name)).first;
            if (slot->second.location >= 0)
                Upload(slot->second, values);
        }
        for (const auto& [name, value] : m_Ints)
        {
            auto location = build.ints.find(name);
            if (location == build.ints.end())
                location = build.ints.emplace(name, glGetUniformLocation(build.id, name.c_str())).first;
            if (location->second >= 0)
                glUniform1i(location->second, value);
        }
        build.sentVersion = version;
    }
};

bool Mentions(const std::string& source, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (source.find(name) != std::string::npos)
            return true;
    return false;
}
} // namespace

Program* GlDevice::CreateProgramObject(const std::string& vertexSource, const std::string& fragmentSource,
                                       std::string* log)
{
    DrawHeld();
    if (!MakeCurrent())
    {
        if (log)
            *log = "no context";
        return nullptr;
    }
    auto* program = new GlProgram();
    program->vertexSource = kEffectVertexPrologue + vertexSource + kEffectVertexEpilogue;
    program->fragmentSource = fragmentSource;
    program->alphaTested = Mentions(fragmentSource, {"qv7_AlphaTestPasses", "qv7_AfterShader"});
    program->fogged = Mentions(fragmentSource, {"qv7_Fogged", "qv7_AfterShader"});
    // The build for no alpha test and no fog tells at once whether the sources build at all.
    if (!program->BuildFor(0, 0, log))
    {
        delete program;
        return nullptr;
    }
    return program;
}

void GlDevice::DestroyProgramObject(Program* program)
{
    DrawHeld();
    if (auto* gl = dynamic_cast<GlProgram*>(program); gl && MakeCurrent())
        for (auto& [key, build] : gl->builds)
            if (build.id)
                glDeleteProgram(build.id);
    DeviceBase::DestroyProgramObject(program);
}

bool GlDevice::ApplyEffectUniforms(Program* program)
{
    auto* gl = static_cast<GlProgram*>(program);
    const auto& rs = m_RenderStates;
    const DWORD function = rs[D3DRS_ALPHAFUNC];
    const bool alphaTest = rs[D3DRS_ALPHATESTENABLE] && function >= D3DCMP_NEVER && function < D3DCMP_ALWAYS;
    const DWORD table = rs[D3DRS_FOGENABLE] ? rs[D3DRS_FOGTABLEMODE] : D3DFOG_NONE;
    const DWORD vertex = rs[D3DRS_FOGENABLE] ? rs[D3DRS_FOGVERTEXMODE] : D3DFOG_NONE;
    const DWORD formula = table != D3DFOG_NONE ? table : vertex;
    Build* build = gl->BuildFor(alphaTest ? int(function) : 0, formula <= D3DFOG_LINEAR ? int(formula) : 0);
    if (!build)
        return false;
    glUseProgram(build->id);
    const float viewport[4] = {float(m_Viewport.X), float(m_Viewport.Y), float(m_Viewport.Width),
                               float(m_Viewport.Height)};
    glUniform4fv(build->viewport, 1, viewport);
    if (build->alphaTest >= 0)
        glUniform4f(build->alphaTest, alphaTest ? float(function) : 0.0f, float(rs[D3DRS_ALPHAREF] & 0xFF),
                    0.0f, 0.0f);
    if (build->fog >= 0)
        glUniform4f(build->fog, formula <= D3DFOG_LINEAR ? float(formula) : 0.0f, StateFloat(rs[D3DRS_FOGSTART]),
                    StateFloat(rs[D3DRS_FOGEND]), StateFloat(rs[D3DRS_FOGDENSITY]));
    if (build->fogColour >= 0)
    {
        float colour[4];
        ColourFloats(rs[D3DRS_FOGCOLOR], colour);
        glUniform4fv(build->fogColour, 1, colour);
    }
    gl->Send(*build);
    return true;
}
} // namespace gfx::gl
