// The race itself, one frame at a time. QV7_MapSystem::RunRace makes one
// and runs its frames until the race is over; a test or tool that watches a
// race runs the same frames itself and looks at the session between them.
// The frames are the race frame's (QV7_MapSystemRace.cpp).
#pragma once

#include <memory>

class QV7_MapSystem;
struct RaceLoopState;

class RaceLoop
{
  public:
    enum Outcome
    {
        CONTINUE, // the race goes on
        LEFT,     // the race is over or the player left it; the screen is black, the sound paused
        QUIT,     // the game is to end, or there was no race to run
        FAILED,   // a data error inside the frame, logged with the frame's step
    };

    // The race's start: the HUD laid out, a tutorial's lesson made, a
    // warm-up frame behind the loading page, the race's resolution, the music.
    explicit RaceLoop(QV7_MapSystem& session);
    ~RaceLoop();
    RaceLoop(const RaceLoop&) = delete;
    RaceLoop& operator=(const RaceLoop&) = delete;

    // One race frame; once a frame has ended the race, the same outcome
    // again without a frame.
    Outcome Frame();

  private:
    QV7_MapSystem& m_Session;
    std::unique_ptr<RaceLoopState> m_State; // null: no race to run
    Outcome m_Outcome = CONTINUE;
};
