// The start-up loading screen's frames.
#include "gui/LoadingScreen.h"

#include "engine/QV7_FrameManager.h"
#include "engine/QV7_Screen2D.h"
#include "engine/QV7_TextureList.h"
#include "gui/MenuPage.h"
#include "gui/QV7_MenuManager.h"
#include "framegate/QV7_FrameGate.h"

void DrawLoadingScreen(QV7_TextureList* list, int percent, float alpha, int mode)
{
    if (!list || !g_frameManager || !g_screen2D)
        return;
    // The frame result is ignored, so a quit or skip still lets this frame be drawn.
    PumpFrame();
    g_frameManager->BeginFrame();
    QV7_Screen2D& screen = *g_screen2D;
    screen.Begin2D();
    screen.DrawTexturedRect(0xFFFFFFFF, TextureOf(list->m_LoadingPicture), 0.0f, 0.0f, 1023.0f, 1023.0f);
    // At percent 50, fill is 0.5: the bar's right edge is 204 + 192.4992 + 1 = 397.4992 and its U
    // runs to 0.375975; at 100 it reaches U 0.75195.
    const float fill = float(percent) * 0.01f;
    screen.DrawTexturedRectUV(0xFFFFFFFF, TextureOf(list->m_ProgressBar), 204.0f, 327.0f,
                              204.0f + fill * 384.9984f + 1.0f, 344.0f, 0.0f, 0.0f, fill * 0.75195f, 0.52f);
    if (mode == 1)
    {
        IDirect3DTexture9* backdrop = nullptr;
        if (g_menuManager)
        {
            // The backdrop stays null when there is no menu manager or no ID_MM_BACKGROUND page,
            // and it is passed to the fade that way.
            if (const MenuPage* page = g_menuManager->FindPage("ID_MM_BACKGROUND"))
                backdrop = TextureOf(page->m_Background);
        }
        screen.DrawTexturedFade(int(alpha), backdrop);
    }
    else
        screen.DrawFade(int(alpha));
    screen.End2D();
    g_frameManager->EndFrame();
}

void LoadingScreenProgress::Advance(int loaded, int records)
{
    // With first 50 and span 50, 10 of 40 records gives int(50.0 / 40 * 10) = int(12.5) = 12,
    // drawn at 62 percent; the cast truncates.
    if (g_textureList)
        DrawLoadingScreen(g_textureList, int(double(m_Span) / double(records) * loaded) + m_First, 255.0f, 0);
}
