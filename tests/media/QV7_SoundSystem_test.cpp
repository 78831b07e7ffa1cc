// The sound system on the null sound back-end: loading from the sound packs,
// the volume rules, positional one-shots and persistent instances, pause,
// the per-frame clean-up, music looping, and every failure path logging its
// lines while the game goes on.
#include "SoundTestSupport.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_FrameManager.h"
#include "media/QV7_SoundSystem.h"
#include "platform/io/BinaryWriter.h"

namespace
{
using namespace snd;

// Also expects the read to succeed; the starting 1 lies above the DirectSound volume range, so a
// failed read cannot pass as 0.
int VolumeOf(SoundBuffer& buffer)
{
    int32_t volume = 1;
    EXPECT_EQ(buffer.GetVolume(volume), DS_OK);
    return volume;
}
// Gives 0 when the read leaves the value unchanged, the same value a stopped buffer reports;
// compared with the DSBSTATUS_PLAYING and DSBSTATUS_LOOPING flags.
uint32_t StatusOf(SoundBuffer& buffer)
{
    uint32_t status = 0;
    buffer.GetStatus(status);
    return status;
}

// Adds a standard sound pack, a device start and timed frames to SoundTestBase, whose m_Dir,
// Logged, LogIndex, CapturedLog and Settings the tests use.
class SoundSystemTest : public SoundTestBase
{
  protected:
    // Front end: Sfx1 (1 s) then Sfx2 (0.5 s); map 4: Sfx3, Sfx4. Effects:
    // the horn Sfx10 (0.25 s), the engine Sfx11 and the cannon Sfx12.
    void WriteStandardPack()
    {
        // Rows are map key, first piece and second piece: map 4 plays Sfx3 and Sfx4, the front-end
        // row Sfx1 and Sfx2, and map 5 has Sfx3 and no second piece (-1).
        ASSERT_TRUE(SaveMusicTable(m_Dir + "GraphicsSfx.dat", {{4, 3, 4}, {kFrontEndMusicKey, 1, 2}, {5, 3, -1}}));
        // SOUND_HORN has file -1, so its slot stays empty; SOUND_ENGINEX reuses file 11 under a
        // name no slot has.
        ASSERT_TRUE(SaveSoundEffectTable(m_Dir + "SndSfx.dat", {{"SOUND_STARTHORN", 10},
                                                                {"SOUND_ENGINE", 11},
                                                                {"SOUND_CANNON", 12},
                                                                {"SOUND_HORN", -1},
                                                                {"SOUND_ENGINEX", 11}}));
        WriteSfx(1, 1.0);
        WriteSfx(2, 0.5);
        WriteSfx(3, 0.5);
        WriteSfx(4, 0.5);
        WriteSfx(10, 0.25);
        WriteSfx(11, 0.5);
        WriteSfx(12, 0.2);
    }

    std::unique_ptr<QV7_SoundSystem> Start()
    {
        auto sound = std::make_unique<QV7_SoundSystem>();
        // Opens the device with no window handle; the load calls do nothing until the device has
        // been opened.
        EXPECT_TRUE(sound->InitDevice(nullptr));
        return sound;
    }

    // One race frame of the given length, as the frame manager measured it.
    void Frame(QV7_SoundSystem& sound, float ms)
    {
        // Created on the first Frame only, so an Update before it sees no frame manager and lets
        // no time pass, as the one-shot test relies on.
        if (!m_Frames)
            m_Frames = std::make_unique<QV7_FrameManager>();
        // Update advances the one-shots by this many milliseconds.
        m_Frames->m_LastFrameMs = ms;
        sound.Update();
    }

