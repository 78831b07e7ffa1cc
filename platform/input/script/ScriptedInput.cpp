// The scripted player of automated runs.
#include "platform/input/script/ScriptedInput.h"

#include "platform/input/null/NullInput.h"
#include "platform/input/script/InputScript.h"
#include "platform/win/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace input::script
{
namespace
{
struct Player
{
    // step indexes steps; frameInStep counts the frames already played of that step's count.
    ParsedScript script;
    size_t step = 0;
    int frameInStep = 0;
    std::unique_ptr<win::ManualClock> clock;
};

// Set once by Begin and never cleared, so Running stays true after the script has ended.
Player* s_player = nullptr;
FrameHook s_frameHook = nullptr;

ParsedScript ReadScript(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        ParsedScript failed;
        failed.error = "cannot be read";
        return failed;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseInputScript(text.str());
}

void Apply(const ScriptFrame& frame)
{
    null::NullInputState& state = null::State();
    // Every key is released each frame, so a key is down only in frames that list it.
    for (uint8_t& key : state.keys)
        key = 0;
    for (int code : frame.keys)
        state.PressKey(code);
    state.Type(frame.text);
    // 0x80 is the pressed bit, as the other input back-ends report it.
    state.mouse.rgbButtons[0] = frame.leftButton ? 0x80 : 0;
    state.hasCursor = true;
    state.cursorX = frame.cursorX;
    state.cursorY = frame.cursorY;
    // The client size is fixed to 800 x 600, the range move and click accept.
    state.clientWidth = 800;
    state.clientHeight = 600;
}

void Begin(ParsedScript script, const char* name)
{
    // Never freed: the clock must outlive everything that reads time at exit.
    Player& player = *new Player;
    player.script = std::move(script);
    // A broken script still runs, with no steps, so the first AdvanceFrame already reports running
    // as false.
    if (!player.script.error.empty())
        std::fprintf(stderr, "qv7: input script %s: %s; the window is closed at once\n", name,
                     player.script.error.c_str());
    // Start from the real time, so times measured before the switch stay in order.
    player.clock = std::make_unique<win::ManualClock>(win::timeGetTime());
    win::SetClockSource(player.clock.get());
    s_player = &player;
}
} // namespace

bool Requested()
{
    const char* path = std::getenv("QV7_INPUT_SCRIPT");
    return path && *path;
}

bool Running()
{
    return s_player != nullptr;
}

void Start()
{
    // Only the first successful call takes effect; StartText and Start share s_player.
    if (s_player || !Requested())
        return;
    const char* path = std::getenv("QV7_INPUT_SCRIPT");
    Begin(ReadScript(path), path);
}

void StartText(const std::string& text)
{
    if (!s_player)
        Begin(ParseInputScript(text), "(text)");
}

void SetFrameHook(FrameHook hook)
{
    s_frameHook = hook;
}

FrameEvents AdvanceFrame()
{
    FrameEvents events;
    if (!s_player)
        return events;
    Player& player = *s_player;
    // Once every step is used, the clock stops advancing and running stays false.
    if (player.step >= player.script.steps.size())
        return events;
    const ScriptStep& step = player.script.steps[player.step];
    // A copy, so the hook's changes last one frame and each repeat starts again from the script's
    // frame.
    ScriptFrame frame = step.frame;
    const bool advance = !s_frameHook || s_frameHook(frame);
    Apply(frame);
    events.running = true;
    events.keyDown = !frame.keys.empty();
    events.leftButtonDown = frame.leftButton;
    player.clock->Advance(frame.ms);
    // When the hook holds, frameInStep does not move and the same frame plays again. For a count
    // of 3, the third frame raises it to 3 and the next step begins.
    if (advance && ++player.frameInStep >= step.count)
    {
        ++player.step;
        player.frameInStep = 0;
    }
    return events;
}
} // namespace input::script
