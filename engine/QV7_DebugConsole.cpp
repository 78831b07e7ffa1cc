// The debug console's history, keyboard, drawing and command table.
#include "engine/QV7_DebugConsole.h"

#include "engine/QV7_Engine.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_Screen2D.h"
#include "platform/input/KeyCodes.h"
#include "shell/QV7_Windows.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

QV7_DebugConsole* g_debugConsole = nullptr;

namespace
{
using namespace input;

// Two characters long. InputText skips exactly two bytes and Backspace stops at this length, so
// the three must stay in step.
constexpr const char* kPrompt = "> ";
// D3DCOLOR is ARGB: opaque green for the text and opaque grey for the rule under the console.
constexpr D3DCOLOR kTextColour = 0xFF00FF00;
constexpr D3DCOLOR kRuleColour = 0xFF909090;
// Lines are drawn at y = 14 times their index, so the 24 lines end at 336, above the rule at
// kBottom.
constexpr float kLineHeight = 14.0f;

// An exact entry must equal the whole lower-case text. Any other entry matches wherever its text
// appears in the input, so words may come before or after it, for example "magic zephyrions 3".
struct CommandEntry
{
    int command;
    const char* text;
    bool exact;
};

// Scanned from the top with the first match winning, so a non-exact entry catches any later
// command whose text contains it.
const CommandEntry kCommands[] = {
    {QV7_DebugConsole::CMD_CLS, "cls", true},
    {QV7_DebugConsole::CMD_PROBE_UP, "magic probe up", true},
    {QV7_DebugConsole::CMD_PROBE_OUT, "magic probe out", true},
    {QV7_DebugConsole::CMD_HOUR_UP, "magic hour up", true},
    {QV7_DebugConsole::CMD_HOUR_OUT, "magic hour out", true},
    {QV7_DebugConsole::CMD_WAYSTATIONS_DEBUG_UP, "magic probe waystations up", true},
    {QV7_DebugConsole::CMD_WAYSTATIONS_DEBUG_OUT, "magic probe waystations out", true},
    {QV7_DebugConsole::CMD_ROUTEMARK_OUT, "magic probe routemark out", true},
    {QV7_DebugConsole::CMD_ROUTEMARK_UP, "magic probe routemark up", true},
    {QV7_DebugConsole::CMD_WAYSTATIONS_REVEAL_UP, "magic waystations reveal up", true},
    {QV7_DebugConsole::CMD_WAYSTATIONS_REVEAL_OUT, "magic waystations reveal out", true},
    {QV7_DebugConsole::CMD_ENTRIES_REVEAL_UP, "magic entries reveal up", true},
    {QV7_DebugConsole::CMD_ENTRIES_REVEAL_OUT, "magic entries reveal out", true},
    {QV7_DebugConsole::CMD_PINES_REVEAL_UP, "magic pines reveal up", true},
    {QV7_DebugConsole::CMD_PINES_REVEAL_OUT, "magic pines reveal out", true},
    {QV7_DebugConsole::CMD_VIEWER_OPEN, "magic viewer open", true},
    {QV7_DebugConsole::CMD_ZEPHYRIONS, "magic zephyrions", false},
    {QV7_DebugConsole::CMD_OPENER, "magic opener", false},
    {QV7_DebugConsole::CMD_VIEWER_WAGON_SLAY, "magic viewer wagon slay", false},
    {QV7_DebugConsole::CMD_WAGON_BOOST, "magic wagon boost", false},
    {QV7_DebugConsole::CMD_WAGON_SHOT, "magic wagon shot", false},
    {QV7_DebugConsole::CMD_PLAY_TOP, "magic play top", false},
    {QV7_DebugConsole::CMD_WAGON_ANY_SLAY, "magic wagon any slay", false},
    {QV7_DebugConsole::CMD_CP_NUDGE, "magic cp nudge", false},
    {QV7_DebugConsole::CMD_SHATTER, "magic shatter", false},
    {QV7_DebugConsole::CMD_VIEWER_WAGON_1 + 0, "magic viewer wagon 1", true},
    {QV7_DebugConsole::CMD_VIEWER_WAGON_1 + 1, "magic viewer wagon 2", true},
    {QV7_DebugConsole::CMD_VIEWER_WAGON_1 + 2, "magic viewer wagon 3", true},
    {QV7_DebugConsole::CMD_VIEWER_WAGON_1 + 3, "magic viewer wagon 4", true},
    {QV7_DebugConsole::CMD_VIEWER_WAGON_1 + 4, "magic viewer wagon 5", true},
    {QV7_DebugConsole::CMD_VIEWER_WAGON_1 + 5, "magic viewer wagon 6", true},
    {QV7_DebugConsole::CMD_QUICK_QUIT, "magic quick quit", true},
    {QV7_DebugConsole::CMD_FILMS, "magic films", false},
};

bool Down(const uint8_t* keys, int code)
{
    // Bit 7 of the key's state byte is set while the key is down. The code must be below 256.
    return (keys[code] & 0x80) != 0;
}

// Letters, digits, the space and the few signs the commands and their
// numbers need.
bool Typable(char c)
{
    // '\0' is ruled out explicitly in the check below, because strchr would find it as the
    // terminator of this string.
    static const char kSigns[] = " &@'(!)+-/*";
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (c >= '0' && c <= '9') || (c != '\0' && std::strchr(kSigns, c));
}

bool CtrlDown(const uint8_t* keys)
{
    return Down(keys, DIK_LCONTROL) || Down(keys, DIK_RCONTROL);
}
} // namespace

