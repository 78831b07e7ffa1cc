// The parts above engine/ at their places in the engine's order.
#include "game/gameengine/QV7_GameEngine.h"

#include "engine/QV7_FrameManager.h"
#include "gui/QV7_MenuManager.h"
#include "gui/QV7_Particles2D.h"
#include "media/QV7_Input.h"
#include "media/QV7_VideoPlayer.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_Water.h"

QV7_GameEngine::QV7_GameEngine() = default;

// The engine's own destructor runs after this class is gone, so the parts
// above it go here, in the engine's order with the rest.
QV7_GameEngine::~QV7_GameEngine()
{
    // Virtual calls made from this destructor still reach this class's DestroyPartAbove, which
    // deletes the particles, input and landscape; once the base destructor runs, they would no
    // longer reach it.
    DestroySubsystems();
}

void QV7_GameEngine::CreatePartAbove(PartAbove part)
{
    switch (part)
    {
    case PartAbove::MenuParticles:
        // A second create step keeps the existing object, so repeating it makes no new one.
        if (!m_Particles2D)
            m_Particles2D = new QV7_Particles2D();
        break;
    case PartAbove::Input:
        // Unlike the other parts, input is re-run on every create step: an existing object gets
        // the current back-buffer size and the console hookup again.
        CreateInput();
        break;
    case PartAbove::Landscape:
        if (!m_Landscape)
            m_Landscape = new QV7_Landscape();
        break;
    }
}

void QV7_GameEngine::DestroyPartAbove(PartAbove part)
{
    switch (part)
    {
    case PartAbove::MenuParticles:
        // Deleting a null pointer does nothing, so destroying a part that was never made, or
        // destroying it twice, only leaves the member null.
        delete m_Particles2D;
        m_Particles2D = nullptr;
        break;
    case PartAbove::Input:
        DestroyInput();
        break;
    case PartAbove::Landscape:
        delete m_Landscape;
        m_Landscape = nullptr;
        break;
    }
}

void QV7_GameEngine::PartAboveLostReset(DevicePartAbove part, int lost)
{
    // The movie player, menus and water are globals that may not exist at the time of a reset, so
    // each part is checked before the lost flag is passed on.
    switch (part)
    {
    case DevicePartAbove::Landscape:
        if (m_Landscape)
            m_Landscape->OnLostReset(lost);
        break;
    case DevicePartAbove::VideoPlayer:
        if (g_videoPlayer)
            g_videoPlayer->OnLostReset(lost);
        break;
    case DevicePartAbove::MenuManager:
        if (g_menuManager)
            g_menuManager->OnLostReset(lost);
        break;
    case DevicePartAbove::Water:
        if (g_water)
            g_water->OnLostReset(lost);
        break;
    }
}

void QV7_GameEngine::BackBufferResized(int width, int height)
{
    // Without an input object there is nothing to resize; CreateInput sets the size from the
    // present parameters when it makes one.
    if (m_Input)
        m_Input->SetViewport(width, height);
}

void QV7_GameEngine::CreateInput()
{
    if (!m_Input)
    {
        // The hook is in place before the input object is constructed.
        QV7_Input::s_DeviceIsLost = &DeviceIsLost;
        m_Input = new QV7_Input();
    }
    m_Input->SetViewport(int(m_PresentParameters.BackBufferWidth), int(m_PresentParameters.BackBufferHeight));
    if (m_FrameManager)
    {
        // The console reads keys and typed text through pointers into the input object, so
        // DestroyInput must clear them before that object is deleted.
        m_FrameManager->m_Console.m_Keyboard = m_Input->m_KeyState;
        m_FrameManager->m_Console.m_Typed = &m_Input->m_Typed;
    }
}

void QV7_GameEngine::DestroyInput()
{
    // The pointers are cleared only while they still point into this input object, so a console
    // fed from elsewhere keeps its source.
    if (m_FrameManager && m_Input && m_FrameManager->m_Console.m_Keyboard == m_Input->m_KeyState)
    {
        m_FrameManager->m_Console.m_Keyboard = nullptr;
        m_FrameManager->m_Console.m_Typed = nullptr;
    }
    delete m_Input;
    m_Input = nullptr;
}
