// The session's answers to its racers' drivers and weapons.
#include "race/session/SessionRaceView.h"

#include "engine/QV7_ShadowMap.h"
#include "race/session/QV7_MapSystem.h"
#include "race/track/QV7_Checkpoint.h"
#include "race/track/QV7_WaypointList.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "world/QV7_Water.h"

// The session answers its racers' drivers and weapons through this view, reading its fields live
// on each call; nothing is cached. The release flags array is handed out as the session's own, so
// both sides must agree on its length.
static_assert(RaceView::kReleaseFlagCount == QV7_MapSystem::kReleaseFlagCount,
              "the view hands out the session's own start flags");

bool SessionRaceView::WaterLevel(float* level) const
{
    // Without water, this returns false and leaves the caller's level untouched.
    if (!session.water)
        return false;
    *level = session.water->m_WaterLevel;
    return true;
}

const int* SessionRaceView::ReleaseFlags() const
{
    return session.releaseFlags;
}

const QV7_Buggy* SessionRaceView::ViewedBuggy() const
{
    return session.viewedBuggy;
}

bool SessionRaceView::TutorialRace() const
{
    return session.mode == RACE_MODE_TUTORIAL;
}

int SessionRaceView::CheckpointsLogged() const
{
    // With no checkpoints loaded, 0 is returned, so respawn logging stays off.
    return session.checkpoints ? session.checkpoints->debug : 0;
}

QV7_ShadowMap* SessionRaceView::ShadowMap() const
{
    return session.shadowMap.get();
}

void SessionRaceView::ShotStruckScenery(const std::vector<void*>& tags)
{
    // With no lesson running, nothing happens. Otherwise the tags are offered in order and stop at
    // the first one the lesson counts.
    if (QV7_Tutorial* tutorial = session.tutorial.get())
        for (void* tag : tags)
            if (tutorial->CountStruckScenery(tag))
                break;
}

const QV7_WaypointList* SessionRaceView::Waypoints() const
{
    return session.waypoints.get();
}
