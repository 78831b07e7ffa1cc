#include "engine/ShadowMapArea.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The largest factor by which the matrix stretches a length.
float LargestScale(const D3DXMATRIX& m)
{
    float largest = 0.0f;
    for (int row = 0; row < 3; ++row)
        largest = std::max(largest,
                           m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
    return std::sqrt(largest);
}

// The texel column or row of a projected coordinate, kept within a texel of the map.
float Texel(float ndc, bool row, int size)
{
    const float unit = row ? 0.5f - 0.5f * ndc : 0.5f * ndc + 0.5f;
    return std::clamp(unit * float(size), -1.0f, float(size) + 1.0f);
}
} // namespace

ShadowMapArea ShadowMapArea::Whole(int size)
{
    ShadowMapArea area;
    area.m_Right = area.m_Bottom = size;
    area.m_Nearest = -FLT_MAX;
    area.m_Farthest = FLT_MAX;
    return area;
}

ShadowMapArea ShadowMapArea::OfSphere(const D3DXMATRIX& world, const D3DXVECTOR3& centre, float radius,
                                      const D3DXMATRIX& lightView, const D3DXMATRIX& lightProjection,
                                      int size)
{
    D3DXVECTOR3 inWorld, seen;
    D3DXVec3TransformCoord(&inWorld, &centre, &world);
    D3DXVec3TransformCoord(&seen, &inWorld, &lightView);
    const float r = radius * LargestScale(world) * LargestScale(lightView);
    ShadowMapArea area;
    area.m_Nearest = seen.z - r;
    area.m_Farthest = seen.z + r;
    // The light's projection is a symmetric perspective one (x and y scaled
    // by _11 and _22 and divided by the depth), its near plane where
    // _33 z + _43 is 0.
    const float nearPlane = lightProjection._33 != 0.0f ? -lightProjection._43 / lightProjection._33 : 0.0f;
    if (area.m_Farthest <= nearPlane)
        return area; // wholly before the light's near plane: nothing drawn, nothing shadowed
    if (area.m_Nearest <= nearPlane)
    {
        area.m_Right = area.m_Bottom = size;
        return area;
    }
    // Over the sphere x / z lies between these (z from nearest to farthest, all positive).
    auto highest = [&](float top) { return top > 0.0f ? top / area.m_Nearest : top / area.m_Farthest; };
    auto lowest = [&](float bottom)
    { return bottom < 0.0f ? bottom / area.m_Nearest : bottom / area.m_Farthest; };
    const float left = Texel(lowest(seen.x - r) * lightProjection._11, false, size);
    const float right = Texel(highest(seen.x + r) * lightProjection._11, false, size);
    // Rows grow downwards: the highest y is the top row.
    const float top = Texel(highest(seen.y + r) * lightProjection._22, true, size);
    const float bottom = Texel(lowest(seen.y - r) * lightProjection._22, true, size);
    if (std::isnan(left) || std::isnan(right) || std::isnan(top) || std::isnan(bottom))
    {
        // A degenerate light or sphere (a zero depth, an infinite radius) gives
        // no bounds: the caster may fall anywhere on the map.
        area.m_Right = area.m_Bottom = size;
        return area;
    }
    area.m_Left = std::max(LONG(0), LONG(std::floor(left)) - kMargin);
    area.m_Right = std::min(LONG(size), LONG(std::ceil(right)) + kMargin);
    area.m_Top = std::max(LONG(0), LONG(std::floor(top)) - kMargin);
    area.m_Bottom = std::min(LONG(size), LONG(std::ceil(bottom)) + kMargin);
    return area;
}

void ShadowMapArea::Add(const ShadowMapArea& other)
{
    if (other.Empty())
        return;
    if (Empty())
    {
        *this = other;
        return;
    }
    m_Left = std::min(m_Left, other.m_Left);
    m_Top = std::min(m_Top, other.m_Top);
    m_Right = std::max(m_Right, other.m_Right);
    m_Bottom = std::max(m_Bottom, other.m_Bottom);
    m_Nearest = std::min(m_Nearest, other.m_Nearest);
    m_Farthest = std::max(m_Farthest, other.m_Farthest);
}

bool ShadowMapArea::Meets(const ShadowMapArea& other, LONG slack) const
{
    return !Empty() && !other.Empty() && m_Left < other.m_Right + slack && other.m_Left < m_Right + slack &&
           m_Top < other.m_Bottom + slack && other.m_Top < m_Bottom + slack;
}

bool ShadowMapArea::MayBeShadowedBy(const ShadowMapArea& casters) const
{
    if (Empty() || casters.Empty())
        return false;
    const bool overlaps = m_Left < casters.m_Right && casters.m_Left < m_Right && m_Top < casters.m_Bottom &&
                          casters.m_Top < m_Bottom;
    // A receiver is shadowed only behind a caster, farther along the light.
    return overlaps && m_Farthest > casters.m_Nearest;
}