    std::unique_ptr<QV7_FrameManager> m_Frames;
};

TEST_F(SoundSystemTest, ConstructionReadsTheMusicTable)
{
    WriteStandardPack();
    QV7_SoundSystem sound;
    EXPECT_EQ(g_soundSystem, &sound);
    // The front-end row goes to m_FrontEndMusicA and B, leaving the rows of maps 4 and 5 in file
    // order.
    ASSERT_EQ(sound.m_MusicTable.Count(), 2);
    EXPECT_EQ(sound.m_MusicTable[0]->key, 4);
    EXPECT_EQ(sound.m_MusicTable[1]->sfxB, -1);
    EXPECT_EQ(sound.m_FrontEndMusicA, 1);
    EXPECT_EQ(sound.m_FrontEndMusicB, 2);
}

TEST_F(SoundSystemTest, MissingTablesLeaveEverythingEmpty)
{
    {
        QV7_SoundSystem sound;
        // A missing GraphicsSfx.dat is logged and leaves the front-end pair at -1; the device
        // still opens and loading finds nothing.
        EXPECT_TRUE(Logged("ERROR: Sounds: Failed to open: " + m_Dir + "GraphicsSfx.dat"));
        EXPECT_EQ(sound.m_FrontEndMusicA, -1);
        ASSERT_TRUE(sound.InitDevice(nullptr));
        sound.LoadMenuSounds();
        EXPECT_EQ(sound.m_MusicA, nullptr);
        EXPECT_EQ(sound.m_Slots[SOUND_STARTHORN], nullptr);
    }
    // Destruction clears g_soundSystem.
    EXPECT_EQ(g_soundSystem, nullptr);
}

TEST_F(SoundSystemTest, DeviceStartLogsTheCaps)
{
    auto sound = Start();
    const char* expected[] = {
        "INFO: Loading Direct Sound Device",
        "INFO: DirectSound Caps: Driver IS certified for DirectSound.",
        "INFO: DirectSound Caps: DirectSound driver installed.",
        "INFO: DirectSound Caps: The device supports all sample rates.",
        "INFO: DirectSound Caps: Sample Rate Min: 100 Max: 200000",
        "INFO: DirectSound Caps: 0 bytes free memory on the hardware sound card. (can be shared with CPU memory)",
    };
    // Each line must be logged after the one before it.
    int last = -1;
    for (const char* line : expected)
    {
        const int at = LogIndex(line);
        EXPECT_GT(at, last) << line;
        last = at;
    }
    EXPECT_EQ(sound->m_Disabled, 0);
}

TEST_F(SoundSystemTest, DeviceFailuresDisableSoundWithTheirLines)
{
    struct Case
    {
        null::Call call;
        HRESULT hr;
        bool result;
        std::vector<std::string> lines;
    };
    // Create and SetCooperativeLevel failures make InitDevice return false and disable sound; a
    // GetCaps failure is only logged and the driver counted as not certified. Codes with no text
    // of their own log Unknown Error.
    const Case cases[] = {
        {null::Call::Create,
         DSERR_NODRIVER,
         false,
         {"WARNING: Direct Sound Device Failed, Music & Sound will be disabled",
          "WARNING: DirectSoundCreate8: No sound driver is available for use, or the given GUID is not a valid "
          "DirectSound device ID."}},
        {null::Call::Create,
         DSERR_OUTOFMEMORY,
         false,
         {"ERROR: DirectSoundCreate8: The DirectSound subsystem could not allocate sufficient memory to complete "
          "the caller's request. "}},
        {null::Call::Create, DSERR_GENERIC, false, {"ERROR: DirectSoundCreate8: Unknown Error "}},
        {null::Call::SetCooperativeLevel,
         DSERR_ALLOCATED,
         false,
         {"WARNING: Direct Sound SetCooperativeLevel Failed, Music & Sound will be disabled",
          "ERROR: DirectSound->SetCooperativeLevel: The request failed because resources, such as a priority "
          "level, were already in use by another caller. "}},
        {null::Call::SetCooperativeLevel, DSERR_BUFFERLOST, false,
         {"ERROR: DirectSound->SetCooperativeLevel: Unknown Error "}},
        {null::Call::GetCaps,
         DSERR_GENERIC,
         true,
         {"ERROR: DirectSound->GetCaps: An undetermined error occurred inside the DirectSound subsystem. ",
          "WARNING: DirectSound Caps: Driver is NOT certified for DirectSound."}},
    };
    WriteStandardPack();
    for (const Case& c : cases)
    {
        null::ClearFailures();
        null::SetFailure(c.call, c.hr);
        // Cleared so Logged sees only this case's lines.
        CapturedLog().clear();
        QV7_SoundSystem sound;
        EXPECT_EQ(sound.InitDevice(nullptr), c.result) << c.lines[0];
        EXPECT_EQ(sound.m_Disabled, c.result ? 0 : 1) << c.lines[0];
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Logged(line)) << line;
        // Nothing below may fail or load anything once sound is off.
        null::ClearFailures();
        sound.LoadMenuSounds();
        // The music is checked only when the device failed, since the pack is present and would
        // load otherwise.
        if (!c.result)
        {
            EXPECT_EQ(sound.m_MusicA, nullptr);
        }
    }
}

TEST_F(SoundSystemTest, SoundDisabledInTheSettings)
{
    WriteStandardPack();
    // Switched off in the settings, InitDevice still returns true but makes no device, and the map
    // load stays empty.
    Settings().INIT_SoundEnabled = 0;
    QV7_SoundSystem sound;
    EXPECT_TRUE(sound.InitDevice(nullptr));
    EXPECT_TRUE(Logged("INFO: Sound & Music disabled in Game Settings"));
    EXPECT_EQ(sound.m_Disabled, 1);
    EXPECT_EQ(sound.m_Device, nullptr);
    sound.LoadMapSounds(4);
    EXPECT_EQ(sound.m_MusicA, nullptr);
    EXPECT_EQ(sound.m_LoadedSounds.Count(), 0);
}

