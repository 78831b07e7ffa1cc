// Where racers drive on a demo island, so that its scenery keeps off it: the
// road, widened on the outside of each bend by how far a buggy runs wide
// there; the ground round each checkpoint that a racer crosses to pass it;
// and, between each checkpoint and the next, the ground from the road to the
// straight line between them, which a player who steers by the HUD's arrow
// (it points at the next checkpoint) drives. The island's pieces keep
// kDemoSceneryClearance from all of it.
#pragma once

#include "tools/demo/DemoWaypoints.h"
#include "tools/writers/MeshObjectWriter.h"
#include "tools/writers/SceneryFileWriters.h"

#include <vector>

namespace demo
{
// A demo buggy is about 280 units long and 180 wide over its wheels, and its
// chase camera rides 440 behind the chassis and 150 over it, swinging a
// little to the outside of a bend as it catches up. Between the driving
// area and the nearest edge of any piece lies more than one and a half
// buggy lengths: room for a buggy that slides off the area sideways or
// spins at its edge to stop, and for the camera behind it.
constexpr float kDemoSceneryClearance = 300.0f;
// The area holds the road this wide at each checkpoint,
// narrowing to the road's own width this far before and after it, where a
// player lines up for the gate and straightens out of it.
constexpr float kDemoCheckpointReach = 600.0f;
constexpr float kDemoCheckpointApproach = 1500.0f;
// Running wide: a buggy takes a bend of radius R at the speed the bend
// allows (the player's buggy turns at most kDemoBuggyTurnRate radians a
// second, so R times that, up to kDemoBuggyTopSpeed, more than a stock
// demo buggy's 1470 units a second, room for engine upgrades), and holds
// its line kDemoRunWideDelay seconds too long: it ends (v t)^2 / 2R outside
// the road's line.
constexpr float kDemoBuggyTurnRate = 0.5f;
constexpr float kDemoBuggyTopSpeed = 2000.0f;
constexpr float kDemoRunWideDelay = 0.75f;
// Pieces' footprints are measured over the parts of their meshes lower than
// this above their feet: the chase camera's eye rides below it, and a
// palm's crown above it spans the camera without touching it.
constexpr float kDemoCameraHeadroom = 400.0f;

// How wide the area holds the road `along` units before or after a checkpoint.
float DemoCheckpointFunnel(float along);

// How far a buggy running wide at track point `at` of a 100-unit track line
// ends outside the road's line, and the unit direction, across the road,
// from the bend's centre outwards (0, 0 on a straight).
float DemoRunWide(const std::vector<TrackPoint>& line, size_t at, TrackPoint* outwards);

// The widest reach of a piece round its foot at the given scale: its mesh's
// vertices below kDemoCameraHeadroom and its collision shapes.
float DemoFootprintRadius(const MeshObjectDescription& mesh, const ShapeRecords& shapes, float scale);

class DemoDrivingArea
{
  public:
    // Island `number`'s area, from its track line and checkpoints.
    explicit DemoDrivingArea(int number);

    // Distance from (x, z) to the area, 0 inside it; never more than the
    // true distance (it errs towards the area by up to half a cell's
    // diagonal).
    float DistanceTo(float x, float z) const;
    // A piece standing at (x, z) whose footprint reaches `radius` keeps the
    // scenery's clearance from the area.
    bool Clears(float x, float z, float radius) const;

  private:
    static constexpr float kCell = 64.0f;
    std::vector<float> m_Distance; // one a cell, in units
};

// The area of island `number`, made once per process.
const DemoDrivingArea& DemoDrivingAreaOf(int number);
} // namespace demo
