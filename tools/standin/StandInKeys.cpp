/*
 * For each held action, appends the code of its first binding from the window's settings, or from
 * defaults when none exist, if 0-255.
 */
#include "tools/standin/StandInKeys.h"

#include "shell/QV7_Windows.h"

void StandInKeys::AppendCodes(std::vector<int>& keys) const
{
    static const GameSettings defaults;
    const GameSettings& settings = g_windowsData ? g_windowsData->m_Settings : defaults;
    for (int action = 0; action < KEY_ACTION_COUNT; ++action)
    {
        const InputCode code = settings.Keys[action][0];
        if (m_Held.test(size_t(action)) && code >= 0 && code <= 255)
            keys.push_back(code);
    }
}
