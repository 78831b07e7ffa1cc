// Fixed-function drawing of the buggy database's meshes: whole meshes for the
// menus, whole racer meshes and single subsets at body poses for the race,
// the advanced two-pass variant that lays the island's shading over a racer
// near the camera, and the crash guards that keep one faulty mesh from
// taking the frame with it.
#include "race/buggies/QV7_BuggyMeshSystem.h"

#include "engine/EffectPassGuard.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Shaders.h"
#include "engine/QV7_ShadowMap.h"
#include "race/buggies/BuggyMeshStages.h"
#include "race/buggies/RacerDrawState.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_ReportException.h"
#include "shell/QV7_Windows.h"
#include "world/HudPointerStages.h"
#include "world/QV7_Landscape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Straight-line distance in world units from the camera eye; a racer closer than this may take the
// advanced path.
constexpr float kAdvancedDistance = 10000.0f;
// Alpha reference set with alpha testing for subsets drawn with alphaTest 1.
constexpr DWORD kLateAlphaReference = 112;
// Positions in models, not item indices, both ends included, so up to three models can have late
// subsets.
constexpr int kLateModelFirst = 4;
constexpr int kLateModelLast = 6;

// Each of these error lines is written at most once per run, however many frames hit the same
// problem.
bool s_skippedGroupLogged = false;
bool s_pointerErrorLogged = false;

// How one subset is drawn: the material, the culling and whether the
// texture stages are set (not in the shadow pass) and carry alpha.
struct SubsetLook
{
    // Nonzero gives the subset an all-zero material.
    int black = 0;
    // Three floats, r, g and b; when set, the tint wins over black in MaterialOf.
    const float* tint = nullptr;
    int mirrored = 0;
    // Nonzero skips the texture stages in SetSubsetStates and sends the draw through the shadow
    // effect.
    int shadowPass = 0;
    // Passed to ApplyBuggyStages; the advanced paths set it so pass 0 carries the base texture's
    // alpha.
    bool withAlpha = false;
};

// Faults inside a guarded draw leave the work space open; give it back so
// that the next renderer starts from the cached states.
void CloseOpenWorkSpace()
{
    // Does nothing when no work space is open, so it can be called whatever step the fault stopped
    // at.
    if (g_scene && g_scene->m_Open)
        g_scene->EndWorkSpace(0);
}

template <class Body> void Guarded(const char* method, Body body)
{
    // The body updates location as it goes; the lambda captures it by reference, so when
    // RunGuarded reports a fault it still holds the last step reached, for the log line.
    int location = 0;
    if (!RunGuarded([&] { body(location); }))
    {
        CloseOpenWorkSpace();
        QV7_Logger::Log(g_logger, "ERROR: QV7_BuggyMeshSystem::%s(%d)", method, location);
    }
}

DWORD MirroredCull(DWORD cull, int mirrored)
{
    if (!mirrored)
        return cull;
    // Only clockwise and counter-clockwise swap. Example: mirrored with CW gives CCW, and
    // D3DCULL_NONE passes through unchanged.
    return cull == D3DCULL_CW ? D3DCULL_CCW : cull == D3DCULL_CCW ? D3DCULL_CW : cull;
}

// A tint comes first; otherwise black, or a subset index past the mesh's materials, gives an
// all-zero material, and everything else uses the mesh's own. Example: a tint of {1, 0, 0} gives a
// white diffuse with red ambient and emissive.
D3DMATERIAL9 MaterialOf(const BuggyMesh& mesh, uint32_t subset, const SubsetLook& look)
{
    D3DMATERIAL9 material{};
    if (look.tint)
    {
        const float* c = look.tint;
        material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        material.Ambient = {c[0], c[1], c[2], 0.0f};
        material.Emissive = {c[0], c[1], c[2], 0.0f};
        material.Power = 0.1f;
        return material;
    }
    if (look.black || subset >= mesh.m_Materials.size())
        return material;
    return mesh.m_Materials[subset];
}

// The subset's reflection texture; the one pointer value known to be a
// leftover marker is refused, with one log line per run.
IDirect3DBaseTexture9* ReflectionOf(const BuggyMesh& mesh, uint32_t subset)
{
    if (subset < mesh.m_Textures2.size() && reinterpret_cast<uintptr_t>(mesh.m_Textures2[subset]) == 3)
    {
        if (!s_pointerErrorLogged)
            QV7_Logger::Log(g_logger, "ERROR: 0x00000003 on QV7_BuggyMeshSystem pointer error!");
        // The flag is set every time, but the log line above runs only the first time.
        s_pointerErrorLogged = true;
        return nullptr;
    }
    return mesh.Texture2(subset);
}

