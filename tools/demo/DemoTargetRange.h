// The target lesson's range: boards of the three target classes in turn round
// its island's lap, each standing outside a bend where the road points, its
// board across the line of fire of a buggy keeping to the road and facing
// back along that line, and clear of the driving area, so that a racer
// running wide through the bend passes it by; and nothing else stands in
// the way from the road to a board.
#pragma once

#include "tools/demo/DemoHeightfields.h"
#include "tools/demo/DemoWaypoints.h"
#include "tools/writers/SceneryFileWriters.h"

#include <array>
#include <vector>

namespace demo
{
// `count` boards on island `number`, of types firstType + 0, 1, 2 in turn,
// none near the `standing` points (other scenery's feet). Fewer when the
// lap has no room for them all.
std::vector<StaticObjectPlacement> DemoTargetRange(int number, const Heightfield& field,
                                                   const std::vector<D3DXVECTOR3>& standing, int firstType,
                                                   int count);

// A player turns off the road onto a board he has in view: the ground
// between the road, from kDemoBoardInView before the board, and the board
// (a triangle of the board, the road's point nearest it and the point that
// far before it) is his way there.
constexpr float kDemoBoardInView = 2600.0f;

class DemoBoardApproaches
{
  public:
    // The ways to `targets` from the 100-unit track line `line`.
    DemoBoardApproaches(const std::vector<StaticObjectPlacement>& targets,
                        const std::vector<TrackPoint>& line);
    // How far (x, z) lies from the nearest way, over the ground (0 on one).
    float DistanceTo(float x, float z) const;

  private:
    std::vector<std::array<D3DXVECTOR3, 3>> m_Ways;
};
} // namespace demo
