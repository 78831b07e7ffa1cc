// The order in which the game's engine makes its parts, takes them down, and
// releases and remakes them around a device reset, seen on the null device's
// record. The record shows what the parts do on the device (the cache's
// states, the frame manager's font textures, the camera's projection, an
// effect's loss and reset, a render surface remade); the places of the parts
// above engine/ show as marks the engine's own calls leave, each with the
// parts alive at that moment; log lines show where they fall.
#include "game/gameengine/QV7_GameEngine.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_RenderSurface.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Screen2D.h"
#include "engine/QV7_Shaders.h"
#include "engine/QV7_TextureList.h"
#include "engine/effects/QV7_EffectSources.h"
#include "gui/QV7_Particles2D.h"
#include "media/QV7_Input.h"
#include "tests/engine/EngineTestSupport.h"
#include "world/QV7_Landscape.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Which of the engine's parts are alive, by the globals each publishes.
std::string Alive()
{
    const std::pair<bool, const char*> parts[] = {
        {g_scene != nullptr, "cache"},         {g_frameManager != nullptr, "frames"},
        {g_shaders != nullptr, "effects"},     {g_particles2D != nullptr, "particles"},
        {g_camera != nullptr, "camera"},       {g_screen2D != nullptr, "2d"},
        {g_menuTextures != nullptr, "menus"},  {g_input != nullptr, "input"},
        {g_landscape != nullptr, "landscape"}, {g_renderSurfaces != nullptr, "surfaces"},
    };
    std::string alive;
    for (const auto& [present, name] : parts)
        if (present)
            alive += alive.empty() ? name : std::string(" ") + name;
    return "[" + alive + "]";
}

void Mark(const std::string& what)
{
    gfx::null::Calls().push_back("* " + what);
}

// The game's engine, leaving a mark in the record at each place of a part
// above engine/ before the part is made, taken down or reset there.
class MarkingEngine : public QV7_GameEngine
{
  public:
    ~MarkingEngine() override { DestroySubsystems(); }

  protected:
    void CreatePartAbove(PartAbove part) override
    {
        Mark("make " + Name(part) + " " + Alive());
        QV7_GameEngine::CreatePartAbove(part);
    }
    void DestroyPartAbove(PartAbove part) override
    {
        Mark("take down " + Name(part) + " " + Alive());
        QV7_GameEngine::DestroyPartAbove(part);
    }
    void PartAboveLostReset(DevicePartAbove part, int lost) override
    {
        const char* names[] = {"landscape", "movie", "menus", "water"};
        Mark(std::string(names[int(part)]) + (lost ? " lost" : " reset"));
        QV7_GameEngine::PartAboveLostReset(part, lost);
    }

  private:
    static std::string Name(PartAbove part)
    {
        const char* names[] = {"particles", "input", "landscape"};
        return names[int(part)];
    }
};

void LogToRecord(const char* text)
{
    Mark(std::string("log ") + text);
}

// What the record holds that tells the parts apart, in order: the marks, a
// run of the cache's states as one line, the font textures, the camera's
// projection, the effect's and the surface's calls.
std::vector<std::string> Timeline()
{
    std::vector<std::string> seen;
    auto add = [&](const std::string& line)
    {
        if (seen.empty() || seen.back() != line)
            seen.push_back(line);
    };
    for (const std::string& call : gfx::null::Calls())
    {
        if (call.rfind("* log ", 0) == 0)
        {
            // The lines the cache, the input devices and the landscape log as they come and go.
            for (const char* line : {"INFO: Loading Scene Class.", "INFO: Initialize Input",
                                     "INFO: Loading Landscape environment.", "INFO: Unload Input"})
                if (call == std::string("* log ") + line)
                    add(call.substr(2));
        }
        else if (call.rfind("* ", 0) == 0)
            add(call.substr(2));
        else if (call.rfind("SetRenderState(", 0) == 0)
            add("cache states");
        else if (call.rfind("CreateTexture(256,256,", 0) == 0)
            add("font texture");
        else if (call.rfind("SetTransform(3,", 0) == 0)
            add("camera projection");
        else if (call.rfind("Effect.On", 0) == 0)
            add("effect " + call.substr(7));
        else if (call.rfind("CreateTexture(40,24,", 0) == 0)
            add("surface remade");
    }
    return seen;
}

class EngineOrderTest : public enginetest::EngineFixture
{
  protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        windows->m_Settings.Debug = 1;
        QV7_Logger::SetConsoleEcho(&LogToRecord);
        auto marking = std::make_unique<MarkingEngine>();
        marking->m_Window = window.get();
        marking->m_FullScreen = 0;
        engine = std::move(marking);
        gfx::null::ClearCalls();
    }
    void TearDown() override
    {
        g_raceSessionLostReset = nullptr;
        EngineFixture::TearDown();
    }
};

TEST_F(EngineOrderTest, PartsAreMadeInTheirOrder)
{
    ASSERT_EQ(engine->Initialize(0), 1);
    const std::vector<std::string> expected = {
        "log INFO: Loading Scene Class.",
        "cache states",
        "font texture",
        "make particles [cache frames effects]",
        "camera projection",
        "make input [cache frames effects particles camera 2d menus]",
        "log INFO: Initialize Input",
        "make landscape [cache frames effects particles camera 2d menus input]",
        "log INFO: Loading Landscape environment.",
    };
    const std::vector<std::string> timeline = Timeline();
    EXPECT_EQ(std::vector<std::string>(timeline.begin(),
                                       timeline.begin() + long(std::min(timeline.size(), expected.size()))),
              expected)
        << testing::PrintToString(timeline);
    EXPECT_EQ(Alive(), "[cache frames effects particles camera 2d menus input landscape surfaces]");
}

TEST_F(EngineOrderTest, PartsAreTakenDownInTheirOrder)
{
    ASSERT_EQ(engine->Initialize(0), 1);
    gfx::null::ClearCalls();
    engine.reset();
    EXPECT_EQ(Timeline(),
              (std::vector<std::string>{
                  "take down landscape [cache frames effects particles camera 2d menus input landscape]",
                  "take down particles [cache frames effects particles camera 2d menus input]",
                  "take down input [cache frames effects input]",
                  "log INFO: Unload Input",
              }));
    EXPECT_EQ(Alive(), "[]");
}

TEST_F(EngineOrderTest, ADeviceResetReleasesAndRemakesThePartsInTheirOrder)
{
    ASSERT_EQ(engine->Initialize(0), 1);
    // An effect, a render surface and a race session, so that each shows
    // when it is released and remade.
    const std::string* bytes = FindEffectSource("Items");
    ASSERT_NE(g_shaders->Create("Items", bytes->data(), unsigned(bytes->size())), nullptr);
    ASSERT_NE(QV7_RenderSurface::Create(40, 24, 40, 24), nullptr);
    g_raceSessionLostReset = [](int lost) { Mark(lost ? "race lost" : "race reset"); };
    gfx::null::ClearCalls();
    ASSERT_EQ(engine->Initialize(1), 1);
    EXPECT_EQ(Timeline(),
              (std::vector<std::string>{// Released before the device is reset...
                                        "effect OnLostDevice()", "landscape lost", "movie lost", "menus lost",
                                        "race lost", "water lost",
                                        // ...and remade after it.
                                        "cache states", "font texture", "effect OnResetDevice()",
                                        "camera projection", "landscape reset", "movie reset", "menus reset",
                                        "race reset", "water reset", "surface remade"}));
}
} // namespace
