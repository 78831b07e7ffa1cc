// The demo islands' teleporters, Map%d.tel. The hill island has one gate on
// a pad beside its track, inland, that jumps a racer who drives through it to
// a pad beside the track a short way on, facing the way the track runs, so no
// checkpoint is skipped. It stands off the road: every racer arriving at a
// gate is put down at the same exit, and a pack of computer drivers following
// the road through it would land one on top of the other. Its second gate and
// the other islands' gates lie far under the sea floor, out of every racer's
// reach.
#pragma once

#include "tools/demo/DemoHeightfields.h"
#include "tools/writers/TeleporterFileWriter.h"

#include <string>

namespace demo
{
// Where on the hill island's track the gate stands and its exit lies, as
// indices into the track line drawn a point every 100 units.
constexpr float kDemoGateAlong = 0.6f;
constexpr int kDemoGateJumpPoints = 8;
// How far beside the track line the gate and exit pads stand: the 800-wide
// gate spans 500 to 1300 units off the line, clear of the 250-wide road and
// of a racer running wide off it.
constexpr float kDemoGateAside = 900.0f;

TeleporterFileDescription DemoTeleporters(int number, const Heightfield& field);

// Writes Map%d.tel of every island; false on a write failure.
bool WriteDemoTeleporters(const std::string& dataDir);
} // namespace demo
