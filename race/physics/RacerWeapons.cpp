// The weapons' state put back for a new race, and carried by moving scenery.
#include "race/physics/RacerWeapons.h"

void RacerWeapons::Reset()
{
    // Reset clears fields one by one, so the kept fields are copied aside first and written back
    // only after every clear below. engineFrequency is neither kept nor cleared here.
    QV7_Buggy* const keptOwner = owner;
    const D3DXVECTOR3 keptMuzzleB = muzzleB;
    SoundInstance* const keptSounds[3] = {waterSound, engineSound, chainGunSound};
    const float keptWaterTimer = waterTimer;
    // Pending driver requests go back to zero.
    fireRequest = shieldRequest = jammerRequest = 0;
    muzzleA = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    fireDirection = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    barrelAngle = chainFlashTime = shieldOpen = jammerWave = jammerLockout = 0.0f;
    burnTime = freezeTime = shockTime = timeSinceHit = 0.0f;
    for (float& s : speedHistory)
        s = 0.0f;
    engineLoad = gearTimer = barrelSpin = cooldown = 0.0f;
    gear = accelerating = alternateMuzzle = shieldWasOn = 0;
    shieldOpenSoundTimer = shieldCloseSoundTimer = 0.0f;
    owner = keptOwner;
    muzzleB = keptMuzzleB;
    waterSound = keptSounds[0], engineSound = keptSounds[1], chainGunSound = keptSounds[2];
    waterTimer = keptWaterTimer;
}

// The pivot is taken off and never added back, so translation is where the pivot lands. With
// identity matrices, point (3,0,0), pivot (1,0,0) and translation (0,5,0) give (2,5,0).
D3DXVECTOR3 RacerWeapons::CarryPoint(const D3DXVECTOR3& point, const D3DXVECTOR3& pivot,
                                     const D3DXVECTOR3& translation, const D3DXMATRIX& first,
                                     const D3DXMATRIX& second)
{
    D3DXVECTOR3 a = point - pivot, b;
    D3DXVec3TransformCoord(&b, &a, &first);
    D3DXVec3TransformCoord(&a, &b, &second);
    return a + translation;
}

D3DXVECTOR3 RacerWeapons::CarryNormal(const D3DXVECTOR3& normal, const D3DXMATRIX& first,
                                      const D3DXMATRIX& second)
{
    D3DXVECTOR3 a, b;
    // TransformNormal ignores the matrices' translation and does not renormalise, so a scaling
    // matrix changes the direction's length.
    D3DXVec3TransformNormal(&a, &normal, &first);
    D3DXVec3TransformNormal(&b, &a, &second);
    return b;
}

void RacerWeapons::TransformPointsAndNormals(const D3DXVECTOR3& pivot, const D3DXVECTOR3& translation,
                                             const D3DXMATRIX& coordinates, const D3DXMATRIX& next)
{
    // The muzzles move as points and the fire direction moves as a normal.
    muzzleA = CarryPoint(muzzleA, pivot, translation, coordinates, next);
    muzzleB = CarryPoint(muzzleB, pivot, translation, coordinates, next);
    fireDirection = CarryNormal(fireDirection, coordinates, next);
}
