// A race's shadow pass with casters made by hand, for the receivers' tests:
// each caster is drawn into the shadow map and noted as the racers' parts
// are, so the map knows where shadows may fall; and the place over a point
// from which a caster's shadow falls on that point.
#pragma once

#include "engine/QV7_Engine.h"
#include "engine/QV7_ShadowMap.h"
#include "platform/d3dx/D3DXMath.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace shadowtest
{
// A sphere in world space that casts.
struct Caster
{
    D3DXVECTOR3 centre;
    float radius;
};

// A caster's centre height above the point, up-light along sun: its shadow's middle falls on the point.
inline D3DXVECTOR3 AboveAlongTheSun(const D3DXVECTOR3& point, float height, const D3DXVECTOR3& sun)
{
    return point - sun * (height / -sun.y);
}

// One shadow pass drawing each caster (a triangle stands in for its mesh).
inline void ShadowPass(QV7_ShadowMap& shadow, const D3DXVECTOR3& sun, std::initializer_list<Caster> casters)
{
    ASSERT_EQ(shadow.BeginShadowPass(sun), 1);
    const D3DXVECTOR3 triangle[3] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    g_device->SetFVF(D3DFVF_XYZ);
    for (const Caster& caster : casters)
    {
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, caster.centre.x, caster.centre.y, caster.centre.z);
        g_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof triangle[0]);
        shadow.NoteCaster(world, D3DXVECTOR3(0.0f, 0.0f, 0.0f), caster.radius);
    }
    shadow.EndShadowPass();
}
} // namespace shadowtest
