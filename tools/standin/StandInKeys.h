// The actions the stand-in holds down for a frame, and the key codes that
// hold them: the first binding of each, as the player's settings have them.
#pragma once

#include "shell/GameSettings.h"

#include <bitset>
#include <vector>

class StandInKeys
{
  public:
    void Press(KeyAction action) { m_Held.set(size_t(action)); }
    bool Held(KeyAction action) const { return m_Held.test(size_t(action)); }
    bool operator==(const StandInKeys& other) const { return m_Held == other.m_Held; }
    // Appends the key codes (scan codes 0-255) of the held actions.
    void AppendCodes(std::vector<int>& keys) const;

  private:
    std::bitset<KEY_ACTION_COUNT> m_Held;
};
