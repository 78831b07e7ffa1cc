// Adapters, modes and caps of the gl back-end, in Direct3D's terms.
#include "platform/gfx/gl/GlDirect3D.h"

#include "platform/gfx/gl/GlDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gfx::gl
{
namespace
{
// A tester's switch (NAME=1) turning on what software rasterisers are not offered.
bool Forced(const char* name)
{
    // Only the exact value "1" turns a switch on; an unset variable or any other value, "0" or
    // "true" among them, leaves it off.
    const char* value = std::getenv(name);
    return value && std::strcmp(value, "1") == 0;
}

D3DFORMAT FormatOf(Uint32 sdlFormat)
{
    // Only the depth decides: 24- and 32-bit formats both become X8R8G8B8 and 16-bit ones R5G6B5,
    // whatever their channel order; every other depth is D3DFMT_UNKNOWN.
    const int bits = SDL_BITSPERPIXEL(sdlFormat);
    if (bits == 24 || bits == 32)
        return D3DFMT_X8R8G8B8;
    if (bits == 16)
        return D3DFMT_R5G6B5;
    return D3DFMT_UNKNOWN;
}

std::vector<D3DDISPLAYMODE> ModesOf(int display, D3DFORMAT format)
{
    std::vector<D3DDISPLAYMODE> modes;
    // A negative count (SDL's error) runs no iteration, so the list comes back empty.
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        // Modes SDL cannot read are skipped. A request for D3DFMT_UNKNOWN matches the modes of
        // every depth FormatOf does not map.
        if (SDL_GetDisplayMode(display, i, &mode) != 0 || FormatOf(mode.format) != format)
            continue;
        const D3DDISPLAYMODE d3d{UINT(mode.w), UINT(mode.h), UINT(mode.refresh_rate), format};
        // Several SDL modes can map to one entry, e.g. the same size and rate in both a 24- and a
        // 32-bit format; only the first is kept, so each size and rate is listed once.
        const bool known = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
            return m.Width == d3d.Width && m.Height == d3d.Height && m.RefreshRate == d3d.RefreshRate;
        });
        if (!known)
            modes.push_back(d3d);
    }
    // Direct3D lists modes from the smallest up.
    std::sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        // Width first, then height, then refresh rate: 800x600 at 75 Hz comes before 1024x768 at
        // 60 Hz, and 1024x768 at 60 before 1024x768 at 75.
        return a.Width != b.Width ? a.Width < b.Width : a.Height != b.Height ? a.Height < b.Height
                                                                             : a.RefreshRate < b.RefreshRate;
    });
    return modes;
}
} // namespace

IDirect3D9* CreateGlDirect3D()
{
    // The hint is set before the video subsystem starts, so SDL installs no signal handlers of its
    // own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A video subsystem that is already running is reused; if starting it fails, the caller gets
    // nullptr and the reason goes to stderr.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "SDL video could not start: %s\n", SDL_GetError());
        return nullptr;
    }
    return new GlDirect3D();
}

GlDirect3D::~GlDirect3D() = default;

// At least one adapter is counted even when SDL reports no displays or fails with a negative
// count, so adapter 0 always passes.
bool GlDirect3D::ValidAdapter(UINT adapter) const { return int(adapter) < std::max(1, SDL_GetNumVideoDisplays()); }

