// Drawing the checkpoints: the bobbing markers with the next checkpoint's
// effect copies lit in the player's colour, the finish, and the gates of the
// debug view.
#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Screen2D.h"
#include "race/physics/QV7_Buggy.h"
#include "race/track/QV7_Checkpoint.h"
#include "world/LandscapeHelpers.h"
#include "world/MeshObject.h"

#include <cmath>

namespace
{
// Render first updates each marker's visibility from mesh 0's bounding sphere. It then advances
// the shared bob phase, moves and colours the effect copies, and adds the frame time to every
// checkpoint's since-passed timer. These updates run even when no device or scene exists. Drawing
// follows only with both: the non-finish markers with mesh 0, the finish with mesh 1, and the
// debug gates last, outside the work space. DrawMarkers writes each drawn marker's matrix height,
// so the next frame's visibility test uses the bobbed position.
constexpr float kPi = 3.14159265f;
constexpr D3DCOLOR kDebugColour = 0xFFFF0000;
// The debug gate's extra half-width beyond the pass radius.
constexpr float kGateWidening = 200.0f;
// The debug gate's half-depth along the marker's facing.
constexpr float kGateHalfDepth = 10.0f;

// The phase is offset by the checkpoint index, so neighbours bob out of step, within plus or minus
// 20.
float Bob(int i, float phase)
{
    return std::sin(float(i) + phase) * QV7_Checkpoint::kBobHeight;
}

// The mesh subset with its own texture, cull mode and specular word.
void DrawSubset(const MeshObject& mesh, uint32_t subset)
{
    // A subset beyond the mesh's count is skipped silently.
    if (subset >= mesh.m_SubsetCount)
        return;
    g_scene->SetRenderState(mesh.Word(MESH_WORD_CULLMODE, subset), D3DRS_CULLMODE);
    g_scene->SetRenderState(mesh.Word(MESH_WORD_SPECULAR, subset), D3DRS_SPECULARENABLE);
    g_scene->SetTexture(mesh.Texture(subset), 0);
    g_device->SetMaterial(&mesh.m_Materials[subset]);
    mesh.DrawSubsetRange(g_device, subset);
}
} // namespace

void QV7_Checkpoint::Render()
{
    // Without a frame manager, the frame time is 0, so nothing advances.
    Render(g_frameManager ? g_frameManager->m_LastFrameMs : 0.0f);
}

void QV7_Checkpoint::Render(float frameMs)
{
    // Hidden stops everything, including the phase and the since-passed timers.
    if (hidden)
        return;
    const bool drawable = g_device && g_scene;
    if (drawable)
        g_scene->StartWorkSpace();
    // Without mesh 0's vertex buffer or a camera, every marker is marked invisible, the finish
    // included.
    const MeshObject* marker = meshes.Count() > 0 && meshes[0]->m_VertexBuffer ? meshes[0] : nullptr;
    for (CheckpointRecord* checkpoint : checkpoints)
        for (size_t j = 0; j < checkpoint->markers.size(); ++j)
            checkpoint->markerVisible[j] =
                marker && g_camera
                    ? QV7_Camera::IsSphereVisible(&checkpoint->markerMatrices[j], &marker->m_SphereCentre,
                                                  g_camera, marker->m_SphereRadius * kMarkerScale)
                    : 0;
    if (drawable)
        SetRenderStates();
    // The phase gains 0.004 radians per ms and is wrapped into minus pi to pi. A 16 ms frame adds
    // 0.064, and a full bob takes about 1571 ms.
    phase = std::fmod(phase + frameMs * 0.004f + kPi, 2.0f * kPi) - kPi;
    UpdateEffectCopies();
    for (CheckpointRecord* checkpoint : checkpoints)
        checkpoint->sincePassed += frameMs;
    if (drawable)
    {
        DrawMarkers();
        DrawFinish();
        g_scene->EndWorkSpace(0);
        DrawDebugBoxes();
    }
}

void QV7_Checkpoint::SetRenderStates() const
{
    QV7_Scene& scene = *g_scene;
    scene.SetRenderState(TRUE, D3DRS_LIGHTING);
    ApplyLandscapeFog();
    for (DWORD sampler = 0; sampler < 2; ++sampler)
    {
        scene.SetSamplerState(D3DSAMP_MAGFILTER, sampler, D3DTEXF_LINEAR);
        scene.SetSamplerState(D3DSAMP_MINFILTER, sampler, D3DTEXF_LINEAR);
    }
    scene.SetSamplerState(D3DSAMP_MIPFILTER, 0, D3DTEXF_LINEAR);
    scene.SetRenderState(TRUE, D3DRS_NORMALIZENORMALS);
    scene.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    scene.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    scene.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // Only mesh 0's buffers are bound here; DrawFinish binds mesh 1 itself.
    if (meshes.Count() > 0)
        meshes[0]->BindBuffers(g_device, vertexFormat);
}