const D3DXMATRIX& BiasMatrix(DWORD word)
{
    static const D3DXMATRIX kBias(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                                  0.5f, 0.5f, 0.0f, 1.0f);
    // With no database loaded, this returns a matrix with the same numbers the constructor puts
    // into both entries.
    if (!g_buggyMeshSystem)
        return kBias;
    // Reflection word 1 picks biasMatrices[0]; any other word picks biasMatrices[1].
    return g_buggyMeshSystem->biasMatrices[word == 1 ? 0 : 1];
}

// Cull, blend and specular words, the material, the stages, the mip filter.
// Returns the stage plan so the shading pass knows the first free stage.
BuggyStagePlan SetSubsetStates(QV7_Scene& scene, const BuggyMesh& mesh, uint32_t i, const SubsetLook& look)
{
    // Every state word comes from the subset's own mesh words; only culling is flipped, and only
    // for the mirrored reflection.
    scene.SetRenderState(MirroredCull(mesh.Word(MESH_WORD_CULLMODE, i), look.mirrored), D3DRS_CULLMODE);
    scene.SetRenderState(mesh.Word(MESH_WORD_SPECULAR, i), D3DRS_SPECULARENABLE);
    scene.SetRenderState(mesh.AlphaBlendEnable(i), D3DRS_ALPHABLENDENABLE);
    scene.SetRenderState(mesh.Word(MESH_WORD_SRCBLEND, i), D3DRS_SRCBLEND);
    scene.SetRenderState(mesh.Word(MESH_WORD_DESTBLEND, i), D3DRS_DESTBLEND);
    const D3DMATERIAL9 material = MaterialOf(mesh, i, look);
    g_device->SetMaterial(&material);
    IDirect3DBaseTexture9* base = mesh.Texture(i);
    IDirect3DBaseTexture9* reflection = ReflectionOf(mesh, i);
    // The plan depends on which textures exist, the environment word and the adapter's stage
    // count. It is made even in the shadow pass, so callers always get plan.used.
    const BuggyStagePlan plan =
        PlanBuggyStages(base != nullptr, reflection != nullptr, mesh.Word(MESH_WORD_ENVIRONMENT, i),
                        MaxSimultaneousTextures(g_device));
    // In the shadow pass the stages are left as they are; depth goes through the shadow effect in
    // DrawRange.
    if (!look.shadowPass)
        ApplyBuggyStages(scene, plan, base, reflection, BiasMatrix(mesh.Word(MESH_WORD_REFLECTION, i)),
                         look.withAlpha);
    // Mip word 1 gives linear mipmapping and any other word none; sampler 1 is set only for
    // subsets that have a reflection texture.
    const DWORD mip = mesh.Word(MESH_WORD_MIPFILTER, i) == 1 ? D3DTEXF_LINEAR : D3DTEXF_NONE;
    scene.SetSamplerState(D3DSAMP_MIPFILTER, 0, mip);
    if (reflection)
        scene.SetSamplerState(D3DSAMP_MIPFILTER, 1, mip);
    // Renormalising keeps lighting right under world matrices that scale, which InView also allows
    // for.
    scene.SetRenderState(TRUE, D3DRS_NORMALIZENORMALS);
    return plan;
}

void OpenMeshState(QV7_Scene& scene, const BuggyMesh& mesh, const D3DXMATRIX& world)
{
    // Opens the work space; every caller ends it with EndWorkSpace, or CloseOpenWorkSpace does
    // after a fault.
    scene.StartWorkSpace();
    g_device->SetTransform(D3DTS_WORLD, &world);
    for (DWORD sampler = 0; sampler < 2; ++sampler)
    {
        scene.SetSamplerState(D3DSAMP_MAGFILTER, sampler, D3DTEXF_LINEAR);
        scene.SetSamplerState(D3DSAMP_MINFILTER, sampler, D3DTEXF_LINEAR);
    }
    // Lighting on and alpha testing off is where every draw starts, whatever the previous draw
    // left behind.
    scene.SetRenderState(TRUE, D3DRS_LIGHTING);
    scene.SetRenderState(FALSE, D3DRS_ALPHATESTENABLE);
    mesh.BindBuffers(g_device, MESH_OBJECT_FVF);
}

