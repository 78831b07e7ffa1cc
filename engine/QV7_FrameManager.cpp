// Frame brackets, frame clock, FPS text and screenshots.
#include "engine/QV7_FrameManager.h"

#include "engine/QV7_Engine.h"
#include "platform/io/BinaryWriter.h"
#include "platform/win/Clock.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"

#include <cstdio>
#include <new>
#include <vector>

// Set by the constructor and cleared by the destructor only while it still points at this
// instance, so destroying a second manager leaves the first one's pointer alone.
QV7_FrameManager* g_frameManager = nullptr;

namespace
{
// The shortest frame time reported, so that no animation divides by zero.
constexpr float kShortestFrameMs = 0.001f;
} // namespace

QV7_FrameManager::QV7_FrameManager()
{
    // The manager registers itself and its console globally first. The log echo is installed only
    // when no echo exists, and the destructor removes it only while it is still this one, so no
    // other listener is replaced or dropped.
    g_frameManager = this;
    m_Console.Init();
    g_debugConsole = &m_Console;
    // Log lines reach the console unless someone else already listens.
    if (!QV7_Logger::GetConsoleEcho())
        QV7_Logger::SetConsoleEcho(&EchoToDebugConsole);
    // The FPS text is updated and drawn only while the debug setting is nonzero; without window
    // data it stays off.
    m_ShowFps = g_windowsData ? g_windowsData->m_Settings.Debug : 0;
    m_FpsFont = std::make_unique<QV7_TextureFont>("Arial", 10, 0);
    m_ConsoleFont = std::make_unique<QV7_TextureFont>("Courier New", 8, 0);
    // The fonts are made against g_device, so the device must exist when the manager is built;
    // OnLostReset destroys and remakes them the same way.
    CreateFonts();
    // The clock's base is taken now, so the first frame time is positive.
    m_Frequency = win::QueryPerformanceFrequency();
    m_CounterBase = win::QueryPerformanceCounter();
    // A frequency of zero or less means the performance counter cannot be used. Now then reads
    // timeGetTime against its own base, so the division by m_Frequency is never reached.
    if (m_Frequency <= 0)
    {
        QV7_Logger::Log(g_logger, "WARNING: No QueryPerformanceCounter supported on this system, selecting: "
                                  "timeGetTime().");
        m_UseTimeGetTime = true;
        m_TimeBase = win::timeGetTime();
    }
    // This first measurement sets m_LastTime to the construction time, so the first real frame is
    // timed from here and not from zero.
    MeasureFrame();
}

QV7_FrameManager::~QV7_FrameManager()
{
    if (g_frameManager == this)
        g_frameManager = nullptr;
    if (g_debugConsole == &m_Console)
        g_debugConsole = nullptr;
    if (QV7_Logger::GetConsoleEcho() == &EchoToDebugConsole)
        QV7_Logger::SetConsoleEcho(nullptr);
}

void QV7_FrameManager::CreateFonts()
{
    m_FpsFont->Create(g_device);
    m_ConsoleFont->Create(g_device);
}

void QV7_FrameManager::OnLostReset(int lost)
{
    // Only 1 means loss; every other value recreates the fonts.
    if (lost == 1)
    {
        m_FpsFont->Destroy();
        m_ConsoleFont->Destroy();
    }
    else
        CreateFonts();
}

float QV7_FrameManager::Now() const
{
    // Both branches give milliseconds since construction. The counter branch converts through
    // double, e.g. 3,000,000 ticks at a frequency of 10,000,000 give 300 ms.
    if (m_UseTimeGetTime)
        return float(win::timeGetTime() - m_TimeBase);
    return float(double(win::QueryPerformanceCounter() - m_CounterBase) * 1000.0 / double(m_Frequency));
}

void QV7_FrameManager::MeasureFrame()
{
    const float now = Now();
    // A frame shorter than kShortestFrameMs, including one where the clock did not advance, is
    // reported as that minimum, so m_LastFrameMs is always positive.
    m_LastFrameMs = now - m_LastTime;
    if (m_LastFrameMs < kShortestFrameMs)
        m_LastFrameMs = kShortestFrameMs;
    m_LastTime = now;
    // Once a second has passed since the last update, the frames counted since then become m_Fps.
    // For example, 61 EndFrame calls with the update landing at 2003 ms give 61 FPS, and the next
    // second is counted from 2003. The text is rewritten only while it is shown.
    if (now >= float(m_LastFpsUpdate) + 1000.0f)
    {
        m_Fps = m_FrameCounter;
        m_FrameCounter = 0;
        m_LastFpsUpdate = uint32_t(now);
        if (m_ShowFps)
            std::snprintf(m_FpsText, sizeof m_FpsText, "%d FPS", m_Fps);
    }
}

void QV7_FrameManager::RestartClock()
{
    // Setting the last time to now means a long piece of work never shows up to the animations as
    // one huge frame.
    m_LastTime = Now();
    m_LastFrameMs = kShortestFrameMs;
}

int QV7_FrameManager::BeginFrame()
{
    // This is the same -1 a failed BeginScene returns, so callers skip the frame either way.
    if (!g_device)
        return -1;
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, m_ClearColour, 1.0f,
                    0);
    return FAILED(g_device->BeginScene()) ? -1 : 0;
}

