// Word wrap for the garage's description lists.
#include "menus/GarageTextWrap.h"

#include "gui/MenuTextFit.h"

#include <algorithm>

std::vector<std::string> WrapGarageText(const MenuFont* font, int width, const std::string& text)
{
    const int available = width - 25;
    std::vector<std::string> lines;
    size_t lineStart = 0;
    size_t lastSpace = std::string::npos; // in the current line
    int used = 0;
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r')
        {
            lines.push_back(text.substr(lineStart, i - lineStart));
            i = std::min(text.size(), i + 2);
            lineStart = i;
            lastSpace = std::string::npos;
            used = 0;
            continue;
        }
        used += MenuGlyphAdvance(font, c);
        // Noted before the width is checked: a space the width runs out on
        // ends its own row rather than starting the next.
        if (c == ' ')
            lastSpace = i;
        if (used > available && i > lineStart)
        {
            // Back to the last space, which stays at the end of its line;
            // with none, the word is cut here.
            const size_t breakAt = lastSpace != std::string::npos ? lastSpace + 1 : i;
            lines.push_back(text.substr(lineStart, breakAt - lineStart));
            lineStart = i = breakAt;
            lastSpace = std::string::npos;
            used = 0;
            continue;
        }
        ++i;
    }
    if (lineStart < text.size() || lines.empty())
        lines.push_back(text.substr(lineStart));
    return lines;
}