bool Drawable(const BuggyMesh& mesh)
{
    // Callers test this before opening the work space, so returning early leaves nothing to close.
    return g_device && g_scene && mesh.m_VertexBuffer && mesh.m_SubsetCount > 0;
}

// The bounding sphere under world, its radius grown with the largest scale.
bool InView(const BuggyMesh& mesh, const D3DXMATRIX& world)
{
    // Without a camera nothing is culled.
    if (!g_camera)
        return true;
    float scale = 0.0f;
    // The length of each of the first three rows is the scale along that axis; the largest one
    // keeps the sphere around the mesh under uneven scaling. Example: row lengths 1, 2 and 1
    // double the radius.
    for (int row = 0; row < 3; ++row)
        scale =
            std::max(scale, std::sqrt(world.m[row][0] * world.m[row][0] + world.m[row][1] * world.m[row][1] +
                                      world.m[row][2] * world.m[row][2]));
    return QV7_Camera::IsSphereVisible(&world, &mesh.m_SphereCentre, g_camera, mesh.m_SphereRadius * scale);
}

// The racer's race's shadow effect, ready for the depth pass; null without one.
ID3DXEffect* ShadowEffect(const RacerDrawState* racer, QV7_ShadowMap** shadow)
{
    *shadow = racer ? racer->shadowMap : nullptr;
    // Null without a racer, a shadow map, its shader or its shadow technique; shadow is written on
    // every path before this test.
    if (!*shadow || !(*shadow)->m_Shader || !(*shadow)->m_RenderShadow)
        return nullptr;
    return (*shadow)->m_Shader->m_Effect;
}

// Draws the subset's range, in the shadow pass through the shadow effect.
void DrawRange(const BuggyMesh& mesh, const RacerDrawState* racer, uint32_t i, int shadowPass,
               const D3DXMATRIX& world)
{
    if (!shadowPass)
    {
        // Outside the shadow pass the range is drawn with whatever SetSubsetStates left set.
        mesh.DrawSubsetRange(g_device, i);
        return;
    }
    QV7_ShadowMap* shadow = nullptr;
    ID3DXEffect* effect = ShadowEffect(racer, &shadow);
    // Without a usable shadow effect the subset is not drawn in the shadow pass at all.
    if (!effect)
        return;
    D3DXMATRIX worldView;
    // World times the light's view; the effect gets world-view, world and projection as separate
    // matrices.
    D3DXMatrixMultiply(&worldView, &world, &shadow->m_LightView);
    effect->SetTechnique(shadow->m_RenderShadow);
    effect->SetMatrix("g_mProj", &shadow->m_LightProjection);
    effect->SetMatrix("g_mWorldView", &worldView);
    effect->SetMatrix("g_mWorld", &world);
    EffectPassGuard pass(*effect);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    // Only pass 0 of the shadow technique is drawn.
    effect->BeginPass(0);
    // What the receivers test against, and what the next pass clears.
    if (mesh.DrawSubsetRange(g_device, i))
        shadow->NoteCaster(world, mesh.SubsetCentre(i), mesh.SubsetRadius(i));
}

// The world of subset i: subset 0 rolled about its z axis when it spins.
D3DXMATRIX SubsetWorld(const D3DXMATRIX& world, uint32_t i, int spin, float spinAngle)
{
    // Only subset 0 can be rolled; every other subset and every non-spinning mesh keeps world.
    if (!spin || i != 0)
        return world;
    D3DXMATRIX roll, rolled;
    D3DXMatrixRotationZ(&roll, spinAngle);
    // Roll first, then world, so the subset turns about its own z axis before it is placed.
    // Example: spinAngle pi/2 turns its x axis onto its y axis.
    D3DXMatrixMultiply(&rolled, &roll, &world);
    return rolled;
}

// The late subsets of the models at positions 4 to 6: the ones their bodies
// name; empty for every other mesh.
std::vector<uint32_t> LateSubsets(const BuggyMesh& mesh)
{
    std::vector<uint32_t> late;
    if (!g_buggyMeshSystem)
        return late;
    const std::vector<QV7_DataBase_MeshObject*>& models = g_buggyMeshSystem->models;
    // The loop stops at the end of models, so with five models only position 4 is checked, and
    // with four or fewer the list stays empty.
    for (int m = kLateModelFirst; m <= kLateModelLast && m < int(models.size()); ++m)
    {
        // Matched by mesh pointer, so only a mesh that belongs to one of those models gets late
        // subsets.
        if (models[size_t(m)]->mesh != &mesh)
            continue;
        const QV7_Collection<PhysicsBodyDef>& bodies = models[size_t(m)]->physics.bodies;
        for (int b = 0; b < bodies.Count(); ++b)
            if (bodies[b]->id3 >= 0)
                late.push_back(uint32_t(bodies[b]->id3));
    }
    return late;
}

