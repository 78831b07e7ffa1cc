// A racer's weapons as the racer, its drivers and the race see them: the
// requests a driver makes, the muzzles and fire direction the drawing finds,
// the shield, jammer and damage timers the race reads, and the engine note's
// state. The racer holds one; armed by the race, it is the weapons at work
// (shots, projectiles, sounds and effects every step), while a racer nobody
// armed keeps this plain state and neither shoots nor sounds.
#pragma once

#include "platform/d3dx/D3DXMath.h"

class QV7_Buggy;
struct SoundInstance;

class RacerWeapons
{
  public:
    RacerWeapons() = default;
    virtual ~RacerWeapons() = default;
    RacerWeapons(const RacerWeapons&) = delete;
    RacerWeapons& operator=(const RacerWeapons&) = delete;

    // Back to the start of a race: everything but the owner, muzzle B, the
    // three persistent sounds and the water timer.
    virtual void Reset();
    // One 11 ms physics step.
    virtual void Update() {}
    // Once a frame: the shield bubble and the jammer wave where the racer is.
    virtual void PlaceEffects() {}
    // Moving scenery carries the racer's live points with it: both muzzles
    // and the fire direction. Points lose the pivot, turn by coordinates then
    // by next, and gain translation; normals turn by both alone.
    virtual void TransformPointsAndNormals(const D3DXVECTOR3& pivot, const D3DXVECTOR3& translation,
                                           const D3DXMATRIX& coordinates, const D3DXMATRIX& next);
    // The same carry for one point and one normal.
    static D3DXVECTOR3 CarryPoint(const D3DXVECTOR3& point, const D3DXVECTOR3& pivot,
                                  const D3DXVECTOR3& translation, const D3DXMATRIX& first,
                                  const D3DXMATRIX& second);
    static D3DXVECTOR3 CarryNormal(const D3DXVECTOR3& normal, const D3DXMATRIX& first,
                                   const D3DXMATRIX& second);

    int fireRequest = 0;
    int shieldRequest = 0;
    int jammerRequest = 0;
    QV7_Buggy* owner = nullptr;
    D3DXVECTOR3 muzzleA{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 muzzleB{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 fireDirection{0.0f, 0.0f, -1.0f};
    float barrelAngle = 0.0f;
    float chainFlashTime = 0.0f;
    float shieldOpen = 0.0f;
    float jammerWave = 0.0f;
    float jammerLockout = 0.0f;
    float burnTime = 0.0f;
    float freezeTime = 0.0f;
    float shockTime = 0.0f;
    float timeSinceHit = 0.0f;
    SoundInstance* waterSound = nullptr;
    float waterTimer = 0.0f;
    SoundInstance* engineSound = nullptr;
    float speedHistory[10] = {};
    float engineLoad = 0.0f;
    int gear = 0;
    float gearTimer = 0.0f;
    int accelerating = 0;
    float barrelSpin = 0.0f;
    int alternateMuzzle = 0;
    float cooldown = 0.0f;
    SoundInstance* chainGunSound = nullptr;
    int shieldWasOn = 0;
    float shieldOpenSoundTimer = 0.0f;
    float shieldCloseSoundTimer = 0.0f;
    // The engine sound's frequency as last set (Hz); 25000 until the first step.
    int engineFrequency = 25000;
};
