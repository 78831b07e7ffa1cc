// The lessons' instruction texts (with the bound keys' names), the time-left
// line and the modal panel over the frozen race picture.
#include "race/tutorial/QV7_Tutorial.h"

#include "engine/QV7_FrameManager.h"
#include "engine/QV7_Screen2D.h"
#include "gui/MenuControlText.h"
#include "gui/QV7_Menu_ListBox.h"
#include "media/KeyNames.h"
#include "media/QV7_Input.h"
#include "media/QV7_SoundSystem.h"
#include "race/physics/QV7_Buggy.h"
#include "race/tutorial/TutorialRace.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"
#include "framegate/QV7_FrameGate.h"

#include <cstdio>
#include <cstring>

namespace
{
// The language group the instruction texts are read from.
constexpr int kTextGroup = 1;
// The panel is laid out at 512 by 256 and centred on the screen through these halves.
constexpr int kPanelHalfWidth = 256;
constexpr int kPanelHalfHeight = 128;

// One instruction: the text entry for a lesson's step and the actions whose first bindings fill
// the text's %s markers, in order.
struct TextEntry
{
    int lesson;
    int step;
    int entry;
    KeyAction keys[4];
    int keyCount;
};

// An action listed more than once serves a text that names the same key several times, as with the
// three Respawn keys of lesson 0, step 1.
const TextEntry kTexts[] = {
    {0, 0, 0, {KEY_Accelerate, KEY_SteerLeft, KEY_SteerRight, KEY_Reverse}, 4},
    {0, 1, 1, {KEY_Respawn, KEY_Respawn, KEY_Respawn}, 3},
    {0, 2, 2, {KEY_HandBrake, KEY_HandBrake}, 2},
    {0, 3, 3, {}, 0},
    {0, 4, 4, {}, 0},
    {1, 0, 5, {KEY_Shoot}, 1},
    {1, 1, 6, {KEY_Shoot}, 1},
    {1, 2, 7, {}, 0},
    {1, 3, 8, {}, 0},
    {1, 4, 9, {}, 0},
    {1, 5, 10, {}, 0},
    {2, 0, 11, {KEY_Shield}, 1},
    {2, 1, 12, {KEY_Jammer}, 1},
    {2, 2, 13, {KEY_Turbo}, 1},
    {2, 3, 14, {}, 0},
    {2, 4, 15, {}, 0},
    {2, 5, 16, {}, 0},
    {2, 6, 17, {}, 0},
    {2, 7, 18, {}, 0},
    {3, 0, 19, {}, 0},
    {3, 1, 20, {}, 0},
    {3, 2, 21, {}, 0},
};

InputCode FirstBinding(const TutorialHooks& hooks, KeyAction action)
{
    // Slot 0 is the first of an action's two bindings.
    return hooks.binding(action, 0);
}

const uint8_t* Keyboard(const TutorialHooks& hooks)
{
    return hooks.keyboard();
}

void PauseSounds(int pause)
{
    if (g_soundSystem)
        g_soundSystem->Pause(pause);
}

// Offsets are added to the design position rather than the current one, so placing the same
// control again never moves it further.
void Place(QV7_Menu_hWnd* control, int dx, int dy)
{
    if (!control)
        return;
    control->m_Left = control->m_DesignLeft + dx;
    control->m_Right = control->m_DesignRight + dx;
    control->m_Top = control->m_DesignTop + dy;
    control->m_Bottom = control->m_DesignBottom + dy;
}

void DrawPanelCallback(void* context)
{
    // Called by RunPanelFrame with the tutorial as context: the final panel's frame replaces the
    // usual one, and the text is drawn over it.
    auto* tutorial = static_cast<QV7_Tutorial*>(context);
    if (!g_screen2D)
        return;
    g_screen2D->Begin2D();
    QV7_Menu_hWnd* border = tutorial->finalPanel ? tutorial->finalFrame : tutorial->frame;
    if (border)
        border->Draw(1);
    if (tutorial->textList)
        tutorial->textList->Draw(1);
    g_screen2D->End2D();
}
} // namespace

const char* InstructionText(int entry)
{
    // An empty string without window data, and GetLanguageString also returns one for an absent
    // entry.
    return g_windowsData ? g_windowsData->GetLanguageString(kTextGroup, entry) : "";
}

const uint8_t* InputKeyboard()
{
    return g_input ? g_input->m_KeyState : nullptr;
}

void RunTutorialPanel(QV7_Tutorial& tutorial)
{
    tutorial.RunInstructionPanel();
}

// ---- texts ----

std::string QV7_Tutorial::FillKeyNames(const char* format, const std::vector<const char*>& names)
{
    // Each "%s" takes the next name in turn, "?" when the names run out or one is null; every
    // other character, a lone '%' included, is copied. With "Press %s" and {"W"} the result is
    // "Press W". The output stops at kTextSize - 1 characters.
    std::string out;
    if (!format)
        return out;
    const size_t limit = size_t(kTextSize - 1);
    size_t next = 0;
    for (const char* p = format; *p && out.size() < limit; ++p)
    {
        if (p[0] == '%' && p[1] == 's')
        {
            const char* name = next < names.size() && names[next] ? names[next] : "?";
            ++next;
            // A name is cut to what is left under the limit.
            out.append(name, std::min(std::strlen(name), limit - out.size()));
            // Steps over the 's' as well as the '%'.
            ++p;
            continue;
        }
        out.push_back(*p);
    }
    return out;
}

