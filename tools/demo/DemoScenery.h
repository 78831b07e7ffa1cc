// The demo islands' scenery: Map%d.sob (rocks, huts, crates, an arch the
// track runs under, and on the target lesson's island its range of targets),
// MapT%d.trs (pine woods on the higher ground, palms along the beach, none
// near a target) and Map%d.pf (a ferry circling offshore, pausing at its
// jetty node). Every piece stands on dry ground clear of the driving area
// (DemoDrivingArea.h), the arch's pillars too.
#pragma once

#include "tools/demo/DemoHeightfields.h"
#include "tools/writers/SceneryFileWriters.h"

#include <string>

namespace demo
{
// The island the target lesson (the second tutorial) is raced on, and its
// targets: every round of the lesson (27 hits in the last one, each target
// counted once) with a few to spare.
constexpr int kTargetLessonIsland = 2;
constexpr int kTargetRangeCount = 30;

StaticObjectsDescription DemoStaticObjects(int number, const Heightfield& field);
std::vector<TreeTypeDescription> DemoTrees(int number, const Heightfield& field);
std::vector<PathObjectDescription> DemoMovingScenery(int number, const Heightfield& field);

// Writes the three files of every island; false on a write failure.
bool WriteDemoScenery(const std::string& dataDir);
} // namespace demo
