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
        if (m_PassOpen)
            m_Effect.EndPass();
        m_Effect.End();
    }
    EffectPassGuard(const EffectPassGuard&) = delete;
    EffectPassGuard& operator=(const EffectPassGuard&) = delete;

    // A renderer that draws several passes in turn begins and ends each
    // through the guard, so that only a pass still open is ended at the end.
    void BeginPass(UINT pass)
    {
        m_Effect.BeginPass(pass);
        m_PassOpen = true;
    }
    void EndPass()
    {
        m_Effect.EndPass();
        m_PassOpen = false;
    }

  private:
    ID3DXEffect& m_Effect;
    // Until told otherwise a pass is taken as open: most renderers begin
    // their one pass on the effect itself.
    bool m_PassOpen = true;
};
