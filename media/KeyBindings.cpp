// Resetting and saving the key bindings.
#include "media/KeyBindings.h"

#include "platform/win/Ini.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"

#include <string>

void ResetKeyBindings()
{
    if (g_windowsData)
        g_windowsData->m_Settings.ResetKeysToDefaults();
}

std::vector<win::IniEntry> KeyBindingEntries()
{
    std::vector<win::IniEntry> entries;
    if (!g_windowsData)
        return entries;
    const GameSettings& settings = g_windowsData->m_Settings;
    for (int action = 0; action < KEY_ACTION_COUNT; ++action)
        for (int which = 0; which < 2; ++which)
            entries.push_back({"Keys", std::string(which == 0 ? "Key1_" : "Key2_") + kKeyActions[action].name,
                               std::to_string(settings.Keys[action][which])});
    return entries;
}

bool SaveSettingsEntries(const std::vector<win::IniEntry>& entries)
{
    const std::string path = g_programDir + "Settings.ini";
    if (win::WritePrivateProfileEntries(entries, path))
        return true;
    QV7_Logger::Log(g_logger, "ERROR: Settings could not be written to %s", path.c_str());
    return false;
}

void SaveKeyBindings()
{
    // All 52 keys in one safe save: a rebinding must not cost a whole-file
    // replacement (and its flushes) per key.
    if (g_windowsData)
        SaveSettingsEntries(KeyBindingEntries());
}
