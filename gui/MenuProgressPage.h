// The menus' progress page while a texture container loads: page 0 current
// with the cursor off, the progress bar moved an equal step for each record
// across span, and "IDLOADINGTEXT" showing the text, a frame drawn per record.
#pragma once

#include "engine/LoadProgress.h"

class QV7_Menu_Progress;

// The loading page's caption line, on the current page's "IDLOADINGTEXT" in
// its font and colour, centred in that control's width. Every loading frame
// draws its caption here, the race's steps and the texture loads' frames
// between them alike, so that one load's captions never jump sideways.
void DrawLoadingCaption(const char* text);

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
    QV7_Menu_Progress* m_Bar = nullptr;
};
