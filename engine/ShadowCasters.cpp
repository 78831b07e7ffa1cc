/*
 * Collects the shadow casters of one pass as areas of the shadow map, so receivers can be tested
 * against them and the map's rectangles listed. Begin must come first in each pass: it empties the
 * areas and stores the light's matrices and the map size that AreaOf projects with. Add projects a
 * caster's sphere and grows the first area within kJoin texels of it, or starts a new area. Merge
 * then folds in every other area the grown one now meets. MayShadow and Rects only read the areas.
 */
#include "engine/ShadowCasters.h"

#include <algorithm>

namespace
{
// Casters this many texels apart or nearer share an area: a racer's parts
// make one, racers apart make their own.
constexpr LONG kJoin = 8;
} // namespace

void ShadowCasters::Begin(const D3DXMATRIX& lightView, const D3DXMATRIX& lightProjection, int size)
{
    m_Areas.clear();
    m_LightView = lightView;
    m_LightProjection = lightProjection;
    m_Size = size;
}

ShadowMapArea ShadowCasters::AreaOf(const D3DXMATRIX& world, const D3DXVECTOR3& centre, float radius) const
{
    return ShadowMapArea::OfSphere(world, centre, radius, m_LightView, m_LightProjection, m_Size);
}

void ShadowCasters::Add(const D3DXMATRIX& world, const D3DXVECTOR3& centre, float radius)
{
    const ShadowMapArea area = AreaOf(world, centre, radius);
    // Empty areas add nothing and never start an area of their own.
    if (area.Empty())
        return;
    for (size_t i = 0; i < m_Areas.size(); ++i)
        if (m_Areas[i].Meets(area, kJoin))
        {
            m_Areas[i].Add(area);
            Merge(i);
            return;
        }
    m_Areas.push_back(area);
}

void ShadowCasters::CoverAll()
{
    m_Areas.assign(1, ShadowMapArea::Whole(m_Size));
}

void ShadowCasters::Merge(size_t index)
{
    for (bool merged = true; merged;)
    {
        merged = false;
        for (size_t i = 0; i < m_Areas.size(); ++i)
            if (i != index && m_Areas[i].Meets(m_Areas[index], kJoin))
            {
                m_Areas[index].Add(m_Areas[i]);
                m_Areas.erase(m_Areas.begin() + long(i));
                // Erasing an area before index shifts the grown area down one place; e.g. with
                // index 3, erasing area 1 leaves the grown area at 2.
                index -= i < index ? 1 : 0;
                merged = true;
                break;
            }
    }
}

bool ShadowCasters::MayShadow(const ShadowMapArea& receiver) const
{
    return std::any_of(m_Areas.begin(), m_Areas.end(),
                       [&](const ShadowMapArea& casters) { return receiver.MayBeShadowedBy(casters); });
}

std::vector<D3DRECT> ShadowCasters::Rects() const
{
    std::vector<D3DRECT> rects;
    for (const ShadowMapArea& area : m_Areas)
        rects.push_back(area.Rect());
    return rects;
}
