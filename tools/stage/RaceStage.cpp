// Builds and tears down the race stage (see RaceStage.h) in the start-up's order.
#include "tools/stage/RaceStage.h"

#include "engine/QV7_DebugConsole.h"
#include "platform/gfx/null/NullGfx.h"
#include "platform/win/Backend.h"
#include "race/session/QV7_DebugCommands.h"
#include "race/session/RaceWiring.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "game/gameengine/QV7_GameEngine.h"
#include "tools/demo/DemoData.h"
#include "world/MapRecord.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <vector>

// Order matters here. The back-ends are chosen before anything reads them, the data folder and
// script exist before the window opens, and sound is made only after the window it is handed.
RaceStage::RaceStage(const RaceStageOptions& options)
{
    UseBackends(options.gl);
    WriteDataAndScript(options);
    OpenWindowAndEngine(options);
    LoadGame();
}

RaceStage::~RaceStage()
{
    // The hook goes first, so no script frame reaches it while the objects below are torn down.
    // The menus go before the items whose texture ids they were handed, and the engine goes before
    // the windows whose window it borrows.
    input::script::SetFrameHook(nullptr);
    quality.reset();
    menus.reset();
    items.reset();
    mapsSort.reset();
    profiles.reset();
    engine.reset();
    windows.reset();
    sound.reset();
    delete g_logger;
    g_logger = nullptr;
    // This overload of remove_all reports a failure through the error code instead of throwing
    // from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}

MapRecord* RaceStage::IslandRecord(int island)
{
    // This is a linear search with the first match winning. Without a maps database, such as
    // before any stage exists, it returns null.
    for (int i = 0; g_mapsSort && i < g_mapsSort->MapCount(); ++i)
        if (MapRecord* map = g_mapsSort->Map(i); map && int(map->mapNumber) == island)
            return map;
    return nullptr;
}

void RaceStage::UseBackends(bool gl)
{
    // The third argument, 1, overwrites any value already in the environment, so a caller's own
    // setting never picks the back-end.
    setenv("QV7_BACKEND", gl ? "real" : "null", 1);
    setenv("QV7_NO_BROWSER", "1", 1);
    if (gl)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        // The stage's player is its input script: beside real graphics the
        // keyboard would otherwise be the window's, and the scripted keys
        // (the stand-in driver's) would never reach the race.
        setenv("QV7_INPUT_BACKEND", "null", 1);
    }
    win::SetBackend(gl ? win::Backend::Real : win::Backend::Null);
    // Nothing reads the null device's call record here; races back to back
    // would spend most of their time writing it.
    gfx::null::Settings().recordCalls = false;
}

void RaceStage::WriteDataAndScript(const RaceStageOptions& options)
{
    // mkdtemp needs a writable buffer ending in six X's, which it replaces in place:
    // "/tmp/qv7-soak-" becomes "/tmp/qv7-soak-XXXXXX" and then a unique name.
    std::vector<char> pattern(options.scratchPattern.begin(), options.scratchPattern.end());
    for (char c : std::string("XXXXXX"))
        pattern.push_back(c);
    pattern.push_back('\0');
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no scratch folder");
    // The trailing slash lets the data folder be built by appending "Data/".
    m_Folder = std::string(pattern.data()) + "/";
    g_programDir = m_Folder;
    g_dataDir = m_Folder + "Data/";
    if (!WriteDemoData(g_dataDir))
        throw std::runtime_error("the demo data could not be written");
    std::string script = "ms " + std::to_string(options.frameMs) + "\n";
    for (int i = 0; i < 2000; ++i)
        script += "wait 1000000\n";
    input::script::StartText(script);
    input::script::SetFrameHook(options.frameHook);
}

void RaceStage::OpenWindowAndEngine(const RaceStageOptions& options)
{
    g_logger = new QV7_Logger();
    windows = std::make_unique<QV7_Windows>();
    windows->LoadSettings();
    // The saved settings are loaded first and then overridden, so a saved full screen or detail
    // level never reaches the stage.
    windows->m_Settings.Windowed = 1;
    windows->m_Settings.Detail = options.detail;
    if (options.gameWindow800x600)
    {
        windows->m_Settings.ScreenWidth = 800;
        windows->m_Settings.ScreenHeight = 600;
    }
    if (!windows->CreateGameWindow())
        throw std::runtime_error("no window");
    engine = std::make_unique<QV7_GameEngine>();
    // The engine borrows the window without owning it; the destructor resets the engine before the
    // windows for that reason.
    engine->m_Window = windows->m_Window.get();
    engine->m_FullScreen = 0;
    if (!engine->Initialize(0))
        throw std::runtime_error("no device");
    if (options.gameWindow800x600)
    {
        windows->m_Window->Move(0, 0, 800, 600);
        engine->Initialize(1);
    }
}

void RaceStage::LoadGame()
{
    sound = std::make_unique<QV7_SoundSystem>();
    sound->InitDevice(windows->m_Window.get());
    sound->LoadMenuSounds();
    items = std::make_unique<QV7_ItemDatabase>();
    mapsSort = std::make_unique<QV7_MapsSort>();
    profiles = std::make_unique<QV7_Profiles>();
    // A single new pilot is made the current profile, so a race has someone to save results for.
    profiles->currentProfile = profiles->AddProfile();
    quality = std::make_unique<QV7_QualitySettings>();
    if (g_debugConsole)
        QV7_DebugCommands::Install(*g_debugConsole);
    menus = std::make_unique<QV7_MenuManager>();
    menus->m_ItemTextureIds = items->TextureIdArray();
    menus->m_ItemTextureIdCount = items->TextureIdCount();
}
