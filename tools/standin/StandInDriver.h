// A stand-in for the person at the keyboard in automated runs (the end-to-end
// playthrough, the championship run, the soak): it plays the player's buggy
// with the player's own keys, added to the input script's frames, so the race
// sees exactly what a player's keyboard would give it. It looks at the race
// as a player looks at the screen (the road ahead, its own speed and bars,
// the racers and targets around) and never touches the game's state. It
// steers for a point of the road ahead, slows before bends, burns the turbo
// on straights, shoots what lies in its line of fire (in the target lesson it
// turns the nose onto the next board first, or, as a player who keeps to the
// road does, holds fire and lets the road bring the boards before its nose),
// raises the shield while a shot flies at it or just after a hit, sends the
// jammer at raised shields, backs up when it is stuck and presses the
// respawn key when it is lost or took a wrong checkpoint. It lives beside
// the tests and tools, never in the game.
#pragma once

#include "platform/d3dx/D3DXMath.h"
#include "tools/standin/StandInCourse.h"
#include "tools/standin/StandInGunner.h"
#include "tools/standin/StandInLane.h"
#include "tools/standin/StandInRecovery.h"

#include <vector>

class QV7_Buggy;
class QV7_MapSystem;
class QV7_PlayerController;
struct StaticObjectInstance;

class StandInDriver
{
  public:
    // This frame's keys for the race (scan codes), from the race as it stands.
    void Drive(const QV7_MapSystem& race, float frameMs, std::vector<int>& keys);
    // A new race: the place on the road and the counters start again.
    void StartRace();

    // How it shoots in the target lesson. A player new to the game drives
    // the road as in a race and holds the fire key down: the bends sweep the
    // nose across the boards standing where the road points. A practised one
    // turns onto each board and slows down for it.
    enum class RangeShooting
    {
        TurnOntoBoards,
        HoldFireAlongTheRoad
    };
    void ShootOnRange(RangeShooting way) { m_RangeShooting = way; }

    // What it did in the race so far.
    int RespawnsAsked() const { return m_Recovery.respawnsAsked; }
    int WrongCheckpoints() const { return m_Recovery.wrongCheckpoints; }
    int BackUps() const { return m_Recovery.backUps; }
    int FramesFiring() const { return m_Gunner.framesFiring + m_BoardFrames; }

  private:
    struct Pedals
    {
        bool accelerate = false;
        bool brake = false;
        bool turbo = false;
    };
    StandInSituation Look(const QV7_MapSystem& race, const QV7_Buggy& buggy, const QV7_PlayerController& driver);
    float WantedSteer(const QV7_Buggy& buggy, const QV7_PlayerController& driver, float speed, float lane) const;
    // limit: the speed not to pass, besides the bends'.
    Pedals WantedPedals(const QV7_PlayerController& driver, float forwardSpeed, float limit);
    float SafeSpeed() const;
    void SteerKeys(float wanted, float current, float frameMs, std::vector<int>& keys) const;
    std::vector<D3DXVECTOR3> Targets(const QV7_MapSystem& race, const QV7_Buggy& buggy) const;
    static bool OnRange(const QV7_MapSystem& race);
    // The target lesson's next board to turn onto (null: none, or another race).
    const StaticObjectInstance* Board(const QV7_MapSystem& race, const QV7_PlayerController& driver) const;
    static float SteerOnto(const QV7_PlayerController& driver, const D3DXVECTOR3& to);
    static bool OnBoard(const QV7_Buggy& buggy, const QV7_PlayerController& driver, const StaticObjectInstance& board);
    std::vector<const QV7_Buggy*> Rivals(const QV7_MapSystem& race, const QV7_Buggy& buggy) const;

    StandInCourse m_Course;
    StandInGunner m_Gunner;
    StandInLane m_Lane;
    StandInRecovery m_Recovery;
    D3DXVECTOR3 m_LastPosition{0.0f, 0.0f, 0.0f};
    bool m_Placed = false;
    int m_LastRespawnLock = 0;
    int m_BoardFrames = 0;
    RangeShooting m_RangeShooting = RangeShooting::TurnOntoBoards;
};
