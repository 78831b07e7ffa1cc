// What a lesson asks of the race it runs in, beyond the parts it reads and
// writes: a computer driver for the opponent it adds, and the frames of its
// modal instruction panel over the frozen race picture. The race session
// implements it and hands it to the lesson it makes, so that the lesson never
// reaches up for the session itself. A lesson without one (a test's) attaches
// the plain computer driver and opens no panel.
#pragma once

#include "framegate/QV7_FrameGate.h"

class QV7_Buggy;

class TutorialRace
{
  public:
    struct Screen
    {
        int width = 800;
        int height = 600;
    };

    virtual ~TutorialRace() = default;

    // The race's own computer driver on an added racer at row, as its
    // other racers got theirs.
    virtual void AttachComputerDriver(QV7_Buggy& racer, int row) = 0;

    // The picture the panel is drawn over: the viewed racer's camera, one
    // update and render of the race without its HUD.
    virtual void FreezePicture() = 0;
    // The back buffer's size the panel centres on.
    virtual Screen ScreenSize() const = 0;
    // The time one panel frame advances the panel's wait by.
    virtual float FrameMs() const = 0;
    // The race's music goes on while the panel is open.
    virtual void UpdateMusic() = 0;
    // One frame of the panel: the frozen picture, then what drawOver adds.
    // FRAME_QUIT ends the panel, FRAME_SKIP drew nothing.
    virtual FrameResult RunPanelFrame(void (*drawOver)(void*), void* context) = 0;
};