TEST_F(SoundSystemTest, EveryCallIsSafeWithoutADevice)
{
    WriteStandardPack();
    QV7_SoundSystem sound; // InitDevice never called
    SoundEntry entry;      // not loaded
    SoundInstance instance;
    sound.LoadMenuSounds();
    sound.LoadMapSounds(4);
    EXPECT_EQ(sound.LoadSfx(m_Dir + "Sfx1.dat", false), nullptr);
    // Each call is made with nullptr and with an entry that was never loaded, and each must do
    // nothing.
    for (SoundEntry* e : {static_cast<SoundEntry*>(nullptr), &entry})
    {
        sound.PlaySound(e, true);
        sound.StopSound(e);
        EXPECT_FALSE(sound.KeepPlaying(e));
        sound.SetVolume(e, -100);
        sound.PlaySoundAt(e, 0, 0, 0);
        EXPECT_EQ(sound.CreateInstance(e), nullptr);
    }
    for (SoundInstance* i : {static_cast<SoundInstance*>(nullptr), &instance})
    {
        sound.UpdateInstance(i, 0, 0, 0);
        sound.PlayInstance(i);
        sound.StopInstance(i);
        sound.SetInstanceFrequency(i, 20000);
    }
    // Pause, the paused stop and a timed frame also run without a device.
    sound.Pause(1);
    sound.StopAllWhilePaused();
    sound.Pause(0);
    Frame(sound, 16.0f);
}

TEST_F(SoundSystemTest, MenuSoundsAreTheFrontEndPairAndTheStartHorn)
{
    WriteStandardPack();
    auto sound = Start();
    // The menu loads the front-end pair and, of the effects, only the SOUND_STARTHORN rows, so
    // three entries.
    sound->LoadMenuSounds();
    ASSERT_NE(sound->m_MusicA, nullptr);
    ASSERT_NE(sound->m_MusicB, nullptr);
    EXPECT_NEAR(sound->m_MusicA->m_DurationMs, 1000.0f, 0.5f);
    // One second at 8000 Hz decodes to 16000 bytes, two bytes per sample frame.
    EXPECT_EQ(sound->m_MusicA->m_DecodedSize, 16000u);
    EXPECT_EQ(sound->m_MusicA->m_Info.rate, 8000);
    EXPECT_EQ(sound->m_MusicA->m_Pcm.size(), 16000u);
    ASSERT_NE(sound->m_Slots[SOUND_STARTHORN], nullptr);
    for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot)
        if (slot != SOUND_STARTHORN)
        {
            EXPECT_EQ(sound->m_Slots[slot], nullptr) << kSoundSlotNames[slot];
        }
    EXPECT_EQ(sound->m_LoadedSounds.Count(), 3);
    EXPECT_TRUE(Logged("Info: Loading " + m_Dir + "Sfx1.dat"));
    EXPECT_TRUE(Logged("Info: Loading Done"));
}

TEST_F(SoundSystemTest, MapSoundsLoadThePairAndEveryEffect)
{
    WriteStandardPack();
    auto sound = Start();
    // Map 4 loads its pair and every effect row with a file: start horn, engine, cannon and
    // SOUND_ENGINEX, six entries in all.
    sound->LoadMapSounds(4);
    ASSERT_NE(sound->m_MusicA, nullptr);
    ASSERT_NE(sound->m_MusicB, nullptr);
    ASSERT_NE(sound->m_Slots[SOUND_ENGINE], nullptr);
    ASSERT_NE(sound->m_Slots[SOUND_CANNON], nullptr);
    EXPECT_EQ(sound->m_Slots[SOUND_HORN], nullptr); // file number -1
    // Pair, start horn, engine, cannon and the unnamed "SOUND_ENGINEX".
    ASSERT_EQ(sound->m_LoadedSounds.Count(), 6);
    // Only the engine slot's buffer gets frequency control; the same file loaded under
    // SOUND_ENGINEX, the sixth entry, gets none and sits in no slot.
    EXPECT_TRUE(sound->m_Slots[SOUND_ENGINE]->m_Buffer->Flags() & DSBCAPS_CTRLFREQUENCY);
    EXPECT_FALSE(sound->m_Slots[SOUND_CANNON]->m_Buffer->Flags() & DSBCAPS_CTRLFREQUENCY);
    SoundEntry* unnamed = sound->m_LoadedSounds[5];
    EXPECT_FALSE(unnamed->m_Buffer->Flags() & DSBCAPS_CTRLFREQUENCY);
    for (SoundEntry* slot : sound->m_Slots)
        EXPECT_NE(slot, unnamed);

    // A row without its second piece.
    sound->LoadMapSounds(5);
    EXPECT_NE(sound->m_MusicA, nullptr);
    EXPECT_EQ(sound->m_MusicB, nullptr);
    EXPECT_FALSE(sound->KeepPlaying(sound->m_MusicB));
}

