// What drawing a racer's meshes reads of the racer and its race: where it is
// (the island's shading is laid over racers near the eye), how many of its
// fade stages touch the ground (the shading pass's strength), and the race's
// shadow map (the shadow pass draws depth through its effect). The racers'
// drawing fills it for each racer, so that the buggy meshes know nothing of
// racers or sessions.
#pragma once

#include "platform/d3dx/D3DXMath.h"

class QV7_ShadowMap;

struct RacerDrawState
{
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    int contactLevel = 0;
    // Null: no shadow pass is drawn (no race, or shadows off).
    QV7_ShadowMap* shadowMap = nullptr;
};
