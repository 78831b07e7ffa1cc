// How a race on demo island 1, played through the keyboard, leaves things
// for the menus: a race ended by a data error silences its engine notes
// before the closing fade, and the menus' texture filtering is in force
// after the device reset that takes the screen back to the menus'
// resolution.
#include "engine/QV7_Engine.h"
#include "media/QV7_SoundSystem.h"
#include "platform/gfx/null/NullGfx.h"
#include "race/physics/RacerWeapons.h"
#include "shell/GameSettings.h"
#include "tests/race/session/ScriptedRace.h"

#include <stdexcept>

namespace
{
bool Playing(SoundInstance* instance)
{
    uint32_t status = 0;
    return instance && snd::Succeeded(instance->m_Buffer->GetStatus(status)) &&
           (status & snd::DSBSTATUS_PLAYING) != 0;
}

struct Filtering
{
    DWORD mag = 0, min = 0, anisotropy = 0;
};

// What samplers 0 and 1 (and the anisotropy of 0 to 3) hold; every sampler
// alike, or the mismatch is reported.
Filtering SamplersNow()
{
    Filtering first;
    for (DWORD sampler = 0; sampler < 4; ++sampler)
    {
        Filtering now;
        g_device->GetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, &now.anisotropy);
        if (sampler < 2)
        {
            g_device->GetSamplerState(sampler, D3DSAMP_MAGFILTER, &now.mag);
            g_device->GetSamplerState(sampler, D3DSAMP_MINFILTER, &now.min);
        }
        if (sampler == 0)
            first = now;
        EXPECT_EQ(now.anisotropy, first.anisotropy) << sampler;
        if (sampler < 2)
        {
            EXPECT_EQ(now.mag, first.mag) << sampler;
            EXPECT_EQ(now.min, first.min) << sampler;
        }
    }
    return first;
}

class RaceSessionEndTest : public racetest::ScriptedRace
{
};

// The engine note plays while the player drives; a broken data file met in
// a race frame ends the race, and the note stops there, before the session's
// teardown fades the screen out.
TEST_F(RaceSessionEndTest, ARaceEndedByADataErrorSilencesItsEngineNotes)
{
    QV7_SoundSystem sound;
    ASSERT_TRUE(sound.InitDevice(nullptr));
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    ASSERT_TRUE(WaitForTheStart());
    for (int frame = 0; frame < 10; ++frame)
        ASSERT_EQ(Frame({KeyOf(KEY_Accelerate)}), RaceLoop::CONTINUE);
    SoundInstance* engine = Player().Weapons().engineSound;
    ASSERT_TRUE(Playing(engine));

    session->physicsGroup->drive = [](QV7_Buggy&) { throw CDException("FILE Map1.chk LINE 12"); };
    ASSERT_EQ(Frame({KeyOf(KEY_Accelerate)}), RaceLoop::FAILED);
    EXPECT_TRUE(harness->Logged("ERROR: QV7_MapSystem Game Session Crash"));
    EXPECT_FALSE(Playing(engine));
    EXPECT_EQ(sound.m_Paused, 1) << "the teardown stops every sound of a paused race";
}

// Detail 0: the race filters linearly. After the race the menus filter as
// well as the adapter offers, anisotropy 4, and they keep it through the
// reset to 800 x 600 that follows and through a later one.
TEST_F(RaceSessionEndTest, TheMenusFilteringOutlivesTheResetsAfterARace)
{
    g_windowsData->m_Settings.Detail = 0;
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    ASSERT_EQ(Frame({}), RaceLoop::CONTINUE);
    Filtering race = SamplersNow();
    EXPECT_EQ(race.mag, DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(race.min, DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(race.anisotropy, 1u);

    loop.reset();
    const size_t resetsBefore = gfx::null::CountCalls("Reset(");
    QV7_MapSystem::EndSession(session);
    session = nullptr;
    EXPECT_GT(gfx::null::CountCalls("Reset("), resetsBefore) << "the menus' resolution comes with a reset";
    Filtering menus = SamplersNow();
    EXPECT_EQ(menus.mag, DWORD(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(menus.min, DWORD(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(menus.anisotropy, 4u);

    g_engine->Initialize(1);
    menus = SamplersNow();
    EXPECT_EQ(menus.mag, DWORD(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(menus.anisotropy, 4u);
}
} // namespace