// The island's shading laid over a subset already drawn: the first free
// stage takes the shading picture at camera-space positions, colour
// modulated, alpha from the picture, alpha-tested at ref.
void DrawShadingPass(QV7_Scene& scene, const BuggyMesh& mesh, uint32_t i, DWORD stage, DWORD ref)
{
    // Without the island's shadow texture or a camera, pass 0 stands alone.
    if (!g_landscape || !g_landscape->m_ShadowTexture || !g_camera)
        return;
    D3DXMATRIX inverseView, shading;
    D3DXMatrixInverse(&inverseView, nullptr, &g_camera->m_View);
    // Camera-space positions go back to world space through the inverse view, then into the
    // shading picture's coordinates through the landscape's texture matrix.
    D3DXMatrixMultiply(&shading, &inverseView, &g_landscape->m_TextureMatrix0);
    scene.SetTexture(g_landscape->m_ShadowTexture, stage);
    scene.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    scene.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    g_device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &shading);
    scene.SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    scene.SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // Colour is the shading texture times the result of the earlier stages.
    scene.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
    scene.SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    scene.SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    // Alpha comes from the shading picture alone, so the alpha test at ref decides which pixels
    // take the shading.
    scene.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    // The next stage is disabled so that nothing set up for pass 0 runs after the shading stage;
    // when stage is the last one, nothing follows it.
    if (stage + 1 < DWORD(QV7_Scene::kStages))
        scene.SetTextureStageState(stage + 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    scene.SetRenderState(TRUE, D3DRS_ALPHATESTENABLE);
    scene.SetRenderState(ref, D3DRS_ALPHAREF);
    mesh.DrawSubsetRange(g_device, i);
    // Alpha testing is switched off again so the next subset starts without it.
    scene.SetRenderState(FALSE, D3DRS_ALPHATESTENABLE);
}

// Pass 0 as the simple path with the base texture's alpha carried through,
// then the shading pass unless the racer has faded out completely.
void DrawAdvancedSubset(QV7_Scene& scene, const BuggyMesh& mesh, uint32_t i, const SubsetLook& look,
                        DWORD ref)
{
    // plan.used is the first stage pass 0 leaves free, which the shading pass then takes.
    const BuggyStagePlan plan = SetSubsetStates(scene, mesh, i, look);
    mesh.DrawSubsetRange(g_device, i);
    // ShadingReference reaches 255 once contactLevel is 4 or more (4 * 64 = 256, clamped); the
    // racer has then faded out completely and the shading pass is skipped.
    if (ref < 255)
        DrawShadingPass(scene, mesh, i, plan.used, ref);
}

} // namespace

bool QV7_BuggyMeshSystem::UsesAdvancedPath(const RacerDrawState* racer, int shadowPass)
{
    // Any of these gives the simple path, the shadow pass included.
    if (!racer || shadowPass || !g_windowsData || !g_camera || !g_device)
        return false;
    const GameSettings& settings = g_windowsData->m_Settings;
    // Needs detail above 2 or forced shadows, and at least four simultaneous textures.
    if (!(settings.Detail > 2 || settings.force_Shadow == 1) || MaxSimultaneousTextures(g_device) <= 3)
        return false;
    const D3DXVECTOR3 apart = racer->position - g_camera->m_Eye;
    // Example: a racer 9,999 units from the eye takes the advanced path; one at 10,000 does not.
    return D3DXVec3Length(&apart) < kAdvancedDistance;
}

DWORD QV7_BuggyMeshSystem::ShadingReference(const RacerDrawState& racer)
{
    // Example: contactLevel 1 gives 64, 3 gives 192, 4 or more 255, and negative values 0.
    return DWORD(std::clamp(racer.contactLevel * 64, 0, 255));
}

