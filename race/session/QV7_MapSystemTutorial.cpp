// A tutorial race's lesson in its session: made when the race starts and
// handed the HUD's widgets, and told of the scenery a shot struck.
#include "race/session/QV7_MapSystem.h"

#include "gui/QV7_MenuManager.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <memory>

namespace
{
QV7_Menu_hWnd* HudControl(const char* id)
{
    return g_menuManager ? g_menuManager->FindControl(id, kMenuAnyType) : nullptr;
}
} // namespace

void QV7_MapSystem::SetUpTutorial()
{
    tutorial.reset();
    if (mode != RACE_MODE_TUTORIAL)
        return;
    static const std::vector<StaticObjectInstance*> kNone;
    tutorial = std::make_unique<QV7_Tutorial>();
    tutorial->hooks = tutorialHooks;
    tutorial->Bind(*this, staticObjects ? staticObjects->m_TutorialTargets : kNone);
    tutorial->Setup(HudControl("IDTUTLISTBOX"), HudControl("IDTUTKADER"), HudControl("IDTIMEREMANING"),
                    HudControl("IDTKEY"), HudControl("IDTKEY2"));
}

// Only a tag of the lesson's own island scenery is read: anything else the
// hit test hands over is not a target.
bool QV7_Tutorial::CountStruckScenery(const void* tag)
{
    QV7_MapSystem* race = session.session;
    if (!tag || !race || !race->staticObjects)
        return false;
    for (const auto& geomTag : race->staticObjects->m_GeomTags)
        if (geomTag.get() == tag)
            return geomTag->surfaceClass >= 0 && geomTag->instance &&
                   CountTargetHit(geomTag->instance, geomTag->surfaceClass);
    return false;
}
