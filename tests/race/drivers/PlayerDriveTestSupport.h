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

// Installs the fakes as the drivers' controls and effects, and (Bind) as the
// race one driver reads; the destructor puts the devices back.
class FakeRace
{
  public:
    FakeRace()
    {
        Current() = &fakes;
        QV7_PlayerController::s_KeyDown = [](InputCode code) { return int(Current()->keys.count(code)); };
        QV7_PlayerController::s_CodeState = [](InputCode code)
        {
            auto it = Current()->axes.find(code);
            return it == Current()->axes.end() ? 0 : it->second;
        };
        fakes.point.poseCount = 1;
        live.HandTo(group);
    }
    ~FakeRace()
    {
        QV7_PlayerController::s_KeyDown = saved.keyDown;
        QV7_PlayerController::s_CodeState = saved.codeState;
        Current() = nullptr;
    }
    // The driver reads the fake session and respawns at the fake checkpoint.
    void Bind(QV7_PlayerController& driver)
    {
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

  private:
    struct Saved
    {
        int (*keyDown)(InputCode) = QV7_PlayerController::s_KeyDown;
        int (*codeState)(InputCode) = QV7_PlayerController::s_CodeState;
    } saved;
};
} // namespace drivetest
