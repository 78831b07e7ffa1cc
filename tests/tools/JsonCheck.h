// A strict JSON reader for the dump tool's tests: whether a text is exactly
// one JSON value in valid UTF-8 (no raw control characters in strings, no
// overlong or surrogate sequences, every escape well formed), and the string
// values found under a key, decoded to UTF-8 with escapes resolved. It keeps
// no tree: the tests only ask whether the text parses and what names it holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The whole parse happens in the constructor and stops at the first error; afterwards the object
// only answers queries. Members are collected from every object at any depth, but only when a
// member's value is itself a string: for {"name":["a"]}, StringsUnder("name") is empty.
class JsonCheck
{
  public:
    // m_Text is read only during construction, and members and errors are stored as copies, so the
    // viewed text need only outlive the constructor.
    explicit JsonCheck(std::string_view text) : m_Text(text)
    {
        SkipSpace();
        // Leading and trailing whitespace around the one value is allowed: " 1 " is valid, while
        // "1 2" fails with "text after the value at byte 2".
        if (Value(0))
        {
            SkipSpace();
            if (m_At != m_Text.size())
                Fail("text after the value");
        }
    }

    // Every failure goes through Fail, which always stores a non-empty message, so an empty error
    // means the parse ran to the end.
    bool Valid() const { return m_Error.empty(); }
    // What is wrong and at which byte; empty for a valid text.
    const std::string& Error() const { return m_Error; }
    // The string values of every member named key, in text order.
    std::vector<std::string> StringsUnder(const std::string& key) const
    {
        std::vector<std::string> found;
        // Duplicate names are all returned, each in the order it was read, including members read
        // before a later failure.
        for (const auto& [name, value] : m_Members)
            if (name == key)
                found.push_back(value);
        return found;
    }

  private:
    // Values may sit at depths 0 to 64; a value at depth 65 fails, which bounds the recursion
    // through Value, Object and Array.
    static constexpr int kDeepest = 64;

    bool Fail(const std::string& what)
    {
        if (m_Error.empty())
            m_Error = what + " at byte " + std::to_string(m_At);
        return false;
    }
    // Returns -1 at the end of the text and bytes as 0 to 255, so high bytes never look like the
    // end marker.
    int Peek() const { return m_At < m_Text.size() ? static_cast<unsigned char>(m_Text[m_At]) : -1; }
    bool Eat(char c)
    {
        if (Peek() != static_cast<unsigned char>(c))
            return false;
        ++m_At;
        return true;
    }
    void SkipSpace()
    {
        // Only the four JSON whitespace bytes are skipped; a form feed, for one, is left to fail
        // as "no value".
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')
            ++m_At;
    }

    bool Value(int depth)
    {
        if (depth > kDeepest)
            return Fail("nested too deep");
        const int c = Peek();
        if (c == '{')
            return Object(depth);
        if (c == '[')
            return Array(depth);
        if (c == '"')
        {
            std::string ignored;
            return String(ignored);
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return Number();
        // Literals are matched as prefixes, so "trueX" takes "true" and then fails on the "X" as
        // text after the value or a missing separator.
        for (std::string_view word : {"true", "false", "null"})
            if (m_Text.substr(m_At, word.size()) == word)
            {
                m_At += word.size();
                return true;
            }
        // This also covers the end of the text: an empty document fails with "no value at byte 0".
        return Fail("no value");
    }

    bool Object(int depth)
    {
        ++m_At;
        SkipSpace();
        if (Eat('}'))
            return true;
        for (;;)
        {
            std::string key;
            SkipSpace();
            // String skips the opening quote without checking it, so the quote is tested here
            // first. This test also rejects a trailing comma as in {"a":1,}.
            if (Peek() != '"' || !String(key))
                return Fail("a member name expected");
            SkipSpace();
            if (!Eat(':'))
                return Fail("':' expected");
            SkipSpace();
            // A string directly under a key is recorded with that key. Any other value is parsed
            // only for validity, though objects inside it still record their own members.
            if (Peek() == '"')
            {
                std::string value;
                if (!String(value))
                    return false;
                m_Members.emplace_back(key, value);
            }
            else if (!Value(depth + 1))
                return false;
            SkipSpace();
            if (Eat('}'))
                return true;
            if (!Eat(','))
                return Fail("',' or '}' expected");
        }
    }

    bool Array(int depth)
    {
        ++m_At;
        SkipSpace();
        if (Eat(']'))
            return true;
        for (;;)
        {
            SkipSpace();
            if (!Value(depth + 1))
                return false;
            SkipSpace();
            if (Eat(']'))
                return true;
            // A trailing comma as in [1,] fails in Value with "no value".
            if (!Eat(','))
                return Fail("',' or ']' expected");
        }
    }

    bool Digits()
    {
        const size_t start = m_At;
        while (Peek() >= '0' && Peek() <= '9')
            ++m_At;
        return m_At > start;
    }

    // A leading zero ends the integer part: "01" reads "0" and leaves "1" to fail as text after
    // the value. Only '-' may precede a number, and "-", "1." and "1e" each fail.
    bool Number()
    {
        Eat('-');
        if (!Eat('0') && !Digits())
            return Fail("a digit expected");
        if (Eat('.') && !Digits())
            return Fail("a digit expected after '.'");
        if (Eat('e') || Eat('E'))
        {
            if (!Eat('+'))
                Eat('-');
            if (!Digits())
                return Fail("a digit expected in the exponent");
        }
        return true;
    }

    // c is at most 0x10FFFF and never a surrogate when it arrives from Escape. Example: 0x20AC
    // becomes 0xE2 0x82 0xAC.
    static void PutUtf8(std::string& out, uint32_t c)
    {
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                    char(0x80 | (c & 0x3F))};
    }

