// The static space's snapshot (see StaticGeomSnapshot.h): ODE's test of a
// geom against a space, over the scenery geoms near it.
#include "race/physics/StaticGeomSnapshot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
// Cells a side at most; about two scenery geoms a cell on a full island.
constexpr int kMaxCellsASide = 64;
// An entry listed in more cells than this is tested with every query.
constexpr int kMaxCellsAnEntry = 16;

// Classes whose AABB test is the plain box overlap (no class-specific test
// that could refuse a pair).
bool PlainTest(dGeomID geom)
{
    switch (dGeomGetClass(geom))
    {
    case dSphereClass:
    case dBoxClass:
    case dCapsuleClass:
    case dCylinderClass:
    case dGeomTransformClass:
        return true;
    default:
        return false;
    }
}

bool Disjoint(const dReal* a, const dReal* b)
{
    return a[0] > b[1] || a[1] < b[0] || a[2] > b[3] || a[3] < b[2] || a[4] > b[5] || a[5] < b[4];
}
} // namespace

void StaticGeomSnapshot::Take(dSpaceID space)
{
    m_Space = nullptr;
    if (!space)
    {
        m_Entries.clear();
        BuildGrid();
        return;
    }
    if (!ReadEntries(space, m_Reading))
    {
        m_Entries.clear();
        BuildGrid();
        return;
    }
    // The grid depends on the entries alone: a scenery that has not moved
    // since the last step keeps it, and one whose moving geoms (a boat, a
    // platform: some every step of a race) stay in the cells they were
    // listed in keeps it with their new boxes.
    if (!SameEntries(m_Reading, m_Entries) && !MovedWithinCells(m_Reading))
    {
        m_Entries.swap(m_Reading);
        BuildGrid();
    }
    m_Space = space;
}

bool StaticGeomSnapshot::SameEntries(const std::vector<Entry>& a, const std::vector<Entry>& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Entry)) == 0);
}

bool StaticGeomSnapshot::MovedWithinCells(const std::vector<Entry>& reading)
{
    if (reading.size() != m_Entries.size() || m_Columns == 0)
        return false;
    for (size_t i = 0; i < reading.size(); ++i)
    {
        const Entry& was = m_Entries[i];
        const Entry& now = reading[i];
        if (now.geom != was.geom || now.body != was.body || now.category != was.category ||
            now.collide != was.collide)
            return false;
        if (std::memcmp(now.box, was.box, sizeof now.box) != 0 && CellsOf(now.box) != CellsOf(was.box))
            return false;
    }
    // Any box lies in the grid's cells as clamped to its edges, so a grid
    // whose bounds the moved boxes now pass still finds every pair.
    for (size_t i = 0; i < reading.size(); ++i)
        std::memcpy(m_Entries[i].box, reading[i].box, sizeof reading[i].box);
    return true;
}

std::array<int, 4> StaticGeomSnapshot::CellsOf(const dReal* box) const
{
    int x0, x1, z0, z1;
    CellRange(box, x0, x1, z0, z1);
    // A wide entry is listed in no cell: any wide range is the same.
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCellsAnEntry)
        return {-1, -1, -1, -1};
    return {x0, x1, z0, z1};
}

bool StaticGeomSnapshot::ReadEntries(dSpaceID space, std::vector<Entry>& entries)
{
    entries.clear();
    dSpaceClean(space);
    const int count = dSpaceGetNumGeoms(space);
    entries.reserve(size_t(count));
    // Walked in order: ODE keeps its place in the list between calls.
    for (int i = 0; i < count; ++i)
    {
        dGeomID geom = dSpaceGetGeom(space, i);
        if (!geom || dGeomIsSpace(geom) || !PlainTest(geom) || dGeomGetClass(geom) == dGeomTransformClass)
            return false;
        if (!dGeomIsEnabled(geom))
            continue;
        Entry entry{};
        dGeomGetAABB(geom, entry.box);
        if (!std::isfinite(entry.box[0]) || !std::isfinite(entry.box[1]) || !std::isfinite(entry.box[4]) ||
            !std::isfinite(entry.box[5]))
            return false;
        entry.geom = geom;
        entry.body = dGeomGetBody(geom);
        entry.category = dGeomGetCategoryBits(geom);
        entry.collide = dGeomGetCollideBits(geom);
        entries.push_back(entry);
    }
    return true;
}

void StaticGeomSnapshot::CellRange(const dReal* box, int& x0, int& x1, int& z0, int& z1) const
{
    auto cell = [this](double at, double origin, int cells)
    {
        const double c = std::floor((at - origin) / m_CellSize);
        return int(std::clamp(c, 0.0, double(cells - 1)));
    };
    x0 = cell(double(box[0]), m_MinX, m_Columns);
    x1 = cell(double(box[1]), m_MinX, m_Columns);
    z0 = cell(double(box[4]), m_MinZ, m_Rows);
    z1 = cell(double(box[5]), m_MinZ, m_Rows);
}

