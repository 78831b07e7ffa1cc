// The debug console's commands that reach into the race session, its racers
// and the current profile. Install hands them to the console; a command
// whose target does not exist (no race, no profile, a part of the race not
// loaded) changes nothing and says so.
#pragma once

#include <string>

class QV7_DebugConsole;

class QV7_DebugCommands
{
  public:
    // Makes the console run these commands.
    static void Install(QV7_DebugConsole& console);
    // One console command (QV7_DebugConsole::Command) with its lower-case
    // text; returns the reply line.
    static std::string Run(int command, const std::string& text);
};
