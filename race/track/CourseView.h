// The race view with the island's course: what the computer drivers follow
// besides the water, flags and viewed racer every racer reads. The session's
// view is one; a driver asks its group's view for the course.
#pragma once

#include "race/physics/RaceView.h"

class QV7_WaypointList;

class CourseView : public RaceView
{
  public:
    // The island's waypoints; null while none are loaded.
    virtual const QV7_WaypointList* Waypoints() const = 0;
};
