// The page loop shared by every menu screen.
#include "menus/QV7_PageLoop.h"

#include "engine/QV7_FrameManager.h"
#include "engine/QV7_Screen2D.h"
#include "gui/QV7_MenuManager.h"
#include "media/QV7_Input.h"

#include <algorithm>

namespace
{
// Nothing is drawn for None, for a fade of 255 or more, or without a 2D screen. The fade is
// truncated to an int, and a backdrop cover is drawn only when a menu manager exists.
void DrawCover(const MenuCover& cover)
{
    if (cover.kind == MenuCover::None || cover.fade >= 255.0f || !g_screen2D)
        return;
    g_screen2D->Begin2D();
    if (cover.kind == MenuCover::Black)
        g_screen2D->DrawFade(int(cover.fade));
    else if (g_menuManager)
        g_menuManager->DrawPageBackdrop(cover.backdropPage, int(cover.fade));
    g_screen2D->End2D();
}
} // namespace

float MenuFrameMs()
{
    // Without a frame manager the time base is also 1 ms.
    const float ms = g_frameManager ? g_frameManager->m_LastFrameMs : 1.0f;
    return ms == 0.0f ? 1.0f : ms;
}

bool MenuButtonDown()
{
    // The high bit of the button's state byte marks it as pressed.
    return g_input && (g_input->m_MouseState.rgbButtons[0] & 0x80) != 0;
}

bool AnyMenuButtonDown()
{
    return g_input && g_input->AnyMouseButtonDown();
}

bool MenuSkipKeyDown()
{
    return g_input && g_input->AnyKeyDown({1, 57, 28}); // Escape, Space, Enter
}

void ClickGuard::Note()
{
    m_Held = MenuButtonDown();
}

const char* ClickGuard::Filter(const char* clicked)
{
    // With no note the click passes through unchanged.
    if (!m_Held)
        return clicked;
    // The frame that sees the button up clears the note, but its click is still dropped; only the
    // next frame's click passes.
    if (!MenuButtonDown())
        m_Held = false;
    return nullptr;
}

bool ClickGuard::FreshPress()
{
    // A non-null placeholder stands for "down", so the result is non-null only when the button is
    // down and no note holds. Called with the button up, this also clears a pending note.
    return Filter(MenuButtonDown() ? "" : nullptr) != nullptr;
}

FrameResult StartPageFrame(const char* pageId, int menuInput)
{
    if (g_menuManager)
    {
        g_menuManager->m_CursorFlag = menuInput;
        // The page is made current before the gate, so this frame's update and draw act on it.
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(pageId);
    }
    const FrameResult gate = PumpFrame();
    // Skipped and quitting frames neither poll input nor update the page.
    if (gate == FRAME_SKIP || gate == FRAME_QUIT)
        return gate;
    if (g_input)
        g_input->Poll();
    if (g_menuManager)
        g_menuManager->UpdateCurrentPage();
    return gate;
}

const char* DrawPageFrame(const MenuCover& cover, const std::function<void()>& drawOver)
{
    g_frameManager->BeginFrame();
    const char* clicked = g_menuManager ? g_menuManager->RenderCurrentPage(0) : nullptr;
    if (drawOver)
        drawOver();
    // The cover is drawn last, so it fades drawOver's output together with the page.
    DrawCover(cover);
    g_frameManager->EndFrame();
    return clicked;
}

PageFrame RunPageFrame(const char* pageId, int menuInput, const MenuCover& cover)
{
    PageFrame frame;
    frame.gate = StartPageFrame(pageId, menuInput);
    if (frame.Drawn())
        frame.clicked = DrawPageFrame(cover);
    return frame;
}

bool RunPageFade(float& fade, const PageFade& fadePlan, const std::function<void(const char*)>& onFrame)
{
    // The direction is fixed at the start. Each step is clamped to the target, so the loop ends
    // exactly on it: at factor 0.8 and 16 ms a step is 12.8, and 0 reaches 255 in 20 frames.
    const bool rising = fadePlan.target >= fade;
    while (rising ? fade < fadePlan.target : fade > fadePlan.target)
    {
        const PageFrame frame =
            RunPageFrame(fadePlan.page, fadePlan.menuInput, {fadePlan.cover, fadePlan.backdropPage, fade});
        if (frame.gate == FRAME_QUIT)
            return false;
        // Skipped frames do not move the fade value.
        if (!frame.Drawn())
            continue;
        if (onFrame)
            onFrame(frame.clicked);
        const float step = fadePlan.factor * MenuFrameMs();
        fade = rising ? std::min(fadePlan.target, fade + step) : std::max(fadePlan.target, fade - step);
    }
    return true;
}

bool HoldAdvertPage(const char* page)
{
    float held = 0.0f;
    for (;;)
    {
        const PageFrame frame = RunPageFrame(page, 0);
        if (frame.gate == FRAME_QUIT)
            return false;
        if (!frame.Drawn())
            continue;
        // At 16 ms a frame adds 1.6, so the hold passes 100 after 63 frames.
        held += 0.1f * MenuFrameMs();
        if (held > 100.0f && (AnyMenuButtonDown() || MenuSkipKeyDown()))
            return true;
    }
}
