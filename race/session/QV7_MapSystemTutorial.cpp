// A tutorial race's lesson in its session: made when the race starts, handed
// the session's parts it reads and writes, the island's targets and the HUD's
// widgets.
#include "race/session/QV7_MapSystem.h"

#include "effects/QV7_EffectsListMap.h"
#include "gui/QV7_MenuManager.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/track/QV7_Checkpoint.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "world/QV7_Mesh_StaticObjects.h"
#include "world/QV7_ZephyrionItems.h"

#include <memory>

namespace
{
// Looks a HUD control up by id across every control type; with no menu manager each lookup is
// null, so Setup then receives null widgets.
QV7_Menu_hWnd* HudControl(const char* id)
{
    return g_menuManager ? g_menuManager->FindControl(id, kMenuAnyType) : nullptr;
}

// Fills the tutorial's view of the session: the race index becomes the lesson, the rest are
// pointers into the session's owned parts and addresses of its won, deviceReset, countdown,
// viewedBuggy and tutorialRace fields, so the tutorial reads and writes them in place and the
// session must outlive it.
TutorialSession TutorialParts(QV7_MapSystem& race)
{
    TutorialSession parts;
    parts.lesson = race.raceIndex;
    parts.group = race.physicsGroup.get();
    parts.player = race.playerRacer;
    parts.checkpoints = race.checkpoints.get();
    parts.effects = race.liveEffects.get();
    parts.items = race.items.get();
    parts.won = &race.won;
    parts.rerender = &race.deviceReset;
    parts.countdown = &race.countdown;
    parts.releaseFlags = race.releaseFlags;
    parts.viewedBuggy = &race.viewedBuggy;
    parts.scenery = race.staticObjects.get();
    parts.race = &race.tutorialRace;
    return parts;
}
} // namespace

void QV7_MapSystem::SetUpTutorial()
{
    // Dropping the old tutorial first means a race of any other mode ends with none.
    tutorial.reset();
    if (mode != RACE_MODE_TUTORIAL)
        return;
    // Static so that the empty target list handed to Bind when there is no scenery still exists
    // after this call returns.
    static const std::vector<StaticObjectInstance*> kNone;
    tutorial = std::make_unique<QV7_Tutorial>();
    tutorial->hooks = tutorialHooks;
    tutorial->Bind(TutorialParts(*this), staticObjects ? staticObjects->m_TutorialTargets : kNone);
    tutorial->Setup(HudControl("IDTUTLISTBOX"), HudControl("IDTUTKADER"), HudControl("IDTIMEREMANING"),
                    HudControl("IDTKEY"), HudControl("IDTKEY2"));
}