void QV7_BuggyMeshSystem::RenderMesh(BuggyMesh& mesh, int silhouette, const float* tint)
{
    Guarded("RenderMesh",
            [&](int& location)
            {
                // Culled against the mesh's own world matrix before any state is touched.
                if (!Drawable(mesh) || !InView(mesh, mesh.m_World))
                    return;
                location = 1;
                QV7_Scene& scene = *g_scene;
                OpenMeshState(scene, mesh, mesh.m_World);
                const std::vector<uint32_t> late = LateSubsets(mesh);
                SubsetLook look;
                look.black = silhouette;
                look.tint = tint;
                location = 2;
                for (uint32_t i = 0; i < mesh.m_SubsetCount; ++i)
                {
                    // Late subsets are kept out of the first loop; at most the last of them is
                    // drawn afterwards.
                    if (std::find(late.begin(), late.end(), i) != late.end())
                        continue;
                    SetSubsetStates(scene, mesh, i, look);
                    mesh.DrawSubsetRange(g_device, i);
                }
                location = 3;
                // Only the last late subset is drawn, and only when its index lies inside the
                // mesh; the other late subsets are left out altogether.
                if (!late.empty() && late.back() < mesh.m_SubsetCount)
                {
                    SetSubsetStates(scene, mesh, late.back(), look);
                    // Set after SetSubsetStates so that source-alpha blending overrides the
                    // subset's own blend words.
                    scene.SetRenderState(TRUE, D3DRS_ALPHABLENDENABLE);
                    scene.SetRenderState(D3DBLEND_SRCALPHA, D3DRS_SRCBLEND);
                    scene.SetRenderState(D3DBLEND_INVSRCALPHA, D3DRS_DESTBLEND);
                    mesh.DrawSubsetRange(g_device, late.back());
                    // Blending off again so that the next renderer does not inherit it.
                    scene.SetRenderState(FALSE, D3DRS_ALPHABLENDENABLE);
                }
                location = 4;
                scene.EndWorkSpace(0);
            });
}

void QV7_BuggyMeshSystem::RenderPhysicsMesh(BuggyMesh& mesh, const RacerDrawState* racer, int black,
                                            int mirrored, int spin, float spinAngle, int shadowPass)
{
    // Unlike RenderPhysicsGroup, the advanced path here also needs a landscape that is created.
    if (g_landscape && g_landscape->IsCreated() && UsesAdvancedPath(racer, shadowPass))
    {
        RenderPhysicsMeshAdvanced(mesh, racer, black, mirrored, spin, spinAngle, shadowPass);
        return;
    }
    Guarded("RenderPhysicsMesh",
            [&](int& location)
            {
                // No view test here, unlike RenderMesh and the group draws.
                if (!Drawable(mesh))
                    return;
                location = 1;
                QV7_Scene& scene = *g_scene;
                OpenMeshState(scene, mesh, mesh.m_World);
                SubsetLook look;
                look.black = black;
                look.mirrored = mirrored;
                look.shadowPass = shadowPass;
                for (uint32_t i = 0; i < mesh.m_SubsetCount; ++i)
                {
                    location = 2;
                    // When spinning, the world is set for every subset, so subset 1 gets
                    // mesh.m_World back after the rolled subset 0; otherwise the matrix set by
                    // OpenMeshState holds for all of them.
                    const D3DXMATRIX world = SubsetWorld(mesh.m_World, i, spin, spinAngle);
                    if (spin)
                        g_device->SetTransform(D3DTS_WORLD, &world);
                    SetSubsetStates(scene, mesh, i, look);
                    location = 3;
                    // The subset's own world goes along, so the shadow pass notes the rolled part
                    // where it is drawn.
                    DrawRange(mesh, racer, i, shadowPass, world);
                }
                location = 4;
                scene.EndWorkSpace(0);
            });
}

// RenderPhysicsMesh calls this only when UsesAdvancedPath holds, which is false in the shadow
// pass; shadowPass is ignored and look.shadowPass stays 0.
void QV7_BuggyMeshSystem::RenderPhysicsMeshAdvanced(BuggyMesh& mesh, const RacerDrawState* racer, int black,
                                                    int mirrored, int spin, float spinAngle,
                                                    int /*shadowPass*/)
{
    Guarded("RenderPhysicsMeshAdvanced",
            [&](int& location)
            {
                if (!Drawable(mesh) || !racer)
                    return;
                location = 1;
                // One reference for the whole racer, shared by the shading pass of every subset.
                const DWORD ref = ShadingReference(*racer);
                QV7_Scene& scene = *g_scene;
                OpenMeshState(scene, mesh, mesh.m_World);
                SubsetLook look;
                look.black = black;
                look.mirrored = mirrored;
                // Pass 0 carries the base texture's alpha for the shading stage that follows it.
                look.withAlpha = true;
                for (uint32_t i = 0; i < mesh.m_SubsetCount; ++i)
                {
                    location = 2;
                    const D3DXMATRIX world = SubsetWorld(mesh.m_World, i, spin, spinAngle);
                    if (spin)
                        g_device->SetTransform(D3DTS_WORLD, &world);
                    location = 3;
                    DrawAdvancedSubset(scene, mesh, i, look, ref);
                }
                location = 4;
                scene.EndWorkSpace(0);
            });
}

