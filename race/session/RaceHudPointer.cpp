// The HUD's pointer: the maps database's arrow, drawn over the race picture
// in its own view, turned toward the next checkpoint the player must pass
// (or the one after it once the player is close).
#include "race/session/RaceHud.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "race/physics/QV7_Buggy.h"
#include "race/session/QV7_MapSystem.h"
#include "race/track/CheckpointRecord.h"
#include "race/track/QV7_Checkpoint.h"
#include "world/QV7_MapsSort.h"

namespace
{
// Far plane of the arrow's own projection, set in DrawPointer in place of the camera's.
constexpr float kPointerFarPlane = 40000.0f;
// When the player's distanceToNext is under this, the arrow skips ahead to the checkpoint after
// the next one.
constexpr float kCloseToNext = 1200.0f;
constexpr float kPointerHeight = 500.0f;
// The arrow sits here in camera space: 500 up and 1500 ahead of the eye (+z is forward in this
// left-handed setup), because the view is identity while it is drawn.
const D3DXVECTOR3 kPointerEye(0.0f, 500.0f, 1500.0f);

// Needs a non-empty markers list; callers only pass checkpoints that Following has returned.
D3DXVECTOR3 FirstMarker(const CheckpointRecord& checkpoint)
{
    const CheckpointMarker& marker = checkpoint.markers[0];
    return D3DXVECTOR3(marker.x, marker.y, marker.z);
}

// Null for a null checkpoint, for a missing next, and for a next without markers, so FirstMarker
// can always read markers[0].
const CheckpointRecord* Following(const CheckpointRecord* checkpoint)
{
    const CheckpointRecord* next = checkpoint ? checkpoint->next : nullptr;
    return next && !next->markers.empty() ? next : nullptr;
}
} // namespace

bool RaceHud::PointerTarget(const QV7_Buggy& player, D3DXVECTOR3* target)
{
    // A player who has passed no checkpoint has a null currentCheckpoint, so there is no target
    // and nothing is drawn.
    const CheckpointRecord* next = Following(player.currentCheckpoint);
    if (!next)
        return false;
    // The skip happens only if the one after has markers; otherwise the arrow stays on the next
    // checkpoint.
    if (player.distanceToNext < kCloseToNext)
        if (const CheckpointRecord* after = Following(next))
            next = after;
    *target = FirstMarker(*next);
    return true;
}

D3DXMATRIX RaceHud::PointerWorld(const D3DXMATRIX& view, const D3DXVECTOR3& target)
{
    // The target goes into camera space, and its height is set to the eye's 500 so the arrow only
    // turns about the vertical. For example, (200, -30, 4000) becomes (200, 500, 4000), which is a
    // level direction (200, 0, 2500) from the eye.
    D3DXVECTOR3 inView;
    D3DXVec3TransformCoord(&inView, &target, &view);
    inView.y = kPointerHeight;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX lookAt, world;
    D3DXMatrixLookAtLH(&lookAt, &kPointerEye, &inView, &up);
    // Inverting the look-at view gives a world matrix that puts the model at the eye point, facing
    // the target.
    D3DXMatrixInverse(&world, nullptr, &lookAt);
    return world;
}

void RaceHud::DrawPointer(QV7_MapSystem& session)
{
    QV7_Buggy* player = session.playerRacer;
    D3DXVECTOR3 target;
    if (!g_device || !g_camera || !g_mapsSort || !g_mapsSort->HasPointerMesh() || !player ||
        !PointerTarget(*player, &target))
        return;
    LodMeshObject& pointer = g_mapsSort->m_PointerMesh;
    D3DXMATRIX projection;
    // Own projection and identity view, because PointerWorld already gives a camera-relative
    // matrix.
    QV7_Camera::SetPerspective(&projection, kPointerFarPlane);
    g_device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    g_device->SetTransform(D3DTS_VIEW, &identity);
    // Only depth is cleared: the race picture stays, and scene geometry cannot hide the arrow.
    g_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    pointer.m_World = PointerWorld(g_camera->m_View, target);
    D3DMATERIAL9 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    const float grey = 192.0f / 255.0f;
    material.Ambient = {grey, grey, grey, 1.0f};
    // Every subset's material is overwritten on each draw: white diffuse with a 192/255 grey
    // ambient.
    for (D3DMATERIAL9& subset : pointer.m_Materials)
        subset = material;
    g_mapsSort->RenderHudPointer(pointer);
    // Puts the camera's view and projection back for whatever is drawn after the arrow.
    g_device->SetTransform(D3DTS_VIEW, &g_camera->m_View);
    g_device->SetTransform(D3DTS_PROJECTION, &g_camera->m_Projection);
}
