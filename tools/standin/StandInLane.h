// Where across the road the stand-in drives: out of the line of fire of the
// racers behind it (they shoot along their noses at whatever lies ahead),
// and round the racer in front rather than into it. The answer is a lane:
// units to the right (> 0) or left of the path's line, changed gradually.
#pragma once

#include "tools/standin/StandInView.h"

#include <algorithm>
#include <vector>

class StandInLane
{
  public:
    // roadDirection: the road's direction where the buggy is (x, z, unit).
    float Choose(const D3DXVECTOR3& position, const D3DXVECTOR3& roadDirection,
                 const std::vector<StandInRival>& rivals, float frameMs);
    // The lane moved towards a lane chosen elsewhere, as gradually.
    float MoveTowards(float wanted, float frameMs);
    // The lane starts where the buggy stands (put down beside the road, it
    // drifts back to the middle from there), at most kFarthestStart out.
    void Reset(float lane = 0.0f) { m_Lane = std::clamp(lane, -kFarthestStart, kFarthestStart); }
    static constexpr float kFarthestStart = 600.0f;
    // The side of a point seen from a line (origin, unit direction), > 0 to the right, and how far along it.
    static float Across(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& point);
    static float Along(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& point);

  private:
    static float Wanted(const D3DXVECTOR3& position, const D3DXVECTOR3& roadDirection,
                        const std::vector<StandInRival>& rivals);

    float m_Lane = 0.0f;
};
