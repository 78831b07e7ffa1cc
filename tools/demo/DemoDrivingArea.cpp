// The driving area is drawn into a grid of small cells, every cell within
// half a cell's diagonal of the area counted in, and each cell then keeps
// its exact distance to the nearest counted cell (a squared-distance
// transform along the rows, then the columns).
#include "tools/demo/DemoDrivingArea.h"

#include "tools/demo/DemoCheckpoints.h"
#include "tools/demo/DemoHeightfields.h"
#include "tools/demo/DemoIslands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace demo
{
namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kLineStep = 100.0f;
// The road's heading is read this many points either side of a point: over
// a kilometre, as a driver sees the bend.
constexpr int kBendBase = 5;

float Heading(const std::vector<TrackPoint>& line, size_t at)
{
    const TrackPoint &a = line[at], &b = line[DemoTrackPointAfter(line, at, 1)];
    return std::atan2(b.z - a.z, b.x - a.x);
}

// Cells of the island's grid counted into the area.
class AreaCells
{
  public:
    AreaCells(int side, float cell) : m_Side(side), m_Cell(cell), m_In(size_t(side) * side, false) {}

    // Every cell within `radius` (plus the slack) of the segment a-b.
    void Capsule(float ax, float az, float bx, float bz, float radius)
    {
        const float reach = radius + Slack();
        const int x0 = Index(std::min(ax, bx) - reach), x1 = Index(std::max(ax, bx) + reach);
        const int z0 = Index(std::min(az, bz) - reach), z1 = Index(std::max(az, bz) + reach);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                if (SegmentDistance(Centre(x), Centre(z), ax, az, bx, bz) <= reach)
                    m_In[size_t(z) * m_Side + size_t(x)] = true;
    }
    // Every cell whose centre lies inside the closed polygon (its edges are
    // drawn as capsules by the caller).
    void Polygon(const std::vector<TrackPoint>& polygon)
    {
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (const TrackPoint& p : polygon)
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z),
            maxZ = std::max(maxZ, p.z);
        for (int z = Index(minZ); z <= Index(maxZ); ++z)
        {
            const float cz = Centre(z);
            std::vector<float> crossings;
            for (size_t i = 0; i < polygon.size(); ++i)
            {
                const TrackPoint &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
                if ((a.z > cz) != (b.z > cz))
                    crossings.push_back(a.x + (cz - a.z) * (b.x - a.x) / (b.z - a.z));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t k = 0; k + 1 < crossings.size(); k += 2)
                for (int x = Index(crossings[k]); x <= Index(crossings[k + 1]); ++x)
                    if (Centre(x) >= crossings[k] && Centre(x) <= crossings[k + 1])
                        m_In[size_t(z) * m_Side + size_t(x)] = true;
        }
    }
    bool In(int x, int z) const { return m_In[size_t(z) * m_Side + size_t(x)]; }
    float Slack() const { return m_Cell * 0.70711f; }

  private:
    int Index(float at) const { return std::clamp(int(std::floor(at / m_Cell)), 0, m_Side - 1); }
    float Centre(int index) const { return (float(index) + 0.5f) * m_Cell; }
    static float SegmentDistance(float px, float pz, float ax, float az, float bx, float bz)
    {
        const float dx = bx - ax, dz = bz - az, length = dx * dx + dz * dz;
        const float t =
            length > 0.0f ? std::clamp(((px - ax) * dx + (pz - az) * dz) / length, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - ax - t * dx, pz - az - t * dz);
    }

    int m_Side;
    float m_Cell;
    std::vector<bool> m_In;
};