void StaticGeomSnapshot::BuildGrid()
{
    m_Wide.clear();
    m_CellEntries.clear();
    m_Columns = m_Rows = 0;
    m_CellStart.assign(1, 0);
    if (m_Entries.empty())
        return;
    double maxX = m_Entries[0].box[1], maxZ = m_Entries[0].box[5];
    m_MinX = m_Entries[0].box[0], m_MinZ = m_Entries[0].box[4];
    for (const Entry& e : m_Entries)
    {
        m_MinX = std::min(m_MinX, double(e.box[0]));
        maxX = std::max(maxX, double(e.box[1]));
        m_MinZ = std::min(m_MinZ, double(e.box[4]));
        maxZ = std::max(maxZ, double(e.box[5]));
    }
    const int side = std::clamp(int(std::sqrt(double(m_Entries.size()) / 2.0)), 1, kMaxCellsASide);
    m_CellSize = std::max({(maxX - m_MinX) / side, (maxZ - m_MinZ) / side, 1e-6});
    m_Columns = std::max(1, int(std::ceil((maxX - m_MinX) / m_CellSize)));
    m_Rows = std::max(1, int(std::ceil((maxZ - m_MinZ) / m_CellSize)));
    const size_t cells = size_t(m_Columns) * size_t(m_Rows);
    m_CellStart.assign(cells + 1, 0);
    // Two passes: count each cell's entries, then place them, in list order.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<int> next(m_CellStart.begin(), m_CellStart.end() - 1);
        for (int i = 0; i < int(m_Entries.size()); ++i)
        {
            int x0, x1, z0, z1;
            CellRange(m_Entries[size_t(i)].box, x0, x1, z0, z1);
            if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCellsAnEntry)
            {
                if (pass == 0)
                    m_Wide.push_back(i);
                continue;
            }
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x)
                {
                    const size_t c = size_t(z) * size_t(m_Columns) + size_t(x);
                    if (pass == 0)
                        ++m_CellStart[c + 1];
                    else
                        m_CellEntries[size_t(next[c]++)] = i;
                }
        }
        if (pass == 0)
        {
            for (size_t c = 0; c < cells; ++c)
                m_CellStart[c + 1] += m_CellStart[c];
            m_CellEntries.assign(size_t(m_CellStart[cells]), 0);
        }
    }
}

bool StaticGeomSnapshot::Collide(dGeomID o1, dGeomID o2, void* data, dNearCallback* callback) const
{
    if (!m_Space)
        return false;
    const bool spaceFirst = o1 == reinterpret_cast<dGeomID>(m_Space);
    if (!spaceFirst && o2 != reinterpret_cast<dGeomID>(m_Space))
        return false;
    dGeomID other = spaceFirst ? o2 : o1;
    if (dGeomIsSpace(other) || !PlainTest(other))
        return false;
    dReal box[6];
    dGeomGetAABB(other, box);
    if (!std::isfinite(box[0]) || !std::isfinite(box[1]) || !std::isfinite(box[4]) || !std::isfinite(box[5]))
        return false;
    const dBodyID body = dGeomGetBody(other);
    const unsigned long category = dGeomGetCategoryBits(other);
    const unsigned long collide = dGeomGetCollideBits(other);
    // The scenery geoms listed in the cells the box covers, and the wide
    // ones, in the list's order: the order ODE calls back in.
    m_Candidates.assign(m_Wide.begin(), m_Wide.end());
    if (m_Columns > 0)
    {
        int x0, x1, z0, z1;
        CellRange(box, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
            {
                const size_t c = size_t(z) * size_t(m_Columns) + size_t(x);
                m_Candidates.insert(m_Candidates.end(), m_CellEntries.begin() + m_CellStart[c],
                                    m_CellEntries.begin() + m_CellStart[c + 1]);
            }
    }
    std::sort(m_Candidates.begin(), m_Candidates.end());
    m_Candidates.erase(std::unique(m_Candidates.begin(), m_Candidates.end()), m_Candidates.end());
    for (int i : m_Candidates)
    {
        const Entry& entry = m_Entries[size_t(i)];
        if (entry.body == body && entry.body)
            continue;
        if (((entry.category & collide) || (category & entry.collide)) == 0)
            continue;
        if (Disjoint(entry.box, box))
            continue;
        // The pair keeps the sides the caller gave: the scenery geom where the space was.
        if (spaceFirst)
            callback(data, entry.geom, other);
        else
            callback(data, other, entry.geom);
    }
    return true;
}
