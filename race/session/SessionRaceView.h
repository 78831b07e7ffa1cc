// The race session as the racers' drivers and weapons see it: its water,
// start flags, viewed racer, mode, waypoints and checkpoint log switch read
// live with its shadow map, and the scenery a shot struck handed to the running lesson. The session keeps one
// and hands it to its physics group.
#pragma once

#include "race/track/CourseView.h"

class QV7_MapSystem;

class SessionRaceView : public CourseView
{
  public:
    explicit SessionRaceView(QV7_MapSystem& session) : session(session) {}

    bool WaterLevel(float* level) const override;
    const int* ReleaseFlags() const override;
    const QV7_Buggy* ViewedBuggy() const override;
    bool TutorialRace() const override;
    int CheckpointsLogged() const override;
    QV7_ShadowMap* ShadowMap() const override;
    void ShotStruckScenery(const std::vector<void*>& tags) override;
    const QV7_WaypointList* Waypoints() const override;

  private:
    QV7_MapSystem& session;
};
