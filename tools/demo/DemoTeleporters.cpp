// Demo teleporters: on the hill island a gate on a pad beside the track and
// its exit pad beside the track a little further on; everything else out of
// reach. The computer drivers follow the road and never take the gate.
#include "tools/demo/DemoTeleporters.h"

#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoWaypoints.h"

#include <cmath>
#include <cstdio>

namespace demo
{
namespace
{
constexpr float kOutOfReach = -100000.0f;

// A record beside the track at point i, `aside` units to the left of the
// direction of travel (negative: to the right), facing along the track (a
// gate's planes then lie across the way a racer drives).
TeleporterFileRecord BesideTrack(const std::vector<TrackPoint>& track, size_t i, float aside,
                                 const Heightfield& field)
{
    const TrackPoint& p = track[i % track.size()];
    const TrackPoint& n = track[(i + 1) % track.size()];
    const float dx = n.x - p.x, dz = n.z - p.z, length = std::hypot(dx, dz);
    TeleporterFileRecord r;
    r.x = p.x - dz / length * aside;
    r.z = p.z + dx / length * aside;
    r.y = field.HeightAt(r.x, r.z);
    r.yaw = std::atan2(dx, dz);
    return r;
}

// The side of the track with the higher ground at the gate: inland, away
// from the beach and the sea.
float InlandSide(const std::vector<TrackPoint>& track, size_t i, const Heightfield& field)
{
    const TeleporterFileRecord left = BesideTrack(track, i, kDemoGateAside, field);
    const TeleporterFileRecord right = BesideTrack(track, i, -kDemoGateAside, field);
    return left.y >= right.y ? kDemoGateAside : -kDemoGateAside;
}
} // namespace

TeleporterFileDescription DemoTeleporters(int number, const Heightfield& field)
{
    TeleporterFileDescription description;
    for (TeleporterFileRecord& r : description.records)
        r.y = kOutOfReach;
    if (number != 1)
        return description;
    const std::vector<TrackPoint> track = DemoTrackLine(number);
    const size_t gate = size_t(float(track.size()) * kDemoGateAlong);
    const float aside = InlandSide(track, gate, field);
    description.records[0] = BesideTrack(track, gate, aside, field);
    // The exit stands a little above the ground: the racer drops onto its wheels.
    description.records[1] = BesideTrack(track, gate + kDemoGateJumpPoints, aside, field);
    description.records[1].y += 40.0f;
    return description;
}

bool WriteDemoTeleporters(const std::string& dataDir)
{
    bool ok = true;
    for (int number = 1; number <= kDemoIslandCount; ++number)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Map%d.tel", number);
        ok =
            ok && WriteTeleporterFile(dataDir + name, DemoTeleporters(number, DemoIslandHeightfield(number)));
    }
    return ok;
}
} // namespace demo
