// The list box: arrow keys, mouse selection, row and column drawing, the
// scroll knob, and the text wrapper behind AddText.
#include "gui/QV7_Menu_ListBox.h"

#include "engine/QV7_Screen2D.h"
#include "engine/QV7_TextureList.h"
#include "gui/MenuFileLayout.h"
#include "gui/MenuTextFit.h"
#include "gui/QV7_FontsHandler.h"
#include "media/QV7_Input.h"
#include "platform/input/KeyCodes.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char* const kModule = ".\\QV7_Menu_List";

// The arrows' state in the previous frame, one flag per arrow shared by every
// list, so that a held arrow moves the selection once.
int g_listUpWasDown = 0;
int g_listDownWasDown = 0;

bool KeyDown(int code)
{
    return g_input && g_input->IsKeyDown(code);
}

// Copies at most size - 1 bytes and always writes the terminator, so a long source is cut to fit;
// for example, size 4 and length 10 copy 3 characters and then '\0'.
void CopyText(char* destination, size_t size, const char* source, size_t length)
{
    length = std::min(length, size - 1);
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}
} // namespace

QV7_Menu_hWnd* CreateListBoxControl()
{
    return new QV7_Menu_List();
}

QV7_Menu_List::QV7_Menu_List()
{
    m_Type = kMenuList;
    // The default ellipsis that DrawCell appends when m_Ellipsis is set and a row's text is too
    // wide.
    std::snprintf(m_EllipsisText, sizeof(m_EllipsisText), "...");
}

void QV7_Menu_List::LoadFields(const MenuControlRecord& record)
{
    QV7_Menu_hWnd::LoadFields(record);
    m_Font = record.font;
    m_KnobPicture = record.pictures[0];
    // The file's scroll position is not used: a list always opens at the top.
    m_ScrollPosition = 0;
    m_KnobWidth = record.knobWidth;
    m_KnobHeight = record.knobHeight;
    m_RowColour = record.colour;
    m_SelectedRowColour = record.selectedColour;
    m_ListReserved = record.typeReserved;
    // The record's value becomes the initially selected row.
    m_SelectedRow = record.value;
}

// Only moves the knob back to the top; the rows and the selection stay as they are.
void QV7_Menu_List::ResetToLoaded()
{
    m_ScrollPosition = 0;
}

void QV7_Menu_List::MarkTexturesUsed()
{
    MarkPictureUsed(m_KnobPicture);
}

// The font height plus 3, and never less than 1, so the divisions by it in FirstVisibleRow and
// Draw stay defined; 8 without a font. For example, a font 12 high gives rows 15 high.
int QV7_Menu_List::RowHeight() const
{
    const MenuFont* font = m_Font ? m_Font->m_Font : nullptr;
    return font ? std::max(font->m_Height + 3, 1) : 8;
}

// Maps the knob's offset within its track onto the rows that overflow. For example, a list 150
// high with 15-high rows shows 10; a 20-high knob leaves a 130 track; with 30 rows and the knob at
// 65, the first row is 65 / 130 * 20 = 10.
int QV7_Menu_List::FirstVisibleRow() const
{
    const int rowHeight = RowHeight();
    const int visible = (m_Bottom - m_Top) / rowHeight;
    const int track = (m_Bottom - m_KnobHeight / 2) - (m_Top + m_KnobHeight / 2);
    if (track <= 0)
        return 0;
    // The knob's travel covers the rows that do not fit, as in the combo box's
    // drop list; a list that fits whole always starts at row 0.
    const int first = int(float(m_ScrollPosition) / float(track) * float(m_Rows.Count() - visible));
    // When every row fits, Count - visible is negative and so is first, which clamps to 0.
    return std::max(first, 0);
}

void QV7_Menu_List::Draw(int inputOff)
{
    FillPictureSize(m_KnobPicture, m_KnobWidth, m_KnobHeight);
    // Arrow keys are handled before drawing, so a new selection shows in the same frame.
    if (IsFocused() && !m_KeyboardOff)
        HandleArrowKeys(inputOff);

    if (m_Rows.Count() > 0)
    {
        // Rows are drawn between End2D and Begin2D, and the knob sprite after Begin2D.
        if (g_screen2D)
            g_screen2D->End2D();
        const int rowHeight = RowHeight();
        const int first = FirstVisibleRow();
        // Limited to the rows left after first, so DrawRows never indexes past the last row; for
        // example, 12 rows, first 5 and room for 10 draw 7.
        const int visible = std::min((m_Bottom - m_Top) / rowHeight, m_Rows.Count() - first);
        // Mouse selection runs even when the list is not visible; only drawing depends on
        // m_Visible.
        if (!inputOff)
            SelectUnderMouse(first, visible, rowHeight);
        MenuFont* font = m_Font ? m_Font->m_Font : nullptr;
        if (m_Visible && font)
            DrawRows(font, first, visible, rowHeight, inputOff);
        if (g_screen2D)
            g_screen2D->Begin2D();
    }

    if (m_Visible)
        DrawMenuSprite(m_KnobPicture, float(m_Right - m_KnobWidth), float(m_Top + m_ScrollPosition),
                       float(m_KnobWidth), float(m_KnobHeight));
    // Runs after the knob is drawn, so a drag changes what is drawn in the next frame.
    DragKnob(inputOff);
    QV7_Menu_hWnd::Draw(inputOff);
}

