// The target lesson's range: boards of the three target classes in turn round
// its island's lap, each standing outside a bend where the road points, its
// board across the line of fire of a buggy keeping to the road and facing
// back along that line, and clear of the driving area, so that a racer
// running wide through the bend passes it by.
#pragma once

#include "tools/demo/DemoHeightfields.h"
#include "tools/writers/SceneryFileWriters.h"

#include <vector>

namespace demo
{
// `count` boards on island `number`, of types firstType + 0, 1, 2 in turn,
// none near the `standing` points (other scenery's feet). Fewer when the
// lap has no room for them all.
std::vector<StaticObjectPlacement> DemoTargetRange(int number, const Heightfield& field,
                                                   const std::vector<D3DXVECTOR3>& standing, int firstType,
                                                   int count);
} // namespace demo
