// Effects: parameters by name, techniques and passes, programs on the device.
#include "platform/d3dx/Effect.h"

#include "platform/d3dx/EffectDescription.h"
#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/Programs.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace d3dx
{
namespace
{
// An ID3DXEffect over a parsed description: it keeps parameter values and textures on the CPU side
// and one gfx program per pass, and pushes values, textures and sampler stages into the current
// pass's program when a pass begins or changes are committed.
class Effect final : public ID3DXEffect
{
  public:
    // m_Record is null when the device is no gfx::DeviceBase, and then nothing is recorded.
    Effect(IDirect3DDevice9* device, EffectDescription description)
        : m_Device(device), m_Record(dynamic_cast<gfx::DeviceBase*>(device)),
          m_Description(std::move(description))
    {
        // The device is held until the destructor releases it.
        m_Device->AddRef();
        const std::vector<ParameterDescription>& parameters = m_Description.parameters;
        m_Values.resize(parameters.size());
        m_Textures.assign(parameters.size(), nullptr);
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].type != ParameterType::Texture)
                m_Values[i].assign(size_t(parameters[i].Components() * parameters[i].count), 0.0f);
        for (const TechniqueDescription& technique : m_Description.techniques)
        {
            std::vector<std::vector<std::pair<DWORD, int>>> passes;
            for (const PassDescription& pass : technique.passes)
            {
                std::vector<std::pair<DWORD, int>> samplers;
                for (const auto& [stage, name] : pass.samplers)
                    samplers.emplace_back(stage, TextureIndex(name.c_str()));
                passes.push_back(std::move(samplers));
            }
            m_PassTextures.push_back(std::move(passes));
        }
    }

    // Builds every pass's program; false with the reasons in log.
    bool BuildPrograms(std::string* log)
    {
        // Clearing does not destroy: callers reach this only with no live programs (fresh, or
        // after DestroyPrograms on loss).
        m_Programs.clear();
        for (const TechniqueDescription& technique : m_Description.techniques)
        {
            std::vector<gfx::Program*> passes;
            for (const PassDescription& pass : technique.passes)
            {
                gfx::Program* program = nullptr;
                // A pass without vertex source keeps a null program; Apply then sets only its
                // textures.
                if (!pass.vertexSource.empty())
                {
                    std::string reason;
                    program = gfx::CreateProgram(m_Device, pass.vertexSource, pass.fragmentSource, &reason);
                    if (!program)
                    {
                        if (log)
                            *log = technique.name + "/" + pass.name + ": " + reason;
                        // The partly built technique is added first so DestroyPrograms also frees
                        // the programs already made for it.
                        m_Programs.push_back(passes);
                        DestroyPrograms();
                        return false;
                    }
                }
                passes.push_back(program);
            }
            m_Programs.push_back(passes);
        }
        return true;
    }

    // The count starts at 1 for the creator; the Release that reaches 0 deletes the effect.
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        const ULONG left = --m_Refs;
        if (left == 0)
            delete this;
        return left;
    }

    D3DXHANDLE GetParameterByName(D3DXHANDLE, const char* name) override
    {
        // The handle given out is the description's own name pointer, which ParameterIndex matches
        // by address first.
        const ParameterDescription* parameter = name ? m_Description.FindParameter(name) : nullptr;
        return parameter ? parameter->name.c_str() : nullptr;
    }
    D3DXHANDLE GetTechniqueByName(const char* name) override
    {
        const TechniqueDescription* technique = name ? m_Description.FindTechnique(name) : nullptr;
        return technique ? technique->name.c_str() : nullptr;
    }

    HRESULT SetFloat(D3DXHANDLE parameter, float value) override
    {
        return SetValues("SetFloat", parameter, &value, 1, ParameterType::Float);
    }
    HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) override
    {
        // SetFloatArray and SetInt accept any numeric parameter; SetInt stores 3 as 3.0f, and
        // Apply turns it back into 3 for an Int parameter.
        return SetValues("SetFloatArray", parameter, values, count, std::nullopt);
    }
    HRESULT SetInt(D3DXHANDLE parameter, INT value) override
    {
        const float asFloat = float(value);
        return SetValues("SetInt", parameter, &asFloat, 1, std::nullopt);
    }
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DMATRIX* matrix) override
    {
        // A matrix is read as 16 consecutive floats from m[0][0]; an array reads count × 16.
        return matrix ? SetValues("SetMatrix", parameter, &matrix->m[0][0], 16, ParameterType::Matrix)
                      : D3DERR_INVALIDCALL;
    }
    HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DMATRIX* matrices, UINT count) override
    {
        return matrices ? SetValues("SetMatrixArray", parameter, &matrices->m[0][0], count * 16,
                                    ParameterType::Matrix)
                        : D3DERR_INVALIDCALL;
    }
    HRESULT SetVectorFloats(D3DXHANDLE parameter, const float* xyzw) override
    {
        return xyzw ? SetValues("SetVector", parameter, xyzw, 4, ParameterType::Vector) : D3DERR_INVALIDCALL;
    }
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override
    {
        Record(
            [&]
            {
                return std::string("SetTexture(") + (parameter ? parameter : "null") + "," +
                       gfx::ResourceName(texture) + ")";
            });
        // Only texture parameters can be set; other names give INVALIDCALL.
        const int index = TextureIndex(parameter);
        if (index < 0)
            return D3DERR_INVALIDCALL;
        IDirect3DBaseTexture9*& held = m_Textures[size_t(index)];
        // The new texture gets its reference before the old one is released, so setting the same
        // texture again keeps it alive.
        if (texture)
            texture->AddRef();
        if (held)
            held->Release();
        held = texture;
        return D3D_OK;
    }
    HRESULT GetFloatArray(D3DXHANDLE parameter, float* values, UINT count) override
    {
        const int index = ParameterIndex(parameter);
        if (index < 0 || m_Description.parameters[size_t(index)].type == ParameterType::Texture || !values)
            return D3DERR_INVALIDCALL;
        const std::vector<float>& stored = m_Values[size_t(index)];
        // Copies at most min(count, stored size) floats.
        for (UINT i = 0; i < count && i < stored.size(); ++i)
            values[i] = stored[i];
        return D3D_OK;
    }

    HRESULT SetTechnique(D3DXHANDLE technique) override
    {
        Record([&] { return std::string("SetTechnique(") + (technique ? technique : "null") + ")"; });
        // Names are compared by content, so any string equal to a technique's name selects it; an
        // unknown name keeps the current technique.
        for (size_t i = 0; technique && i < m_Description.techniques.size(); ++i)
            if (m_Description.techniques[i].name == technique)
            {
                m_Technique = i;
                return D3D_OK;
            }
        return D3DERR_INVALIDCALL;
    }
    D3DXHANDLE GetCurrentTechnique() override { return m_Description.techniques[m_Technique].name.c_str(); }

    HRESULT Begin(UINT* passes, DWORD flags) override
    {
        Record([&] { return "Begin(" + CurrentTechnique().name + ")"; });
        if (m_InBegin)
            return D3DERR_INVALIDCALL;
        m_InBegin = true;
        // Render states are saved unless the caller passed D3DXFX_DONOTSAVESTATE.
        m_SaveState = !(flags & D3DXFX_DONOTSAVESTATE);
        m_Saved.clear();
        if (passes)
            *passes = UINT(CurrentTechnique().passes.size());
        return D3D_OK;
    }

    HRESULT BeginPass(UINT pass) override
    {
        Record([&] { return "BeginPass(" + CurrentTechnique().name + "," + std::to_string(pass) + ")"; });
        // Rejected outside Begin, inside another pass, past the technique's pass count, or while
        // the device is lost.
        if (!m_InBegin || m_Pass >= 0 || pass >= CurrentTechnique().passes.size() || m_Lost)
            return D3DERR_INVALIDCALL;
        m_Pass = int(pass);
        const PassDescription& description = CurrentTechnique().passes[pass];
        for (const auto& [state, value] : description.states)
        {
            // Only the first change of each state between Begin and End is saved, so End restores
            // the value from before Begin even when several passes set it.
            if (m_SaveState && !m_Saved.count(state))
            {
                DWORD old = 0;
                m_Device->GetRenderState(state, &old);
                m_Saved[state] = old;
            }
            m_Device->SetRenderState(state, value);
        }
        gfx::UseProgram(m_Device, CurrentProgram());
        Apply();
        return D3D_OK;
    }

    HRESULT CommitChanges() override
    {
        Record([&] { return "CommitChanges()"; });
        if (m_Pass < 0)
            return D3DERR_INVALIDCALL;
        // Pushes values set since BeginPass into the bound program.
        Apply();
        return D3D_OK;
    }

    HRESULT EndPass() override
    {
        Record([&] { return "EndPass()"; });
        if (m_Pass < 0)
            return D3DERR_INVALIDCALL;
        // The program and render states stay as they are until End.
        m_Pass = -1;
        return D3D_OK;
    }

    HRESULT End() override
    {
        Record([&] { return "End()"; });
        if (!m_InBegin)
            return D3DERR_INVALIDCALL;
        m_Pass = -1;
        m_InBegin = false;
        gfx::UseProgram(m_Device, nullptr);
        // The map is empty when saving was turned off, and then nothing is restored.
        for (const auto& [state, value] : m_Saved)
            m_Device->SetRenderState(state, value);
        m_Saved.clear();
        return D3D_OK;
    }

    HRESULT OnLostDevice() override
    {
        Record([&] { return "OnLostDevice()"; });
        // Repeated loss notices destroy the programs only once.
        if (!m_Lost)
            DestroyPrograms();
        m_Lost = true;
        return D3D_OK;
    }
    HRESULT OnResetDevice() override
    {
        Record([&] { return "OnResetDevice()"; });
        // A reset without a loss keeps the programs; a failed rebuild leaves m_Lost set, so
        // BeginPass keeps refusing.
        if (!m_Lost)
            return D3D_OK;
        std::string log;
        if (!BuildPrograms(&log))
            return E_FAIL;
        m_Lost = false;
        return D3D_OK;
    }

  private:
    // Private, so only the final Release can delete the effect.
    ~Effect() override
    {
        DestroyPrograms();
        for (IDirect3DBaseTexture9* texture : m_Textures)
            if (texture)
                texture->Release();
        m_Device->Release();
    }

    void DestroyPrograms()
    {
        for (auto& passes : m_Programs)
            for (gfx::Program* program : passes)
                if (program)
                    gfx::DestroyProgram(m_Device, program);
        m_Programs.clear();
    }

    const TechniqueDescription& CurrentTechnique() const { return m_Description.techniques[m_Technique]; }
    gfx::Program* CurrentProgram() const
    {
        // Null between passes and while m_Programs is empty after a loss or failed build.
        if (m_Pass < 0 || m_Technique >= m_Programs.size())
            return nullptr;
        return m_Programs[m_Technique][size_t(m_Pass)];
    }

    // line() makes the record's text, only while the device keeps a record:
    // a race frame makes some thousand of these calls.
    template <class Line> void Record(Line&& line)
    {
        if (m_Record && m_Record->Recording())
            m_Record->Record("Effect." + std::string(line()));
    }

    // Values and textures into the current pass's program and stages.
    void Apply()
    {
        const PassDescription& pass = CurrentTechnique().passes[size_t(m_Pass)];
        // Stage textures are set even when the pass has no program.
        for (const auto& [stage, index] : m_PassTextures[m_Technique][size_t(m_Pass)])
            m_Device->SetTexture(stage, index >= 0 ? m_Textures[size_t(index)] : nullptr);
        gfx::Program* program = CurrentProgram();
        if (!program)
            return;
        for (size_t i = 0; i < m_Description.parameters.size(); ++i)
        {
            const ParameterDescription& parameter = m_Description.parameters[i];
            if (parameter.type == ParameterType::Texture)
                continue;
            const std::vector<float>& values = m_Values[i];
            // An Int parameter sends only its first value.
            if (parameter.type == ParameterType::Int)
                gfx::SetProgramInt(program, parameter.name, int(values[0]));
            else
                gfx::SetProgramFloats(program, parameter.name, values.data(), int(values.size()));
        }
        for (const auto& [stage, name] : pass.samplers)
            gfx::SetProgramInt(program, name, int(stage));
        for (const auto& [stage, name] : pass.stageSamplers)
            gfx::SetProgramInt(program, name, int(stage));
    }

    // The parameter a handle names, -1 for none. A race frame sets some
    // thousand values: the handles the effect gave out (its own names) are
    // found by address before any name is compared.
    int ParameterIndex(D3DXHANDLE handle) const
    {
        if (!handle)
            return -1;
        const std::vector<ParameterDescription>& parameters = m_Description.parameters;
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].name.c_str() == handle)
                return int(i);
        // The name lookup's result is turned into an index by its distance from the start of the
        // parameters vector.
        const ParameterDescription* named = m_Description.FindParameter(handle);
        return named ? int(named - parameters.data()) : -1;
    }
    int TextureIndex(D3DXHANDLE handle) const
    {
        const int index = ParameterIndex(handle);
        return index >= 0 && m_Description.parameters[size_t(index)].type == ParameterType::Texture ? index : -1;
    }

    // expected: the parameter type the call is for; none accepts any numeric parameter.
    HRESULT SetValues(const char* call, D3DXHANDLE parameter, const float* values, UINT count,
                      std::optional<ParameterType> expected)
    {
        Record([&] { return std::string(call) + "(" + (parameter ? parameter : "null") + ")"; });
        const int index = ParameterIndex(parameter);
        const ParameterDescription* description = index >= 0 ? &m_Description.parameters[size_t(index)] : nullptr;
        if (!description || description->type == ParameterType::Texture || !values)
            return D3DERR_INVALIDCALL;
        // With no expected type any numeric parameter is accepted; a Vector call is also accepted
        // on a Float parameter.
        if (expected && description->type != *expected &&
            !(*expected == ParameterType::Vector && description->type == ParameterType::Float))
            return D3DERR_INVALIDCALL;
        std::vector<float>& stored = m_Values[size_t(index)];
        // The copy is cut to the shorter length: SetVector on a one-float parameter keeps only x,
        // and a short input leaves the rest unchanged.
        for (UINT i = 0; i < count && i < stored.size(); ++i)
            stored[i] = values[i];
        return D3D_OK;
    }

    std::atomic<ULONG> m_Refs{1};
    IDirect3DDevice9* m_Device;
    gfx::DeviceBase* m_Record;
    EffectDescription m_Description;
    // By parameter, in the description's order: a value parameter's floats,
    // a texture parameter's texture.
    std::vector<std::vector<float>> m_Values;
    // Each non-null entry holds one reference, released when the entry is replaced or the effect
    // is destroyed.
    std::vector<IDirect3DBaseTexture9*> m_Textures;
    // Each technique's passes' samplers: stage and texture parameter (-1: none).
    std::vector<std::vector<std::vector<std::pair<DWORD, int>>>> m_PassTextures;
    // Parallel to the techniques and their passes; empty while lost.
    std::vector<std::vector<gfx::Program*>> m_Programs;
    size_t m_Technique = 0;
    int m_Pass = -1;
    bool m_InBegin = false;
    bool m_SaveState = true;
    bool m_Lost = false;
    // Render states saved during Begin, with their values from before Begin.
    std::map<D3DRENDERSTATETYPE, DWORD> m_Saved;
};
} // namespace
} // namespace d3dx

// Parses the data, builds the effect and then all its programs; *effect is non-null only on
// D3D_OK, and errors receives the parser's or build's reason.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT dataLength, const void*, void*,
                         DWORD, void*, ID3DXEffect** effect, std::string* errors)
{
    if (!device || !data || !effect)
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    d3dx::EffectDescription description;
    std::string reason;
    if (!d3dx::ParseEffectDescription(data, dataLength, description, &reason))
    {
        if (errors)
            *errors = reason;
        return E_FAIL;
    }
    auto* created = new d3dx::Effect(device, std::move(description));
    if (!created->BuildPrograms(&reason))
    {
        if (errors)
            *errors = reason;
        // The count is 1 here, so this Release deletes the half-built effect.
        created->Release();
        return E_FAIL;
    }
    *effect = created;
    return D3D_OK;
}
