// The stand-in's hands on the weapons: which weapon to hold, when a target
// lies in the line of fire, and when to raise the shield or send the jammer.
// It looks where a player looks (the racers and targets around, its own
// bars and ammunition counters) and answers with the player's keys.
#pragma once

#include "platform/d3dx/D3DXMath.h"

#include <vector>

class QV7_Buggy;
class QV7_PlayerController;

struct StandInGunnery
{
    bool shoot = false;
    bool shield = false; // a press: toggles the shield
    bool jammer = false;
    int selectSlot = 0;  // 1-5: press that weapon's key
};

class StandInGunner
{
  public:
    // Targets are what the stand-in would like to hit (racers' or target
    // boards' centres); rivals are the racers whose shields the jammer
    // knocks out.
    StandInGunnery Decide(const QV7_Buggy& buggy, const QV7_PlayerController& driver,
                          const std::vector<D3DXVECTOR3>& targets, const std::vector<const QV7_Buggy*>& rivals,
                          float frameMs);
    // A target in the line of fire: ahead of the muzzle and within reach
    // of the shot's line.
    static bool InLineOfFire(const D3DXVECTOR3& muzzle, const D3DXVECTOR3& direction, const D3DXVECTOR3& target,
                             float range, float reach);
    // The weapon slot worth holding: the strongest with something to fire.
    static int BestSlot(const QV7_Buggy& buggy, float energy);

    int framesFiring = 0;

  private:
    // A rival's shot in flight whose line passes near the buggy, close enough to strike soon.
    static bool ShotIncoming(const QV7_Buggy& buggy, const std::vector<const QV7_Buggy*>& rivals);
    bool WantShield(const QV7_Buggy& buggy, const QV7_PlayerController& driver, bool threatened) const;
    bool WantJammer(const QV7_Buggy& buggy, const QV7_PlayerController& driver,
                    const std::vector<const QV7_Buggy*>& rivals) const;

    float m_SinceSelect = 0.0f;
    float m_SinceShieldPress = 0.0f;
    float m_SinceThreatMs = 1.0e9f;
};