TEST_F(SoundSystemTest, AMapWithoutARowGetsNoSound)
{
    WriteStandardPack();
    auto sound = Start();
    sound->LoadMapSounds(4);
    // An unknown map logs the warning and clears what map 4 had loaded, leaving no music, slots or
    // entries.
    sound->LoadMapSounds(77);
    EXPECT_TRUE(Logged(
        "***WARNING*** Sound System MapNumber 77 requested, no object in sound database with number found."));
    EXPECT_EQ(sound->m_MusicA, nullptr);
    EXPECT_EQ(sound->m_MusicB, nullptr);
    for (SoundEntry* slot : sound->m_Slots)
        EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(sound->m_LoadedSounds.Count(), 0);
}

TEST_F(SoundSystemTest, TwoStartHornsInFrontEndModeLeaveTheLaterInTheSlot)
{
    WriteStandardPack();
    // Two SOUND_STARTHORN rows, files 10 and 11; the cannon is skipped in the menu.
    ASSERT_TRUE(SaveSoundEffectTable(m_Dir + "SndSfx.dat",
                                     {{"SOUND_STARTHORN", 10}, {"SOUND_CANNON", 12}, {"SOUND_STARTHORN", 11}}));
    auto sound = Start();
    sound->LoadMenuSounds();
    ASSERT_EQ(sound->m_LoadedSounds.Count(), 4);
    // Entries are A, B, horn 10 and horn 11; the slot holds the later one, whose 500 ms shows it
    // is Sfx11.
    EXPECT_EQ(sound->m_Slots[SOUND_STARTHORN], sound->m_LoadedSounds[3]);
    EXPECT_NEAR(sound->m_Slots[SOUND_STARTHORN]->m_DurationMs, 500.0f, 0.5f);
}

TEST_F(SoundSystemTest, MusicVolumeSetsTheStoredVolumeOfEverySound)
{
    WriteStandardPack();
    // Volumes are hundredths of a decibel: 100 gives 0, 50 gives −(100 − 50) × 50 = −2500 and 1
    // gives −99 × 50 = −4950, while 0 gives −10000 rather than −5000.
    for (auto [music, expected] : {std::pair{0, -10000}, {100, 0}, {50, -2500}, {1, -4950}})
    {
        Settings().MusicVolume = music;
        auto sound = Start();
        sound->LoadMenuSounds();
        EXPECT_EQ(sound->m_MusicA->m_Volume, expected) << music;
        // The start horn, an effect, is set from MusicVolume too.
        EXPECT_EQ(sound->m_Slots[SOUND_STARTHORN]->m_Volume, expected) << music;
        sound->PlaySound(sound->m_MusicA, false);
        // The stored volume reaches the buffer when it is played.
        EXPECT_EQ(VolumeOf(*sound->m_MusicA->m_Buffer), expected) << music;
    }
}

TEST_F(SoundSystemTest, BrokenSoundFilesLeaveTheirSlotEmpty)
{
    WriteStandardPack();
    std::filesystem::remove(m_Dir + "Sfx12.dat");
    // Sfx12 missing, Sfx11 three hundred bytes of filler and Sfx10 an Ogg Vorbis stream with no
    // samples: each leaves its slot null while the music still loads.
    WriteRawFile("Sfx11.dat", std::vector<uint8_t>(300, 0x33));
    WriteRawFile("Sfx10.dat", EncodeOggVorbis({}, 1, 8000)); // opens, but no sound
    auto sound = Start();
    sound->LoadMapSounds(4);
    EXPECT_EQ(sound->m_Slots[SOUND_CANNON], nullptr);
    EXPECT_EQ(sound->m_Slots[SOUND_ENGINE], nullptr);
    EXPECT_EQ(sound->m_Slots[SOUND_STARTHORN], nullptr);
    EXPECT_TRUE(Logged("ERROR: FAILED to Load (acces filename) Music or Sound " + m_Dir + "Sfx12.dat"));
    EXPECT_TRUE(Logged("ERROR: Vorbis: the stream holds no sound."));
    EXPECT_NE(sound->m_MusicA, nullptr);
}

// A broken name in SndSfx.dat is a broken data file like any other: the load
// throws CDException to whoever loads the sounds. With sound disabled the
// table is never read.
TEST_F(SoundSystemTest, ABrokenEffectNameThrowsFromTheSoundLoads)
{
    WriteStandardPack();
    BinaryWriter table;
    // The count promises two rows; the second stops after a zero length.
    table.WriteInt32(2);
    WriteString("SOUND_STARTHORN", table);
    table.WriteInt32(10);
    table.WriteInt32(0); // the second name is empty
    ASSERT_TRUE(table.SaveToFile(m_Dir + "SndSfx.dat"));
    {
        auto sound = Start();
        // Both load paths throw, and the crash line is logged.
        EXPECT_THROW(sound->LoadMenuSounds(), CDException);
        EXPECT_THROW(sound->LoadMapSounds(4), CDException);
        EXPECT_TRUE(Logged(
            "Critical Problem, File Broken, Application will crash to avoid any additional problems."));
    }
    Settings().INIT_SoundEnabled = 0;
    auto silent = Start();
    EXPECT_NO_THROW(silent->LoadMenuSounds());
}

