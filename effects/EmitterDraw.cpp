/*
 * Draws one emitter's particles in the placement the caller gives. Billboard emitters optionally
 * sort their particles farthest first, then queue six vertices per particle and trail copy into a
 * BillboardBatch. The batch fills the library's staging array, copies each full run into a segment
 * of the library's vertex buffer and draws it through the library's effect in one pass. Mesh
 * emitters move, scale and orient the library's shared EffectMesh for every particle and trail
 * point and render it each time.
 */
#include "effects/EmitterDraw.h"

#include "engine/EffectPassGuard.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Shaders.h"
#include "engine/QV7_TextureList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
D3DXVECTOR3 Point(const D3DXVECTOR3& p, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

// The x of (size, size, size) taken through the placement as a direction: a placement that only
// scales by 2 and moves turns a size of 3 into 6.
float HalfSize(float size, const D3DXMATRIX& m)
{
    const D3DXVECTOR3 s(size, size, size);
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &s, &m);
    return out.x;
}

D3DXVECTOR3 Eye()
{
    // Without a camera the eye is the world origin, and SetupEffect keeps identity view and
    // projection.
    return g_camera ? g_camera->m_Eye : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void SetupEffect(QV7_EffectsList& library, ID3DXEffect* effect, bool streak, IDirect3DBaseTexture9* texture)
{
    effect->SetTechnique(library.m_Techniques[streak ? 1 : 0]);
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    if (g_camera)
    {
        view = g_camera->m_View;
        projection = g_camera->m_Projection;
    }
    D3DXMATRIX inverseView, projView;
    D3DXMatrixInverse(&inverseView, nullptr, &view);
    D3DXMatrixMultiply(&projView, &view, &projection);
    effect->SetMatrix("InvView", &inverseView);
    effect->SetMatrix("ProjView", &projView);
    effect->SetTexture("BillBoardTexture", texture);
}

void ApplyWords(const EmitterRenderWords& w)
{
    // Flush later overrides depth write, alpha reference and alpha test for each draw.
    g_scene->SetRenderState(w.alphaBlend, D3DRS_ALPHABLENDENABLE);
    g_scene->SetRenderState(w.sourceBlend, D3DRS_SRCBLEND);
    g_scene->SetRenderState(w.destinationBlend, D3DRS_DESTBLEND);
    g_scene->SetRenderState(w.zWrite, D3DRS_ZWRITEENABLE);
    g_scene->SetRenderState(w.alphaTest, D3DRS_ALPHATESTENABLE);
    g_scene->SetRenderState(w.alphaRefA, D3DRS_ALPHAREF);
}
} // namespace

namespace
{
// Particles are kept in emitter or instance space; the eye is in the world.
float WorldDepthSq(const EffectParticle& p, const D3DXMATRIX& placement, const D3DXVECTOR3& eye)
{
    D3DXVECTOR3 d = Point(p.position, placement) - eye;
    return D3DXVec3LengthSq(&d);
}
} // namespace

int CompareParticleDepth(const EffectParticle* a, const EffectParticle* b, const D3DXMATRIX& placement)
{
    const D3DXVECTOR3 eye = Eye();
    const float la = WorldDepthSq(*a, placement, eye), lb = WorldDepthSq(*b, placement, eye);
    // Negative when a is farther, so sorting by it puts the farthest particle first.
    return la > lb ? -1 : la < lb ? 1 : 0;
}

