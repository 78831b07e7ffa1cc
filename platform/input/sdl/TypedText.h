// The characters a keyboard's layout types, gathered from SDL's events as
// they are pumped: SDL composes them from the layout (Shift, Caps Lock,
// AltGr, dead keys and input methods) and sends them as UTF-8 text events.
// The keyboard hands them on once per read, as Latin-1 bytes, one a press:
// the text that follows a key's auto-repeat is dropped, because the game's
// text fields type once for each press.
#pragma once

#include <SDL.h>

#include <string>

namespace input::sdl
{
class TypedText
{
  public:
    // Characters waiting for a read beyond this many are dropped: a game
    // that reads no text for a long time finds the first ones, not a flood.
    static constexpr size_t kMostWaiting = 64;

    // Takes a pumped event: key presses and text; anything else is ignored.
    void Take(const SDL_Event& event);
    // The characters typed since the last call.
    std::string Read();
    // Forgets what has not been read (a keyboard let go of drops its input).
    void Clear() { m_Waiting.clear(); }

  private:
    std::string m_Waiting;
    // The last key press was an auto-repeat: its text is not typed.
    bool m_Repeating = false;
};

// Appends the UTF-8 text's characters that Latin-1 holds, as single bytes;
// every other character, and any malformed sequence, is left out.
void AppendLatin1(const char* utf8, std::string& out);
} // namespace input::sdl