TEST_F(SoundSystemTest, BufferFailuresAreLoggedAndTheEntryStaysUnloaded)
{
    WriteStandardPack();
    auto sound = Start();
    // A CreateSoundBuffer failure with DSERR_BADFORMAT logs its own text; DSERR_NODRIVER has none
    // here and logs Unknown Error.
    null::SetFailure(null::Call::CreateSoundBuffer, DSERR_BADFORMAT);
    EXPECT_EQ(sound->LoadSfx(m_Dir + "Sfx1.dat", false), nullptr);
    EXPECT_TRUE(Logged("ERROR: DirectSound, CreateSoundBuffer: The specified wave format is not supported. "));
    null::SetFailure(null::Call::CreateSoundBuffer, DSERR_NODRIVER);
    EXPECT_EQ(sound->LoadSfx(m_Dir + "Sfx1.dat", false), nullptr);
    EXPECT_TRUE(Logged("ERROR: DirectSound, CreateSoundBuffer: Unknown Error"));
    // The buffer failure is cleared before Lock is made to fail.
    null::ClearFailures();
    null::SetFailure(null::Call::Lock, DSERR_BUFFERLOST);
    EXPECT_EQ(sound->LoadSfx(m_Dir + "Sfx1.dat", false), nullptr);
    EXPECT_TRUE(Logged("ERROR: DirectSound, Buffer->Lock: The buffer memory has been lost and must be restored. "));
    // Each failed LoadSfx still adds an entry, left with m_Loaded at 0.
    ASSERT_EQ(sound->m_LoadedSounds.Count(), 3);
    for (SoundEntry* entry : sound->m_LoadedSounds)
        EXPECT_EQ(entry->m_Loaded, 0);
}

TEST_F(SoundSystemTest, PositionalVolumeFallsWithDistance)
{
    WriteStandardPack();
    struct Case
    {
        int soundVolume;
        float distance;
        bool plays;
        int volume;
    };
    // At SoundVolume v the base is −(100 − v) × 50 and each unit of distance takes off half a
    // volume unit: 100 at 5000 gives −2500, 30 at 2000 gives −3500 − 1000 = −4500. A level of
    // −5000 or less is not played, so 10000 at 100 and 3000 at 30 are silent, and 0 never plays.
    const Case cases[] = {
        {100, 0.0f, true, 0},        {100, 5000.0f, true, -2500}, {100, 9999.0f, true, -4999},
        {100, 10000.0f, false, 0},   {100, 25000.0f, false, 0},   {30, 2000.0f, true, -4500},
        {30, 3000.0f, false, 0},     {30, 3500.0f, false, 0},     {0, 0.0f, false, 0},
    };
    QV7_Camera camera;
    camera.SetEye(100.0f, 50.0f, -20.0f);
    for (const Case& c : cases)
    {
        Settings().SoundVolume = c.soundVolume;
        auto sound = Start();
        sound->LoadMapSounds(4);
        SoundEntry* cannon = sound->m_Slots[SOUND_CANNON];
        // Along a diagonal, so all three axes count.
        const float d = c.distance / std::sqrt(3.0f);
        sound->PlaySoundAt(cannon, 100.0f + d, 50.0f + d, -20.0f + d);
        ASSERT_EQ(cannon->m_OneShots.Count(), c.plays ? 1 : 0) << c.soundVolume << " " << c.distance;
        if (!c.plays)
            continue;
        SoundBuffer& buffer = *cannon->m_OneShots[0]->m_Buffer;
        EXPECT_NEAR(VolumeOf(buffer), c.volume, 1) << c.soundVolume << " " << c.distance;
        EXPECT_EQ(StatusOf(buffer), DSBSTATUS_PLAYING);
        EXPECT_EQ(StatusOf(*cannon->m_Buffer), 0u); // the duplicate plays, not the sound itself
    }
}

