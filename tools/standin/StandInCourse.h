// Where the stand-in is on the island's path (the waypoints the computer
// drivers follow) and what the road does ahead of it: the point it steers
// for, how sharply the road bends further on, how far it is off the road.
// It follows the path's next links as one loop and keeps its place on it
// from frame to frame, so a stretch of the loop that passes near another
// (a hairpin, a crossing, the far side of a hill) never pulls it onto the
// wrong one.
#pragma once

#include "platform/d3dx/D3DXMath.h"

#include <vector>

class QV7_WaypointList;
struct WaypointRecord;

class StandInCourse
{
  public:
    // The buggy's place on the path this frame, near its last place, or
    // anywhere on the loop when it was just put down (the start, a
    // respawn); false without a path. A buggy that strayed far from the
    // road keeps its stretch, so that it finds its way back to it. Put
    // down, it takes the nearest stretch running the way its nose points
    // (x, z; any stretch when the nose is zero or none does).
    bool Follow(const QV7_WaypointList& path, const D3DXVECTOR3& at, bool placed,
                const D3DXVECTOR3& nose = D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // Forgets the path and the place, for a new race: the next Follow builds
    // its loop afresh (the new race's path may lie where the last one's did,
    // with as many waypoints) and searches the whole of it.
    void Forget();

    // The point of the path `distance` units ahead of the buggy's place (x, z;
    // y is the path's height there).
    D3DXVECTOR3 PointAhead(float distance) const;
    // The road's direction (x, z, unit length) `distance` units ahead.
    D3DXVECTOR3 DirectionAhead(float distance) const;
    // The sharpest turn (radians per unit of road) between `from` and `to`
    // units ahead, measured over each waypoint's neighbours.
    float SharpestCurvature(float from, float to) const;
    // The curvature at each stretch ahead: (distance from the buggy's place
    // to the waypoint, its curvature) for the waypoints up to `reach` ahead.
    struct Bend
    {
        float distance;
        float curvature;
    };
    std::vector<Bend> BendsAhead(float reach) const;
    // How far the buggy is from the path's line, sideways (x, z): > 0 to
    // its right, looking along the road.
    float Offset() const { return m_Offset; }
    // The waypoint the buggy's stretch starts at (null before Follow).
    const WaypointRecord* Stretch() const;

  private:
    void BuildLoop(const QV7_WaypointList& path);
    int Wrap(int index) const;
    // The point of stretch i nearest to at, its parameter and distance.
    float DistanceToStretch(int i, const D3DXVECTOR3& at, float* t) const;
    // Whether stretch i runs the way nose points (x, z).
    bool RunsAlong(int i, const D3DXVECTOR3& nose) const;
    float StretchLength(int i) const;
    float CurvatureAt(int i) const;

    const QV7_WaypointList* m_Path = nullptr;
    int m_PathCount = 0;
    std::vector<const WaypointRecord*> m_Loop;
    int m_Index = -1;
    float m_Along = 0.0f; // units from the stretch's first waypoint
    float m_Offset = 0.0f;
};
