// What a race session is set up and paced with where a test or a tool
// stands in for part of the game: QV7_MapSystem::Load takes one as its last
// argument, the game passes none, and every member starts as the game's own
// behaviour, named here.
#pragma once

#include <functional>

class QV7_Buggy;
class QV7_MapSystem;

// The game's player driver on a session's racer 0 (the first two lessons
// teach driving before the turbo, so they get none).
void AttachGamePlayerDriver(QV7_MapSystem& session, QV7_Buggy& racer);
// The game's computer driver on a racer, with the budgets of its parts.
void AttachGameComputerDriver(QV7_Buggy& racer, int racerIndex);
// The frame manager's last frame time (0 without one).
float LastDrawnFrameMs();
// The finale's won screen and credits (RaceFinale.cpp).
void RunFinaleScreens(QV7_MapSystem& session);

struct RaceSessionOptions
{
    // The drivers put on the racers at the load, and on a racer the
    // tutorial adds in mid-race.
    std::function<void(QV7_MapSystem& session, QV7_Buggy& racer)> attachPlayerDriver =
        &AttachGamePlayerDriver;
    std::function<void(QV7_Buggy& racer, int racerIndex)> attachComputerDriver = &AttachGameComputerDriver;
    // The frame time the session's fades, pages and finale advance by.
    std::function<float()> frameMs = &LastDrawnFrameMs;
    // The pages played when the last championship race is first won.
    std::function<void(QV7_MapSystem& session)> runFinaleScreens = &RunFinaleScreens;
};
