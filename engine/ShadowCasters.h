// What the casters of one shadow pass cover, as the light sees them: one
// area of the shadow map for each group of casters that lie together (the
// racers apart from each other), kept with the light's matrices of the pass.
// A shadow falls only behind a caster along the light, within its texels.
#pragma once

#include "engine/ShadowMapArea.h"

#include <vector>

class ShadowCasters
{
  public:
    void Begin(const D3DXMATRIX& lightView, const D3DXMATRIX& lightProjection, int size);
    // A caster: the object-space sphere holding what is drawn, with its world matrix.
    void Add(const D3DXMATRIX& world, const D3DXVECTOR3& centre, float radius);
    // Casters anywhere: the whole map, from the light on.
    void CoverAll();
    // The area a sphere covers on the map.
    ShadowMapArea AreaOf(const D3DXMATRIX& world, const D3DXVECTOR3& centre, float radius) const;
    bool MayShadow(const ShadowMapArea& receiver) const;
    std::vector<D3DRECT> Rects() const;
    bool Empty() const { return m_Areas.empty(); }

  private:
    // Grows the area through the areas it now meets, until none does.
    void Merge(size_t index);

    std::vector<ShadowMapArea> m_Areas;
    D3DXMATRIX m_LightView, m_LightProjection;
    int m_Size = 0;
};
