// What the session's start and end join up: the racers' effect rows, the
// checkpoint marker effect, the respawn log and the chase cameras at rest.
// During the race every part calls its collaborators directly or through
// seams their owners hold.
#pragma once

class QV7_MapSystem;

class RaceWiring
{
  public:
    // After the island is loaded: the racers' effect slots, driver figures,
    // the checkpoint marker effect, the respawn log and the chase cameras.
    static void SessionStart(QV7_MapSystem& session);
    // First thing at the session end: nothing keeps pointing into it.
    static void SessionEnd(QV7_MapSystem& session);
};
