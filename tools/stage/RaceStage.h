// The game as its start-up builds it, for programs that run races without
// the menus in front (the race-frame benchmark, the soak): a scratch folder
// of fresh demo data as the program and data folders, an input script whose
// every frame lasts a fixed time of the game's clock and hands its keys to a
// frame hook, the window, the engine, sound, the item and maps databases, one
// pilot, the quality settings, the debug commands, the race's wiring and the
// menus. The destructor tears it down in the start-up's order and removes
// the folder.
#pragma once

#include "engine/QV7_Engine.h"
#include "gui/QV7_MenuManager.h"
#include "media/QV7_SoundSystem.h"
#include "platform/input/script/ScriptedInput.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/profiles/QV7_Profiles.h"
#include "shell/QV7_Windows.h"
#include "game/startup/QV7_QualitySettings.h"
#include "world/QV7_MapsSort.h"

#include <memory>
#include <string>

struct MapRecord;

struct RaceStageOptions
{
    // The real back-ends (OpenGL on SDL's offscreen driver, no sound card)
    // or the null ones.
    bool gl = false;
    int detail = 3;
    // Game time of one input-script frame, whatever the machine.
    int frameMs = 50;
    // From the splash window to an 800 x 600 game window, as the start-up
    // moves it; otherwise the window stays as it was made.
    bool gameWindow800x600 = false;
    // Called at every script frame with the frame's keys to fill.
    input::script::FrameHook frameHook = nullptr;
    // The scratch folder's name before mkdtemp's six letters.
    std::string scratchPattern = "/tmp/qv7-race-stage-";
};

class RaceStage
{
  public:
    explicit RaceStage(const RaceStageOptions& options);
    ~RaceStage();
    RaceStage(const RaceStage&) = delete;
    RaceStage& operator=(const RaceStage&) = delete;

    // The maps database's record of an island, for its loading picture.
    static MapRecord* IslandRecord(int island);
    const std::string& Folder() const { return m_Folder; }

    std::unique_ptr<QV7_Windows> windows;
    std::unique_ptr<QV7_Engine> engine;
    std::unique_ptr<QV7_SoundSystem> sound;
    std::unique_ptr<QV7_ItemDatabase> items;
    std::unique_ptr<QV7_MapsSort> mapsSort;
    std::unique_ptr<QV7_Profiles> profiles;
    std::unique_ptr<QV7_QualitySettings> quality;
    std::unique_ptr<QV7_MenuManager> menus;

  private:
    void UseBackends(bool gl);
    void WriteDataAndScript(const RaceStageOptions& options);
    void OpenWindowAndEngine(const RaceStageOptions& options);
    void LoadGame();

    std::string m_Folder;
};