void QV7_BuggyMeshSystem::RenderPhysicsGroup(BuggyMesh& mesh, const RacerDrawState* racer, uint32_t subset,
                                             int black, int mirrored, int shadowPass, int alphaTest,
                                             const D3DXMATRIX& world)
{
    // Tested before either path, so a subset past the mesh is skipped without opening a work
    // space, logged only the first time.
    if (subset >= mesh.m_SubsetCount)
    {
        if (!s_skippedGroupLogged)
            QV7_Logger::Log(g_logger,
                            "ERROR: Skipped Mesh Group Due to a malfunction, message will NOT repeat.");
        s_skippedGroupLogged = true;
        return;
    }
    // This path does not test the landscape; DrawShadingPass skips the shading when it has none.
    if (UsesAdvancedPath(racer, shadowPass))
    {
        RenderPhysicsGroupAdvanced(mesh, racer, subset, black, mirrored, shadowPass, alphaTest, world);
        return;
    }
    Guarded("RenderPhysicsGroup",
            [&](int& location)
            {
                if (!Drawable(mesh) || !InView(mesh, world))
                    return;
                location = 1;
                QV7_Scene& scene = *g_scene;
                OpenMeshState(scene, mesh, world);
                SubsetLook look;
                look.black = black;
                look.mirrored = mirrored;
                look.shadowPass = shadowPass;
                location = 2;
                SetSubsetStates(scene, mesh, subset, look);
                location = 3;
                // Alpha testing stays on after this draw; the next draw through OpenMeshState
                // switches it off again.
                if (alphaTest == 1)
                {
                    scene.SetRenderState(TRUE, D3DRS_ALPHATESTENABLE);
                    scene.SetRenderState(kLateAlphaReference, D3DRS_ALPHAREF);
                }
                DrawRange(mesh, racer, subset, shadowPass, world);
                location = 4;
                scene.EndWorkSpace(0);
            });
}

void QV7_BuggyMeshSystem::RenderPhysicsGroupAdvanced(BuggyMesh& mesh, const RacerDrawState* racer,
                                                     uint32_t subset, int black, int mirrored,
                                                     int /*shadowPass*/, int alphaTest,
                                                     const D3DXMATRIX& world)
{
    Guarded("RenderPhysicsGroupAdvanced",
            [&](int& location)
            {
                // The subset range is tested again here because this entry point can also be
                // called directly.
                if (!Drawable(mesh) || !racer || subset >= mesh.m_SubsetCount || !InView(mesh, world))
                    return;
                location = 1;
                QV7_Scene& scene = *g_scene;
                OpenMeshState(scene, mesh, world);
                SubsetLook look;
                look.black = black;
                look.mirrored = mirrored;
                look.withAlpha = true;
                location = 2;
                const DWORD ref = ShadingReference(*racer);
                // See-through subsets draw pass 0 with their own test at 112; DrawShadingPass then
                // sets its own reference and switches testing off when it finishes.
                if (alphaTest == 1)
                {
                    // The see-through parts keep their own test in pass 0.
                    const BuggyStagePlan plan = SetSubsetStates(scene, mesh, subset, look);
                    scene.SetRenderState(TRUE, D3DRS_ALPHATESTENABLE);
                    scene.SetRenderState(kLateAlphaReference, D3DRS_ALPHAREF);
                    mesh.DrawSubsetRange(g_device, subset);
                    location = 3;
                    if (ref < 255)
                        DrawShadingPass(scene, mesh, subset, plan.used, ref);
                }
                else
                {
                    location = 3;
                    // Everything else draws both passes the same way as the whole-mesh advanced
                    // path.
                    DrawAdvancedSubset(scene, mesh, subset, look, ref);
                }
                location = 4;
                scene.EndWorkSpace(0);
            });
}
