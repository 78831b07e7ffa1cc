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
//
// Given a person's limits (StandInLimits) it plays as a person can: it
// decides from what it saw a reaction time ago, driving ahead of that
// picture from how the buggy was moving and what its own hands did since,
// and its keys change at most once a decision interval. It aims at
// nothing then: on the target range it keeps to the road holding fire, and
// elsewhere it fires when a racer stood in a narrow cone ahead of its nose.
#pragma once

#include "tools/standin/StandInCourse.h"
#include "tools/standin/StandInGunner.h"
#include "tools/standin/StandInHands.h"
#include "tools/standin/StandInLane.h"
#include "tools/standin/StandInLimits.h"
#include "tools/standin/StandInMemory.h"
#include "tools/standin/StandInRecovery.h"
#include "tools/standin/StandInView.h"

#include <vector>

class QV7_MapSystem;
class QV7_WaypointList;

class StandInDriver
{
  public:
    // This frame's keys for the race (scan codes), from the race as it
    // stands, or as it stood a reaction time ago.
    void Drive(const QV7_MapSystem& race, float frameMs, std::vector<int>& keys);
    // A new race: the place on the road, the memory and the counters start again.
    void StartRace();
    void SetLimits(const StandInLimits& limits);
    const StandInLimits& Limits() const { return m_Limits; }

    // How it shoots in the target lesson. A player new to the game drives
    // the road as in a race and holds the fire key down: the bends sweep the
    // nose across the boards standing where the road points. A practised one
    // turns onto each board and slows down for it. With a person's limits
    // it always keeps to the road.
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
    int FramesFiring() const { return m_FramesFiring; }

  private:
    struct Pedals
    {
        bool accelerate = false;
        bool brake = false;
        bool turbo = false;
    };
    // The keys for the next stretch of time (elapsedMs since the last
    // decision), from what it saw and where it believes the buggy is now;
    // false without a place on the road.
    bool Decide(const QV7_WaypointList& path, const StandInView& seen, const StandInView& now, bool placed,
                float elapsedMs, StandInKeys& keys);
    // Where the buggy is now, driven on from the seen view by how it moved
    // then and the hands' steering since.
    StandInView Anticipate(const StandInView& seen) const;
    StandInSituation Situation(const StandInView& now) const;
    void DriveOn(const StandInView& now, const StandInSituation& situation, const StandInBoard* board,
                 float elapsedMs, StandInKeys& keys);
    float WantedSteer(const StandInView& now, float lane) const;
    // limit: the speed not to pass, besides the bends'.
    Pedals WantedPedals(const StandInView& now, float forwardSpeed, float limit) const;
    float SafeSpeed() const;
    void SteerKeys(float wanted, float current, float elapsedMs, StandInKeys& keys) const;
    void Shoot(const StandInView& seen, const StandInView& now, const StandInBoard* board, float elapsedMs,
               StandInKeys& keys);
    bool OnRange(const StandInView& view) const { return view.lesson == kTargetLesson; }
    bool HoldFireOnRange(const StandInView& view) const;
    // A person near the next checkpoint's gate keeps to the road's middle.
    bool LiningUp(const StandInView& view) const;
    // The target lesson's next board to turn onto (null: none, or another race).
    const StandInBoard* Board(const StandInView& view) const;

    static constexpr int kTargetLesson = 1;

    StandInLimits m_Limits;
    StandInMemory m_Memory;
    StandInHands m_Hands;
    StandInCourse m_Course;
    StandInGunner m_Gunner;
    StandInLane m_Lane;
    StandInRecovery m_Recovery;
    float m_ClockMs = 0.0f;
    float m_FrameMs = 0.0f;
    float m_LastSeenMs = -1.0f;
    int m_FramesFiring = 0;
    RangeShooting m_RangeShooting = RangeShooting::TurnOntoBoards;
};
