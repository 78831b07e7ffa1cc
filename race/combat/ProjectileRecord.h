// One shot in flight, owned by its firer's weapons: the kind of weapon that
// fired it, where it is and where it flies, how long it has left and how old
// it is, and the live effect that shows it (owned by the effect list; the
// record asks for its removal when it goes).
#pragma once

#include "platform/d3dx/D3DXMath.h"

class EffectInstance;
class RacerEffects;

class ProjectileRecord
{
  public:
    ProjectileRecord() = default;
    ~ProjectileRecord() { RemoveEffect(); }
    ProjectileRecord(const ProjectileRecord&) = delete;
    ProjectileRecord& operator=(const ProjectileRecord&) = delete;

    // Asks the effect list to drop the shot's effect; nothing without one.
    void RemoveEffect();

    EffectInstance* effect = nullptr;
    // The race's effects that made the shot's effect and drop it.
    RacerEffects* effects = nullptr;
    int kind = -1;                           // 1 flamer, 2 ice cannon, 3 chain gun, 4 cannon, 5 tesla coil
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};  // render units
    D3DXVECTOR3 direction{0.0f, 0.0f, 0.0f}; // unit
    float lifetime = 0.0f;                   // ms left
    float age = 0.0f;                        // ms in flight
    // Where the last hit test left the shot (render units): the next one
    // searches the whole path on from there, so nothing thinner than a
    // step's flight is passed through untested. Unset until the first test,
    // which tests the shot's position alone.
    D3DXVECTOR3 lastTested{0.0f, 0.0f, 0.0f};
    bool tested = false;
};
