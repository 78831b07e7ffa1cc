// The start-up loading screen: its picture with the progress bar, drawn as a
// frame of its own between the records a load reads.
#pragma once

#include "engine/LoadProgress.h"

class QV7_TextureList;

// One frame of the start-up loading screen: the bar at percent, alpha 255 fully
// visible; mode 1 fades in the main menu's backdrop as alpha falls.
void DrawLoadingScreen(QV7_TextureList* list, int percent, float alpha, int mode);

// A load's progress on the loading screen while its list (g_textureList)
// exists: the bar moves from first percent across span percent as the
// records come in.
class LoadingScreenProgress : public LoadProgress
{
  public:
    LoadingScreenProgress(int first, int span) : m_First(first), m_Span(span) {}
    void Advance(int loaded, int records) override;

  private:
    int m_First;
    int m_Span;
};