TEST_F(SoundSystemTest, LevelsFollowTheCameraEyeAndNeedNoCamera)
{
    WriteStandardPack();
    Settings().SoundVolume = 100;
    auto sound = Start();
    sound->LoadMapSounds(4);
    // The engine is a persistent instance; UpdateInstance moves it and sets its level from the
    // camera eye.
    SoundInstance* engine = sound->CreateInstance(sound->m_Slots[SOUND_ENGINE]);
    ASSERT_NE(engine, nullptr);
    auto camera = std::make_unique<QV7_Camera>(); // its start eye is (0, 20, 0)
    sound->UpdateInstance(engine, 0.0f, 20.0f, 2000.0f);
    // 2000 from the start eye gives −1000; with the eye at z 1000 it is 1000 away, −500; from
    // 13000 it is 11000 away and stops.
    EXPECT_EQ(VolumeOf(*engine->m_Buffer), -1000);
    // The race camera moves; the next update hears the buggy from there.
    SetCameraEye(0.0f, 20.0f, 1000.0f);
    sound->UpdateInstance(engine, 0.0f, 20.0f, 2000.0f);
    EXPECT_EQ(VolumeOf(*engine->m_Buffer), -500);
    SetCameraEye(0.0f, 20.0f, 13000.0f);
    sound->UpdateInstance(engine, 0.0f, 20.0f, 2000.0f);
    EXPECT_EQ(StatusOf(*engine->m_Buffer), 0u) << "out of hearing";

    // With no camera there is nowhere to hear from: a sound counts as at the
    // listener and plays at the level of the effects volume alone.
    camera.reset();
    // The camera published itself as g_camera and clears it when destroyed.
    ASSERT_EQ(g_camera, nullptr);
    sound->UpdateInstance(engine, 0.0f, 20.0f, 2000.0f);
    // At the listener with SoundVolume 100 the level is 0; at 60 the cannon 50000 away gets −(100
    // − 60) × 50 = −2000.
    EXPECT_EQ(VolumeOf(*engine->m_Buffer), 0);
    Settings().SoundVolume = 60;
    SoundEntry* cannon = sound->m_Slots[SOUND_CANNON];
    sound->PlaySoundAt(cannon, 50000.0f, 0.0f, 0.0f);
    ASSERT_EQ(cannon->m_OneShots.Count(), 1);
    EXPECT_EQ(VolumeOf(*cannon->m_OneShots[0]->m_Buffer), -2000);
}

TEST_F(SoundSystemTest, UpdateDropsOneShotsOnceTheirSoundHasEnded)
{
    WriteStandardPack();
    auto sound = Start();
    sound->LoadMapSounds(4);
    SoundEntry* cannon = sound->m_Slots[SOUND_CANNON]; // 200 ms
    // Each one-shot plays on its own duplicate buffer, so the count rises by one per play and
    // falls as they are dropped.
    const int buffersBefore = null::LiveBufferCount();
    sound->PlaySoundAt(cannon, 0, 0, 0);
    sound->Update(); // no frame manager yet: no time has passed
    EXPECT_EQ(cannon->m_OneShots[0]->m_ElapsedMs, 0.0f);
    Frame(*sound, 100.0f);
    sound->PlaySoundAt(cannon, 0, 0, 0);
    EXPECT_EQ(null::LiveBufferCount(), buffersBefore + 2);
    Frame(*sound, 100.0f); // first at 200: not past its length yet
    EXPECT_EQ(cannon->m_OneShots.Count(), 2);
    // After 0.5 ms more the first one-shot, at 200.5, is past its 200 ms and dropped; the second
    // is at 100.5 and goes after the next 100.
    Frame(*sound, 0.5f);
    ASSERT_EQ(cannon->m_OneShots.Count(), 1);
    EXPECT_FLOAT_EQ(cannon->m_OneShots[0]->m_ElapsedMs, 100.5f);
    Frame(*sound, 100.0f);
    EXPECT_EQ(cannon->m_OneShots.Count(), 0);
    EXPECT_EQ(null::LiveBufferCount(), buffersBefore);
}

