// A shot's orientation matrix, whole for any direction.
#include "race/physics/ShotMatrix.h"

D3DXMATRIX ShotMatrix(const D3DXVECTOR3& position, D3DXVECTOR3 direction, float yaw, float scale, float pitch)
{
    if (!(D3DXVec3LengthSq(&direction) > 0.0f))
        direction = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    // Looking straight along the up vector has no sideways axis: a vertical
    // shot looks with +z as its up instead, which keeps the matrix whole.
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f), side;
    D3DXVec3Cross(&side, &up, &direction);
    if (D3DXVec3LengthSq(&side) < 1e-12f)
        up = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    const D3DXVECTOR3 at = position + direction;
    D3DXMATRIX look, lookInverse, turn, scaling, m;
    D3DXMatrixLookAtLH(&look, &position, &at, &up);
    D3DXMatrixInverse(&lookInverse, nullptr, &look);
    D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, 0.0f);
    D3DXMatrixScaling(&scaling, scale, scale, scale);
    D3DXMatrixMultiply(&m, &scaling, &turn);
    D3DXMatrixMultiply(&m, &m, &lookInverse);
    m._41 = position.x, m._42 = position.y, m._43 = position.z;
    return m;
}
