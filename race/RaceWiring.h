// Where the race's parts that still meet the effects through hooks are
// joined up, and what the session's start and end need beside that. The
// race frame, the drivers, the weapons, the console, the teleporters, the
// moving scenery and the tutorial call their parts directly or through
// seams their owners hold.
#pragma once

class QV7_MapSystem;

class RaceWiring
{
  public:
    // Once at start-up: every hook that lives for the whole program.
    static void Install();
    // After the island is loaded: the racers' effect slots, driver figures,
    // the checkpoint marker effect, the respawn log and the chase cameras.
    static void SessionStart(QV7_MapSystem& session);
    // First thing at the session end: nothing keeps pointing into it.
    static void SessionEnd(QV7_MapSystem& session);
    static bool Installed();
};
