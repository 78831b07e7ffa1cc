// Each track is a handful of control points laid by hand on the islands'
// height fields (in the 64 x 64 overview's cells of 1024 units), joined by a
// Catmull-Rom curve; the canyon track takes its middle stretch from the
// canyon's own middle line, so it stays on the canyon floor.
#include "tools/demo/DemoWaypoints.h"

#include "tools/demo/DemoIslands.h"

#include <algorithm>
#include <cmath>

namespace demo
{
namespace
{
constexpr float kCell = 1024.0f;
constexpr float kPi = 3.14159265f;

TrackPoint Cell(float column, float row)
{
    return {(column + 0.5f) * kCell, (row + 0.5f) * kCell};
}

// Round the hill island on its beach, clockwise seen from above.
std::vector<TrackPoint> HillControls()
{
    return {Cell(36, 10.5),   Cell(44, 12.8), Cell(48, 17.2),   Cell(50.5, 22.5), Cell(51.2, 29),
            Cell(51.2, 36),   Cell(49.3, 43), Cell(45, 47.8),   Cell(38, 50.2),   Cell(30, 49.8),
            Cell(21, 48),     Cell(16.8, 44), Cell(13.5, 39),   Cell(12.6, 32),   Cell(13, 26),
            Cell(14.8, 20.8), Cell(18.5, 17), Cell(23.5, 13.8), Cell(29.5, 11.3)};
}

// Round the lagoon on the beach between the water and the ring of hills.
std::vector<TrackPoint> LagoonControls()
{
    return {Cell(29.5, 19),   Cell(34, 19.4), Cell(38.5, 20.8), Cell(41.8, 24.3), Cell(43.4, 28.5),
            Cell(44.9, 32.5), Cell(44.3, 37), Cell(41.8, 41.7), Cell(36, 44.3),   Cell(30, 45),
            Cell(25, 44.2),   Cell(22, 41.3), Cell(20.3, 37),   Cell(18.9, 32),   Cell(18.9, 27.5),
            Cell(20.9, 23.5), Cell(22.7, 21), Cell(25.6, 19.4)};
}

// Eastwards along the canyon floor, out onto the eastern beach in a wide
// sweep (the canyon's last bend and the turn south would otherwise meet in
// one corner too sharp to drive), back west along the southern beach and
// into the canyon again.
std::vector<TrackPoint> CanyonControls()
{
    std::vector<TrackPoint> points;
    for (int column = 11; column <= 55; column += 2)
    {
        const float x = (float(column) + 0.5f) * kCell;
        points.push_back({x, CanyonCentreZ(x)});
    }
    for (const TrackPoint& p :
         {Cell(57.5, 28.8), Cell(58.8, 30.6), Cell(58.4, 34), Cell(57, 37), Cell(54.3, 38.4),
          Cell(51.7, 39.2), Cell(48, 40.4), Cell(45.5, 41.4), Cell(42.5, 42.4), Cell(38, 43.3),
          Cell(33, 44.1), Cell(28, 44.3), Cell(23, 43.9), Cell(19.5, 43), Cell(16, 41.6), Cell(12.5, 40),
          Cell(10.3, 38), Cell(9.5, 36.2), Cell(9.8, 34.6)})
        points.push_back(p);
    return points;
}

std::vector<TrackPoint> Controls(int number)
{
    switch (number)
    {
    case 1:
        return HillControls();
    case 2:
        return LagoonControls();
    default:
        return CanyonControls();
    }
}

// The closed Catmull-Rom curve through the control points at segment i, t in 0..1.
TrackPoint CurvePoint(const std::vector<TrackPoint>& c, size_t i, float t)
{
    const size_t n = c.size();
    const TrackPoint &p0 = c[(i + n - 1) % n], &p1 = c[i], &p2 = c[(i + 1) % n], &p3 = c[(i + 2) % n];
    auto blend = [t](float a, float b, float d, float e)
    {
        return 0.5f * (2.0f * b + (d - a) * t + (2.0f * a - 5.0f * b + 4.0f * d - e) * t * t +
                       (3.0f * b - a - 3.0f * d + e) * t * t * t);
    };
    return {blend(p0.x, p1.x, p2.x, p3.x), blend(p0.z, p1.z, p2.z, p3.z)};
}

// The curve finely sampled, for measuring along it.
std::vector<TrackPoint> FineCurve(const std::vector<TrackPoint>& controls)
{
    constexpr int kPerSegment = 200;
    std::vector<TrackPoint> fine;
    for (size_t i = 0; i < controls.size(); ++i)
        for (int s = 0; s < kPerSegment; ++s)
            fine.push_back(CurvePoint(controls, i, float(s) / float(kPerSegment)));
    return fine;
}

// Points every `step` units along the closed line, the last step shortened
// so the loop closes evenly: the length is split into whole steps.
std::vector<TrackPoint> Resample(const std::vector<TrackPoint>& fine, float step)
{
    double length = 0.0;
    for (size_t i = 0; i < fine.size(); ++i)
    {
        const TrackPoint &a = fine[i], &b = fine[(i + 1) % fine.size()];
        length += std::hypot(double(b.x - a.x), double(b.z - a.z));
    }
    const int count = std::max(3, int(std::lround(length / double(step))));
    const double spacing = length / double(count);
    std::vector<TrackPoint> out;
    double walked = 0.0, next = 0.0;
    for (size_t i = 0; i < fine.size() && int(out.size()) < count; ++i)
    {
        const TrackPoint &a = fine[i], &b = fine[(i + 1) % fine.size()];
        const double piece = std::hypot(double(b.x - a.x), double(b.z - a.z));
        while (next <= walked + piece && int(out.size()) < count)
        {
            const float t = piece > 0.0 ? float((next - walked) / piece) : 0.0f;
            out.push_back({a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t});
            next += spacing;
        }
        walked += piece;
    }
    return out;
}
// How far the track turns at waypoint i of the loop, in degrees either way.
float TurnAt(const std::vector<WaypointFileRecord>& loop, size_t i)
{
    const size_t n = loop.size();
    const WaypointFileRecord &before = loop[(i + n - 1) % n], &at = loop[i], &after = loop[(i + 1) % n];
    const float in = std::atan2(at.z - before.z, at.x - before.x);
    const float out = std::atan2(after.z - at.z, after.x - at.x);
    return std::fabs(std::remainder(out - in, 2.0f * kPi)) * 180.0f / kPi;
}

// A computer driver reads the speed setting of the waypoint it is driving
// towards and brakes while its ground speed is above 0.055 x the value. Each
// waypoint at a sharp bend, or just before one, carries a limit that falls
// as the bend tightens; gentle bends keep the waypoint unlimited. What counts
// as sharp is the island's own.
void LimitSpeedAtBends(std::vector<WaypointFileRecord>& loop, float sharpDegrees)
{
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i)
    {
        const float bend = std::max(TurnAt(loop, i), TurnAt(loop, (i + 1) % n));
        if (bend <= sharpDegrees)
            continue;
        loop[i].speedFlag = 1;
        loop[i].speedValue = std::max(kDemoBendSpeedScale / bend, kDemoSlowestBendSpeed);
    }
}
} // namespace