const GlDirect3D::Probe& GlDirect3D::Driver()
{
    // The probe runs at most once: done is set before any work, so a failed probe (no window, no
    // context) is not retried and leaves ok false.
    if (m_Probe.done)
        return m_Probe;
    m_Probe.done = true;
    // A short-lived context on a hidden window tells what the driver offers.
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    // The current context and window are saved so that a probe made while a device is running
    // leaves that device's context current at the end.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_Window* window = SDL_CreateWindow("qv7 probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return m_Probe;
    // These attributes stay in SDL's state and apply to contexts created later as well, not only
    // to this one.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    if (SDL_GLContext context = SDL_GL_CreateContext(window))
    {
        auto text = [](GLenum name) {
            const GLubyte* value = glGetString(name);
            return std::string(value ? reinterpret_cast<const char*>(value) : "");
        };
        // ok only means a 3.3 core context could be created; a name the driver does not return
        // becomes an empty string.
        m_Probe.ok = true;
        m_Probe.renderer = text(GL_RENDERER);
        m_Probe.version = text(GL_VERSION);
        m_Probe.vendor = text(GL_VENDOR);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_Probe.maxTextureSize);
        glGetIntegerv(GL_MAX_SAMPLES, &m_Probe.maxSamples);
        // A software rasteriser tests, blends and resolves every sample on the
        // CPU: at 4x the main menu's frame costs about twice as much on Mesa's
        // llvmpipe, so multisampling is not offered there (the game falls back
        // to none); hardware drivers offer what they report. Testers force it
        // on to keep the resolving present tested on such machines.
        bool software = false;
        // Any of these names appearing anywhere in the renderer string marks the driver as
        // software.
        for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
            software = software || m_Probe.renderer.find(name) != std::string::npos;
        // maxSamples 0 makes CheckDeviceMultiSampleType accept only D3DMULTISAMPLE_NONE.
        if (software && !Forced("QV7_GL_SOFTWARE_MULTISAMPLE"))
            m_Probe.maxSamples = 0;
        // Nor is anisotropic filtering: llvmpipe filters a footprint along
        // every texel under it, and where a tiled texture meets the horizon
        // (the landscape's detail map at the default Detail, which asks for
        // anisotropy 2) that is thousands of texels a pixel, whole seconds a
        // frame. The game then filters trilinearly, as on a card without it.
        if ((epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46) &&
            (!software || Forced("QV7_GL_SOFTWARE_ANISOTROPY")))
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_Probe.maxAnisotropy);
        // The context is deleted before the window it was made on is destroyed.
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    // If no context was current before the probe, none is made current afterwards.
    if (previous)
        SDL_GL_MakeCurrent(previousWindow, previous);
    return m_Probe;
}

UINT GlDirect3D::GetAdapterCount() { return UINT(std::max(1, SDL_GetNumVideoDisplays())); }

HRESULT GlDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (!identifier || !ValidAdapter(adapter))
        return D3DERR_INVALIDCALL;
    *identifier = {};
    const Probe& probe = Driver();
    // snprintf truncates each string to its field and always terminates it; after a failed probe
    // version is empty, so Driver reads just "OpenGL ".
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "OpenGL %s", probe.version.c_str());
    std::snprintf(identifier->Description, sizeof identifier->Description, "%s",
                  probe.ok ? probe.renderer.c_str() : "OpenGL (unavailable)");
    // DeviceName gets SDL's display name, or "display" when SDL has none.
    const char* name = SDL_GetDisplayName(int(adapter));
    std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "%s", name ? name : "display");
    return D3D_OK;
}

UINT GlDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    // The list is rebuilt on every call, so this count and EnumAdapterModes agree on an index only
    // while the display's modes stay the same.
    return ValidAdapter(adapter) ? UINT(ModesOf(int(adapter), format).size()) : 0;
}

