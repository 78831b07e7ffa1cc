// The menus' progress page while a texture container loads: page 0 current
// with the cursor off, the progress bar moved an equal step for each record
// across span, and "IDLOADINGTEXT" showing the text, a frame drawn per record.
#pragma once

#include "engine/LoadProgress.h"

class QV7_Menu_Caption;
class QV7_Menu_Progress;

class MenuProgressPage : public LoadProgress
{
  public:
    MenuProgressPage(float span, const char* text) : m_Span(span), m_Text(text) {}
    void Start(int records) override;
    void Advance(int loaded, int records) override;

  private:
    float m_Span;
    const char* m_Text;
    float m_Step = 0.0f;
    float m_Value = 0.0f;
    QV7_Menu_Caption* m_Caption = nullptr;
    QV7_Menu_Progress* m_Bar = nullptr;
};
