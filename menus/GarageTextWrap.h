// The garage's own word wrap for item descriptions (the upgrade page, the
// weapons pages, the ammunition pop-up and the new-buggy page): a line ends
// at its last space before the text grows wider than the list, however far
// back that space is, so no word is ever cut while the line has a space in it.
#pragma once

#include <string>
#include <vector>

struct MenuFont;

// The lines of text for a list width pixels wide: a line may use width - 25
// pixels of glyph advances. A carriage return ends a line and the character
// after it is skipped (the line feed of CR LF). A word wider than the whole
// line is cut where the width runs out. Lines of any length are accepted:
// a description in the data never ends the game.
std::vector<std::string> WrapGarageText(const MenuFont* font, int width, const std::string& text);
