// The key bindings held in the settings object: back to the keyboard
// defaults, and written to the [Keys] section of Settings.ini.
#pragma once

#include "platform/win/Ini.h"

#include <vector>

// Sets all 26 binding pairs of g_windowsData's settings to their keyboard
// defaults; writes nothing to disk.
void ResetKeyBindings();

// Writes every binding pair to Settings.ini in the program folder, section
// Keys, as Key1_<action> and Key2_<action> in action order, each a decimal
// integer.
void SaveKeyBindings();

// The 52 [Keys] entries SaveKeyBindings writes, in its order, for a caller
// that saves them together with other settings.
std::vector<win::IniEntry> KeyBindingEntries();
// Writes the entries to Settings.ini in the program folder in one safe save;
// logs and returns false when the file cannot be written.
bool SaveSettingsEntries(const std::vector<win::IniEntry>& entries);
