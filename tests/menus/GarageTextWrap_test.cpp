// The garage's description wrap with a font whose glyphs are all 8 pixels
// wide: lines end at their last space however far back it lies, a carriage
// return ends a line and takes the character after it, and only a word
// wider than the whole line is cut.
#include "gui/QV7_FontsHandler.h"
#include "menus/GarageTextWrap.h"

#include <gtest/gtest.h>

namespace
{
TEST(GarageTextWrap, LinesEndAtTheLastSpaceAndOnlyOverlongWordsAreCut)
{
    MenuFont font;
    font.m_TextureWidth = 256;
    for (auto& glyph : font.m_Glyphs)
        glyph[0] = 0.0f, glyph[2] = 8.0f / 256.0f;
    struct Case
    {
        int width; // 25 pixels stay free: (width - 25) / 8 glyphs a line
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {105, "hello world foo", {"hello ", "world foo"}},
        // The last space lies far back: the word still moves whole.
        {117, "a bcdefghijk", {"a ", "bcdefghijk"}},
        {125, "Soaks up hits while it is open.", {"Soaks up ", "hits while ", "it is open."}},
        // The width runs out on a space: the space ends the row, and the
        // next row starts with the next word.
        {105, "abcdefghij klm", {"abcdefghij ", "klm"}},
        {105, "abc defghi jkl", {"abc defghi ", "jkl"}},
        // A word wider than the line is cut where the width runs out.
        {105, "abcdefghijklmnopqrstuvwxy", {"abcdefghij", "klmnopqrst", "uvwxy"}},
        // CR LF, and a lone CR that takes the character after it.
        {105, "ab\r\ncd", {"ab", "cd"}},
        {105, "ab\rxcd", {"ab", "cd"}},
        {105, "", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapGarageText(&font, c.width, c.text), c.lines) << '"' << c.text << '"';
    // Lines of any length come back whole: the data cannot end the game.
    const std::string longWord(600, 'a');
    EXPECT_EQ(WrapGarageText(nullptr, 100, longWord), std::vector<std::string>{longWord});
}
} // namespace
