// The stand-in's hands on the weapons: which weapon to hold, when a racer
// lies in the line of fire, and when to raise the shield or send the jammer.
// It looks where a player looks (the racers and shots around, its own bars
// and ammunition counters) and answers with the player's keys. Playing as
// a person, it aims at nothing: it fires when a racer stood in a narrow
// cone ahead of the nose when it looked.
#pragma once

#include "tools/standin/StandInView.h"

struct StandInGunnery
{
    bool shoot = false;
    bool shield = false; // a press: toggles the shield
    bool jammer = false;
    int selectSlot = 0; // 1-5: press that weapon's key
};

class StandInGunner
{
  public:
    // From what it sees; frameMs: the time since it last decided.
    StandInGunnery Decide(const StandInView& view, bool person, float frameMs);
    // A target in the line of fire: ahead of the muzzle and within reach
    // of the shot's line.
    static bool InLineOfFire(const D3DXVECTOR3& muzzle, const D3DXVECTOR3& direction,
                             const D3DXVECTOR3& target, float range, float reach);
    // A point within the narrow cone ahead of a nose (flat), near enough to fire at.
    static bool InConeAhead(const D3DXVECTOR3& from, const D3DXVECTOR3& nose, const D3DXVECTOR3& point);
    // The weapon slot worth holding: the strongest with something to fire.
    static int BestSlot(const StandInView& view);

  private:
    // A rival's shot in flight whose line passes near the buggy, close enough to strike soon.
    static bool ShotIncoming(const StandInView& view);
    static bool WantToShoot(const StandInView& view, bool person);
    bool WantShield(const StandInView& view, bool threatened) const;
    static bool WantJammer(const StandInView& view);

    float m_SinceSelect = 0.0f;
    float m_SinceShieldPress = 0.0f;
    float m_SinceThreatMs = 1.0e9f;
};
