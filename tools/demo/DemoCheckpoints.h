// The demo islands' checkpoints, Map%d.chk: a chain of checkpoints spaced
// evenly along each island's track, the first at the track's start as the
// finish, every marker facing along the track; with the two marker meshes, a
// floating orange gate with a blue arrow over the road, and a chequered
// finish banner.
#pragma once

#include "tools/demo/DemoHeightfields.h"
#include "tools/demo/DemoWaypoints.h"
#include "tools/writers/CheckpointFileWriter.h"

#include <string>
#include <vector>

namespace demo
{
constexpr int kDemoCheckpointCount = 16;
// A racer passes a checkpoint within this of its marker and the game's 300
// more. A person who runs a little wide through a gate still counts it:
// at 300, one who passed 600 off the marker (the road's edge lies 250 off
// its line) missed it, met the next checkpoint out of turn and was put
// back. No other stretch of road comes within 1900 of a checkpoint.
constexpr float kDemoPassRadius = 450.0f;

// The ordinary marker (subset 0 the gate, subset 1 the arrow) and the
// finish (subset 0 the white squares and posts, subset 1 the dark squares),
// in model units: across the road along z, forward along -x.
MeshObjectDescription DemoCheckpointMesh();
MeshObjectDescription DemoFinishMesh();

// Where each checkpoint stands on a 100-unit track line: its point's index,
// the finish first.
std::vector<size_t> DemoCheckpointPoints(const std::vector<TrackPoint>& line);

CheckpointFileDescription DemoCheckpoints(int number, const Heightfield& field);

// Writes Map%d.chk of every island; false on a write failure.
bool WriteDemoCheckpoints(const std::string& dataDir);
} // namespace demo