HRESULT GlDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode)
{
    if (!displayMode || !ValidAdapter(adapter))
        return D3DERR_INVALIDCALL;
    const std::vector<D3DDISPLAYMODE> modes = ModesOf(int(adapter), format);
    if (mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *displayMode = modes[mode];
    return D3D_OK;
}

HRESULT GlDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode)
{
    SDL_DisplayMode mode;
    if (!displayMode || !ValidAdapter(adapter))
        return D3DERR_INVALIDCALL;
    // The fallback still returns D3D_OK, so a valid adapter always yields a mode.
    if (SDL_GetDesktopDisplayMode(int(adapter), &mode) != 0)
    {
        // Some drivers (offscreen) know no displays: a common desktop then.
        *displayMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
    // A desktop depth that maps to no format is reported as X8R8G8B8.
    const D3DFORMAT format = FormatOf(mode.format);
    *displayMode = {UINT(mode.w), UINT(mode.h), UINT(mode.refresh_rate),
                    format == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : format};
    return D3D_OK;
}

HRESULT GlDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, BOOL)
{
    // Only the hardware device type is offered, for any formats, windowed or not.
    return ValidAdapter(adapter) && type == D3DDEVTYPE_HAL ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE,
                                      D3DFORMAT checkFormat)
{
    if (!ValidAdapter(adapter))
        return D3DERR_INVALIDCALL;
    return BytesPerPixel(checkFormat) > 0 || RowCount(checkFormat, 4) == 1 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT, BOOL,
                                               D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels)
{
    if (!ValidAdapter(adapter))
        return D3DERR_INVALIDCALL;
    // NONE is always accepted, and so are counts from 2 up to the probed maxSamples; 1
    // (NONMASKABLE) never is. With maxSamples 8, counts 2 to 8 pass and 16 fails; with 0 only NONE
    // is left.
    const bool accepted =
        multiSample == D3DMULTISAMPLE_NONE || (multiSample >= 2 && int(multiSample) <= Driver().maxSamples);
    // An accepted type reports one quality level; a rejected one reports none.
    if (qualityLevels)
        *qualityLevels = accepted ? 1 : 0;
    return accepted ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT)
{
    // Any pairing of render target and depth-stencil format is accepted for a valid adapter.
    return ValidAdapter(adapter) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GlDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (!caps || !ValidAdapter(adapter))
        return D3DERR_INVALIDCALL;
    const Probe& probe = Driver();
    *caps = {};
    // After a failed probe the caps stay zeroed except for type and ordinal, and the call still
    // returns D3D_OK.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    if (!probe.ok)
        return D3D_OK;
    // An OpenGL 3.3 core driver does everything a shader-model-3 card did.
    caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE | D3DDEVCAPS_HWRASTERIZATION |
                    D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                    D3DDEVCAPS_CANRENDERAFTERFLIP;
    caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                              D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    // The anisotropic filter caps are set only when the probe read a maximum above 1; the probe
    // skips that read for software rasterisers unless it is forced.
    if (probe.maxAnisotropy > 1.0f)
        caps->TextureFilterCaps |= D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    caps->TextureCaps =
        D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_PERSPECTIVE;
    caps->RasterCaps = D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_SCISSORTEST |
                       D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_DEPTHBIAS |
                       D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS;
    caps->Caps2 = D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANAUTOGENMIPMAP;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps->MaxTextureWidth = caps->MaxTextureHeight = DWORD(probe.maxTextureSize);
    // The float maximum is truncated toward zero, e.g. 16.0 gives 16.
    caps->MaxAnisotropy = DWORD(probe.maxAnisotropy);
    caps->MaxTextureBlendStages = 8;
    caps->MaxSimultaneousTextures = 8;
    caps->MaxActiveLights = 8;
    caps->MaxUserClipPlanes = 6;
    caps->MaxPointSize = 64.0f;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxStreams = 16;
    caps->MaxStreamStride = 255;
    caps->NumSimultaneousRTs = 4;
    caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps->MaxVertexShaderConst = 256;
    return D3D_OK;
}

HRESULT GlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* presentParameters, IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    // From here on, every failure leaves *device null, since it was cleared just above.
    if (!presentParameters || !ValidAdapter(adapter) || type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    D3DCAPS9 caps{};
    // The results of these two calls go unchecked: the adapter and pointers were validated above,
    // and a failed probe still yields zeroed caps.
    GetDeviceCaps(adapter, type, &caps);
    D3DDISPLAYMODE desktop{};
    GetAdapterDisplayMode(adapter, &desktop);
    // The caller's own present parameters are completed against the desktop mode, and that same
    // structure is then handed to GlDevice::Create.
    CompletePresentParameters(*presentParameters, focusWindow, desktop);
    GlDevice* created = GlDevice::Create(this, {adapter, type, focusWindow, behaviorFlags}, caps, *presentParameters);
    if (!created)
        return D3DERR_NOTAVAILABLE;
    *device = created;
    return D3D_OK;
}
} // namespace gfx::gl