// The road, each point's stretch widened towards the outside of its bend.
void DrawRoad(const std::vector<TrackPoint>& line, AreaCells& cells)
{
    for (size_t i = 0; i < line.size(); ++i)
    {
        const TrackPoint &p = line[i], &next = line[DemoTrackPointAfter(line, i, 1)];
        TrackPoint out{0.0f, 0.0f};
        const float wide = DemoRunWide(line, i, &out);
        const float dx = out.x * wide, dz = out.z * wide;
        cells.Capsule(p.x, p.z, next.x, next.z, kDemoTrackHalfWidth);
        cells.Capsule(p.x + dx, p.z + dz, next.x + dx, next.z + dz, kDemoTrackHalfWidth);
        cells.Capsule(p.x, p.z, p.x + dx, p.z + dz, kDemoTrackHalfWidth);
    }
}

// Round each checkpoint, and between each and the next the ground from the
// road to the straight line that joins them.
void DrawCheckpointLegs(const std::vector<TrackPoint>& line, AreaCells& cells)
{
    const std::vector<size_t> points = DemoCheckpointPoints(line);
    const int approach = int(kDemoCheckpointApproach / kLineStep);
    for (size_t i = 0; i < points.size(); ++i)
    {
        for (int k = -approach; k < approach; ++k)
        {
            const TrackPoint &a = line[DemoTrackPointAfter(line, points[i], k)],
                             &b = line[DemoTrackPointAfter(line, points[i], k + 1)];
            const float nearer = float(std::min(std::abs(k), std::abs(k + 1))) * kLineStep;
            cells.Capsule(a.x, a.z, b.x, b.z, DemoCheckpointFunnel(nearer));
        }
        const size_t from = points[i], to = points[(i + 1) % points.size()];
        std::vector<TrackPoint> leg;
        for (size_t at = from; at != to; at = DemoTrackPointAfter(line, at, 1))
            leg.push_back(line[at]);
        leg.push_back(line[to]);
        cells.Polygon(leg);
        cells.Capsule(line[from].x, line[from].z, line[to].x, line[to].z, 0.0f);
    }
}

// Cells with nothing counted within reach hold this.
constexpr float kFar = 1e20f;

// The squared distance, in cells, from each entry of f to the nearest
// counted one (f holds 0 where counted, kFar elsewhere, and, on the second
// pass, the squared distances along the other axis): the lower envelope of
// the parabolas rooted at every entry.
void SquaredDistances1D(std::vector<float>& f)
{
    const int n = int(f.size());
    std::vector<float> d(f.size()), bounds(f.size() + 1);
    std::vector<int> roots(f.size());
    int k = 0;
    roots[0] = 0;
    bounds[0] = -kFar;
    bounds[1] = kFar;
    const auto meet = [&f](int q, int p)
    {
        return ((f[size_t(q)] + float(q) * float(q)) - (f[size_t(p)] + float(p) * float(p))) /
               (2.0f * float(q - p));
    };
    for (int q = 1; q < n; ++q)
    {
        float s = meet(q, roots[size_t(k)]);
        while (k > 0 && s <= bounds[size_t(k)])
            s = meet(q, roots[size_t(--k)]);
        ++k;
        roots[size_t(k)] = q;
        bounds[size_t(k)] = s;
        bounds[size_t(k) + 1] = kFar;
    }
    k = 0;
    for (int q = 0; q < n; ++q)
    {
        while (bounds[size_t(k) + 1] < float(q))
            ++k;
        const int p = roots[size_t(k)];
        d[size_t(q)] = float(q - p) * float(q - p) + f[size_t(p)];
    }
    f = d;
}
} // namespace

float DemoCheckpointFunnel(float along)
{
    const float t = std::clamp(std::fabs(along) / kDemoCheckpointApproach, 0.0f, 1.0f);
    return kDemoCheckpointReach + (kDemoTrackHalfWidth - kDemoCheckpointReach) * t;
}