    // Exactly four hex digits of either case are read, most significant first, so "00e9" gives
    // 0xE9. The end of the text fails like any non-digit.
    bool Hex4(uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int c = Peek();
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return Fail("a hex digit expected");
            value = value * 16 + uint32_t(digit);
            ++m_At;
        }
        return true;
    }

    bool Escape(std::string& out)
    {
        // The two tables align by index, so 'n' at position 5 maps to '\n'.
        static const std::string_view kSimple = "\"\\/bfnrt", kMeaning = "\"\\/\b\f\n\r\t";
        const size_t simple = kSimple.find(char(Peek()));
        if (Peek() >= 0 && simple != std::string_view::npos)
        {
            out += kMeaning[simple];
            ++m_At;
            return true;
        }
        if (!Eat('u'))
            return Fail("an unknown escape");
        uint32_t c = 0;
        if (!Hex4(c))
            return false;
        // A low surrogate is accepted only directly after a high one.
        if (c >= 0xDC00 && c <= 0xDFFF)
            return Fail("a lone low surrogate");
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            uint32_t low = 0;
            if (!Eat('\\') || !Eat('u') || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return Fail("a high surrogate without its low one");
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        PutUtf8(out, c);
        return true;
    }

    // One UTF-8 character as it stands in the text, checked byte by byte.
    bool Utf8(std::string& out)
    {
        // Leads 0x80 to 0xC1 and 0xF5 to 0xFF are refused; 0xC0 and 0xC1 could only start overlong
        // two-byte forms.
        const int lead = Peek();
        int more = 0;
        int low = 0x80, high = 0xBF; // the range of the first continuation byte
        if (lead >= 0xC2 && lead <= 0xDF)
            more = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            more = 2;
            // After 0xE0 the first continuation must be at least 0xA0 to exclude overlong forms,
            // and after 0xED at most 0x9F to exclude the surrogates.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            more = 3;
            // After 0xF0 the first continuation must be at least 0x90 to exclude overlong forms,
            // and after 0xF4 at most 0x8F to stay within U+10FFFF.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return Fail("a byte that starts no UTF-8 character");
        out += char(lead);
        ++m_At;
        for (int i = 0; i < more; ++i)
        {
            const int c = Peek();
            // Example: E0 9F 80 fails at 9F as overlong, ED A0 80 fails at A0 as a surrogate, and
            // a quote after any lead fails as broken.
            if (c < (i == 0 ? low : 0x80) || c > (i == 0 ? high : 0xBF))
                return Fail("a broken UTF-8 sequence");
            out += char(c);
            ++m_At;
        }
        return true;
    }

    bool String(std::string& out)
    {
        ++m_At; // the opening quote
        for (;;)
        {
            const int c = Peek();
            if (c < 0)
                return Fail("the text ends inside a string");
            if (c == '"')
            {
                ++m_At;
                return true;
            }
            // This test comes after the closing-quote check; DEL (0x7F) passes as plain ASCII.
            if (c < 0x20)
                return Fail("a raw control character in a string");
            if (c == '\\')
            {
                // A backslash at the end of the text reaches Escape, which reports "an unknown
                // escape".
                ++m_At;
                if (!Escape(out))
                    return false;
            }
            else if (c < 0x80)
            {
                out += char(c);
                ++m_At;
            }
            else if (!Utf8(out))
                return false;
        }
    }

    std::string_view m_Text;
    // Byte offset of the next unread byte, never past m_Text.size(); error messages report it.
    size_t m_At = 0;
    std::string m_Error;
    std::vector<std::pair<std::string, std::string>> m_Members;
};
