// Parsing of input scripts.
#include "platform/input/script/InputScript.h"

#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace input::script
{
namespace
{
// Both wait and press check their frame count against this bound, so a step's count always fits in
// an int.
constexpr int kMaxFrameCount = 1000000; // a bound on wait and press, about four hours at 16 ms

struct KeyName
{
    const char* name;
    int code;
};

// Each entry of the key code list becomes a row: the name is stringized as written, paired with
// its code.
#define QV7_SCRIPT_KEY_NAME(name, code) {#name, code},
const KeyName kKeyNames[] = {QV7_KEY_CODE_LIST(QV7_SCRIPT_KEY_NAME)};
#undef QV7_SCRIPT_KEY_NAME

// strtol must consume the whole word, and the result must lie in [low, high]. For example "12x"
// stops at 'x', and "1001" against a high of 1000 fails. On failure value is left unchanged, so
// callers keep their previous setting.
bool ParseInt(const std::string& word, int low, int high, int& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || parsed < low || parsed > high)
        return false;
    value = int(parsed);
    return true;
}

std::string Upper(std::string text)
{
    // The cast to unsigned char keeps toupper away from negative char values, which it does not
    // accept.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Reads one script line into the frames; an error text when it is not understood.
class LineReader
{
  public:
    explicit LineReader(ParsedScript& script) : m_Script(script) {}

    std::string Read(const std::vector<std::string>& words)
    {
        // words is never empty here, because ParseInputScript skips empty lines before calling.
        const std::string& command = words[0];
        if (command == "ms")
            return Number(words, 1, 1000, m_Ms) ? "" : "ms takes a number from 1 to 1000";
        if (command == "wait")
        {
            int count = 0;
            if (!Number(words, 1, kMaxFrameCount, count))
                return "wait takes a frame count";
            // The wait is one step repeated count times, at the current cursor position, with no
            // key or button down.
            Append(count, {});
            return "";
        }
        if (command == "move")
            return Move(words, 1) ? "" : "move takes x (0..799) and y (0..599)";
        if (command == "click")
            return Click(words);
        if (command == "press")
            return Press(words);
        return "unknown command '" + command + "'";
    }

    // text: the line after the command, its comment and trailing blanks off.
    std::string Type(const std::string& text)
    {
        if (text.empty())
            return "type takes the text to type";
        for (char c : text)
            if (c < ' ' || c > '~')
                return "type takes printable ASCII text";
        Append(1, {}, false, text);
        Append(1, {});
        return "";
    }

  private:
    bool Number(const std::vector<std::string>& words, int low, int high, int& value) const
    {
        return words.size() == 2 && ParseInt(words[1], low, high, value);
    }

    // Exactly two words must follow first. x and y are stored only after both parse, so a failed
    // move leaves the cursor where it was.
    bool Move(const std::vector<std::string>& words, size_t first)
    {
        int x = 0, y = 0;
        if (words.size() != first + 2 || !ParseInt(words[first], 0, 799, x) ||
            !ParseInt(words[first + 1], 0, 599, y))
            return false;
        m_X = x;
        m_Y = y;
        return true;
    }

    std::string Click(const std::vector<std::string>& words)
    {
        // A bare "click" uses the current position. "click 5" has two words, so Move fails and the
        // line is an error.
        if (words.size() != 1 && !Move(words, 1))
            return "click takes nothing or x (0..799) and y (0..599)";
        Append(1, {}, true);
        Append(1, {});
        return "";
    }

    std::string Press(const std::vector<std::string>& words)
    {
        if (words.size() < 2 || words.size() > 3)
            return "press takes a key and an optional frame count";
        // Names are tried before numbers, and a word that is no key name must be a code from 1 to
        // 255. For example "press SPACE 3" gives a step of 3 frames with SPACE down, then 1 frame
        // with nothing, 4 frames in all.
        int code = KeyCodeByName(words[1]);
        if (code < 0 && !ParseInt(words[1], 1, 255, code))
            return "unknown key '" + words[1] + "'";
        int count = 1;
        if (words.size() == 3 && !ParseInt(words[2], 1, kMaxFrameCount, count))
            return "press takes a frame count from 1";
        Append(count, {code});
        Append(1, {});
        return "";
    }

    void Append(int count, const std::vector<int>& keys, bool leftButton = false,
                const std::string& text = {})
    {
        // The frame takes the current ms and cursor, which is why ms and move affect only later
        // lines. A repeat is kept as a count, not as copies of the frame.
        ScriptFrame frame;
        frame.text = text;
        frame.ms = uint32_t(m_Ms);
        frame.cursorX = m_X;
        frame.cursorY = m_Y;
        frame.leftButton = leftButton;
        frame.keys = keys;
        m_Script.steps.push_back({frame, count});
    }

    ParsedScript& m_Script;
    // These start values match ScriptFrame's defaults; 400, 300 is the middle of the 800 x 600
    // window.
    int m_Ms = 16;
    int m_X = 400;
    int m_Y = 300;
};

std::vector<std::string> Words(const std::string& line)
{
    // Everything from the first '#' is dropped, then the rest is split on whitespace.
    const std::string code = line.substr(0, line.find('#'));
    std::istringstream stream(code);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// What follows the command word of a line, as written: blanks inside are kept,
// the comment and the blanks before it and at the end are not.
std::string RestOfLine(const std::string& line)
{
    // Only the single blank after the command is removed, so further blanks are typed. For example
    // "type  hi # x" gives " hi". If only blanks follow, find_last_not_of returns npos, npos + 1
    // wraps to 0, and the text comes back empty.
    std::string code = line.substr(0, line.find('#'));
    const size_t command = code.find_first_not_of(" \t");
    const size_t after = code.find_first_of(" \t", command);
    if (after == std::string::npos)
        return "";
    code = code.substr(after + 1);
    code.erase(code.find_last_not_of(" \t\r") + 1);
    return code;
}
} // namespace

int KeyCodeByName(const std::string& name)
{
    // Names from the list are compared with the upper-cased word, so only upper-case spellings in
    // the list can match.
    const std::string wanted = Upper(name);
    for (const KeyName& key : kKeyNames)
        if (wanted == key.name)
            return key.code;
    return -1;
}

ParsedScript ParseInputScript(const std::string& text)
{
    ParsedScript script;
    LineReader reader(script);
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);)
    {
        // Blank and comment lines are counted too, so the number in an error is the line's place
        // in the text.
        ++number;
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        // "close" followed by more words is not an end; it reaches Read and is reported as an
        // unknown command.
        if (words[0] == "close" && words.size() == 1)
            break;
        // type gets the raw line, because splitting into words would lose its blanks.
        const std::string error = words[0] == "type" ? reader.Type(RestOfLine(line)) : reader.Read(words);
        if (!error.empty())
        {
            // Steps read before the bad line are discarded, so a broken script plays nothing.
            script.steps.clear();
            script.error = "line " + std::to_string(number) + ": " + error;
            break;
        }
    }
    return script;
}
} // namespace input::script
