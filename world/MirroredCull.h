// The cull mode a mesh's subset is drawn with in the water's reflection: the
// mirrored view turns every triangle's winding round, so clockwise and
// counter-clockwise swap, and "no culling" stays as it is.
#pragma once

#include "platform/gfx/D3D9.h"

inline DWORD MirroredCull(DWORD cull, int reflection)
{
    if (!reflection)
        return cull;
    return cull == D3DCULL_CW ? D3DCULL_CCW : cull == D3DCULL_CCW ? D3DCULL_CW : cull;
}
