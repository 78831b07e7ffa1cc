// A part of the shadow map: the texels a set of spheres may cover, seen from
// the light, and the range of their depths along it. The shadow map keeps
// the casters' area of each shadow pass: the next pass clears only that area
// (the rest still holds the cleared values), and a receiver whose own area
// misses it, or lies wholly nearer the light, cannot be shadowed, so its
// shadow pass, which would multiply every pixel by one, is left out.
#pragma once

#include "platform/d3dx/D3DXMath.h"

class ShadowMapArea
{
  public:
    // Texels a caster's edge may reach beyond its sphere's outline (the
    // rasteriser's coverage), and a receiver's lookup beyond its own
    // (bilinear filtering reads the neighbouring texel).
    static constexpr int kMargin = 2;

    ShadowMapArea() = default;
    // A sphere (world matrix and object-space sphere) as the light with that
    // view and projection sees it on a map of size x size texels.
    static ShadowMapArea OfSphere(const D3DXMATRIX& world, const D3DXVECTOR3& centre, float radius,
                                  const D3DXMATRIX& lightView, const D3DXMATRIX& lightProjection, int size);
    static ShadowMapArea Whole(int size);

    bool Empty() const { return m_Left >= m_Right || m_Top >= m_Bottom; }
    void Add(const ShadowMapArea& other);
    // Whether the two rectangles overlap or lie within slack texels of each other.
    bool Meets(const ShadowMapArea& other, LONG slack) const;
    // Whether a receiver with this area can be shadowed by casters with that one.
    bool MayBeShadowedBy(const ShadowMapArea& casters) const;
    D3DRECT Rect() const { return {m_Left, m_Top, m_Right, m_Bottom}; }
    float Nearest() const { return m_Nearest; }
    float Farthest() const { return m_Farthest; }

  private:
    LONG m_Left = 0, m_Top = 0, m_Right = 0, m_Bottom = 0;
    float m_Nearest = 0.0f, m_Farthest = 0.0f; // depth along the light
};
