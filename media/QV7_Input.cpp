// Opening, reading and closing the input devices.
#include "media/QV7_Input.h"

#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"

#include <algorithm>
#include <cstring>

// The one live input object: the constructor sets it, and the destructor clears it only while it
// still points at this object.
QV7_Input* g_input = nullptr;
// Stays null until the engine sets it; while it is null, Poll never skips its reads for a lost
// device.
bool (*QV7_Input::s_DeviceIsLost)() = nullptr;

namespace
{
// The native handle of the game window, or null before the window exists; the keyboard and mouse
// cooperative levels are set against this handle.
void* GameWindowHandle()
{
    if (g_windowsData && g_windowsData->m_Window)
        return g_windowsData->m_Window->NativeHandle();
    return nullptr;
}

// False while the engine has not set the full-screen query, so the keyboard then opens in the
// windowed, background mode.
bool EngineIsFullScreen()
{
    return QV7_Windows::s_EngineIsFullScreen && QV7_Windows::s_EngineIsFullScreen();
}
} // namespace

QV7_Input::QV7_Input()
{
    // Published before any device opens, so g_input is set even when every device fails.
    g_input = this;
    QV7_Logger::Log(g_logger, "INFO: Initialize Input");
    OpenDevices();
}

QV7_Input::~QV7_Input()
{
    // The controllers are released before g_input is cleared; CloseDevices then unacquires and
    // drops the mouse, the keyboard and the DirectInput object.
    m_Joysticks.reset();
    if (g_input == this)
        g_input = nullptr;
    QV7_Logger::Log(g_logger, "INFO: Unload Input");
    CloseDevices();
    QV7_Logger::Log(g_logger, "INFO: Unload Input: DONE");
}

void QV7_Input::OpenDevices()
{
    // Without the DirectInput object no device opens; every device pointer stays null and Poll
    // returns at the null keyboard.
    if (input::Failed(input::DirectInput::Create(m_DirectInput)))
    {
        m_DirectInput.reset();
        QV7_Logger::Log(g_logger, "ERROR: Initialize Input: Creating DirectX Input Object FAILED");
        return;
    }
    void* window = GameWindowHandle();
    // A keyboard failure skips the mouse, and a failure of either skips the controllers, so
    // m_Joysticks stays null.
    if (!OpenKeyboard(window, EngineIsFullScreen()) || !OpenMouse(window))
        return;
    m_Joysticks = std::make_unique<QV7_Joysticks>();
    m_Joysticks->Enumerate(*m_DirectInput, window);
    QV7_Logger::Log(g_logger, "INFO: Initialize Input: DONE");
}

bool QV7_Input::OpenKeyboard(void* window, bool fullScreen)
{
    const char* failure = nullptr;
    if (input::Failed(m_DirectInput->CreateKeyboard(m_Keyboard)))
        failure = "ERROR: Initialize Input: [KEYBOARD] Creating DirectX Input Device FAILED";
    else if (input::Failed(m_Keyboard->SetDataFormat(input::DataFormat::Keyboard)))
        failure = "ERROR: Initialize Input: [KEYBOARD] Setting Data Format FAILED";
    else
    {
        // In full screen, keys are read only while the window is in front and the Windows key is
        // blocked; in a window, keys are also read from the background.
        const uint32_t level =
            fullScreen ? input::DISCL_NONEXCLUSIVE | input::DISCL_FOREGROUND | input::DISCL_NOWINKEY
                       : input::DISCL_NONEXCLUSIVE | input::DISCL_BACKGROUND;
        if (input::Failed(m_Keyboard->SetCooperativeLevel(window, level)))
            failure = "ERROR: Initialize Input: [KEYBOARD] Setting CooperativeLevel FAILED";
    }
    // A failed create, format or cooperative level drops both the keyboard and the DirectInput
    // object; a failed Acquire below keeps them.
    if (failure)
    {
        QV7_Logger::Log(g_logger, "%s", failure);
        m_Keyboard.reset();
        m_DirectInput.reset();
        return false;
    }
    if (input::Failed(m_Keyboard->Acquire()))
    {
        QV7_Logger::Log(g_logger, "ERROR: Initialize Input: [KEYBOARD] Acquire FAILED");
        return false;
    }
    return true;
}

bool QV7_Input::OpenMouse(void* window)
{
    if (input::Failed(m_DirectInput->CreateMouse(m_Mouse)))
    {
        m_Mouse.reset();
        QV7_Logger::Log(g_logger, "ERROR: Initialize Input: [MOUSE] Creating DirectX Input Device FAILED");
        return false;
    }
    if (input::Failed(
            m_Mouse->SetCooperativeLevel(window, input::DISCL_NONEXCLUSIVE | input::DISCL_BACKGROUND)))
    {
        QV7_Logger::Log(g_logger, "ERROR: Initialize Input: [MOUSE] Setting CooperativeLevel FAILED");
        return false;
    }
    if (input::Failed(m_Mouse->SetDataFormat(input::DataFormat::Mouse)))
    {
        QV7_Logger::Log(g_logger, "ERROR: Initialize Input: [MOUSE] Setting Data Format FAILED");
        return false;
    }
    if (input::Failed(m_Mouse->Acquire()))
    {
        QV7_Logger::Log(g_logger, "Initialize Input: [MOUSE] Acquire FAILED");
        return false;
    }
    return true;
}