float DemoSharpBendDegrees(int number)
{
    // The hill island's gentle beach brakes them at gentler bends than the
    // lagoon's ring and the canyon do.
    constexpr float kHillSharpBendDegrees = 4.0f;
    constexpr float kWindingSharpBendDegrees = 6.0f;
    return number == 1 ? kHillSharpBendDegrees : kWindingSharpBendDegrees;
}

size_t DemoTrackPointAfter(const std::vector<TrackPoint>& line, size_t at, int k)
{
    const long n = long(line.size());
    return size_t(((long(at) + k) % n + n) % n);
}

float DemoTrackTurning(const std::vector<TrackPoint>& line, size_t at)
{
    // Half a kilometre behind, two and a half ahead: the waypoints a
    // computer driver steers by lie two to four ahead of its own.
    constexpr int kBehind = 5, kAhead = 25;
    auto heading = [&line](size_t i)
    {
        const TrackPoint &a = line[i], &b = line[DemoTrackPointAfter(line, i, 1)];
        return std::atan2(b.z - a.z, b.x - a.x);
    };
    float turning = 0.0f;
    for (int k = -kBehind; k < kAhead; ++k)
    {
        const size_t i = DemoTrackPointAfter(line, at, k);
        turning +=
            std::fabs(std::remainder(heading(DemoTrackPointAfter(line, i, 1)) - heading(i), 2.0f * kPi));
    }
    return turning;
}

size_t DemoArchPoint(const std::vector<TrackPoint>& line)
{
    constexpr int kSearch = 15;
    const size_t quarter = line.size() / 4;
    size_t best = quarter;
    for (int k = -kSearch; k <= kSearch; ++k)
    {
        const size_t at = DemoTrackPointAfter(line, quarter, k);
        if (DemoTrackTurning(line, at) < DemoTrackTurning(line, best) - 1e-4f)
            best = at;
    }
    return best;
}

std::vector<TrackPoint> DemoTrackLine(int number, float step)
{
    return Resample(FineCurve(Controls(number)), step);
}

std::vector<WaypointFileRecord> DemoWaypoints(int number, const Heightfield& field)
{
    std::vector<float> xyz;
    for (const TrackPoint& p : DemoTrackLine(number, kDemoWaypointSpacing))
        xyz.insert(xyz.end(), {p.x, field.HeightAt(p.x, p.z), p.z});
    std::vector<WaypointFileRecord> loop = MakeWaypointLoop(xyz, kDemoTrackHalfWidth);
    LimitSpeedAtBends(loop, DemoSharpBendDegrees(number));
    return loop;
}

bool WriteDemoWaypoints(const std::string& dataDir)
{
    bool ok = true;
    for (int number = 1; number <= kDemoIslandCount; ++number)
        ok = ok && WriteWaypointFile(dataDir + "Map" + std::to_string(number) + ".wap",
                                     DemoWaypoints(number, DemoIslandHeightfield(number)));
    return ok;
}
} // namespace demo
