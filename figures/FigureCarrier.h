// The buggy a driver figure rides in, as the figure sees it: the race points
// these at the buggy's own live values when it seats the figure, so the
// figures know nothing of buggies.
#pragma once

#include "platform/d3dx/D3DXMath.h"

struct FigureCarrier
{
    // Where the buggy stands: its distance from the eye picks the figure and
    // whether the island's shading picture falls on it.
    const D3DXVECTOR3* position = nullptr;
    // How far the buggy has faded out (0 none, 4 gone): each stage raises the
    // shading pass's alpha reference by 64.
    const int* contactLevel = nullptr;
    // The buggy's model: which seat the figure takes (-1 none).
    const int* modelIndex = nullptr;

    bool Seated() const { return position && contactLevel && modelIndex; }
};
