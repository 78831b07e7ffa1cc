#include "tools/standin/StandInHands.h"

bool StandInHands::Due(float frameMs)
{
    m_SinceDecisionMs += frameMs;
    return !m_Decided || m_SinceDecisionMs >= m_IntervalMs;
}

void StandInHands::Hold(const StandInKeys& keys)
{
    m_Held = keys;
    m_Decided = true;
    m_SinceDecisionMs = 0.0f;
}

void StandInHands::Release()
{
    m_Held = StandInKeys();
    m_Decided = false;
    m_SinceDecisionMs = 0.0f;
}
