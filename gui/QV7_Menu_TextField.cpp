// The text field: the typed characters, Backspace with its repeat, the caret
// and drawing. Characters come as the keyboard's layout types them (the
// input's typed text); Backspace is a key, read by its keyboard code.
#include "gui/QV7_Menu_TextField.h"

#include "engine/QV7_Screen2D.h"
#include "gui/MenuFileLayout.h"
#include "gui/MenuTextFit.h"
#include "gui/QV7_FontsHandler.h"
#include "media/QV7_Input.h"
#include "platform/input/KeyCodes.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
bool KeyDown(int code)
{
    return g_input && g_input->IsKeyDown(code);
}
} // namespace

bool QV7_Menu_Text::Typable(char c)
{
    // Letters, digits, the space and a few signs: enough for names, and all
    // of them drawn by the menu fonts.
    static const char kSigns[] = " &@'(!)?,.;/:+-*";
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (c >= '0' && c <= '9') || (c != '\0' && std::strchr(kSigns, c));
}

QV7_Menu_hWnd* CreateTextFieldControl()
{
    return new QV7_Menu_Text();
}

QV7_Menu_Text::QV7_Menu_Text()
{
    m_Type = kMenuText;
    std::snprintf(m_Text, sizeof(m_Text), "Text Field");
    std::snprintf(m_LoadedText, sizeof(m_LoadedText), "%s", m_Text);
}

void QV7_Menu_Text::LoadFields(const MenuControlRecord& record)
{
    QV7_Menu_hWnd::LoadFields(record);
    std::snprintf(m_Text, sizeof(m_Text), "%s", record.texts[0].c_str());
    m_Colour = record.colour;
    m_TextReserved = record.typeReserved;
    m_MaxLength = std::clamp(record.value, 0, kMaxLength);
    m_Font = record.font;
    std::snprintf(m_LoadedText, sizeof(m_LoadedText), "%s", m_Text);
}

void QV7_Menu_Text::ResetToLoaded()
{
    std::snprintf(m_Text, sizeof(m_Text), "%s", m_LoadedText);
}

void QV7_Menu_Text::Draw(int inputOff)
{
    QV7_Menu_hWnd::Draw(inputOff);
    if (g_screen2D)
        g_screen2D->End2D();
    std::string shown = m_Text;
    // Characters typed while the field has no focus go nowhere.
    if (IsFocused() && !inputOff)
    {
        const uint32_t now = win::timeGetTime();
        // Shown in the first half of every second.
        if (now / 500 == now / 1000 * 2)
            shown += "|";
        if (g_input)
            TypeCharacters(g_input->m_Typed);
        HandleBackspace(now);
    }
    MenuFont* font = m_Font ? m_Font->m_Font : nullptr;
    if (m_Visible && font)
        DrawFontText(font, float(m_Left + 2), float(m_Top + 2), m_Colour, shown.c_str(), 0);
    if (g_screen2D)
        g_screen2D->Begin2D();
}

void QV7_Menu_Text::TypeCharacters(const std::string& typed)
{
    // Screens may write the limit directly; the buffer holds kMaxLength characters.
    const size_t maxLength = size_t(std::clamp(m_MaxLength, 0, kMaxLength));
    const MenuFont* font = m_Font ? m_Font->m_Font : nullptr;
    for (char c : typed)
    {
        const size_t length = std::strlen(m_Text);
        if (!Typable(c) || length >= maxLength)
            continue;
        m_Text[length] = c;
        m_Text[length + 1] = '\0';
        if (m_Fit && MenuTextWidth(font, m_Text) > m_Right - m_Left)
            m_Text[length] = '\0';
    }
}

void QV7_Menu_Text::HandleBackspace(uint32_t now)
{
    const size_t length = std::strlen(m_Text);
    if (length == 0)
        return;
    int32_t& state = m_BackspaceState;
    if (!KeyDown(input::DIK_BACK))
    {
        state = 0;
        m_BackspaceRepeating = 0;
        return;
    }
    if (state == 1 && now - m_BackspaceTime > 500)
    {
        state = 0;
        m_BackspaceRepeating = 1;
    }
    if (state == 0)
    {
        m_Text[length - 1] = '\0';
        state = 1;
        // Once repeating, the next deletion comes 200 ms later instead of 500.
        m_BackspaceTime = m_BackspaceRepeating ? now - 300 : now;
    }
}
