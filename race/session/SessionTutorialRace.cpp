// The session's answers to its lesson: its drivers and its in-race page frame.
#include "race/session/SessionTutorialRace.h"

#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceMenuFrame.h"
#include "race/tutorial/QV7_Tutorial.h"

// Passes its lesson's requests to the session and the in-race page helpers. Lessons restart the
// session's own countdown, so the two countdown lengths must match.
static_assert(QV7_Tutorial::kCountdownMs == QV7_MapSystem::kCountdownMs,
              "a lesson restarts the session's own start countdown");

void SessionTutorialRace::AttachComputerDriver(QV7_Buggy& racer, int row)
{
    session.options.attachComputerDriver(racer, row);
}

void SessionTutorialRace::FreezePicture()
{
    // The viewed racer's camera is applied first, so the frozen picture is taken through it.
    session.ApplyViewedCamera();
    racemenu::FreezePicture(session);
}

TutorialRace::Screen SessionTutorialRace::ScreenSize() const
{
    const racemenu::ScreenSize size = racemenu::Screen();
    return Screen{size.width, size.height};
}

float SessionTutorialRace::FrameMs() const
{
    return racemenu::FrameMs(session);
}

void SessionTutorialRace::UpdateMusic()
{
    session.UpdateMusic();
}

FrameResult SessionTutorialRace::RunPanelFrame(void (*drawOver)(void*), void* context)
{
    // Only the gate of the menu frame's result reaches the lesson.
    return racemenu::RunMenuFrame(session, nullptr, drawOver, context).gate;
}
