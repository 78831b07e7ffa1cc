// Pictures of a loaded race's sky and land with (when asked) its live effects
// or its racers at the camera as it stands, drawn outside the race frame:
// tests take one twice, with and without what they look for, and what
// differs is that alone.
#pragma once

#include "effects/QV7_EffectsListMap.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "tests/platform/gfx/SavePicture.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_SkyDome.h"
#include "world/QV7_Water.h"

namespace racetest
{
// Opens the scene on the sky and the land.
inline void BeginSkyAndLand(QV7_MapSystem& session)
{
    g_device->BeginScene();
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    session.skyDome->Render(0);
    g_landscape->Render(0);
}

inline gfx::PresentedFrame SkyLandAndEffects(QV7_MapSystem& session, bool effects = true)
{
    BeginSkyAndLand(session);
    if (effects)
        session.liveEffects->Render();
    return gltest::PresentOpaqueScene(g_device);
}

// The sky and land with or without the racers drawn over them (and, when
// asked, the water's surface over all).
inline gfx::PresentedFrame SkyLandAndRacers(QV7_MapSystem& session, bool racers, bool water = false)
{
    BeginSkyAndLand(session);
    if (racers)
        session.physicsGroup->DoRender(0, 0);
    if (water)
        session.water->RenderSimple();
    return gltest::PresentOpaqueScene(g_device);
}
} // namespace racetest
