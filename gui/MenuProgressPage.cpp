// The menus' progress page over a texture load, and the loading page's
// caption line that every loading frame draws.
#include "gui/MenuProgressPage.h"

#include "engine/QV7_FrameManager.h"
#include "gui/QV7_FontsHandler.h"
#include "gui/QV7_MenuManager.h"
#include "gui/QV7_Menu_Caption.h"
#include "gui/QV7_Menu_ProgressBar.h"
#include "media/QV7_Input.h"
#include "shell/QV7_Windows.h"

void MenuProgressPage::Start(int records)
{
    m_Step = records > 0 ? m_Span / float(records) : 0.0f;
    if (!g_menuManager)
        return;
    g_menuManager->m_CurrentPage = 0;
    g_menuManager->m_CursorFlag = 0;
    m_Bar = dynamic_cast<QV7_Menu_Progress*>(g_menuManager->FindControl("IDPROGRESSBAR", kMenuAnyType));
    if (m_Bar)
        m_Value = m_Bar->m_Value;
}

void MenuProgressPage::Advance(int /*loaded*/, int /*records*/)
{
    if (g_windowsData && g_windowsData->m_Quit)
        return;
    m_Value += m_Step;
    if (g_input)
        g_input->Poll();
    if (!g_menuManager || !g_frameManager)
        return;
    if (m_Bar)
        m_Bar->m_Value = m_Value;
    g_menuManager->UpdateCurrentPage();
    g_frameManager->BeginFrame();
    g_menuManager->RenderCurrentPage(0);
    DrawLoadingCaption(m_Text);
    g_frameManager->EndFrame();
}

void DrawLoadingCaption(const char* text)
{
    const auto* caption =
        g_menuManager
            ? dynamic_cast<QV7_Menu_Caption*>(g_menuManager->FindControl("IDLOADINGTEXT", kMenuAnyType))
            : nullptr;
    MenuFont* font = caption && caption->m_Font ? caption->m_Font->m_Font : nullptr;
    if (!font)
        return;
    // Centred in the control's own width, as a centred caption is: the page
    // lays the line out over its bar, whatever the screen's size.
    font->m_BoxLeft = float(caption->m_Left);
    font->m_BoxWidth = float(caption->m_Right - caption->m_Left);
    DrawFontText(font, 0.0f, float(caption->m_Top + 2), caption->m_Colour, text, kFontCentreInBox);
}