void QV7_DebugConsole::Init()
{
    m_Open = 0;
    // History lines show the prompt too until new text scrolls them out.
    for (char* line : m_Lines)
        std::snprintf(line, kLineSize, "%s", kPrompt);
    m_EnterHeld = 0;
    m_ToggleHeld = 0;
    m_BackHeldMs = m_NextRepeatMs = 0.0f;
}

void QV7_DebugConsole::PrintText(const char* text)
{
    // Moves history lines up by one, dropping the oldest. The input line, the last one, is not
    // touched.
    for (int i = 0; i + 1 < kInputLine; ++i)
        std::memcpy(m_Lines[i], m_Lines[i + 1], kLineSize);
    // Texts keep to the 256 bytes a formatted line gets.
    std::snprintf(m_Lines[kInputLine - 1], kLineSize, "%.255s", text ? text : "");
}

void QV7_DebugConsole::Print(const char* format, ...)
{
    // Formatted output is cut to 255 characters.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    PrintText(text);
}

void QV7_DebugConsole::Update()
{
    // Without a keyboard there is no toggle, no drawing and no typing.
    if (!m_Keyboard)
        return;
    ReadToggle(m_Keyboard);
    if (!m_Open)
        return;
    Draw();
    // With no typed characters handed in, an empty string is read, so only Backspace and Enter can
    // act.
    static const std::string none;
    // Without a frame manager the frame time is 0. ReadTyping raises it to 0.001 ms.
    ReadTyping(m_Keyboard, m_Typed ? *m_Typed : none, g_frameManager ? g_frameManager->m_LastFrameMs : 0.0f);
    // The screen's text fields have read them earlier in this frame.
    if (m_Typed)
        m_Typed->clear();
}

void QV7_DebugConsole::ReadToggle(const uint8_t* keys)
{
    // Releasing either key re-arms the latch, so each new press of the combination toggles once.
    if (!CtrlDown(keys) || !Down(keys, DIK_MULTIPLY))
    {
        m_ToggleHeld = 0;
        return;
    }
    if (m_ToggleHeld)
        return;
    m_Open = !m_Open;
    m_ToggleHeld = 1;
}

void QV7_DebugConsole::Draw() const
{
    // If any of these is missing, nothing is drawn, but typing and commands still work.
    if (!g_screen2D || !g_device || !g_frameManager || !g_frameManager->m_ConsoleFont)
        return;
    D3DVIEWPORT9 viewport{};
    g_device->GetViewport(&viewport);
    const float width = float(viewport.Width);
    g_screen2D->Begin2D();
    g_screen2D->DrawConsoleBackground(0.0f, 0.0f, width, kBottom);
    g_screen2D->DrawLine2D(kRuleColour, 0.0f, kBottom, width, kBottom);
    g_screen2D->End2D();
    // The input line is drawn last, at y = 322.
    for (int i = 0; i < kLines; ++i)
        g_frameManager->m_ConsoleFont->DrawText(2.0f, kLineHeight * float(i), kTextColour, m_Lines[i]);
}

