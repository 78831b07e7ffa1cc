// A racer's weapons, shield and jammer at work: every 11 ms physics step it
// turns its driver's requests into sounds, shots and shield or jammer
// energy, flies and hit-tests its projectiles, and keeps the damage that
// burns, freezes and shocks the racer over time; once a frame it places the
// shield and jammer effects.
#pragma once

#include "platform/d3dx/D3DXMath.h"
#include "race/combat/ProjectileRecord.h"
#include "race/physics/RacerWeapons.h"
#include "race/physics/ShotMatrix.h"
#include "race/physics/WeaponEffectRequest.h"
#include "shell/QV7_Collection.h"

#include <functional>
#include <vector>

class QV7_Buggy;

class QV7_BuggyWeapons : public RacerWeapons
{
  public:
    static constexpr float kStepMs = 11.0f;
    static constexpr float kShieldFull = 300.0f;

    // The weapons at work in racer, or null when nobody armed it.
    static QV7_BuggyWeapons* Of(QV7_Buggy& racer);

    // Back to the start of a race: everything but the owner, muzzle B, the
    // three persistent sounds and the water timer; the projectiles go.
    void Reset() override;
    ProjectileRecord* AddProjectile() { return projectiles.Add(); }

    // One 11 ms physics step.
    void Update() override;
    // Once a frame: the shield bubble and the jammer wave where the racer is.
    void PlaceEffects() override;
    // The hit test of one projectile, along its path since the last test;
    // a projectile that hits is moved to where it hit, then deleted.
    void UpdateProjectiles(ProjectileRecord* projectile);

    // The engine's gear and pitch for a step at groundSpeed; returns the
    // sound's frequency (Hz).
    int EngineStep(float groundSpeed);
    // value grown from a to b over its first 500.
    static float LerpByDistance(float value, float a, float b);
    // Moving scenery carries the racer's live points with it: every
    // projectile (position as a point, direction as a normal), both muzzles
    // and the fire direction. Points lose the pivot, turn by coordinates then
    // by next, and gain translation; normals turn by both alone.
    void TransformPointsAndNormals(const D3DXVECTOR3& pivot, const D3DXVECTOR3& translation,
                                   const D3DXMATRIX& coordinates, const D3DXMATRIX& next) override;
    // The water's height and the ground's at (x, z) as the hit test sees
    // them (render units): the race's (unset: RaceWaterLevel) and the
    // landscape's. Tests give a racer's weapons an island of their own.
    std::function<float()> waterLevel;
    std::function<float(float x, float z)> groundHeight = &LandscapeHeight;
    // The water of the race the owner races in; far below everything without.
    float RaceWaterLevel() const;
    static float LandscapeHeight(float x, float z);
    // The player's force feedback: the selected joystick's effect slot when
    // it has force feedback.
    static void Rumble(int slot);

    QV7_Collection<ProjectileRecord> projectiles;

  private:
    // What a shot's path met first and how far along (0..1) it met it.
    struct PathHit
    {
        enum What
        {
            NOTHING,
            WATER,
            GROUND,
            RACER,
            SCENERY
        } what = NOTHING;
        float along = 2.0f; // above 1: met nowhere
        QV7_Buggy* racer = nullptr;
        std::vector<void*> tags; // the struck scenery's
    };
    PathHit FirstMet(const D3DXVECTOR3& from, const D3DXVECTOR3& to) const;
    void CreateSounds();
    void DamageOverTime();
    void Shield();
    void ShieldPush();
    void Jammer();
    void Fly(ProjectileRecord& projectile);
    // The selected weapon's shots of this step; true when a chain-gun shot
    // left or the chain gun waited at full spin (its loop keeps playing).
    bool Fire();
    ProjectileRecord* Shoot(int kind, int level, const D3DXVECTOR3& muzzle, D3DXVECTOR3 direction);
    void LowPower();
    void HitRacer(ProjectileRecord& projectile, QV7_Buggy& struck);
    void HitGround(const ProjectileRecord& projectile);
    void Splash(const ProjectileRecord& projectile);
    // The racer the path from -> to first comes within reach of, and how far
    // along (0..1) it does; null when it passes every one.
    QV7_Buggy* StruckRacer(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float* along) const;
    // How far along from -> to the path first goes into the ground; above 1
    // when it never does.
    float GroundAlong(const D3DXVECTOR3& from, const D3DXVECTOR3& to) const;
};