std::string QV7_Tutorial::InstructionText() const
{
    // The first entry for the current lesson and step wins; a step with none yields an empty text.
    for (const TextEntry& entry : kTexts)
    {
        if (entry.lesson != session.lesson || entry.step != step)
            continue;
        const char* format = hooks.text(entry.entry);
        std::vector<const char*> names;
        for (int k = 0; k < entry.keyCount; ++k)
            names.push_back(GetKeyName(FirstBinding(hooks, entry.keys[k])));
        return FillKeyNames(format ? format : "", names);
    }
    return std::string();
}

void QV7_Tutorial::BuildInstructionText()
{
    // The text is kept even when textList is not a list that can show it.
    text = InstructionText();
    auto* list = dynamic_cast<QV7_Menu_List*>(textList);
    if (!list)
        return;
    // The list holds one row, the new text.
    list->m_Rows.Clear();
    list->AddText(text.c_str());
}

std::string QV7_Tutorial::TimeLeftText(const char* label, float limitMs, float elapsedMs)
{
    float seconds = (limitMs - elapsedMs) / 1000.0f;
    // The negated test also turns a NaN into zero, so the line reads "0:00" once time runs out.
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    // With a limit of 90000 ms and 15500 ms gone, seconds is 74.5, minutes 1 and rest 14, giving
    // "label 1:14".
    const int minutes = int(seconds / 60.0f);
    const int rest = int(seconds) - 60 * minutes;
    char line[300];
    std::snprintf(line, sizeof line, "%s %d:%.2d", label ? label : "", minutes, rest);
    return line;
}

void QV7_Tutorial::DrawTimeLeft(float limitMs)
{
    if (!timeLeft)
        return;
    SetControlText(timeLeft, TimeLeftText(ControlLabel(timeLeft), limitMs, elapsed).c_str());
    timeLeft->Draw(1);
}

// ---- the panel ----

void QV7_Tutorial::OpenPanel(const uint8_t* keys)
{
    if (keys)
        std::memcpy(panelKeys, keys, sizeof panelKeys);
    panelWait = kFinalWaitMs;
}

bool QV7_Tutorial::PanelFrame(float frameMs, const uint8_t* keys)
{
    // The wait counts down by the frame time and stops at zero.
    panelWait = panelWait - frameMs > 0.0f ? panelWait - frameMs : 0.0f;
    // The key counts as down when the high bit of its state byte is set.
    const bool tDown = keys && (keys[kPanelKey] & 0x80) != 0;
    bool close = false;
    // The panel key has to be seen released once before a press closes the panel, so a key still
    // held from before opening does not close it at once.
    if (!tDown)
        panelLatch = 1;
    else if (panelLatch)
        close = true;
    if (finalPanel && keys)
    {
        // While the wait runs the snapshot follows the keyboard; after it, any change from the
        // snapshot closes the final panel.
        if (panelWait > 0.0f)
            std::memcpy(panelKeys, keys, sizeof panelKeys);
        else if (std::memcmp(panelKeys, keys, sizeof panelKeys) != 0)
            close = true;
    }
    if (close)
        panelLatch = requestLatch = 0;
    return close;
}

void QV7_Tutorial::FreezeAndPause()
{
    // The race picture is frozen before the sounds pause.
    if (session.race)
        session.race->FreezePicture();
    PauseSounds(1);
    if (g_soundSystem)
        g_soundSystem->StopAllWhilePaused();
}

void QV7_Tutorial::DrawPanel()
{
    // Without a race the default 800 by 600 is used.
    const TutorialRace::Screen screen = session.race ? session.race->ScreenSize() : TutorialRace::Screen{};
    // On 800 by 600, dx is 144 and dy is 172.
    const int dx = screen.width / 2 - kPanelHalfWidth, dy = screen.height / 2 - kPanelHalfHeight;
    for (QV7_Menu_hWnd* control : {frame, textList, finalFrame})
        Place(control, dx, dy);
}

void QV7_Tutorial::RunInstructionPanel()
{
    if (!session.race || !g_frameManager)
        return;
    TutorialRace& race = *session.race;
    // A rerender request from before the panel opened is dropped here.
    if (session.rerender)
        *session.rerender = 0;
    FreezeAndPause();
    OpenPanel(Keyboard(hooks));
    DrawPanel();
    for (;;)
    {
        const float frameMs = race.FrameMs();
        race.UpdateMusic();
        // A rerender asked for while the panel is up freezes the picture and pauses the sounds
        // again.
        if (session.rerender && *session.rerender)
        {
            *session.rerender = 0;
            FreezeAndPause();
        }
        const FrameResult gate = race.RunPanelFrame(&DrawPanelCallback, this);
        // Quitting ends the panel at once, with the sounds resumed.
        if (gate == FRAME_QUIT)
        {
            PauseSounds(0);
            return;
        }
        // A skipped frame checks no keys and does not advance the wait.
        if (gate == FRAME_SKIP)
            continue;
        if (PanelFrame(frameMs, Keyboard(hooks)))
            break;
    }
    PauseSounds(0);
}
