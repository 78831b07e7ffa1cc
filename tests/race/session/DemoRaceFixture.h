// The stage of the race tests that load a whole race from the demo data:
// the engine with its landscape (null, or gl in *_gl_test files), the demo
// data written into the scratch folder and the game's data and program
// folders pointed at it, the game's window active (frames are drawn, not
// waited for), the item database and one pilot, current; a Detail preset
// when the test names one, and the maps database (the HUD's arrow) when it
// asks for it. A test loads its race with Load (the game's own
// drivers, fades and pages at 100 ms a frame, unless it changes options),
// runs its frames with a RaceLoop when it watches them, and leaves the
// session for TearDown to end.
#pragma once

#include "race/buggies/QV7_ItemDatabase.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "shell/QV7_Globals.h"
#include "tests/world/LandscapeTestSupport.h"
#include "tools/demo/DemoData.h"
#include "world/QV7_MapsSort.h"

#include <memory>
#include <string>

namespace racetest
{
class DemoRaceFixture : public landscapetest::LandscapeFixture
{
  protected:
    void SetUp() override
    {
        LandscapeFixture::SetUp();
        if (HasFatalFailure())
            return;
        savedData = g_dataDir;
        savedProgram = g_programDir;
        ASSERT_TRUE(WriteDemoData(dir));
        g_dataDir = dir;
        g_programDir = dir;
        ChooseSettings();
        windows->m_Active = 1; // the game's window has the focus: frames are drawn, not waited for
        items = std::make_unique<QV7_ItemDatabase>(dir, g_device);
        profiles = std::make_unique<QV7_Profiles>();
        profiles->currentProfile = profiles->AddProfile();
        if (withMapsDatabase)
            maps = std::make_unique<QV7_MapsSort>(dir);
        options.frameMs = [] { return 100.0f; };
    }
    void TearDown() override
    {
        QV7_MapSystem::EndSession(g_mapSystem);
        maps.reset();
        profiles.reset();
        items.reset();
        g_dataDir = savedData;
        g_programDir = savedProgram;
        LandscapeFixture::TearDown();
    }

    // The settings the race is loaded with, chosen once the folders point
    // at the demo data and before anything is loaded.
    virtual void ChooseSettings()
    {
        if (detail >= 0)
            windows->m_Settings.Detail = detail;
    }

    // Island mapNumber loaded for a race of the mode as the race lists load it.
    QV7_MapSystem* Load(int mapNumber, RaceMode mode, int raceIndex)
    {
        return QV7_MapSystem::Load(0, mapNumber, 2, nullptr, mode, raceIndex, options);
    }

    int detail = -1; // the Detail preset; -1 keeps the engine's
    bool withMapsDatabase = false;
    RaceSessionOptions options;
    std::string savedData, savedProgram;
    std::unique_ptr<QV7_ItemDatabase> items;
    std::unique_ptr<QV7_Profiles> profiles;
    std::unique_ptr<QV7_MapsSort> maps;
};
} // namespace racetest
