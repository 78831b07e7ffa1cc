// Typed characters from SDL's text events.
#include "platform/input/sdl/TypedText.h"

#include <cstdint>

namespace input::sdl
{
namespace
{
// The bytes of the UTF-8 sequence a lead byte opens; 0 for a byte that opens none.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}
} // namespace

void TypedText::Take(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
        m_Repeating = event.key.repeat != 0;
        break;
    case SDL_KEYUP:
        m_Repeating = false;
        break;
    case SDL_TEXTINPUT:
        if (!m_Repeating && m_Waiting.size() < kMostWaiting)
        {
            AppendLatin1(event.text.text, m_Waiting);
            if (m_Waiting.size() > kMostWaiting)
                m_Waiting.resize(kMostWaiting);
        }
        m_Repeating = false;
        break;
    default:
        break;
    }
}

std::string TypedText::Read()
{
    std::string text;
    text.swap(m_Waiting);
    return text;
}

void AppendLatin1(const char* utf8, std::string& out)
{
    const auto* at = reinterpret_cast<const unsigned char*>(utf8);
    while (at && *at)
    {
        const int length = SequenceLength(*at);
        uint32_t code = length == 1 ? *at : *at & (0x7Fu >> length);
        int read = 1;
        for (; read < length && (at[read] & 0xC0) == 0x80; ++read)
            code = (code << 6) | (at[read] & 0x3Fu);
        if (length == 0 || read < length)
        {
            ++at; // malformed: the byte is skipped and the next one tried
            continue;
        }
        // An overlong form is no character.
        if (code < 0x100 && (length == 1 || code >= 0x80))
            out.push_back(char(code));
        at += length;
    }
}
} // namespace input::sdl
