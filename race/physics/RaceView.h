// What the racers' drivers, weapons and drawing read of the race round them,
// and what they tell it: the water, the start flags, the viewed racer,
// whether the checkpoints log, the shadow map, and the scenery a shot struck. The race session above
// implements it and hands it to the physics group it makes; the group's
// racers reach it through their group, so that nothing below the session
// reaches for the session itself. A racer in a group without one (a test's,
// a benchmark's) races in no water with every flag released.
#pragma once

#include <vector>

class QV7_Buggy;
class QV7_ShadowMap;

class RaceView
{
  public:
    // The countdown, then the second to fifth grid lines.
    static constexpr int kReleaseFlagCount = 5;

    virtual ~RaceView() = default;

    // The water's level (render units); false on an island without water.
    virtual bool WaterLevel(float* level) const = 0;
    // The kReleaseFlagCount start flags (1: held).
    virtual const int* ReleaseFlags() const = 0;
    // The racer the cameras follow.
    virtual const QV7_Buggy* ViewedBuggy() const = 0;
    // A tutorial's race (the computer drivers keep their own pace).
    virtual bool TutorialRace() const = 0;
    // The checkpoints log their passes (the debug console's switch).
    virtual int CheckpointsLogged() const = 0;
    // The sun's shadow map the racers are drawn into; null with shadows off.
    virtual QV7_ShadowMap* ShadowMap() const = 0;
    // A shot struck static scenery carrying these tags (a tutorial counts
    // its targets).
    virtual void ShotStruckScenery(const std::vector<void*>& tags) = 0;
};
