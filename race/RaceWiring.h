// Where the race's parts that still meet through hooks are joined up: the
// physics step's weapons and crashes, the racers' drawing, the drivers' and
// weapons' effects, teleporters, moving scenery, track items and the debug
// console. The race frame, the in-race pages and the tutorial call their
// parts directly.
#pragma once

class QV7_MapSystem;

class RaceWiring
{
  public:
    // Once at start-up: every hook that lives for the whole program.
    static void Install();
    // After the island is loaded: the racers' effect slots, driver figures,
    // the checkpoint marker effect and the moving scenery's carry.
    static void SessionStart(QV7_MapSystem& session);
    // First thing at the session end: nothing keeps pointing into it.
    static void SessionEnd(QV7_MapSystem& session);
    static bool Installed();
};
