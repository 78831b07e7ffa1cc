// Ends an effect's pass and the effect when a renderer leaves the code that
// began them, also by an exception. An effect left begun refuses every later
// Begin, and the states its pass wrote behind the render-state cache would
// stay on the device; End puts them back, so the cache is true again and
// the next frame draws.
#pragma once

#include "platform/d3dx/Effect.h"

class EffectPassGuard
{
  public:
    explicit EffectPassGuard(ID3DXEffect& effect) : m_Effect(effect) {}
    ~EffectPassGuard()
    {
        // Either call only refuses when nothing was begun.
        m_Effect.EndPass();
        m_Effect.End();
    }
    EffectPassGuard(const EffectPassGuard&) = delete;
    EffectPassGuard& operator=(const EffectPassGuard&) = delete;

  private:
    ID3DXEffect& m_Effect;
};
