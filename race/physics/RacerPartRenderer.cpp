// The buggy renderers called for the racers' drawing.
#include "race/physics/RacerPartRenderer.h"

#include "engine/QV7_Scene.h"
#include "race/buggies/BuggyMesh.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/buggies/RacerDrawState.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/physics/RaceView.h"

namespace
{
// The buggy renderers open and close their own state work space: the
// group's plain one is closed first.
void LeaveGroupStates()
{
    if (g_scene && g_scene->m_Open)
        g_scene->EndWorkSpace(0);
}

// What the buggy renderers read of the racer: its place, its ground
// contact and its race's shadow map.
RacerDrawState DrawStateOf(const QV7_Buggy& buggy)
{
    RacerDrawState state;
    state.position = buggy.position;
    state.contactLevel = buggy.contactLevel;
    if (const RaceView* view = QV7_PhysicsGroup::RaceViewOf(&buggy))
        state.shadowMap = view->ShadowMap();
    return state;
}
} // namespace

void RacerPartRenderer::RenderPart(QV7_Buggy& buggy, int part, int destroyed, int reflection, int shadow,
                                   int late, const D3DXMATRIX& world)
{
    BuggyMesh* mesh = buggy.modelItem ? buggy.modelItem->mesh : nullptr;
    if (!mesh || part < 0)
        return;
    LeaveGroupStates();
    const RacerDrawState state = DrawStateOf(buggy);
    QV7_BuggyMeshSystem::RenderPhysicsGroup(*mesh, &state, uint32_t(part), destroyed, reflection, shadow,
                                            late, world);
}

void RacerPartRenderer::RenderItem(const QV7_DataBase_MeshObject& item, QV7_Buggy& buggy, int destroyed,
                                   int reflection, float angle, int shadow, int spin, const D3DXMATRIX& world)
{
    LeaveGroupStates();
    const RacerDrawState state = DrawStateOf(buggy);
    item.RenderPhysics(&state, world, destroyed, reflection, spin, angle, shadow);
}