void SortParticlesByDepth(std::vector<EffectParticle*>& particles, const D3DXMATRIX& placement)
{
    // Each depth once, not once per comparison, into one integer key: a
    // depth is a squared length, never negative, and the bits of such
    // floats order as their values do, so the inverted bits above the
    // list's index sort farthest first and equal depths in list order. An
    // unstable sort then gives the one order without the buffer a stable
    // sort allocates; the keyed list is kept across draws.
    struct Keyed
    {
        uint64_t key;
        EffectParticle* particle;
    };
    static std::vector<Keyed> keyed;
    const D3DXVECTOR3 eye = Eye();
    keyed.clear();
    for (size_t i = 0; i < particles.size(); ++i)
    {
        // A position gone bad must not break the sort's ordering.
        const float depth = WorldDepthSq(*particles[i], placement, eye);
        // A NaN depth counts as infinitely far and sorts first.
        const float sortable = std::isnan(depth) ? HUGE_VALF : depth;
        uint32_t bits;
        std::memcpy(&bits, &sortable, sizeof bits);
        // At index 3 the key is (~bits) << 32 | 3; a farther particle has larger bits, hence a
        // smaller key.
        keyed.push_back({uint64_t(~bits) << 32 | uint32_t(i), particles[i]});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (size_t i = 0; i < keyed.size(); ++i)
        particles[i] = keyed[i].particle;
}

BillboardBatch::BillboardBatch(QV7_EffectsList& library, const EmitterRenderWords& words)
    : m_Library(library), m_Words(words)
{
}

void BillboardBatch::Quad(const D3DXVECTOR3& bottom, const D3DXVECTOR3& top, float h, float u, float v,
                          D3DCOLOR colour)
{
    // The rows at -h are centred at bottom, those at +h at top.
    const struct
    {
        float x, y, u, v;
    } corners[6] = {{h, -h, u, v + 1}, {-h, h, u + 1, v}, {h, h, u, v},
                    {-h, h, u + 1, v}, {h, -h, u, v + 1}, {-h, -h, u + 1, v + 1}};
    // Two triangles; corners sit ±h around the centre and u, v span one cell from the particle's
    // u, v. Vertices 0, 4 and 5 use bottom, the rest top, which stretches a streak's quad between
    // the two.
    for (int i = 0; i < 6; ++i)
    {
        BillboardVertex& out = m_Library.m_Staging[size_t(m_Count++)];
        out.corner = D3DXVECTOR3(corners[i].x, corners[i].y, 0.0f);
        out.centre = i == 0 || i == 4 || i == 5 ? bottom : top;
        out.colour = colour;
        out.u = corners[i].u;
        out.v = corners[i].v;
    }
}

void BillboardBatch::FlushIfFull()
{
    // Flushes once one more quad would reach a segment, so the count stays below
    // kBillboardSegment.
    if (m_Count + 6 >= kBillboardSegment)
        Flush(false);
}

void BillboardBatch::Flush(bool final)
{
    if (m_Count == 0 || !m_Library.m_VertexBuffer)
    {
        m_Count = 0;
        return;
    }
    int segment = m_Segment;
    DWORD flags = D3DLOCK_NOOVERWRITE;
    // Segments are filled in turn with NOOVERWRITE, leaving earlier draws' vertices alone; past
    // the last one the flush goes back to segment 0 with DISCARD and m_Segment restarts at 1. A
    // final flush always discards.
    if (m_Segment >= kBillboardSegments)
    {
        segment = 0;
        flags = D3DLOCK_DISCARD;
        m_Segment = 1;
    }
    else
        ++m_Segment;
    if (final)
        flags = D3DLOCK_DISCARD;
    const UINT offset = UINT(segment * kBillboardSegment * sizeof(BillboardVertex));
    const UINT bytes = UINT(m_Count * sizeof(BillboardVertex));
    void* data = nullptr;
    // If the lock fails nothing is drawn, and the queued vertices are dropped all the same.
    if (SUCCEEDED(m_Library.m_VertexBuffer->Lock(offset, bytes, &data, flags)) && data)
    {
        std::memcpy(data, m_Library.m_Staging.data(), bytes);
        m_Library.m_VertexBuffer->Unlock();
        g_device->SetStreamSource(0, m_Library.m_VertexBuffer, 0, sizeof(BillboardVertex));
        g_scene->SetRenderState(FALSE, D3DRS_ZWRITEENABLE);
        g_scene->SetRenderState(m_Words.alphaRefB, D3DRS_ALPHAREF);
        // The words' alpha test holds only while the second alpha reference is nonzero.
        g_scene->SetRenderState(m_Words.alphaRefB != 0 ? m_Words.alphaTest : FALSE, D3DRS_ALPHATESTENABLE);
        g_device->DrawPrimitive(D3DPT_TRIANGLELIST, UINT(segment * kBillboardSegment), UINT(m_Count / 3));
        ++m_Batches;
    }
    m_Count = 0;
}

namespace
{
// Each particle's quad, and its trail's copies, into the batch.
void QueueParticles(BillboardBatch& batch, const std::vector<EffectParticle*>& particles,
                    const D3DXMATRIX& placement, const BillboardDrawOptions& options)
{
    for (EffectParticle* p : particles)
    {
        const float h = HalfSize(p->size * options.drawScale, placement);
        const D3DCOLOR colour = options.colourOverride ? options.colour : p->colour;
        const D3DXVECTOR3 centre = Point(p->position, placement);
        // A plain particle's quad has both rows at its centre; a streak without trail points gets
        // no quad of its own.
        if (p->streak != 1)
            batch.Quad(centre, centre, h, p->u, p->v, colour);
        else if (p->trail.Count() > 0)
        {
            const D3DXVECTOR3 last = p->trail[p->trail.Count() - 1]->position;
            // Each end is pushed out by stretch times the gap: position (0,0,0), last point
            // (0,-2,0) and stretch 0.5 give bottom (0,-3,0) and top (0,1,0).
            const D3DXVECTOR3 d = last - p->position;
            batch.Quad(Point(last + d * p->stretch, placement),
                       Point(p->position - d * p->stretch, placement), h, p->u, p->v, colour);
        }
        batch.FlushIfFull();
        // Copies go at the newest trailCopyCount points, never point 0: 5 points and a count of 2
        // give points 3 and 4; a count of 0 gives none, and 10 gives points 1 to 4.
        if (p->trailCopies == 1 && p->trail.Count() > 1)
            for (int i = std::max(1, p->trail.Count() - std::max(p->trailCopyCount, 0)); i < p->trail.Count();
                 ++i)
            {
                const D3DXVECTOR3 at = Point(p->trail[i]->position, placement);
                batch.Quad(at, at, h, p->u, p->v, colour);
                batch.FlushIfFull();
            }
    }
}
} // namespace

void DrawBillboardEmitter(QV7_EffectsList& library, std::vector<EffectParticle*>& particles,
                          int32_t textureId, const EmitterRenderWords& words, bool sort,
                          const D3DXMATRIX& placement, const BillboardDrawOptions& options)
{
    // The caller's list is reordered even when the checks below draw nothing.
    if (sort)
        SortParticlesByDepth(particles, placement);
    TextureRecord* texture =
        library.m_Textures ? library.m_Textures->FindByCompileId(uint32_t(textureId)) : nullptr;
    ID3DXEffect* effect = library.m_Effect ? library.m_Effect->m_Effect : nullptr;
    if (!texture || particles.empty() || !effect || !g_device || !g_scene)
        return;
    g_scene->StartWorkSpace();
    const EffectParticle& first = *particles.front();
    g_device->SetFVF(kBillboardFvf);
    // The first particle's streak flag and texture, or the emitter's texture if it has none, set
    // the technique and texture for every particle.
    SetupEffect(library, effect, first.streak == 1, TextureOf(first.texture ? first.texture : texture));
    ApplyWords(words);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    {
        // Ends the pass and the effect, also when a draw throws.
        EffectPassGuard pass(*effect);
        // Only pass 0 is drawn, whatever count Begin reports.
        effect->BeginPass(0);
        BillboardBatch batch(library, words);
        QueueParticles(batch, particles, placement, options);
        batch.Flush(true);
    }
    g_scene->EndWorkSpace(0);
    g_device->LightEnable(0, TRUE);
}

namespace
{
D3DXMATRIX StreakWorld(EffectMesh& mesh, const EffectMeshParticle& p, const D3DXVECTOR3& at)
{
    D3DXVECTOR3 last = p.trail[p.trail.Count() - 1]->position;
    // Same x and z would make the look direction vertical, parallel to the +y up vector, where the
    // look-at has no defined orientation.
    if (last.x == at.x && last.z == at.z)
        last.x = at.x + 0.001f;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX look, world, scaling;
    // The inverted look-at places the mesh at 'at' with local z along the line to the last point;
    // scaling z first stretches it along that line, so a gap of 4 over a radius of 2 gives 1 +
    // stretch.
    D3DXMatrixLookAtRH(&look, &at, &last, &up);
    D3DXMatrixInverse(&world, nullptr, &look);
    D3DXVECTOR3 d = at - last;
    const float length = D3DXVec3Length(&d);
    // The radius SetScale just set; zero counts as 1.
    const float radius = mesh.m_SphereRadius != 0.0f ? mesh.m_SphereRadius : 1.0f;
    D3DXMatrixScaling(&scaling, 1.0f, 1.0f, length / radius * 0.5f + p.stretch);
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, &scaling, &world);
    return out;
}

void DrawMeshAt(EffectMesh& mesh, const EffectMeshParticle& p, const D3DXVECTOR3& at,
                const D3DXMATRIX& placement, const MeshDrawOptions& options)
{
    mesh.m_Position = at;
    mesh.m_Rotation = p.rotation;
    // An instance with meshScaleMode set draws at the options' drawScale and without the mesh's
    // alpha test, and m_NoAlphaTest stays 1 on the shared mesh.
    mesh.SetScale(options.instance && options.meshScaleMode != 0 ? options.drawScale : p.scale);
    if (options.instance && options.meshScaleMode != 0)
        mesh.m_NoAlphaTest = 1;
    BuildPlacementMatrix(mesh);
    D3DXMATRIX local = mesh.m_World;
    if (p.streak == 1 && p.trail.Count() > 0)
        local = StreakWorld(mesh, p, at);
    D3DXMatrixMultiply(&mesh.m_World, &local, &placement);
    // Templates let Render set the alpha test; instances apply the emitter's words and skip it.
    if (!options.instance)
    {
        mesh.Render(0);
        return;
    }
    g_scene->StartWorkSpace();
    if (options.words)
        ApplyWords(*options.words);
    if (options.ageFadeRef >= 0)
        g_scene->SetRenderState(DWORD(options.ageFadeRef), D3DRS_ALPHAREF);
    if (options.noZWrite)
        g_scene->SetRenderState(FALSE, D3DRS_ZWRITEENABLE);
    if (options.noMip)
        mesh.m_NoMip = 1;
    mesh.Render(1);
    if (options.noMip)
        mesh.m_NoMip = 0;
    if (options.noZWrite)
        g_scene->SetRenderState(TRUE, D3DRS_ZWRITEENABLE);
    g_scene->EndWorkSpace(0);
}
} // namespace

void DrawMeshEmitter(QV7_EffectsList& library, QV7_Collection<EffectMeshParticle>& particles, int32_t meshId,
                     const D3DXMATRIX& placement, const MeshDrawOptions& options)
{
    EffectMesh* mesh = library.FindMeshById(meshId);
    if (!mesh || !g_scene)
        return;
    for (EffectMeshParticle* p : particles)
    {
        DrawMeshAt(*mesh, *p, p->position, placement, options);
        // Unlike billboards, copies go at every trail point, with the particle's rotation and
        // scale.
        if (p->trailCopies == 1)
            for (TrailPoint* t : p->trail)
                DrawMeshAt(*mesh, *p, t->position, placement, options);
    }
}
