/*
 * Holds a library of effect templates and meshes, together with the billboard effect, its three
 * techniques and the dynamic vertex buffer that billboard draws fill. The constructor loads this
 * library's numbered billboard effect source through the shader manager and looks up the
 * techniques. The buffer lives in the default pool, so OnLostReset releases it on device loss and
 * makes it again afterwards. RenderTemplate plays a template in place by passing each emitter to
 * the shared emitter-draw functions.
 */
#include "effects/QV7_EffectsList.h"

#include "effects/EmitterDraw.h"

#include "engine/QV7_Engine.h"
#include "engine/QV7_Shaders.h"
#include "engine/effects/QV7_EffectSources.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"

#include <cctype>
#include <cstdio>
#include <string>

// Counts libraries made so far: the first library asks for source "Effect_Billboards_1", the
// second for "..._2".
int g_billboardEffectCount = 0;

namespace
{
// Each byte goes through unsigned char because std::tolower is undefined for negative char values.
std::string Lowered(const char* text)
{
    std::string s(text);
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

QV7_EffectsList::QV7_EffectsList() : m_Staging(kBillboardVertices)
{
    ++g_billboardEffectCount;
    char name[64];
    std::snprintf(name, sizeof name, "Effect_Billboards_%d", g_billboardEffectCount);
    const std::string* bytes = FindEffectSource(name);
    // An effect the device cannot make leaves the library without billboards
    // (logged below), not the race without effects.
    try
    {
        if (g_shaders && bytes)
            m_Effect = g_shaders->Create(name, bytes->data(), unsigned(bytes->size()));
    }
    catch (const CDException&)
    {
        m_Effect = nullptr;
    }
    // Each missing technique logs on its own, so a library whose effect failed to load logs the
    // error three times.
    const char* techniques[3] = {"Effects_BillBoard", "Effects_BillBoard2", "Effects_BillBoard3"};
    for (int i = 0; i < 3; ++i)
    {
        m_Techniques[i] =
            m_Effect && m_Effect->m_Effect ? m_Effect->m_Effect->GetTechniqueByName(techniques[i]) : nullptr;
        if (!m_Techniques[i])
            QV7_Logger::Log(
                g_logger,
                "ERROR: Failed to find Effect Billboard vertex shader technique supported by 3D Card.");
    }
    CreateVertexBuffer();
}

QV7_EffectsList::~QV7_EffectsList()
{
    if (g_shaders && m_Effect)
        g_shaders->Unload(m_Effect);
    if (m_VertexBuffer)
        m_VertexBuffer->Release();
    m_Meshes.Clear();
    m_Templates.Clear();
}

// Does nothing without a device or when a buffer already exists, so repeated calls keep the first
// buffer; a failed create leaves it null.
void QV7_EffectsList::CreateVertexBuffer()
{
    if (!g_device || m_VertexBuffer)
        return;
    if (FAILED(g_device->CreateVertexBuffer(kBillboardVertices * sizeof(BillboardVertex),
                                            D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                            &m_VertexBuffer, nullptr)))
        m_VertexBuffer = nullptr;
}

// Only 1 means the device was lost: the default-pool buffer must be released before a reset. Any
// other value makes the buffer again.
void QV7_EffectsList::OnLostReset(int lost)
{
    if (lost == 1)
    {
        if (m_VertexBuffer)
            m_VertexBuffer->Release();
        m_VertexBuffer = nullptr;
        return;
    }
    CreateVertexBuffer();
}

EffectTemplate* QV7_EffectsList::FindTemplateById(int id) const
{
    for (EffectTemplate* t : m_Templates)
        if (t->id == id)
            return t;
    return nullptr;
}

EffectTemplate* QV7_EffectsList::FindTemplateByName(const char* name) const
{
    // An empty library or a null or empty name gives null without a log. Otherwise names match
    // without regard to case, so "wheel DUST" finds "Wheel dust"; the first match wins and a miss
    // is logged.
    if (m_Templates.Count() == 0 || !name || !*name)
        return nullptr;
    const std::string wanted = Lowered(name);
    for (EffectTemplate* t : m_Templates)
        if (Lowered(t->name) == wanted)
            return t;
    QV7_Logger::Log(g_logger, "ERROR: Unable to find Effect with name '%s' ", name);
    return nullptr;
}

EffectMesh* QV7_EffectsList::FindMeshById(int id) const
{
    for (EffectMesh* m : m_Meshes)
        if (int(m->m_Id) == id)
            return m;
    return nullptr;
}

void QV7_EffectsList::RenderTemplate(EffectTemplate* effect, const D3DXMATRIX& placement)
{
    if (!effect)
        return;
    // Emitters draw from last to first. Mesh emitters are passed on even with no particles, while
    // empty billboard emitters are skipped.
    for (int i = effect->emitters.Count() - 1; i >= 0; --i)
    {
        EffectEmitter& emitter = *effect->emitters[i];
        if (!emitter.IsBillboard())
        {
            DrawMeshEmitter(*this, emitter.meshParticles, emitter.meshId, placement, MeshDrawOptions());
            continue;
        }
        if (emitter.particles.Count() == 0)
            continue;
        // ParticlesToDraw copies into the shared static list, which DrawBillboardEmitter may
        // reorder. Depth sorting happens only when the template's sort flag is exactly 1.
        DrawBillboardEmitter(*this, ParticlesToDraw(emitter.particles), emitter.textureId, emitter.render,
                             effect->sort == 1, placement, BillboardDrawOptions());
    }
}
