// The demo islands' race tracks and the computer drivers' paths round them,
// Map%d.wap. Each track is one closed loop on drivable ground: round the hill
// island on its beach, round the lagoon on its inner shore, and through the
// canyon and back along the mesa's southern beach. The thumbnails and the
// mini-maps draw the same line the waypoints follow.
#pragma once

#include "tools/demo/DemoHeightfields.h"
#include "tools/writers/WaypointFileWriter.h"

#include <string>
#include <vector>

namespace demo
{
// Half the track's width at every demo waypoint.
constexpr float kDemoTrackHalfWidth = 250.0f;
// About this far between two waypoints along the track.
constexpr float kDemoWaypointSpacing = 1000.0f;

// The demo tracks bend gently: the hill island's beach by at most 8 degrees
// at one waypoint, the lagoon's ring by 10, the canyon by up to 18 as it
// winds and 33 where it sweeps round onto the beach. Unlimited, the computer
// drivers would take every bend flat out and lap faster than a player who
// brakes for them can. A waypoint at a bend sharper than its island allows
// (DemoSharpBendDegrees), or just before one, limits their speed to
// kDemoBendSpeedScale / the bend's degrees, never below
// kDemoSlowestBendSpeed, in the file's speed units (about 1.4 to 3 in ground
// speed, a little under what they reach on the straights).
constexpr float kDemoBendSpeedScale = 220.0f;
constexpr float kDemoSlowestBendSpeed = 25.0f;

// The sharpest bend island `number`'s track takes without a speed limit.
float DemoSharpBendDegrees(int number);

struct TrackPoint
{
    float x, z;
};

// Island `number`'s track as a closed line in world x/z, a point about every
// `step` units; the first point is the start.
std::vector<TrackPoint> DemoTrackLine(int number, float step = 100.0f);

// Point `at` + k of a closed track line.
size_t DemoTrackPointAfter(const std::vector<TrackPoint>& line, size_t at, int k);

// How much a track line of 100-unit steps turns, either way, from a little
// behind point `at` to the road a driver steers by well ahead of it, in radians.
float DemoTrackTurning(const std::vector<TrackPoint>& line, size_t at);

// The point of a 100-unit track line where the arch spans the road: the
// straightest stretch near a quarter of the way round from the start, so a
// pack of racers meets it in line, not sliding wide through a bend.
size_t DemoArchPoint(const std::vector<TrackPoint>& line);

// The waypoints along the track, each on the ground of `field`, facing the
// next, the last leading back to the first.
std::vector<WaypointFileRecord> DemoWaypoints(int number, const Heightfield& field);

// Writes Map%d.wap of every island; false on a write failure.
bool WriteDemoWaypoints(const std::string& dataDir);
} // namespace demo
