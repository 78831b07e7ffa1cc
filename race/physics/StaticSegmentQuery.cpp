// The static-geometry path test through ODE's space search and ray geom.
#include "race/physics/StaticSegmentQuery.h"

#include "race/physics/StaticPointQuery.h"

#include <cmath>

namespace
{
// Geoms met within this of the first (physics units) are met together.
constexpr dReal kTogether = 1e-3;

// One geom the path meets: its distance from the start in physics units, and the geom's user data,
// which may be null.
struct Met
{
    dReal distance;
    void* data;
};

struct Search
{
    dGeomID ray;
    const dReal* from;
    std::vector<Met> met;
};

bool Primitive(dGeomID geom)
{
    const int kind = dGeomGetClass(geom);
    return kind == dSphereClass || kind == dBoxClass || kind == dCapsuleClass;
}

void Candidate(void* data, dGeomID a, dGeomID b)
{
    Search& search = *static_cast<Search*>(data);
    dGeomID geom = a == search.ray ? b : a;
    if (dGeomIsSpace(geom))
    {
        dSpaceCollide2(search.ray, geom, data, &Candidate);
        return;
    }
    if (!Primitive(geom))
        return;
    // If the start already lies inside the geom, it is met at distance 0, as the point test counts
    // it, and the ray is not tried.
    if (StaticPointQuery::Counts(geom, search.from))
    {
        search.met.push_back({0, dGeomGetData(geom)});
        return;
    }
    dContactGeom contact;
    // With closest hit set, the one contact is the ray's nearest, and its depth is the distance
    // from the start.
    if (dCollide(search.ray, geom, 1, &contact, sizeof contact) > 0)
        search.met.push_back({contact.depth, dGeomGetData(geom)});
}
} // namespace

StaticSegmentQuery::Result StaticSegmentQuery::Test(dSpaceID space, const dReal from[3], const dReal to[3])
{
    Result result;
    if (!space)
        return result;
    const dReal d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const dReal length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The negated test also sends a NaN length here.
    if (!(length > 0))
    {
        // No path: the point itself.
        const StaticPointQuery::Result point = StaticPointQuery::Test(space, from);
        result.hit = point.hit;
        result.along = 0.0f;
        result.data = point.data;
        return result;
    }
    dGeomID ray = dCreateRay(nullptr, length);
    // The direction is a unit vector and the ray is as long as the path, so nothing beyond to is
    // met.
    dGeomRaySet(ray, from[0], from[1], from[2], d[0] / length, d[1] / length, d[2] / length);
    dGeomRaySetClosestHit(ray, 1);
    Search search{ray, from, {}};
    dSpaceCollide2(ray, reinterpret_cast<dGeomID>(space), &search, &Candidate);
    dGeomDestroy(ray);
    if (search.met.empty())
        return result;
    // For example, distances 4, 2.5 and 2.5005 on a path 10 long give first 2.5 and along 0.25.
    // The data of both near geoms is kept, since they lie within kTogether.
    dReal first = search.met.front().distance;
    for (const Met& m : search.met)
        first = std::fmin(first, m.distance);
    result.hit = true;
    result.along = float(first / length);
    for (const Met& m : search.met)
        if (m.distance <= first + kTogether && m.data)
            result.data.push_back(m.data);
    return result;
}