HRESULT QV7_FrameManager::EndFrame()
{
    // The console, the frame count and the clock advance even without a device, so timing
    // continues whether or not anything is drawn.
    m_Console.Update();
    ++m_FrameCounter;
    MeasureFrame();
    if (!g_device)
        return D3DERR_INVALIDCALL;
    if (m_ShowFps)
    {
        D3DVIEWPORT9 viewport{};
        g_device->GetViewport(&viewport);
        // With the console open, the counter moves to 100 pixels left of the current viewport's
        // right edge; otherwise it sits at the top left.
        if (m_Console.m_Open)
            m_FpsFont->DrawText(float(viewport.Width) - 100.0f, 5.0f, 0xFFFF0000, m_FpsText);
        else
            m_FpsFont->DrawText(5.0f, 5.0f, 0xFFFF0000, m_FpsText);
    }
    g_device->EndScene();
    const HRESULT result = g_device->Present(nullptr, nullptr, nullptr, nullptr);
    // A device asking for a reset is reset here through the engine. Success is reported as D3D_OK,
    // so the caller sees a normal frame; a failed reset passes D3DERR_DEVICENOTRESET on. A lost
    // device's result is returned unchanged.
    if (result == D3DERR_DEVICENOTRESET && g_engine)
        return g_engine->Initialize(1) ? D3D_OK : D3DERR_DEVICENOTRESET;
    return result;
}

bool SaveBitmap24(const std::string& path, const uint8_t* pixels, int width, int height, int pitchBytes)
{
    // Each BMP row is padded to a multiple of four bytes: a width of 101 gives 303 bytes, rounded
    // up to 304.
    const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> bits;
    try
    {
        // An allocation failure for a very large picture becomes false with a log line, not an
        // exception.
        bits.assign(rowBytes * size_t(height), 0);
    }
    catch (const std::bad_alloc&)
    {
        QV7_Logger::Log(g_logger,
                        "SCENE: Save Frame To File, Could not allocate memory for bitmap bits FAILED");
        return false;
    }
    // Bottom-up rows of blue, green, red.
    for (int y = 0; y < height; ++y)
    {
        // Source rows are read from the last one upward because BMP stores the bottom row first.
        // Only the first three bytes of each four-byte source pixel are copied; the fourth is
        // dropped.
        const uint8_t* source = pixels + size_t(height - 1 - y) * size_t(pitchBytes);
        uint8_t* row = bits.data() + size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x)
        {
            row[x * 3 + 0] = source[x * 4 + 0];
            row[x * 3 + 1] = source[x * 4 + 1];
            row[x * 3 + 2] = source[x * 4 + 2];
        }
    }
    // The header is 54 bytes. A 14-byte file header holds the signature, total size, a reserved
    // word and the offset of the bits. A 40-byte info header follows: size, width, a positive
    // height for bottom-up rows, one plane, 24 bits, no compression and the image size, with
    // resolutions and palette counts left at zero.
    BinaryWriter header;
    header.WriteBytes("BM", 2);
    header.WriteUInt32(uint32_t(54 + bits.size()));
    header.WriteUInt32(0);
    header.WriteUInt32(54);
    header.WriteUInt32(40);
    header.WriteInt32(width);
    header.WriteInt32(height);
    header.WriteUInt16(1);
    header.WriteUInt16(24);
    header.WriteUInt32(0);
    header.WriteUInt32(uint32_t(bits.size()));
    for (int i = 0; i < 4; ++i)
        header.WriteUInt32(0);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        QV7_Logger::Log(g_logger, "SCENE: Save Frame To File, File could not be created");
        return false;
    }
    // Writing stops at the first short write and the file is always closed; a failed close alone
    // also makes the result false.
    bool ok = std::fwrite(header.Bytes().data(), 1, header.Bytes().size(), file) == header.Bytes().size();
    ok = ok && std::fwrite(bits.data(), 1, bits.size(), file) == bits.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        QV7_Logger::Log(g_logger, "SCENE: Save Frame To File, Write Error");
    return ok;
}

bool QV7_FrameManager::SaveScreenToFile(const std::string& path)
{
    // The picture is the last presented frame at the back buffer's size.
    gfx::PresentedFrame frame;
    IDirect3DSurface9* surface = nullptr;
    // The copy is a system-memory surface sized to the presented frame. A missing device, an
    // unreadable frame or a failed creation all give the same log line.
    if (!g_device || !gfx::ReadPresentedFrame(g_device, frame) ||
        FAILED(g_device->CreateOffscreenPlainSurface(UINT(frame.width), UINT(frame.height), D3DFMT_A8R8G8B8,
                                                     D3DPOOL_SYSTEMMEM, &surface, nullptr)))
    {
        QV7_Logger::Log(g_logger, "ERROR: Save Screen To File, Create Image Surface FAILED");
        return false;
    }
    if (FAILED(g_device->GetFrontBufferData(0, surface)))
    {
        QV7_Logger::Log(g_logger, "ERROR: Save Screen To File, Get Front Buffer FAILED");
        surface->Release();
        return false;
    }
    D3DLOCKED_RECT locked{};
    // The read-only lock's pitch is passed on because rows may be wider than width × 4. The
    // surface is released on every path after it was made.
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        QV7_Logger::Log(g_logger, "SCENE: Save Frame To File, LockRect failed FAILED");
        surface->Release();
        return false;
    }
    const bool saved = SaveBitmap24(path, static_cast<const uint8_t*>(locked.pBits), frame.width,
                                    frame.height, locked.Pitch);
    surface->UnlockRect();
    surface->Release();
    return saved;
}