// Both copies of each marker bob with their checkpoint; the next checkpoint
// of the player's racer shows in the player's colour.
void QV7_Checkpoint::UpdateEffectCopies()
{
    // The highlighted checkpoint is the player's current one's next, or none.
    const CheckpointRecord* playerNext =
        playerRacer && playerRacer->currentCheckpoint ? playerRacer->currentCheckpoint->next : nullptr;
    size_t copy = 0;
    for (int i = 0; i < checkpoints.count; ++i)
    {
        const CheckpointRecord& checkpoint = *checkpoints.items[i];
        for (const CheckpointMarker& m : checkpoint.markers)
            for (int side = 0; side < 2 && copy < markerEffectCopies.size(); ++side, ++copy)
            {
                CheckpointEffectCopy& c = markerEffectCopies[copy];
                // Only the height changes each frame; x and z keep their placed values.
                c.position.y = Bob(i, phase) + m.y + kMarkerLift;
                c.colourOverride = &checkpoint == playerNext ? 1 : 0;
                // The colour is only written when highlighted; otherwise the last colour is left
                // in place.
                if (c.colourOverride)
                    c.colour = kNextColour;
            }
    }
}

// Subset 0 at every visible marker of every checkpoint but the finish, then subset 1.
void QV7_Checkpoint::DrawMarkers()
{
    if (meshes.Count() == 0 || !meshes[0]->m_VertexBuffer)
        return;
    const MeshObject& mesh = *meshes[0];
    // Subset is the outer loop, so all of subset 0 is drawn before any of subset 1.
    for (uint32_t subset = 0; subset < 2; ++subset)
        for (int i = 0; i < checkpoints.count; ++i)
        {
            CheckpointRecord& checkpoint = *checkpoints.items[i];
            if (&checkpoint == finish)
                continue;
            for (size_t j = 0; j < checkpoint.markers.size(); ++j)
            {
                if (!checkpoint.markerVisible[j])
                    continue;
                D3DXMATRIX& world = checkpoint.markerMatrices[j];
                // Meshes sit at the 480 lift, while the stored matrix was built at 500. The write
                // leaves the matrix at the bobbed mesh height.
                world._42 = Bob(i, phase) + checkpoint.markers[j].y + kMeshLift;
                g_device->SetTransform(D3DTS_WORLD, &world);
                DrawSubset(mesh, subset);
            }
        }
}

void QV7_Checkpoint::DrawFinish()
{
    // The finish is drawn only when its first marker passed this frame's visibility test and mesh
    // 1 has a vertex buffer.
    if (!finish || finish->markers.empty() || !finish->markerVisible[0] || meshes.Count() < 2 ||
        !meshes[1]->m_VertexBuffer)
        return;
    const MeshObject& mesh = *meshes[1];
    D3DXMATRIX& world = finish->markerMatrices[0];
    // The finish bobs with index 0's phase whatever its place in the list.
    world._42 = Bob(0, phase) + finish->markers[0].y + kMeshLift;
    g_device->SetTransform(D3DTS_WORLD, &world);
    mesh.BindBuffers(g_device, vertexFormat);
    for (uint32_t subset = 0; subset < 2; ++subset)
        DrawSubset(mesh, subset);
}

// Each marker's pass gate as a wire box: as wide as the reach, 500 high.
void QV7_Checkpoint::DrawDebugBoxes() const
{
    if (!debug || !g_screen2D)
        return;
    // The half-width is the reach plus 200. A pass radius of 300 gives a gate 1000 wide.
    const float h = passRadius + kGateWidening;
    g_screen2D->Begin2D();
    for (const CheckpointRecord* checkpoint : checkpoints)
        for (const CheckpointMarker& m : checkpoint->markers)
        {
            // Corners are turned by the yaw in the ground plane about the marker's point.
            const float c = std::cos(m.yaw), s = std::sin(m.yaw);
            D3DXVECTOR3 corner[8];
            for (int n = 0; n < 8; ++n)
            {
                // Bit 0 of n picks the side, bit 1 the height and bit 2 the depth.
                const float x = n & 1 ? h : -h, y = n & 2 ? kMarkerLift : 0.0f,
                            z = n & 4 ? kGateHalfDepth : -kGateHalfDepth;
                corner[n] = D3DXVECTOR3(m.x + x * c + z * s, m.y + y, m.z - x * s + z * c);
            }
            // Four edges round the bottom, four round the top.
            static const int kEdges[8][2] = {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {2, 3}, {3, 7}, {7, 6}, {6, 2}};
            for (const auto& e : kEdges)
                g_screen2D->DrawLine3D(kDebugColour, corner[e[0]].x, corner[e[0]].y, corner[e[0]].z,
                                       corner[e[1]].x, corner[e[1]].y, corner[e[1]].z);
        }
    g_screen2D->End2D();
}
