/*
 * Turns a waypoint list's next links into a loop and tracks the buggy on it as a stretch index
 * plus a distance along that stretch. Follow rebuilds the loop when the path object or its count
 * changes, then searches a window around the last stretch, or the whole loop when the buggy was
 * just placed. The point, direction and bend queries all walk forward from that place. Before a
 * successful Follow, PointAhead gives the origin, BendsAhead gives nothing and Stretch gives null.
 */
#include "tools/standin/StandInCourse.h"

#include "race/track/QV7_WaypointList.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;
// Stretches searched behind and ahead of the last place each frame.
constexpr int kSearchBehind = 2;
// Each frame searches nine stretches, from two behind the last one to six ahead.
constexpr int kSearchAhead = 6;

float Heading(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    return std::atan2(to.z - from.z, to.x - from.x);
}

float Turn(float a, float b)
{
    // Remainder folds the difference into [-pi, pi]. For example, headings 3.0 and -3.0 differ by
    // -6.0, which folds to about 0.283 rather than 6.0.
    return std::fabs(std::remainder(b - a, 2.0f * kPi));
}
} // namespace

void StandInCourse::BuildLoop(const QV7_WaypointList& path)
{
    m_Path = &path;
    m_PathCount = path.Count();
    m_Loop.clear();
    m_Index = -1;
    const WaypointRecord* first = path.Count() > 0 ? path.Waypoint(0) : nullptr;
    // The walk stops when a link returns to the first waypoint, hits null, or has taken Count
    // entries. The last case ends a cycle that never comes back to the first waypoint.
    for (const WaypointRecord* w = first; w && int(m_Loop.size()) < path.Count(); w = w->next)
    {
        if (!m_Loop.empty() && w == first)
            break;
        m_Loop.push_back(w);
    }
}

void StandInCourse::Forget()
{
    m_Path = nullptr;
    m_PathCount = 0;
    m_Loop.clear();
    m_Index = -1;
}

int StandInCourse::Wrap(int index) const
{
    const int n = int(m_Loop.size());
    // The double modulo handles negative indices: with n = 10, Wrap(-1) gives -1 % 10 = -1, then
    // (-1 + 10) % 10 = 9.
    return ((index % n) + n) % n;
}

float StandInCourse::StretchLength(int i) const
{
    const D3DXVECTOR3& a = m_Loop[size_t(Wrap(i))]->position;
    const D3DXVECTOR3& b = m_Loop[size_t(Wrap(i + 1))]->position;
    return std::hypot(b.x - a.x, b.z - a.z);
}

bool StandInCourse::RunsAlong(int i, const D3DXVECTOR3& nose) const
{
    const D3DXVECTOR3& a = m_Loop[size_t(Wrap(i))]->position;
    const D3DXVECTOR3& b = m_Loop[size_t(Wrap(i + 1))]->position;
    // With a zero nose the product is 0, never above it, so no stretch qualifies and the fallback
    // search takes over.
    return (b.x - a.x) * nose.x + (b.z - a.z) * nose.z > 0.0f;
}

float StandInCourse::DistanceToStretch(int i, const D3DXVECTOR3& at, float* t) const
{
    const D3DXVECTOR3& a = m_Loop[size_t(Wrap(i))]->position;
    const D3DXVECTOR3& b = m_Loop[size_t(Wrap(i + 1))]->position;
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float lengthSq = dx * dx + dz * dz;
    // A zero-length stretch projects to u = 0, so its distance is measured to its first waypoint.
    float u = lengthSq > 0.0f ? ((at.x - a.x) * dx + (at.z - a.z) * dz) / lengthSq : 0.0f;
    u = std::clamp(u, 0.0f, 1.0f);
    *t = u;
    return std::hypot(a.x + u * dx - at.x, a.z + u * dz - at.z);
}

