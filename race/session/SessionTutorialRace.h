// The race session as its tutorial lesson sees it: the computer driver the
// session gives its racers, and the frozen picture, frame time, music and
// menu frame of the in-race pages for the lesson's panel. The session keeps
// one and hands it to the lesson it makes.
#pragma once

#include "race/tutorial/TutorialRace.h"

class QV7_MapSystem;

class SessionTutorialRace : public TutorialRace
{
  public:
    explicit SessionTutorialRace(QV7_MapSystem& session) : session(session) {}

    void AttachComputerDriver(QV7_Buggy& racer, int row) override;
    void FreezePicture() override;
    Screen ScreenSize() const override;
    float FrameMs() const override;
    void UpdateMusic() override;
    FrameResult RunPanelFrame(void (*drawOver)(void*), void* context) override;

  private:
    QV7_MapSystem& session;
};
