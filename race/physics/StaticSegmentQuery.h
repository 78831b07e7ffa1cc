// Which static geometry of an ODE space a straight path meets first. A shot
// moves a long way between two of its hit tests, further than a post or a
// board is thick, so the whole path from the last tested point is searched,
// not only its end: the space's own search (its quadtree blocks along the
// path) finds the geoms whose boxes the path's box overlaps, and each sphere,
// box or capsule is met where a ray along the path enters it, or at the
// path's start when the start already lies inside it (as the point test
// counts it). Racer geoms (in geom transforms), the landscape and nested
// spaces' own geoms of other classes never count.
#pragma once

#include <ode/ode.h>

#include <vector>

class StaticSegmentQuery
{
  public:
    struct Result
    {
        bool hit = false;
        // How far along the path (0 its start, 1 its end) the first geom is met.
        float along = 1.0f;
        // User data of every counted geom met there, in the order the search
        // met them: a target standing inside other tagged scenery is still
        // among them.
        std::vector<void*> data;
    };
    // from and to in physics units.
    static Result Test(dSpaceID space, const dReal from[3], const dReal to[3]);
};