bool StandInCourse::Follow(const QV7_WaypointList& path, const D3DXVECTOR3& at, bool placed,
                           const D3DXVECTOR3& nose)
{
    if (&path != m_Path || path.Count() != m_PathCount)
        BuildLoop(path);
    if (m_Loop.size() < 2)
        return false;
    float best = 0.0f, bestT = 0.0f;
    int bestIndex = -1;
    auto consider = [&](int i)
    {
        float t = 0.0f;
        const float d = DistanceToStretch(i, at, &t);
        if (bestIndex < 0 || d < best)
            best = d, bestT = t, bestIndex = Wrap(i);
    };
    if (m_Index >= 0 && !placed)
        for (int k = -kSearchBehind; k <= kSearchAhead; ++k)
            consider(m_Index + k);
    else
    {
        // Put down, the buggy faces the way to drive: a stretch of the loop
        // that passes nearer but runs the other way is not its road.
        for (int i = 0; i < int(m_Loop.size()); ++i)
            if (RunsAlong(i, nose))
                consider(i);
        if (bestIndex < 0)
            for (int i = 0; i < int(m_Loop.size()); ++i)
                consider(i);
    }
    m_Index = bestIndex;
    m_Along = bestT * StretchLength(bestIndex);
    const D3DXVECTOR3 road = DirectionAhead(0.0f);
    const D3DXVECTOR3 from = at - PointAhead(0.0f);
    // This is a cross product in x, z. For a road along +x and a buggy 5 units to +z, it gives -5.
    m_Offset = road.z * from.x - road.x * from.z;
    return true;
}

D3DXVECTOR3 StandInCourse::PointAhead(float distance) const
{
    if (m_Index < 0)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    int i = m_Index;
    float along = m_Along + distance;
    // The guard limits the walk to one lap of stretches. For example, with m_Along 30, distance
    // 100 and stretches of 80 and 60, 130 minus 80 leaves 50, so t = 50/60 on the next stretch.
    for (int guard = 0; guard < int(m_Loop.size()) && along > StretchLength(i); ++guard)
        along -= StretchLength(i++);
    const float length = StretchLength(i);
    const float t = length > 0.0f ? std::clamp(along / length, 0.0f, 1.0f) : 0.0f;
    const D3DXVECTOR3& a = m_Loop[size_t(Wrap(i))]->position;
    const D3DXVECTOR3& b = m_Loop[size_t(Wrap(i + 1))]->position;
    return a + t * (b - a);
}

D3DXVECTOR3 StandInCourse::DirectionAhead(float distance) const
{
    const D3DXVECTOR3 a = PointAhead(distance);
    // Sampling 200 units on smooths single waypoints. If both points coincide, the result falls
    // back to +x.
    const D3DXVECTOR3 b = PointAhead(distance + 200.0f);
    D3DXVECTOR3 d(b.x - a.x, 0.0f, b.z - a.z);
    const float length = std::hypot(d.x, d.z);
    return length > 0.0f ? d / length : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
}

float StandInCourse::CurvatureAt(int i) const
{
    const D3DXVECTOR3& before = m_Loop[size_t(Wrap(i - 1))]->position;
    const D3DXVECTOR3& at = m_Loop[size_t(Wrap(i))]->position;
    const D3DXVECTOR3& after = m_Loop[size_t(Wrap(i + 1))]->position;
    // For example, a quarter turn (1.571 rad) between stretches of 100 and 300 gives 1.571 / 200,
    // about 0.0079 per unit.
    const float length = 0.5f * (StretchLength(i - 1) + StretchLength(i));
    return length > 0.0f ? Turn(Heading(before, at), Heading(at, after)) / length : 0.0f;
}

std::vector<StandInCourse::Bend> StandInCourse::BendsAhead(float reach) const
{
    std::vector<Bend> bends;
    if (m_Index < 0)
        return bends;
    // Starting at minus m_Along puts the waypoint just passed behind the buggy, which is clamped
    // to 0. The loop stops after one lap.
    float distance = -m_Along;
    for (int i = m_Index; distance < reach && i < m_Index + int(m_Loop.size()); ++i)
    {
        // The waypoint the buggy has just left still bends the road under it.
        bends.push_back({std::max(distance, 0.0f), CurvatureAt(i)});
        distance += StretchLength(i);
    }
    return bends;
}

float StandInCourse::SharpestCurvature(float from, float to) const
{
    float sharpest = 0.0f;
    for (const Bend& bend : BendsAhead(to))
        if (bend.distance >= from)
            sharpest = std::max(sharpest, bend.curvature);
    return sharpest;
}

const WaypointRecord* StandInCourse::Stretch() const
{
    return m_Index >= 0 ? m_Loop[size_t(m_Index)] : nullptr;
}
