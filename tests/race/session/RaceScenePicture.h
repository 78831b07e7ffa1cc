// A picture of a loaded race's sky, land and (when asked) live effects at the
// camera as it stands, drawn outside the race frame: tests take it twice,
// with and without what they look for, and what differs is that alone.
#pragma once

#include "effects/QV7_EffectsListMap.h"
#include "race/session/QV7_MapSystem.h"
#include "tests/platform/gfx/SavePicture.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_SkyDome.h"

namespace racetest
{
inline gfx::PresentedFrame SkyLandAndEffects(QV7_MapSystem& session, bool effects = true)
{
    g_device->BeginScene();
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    session.skyDome->Render(0);
    g_landscape->Render(0);
    if (effects)
        session.liveEffects->Render();
    return gltest::PresentOpaqueScene(g_device);
}
} // namespace racetest
