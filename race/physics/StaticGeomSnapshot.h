// The scenery's static space as a flat array and a grid over the ground,
// taken at the start of each physics step. ODE pairs every racer geom with
// that space as a whole, and its hash space then walks its whole list of
// geoms for each one (a pointer, a virtual call and a box test a scenery
// geom, for each racer geom, three steps a frame): most of the collision
// pass. The snapshot looks only at the scenery geoms in the grid cells the
// racer geom's box covers, makes ODE's own tests on them and hands on the
// pairs that pass in the list's order and with the callback's arguments as
// ODE would give them, so the contacts, and so the step, stay the same to
// the bit.
#pragma once

#include <ode/ode.h>

#include <array>
#include <vector>

class StaticGeomSnapshot
{
  public:
    // Cleans the space (as ODE does before its search) and reads every geom
    // in the list's order. A space holding anything but plain boxes,
    // spheres, capsules and cylinders is left to ODE. One snapshot taken
    // step after step rebuilds its grid only when the geoms changed.
    void Take(dSpaceID space);

    // For a pair of the space and a racer's geom (a box, sphere, capsule,
    // cylinder or geom transform): calls back every pair ODE's
    // dSpaceCollide2 would, in its order, and returns true. False for any
    // other pair, which the caller hands to ODE.
    bool Collide(dGeomID o1, dGeomID o2, void* data, dNearCallback* callback) const;

  private:
    struct Entry
    {
        dReal box[6];
        dGeomID geom;
        dBodyID body;
        unsigned long category;
        unsigned long collide;
    };

    // Every enabled geom of the space in the list's order; false when the
    // space holds a geom the snapshot cannot stand in for.
    static bool ReadEntries(dSpaceID space, std::vector<Entry>& entries);
    static bool SameEntries(const std::vector<Entry>& a, const std::vector<Entry>& b);
    // When only boxes changed and every changed box covers the cells it was
    // listed in: takes the new boxes into the entries, keeping the grid.
    bool MovedWithinCells(const std::vector<Entry>& reading);
    // A box's cell range, or one value for every box too wide to list.
    std::array<int, 4> CellsOf(const dReal* box) const;
    void BuildGrid();
    // The cells a box covers on x and z, clamped to the grid.
    void CellRange(const dReal* box, int& x0, int& x1, int& z0, int& z1) const;

    dSpaceID m_Space = nullptr;
    std::vector<Entry> m_Entries;
    std::vector<Entry> m_Reading; // the next step's entries, before they are compared
    // Entries by cell (CSR: m_CellStart[c] .. m_CellStart[c + 1] in m_CellEntries).
    double m_MinX = 0, m_MinZ = 0, m_CellSize = 1;
    int m_Columns = 0, m_Rows = 0;
    std::vector<int> m_CellStart;
    std::vector<int> m_CellEntries;
    // Entries covering too many cells to list in each: tested every time.
    std::vector<int> m_Wide;
    mutable std::vector<int> m_Candidates;
};