void QV7_DebugConsole::Type(char c)
{
    char* line = m_Lines[kInputLine];
    const size_t length = std::strlen(line);
    // Caps the line at 255 characters, prompt included, inside a 260-byte buffer. A length of 254
    // still takes a character; 255 refuses it.
    if (length + 1 < 256)
    {
        line[length] = c;
        line[length + 1] = '\0';
    }
}

void QV7_DebugConsole::Backspace()
{
    char* line = m_Lines[kInputLine];
    const size_t length = std::strlen(line);
    // Never erases the prompt.
    if (length > std::strlen(kPrompt))
        line[length - 1] = '\0';
}

void QV7_DebugConsole::ReadTyping(const uint8_t* keys, const std::string& typed, float frameMs)
{
    // Ctrl is the toggle's key: nothing is typed while it is down.
    if (!CtrlDown(keys))
        for (char c : typed)
            if (Typable(c))
                Type(c);
    // The first frame erases once and schedules a repeat at 500 ms. Every later 50 ms of holding
    // erases once more. One 620 ms frame erases once at the start and then three more times, at
    // 500, 550 and 600.
    if (Down(keys, DIK_BACK))
    {
        if (m_BackHeldMs == 0.0f)
        {
            Backspace();
            m_NextRepeatMs = kRepeatDelayMs;
        }
        // The floor makes the held time non-zero after the first frame, even at 0 ms, so the first
        // erase is not repeated.
        m_BackHeldMs += std::max(frameMs, 0.001f);
        for (; m_BackHeldMs >= m_NextRepeatMs; m_NextRepeatMs += kRepeatMs)
            Backspace();
    }
    else
        m_BackHeldMs = 0.0f;
    // Runs after the typing, so characters typed in the same frame as Enter belong to the command.
    // It fires only on the frame Enter goes down.
    if (Down(keys, DIK_RETURN) && !m_EnterHeld)
        ExecuteCommand();
    m_EnterHeld = Down(keys, DIK_RETURN) ? 1 : 0;
}

int QV7_DebugConsole::MatchCommand(const std::string& text)
{
    // Expects lower-case text. It returns the first matching entry in table order.
    for (const CommandEntry& entry : kCommands)
        if (entry.exact ? text == entry.text : text.find(entry.text) != std::string::npos)
            return entry.command;
    return 0;
}

std::string QV7_DebugConsole::Run(int command, const std::string& text)
{
    switch (command)
    {
    case CMD_CLS:
        // Init would close the console, so it is reopened. Init also clears the key latches and
        // the Backspace timing.
        Init();
        m_Open = 1;
        return "";
    case CMD_PROBE_UP:
    case CMD_PROBE_OUT:
    {
        // One switch drives both the settings' debug flag and the FPS display. Either target is
        // skipped when missing.
        const int on = command == CMD_PROBE_UP ? 1 : 0;
        if (g_windowsData)
            g_windowsData->m_Settings.Debug = on;
        if (g_frameManager)
            g_frameManager->m_ShowFps = on;
        return on ? "> Debug Mode Enabled" : "> Debug Mode Disabled";
    }
    case CMD_QUICK_QUIT:
        // The frame gate ends the program at its next call, as it does when the window goes.
        if (g_windowsData)
            g_windowsData->m_Quit = 1;
        return "";
    default:
        // Every other command gets the full lower-case text, so its handler can read arguments
        // after the matched words.
        return m_GameCommand ? m_GameCommand(command, text) : "> Invalid, QV7MapSystem not loaded!";
    }
}

void QV7_DebugConsole::ExecuteCommand()
{
    // The raw input line is echoed, prompt and original case included, before any reply.
    PrintText(m_Lines[kInputLine]);
    std::string text = InputText();
    // Lower-casing makes matching case-insensitive. The original casing survives only in the echo.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const int command = MatchCommand(text);
    const std::string reply = command ? Run(command, text) : "> Unknown Command";
    // An empty reply, as from cls and quick quit, adds no line.
    if (!reply.empty())
        PrintText(reply.c_str());
    std::snprintf(m_Lines[kInputLine], kLineSize, "%s", kPrompt);
}

void EchoToDebugConsole(const char* text)
{
    // While no console exists, the text is dropped.
    if (g_debugConsole)
        g_debugConsole->PrintText(text);
}
