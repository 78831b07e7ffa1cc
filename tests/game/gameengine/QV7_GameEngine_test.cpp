// The game's engine on the null back-end: the parts above engine/ are made
// with the engine's device and gone with it, the debug console reads the
// input devices' keyboard and typed characters through them, and the plain
// engine makes none.
#include "game/gameengine/QV7_GameEngine.h"

#include "engine/QV7_FrameManager.h"
#include "engine/QV7_TextureList.h"
#include "gui/LoadingScreen.h"
#include "gui/QV7_Particles2D.h"
#include "media/QV7_Input.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/null/NullInput.h"
#include "tests/engine/EngineTestSupport.h"
#include "world/QV7_Landscape.h"

namespace
{
using GameEngineTest = enginetest::EngineFixture;

TEST_F(GameEngineTest, ThePartsAboveTheEngineLiveAsLongAsItsDevice)
{
    Start();
    auto& game = static_cast<QV7_GameEngine&>(*engine);
    ASSERT_NE(game.m_Input, nullptr);
    EXPECT_EQ(g_input, game.m_Input);
    EXPECT_EQ(g_particles2D, game.m_Particles2D);
    EXPECT_EQ(g_landscape, game.m_Landscape);
    EXPECT_NE(g_landscape, nullptr);
    // A reset keeps them.
    QV7_Input* input = game.m_Input;
    ASSERT_EQ(engine->Initialize(1), 1);
    EXPECT_EQ(game.m_Input, input);
    engine.reset();
    EXPECT_EQ(g_input, nullptr);
    EXPECT_EQ(g_particles2D, nullptr);
    EXPECT_EQ(g_landscape, nullptr);
}

TEST_F(GameEngineTest, TheDebugConsoleOpensFromTheInputDevicesKeyboard)
{
    Start();
    ASSERT_NE(g_input, nullptr);
    QV7_DebugConsole& console = g_frameManager->m_Console;
    ASSERT_EQ(console.m_Keyboard, g_input->m_KeyState);
    g_input->m_KeyState[input::DIK_LCONTROL] = 0x80;
    g_input->m_KeyState[input::DIK_MULTIPLY] = 0x80;
    g_frameManager->BeginFrame();
    g_frameManager->EndFrame();
    EXPECT_EQ(console.m_Open, 1);
}

// The characters the keyboard's layout types reach the console through the
// input devices' poll: a command comes out as typed on any layout.
TEST_F(GameEngineTest, TheDebugConsoleTypesTheCharactersOfTheKeyboardsLayout)
{
    Start();
    ASSERT_NE(g_input, nullptr);
    QV7_DebugConsole& console = g_frameManager->m_Console;
    input::null::NullInputState& keyboard = input::null::State();
    const auto frame = [&]
    {
        g_input->Poll();
        g_frameManager->BeginFrame();
        g_frameManager->EndFrame();
    };
    keyboard.PressKey(input::DIK_LCONTROL);
    keyboard.PressKey(input::DIK_MULTIPLY);
    frame();
    ASSERT_EQ(console.m_Open, 1);
    keyboard.ReleaseKey(input::DIK_LCONTROL);
    keyboard.ReleaseKey(input::DIK_MULTIPLY);
    // On an AZERTY keyboard "magic" is typed at the QWERTY places of ";aguc".
    keyboard.Type("magic probe up");
    frame();
    EXPECT_EQ(console.InputText(), "magic probe up");
    frame();
    EXPECT_EQ(console.InputText(), "magic probe up") << "a frame's characters type once";
    keyboard.PressKey(input::DIK_RETURN);
    frame();
    keyboard.ReleaseKey(input::DIK_RETURN);
    EXPECT_EQ(windows->m_Settings.Debug, 1);
    input::null::Reset();
}

// A loading screen draws its frames without polling the input devices: the
// characters of the poll before them type once, however many frames follow.
TEST_F(GameEngineTest, TheDebugConsoleTypesACharacterOnceThoughLoadingFramesFollowItsPoll)
{
    input::null::Reset();
    Start();
    ASSERT_NE(g_input, nullptr);
    QV7_DebugConsole& console = g_frameManager->m_Console;
    input::null::NullInputState& keyboard = input::null::State();
    const auto polledFrame = [&]
    {
        g_input->Poll();
        g_frameManager->BeginFrame();
        g_frameManager->EndFrame();
    };
    polledFrame(); // nothing held: the toggle is free
    keyboard.PressKey(input::DIK_LCONTROL);
    keyboard.PressKey(input::DIK_MULTIPLY);
    polledFrame();
    ASSERT_EQ(console.m_Open, 1);
    keyboard.ReleaseKey(input::DIK_LCONTROL);
    keyboard.ReleaseKey(input::DIK_MULTIPLY);
    keyboard.Type("m");
    polledFrame();
    QV7_TextureList loadingPictures(TextureListRole::LoadingScreen);
    for (int percent = 10; percent <= 40; percent += 10)
        DrawLoadingScreen(&loadingPictures, percent, 255.0f, 0);
    EXPECT_EQ(console.InputText(), "m");
    input::null::Reset();
}

// The engine alone calls nothing above engine/.
TEST_F(GameEngineTest, ThePlainEngineMakesNoPartAboveIt)
{
    engine = std::make_unique<QV7_Engine>();
    engine->m_Window = window.get();
    engine->m_FullScreen = 0;
    ASSERT_EQ(engine->Initialize(0), 1);
    EXPECT_EQ(g_input, nullptr);
    EXPECT_EQ(g_particles2D, nullptr);
    EXPECT_EQ(g_landscape, nullptr);
    EXPECT_EQ(g_frameManager->m_Console.m_Keyboard, nullptr);
}
} // namespace
