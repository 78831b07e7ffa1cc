// What a tutorial's script asks of input, texts and the instruction panel.
// The session keeps one for the tutorial it makes, so a test can stand in
// for the player's keys before the race starts.
#pragma once

#include "shell/GameSettings.h"

#include <cstdint>

class QV7_Buggy;
class QV7_Tutorial;

// What the script asks of input, texts and the screen; an empty one is the
// game's own objects, and tests fill them in on their tutorial or session.
struct TutorialHooks
{
    // This frame's pressed code (-1: none), and the controller's moved axis
    // and straight hat codes (-1: none).
    InputCode (*pressedCode)() = nullptr;
    InputCode (*movedAxisCode)() = nullptr;
    InputCode (*povCode)() = nullptr;
    // The keyboard's 256 states the panel watches.
    const uint8_t* (*keyboard)() = nullptr;
    // Instruction text entry (language group 1); "" when absent.
    const char* (*text)(int entry) = nullptr;
    // The first binding of an action.
    InputCode (*binding)(KeyAction action, int which) = nullptr;
    // The modal instruction panel; unset: RunInstructionPanel.
    void (*runPanel)(QV7_Tutorial& tutorial) = nullptr;
    // The player's racer for an added opponent: its driver and build.
    void (*attachComputerDriver)(QV7_Buggy& racer, int racerIndex) = nullptr;
};
