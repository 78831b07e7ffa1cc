// The options screen with the demo's pages: presets and the custom tab write
// what they must to Settings.ini, key capture takes a key or keeps the old
// one on Escape or when the tab is left, and the helpers behind the sliders,
// the screen-size list and the key names.
#include "gui/KeyBindingList.h"
#include "gui/QV7_Menu_ComboBox.h"
#include "gui/QV7_Menu_ListBox.h"
#include "media/QV7_Input.h"
#include "media/QV7_Joysticks.h"
#include "menus/QV7_OptionsPages.h"
#include "platform/io/SafeFileSave.h"
#include "platform/win/Ini.h"
#include "race/session/QV7_MapSystem.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Windows.h"
#include "tests/menus/DemoMenuScreens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace
{
constexpr int kEscape = 1, kKeyQ = 16;

int Written(const char* section, const char* key)
{
    return win::GetPrivateProfileIntA(section, key, -999, g_programDir + "Settings.ini");
}

// Counts the whole-file replacements of Settings.ini: one rename each.
class CountedSaves : public FileSystemCalls
{
  public:
    int Rename(const std::string& from, const std::string& to) override
    {
        ++renames;
        return FileSystemCalls::Rename(from, to);
    }
    int renames = 0;
};

class OptionsPages : public DemoMenuScreens
{
  protected:
    void SetUp() override
    {
        DemoMenuScreens::SetUp();
        h.Windows().LoadSettings(); // the controls list's actions
        win::UseIniFileCalls(&saves);
    }
    void TearDown() override
    {
        win::UseIniFileCalls(nullptr);
        DemoMenuScreens::TearDown();
    }
    GameSettings& Settings() { return g_windowsData->m_Settings; }
    // A pad attached and found, as at start-up; the page opens on it.
    input::null::NullJoystick& AttachPad()
    {
        input::null::NullJoystick& pad = input::null::State().AddJoystick("Pad");
        g_input->m_Joysticks->Enumerate(*g_input->m_DirectInput, nullptr);
        std::snprintf(Settings().ControllerDevice, sizeof Settings().ControllerDevice, "Pad");
        return pad;
    }
    QV7_Menu_List* ControlsList()
    {
        menus->m_CurrentPage = menus->FindPageIndex("ID_OPTIONS_CONTROLLERS");
        return static_cast<QV7_Menu_List*>(menus->FindControl("IDCONTROLS", kMenuList));
    }
    // A press held over a key cell (column 1 or 2) of a list row, then let go.
    void ClickCell(int row, int column)
    {
        QV7_Menu_List* list = ControlsList();
        ASSERT_NE(list, nullptr);
        const float x = float(list->m_Left + (column == 1 ? 200 : 350));
        const float y = float(list->m_Top + row * list->RowHeight() + list->RowHeight() / 2);
        // The list takes the cell under a press that lasts beyond its first frame.
        screentest::ScriptedFrame press;
        press.x = x, press.y = y, press.left = true;
        h.Queue(press);
        h.Queue(screentest::ClickAt(x, y));
    }
    // Runs fn once after the frame in which the page first shows the controllers tab.
    void OnControllersTab(std::function<void()> fn)
    {
        h.SetFrameObserver(
            [this, fn, done = false]() mutable
            {
                Observe();
                if (!done && pages.back() == "ID_OPTIONS_CONTROLLERS")
                {
                    done = true;
                    fn();
                }
            });
    }
    // On the custom tab: texture filtering to the slider's right end (16X on
    // the null device), anti-aliasing to its left ("Off"); then away from the
    // page, by its Main menu button or by closing the window.
    void SetTheCustomSlidersAndLeave(bool byMainMenu)
    {
        Idle(40);
        Click("ID_OPTIONS_GRAPHICS", "IDCUSTOM");
        Idle(3);
        Click("ID_OPTIONS_GRAPHICS_CUSTOM", "IDSLI2", 155);
        Idle(3);
        Click("ID_OPTIONS_GRAPHICS_CUSTOM", "IDSLI1", -155);
        Idle(3);
        if (byMainMenu)
        {
            Click("ID_OPTIONS_GRAPHICS_CUSTOM", "IDBACKTOMAINMENU");
            Idle(40); // the tab fades out, the main menu in
        }
        h.CloseAfterScript();
        RunOptionsPage(255.0f);
    }
    CountedSaves saves;
};

TEST_F(OptionsPages, APresetClickIsOneSaveAndTheBestWritesDetailAntiAliasingAndClearsEveryForcedFlag)
{
    Settings().force_Shadow = 1;
    Idle(40);
    Click("ID_OPTIONS_GRAPHICS", "IDOPTIONBOX2");
    Idle(3);
    Click("ID_OPTIONS_GRAPHICS", "IDOPTIONBOX5");
    Idle(2);
    h.CloseAfterScript();
    RunOptionsPage(255.0f);
    EXPECT_EQ(saves.renames, 2) << "one whole-file save per preset";
    EXPECT_EQ(Written("Options", "Detail"), 4);
    EXPECT_EQ(Written("Custom", "FSAA"), 2);
    EXPECT_EQ(Written("Custom", "FSAF"), 2);
    for (const char* key : {"force_FadingObjects", "force_Shadow", "force_Shore", "force_WaterRiples"})
        EXPECT_EQ(Written("Custom", key), 0) << key;
    EXPECT_EQ(Settings().force_Shadow, 0);
}

TEST_F(OptionsPages, OpeningTheCustomTabAloneSwitchesDetailToCustom)
{
    Settings().Detail = 2;
    Idle(40);
    Click("ID_OPTIONS_GRAPHICS", "IDCUSTOM");
    Idle(3);
    h.CloseAfterScript();
    RunOptionsPage(255.0f);
    EXPECT_EQ(Written("Options", "Detail"), -1);
    EXPECT_EQ(Settings().Detail, -1);
    EXPECT_TRUE(Shown("ID_OPTIONS_GRAPHICS_CUSTOM"));
}

TEST_F(OptionsPages, ACapturedKeyCellTakesTheNextKeyInOneSaveAndEscapeKeepsTheOldOne)
{
    const InputCode before = Settings().Keys[KEY_Accelerate][0];
    Idle(40);
    Click("ID_OPTIONS_GRAPHICS", "IDCONTROLLERS");
    Idle(3);
    // Rows 1 and 2 of the list are Accelerate and Reverse.
    ClickCell(1, 1);
    Idle(2, {kKeyQ});
    Idle(3);
    ClickCell(2, 1);
    Idle(2, {kEscape});
    Idle(3);
    h.CloseAfterScript();
    RunOptionsPage(255.0f);
    ASSERT_NE(before, kKeyQ);
    EXPECT_EQ(Settings().Keys[KEY_Accelerate][0], kKeyQ);
    EXPECT_EQ(Written("Keys", "Key1_Accelerate"), kKeyQ);
    EXPECT_EQ(Settings().Keys[KEY_Reverse][0], kKeyActions[KEY_Reverse].key1);
    // All 52 keys went to the file in one safe save; Escape wrote nothing.
    EXPECT_EQ(saves.renames, 1);
    EXPECT_EQ(Written("Keys", "Key2_PreviousWeapon"), -1);
}

// A key cell left waiting, by another tab or by Main menu: the capture ends
// there with the old binding, and the next visit shows the cell's binding,
// not "Press New Key".
TEST_F(OptionsPages, LeavingTheControlsTabEndsAKeyCaptureAndKeepsTheOldBinding)
{
    const InputCode accelerate = Settings().Keys[KEY_Accelerate][0];
    const InputCode reverse = Settings().Keys[KEY_Reverse][0];
    ASSERT_NE(accelerate, kKeyQ);
    ASSERT_NE(reverse, kKeyQ);
    Idle(40);
    Click("ID_OPTIONS_GRAPHICS", "IDCONTROLLERS");
    Idle(3);
    ClickCell(1, 1);
    Idle(2);
    Click("ID_OPTIONS_CONTROLLERS", "IDSOUNDMUSIC");
    Idle(3);
    Click("ID_OPTIONS_SOUND_MUSIC", "IDCONTROLLERS");
    Idle(3);
    Idle(2, {kKeyQ});
    Idle(3);
    ClickCell(2, 1);
    Idle(2);
    Click("ID_OPTIONS_CONTROLLERS", "IDBACKTOMAINMENU");
    Idle(100); // the tab fades out, the main menu in; the next visit starts on what is left
    RunOptionsPage(255.0f);
    EXPECT_EQ(Settings().Keys[KEY_Accelerate][0], accelerate) << "the Q after the other tab bound nothing";
    EXPECT_EQ(ControlsList()->m_ShowSelectedColumnText, 0) << "left by Main menu";

    // The next visit: the cell shows its binding, and a key binds nothing.
    std::vector<int> waiting;
    OnControllersTab([&] { waiting.push_back(ControlsList()->m_ShowSelectedColumnText); });
    Idle(40);
    Click("ID_OPTIONS_GRAPHICS", "IDCONTROLLERS");
    Idle(3);
    Idle(2, {kKeyQ});
    Idle(3);
    h.CloseAfterScript();
    RunOptionsPage(255.0f);
    EXPECT_EQ(waiting, std::vector<int>{0});
    EXPECT_EQ(Settings().Keys[KEY_Accelerate][0], accelerate);
    EXPECT_EQ(Settings().Keys[KEY_Reverse][0], reverse);
}

TEST_F(OptionsPages, AClickOnTheCustomTabStoresItsElevenKeysInOneSave)
{
    Idle(40);
    Click("ID_OPTIONS_GRAPHICS", "IDCUSTOM");
    Idle(3);
    h.SetFrameObserver(
        [this, counted = false]() mutable
        {
            Observe();
            if (!counted && pages.back() == "ID_OPTIONS_GRAPHICS_CUSTOM")
                counted = true, saves.renames = 0; // Detail's own write is behind
        });
    Click("ID_OPTIONS_GRAPHICS_CUSTOM", "IDCHECK4L");
    Idle(3);
    h.CloseAfterScript();
    RunOptionsPage(255.0f);
    EXPECT_EQ(saves.renames, 1);
    EXPECT_EQ(Written("Custom", "force_Shadow"), Settings().force_Shadow);
    EXPECT_NE(Written("Custom", "FSAF"), -999);
}

TEST_F(OptionsPages, TheCustomSlidersAreKeptWhenThePlayerLeavesByMainMenu)
{
    win::WritePrivateProfileStringA("Custom", "FSAA", "4", g_programDir + "Settings.ini");
    SetTheCustomSlidersAndLeave(true);
    EXPECT_EQ(Written("Custom", "FSAF"), 16);
    EXPECT_EQ(Written("Custom", "FSAA"), 0);
    EXPECT_EQ(Settings().FSAF, 16);
    EXPECT_EQ(Settings().FSAA, 0);
    EXPECT_EQ(Written("Options", "Detail"), -1);
    EXPECT_EQ(pages.back(), "ID_MAIN_MENU") << "left through the fade to the main menu";
}

TEST_F(OptionsPages, TheCustomSlidersAreKeptWhenTheWindowIsClosed)
{
    SetTheCustomSlidersAndLeave(false);
    EXPECT_EQ(Written("Custom", "FSAF"), 16);
    EXPECT_EQ(Written("Custom", "FSAA"), 0);
}

// A knob dragged and let go: the volume it shows is the one saved, though
// the click guard still held the press that began the drag.
TEST_F(OptionsPages, DraggedVolumesAreSavedWhereTheKnobsAreLetGo)
{
    Idle(40);
    Click("ID_OPTIONS_GRAPHICS", "IDSOUNDMUSIC");
    Idle(3);
    // The sliders run from x 300 to 700 with a 12-pixel knob: 388 pixels of travel.
    const struct
    {
        float y, fromX, toX;
    } drags[] = {{246.0f, 320.0f, 600.0f}, {316.0f, 650.0f, 400.0f}};
    for (const auto& drag : drags)
    {
        screentest::ScriptedFrame held;
        held.left = true;
        held.y = drag.y;
        for (int step = 0; step <= 10; ++step)
        {
            held.x = drag.fromX + (drag.toX - drag.fromX) * float(step) / 10.0f;
            h.Queue(held);
        }
        screentest::ScriptedFrame up = held;
        up.left = false;
        h.Queue(up);
        Idle(3);
    }
    Click("ID_OPTIONS_SOUND_MUSIC", "IDBACKTOMAINMENU");
    Idle(3);
    h.CloseAfterScript();
    RunOptionsPage(255.0f);
    EXPECT_EQ(Written("Sound", "SoundVolume"), (600 - 300 - 6) * 100 / 388);
    EXPECT_EQ(Written("Sound", "MusicVolume"), (400 - 300 - 6) * 100 / 388);
    EXPECT_EQ(Settings().SoundVolume, Written("Sound", "SoundVolume"));
    EXPECT_EQ(Settings().MusicVolume, Written("Sound", "MusicVolume"));
}

// A throttle rests far from its centre: on a row that does not drive, a
// button still binds; on a driving row the axis does.
TEST_F(OptionsPages, AJoystickButtonBindsBesideAnAxisRestingOffCentre)
{
    input::null::NullJoystick& pad = AttachPad();
    pad.state.axes[input::AXIS_Z] = 1000;
    Idle(40);
    Click("ID_OPTIONS_GRAPHICS", "IDCONTROLLERS");
    Idle(3);
    ClickCell(6, 1); // Shoot
    Idle(3);
    ClickCell(1, 1); // Accelerate
    Idle(3);
    OnControllersTab([&] { pad.state.buttons[2] = 0x80; }); // BUTTON3 held once the tab shows
    h.CloseAfterScript();
    RunOptionsPage(255.0f);
    ASSERT_NE(g_joysticks->GetSelected(), nullptr);
    EXPECT_EQ(Settings().Keys[KEY_Shoot][0], 532);
    EXPECT_EQ(Written("Keys", "Key1_Shoot"), 532);
    // On a driving row a pressed button is taken before any axis.
    EXPECT_EQ(Settings().Keys[KEY_Accelerate][0], 532);
    EXPECT_STREQ(ControlsList()->m_Rows[6]->m_Columns[1]->m_Text, "BUTTON3 ");
}

// Back on the keyboard, the defaults return and the choice lasts: the next
// race does not pick the joystick up again by its name.
TEST_F(OptionsPages, ChoosingTheKeyboardLastsIntoTheNextRace)
{
    AttachPad();
    Settings().Keys[KEY_Shoot][0] = 532;
    Idle(40);
    Click("ID_OPTIONS_GRAPHICS", "IDCONTROLLERS");
    Idle(5);
    OnControllersTab(
        [&]
        {
            auto* combo = static_cast<QV7_Menu_Combo*>(menus->FindControl("IDCOMBOBOX", kMenuAnyType));
            ASSERT_NE(combo, nullptr);
            ASSERT_EQ(combo->m_SelectedItem, 1); // opened on the pad
            combo->m_SelectedItem = 0;
            saves.renames = 0;
        });
    h.CloseAfterScript();
    RunOptionsPage(255.0f);
    EXPECT_EQ(g_joysticks->GetSelected(), nullptr);
    EXPECT_EQ(Settings().Keys[KEY_Shoot][0], kKeyActions[KEY_Shoot].key1);
    EXPECT_EQ(Written("Keys", "Key1_Shoot"), kKeyActions[KEY_Shoot].key1);
    char device[32] = {};
    win::GetPrivateProfileStringA("Controller", "Device", "absent", device, sizeof device,
                                  g_programDir + "Settings.ini");
    EXPECT_STREQ(device, "0");
    EXPECT_STREQ(Settings().ControllerDevice, "0");
    EXPECT_EQ(saves.renames, 1) << "the bindings and the device together";

    Settings().Keys[KEY_Shoot][0] = 47; // a binding made since
    QV7_MapSystem::CheckController(Settings(), *g_joysticks, g_programDir + "Settings.ini");
    EXPECT_EQ(g_joysticks->m_Selected, NO_JOYSTICK_SELECTED);
    EXPECT_EQ(Settings().Keys[KEY_Shoot][0], 47);
}

TEST_F(OptionsPages, TheControlsListNamesEveryCodeAndShowsEmptyForNone)
{
    Settings().Keys[KEY_Respawn][0] = 512; // no name
    Settings().Keys[KEY_Respawn][1] = -1;
    Settings().Keys[KEY_Accelerate][0] = 530;
    QV7_Menu_List list;
    FillControlsList(&list);
    ASSERT_EQ(list.m_Rows.Count(), KEY_ACTION_COUNT);
    EXPECT_STREQ(list.m_Rows[0]->m_Columns[1]->m_Text, "[Empty]");
    EXPECT_STREQ(list.m_Rows[0]->m_Columns[2]->m_Text, "[Empty]");
    EXPECT_STREQ(list.m_Rows[1]->m_Columns[1]->m_Text, "BUTTON1 ");
}

TEST(OptionsHelpers, SizesAndStops)
{
    const std::vector<std::pair<int, int>> modes = {
        {640, 480}, {800, 600}, {1024, 768}, {800, 600}, {1280, 720}};
    EXPECT_EQ(OfferedScreenSizes(modes),
              (std::vector<std::pair<int, int>>{{800, 600}, {1024, 768}, {1280, 720}}));
    const struct
    {
        int maximum, stops;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 2}, {6, 2}, {16, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(PowerOfTwoStops(c.maximum), c.stops) << c.maximum;
    EXPECT_EQ(StopText(0), "Off");
    EXPECT_EQ(StopText(1), "2X");
    EXPECT_EQ(StopText(2), "4X");
}
} // namespace
