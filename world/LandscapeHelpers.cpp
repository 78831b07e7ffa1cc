// The shared fog, strip and floor helpers of the world renderers.
#include "world/LandscapeHelpers.h"

#include "engine/QV7_Scene.h"
#include "world/QV7_Landscape.h"

#include <cmath>

// Returns before reading m_Fog when there is no landscape or no scene, so no state is written. The
// eight words go out in block order: enable, colour, vertex mode, table mode, start, end, density,
// range enable.
void ApplyLandscapeFog()
{
    if (!g_landscape || !g_scene)
        return;
    const uint32_t* fog = g_landscape->m_Fog;
    g_scene->SetRenderState(fog[0], D3DRS_FOGENABLE);
    g_scene->SetRenderState(fog[1], D3DRS_FOGCOLOR);
    // With a vertex mode of 0, the vertex mode is cleared before the table mode is set. Otherwise
    // the table mode is written first and the non-zero vertex mode last.
    if (fog[2] == 0)
    {
        g_scene->SetRenderState(0, D3DRS_FOGVERTEXMODE);
        g_scene->SetRenderState(fog[3], D3DRS_FOGTABLEMODE);
    }
    else
    {
        g_scene->SetRenderState(fog[3], D3DRS_FOGTABLEMODE);
        g_scene->SetRenderState(fog[2], D3DRS_FOGVERTEXMODE);
    }
    g_scene->SetRenderState(fog[4], D3DRS_FOGSTART);
    g_scene->SetRenderState(fog[5], D3DRS_FOGEND);
    g_scene->SetRenderState(fog[6], D3DRS_FOGDENSITY);
    g_scene->SetRenderState(fog[7], D3DRS_RANGEFOGENABLE);
}

// Each ring of the spiral emits n column pairs going right, n-1 going down, n-1 going left and n-2
// going up. That is 4n-4 pairs per ring. Rings of 17, 15, …, 3 give 288 pairs, so indices must
// hold 576 entries.
void BuildSpiralStrip(uint16_t* indices)
{
    constexpr int kSide = 17;
    int n = kSide, r = 0, c = 0, out = 0;
    auto emit = [&](int first, int second)
    {
        indices[out++] = uint16_t(first);
        indices[out++] = uint16_t(second);
    };
    while (n > 1)
    {
        for (int i = 0; i < n; ++i, ++c)
            emit(r * kSide + c, (r + 1) * kSide + c);
        // The top run leaves c one past the ring (17 on the first ring), so the next run steps
        // back one column and down one row.
        c -= 1, r += 1;
        for (int i = 0; i < n - 1; ++i, ++r)
            emit(r * kSide + c, r * kSide + c - 1);
        r -= 1, c -= 1;
        for (int i = 0; i < n - 1; ++i, --c)
            emit(r * kSide + c, (r - 1) * kSide + c);
        c += 1, r -= 1;
        for (int i = 0; i < n - 2; ++i, --r)
            emit(r * kSide + c, r * kSide + c + 1);
        // For example, the first ring ends at (1, 0), and this moves to (1, 1), the corner of the
        // 15-wide ring inside it.
        n -= 2, c += 1, r += 1;
    }
}

float FloorF(float value)
{
    return std::floor(value);
}