void QV7_Input::CloseDevices()
{
    m_Joysticks.reset();
    // Devices are unacquired before their objects are dropped, and the DirectInput object goes
    // last.
    if (m_Mouse)
        m_Mouse->Unacquire();
    if (m_Keyboard)
        m_Keyboard->Unacquire();
    m_Mouse.reset();
    m_Keyboard.reset();
    m_DirectInput.reset();
}

void QV7_Input::Reinitialize()
{
    QV7_Logger::Log(g_logger, "INFO: Unload Input");
    CloseDevices();
    QV7_Logger::Log(g_logger, "INFO: Unload Input: DONE");
    OpenDevices();
}

void QV7_Input::Poll()
{
    // Typed characters belong to one frame: kept, they would type again.
    m_Typed.clear();
    // While the device is lost, the key state, the mouse state and the cursor keep the previous
    // frame's values; only m_Typed has been emptied.
    if (s_DeviceIsLost && s_DeviceIsLost())
        return;
    if (!m_Keyboard)
        return;
    m_Keyboard->Poll();
    uint8_t keys[256];
    // The keys are read into a local array, so a failed read leaves m_KeyState unchanged; the
    // failure then re-opens every device.
    if (input::Failed(m_Keyboard->GetState(keys)))
    {
        Reinitialize();
        return;
    }
    std::memcpy(m_KeyState, keys, sizeof(keys));
    m_Keyboard->GetTypedText(m_Typed);

    if (!m_Mouse)
        return;
    // The state is zeroed both before and after the read, so a failed read leaves no movement and
    // no button down.
    m_MouseState = input::MouseState();
    if (input::Failed(m_Mouse->GetState(m_MouseState)))
    {
        m_MouseState = input::MouseState();
        Reinitialize();
        return;
    }
    UpdateCursor();
    if (m_Joysticks)
        m_Joysticks->Poll();
}

void QV7_Input::UpdateCursor()
{
    m_PrevMouseX = m_MouseX;
    m_PrevMouseY = m_MouseY;
    // The relative movement is applied first; when the mouse can report the absolute cursor, that
    // replaces it.
    m_MouseX += float(m_MouseState.lX);
    m_MouseY += float(m_MouseState.lY);
    int x = 0, y = 0, clientWidth = 0, clientHeight = 0;
    if (m_Mouse->GetCursorPos(x, y, clientWidth, clientHeight))
    {
        // A full-screen window shows the back buffer scaled to the desktop,
        // so window pixels are brought back to viewport pixels.
        m_MouseX = float(x);
        m_MouseY = float(y);
        if (clientWidth > 0 && clientHeight > 0)
        {
            // For example, x = 960 in a 1920-wide client with an 800-wide viewport gives 960 * 800
            // / 1920 = 400.
            m_MouseX = float(x) * float(m_ViewportWidth) / float(clientWidth);
            m_MouseY = float(y) * float(m_ViewportHeight) / float(clientHeight);
        }
    }
    // The cursor is kept inside 0 to the viewport size; a zero-sized viewport pins it at 0.
    m_MouseX = std::clamp(m_MouseX, 0.0f, float(m_ViewportWidth));
    m_MouseY = std::clamp(m_MouseY, 0.0f, float(m_ViewportHeight));
}

int QV7_Input::IsKeyDown(InputCode code) const
{
    if (code >= 0 && code <= 255)
        return (m_KeyState[code] & 0x80) ? 1 : 0;
    // Controller codes count only while a controller is selected, and only a state of exactly 1
    // counts as down.
    if (code >= 500 && code <= 561 && m_Joysticks && m_Joysticks->GetSelected())
        return m_Joysticks->GetCodeState(code) == 1 ? 1 : 0;
    return 0;
}

InputCode QV7_Input::GetPressedCode() const
{
    // The keyboard comes first: any down code from 0 to 255 is returned before any controller
    // button is looked at.
    for (int code = 0; code < 256; ++code)
        if (m_KeyState[code] & 0x80)
            return code;
    if (m_Joysticks && m_Joysticks->GetSelected())
        return m_Joysticks->GetPressedButtonCode();
    return -1;
}

bool QV7_Input::AnyMouseButtonDown() const
{
    for (uint8_t button : m_MouseState.rgbButtons)
        if (button & 0x80)
            return true;
    return false;
}

bool QV7_Input::AnyKeyDown(std::initializer_list<InputCode> codes) const
{
    for (InputCode code : codes)
        if (IsKeyDown(code) > 0)
            return true;
    return false;
}

void QV7_Input::SetViewport(int width, int height)
{
    // Negative sizes become 0.
    m_ViewportWidth = std::max(width, 0);
    m_ViewportHeight = std::max(height, 0);
}
