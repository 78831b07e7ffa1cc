// Writes JSON text; non-finite numbers become null, since JSON has no NaN.
#include "tools/dump/JsonWriter.h"

#include "platform/font/Cp1252.h"

#include <cmath>
#include <cstdio>

namespace
{
// Covers C0 (below 0x20), DEL (0x7F) and C1 (0x80 to 0x9F). JSON itself only requires C0 to be
// escaped.
bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Writes one to three UTF-8 bytes, which covers code points up to 0xFFFF. For example, 0x20AC
// becomes E2 82 AC.
void PutUtf8(std::ostream& out, char32_t c)
{
    if (c < 0x80)
        out << char(c);
    else if (c < 0x800)
        out << char(0xC0 | (c >> 6)) << char(0x80 | (c & 0x3F));
    else
        out << char(0xE0 | (c >> 12)) << char(0x80 | ((c >> 6) & 0x3F)) << char(0x80 | (c & 0x3F));
}
} // namespace

// A value right after a key takes no comma, since the key already wrote its colon. Otherwise a
// comma comes first when the open container already holds a value; for [1,2], the 2 gets the
// comma. At top level nothing is written.
void JsonWriter::BeforeValue()
{
    if (m_AfterKey)
    {
        m_AfterKey = false;
        return;
    }
    if (!m_HasValue.empty())
    {
        if (m_HasValue.back())
            m_Out << ',';
        m_HasValue.back() = true;
    }
}

void JsonWriter::BeginObject()
{
    BeforeValue();
    m_Out << '{';
    m_HasValue.push_back(false);
}

// Closing a container only pops its entry; the comma before the container was already decided when
// it opened.
void JsonWriter::EndObject()
{
    m_Out << '}';
    m_HasValue.pop_back();
}

void JsonWriter::BeginArray()
{
    BeforeValue();
    m_Out << '[';
    m_HasValue.push_back(false);
}

void JsonWriter::EndArray()
{
    m_Out << ']';
    m_HasValue.pop_back();
}

void JsonWriter::Key(const std::string& key)
{
    BeforeValue();
    WriteQuoted(key);
    m_Out << ':';
    m_AfterKey = true;
}

void JsonWriter::String(const std::string& text)
{
    BeforeValue();
    WriteQuoted(text);
}

void JsonWriter::WriteQuoted(const std::string& text)
{
    m_Out << '"';
    for (unsigned char byte : text)
    {
        const char32_t c = font::Cp1252ToUnicode(byte);
        if (c == '"' || c == '\\')
            m_Out << '\\' << char(c);
        else if (IsControl(c))
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            m_Out << escaped;
        }
        else
            PutUtf8(m_Out, c);
    }
    m_Out << '"';
}

void JsonWriter::Number(double value)
{
    BeforeValue();
    if (!std::isfinite(value))
    {
        m_Out << "null";
        return;
    }
    char text[32];
    // %.9g gives enough significant digits for a float to read back exactly.
    std::snprintf(text, sizeof text, "%.9g", value);
    m_Out << text;
}

void JsonWriter::Integer(int64_t value)
{
    BeforeValue();
    m_Out << value;
}

void JsonWriter::Bool(bool value)
{
    BeforeValue();
    m_Out << (value ? "true" : "false");
}

void JsonWriter::Null()
{
    BeforeValue();
    m_Out << "null";
}

void JsonWriter::NumberArray(const std::string& key, const std::vector<double>& values)
{
    Key(key);
    BeginArray();
    for (double value : values)
        Number(value);
    EndArray();
}
