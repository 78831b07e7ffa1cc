// The player's controls and the race around the driver, faked for the
// driving tests: a set of keys held, axis magnitudes, a session and the
// last checkpoint, and the race's effects list where the driver's effects
// show (a racer handed to Join shows them there).
#pragma once

#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "tests/race/physics/LiveEffectsTestSupport.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace drivetest
{
struct Fakes
{
    std::set<InputCode> keys;
    std::map<InputCode, int> axes;
    DriveSession session;
    bool hasCheckpoint = true;
    RespawnPoint point;
    float sincePassed = 0.0f;
};

inline Fakes*& Current()
{
    static Fakes* fakes = nullptr;
    return fakes;
}

// The first default binding of an action.
inline InputCode KeyFor(KeyAction action)
{
    return GameSettings().Keys[action][0];
}

// The fakes: the race's effects list, and (Bind) one driver's controls and
// the race it reads.
class FakeRace
{
  public:
    FakeRace()
    {
        Current() = &fakes;
        fakes.point.poseCount = 1;
        live.HandTo(group);
    }
    ~FakeRace() { Current() = nullptr; }
    // The driver reads the fake keys and axes and the fake session, and
    // respawns at the fake checkpoint.
    void Bind(QV7_PlayerController& driver)
    {
        driver.keyDown = [](InputCode code) { return int(Current()->keys.count(code)); };
        driver.codeState = [](InputCode code)
        {
            auto it = Current()->axes.find(code);
            return it == Current()->axes.end() ? 0 : it->second;
        };
        driver.readSession = [this] { return fakes.session; };
        driver.findRespawnPoint = [this](const QV7_Buggy&, RespawnPoint* point)
        {
            if (!fakes.hasCheckpoint)
                return false;
            *point = fakes.point;
            point->sincePassed = &fakes.sincePassed;
            return true;
        };
    }
    // The racer's effects show in this race's list (it takes no grid row).
    void Join(QV7_Buggy& racer) { racer.ownerGroup = &group; }
    // The effects the driver made, oldest first.
    std::vector<std::string> Effects() const { return live.Names(); }
    void Hold(KeyAction action) { fakes.keys.insert(KeyFor(action)); }
    void Release(KeyAction action) { fakes.keys.erase(KeyFor(action)); }

    Fakes fakes;
    effectstest::LiveEffects live;
    QV7_PhysicsGroup group;
};
} // namespace drivetest
