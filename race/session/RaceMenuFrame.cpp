// The in-race pages' shared frame and set-up helpers.
#include "race/session/RaceMenuFrame.h"

#include "race/session/QV7_MapSystem.h"

#include "engine/QV7_Engine.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_RenderSurface.h"
#include "engine/QV7_Screen2D.h"
#include "gui/QV7_MenuManager.h"
#include "media/QV7_Input.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"

#include <cstring>
#include <set>
#include <string>

namespace racemenu
{
namespace
{
// A line for a missing page or control, once per run.
void ReportOnce(const std::string& key, const char* page, const char* id)
{
    // Lives for the whole run; insert fails for a key already logged, so each key gives one line
    // at most.
    static std::set<std::string> reported;
    if (!reported.insert(key).second)
        return;
    // A null id means that the page itself is missing.
    if (id)
        QV7_Logger::Log(g_logger, "ERROR: In-race menu: control %s missing on page %s", id, page);
    else
        QV7_Logger::Log(g_logger, "ERROR: In-race menu: page %s missing", page);
}

void DrawFrozenPicture(const QV7_MapSystem& session)
{
    // Without a 2D screen or a pause texture the page is drawn with no picture under it.
    if (!g_screen2D || !session.pauseSurface || !session.pauseSurface->m_Texture)
        return;
    const ScreenSize screen = Screen();
    g_screen2D->Begin2D();
    // The texture is stretched over the whole back buffer with an opaque white colour.
    g_screen2D->DrawTexturedRect(0xFFFFFFFF, session.pauseSurface->m_Texture, 0.0f, 0.0f, float(screen.width),
                                 float(screen.height));
    g_screen2D->End2D();
}
} // namespace

ScreenSize Screen()
{
    ScreenSize size;
    // A zero width or no engine keeps the 800 x 600 defaults.
    if (g_engine && g_engine->m_PresentParameters.BackBufferWidth > 0)
    {
        size.width = int(g_engine->m_PresentParameters.BackBufferWidth);
        size.height = int(g_engine->m_PresentParameters.BackBufferHeight);
    }
    return size;
}

bool KeyDown(int code)
{
    // IsKeyDown returns a number; only a positive one counts as down.
    return g_input && g_input->IsKeyDown(code) > 0;
}

bool AnyMouseButtonDown()
{
    return g_input && g_input->AnyMouseButtonDown();
}

float FrameMs(const QV7_MapSystem& session)
{
    return session.FrameMs();
}

void FreezePicture(QV7_MapSystem& session)
{
    QV7_MapSystem::RenderFrameNoHud(session);
}

MenuFrame RunMenuFrame(QV7_MapSystem& session, const char* page, void (*drawOver)(void*), void* context)
{
    MenuFrame frame;
    // The page is made current before the gate, so it is current even on a skipped frame.
    if (g_menuManager && page)
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(page);
    frame.gate = PumpFrame();
    // A skipped or quit frame returns with clicked still null, and it neither polls input nor
    // draws.
    if (!frame.Drawn())
        return frame;
    if (g_input)
        g_input->Poll();
    // The flag is cleared first, then the camera is reapplied and the frozen picture is rendered
    // again into the pause surface.
    if (session.deviceReset)
    {
        session.deviceReset = 0;
        session.ApplyViewedCamera();
        FreezePicture(session);
    }
    if (g_menuManager && page)
        g_menuManager->UpdateCurrentPage();
    g_frameManager->BeginFrame();
    // The order of steps puts the frozen picture at the bottom, the page over it and drawOver on
    // top.
    DrawFrozenPicture(session);
    if (g_menuManager && page)
        frame.clicked = g_menuManager->RenderCurrentPage(0);
    if (drawOver)
        drawOver(context);
    g_frameManager->EndFrame();
    return frame;
}

MenuPage* OpenPage(const char* id, int dx, int dy)
{
    if (!g_menuManager)
        return nullptr;
    g_menuManager->m_CursorFlag = 1;
    g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(id);
    MenuPage* page = g_menuManager->FindPage(id);
    if (!page)
    {
        ReportOnce(id, id, nullptr);
        return nullptr;
    }
    // Each rectangle is rebuilt from its design rectangle, so offsets never add up. With a design
    // left of 100 and dx of 50, the left is 150 on every opening.
    for (int i = 0; i < page->m_Controls.count; ++i)
    {
        QV7_Menu_hWnd& control = *page->m_Controls.items[i];
        control.m_Left = control.m_DesignLeft + dx;
        control.m_Top = control.m_DesignTop + dy;
        control.m_Right = control.m_DesignRight + dx;
        control.m_Bottom = control.m_DesignBottom + dy;
    }
    return page;
}

QV7_Menu_hWnd* FindControl(const char* page, const char* id, int type)
{
    QV7_Menu_hWnd* control = nullptr;
    // The control is searched for only when the named page exists.
    if (g_menuManager && g_menuManager->FindPage(page))
        control = g_menuManager->FindControl(id, type);
    if (control)
        return control;
    // The key joins page and id, so the same missing id on two pages is logged once for each page.
    ReportOnce(std::string(page) + "/" + id, page, id);
    return nullptr;
}

bool Is(const char* clicked, const char* id)
{
    // A frame with no click (null) matches no id.
    return clicked && std::strcmp(clicked, id) == 0;
}
} // namespace racemenu
