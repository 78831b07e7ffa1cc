// Captions and text fields keep their loaded label beside the shown text;
// any other control has no text to set.
#include "gui/MenuControlText.h"

#include "gui/QV7_Menu_Caption.h"
#include "gui/QV7_Menu_TextField.h"

#include <cstdio>

void SetControlText(QV7_Menu_hWnd* control, const char* text)
{
    if (auto* caption = dynamic_cast<QV7_Menu_Caption*>(control))
        std::snprintf(caption->m_Text, sizeof caption->m_Text, "%s", text);
    else if (auto* field = dynamic_cast<QV7_Menu_Text*>(control))
        std::snprintf(field->m_Text, sizeof field->m_Text, "%s", text);
}

const char* ControlLabel(QV7_Menu_hWnd* control)
{
    if (auto* caption = dynamic_cast<QV7_Menu_Caption*>(control))
        return caption->m_LoadedText;
    if (auto* field = dynamic_cast<QV7_Menu_Text*>(control))
        return field->m_LoadedText;
    return "";
}
