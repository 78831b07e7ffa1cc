// The screen-loop harness: set-up of a null-back-end front end and the scripted page loop.
#include "tests/gui/ScreenLoopHarness.h"

#include "engine/QV7_Engine.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_Screen2D.h"
#include "gui/QV7_MenuManager.h"
#include "media/QV7_Input.h"
#include "platform/gfx/null/NullGfx.h"
#include "platform/input/null/NullInput.h"
#include "platform/win/Clock.h"
#include "platform/win/Window.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Windows.h"
#include "game/gameengine/QV7_GameEngine.h"
#include "tests/gui/FontTestSupport.h"
#include "tools/writers/ImageWriters.h"
#include "tools/writers/MenuFileWriter.h"
#include "tools/writers/TextureContainerWriter.h"

#include <gtest/gtest.h>

#include <ode/ode.h>

namespace screentest
{
namespace
{
// Builds a width by height picture filled with one ARGB colour, passes its pixels through WritePng
// and pairs the result with the compile id, as one entry of a texture container.
TextureContainerRecord SolidPicture(int32_t id, uint32_t width, uint32_t height, uint32_t argb)
{
    ImagePixels pixels;
    pixels.width = width;
    pixels.height = height;
    // The width is widened to size_t before the multiply, so the product is taken in size_t; the
    // 100 x 10 green picture gives 1000 pixels.
    pixels.argb.assign(size_t(width) * height, argb);
    return {id, WritePng(pixels)};
}

// Handles what the window queued at creation, as the game's first passes would.
void DrainMessages()
{
    win::MSG msg;
    // Each message found costs one PumpFrame, and the loop ends at the first PeekMessage that
    // finds nothing queued.
    while (win::PeekMessage(msg, false))
        PumpFrame();
}
} // namespace

ScreenLoopHarness::ScreenLoopHarness() : m_Clock(std::make_unique<win::ManualClock>(1000))
{
    // The data and program folders are saved here and put back by the destructor; both then point
    // at the temporary folder, so the game reads only the files this harness writes.
    m_SavedDataDir = g_dataDir;
    m_SavedProgramDir = g_programDir;
    g_dataDir = m_Data.Path();
    g_programDir = m_Data.Path();
    // Messages left by an earlier case are cleared and this case's manual clock is installed
    // before the window and engine exist, so they start on this clock and an empty queue.
    win::ClearMessageQueue();
    win::SetClockSource(m_Clock.get());
    gfx::null::ResetSettings();
    input::null::Reset();
    input::null::State().hasCursor = true;
    // The game's random numbers and ODE's (its solver orders its rows by
    // them) are the process's and run on from race to race, as they should
    // in a game. A case starts where a new process starts them, so that
    // what it plays does not depend on what the cases before it played.
    GameSRand(GAME_RAND_START_SEED);
    dRandSetSeed(0);

    // The window is created before the engine, because the engine takes the window's pointer; a
    // failure is recorded but construction goes on.
    m_Windows = std::make_unique<QV7_Windows>();
    m_Windows->m_Settings.Windowed = 1;
    m_Windows->m_Settings.Debug = 1; // log lines reach the file
    if (!m_Windows->CreateGameWindow())
        ADD_FAILURE() << "no game window";
    // The menus run at 800 x 600.
    m_Windows->m_Window->Move(0, 0, 800, 600);
    m_Engine = std::make_unique<QV7_GameEngine>();
    m_Engine->m_Window = m_Windows->m_Window.get();
    m_Engine->m_FullScreen = 0;
    if (m_Engine->Initialize(0) != 1)
        ADD_FAILURE() << "the engine did not start";
    // Run after Initialize, so the messages queued at window creation are pumped before the first
    // scripted pass.
    DrainMessages();
}

ScreenLoopHarness::~ScreenLoopHarness()
{
    // Released in reverse order of creation: menus, then engine, then windows; the process-wide
    // clock, input, graphics settings and folders are reset only after that.
    m_Menus.reset();
    m_Engine.reset();
    m_Windows.reset();
    win::ClearMessageQueue();
    win::SetClockSource(nullptr);
    input::null::Reset();
    gfx::null::ResetSettings();
    g_dataDir = m_SavedDataDir;
    g_programDir = m_SavedProgramDir;
}

void ScreenLoopHarness::WriteStandardPicturesAndFonts()
{
    const std::vector<TextureContainerRecord> pictures = {
        SolidPicture(kWhitePicture, 64, 32, 0xFFFFFFFF),  SolidPicture(kRedPicture, 64, 32, 0xFFFF0000),
        SolidPicture(kGreenPicture, 100, 10, 0xFF00FF00), SolidPicture(kKnobPicture, 20, 20, 0xFF0000FF),
        SolidPicture(kBackdrop, 16, 16, 0xFF404040),      SolidPicture(kCursorPicture, 8, 8, 0xFFFFFF00),
        SolidPicture(kTrailPicture, 4, 4, 0xFFFFFFFF),
    };
    EXPECT_TRUE(WriteMenuTextureContainer(DataDir() + "Textures1.qvx", pictures));
    EXPECT_TRUE(WriteFontsFile(DataDir() + "Fonts.qvx", {fonttest::BlockFont(kBlockFont, "Block")}));
}

void ScreenLoopHarness::WriteMenus(const MenuFileRecord& menus, const std::vector<std::string>& strings)
{
    // Reads the language from the window settings, so it needs the constructor to have created
    // m_Windows.
    const std::string language = m_Windows->m_Settings.LanguageVersion;
    EXPECT_TRUE(WriteMenuFile(DataDir() + MenuFileNameFor(language), menus));
    EXPECT_TRUE(WriteMenuStringsFile(DataDir() + "Menu_c.qvx", strings));
}

QV7_MenuManager& ScreenLoopHarness::StartMenus(const MenuFileRecord& menus)
{
    // The files are written before the menu manager is made, so the manager is built over this
    // case's pages.
    WriteStandardPicturesAndFonts();
    WriteMenus(menus);
    m_Menus = std::make_unique<QV7_MenuManager>();
    m_Menus->m_CursorFlag = 1;
    m_Menus->m_CurrentPage = 0;
    return *m_Menus;
}

void ScreenLoopHarness::StopMenus()
{
    m_Menus.reset();
}

void ScreenLoopHarness::Queue(const ScriptedFrame& frame)
{
    win::ManualClock* clock = m_Clock.get();
    // The lambda keeps its own copy of the frame and runs when the null input reaches it in its
    // script, which may be after this call returns.
    input::null::State().QueueFrame(
        [this, frame, clock](input::null::NullInputState& state)
        {
            state.hasCursor = true;
            state.cursorX = int(frame.x);
            state.cursorY = int(frame.y);
            state.mouse.rgbButtons[0] = frame.left ? 0x80 : 0;
            state.mouse.rgbButtons[1] = frame.right ? 0x80 : 0;
            // Every key is cleared first, so only the keys listed in this frame are held; a key
            // left out of the next frame counts as released.
            std::fill(std::begin(state.keys), std::end(state.keys), uint8_t(0));
            for (int key : frame.keys)
                state.PressKey(key);
            state.Type(frame.text);
            // The clock moves on after the input is set and before the observer runs, so the
            // observer sees this frame's input and time.
            clock->Advance(frame.ms);
            if (m_Observer)
                m_Observer();
        });
}

void ScreenLoopHarness::Queue(const std::vector<ScriptedFrame>& frames)
{
    for (const ScriptedFrame& frame : frames)
        Queue(frame);
}

void ScreenLoopHarness::CloseAfterScript()
{
    // Queued as a frame that sets no input; it only posts WM_CLOSE, and only when a game window
    // exists.
    input::null::State().QueueFrame(
        [](input::null::NullInputState&)
        {
            if (g_windowsData && g_windowsData->m_Window)
                win::PostMessage(g_windowsData->m_Window.get(), win::WM_CLOSE);
        });
}

PassResult ScreenLoopHarness::RunPass(const std::function<void()>& fades)
{
    PassResult result;
    result.gate = PumpFrame();
    // On FRAME_QUIT or FRAME_SKIP the pass stops before Poll, so nothing is drawn, clicked stays
    // empty and anyClick stays false.
    if (result.gate == FRAME_QUIT || result.gate == FRAME_SKIP)
        return result;
    // Poll runs before UpdateCurrentPage, so the page is updated with this frame's scripted input.
    g_input->Poll();
    if (g_menuManager)
        g_menuManager->UpdateCurrentPage();
    g_frameManager->BeginFrame();
    const char* clicked = g_menuManager ? g_menuManager->RenderCurrentPage(0) : nullptr;
    if (fades)
    {
        g_screen2D->Begin2D();
        fades();
        g_screen2D->End2D();
    }
    g_frameManager->EndFrame();
    result.anyClick = clicked != nullptr;
    result.clicked = clicked ? clicked : "";
    return result;
}

PassResult ScreenLoopHarness::Step(const ScriptedFrame& frame, const std::function<void()>& fades)
{
    Queue(frame);
    return RunPass(fades);
}

std::vector<std::string> ScreenLoopHarness::Play(const std::vector<ScriptedFrame>& frames)
{
    std::vector<std::string> clicks;
    // One pass per frame, so a ClickAt gives two entries: the press and the release.
    for (const ScriptedFrame& frame : frames)
        clicks.push_back(Step(frame).clicked);
    return clicks;
}

std::vector<ScriptedFrame> ClickAt(float x, float y)
{
    ScriptedFrame press;
    press.x = x;
    press.y = y;
    press.left = true;
    // The release is copied from the press, so both frames share one point and differ only in the
    // left button.
    ScriptedFrame release = press;
    release.left = false;
    return {press, release};
}
} // namespace screentest
