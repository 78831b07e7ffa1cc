/*
 * Helpers shared by the garage pages. They fade a page in and out over the garage backdrop, run
 * modal OK and yes/no pages, look up an item's name and description for the running version
 * number, fill a list with word-wrapped description blocks, and grey buttons through their
 * highlight flag. When g_profiles, g_windowsData or a looked-up button is null, each helper falls
 * back to a default instead of failing.
 */
#include "menus/GaragePageLoop.h"

#include "gui/QV7_Menu_Button.h"
#include "gui/QV7_Menu_ListBox.h"
#include "menus/GarageTextWrap.h"
#include "menus/MenuControls.h"
#include "menus/PopupPages.h"
#include "menus/QV7_PageLoop.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/profiles/QV7_Profiles.h"
#include "shell/QV7_Windows.h"

#include <algorithm>
#include <cstring>

namespace
{
const ItemNamePair* NamesOf(const QV7_DataBase_MeshObject* item)
{
    // Without window data the names are looked up for version number 0.
    return item ? item->Names(g_windowsData ? g_windowsData->m_VersionNumber : 0) : nullptr;
}

void AppendRow(QV7_Menu_List& list, const char* text, D3DCOLOR colour)
{
    ListRow* row = list.m_Rows.Add();
    std::snprintf(row->m_Text, sizeof row->m_Text, "%s", text);
    row->m_Colour = colour;
}
} // namespace

ProfileRecord* GarageProfile()
{
    return g_profiles ? g_profiles->currentProfile : nullptr;
}

bool FadeGaragePageIn(const char* page, float& fade)
{
    return RunPageFade(fade, {page, 1, MenuCover::Backdrop, kGarageBackdropPage, 0.8f, 255.0f});
}

bool FadeGaragePageOut(const char* page, float& fade)
{
    // This uses the same fade settings as FadeGaragePageIn; only the target differs, 0 here and
    // 255 there.
    return RunPageFade(fade, {page, 1, MenuCover::Backdrop, kGarageBackdropPage, 0.8f, 0.0f});
}

float GarageFadeInStep(float fade)
{
    // The fade rises by 0.8 per frame millisecond and stops at 255. For example, 250 with a 16 ms
    // frame gives 262.8, which is held at 255.
    return std::min(255.0f, fade + 0.8f * MenuFrameMs());
}

void ShowGarageMessage(const char* page)
{
    RunOkPage(page, false);
}

int ShowGarageQuestion(const char* page)
{
    return RunYesNoPage(page, false);
}

const char* ItemName(const QV7_DataBase_MeshObject* item)
{
    const ItemNamePair* names = NamesOf(item);
    return names ? names->name : "";
}

const char* ItemDescription(const QV7_DataBase_MeshObject* item)
{
    const ItemNamePair* names = NamesOf(item);
    return names ? names->description : "";
}

void FillDescriptionList(QV7_Menu_List& list, const std::vector<DescriptionBlock>& blocks)
{
    // The rows are cleared first, so each call replaces the list's contents instead of adding to
    // them.
    list.m_Rows.Clear();
    for (const DescriptionBlock& block : blocks)
    {
        // An empty block becomes one blank row, which spaces the blocks apart.
        if (block.text.empty())
        {
            AppendRow(list, "", block.colour);
            continue;
        }
        const MenuFont* font = list.m_Font ? list.m_Font->m_Font : nullptr;
        // The wrapper gets the list's full pixel width and takes its own 25-pixel margin off it.
        for (const std::string& line : WrapGarageText(font, list.m_Right - list.m_Left, block.text))
            AppendRow(list, line.c_str(), block.colour);
    }
}

void SetButtonGreyed(const char* id, bool greyed)
{
    if (auto* button = FindMenuControlAs<QV7_Menu_Button>(id))
        button->m_Highlight = greyed ? 1 : 0;
}

bool ButtonGreyed(const char* id)
{
    auto* button = FindMenuControlAs<QV7_Menu_Button>(id);
    // A button that cannot be found counts as greyed, so callers treat it as unusable.
    return !button || button->m_Highlight == 1;
}
