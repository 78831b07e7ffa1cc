// The menus' progress page over a texture load.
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
    m_Caption = dynamic_cast<QV7_Menu_Caption*>(g_menuManager->FindControl("IDLOADINGTEXT", kMenuAnyType));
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
    if (m_Caption && m_Caption->m_Font && m_Caption->m_Font->m_Font)
        DrawFontText(m_Caption->m_Font->m_Font, 200.0f, float(m_Caption->m_Top + 2), m_Caption->m_Colour,
                     m_Text, 1);
    g_frameManager->EndFrame();
}
