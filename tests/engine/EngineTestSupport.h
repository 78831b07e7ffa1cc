// An engine with a created device for the engine's component tests: on the
// null back-end (the call record) or, in the *_gl_test files, on the gl one.
#pragma once

#include "engine/QV7_Engine.h"
#include "platform/gfx/null/NullGfx.h"
#include "platform/win/Backend.h"
#include "platform/win/Window.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"
#include "game/gameengine/QV7_GameEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace enginetest
{
// Function-local static, so one log is shared by every test in the process; SetUp clears it so
// each test sees only its own lines.
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> lines;
    return lines;
}
// Installed as the logger's console echo in SetUp, so every echoed text lands in Log() as one
// line.
inline void Capture(const char* text) { Log().emplace_back(text); }
// Matches a whole line exactly, not a substring.
inline bool Logged(const std::string& line) { return std::find(Log().begin(), Log().end(), line) != Log().end(); }

class EngineFixture : public ::testing::Test
{
  protected:
    // Reads width and height here, so a subclass must change them in its constructor, as the
    // camera test does, before SetUp runs.
    void SetUp() override
    {
        if (win::SelectedBackend() == win::Backend::Null)
            gfx::null::ResetSettings();
        Log().clear();
        QV7_Logger::SetConsoleEcho(&Capture);
        windows = std::make_unique<QV7_Windows>();
        win::WindowDesc desc;
        desc.width = width;
        desc.height = height;
        window = win::Window::Create(desc, nullptr);
        ASSERT_TRUE(window);
    }
    // Kept apart from SetUp so a subclass can change settings before the engine exists; it needs
    // SetUp's window, and Initialize(0) returns 1 on success.
    void Start()
    {
        engine = std::make_unique<QV7_GameEngine>();
        engine->m_Window = window.get();
        engine->m_FullScreen = 0;
        ASSERT_EQ(engine->Initialize(0), 1);
    }
    void TearDown() override
    {
        // The engine holds a raw pointer to the window, so it goes first.
        engine.reset();
        window.reset();
        windows.reset();
        QV7_Logger::SetConsoleEcho(nullptr);
        if (win::SelectedBackend() == win::Backend::Null)
            gfx::null::ResetSettings();
    }
    // Default 64 x 48 client size.
    int width = 64, height = 48;
    std::unique_ptr<QV7_Windows> windows;
    std::unique_ptr<win::Window> window;
    std::unique_ptr<QV7_Engine> engine;
};
} // namespace enginetest
