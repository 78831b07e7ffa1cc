// A shot's orientation matrix stays whole for every fire direction, straight
// up and down and none at all included.
#include "race/physics/ShotMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ShotMatrix, AnyFireDirectionGivesAWholeMatrix)
{
    const D3DXVECTOR3 at(100, 200, 300);
    for (const D3DXVECTOR3& d : {D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, -1, 0), D3DXVECTOR3(0, 0, -1),
                                 D3DXVECTOR3(0.6f, 0, 0.8f), D3DXVECTOR3(0, 0, 0)})
    {
        const D3DXMATRIX m = ShotMatrix(at, d, 3.14159265f, 0.5f);
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE(std::isfinite(m.m[i / 4][i % 4])) << d.x << "," << d.y << "," << d.z;
        EXPECT_EQ(m._41, 100.0f);
        EXPECT_EQ(m._43, 300.0f);
        EXPECT_NEAR(std::fabs(D3DXMatrixDeterminant(&m)), 0.125f, 1e-4);
    }
}