void QV7_Menu_List::HandleArrowKeys(int inputOff)
{
    const int up = KeyDown(input::DIK_UP);
    const int down = KeyDown(input::DIK_DOWN);
    // Under a pop-up the arrows only bring their state up to date, so an
    // arrow held when the pop-up closes does not move the selection either.
    if (up && !g_listUpWasDown && !inputOff)
        m_SelectedRow = std::max(m_SelectedRow - 1, 0);
    if (down && !g_listDownWasDown && !inputOff)
        m_SelectedRow = std::min(m_SelectedRow + 1, m_Rows.Count() - 1);
    // Updated on every call, under a pop-up too, so a press is seen only on its first frame.
    g_listUpWasDown = up;
    g_listDownWasDown = down;
}

void QV7_Menu_List::SelectUnderMouse(int first, int visible, int rowHeight)
{
    // Selection by mouse needs the button held, this list holding the capture, and no knob drag in
    // progress.
    if (!IsPressed() || g_capturedWidget != this || m_DraggingKnob)
        return;
    const float mx = MenuMouseX(), my = MenuMouseY();
    // The knob strip and 5 pixels to its left never select a row.
    if (mx >= float(m_Right - m_KnobWidth - 5))
        return;
    for (int i = 0; i < visible; ++i)
    {
        // Uses the same +2 offset as DrawRows, so the hit rows match the drawn ones; strict
        // comparisons mean a boundary pixel selects neither row.
        const int rowTop = m_Top + i * rowHeight + 2;
        if (float(rowTop) < my && my < float(rowTop + rowHeight))
            m_SelectedRow = first + i;
    }
    // The column is chosen from the mouse's x alone, independently of the row test above.
    for (int c = 0; c < m_Columns.Count(); ++c)
    {
        const ListColumn& column = *m_Columns[c];
        if (float(m_Left + column.m_X) < mx && mx < float(m_Left + column.m_X + column.m_Width))
            m_SelectedColumn = c;
    }
}

void QV7_Menu_List::DrawRows(MenuFont* font, int first, int visible, int rowHeight, int inputOff)
{
    for (int i = 0; i < visible; ++i)
    {
        const int index = first + i;
        const ListRow& row = *m_Rows[index];
        const float y = float(m_Top + i * rowHeight + 2);
        const bool selected = index == m_SelectedRow;
        // A list with a column header draws every row by columns instead.
        if (m_Columns.Count() > 0)
        {
            DrawRowColumns(font, row, selected, y, inputOff);
            continue;
        }
        // A zero colour means unset. A selected row takes the list's selected colour, then the
        // row's own colour unless m_KeepRowColour is set, then the row's selected colour, with
        // each later rule winning.
        D3DCOLOR colour = row.m_Colour ? row.m_Colour : m_RowColour;
        if (selected)
        {
            colour = m_SelectedRowColour;
            if (!m_KeepRowColour && row.m_Colour)
                colour = row.m_Colour;
            if (row.m_SelectedColour)
                colour = row.m_SelectedColour;
        }
        DrawCell(font, row.m_Text, colour, y, nullptr);
    }
}

void QV7_Menu_List::DrawRowColumns(MenuFont* font, const ListRow& row, bool selected, float y, int inputOff)
{
    // Every row must have one cell per header column; a mismatch is logged and raised as a data
    // error.
    if (row.m_Columns.Count() != m_Columns.Count())
    {
        QV7_Logger::Log(g_logger, "ERROR: Menu ListBox views items count incompatible with views Header");
        ThrowDataError(kModule, 286);
    }
    const float mx = MenuMouseX(), my = MenuMouseY();
    // Worked out once per row; the knob strip and its 5-pixel margin count as outside the row.
    const bool mouseInRow = IsMouseOver() && !inputOff && y < my && my < y + float(RowHeight()) &&
                            mx < float(m_Right - m_KnobWidth - 5);
    for (int c = 0; c < m_Columns.Count(); ++c)
    {
        const ListColumn& column = *m_Columns[c];
        const char* text = row.m_Columns[c]->m_Text;
        D3DCOLOR colour;
        if (!selected)
        {
            colour = row.m_Colour ? row.m_Colour : m_RowColour;
            if (column.m_Hover && mouseInRow)
            {
                if (column.m_Colour)
                    colour = column.m_Colour;
                const bool inColumn =
                    float(m_Left + column.m_X) < mx && mx < float(m_Left + column.m_X + column.m_Width);
                if (inColumn && column.m_HoverColour)
                    colour = column.m_HoverColour;
            }
        }
        else
        {
            colour = m_SelectedRowColour;
            if (!m_KeepRowColour && row.m_Colour)
                colour = row.m_Colour;
            if (row.m_SelectedColour)
                colour = row.m_SelectedColour;
            // For a selected row, the column's colour overrides the row rules, and the column's
            // selected colour overrides that, but only in the selected column.
            if (column.m_Colour)
                colour = column.m_Colour;
            if (column.m_SelectedColour && c == m_SelectedColumn)
                colour = column.m_SelectedColour;
            // Column 0 keeps its own text even when it is the selected column.
            if (m_ShowSelectedColumnText && c == m_SelectedColumn && c != 0)
                text = m_SelectedColumnText;
        }
        DrawCell(font, text, colour, y, &column);
    }
}

