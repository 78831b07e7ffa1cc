// What a tutorial's script reads of input and texts, and how it shows its
// instruction panel. The session keeps one for the tutorial it makes; every
// member starts as the game's own, named here, and a test stands in for the
// player's keys or the panel on its own session or tutorial.
#pragma once

#include "shell/GameSettings.h"

#include <cstdint>
#include <functional>

class QV7_Tutorial;

// The game's own: whether a code is down this frame (a key, or a button or
// hat of the selected controller), the selected controller's moved axis
// and straight hat codes (-1: none), the keyboard's
// 256 states, an instruction text entry (language group 1; "" when absent),
// an action's binding, and the modal instruction panel.
bool InputKeyDown(InputCode code);
InputCode InputMovedAxisCode();
InputCode InputPovCode();
const uint8_t* InputKeyboard();
const char* InstructionText(int entry);
InputCode SettingsBinding(KeyAction action, int which);
void RunTutorialPanel(QV7_Tutorial& tutorial);

struct TutorialHooks
{
    std::function<bool(InputCode code)> keyDown = &InputKeyDown;
    std::function<InputCode()> movedAxisCode = &InputMovedAxisCode;
    std::function<InputCode()> povCode = &InputPovCode;
    std::function<const uint8_t*()> keyboard = &InputKeyboard;
    std::function<const char*(int entry)> text = &InstructionText;
    std::function<InputCode(KeyAction action, int which)> binding = &SettingsBinding;
    std::function<void(QV7_Tutorial& tutorial)> runPanel = &RunTutorialPanel;
};