float DemoRunWide(const std::vector<TrackPoint>& line, size_t at, TrackPoint* outwards)
{
    const float turn = std::remainder(Heading(line, DemoTrackPointAfter(line, at, kBendBase)) -
                                          Heading(line, DemoTrackPointAfter(line, at, -kBendBase)),
                                      2.0f * kPi);
    const float curvature = std::fabs(turn) / (2.0f * kBendBase * kLineStep);
    // The heading turning from +x towards +z bends round a centre a quarter
    // turn further that way; the outside is the other way.
    const float heading = Heading(line, at), away = turn > 0.0f ? 1.0f : -1.0f;
    if (outwards)
        *outwards = turn != 0.0f ? TrackPoint{std::sin(heading) * away, -std::cos(heading) * away}
                                 : TrackPoint{0.0f, 0.0f};
    if (curvature <= 0.0f)
        return 0.0f;
    const float speed = std::min(kDemoBuggyTopSpeed, kDemoBuggyTurnRate / curvature);
    const float held = speed * kDemoRunWideDelay;
    return held * held * curvature * 0.5f;
}

float DemoFootprintRadius(const MeshObjectDescription& mesh, const ShapeRecords& shapes, float scale)
{
    float reach = 0.0f;
    for (const MeshVertex& v : mesh.vertices)
        if (v.position[1] * scale < kDemoCameraHeadroom)
            reach = std::max(reach, std::hypot(v.position[0], v.position[2]));
    const auto centre = [](const D3DXVECTOR3& offset) { return std::hypot(offset.x, offset.z); };
    for (const ShapeBoxRecord& box : shapes.boxes)
        reach = std::max(reach, centre(box.offset) + std::hypot(box.size.x, box.size.z) * 0.5f);
    for (const ShapeBoxRecord& sphere : shapes.spheres)
        reach = std::max(reach, centre(sphere.offset) + sphere.size.y);
    for (const ShapeCylinderRecord& cylinder : shapes.cylinders)
        reach = std::max(reach, centre(cylinder.offset) + cylinder.radius);
    return reach * scale;
}

DemoDrivingArea::DemoDrivingArea(int number)
{
    const int side = int(kIslandSize / kCell);
    AreaCells cells(side, kCell);
    const std::vector<TrackPoint> line = DemoTrackLine(number, kLineStep);
    DrawRoad(line, cells);
    DrawCheckpointLegs(line, cells);

    m_Distance.assign(size_t(side) * side, kFar);
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            if (cells.In(x, z))
                m_Distance[size_t(z) * side + size_t(x)] = 0.0f;
    std::vector<float> run(size_t(side), 0.0f);
    for (int z = 0; z < side; ++z)
    {
        std::copy_n(m_Distance.begin() + long(z) * side, side, run.begin());
        SquaredDistances1D(run);
        std::copy_n(run.begin(), side, m_Distance.begin() + long(z) * side);
    }
    for (int x = 0; x < side; ++x)
    {
        for (int z = 0; z < side; ++z)
            run[size_t(z)] = m_Distance[size_t(z) * side + size_t(x)];
        SquaredDistances1D(run);
        for (int z = 0; z < side; ++z)
        {
            // Counted cells reach half a diagonal beyond the area, and a
            // point lies up to half a diagonal from its cell's centre.
            const float cellsAway = std::sqrt(run[size_t(z)]) * kCell - 2.0f * cells.Slack();
            m_Distance[size_t(z) * side + size_t(x)] = std::max(0.0f, cellsAway);
        }
    }
}

float DemoDrivingArea::DistanceTo(float x, float z) const
{
    const int side = int(kIslandSize / kCell);
    if (x < 0.0f || z < 0.0f || x >= kIslandSize || z >= kIslandSize)
        return 0.0f;
    return m_Distance[size_t(int(z / kCell)) * side + size_t(int(x / kCell))];
}

bool DemoDrivingArea::Clears(float x, float z, float radius) const
{
    return DistanceTo(x, z) >= radius + kDemoSceneryClearance;
}

const DemoDrivingArea& DemoDrivingAreaOf(int number)
{
    static std::unique_ptr<DemoDrivingArea> areas[kDemoIslandCount];
    static std::once_flag made[kDemoIslandCount];
    const int index = std::clamp(number, 1, kDemoIslandCount) - 1;
    std::call_once(made[index], [index] { areas[index] = std::make_unique<DemoDrivingArea>(index + 1); });
    return *areas[index];
}
} // namespace demo
