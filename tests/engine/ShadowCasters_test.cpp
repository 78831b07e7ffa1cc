// The shadow map's bounds of its casters, checked against the points they
// stand for: every point of a caster sphere falls in its area, receivers
// behind a caster may be shadowed, and receivers beside or before the
// casters are told they cannot be.
#include "engine/ShadowCasters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
constexpr int kSize = 2048;

class ShadowCastersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // As the shadow pass places it: 7000 up-light of the camera's eye.
        D3DXVECTOR3 sun(0.6f, -1.0f, 0.3f);
        D3DXVec3Normalize(&sun, &sun);
        eye = D3DXVECTOR3(100.0f, 400.0f, -300.0f);
        light = eye - sun * 7000.0f;
        const D3DXVECTOR3 target = light + sun, up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&lightView, &light, &target, &up);
        D3DXMatrixPerspectiveFovLH(&lightProjection, 3.14159265f / 4.0f, 1.0f, 1.0f, 40000.0f);
        casters.Begin(lightView, lightProjection, kSize);
    }

    // The texel (column, row) and depth of a world point, as the light sees it.
    D3DXVECTOR3 Texel(const D3DXVECTOR3& world) const
    {
        D3DXVECTOR3 seen;
        D3DXVec3TransformCoord(&seen, &world, &lightView);
        const float x = seen.x * lightProjection._11 / seen.z, y = seen.y * lightProjection._22 / seen.z;
        return D3DXVECTOR3((0.5f * x + 0.5f) * kSize, (0.5f - 0.5f * y) * kSize, seen.z);
    }
    D3DXVECTOR3 InSphere(const D3DXVECTOR3& centre, float radius)
    {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (;;)
        {
            const D3DXVECTOR3 d(unit(random), unit(random), unit(random));
            if (D3DXVec3Dot(&d, &d) <= 1.0f)
                return centre + d * radius;
        }
    }
    static D3DXMATRIX At(const D3DXVECTOR3& place, float scale = 1.0f)
    {
        D3DXMATRIX scaling, world;
        D3DXMatrixScaling(&scaling, scale, scale, scale);
        world = scaling;
        world._41 = place.x, world._42 = place.y, world._43 = place.z;
        return world;
    }

    std::mt19937 random{7};
    D3DXVECTOR3 eye, light;
    D3DXMATRIX lightView, lightProjection;
    ShadowCasters casters;
};

TEST_F(ShadowCastersTest, ASpheresAreaHoldsEveryPointOfIt)
{
    for (float scale : {1.0f, 2.5f})
    {
        const D3DXVECTOR3 place(150.0f, 80.0f, 600.0f), centre(10.0f, 20.0f, -5.0f);
        const float radius = 60.0f;
        const ShadowMapArea area = casters.AreaOf(At(place, scale), centre, radius);
        const D3DRECT rect = area.Rect();
        for (int i = 0; i < 2000; ++i)
        {
            const D3DXVECTOR3 p = Texel(place + InSphere(centre, radius) * scale);
            EXPECT_GE(p.x, float(rect.x1));
            EXPECT_LE(p.x, float(rect.x2));
            EXPECT_GE(p.y, float(rect.y1));
            EXPECT_LE(p.y, float(rect.y2));
            EXPECT_GE(p.z, area.Nearest());
            EXPECT_LE(p.z, area.Farthest());
        }
    }
}

TEST_F(ShadowCastersTest, ReceiversBehindACasterMayBeShadowedOthersNot)
{
    // A racer-sized caster; its shadow falls along the sun onto what is behind it.
    const D3DXVECTOR3 caster(150.0f, 80.0f, 600.0f);
    casters.Add(At(caster), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 50.0f);
    D3DXVECTOR3 sun = caster - light;
    D3DXVec3Normalize(&sun, &sun);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 across;
    D3DXVec3Cross(&across, &sun, &up);
    D3DXVec3Normalize(&across, &across);
    const struct
    {
        const char* what;
        D3DXVECTOR3 centre;
        float radius;
        bool may;
    } cases[] = {
        {"behind it along the light", caster + sun * 300.0f, 40.0f, true},
        {"far behind it", caster + sun * 5000.0f, 40.0f, true},
        {"the caster itself", caster, 50.0f, true},
        {"before it, nearer the light", caster - sun * 300.0f, 40.0f, false},
        {"beside it", caster + sun * 300.0f + across * 400.0f, 40.0f, false},
        {"a large one reaching under it", caster + sun * 300.0f + across * 400.0f, 500.0f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(casters.MayShadow(casters.AreaOf(At(c.centre), D3DXVECTOR3(0.0f, 0.0f, 0.0f), c.radius)),
                  c.may)
            << c.what;
    ShadowCasters none;
    none.Begin(lightView, lightProjection, kSize);
    EXPECT_FALSE(none.MayShadow(none.AreaOf(At(caster), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 50.0f)));
}

TEST_F(ShadowCastersTest, CastersAnywhereBoundNothing)
{
    casters.Add(At(D3DXVECTOR3(150.0f, 80.0f, 600.0f)), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 50.0f);
    casters.CoverAll();
    ASSERT_EQ(casters.Rects().size(), 1u);
    const D3DRECT whole = casters.Rects()[0];
    EXPECT_EQ(whole.x1, 0);
    EXPECT_EQ(whole.y1, 0);
    EXPECT_EQ(whole.x2, kSize);
    EXPECT_EQ(whole.y2, kSize);
    // Anything the light sees, here far from the one caster added.
    EXPECT_TRUE(casters.MayShadow(
        casters.AreaOf(At(D3DXVECTOR3(-3000.0f, 0.0f, 3000.0f)), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f)));
}
} // namespace

// A light with no placement yet (a zero view, as before the first shadow
// pass) projects every point to no number at all: the caster's area is the
// whole map, never bounds read from those.
TEST_F(ShadowCastersTest, ALightThatProjectsToNoNumberBoundsTheWholeMap)
{
    D3DXMATRIX unplaced;
    std::memset(&unplaced, 0, sizeof(unplaced));
    const ShadowMapArea area =
        ShadowMapArea::OfSphere(At(D3DXVECTOR3(0.0f, 0.0f, 0.0f)), D3DXVECTOR3(1.0f, 2.0f, 3.0f), 5.0f,
                                unplaced, lightProjection, kSize);
    const D3DRECT rect = area.Rect();
    EXPECT_EQ(rect.x1, 0);
    EXPECT_EQ(rect.y1, 0);
    EXPECT_EQ(rect.x2, kSize);
    EXPECT_EQ(rect.y2, kSize);
}