TEST_F(SoundSystemTest, PersistentInstancesFollowTheirObject)
{
    WriteStandardPack();
    Settings().SoundVolume = 100;
    QV7_Camera camera;
    camera.SetEye(0.0f, 0.0f, 0.0f);
    auto sound = Start();
    sound->LoadMapSounds(4);
    SoundInstance* engine = sound->CreateInstance(sound->m_Slots[SOUND_ENGINE]);
    ASSERT_NE(engine, nullptr);
    // A new instance is silent at −10000, the DirectSound floor, and stopped until it is updated.
    EXPECT_EQ(VolumeOf(*engine->m_Buffer), -10000);
    EXPECT_EQ(StatusOf(*engine->m_Buffer), 0u);

    sound->UpdateInstance(engine, 0.0f, 0.0f, 2000.0f);
    EXPECT_EQ(engine->m_Z, 2000.0f);
    EXPECT_EQ(VolumeOf(*engine->m_Buffer), -1000);
    // In hearing the instance loops; at 12000 away it drops to −10000 and stops.
    EXPECT_EQ(StatusOf(*engine->m_Buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

    sound->UpdateInstance(engine, 0.0f, 0.0f, 12000.0f);
    EXPECT_EQ(VolumeOf(*engine->m_Buffer), -10000);
    EXPECT_EQ(StatusOf(*engine->m_Buffer), 0u);

    sound->SetInstanceFrequency(engine, 25000);
    uint32_t hertz = 0;
    engine->m_Buffer->GetFrequency(hertz);
    EXPECT_EQ(hertz, 25000u);

    SoundInstance* cannon = sound->CreateInstance(sound->m_Slots[SOUND_CANNON]);
    // The cannon buffer has no frequency control, so the call is refused, yet the instance is
    // still kept in m_Persistent.
    sound->SetInstanceFrequency(cannon, 25000); // no frequency control: no effect
    EXPECT_EQ(cannon->m_Buffer->GetFrequency(hertz), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(sound->m_Slots[SOUND_CANNON]->m_Persistent.Count(), 1);
}

// A held instance played once (a buggy's splash): heard where it was played,
// run on rather than restarted by a second play, silent at its end, out of
// hearing not played at all, and a pause resumes it once, never in a loop.
TEST_F(SoundSystemTest, AnInstancePlayedOnceEndsAndAPauseResumesItOnce)
{
    WriteStandardPack();
    Settings().SoundVolume = 100;
    QV7_Camera camera;
    camera.SetEye(0.0f, 0.0f, 0.0f);
    auto sound = Start();
    sound->LoadMapSounds(4);
    SoundInstance* splash = sound->CreateInstance(sound->m_Slots[SOUND_STARTHORN]); // 0.25 s
    ASSERT_NE(splash, nullptr);

    // 12000 away it is not played at all; 2000 away it plays once at −1000, not looping.
    sound->PlayInstanceOnceAt(splash, 0.0f, 0.0f, 12000.0f); // out of hearing
    EXPECT_EQ(StatusOf(*splash->m_Buffer), 0u);
    sound->PlayInstanceOnceAt(splash, 0.0f, 0.0f, 2000.0f);
    EXPECT_EQ(splash->m_Z, 2000.0f);
    EXPECT_EQ(VolumeOf(*splash->m_Buffer), -1000);
    EXPECT_EQ(StatusOf(*splash->m_Buffer), DSBSTATUS_PLAYING);
    snd::null::AdvanceTime(150.0);
    // A second play 150 ms in runs on: 300 ms after the start the 250 ms sound has ended, where a
    // restart would still be playing.
    sound->PlayInstanceOnceAt(splash, 0.0f, 0.0f, 2000.0f); // runs on to its end
    snd::null::AdvanceTime(150.0);
    EXPECT_EQ(StatusOf(*splash->m_Buffer), 0u);

    sound->PlayInstanceOnceAt(splash, 0.0f, 0.0f, 0.0f);
    // Pause and resume restart it once; 300 ms later it has ended rather than looping.
    sound->Pause(1);
    sound->Pause(0);
    EXPECT_EQ(StatusOf(*splash->m_Buffer), DSBSTATUS_PLAYING);
    snd::null::AdvanceTime(300.0);
    EXPECT_EQ(StatusOf(*splash->m_Buffer), 0u);
}

TEST_F(SoundSystemTest, PauseStopsEverythingAndResumesOnlyPlayingPersistentSounds)
{
    WriteStandardPack();
    auto sound = Start();
    sound->LoadMapSounds(4);
    SoundInstance* engine = sound->CreateInstance(sound->m_Slots[SOUND_ENGINE]);
    SoundInstance* idle = sound->CreateInstance(sound->m_Slots[SOUND_ENGINE]);
    sound->UpdateInstance(engine, 0, 0, 0);
    SoundEntry* explosion = sound->m_Slots[SOUND_CANNON];
    sound->PlaySoundAt(explosion, 0, 0, 0);
    SoundInstance* oneShot = explosion->m_OneShots[0];

    // Pause stops persistent instances and one-shots alike.
    sound->Pause(1);
    EXPECT_EQ(sound->m_Paused, 1);
    EXPECT_EQ(StatusOf(*engine->m_Buffer), 0u);
    EXPECT_EQ(StatusOf(*oneShot->m_Buffer), 0u);
    sound->UpdateInstance(engine, 0, 0, 0); // the race code may still run a frame
    sound->StopAllWhilePaused();
    EXPECT_EQ(StatusOf(*engine->m_Buffer), 0u);

    // Resuming restarts only the engine, which was playing when paused; idle was never played and
    // the one-shot stays stopped with m_WasPlaying 0, so the 250 ms frame drops it past its 200
    // ms.
    sound->Pause(0);
    EXPECT_EQ(sound->m_Paused, 0);
    EXPECT_EQ(StatusOf(*engine->m_Buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(StatusOf(*idle->m_Buffer), 0u);
    EXPECT_EQ(StatusOf(*oneShot->m_Buffer), 0u);
    EXPECT_EQ(oneShot->m_WasPlaying, 0);
    Frame(*sound, 250.0f);
    EXPECT_EQ(explosion->m_OneShots.Count(), 0);

    sound->StopAllWhilePaused(); // not paused: nothing happens
    EXPECT_EQ(StatusOf(*engine->m_Buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(SoundSystemTest, KeepPlayingRunsTheMusicPair)
{
    WriteStandardPack();
    auto sound = Start();
    sound->LoadMenuSounds();
    SoundEntry* a = sound->m_MusicA; // 1 s, played once
    SoundEntry* b = sound->m_MusicB; // 0.5 s, looped
    EXPECT_FALSE(sound->KeepPlaying(a)); // not started
    sound->PlaySound(a, false);
    // Played once, the 1 s piece still plays after 600 ms and has ended after 1100.
    null::AdvanceTime(600);
    EXPECT_TRUE(sound->KeepPlaying(a));
    null::AdvanceTime(500);
    EXPECT_FALSE(sound->KeepPlaying(a));

    sound->PlaySound(b, true);
    EXPECT_EQ(b->m_Looping, 1);
    null::AdvanceTime(1300);
    // Looped, the 0.5 s piece still counts as playing 1300 ms in.
    EXPECT_TRUE(sound->KeepPlaying(b));
    b->m_Buffer->Stop(); // stopped behind the system's back: a looping piece starts again
    EXPECT_TRUE(sound->KeepPlaying(b));
    EXPECT_EQ(StatusOf(*b->m_Buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

    // StopSound clears m_Looping, so KeepPlaying no longer restarts it.
    sound->StopSound(b);
    EXPECT_EQ(b->m_Looping, 0);
    EXPECT_FALSE(sound->KeepPlaying(b));

    sound->SetVolume(b, -1234);
    EXPECT_EQ(b->m_Volume, -1234);
    EXPECT_EQ(VolumeOf(*b->m_Buffer), -1234);
    sound->SetVolume(b, -20000); // kept as given, applied within range
    EXPECT_EQ(VolumeOf(*b->m_Buffer), -10000);
}

TEST_F(SoundSystemTest, PlayAndDuplicateFailuresAreLogged)
{
    WriteStandardPack();
    auto sound = Start();
    sound->LoadMapSounds(4);
    SoundInstance* engine = sound->CreateInstance(sound->m_Slots[SOUND_ENGINE]);
    sound->UpdateInstance(engine, 0, 0, 0);
    // Pausing after the engine was started gives Pause(0) an instance to restart below.
    sound->Pause(1);

    null::SetFailure(null::Call::Play, DSERR_BUFFERLOST);
    sound->PlaySound(sound->m_MusicA, false);
    const int failed = LogIndex("ERROR: Play Sound Failed");
    ASSERT_GE(failed, 0);
    // The reason is logged on the line right after the failure line.
    EXPECT_EQ(CapturedLog()[size_t(failed) + 1],
              "ERROR: Play Sound: The buffer memory has been lost and must be restored. ");
    null::SetFailure(null::Call::Play, DSERR_NODRIVER);
    sound->Pause(0);
    // This failure comes from restarting the paused engine.
    const int undo = LogIndex("ERROR: Undo Pause: Play Sound Failed");
    ASSERT_GE(undo, 0);
    EXPECT_EQ(CapturedLog()[size_t(undo) + 1], "ERROR: Play Sound: Unknown Error");

    null::ClearFailures();
    null::SetFailure(null::Call::DuplicateSoundBuffer, DSERR_OUTOFMEMORY);
    SoundEntry* cannon = sound->m_Slots[SOUND_CANNON];
    // With duplication failing, CreateInstance returns null and PlaySoundAt adds no one-shot;
    // DSERR_BADFORMAT logs the unknown-error text.
    EXPECT_EQ(sound->CreateInstance(cannon), nullptr);
    sound->PlaySoundAt(cannon, 0, 0, 0);
    EXPECT_EQ(cannon->m_Persistent.Count(), 0);
    EXPECT_EQ(cannon->m_OneShots.Count(), 0);
    EXPECT_TRUE(Logged("ERROR: DuplicateSoundBuffer: The DirectSound subsystem could not allocate sufficient "
                       "memory to complete the caller's request. "));
    null::SetFailure(null::Call::DuplicateSoundBuffer, DSERR_BADFORMAT);
    EXPECT_EQ(sound->CreateInstance(cannon), nullptr);
    EXPECT_TRUE(Logged("ERROR: DuplicateSoundBuffer: Uknown Error"));
}

TEST_F(SoundSystemTest, ReloadingFreesEveryInstance)
{
    WriteStandardPack();
    auto sound = Start();
    const int before = null::LiveBufferCount();
    sound->LoadMapSounds(4);
    sound->CreateInstance(sound->m_Slots[SOUND_ENGINE]);
    sound->PlaySoundAt(sound->m_Slots[SOUND_CANNON], 0, 0, 0);
    sound->LoadMenuSounds();
    // Switching to the menu frees the map entries with their instance and one-shot, leaving the
    // three menu buffers; destroying the system frees those too.
    EXPECT_EQ(null::LiveBufferCount(), before + 3);
    sound.reset();
    EXPECT_EQ(null::LiveBufferCount(), before);
}
} // namespace