void QV7_Menu_List::DrawCell(MenuFont* font, const char* text, D3DCOLOR colour, float y,
                             const ListColumn* column)
{
    std::string shown = text;
    if (m_Ellipsis)
        shown = FitMenuText(font, shown, m_Right - m_EllipsisMargin - m_Left, m_EllipsisText);
    if (column && column->m_Centred)
    {
        // Centred text uses the font's box: x is 0 and the column's bounds are set as the box.
        font->m_BoxLeft = float(m_Left + column->m_X);
        font->m_BoxWidth = float(column->m_Width);
        DrawFontText(font, 0.0f, y, colour, shown.c_str(), kFontCentreInBox);
        return;
    }
    const int columnX = column ? column->m_X : 0;
    DrawFontText(font, float(m_Left + m_TextXOffset + columnX + 2), y, colour, shown.c_str(), 0);
}

void QV7_Menu_List::DragKnob(int inputOff)
{
    const float mx = MenuMouseX(), my = MenuMouseY();
    // A drag starts only with the button pressed, input on, no widget holding the capture, and the
    // mouse strictly inside the knob strip over the list's height.
    if (IsPressed() && !inputOff && !g_capturedWidget && float(m_Right - m_KnobWidth) < mx &&
        mx < float(m_Right) && float(m_Top) < my && my < float(m_Bottom))
    {
        m_DraggingKnob = 1;
        g_capturedWidget = this;
    }
    if (!MenuLeftButtonDown())
        m_DraggingKnob = 0;
    if (m_DraggingKnob && g_capturedWidget == this)
    {
        // Equals the track in FirstVisibleRow, so a knob at the end of travel shows the last rows.
        const int travel = std::max(m_Bottom - m_Top - 2 * (m_KnobHeight / 2), 0);
        // Keeps the knob's centre under the mouse; for example, top 100, knob 20 and mouse y 150
        // give 150 - 10 - 100 = 40, clamped to 0..travel.
        m_ScrollPosition = std::clamp(int(my) - m_KnobHeight / 2 - m_Top, 0, travel);
    }
}

void QV7_Menu_List::AddText(const char* text)
{
    if (!text)
        text = "";
    const size_t length = std::strlen(text);
    if (length >= size_t(kMaxText))
    {
        QV7_Logger::Log(g_logger, "ERROR: Text Buffer Too Long");
        ThrowDataError(kModule, 553);
    }
    // Replaces every row; the rows are cut from the text by width, then each is truncated to its
    // row buffer.
    m_Rows.Clear();
    const MenuFont* font = m_Font ? m_Font->m_Font : nullptr;
    // Rows wrap at the list's width minus 25, measured in glyph advances.
    const int available = m_Right - m_Left - 25;

    auto addRow = [this, text](size_t from, size_t to)
    {
        ListRow* row = m_Rows.Add();
        CopyText(row->m_Text, sizeof(row->m_Text), text + from, to - from);
    };

    size_t lineStart = 0;
    size_t afterSpace = 0; // just after the line's last space; 0 = none yet
    int width = 0;
    size_t i = 0;
    while (i < length)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A lone '\r' or a "\r\n" pair ends a row; a lone '\n' is measured and copied like any
        // other character.
        if (c == '\r')
        {
            addRow(lineStart, i);
            ++i;
            if (i < length && text[i] == '\n')
                ++i;
            lineStart = i;
            afterSpace = 0;
            width = 0;
            continue;
        }
        // The glyph is added before the test, so the glyph that overflows begins the next row
        // unless the row breaks at a space.
        width += MenuGlyphAdvance(font, c);
        if (c == ' ')
            afterSpace = i + 1;
        if (width > available)
        {
            // After the last space unless it lies 10 or more characters back;
            // a word that long is cut where the width ran out. When the
            // width runs out on the space itself, the space ends the row.
            const size_t back = i >= afterSpace ? i - afterSpace : 0;
            // For example, with a line starting at 0 and a space at 7, so afterSpace 8, overflow
            // at 12 gives back 4 and breaks at 8; overflow at 20 gives back 12 and breaks at 20.
            size_t breakAt = (afterSpace > lineStart && back < 10) ? afterSpace : i;
            // A list narrower than one glyph still takes one character per row.
            if (breakAt <= lineStart)
                breakAt = lineStart + 1;
            addRow(lineStart, breakAt);
            // i returns to the break, so the characters after it are measured again for the new
            // row.
            lineStart = i = breakAt;
            afterSpace = 0;
            width = 0;
            continue;
        }
        ++i;
    }
    // Always adds a final row, so empty text gives one empty row and text ending in '\r' gives a
    // trailing empty row.
    addRow(lineStart, length);
}
