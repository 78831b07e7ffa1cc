// The null Direct3D object and device.
#include "platform/gfx/null/NullGfx.h"

#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/null/NullDirect3D.h"
#include "platform/win/Window.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gfx::null
{
namespace
{
// Built on first use, after main has set the environment its defaults read.
Config& TheConfig()
{
    // A function-local static is constructed on its first call, not at static initialization, so
    // defaults read from the environment see what main set.
    static Config config;
    return config;
}
// Recorded call lines; Line appends here and devices get it as their sink only while recordCalls
// is set. ResetSettings and ClearCalls empty it.
std::vector<std::string> s_calls;
// Captured draw vertices; each entry's call field indexes s_calls as it stood when the draw
// happened.
std::vector<UserDraw> s_userDraws;

// Linear scan of the configured list; duplicate entries make no difference.
bool Refused(D3DFORMAT format)
{
    for (D3DFORMAT refused : TheConfig().refusedFormats)
        if (refused == format)
            return true;
    return false;
}

// Device of the null back end: draws draw nothing and may keep their vertices, present copies the
// back buffer into a readable front frame, and Config switches force failures to exercise callers'
// error paths.
class NullDevice : public DeviceBase
{
  public:
    using DeviceBase::DeviceBase;

    // Returns false until a present has set a width. A uniform frame is expanded into pixels here,
    // once, and the flag is cleared so later reads reuse the array.
    bool ReadPresentedFrame(PresentedFrame& frame) override
    {
        if (m_Front.width == 0)
            return false;
        if (m_FrontUniform)
        {
            m_Front.pixels.assign(size_t(m_Front.width) * m_Front.height, m_FrontColour);
            m_FrontUniform = false;
        }
        frame = m_Front;
        return true;
    }

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void** sharedHandle = nullptr) override
    {
        // A refused format fails as an unsupported one, recording its number and clearing the out
        // pointer.
        if (Refused(format))
        {
            Record(Format("CreateTexture(failed,%u)", unsigned(format)));
            if (texture)
                *texture = nullptr;
            return D3DERR_NOTAVAILABLE;
        }
        return DeviceBase::CreateTexture(width, height, levels, usage, format, pool, texture, sharedHandle);
    }

    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override
    {
        // Config-driven failure, recorded so the record shows the refusal.
        if (TheConfig().failSetViewport)
        {
            Record("SetViewport(failed)");
            return D3DERR_INVALIDCALL;
        }
        return DeviceBase::SetViewport(viewport);
    }

  protected:
    HRESULT Draw(const DrawCall& call) override
    {
        // Indexed draws are accepted without being captured.
        if (call.indexed)
            return D3D_OK;
        // User-pointer and stream-buffer draws are captured under separate switches.
        if (call.userVertices && TheConfig().keepUserDraws)
            KeepDraw(call, call.userStride, static_cast<const uint8_t*>(call.userVertices), false);
        else if (!call.userVertices && TheConfig().keepBufferDraws)
            KeepBufferDraw(call);
        return D3D_OK;
    }

    // Only stream 0 is captured, and only when its buffer is a MemoryVertexBuffer with a nonzero
    // stride.
    void KeepBufferDraw(const DrawCall& call)
    {
        auto* buffer = dynamic_cast<MemoryVertexBuffer*>(m_Streams[0].buffer);
        const UINT stride = m_Streams[0].stride;
        if (!buffer || stride == 0)
            return;
        const std::vector<uint8_t>& bytes = buffer->Memory().m_Bytes;
        // Start is the stream offset plus startVertex strides: offset 0, stride 32 and startVertex
        // 10 give 320, and if VerticesOf returns 6, length is 192.
        const size_t first = m_Streams[0].offset + size_t(call.startVertex) * stride;
        const size_t length = size_t(VerticesOf(call.type, call.primitiveCount)) * stride;
        // A draw reaching past the buffer's end is skipped rather than read out of range.
        if (first + length <= bytes.size())
            KeepDraw(call, stride, bytes.data() + first, true);
    }

    void KeepDraw(const DrawCall& call, UINT stride, const uint8_t* vertices, bool fromBuffer)
    {
        UserDraw draw;
        draw.fromBuffer = fromBuffer;
        // Links the draw to the newest recorded line, or 0 when nothing is recorded.
        draw.call = s_calls.empty() ? 0 : s_calls.size() - 1;
        draw.type = call.type;
        draw.fvf = m_Fvf;
        // Only stage 0's texture is noted.
        draw.texture = ResourceName(m_Textures[0]);
        draw.stride = stride;
        const size_t length = size_t(VerticesOf(call.type, call.primitiveCount)) * stride;
        // Copies exactly the bytes the primitive count covers; the source must hold that many.
        draw.vertices.assign(vertices, vertices + length);
        s_userDraws.push_back(std::move(draw));
    }

    // The front frame's size always follows the back buffer, even on the uniform path.
    HRESULT PresentBackBuffer() override
    {
        m_Front.width = int(m_BackBuffer->Width());
        m_Front.height = int(m_BackBuffer->Height());
        // A back buffer that is one cleared colour is presented as that
        // colour; the front pixels are only written if someone reads them.
        if (m_BackBuffer->UniformColour(m_FrontColour))
        {
            // Front pixels are left stale; ReadPresentedFrame fills them from m_FrontColour only
            // when read.
            m_FrontUniform = true;
            return D3D_OK;
        }
        m_FrontUniform = false;
        const ImageMemory& image = m_BackBuffer->Image();
        m_Front.pixels.resize(size_t(image.width) * image.height);
        for (UINT y = 0; y < image.height; ++y)
        {
            uint32_t* row = m_Front.pixels.data() + size_t(y) * image.width;
            // A8R8G8B8 and X8R8G8B8 rows already match the front's ARGB words and are copied
            // whole; X8 gets its unused byte set to 0xFF so readers see opaque pixels. Other
            // formats go pixel by pixel through ReadArgb.
            if (image.format == D3DFMT_A8R8G8B8 || image.format == D3DFMT_X8R8G8B8)
            {
                std::memcpy(row, image.bytes.data() + size_t(y) * image.pitch, size_t(image.width) * 4);
                if (image.format == D3DFMT_X8R8G8B8)
                    for (UINT x = 0; x < image.width; ++x)
                        row[x] |= 0xFF000000u;
            }
            else
                for (UINT x = 0; x < image.width; ++x)
                    row[x] = image.ReadArgb(x, y);
        }
        return D3D_OK;
    }

    HRESULT ResetBackBuffer(D3DPRESENT_PARAMETERS& presentParameters) override
    {
        if (TheConfig().failReset)
            return D3DERR_INVALIDCALL;
        // Optional strictness: refuse a reset while default-pool resources remain alive, recording
        // how many.
        if (TheConfig().resetNeedsDefaultPoolReleased && LiveDefaultPool() > 0)
        {
            Record("Reset refused: " + std::to_string(LiveDefaultPool()) + " default-pool resources alive");
            return D3DERR_INVALIDCALL;
        }
        // The device window is used, else the focus window given at creation; its fullscreen state
        // follows Windowed.
        if (HWND window = presentParameters.hDeviceWindow ? presentParameters.hDeviceWindow : m_Creation.hFocusWindow)
            window->SetDesktopFullScreen(!presentParameters.Windowed);
        return D3D_OK;
    }

  private:
    // Last presented frame; width 0 means nothing has been presented.
    PresentedFrame m_Front;
    // When true, m_Front.pixels may be stale and the frame is the single colour m_FrontColour.
    bool m_FrontUniform = false;
    uint32_t m_FrontColour = 0;
};

// snprintf truncates to size - 1 characters and terminates the text whenever size is nonzero.
void CopyText(char* destination, size_t size, const std::string& text)
{
    std::snprintf(destination, size, "%s", text.c_str());
}
} // namespace

// Fills an adapter with a fixed capability set; options switch hardware transform and lighting,
// pure device, anisotropic filter caps, shader versions and the multisample limit.
Adapter MakeAdapter(const AdapterOptions& options)
{
    Adapter adapter{};
    CopyText(adapter.identifier.Driver, sizeof adapter.identifier.Driver, options.driver);
    CopyText(adapter.identifier.Description, sizeof adapter.identifier.Description, options.description);
    CopyText(adapter.identifier.DeviceName, sizeof adapter.identifier.DeviceName, "\\\\.\\DISPLAY1");
    D3DCAPS9& caps = adapter.caps;
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                   D3DDEVCAPS_DRAWPRIMITIVES2EX;
    if (options.hardwareTnL)
        caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    if (options.pureDevice)
        caps.DevCaps |= D3DDEVCAPS_PUREDEVICE;
    caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                             D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    if (options.anisotropicMinify)
        caps.TextureFilterCaps |= D3DPTFILTERCAPS_MINFANISOTROPIC;
    if (options.anisotropicMagnify)
        caps.TextureFilterCaps |= D3DPTFILTERCAPS_MAGFANISOTROPIC;
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_PROJECTED |
                       D3DPTEXTURECAPS_PERSPECTIVE;
    caps.RasterCaps = D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_SCISSORTEST |
                      D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_DEPTHBIAS | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS;
    caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 4096;
    caps.MaxAnisotropy = options.maxAnisotropy;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    caps.NumSimultaneousRTs = 4;
    // A major version of 0 reports version 0, no shader support.
    caps.VertexShaderVersion =
        options.vertexShaderMajor ? D3DVS_VERSION(options.vertexShaderMajor, options.vertexShaderMinor) : 0;
    caps.PixelShaderVersion =
        options.pixelShaderMajor ? D3DPS_VERSION(options.pixelShaderMajor, options.pixelShaderMinor) : 0;
    caps.MaxVertexShaderConst = 256;
    adapter.desktop = options.desktop;
    adapter.modes = options.modes;
    adapter.maxMultiSample = options.maxMultiSample;
    return adapter;
}

// True only when the variable is exactly "1"; unset or any other value gives false.
bool CallRecordAsked()
{
    const char* asked = std::getenv("QV7_GFX_CALL_RECORD");
    return asked && std::strcmp(asked, "1") == 0;
}

Config& Settings() { return TheConfig(); }

// Restores the default Config and drops recorded calls and draws; ClearCalls drops only the
// records.
void ResetSettings()
{
    TheConfig() = Config{};
    s_calls.clear();
    s_userDraws.clear();
}

std::vector<std::string>& Calls() { return s_calls; }

void ClearCalls()
{
    s_calls.clear();
    s_userDraws.clear();
}

std::vector<UserDraw>& UserDraws() { return s_userDraws; }

// substr clamps, so entries shorter than prefix simply fail to match.
size_t CountCalls(std::string_view prefix)
{
    size_t count = 0;
    for (const std::string& call : s_calls)
        if (std::string_view(call).substr(0, prefix.size()) == prefix)
            ++count;
    return count;
}

// Returns the index of the first match at or after from, or -1; passing the last hit plus one
// finds the next.
int FindCall(std::string_view prefix, size_t from)
{
    for (size_t i = from; i < s_calls.size(); ++i)
        if (std::string_view(s_calls[i]).substr(0, prefix.size()) == prefix)
            return int(i);
    return -1;
}

// ---- the Direct3D object ----

namespace
{
// The attribute lets the compiler check the arguments against the format string.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...)
{
    // Lines longer than 255 characters are truncated by vsnprintf.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The text is returned even when recording is off.
    if (TheConfig().recordCalls)
        s_calls.push_back(text);
    return text;
}

// Null for an ordinal past the configured adapters; the queries below all go through it.
const Adapter* FindAdapter(UINT adapter)
{
    return adapter < TheConfig().adapters.size() ? &TheConfig().adapters[adapter] : nullptr;
}
} // namespace

UINT NullDirect3D::GetAdapterCount()
{
    // Methods record their call through Line before checking arguments, so rejected calls appear
    // in the record too.
    Line("GetAdapterCount()");
    return UINT(TheConfig().adapters.size());
}

HRESULT NullDirect3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier)
{
    Line("GetAdapterIdentifier(%u,%u)", adapter, flags);
    const Adapter* a = FindAdapter(adapter);
    if (!a || !identifier)
        return D3DERR_INVALIDCALL;
    *identifier = a->identifier;
    return D3D_OK;
}

UINT NullDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    Line("GetAdapterModeCount(%u,%u)", adapter, unsigned(format));
    const Adapter* a = FindAdapter(adapter);
    if (!a)
        return 0;
    // Counts modes of the requested format; each bool adds 0 or 1.
    UINT count = 0;
    for (const D3DDISPLAYMODE& mode : a->modes)
        count += mode.Format == format;
    return count;
}

HRESULT NullDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* displayMode)
{
    Line("EnumAdapterModes(%u,%u,%u)", adapter, unsigned(format), index);
    const Adapter* a = FindAdapter(adapter);
    if (!a || !displayMode)
        return D3DERR_INVALIDCALL;
    // index counts down over matching modes only, so index 1 returns the second mode of that
    // format; an index past the end gives INVALIDCALL.
    for (const D3DDISPLAYMODE& mode : a->modes)
        if (mode.Format == format && index-- == 0)
        {
            *displayMode = mode;
            return D3D_OK;
        }
    return D3DERR_INVALIDCALL;
}

HRESULT NullDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode)
{
    Line("GetAdapterDisplayMode(%u)", adapter);
    const Adapter* a = FindAdapter(adapter);
    // failDisplayMode forces this query to fail.
    if (!a || !displayMode || TheConfig().failDisplayMode)
        return D3DERR_INVALIDCALL;
    *displayMode = a->desktop;
    return D3D_OK;
}

HRESULT NullDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                      D3DFORMAT backBufferFormat, BOOL windowed)
{
    Line("CheckDeviceType(%u,%u,%u,%u,%d)", adapter, unsigned(type), unsigned(displayFormat),
         unsigned(backBufferFormat), windowed);
    // Any type and format pairing passes for an existing adapter.
    return FindAdapter(adapter) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT NullDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                        D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    Line("CheckDeviceFormat(%u,%u,%u,%u,%u,%u)", adapter, unsigned(type), unsigned(adapterFormat), usage,
         unsigned(resourceType), unsigned(checkFormat));
    if (!FindAdapter(adapter))
        return D3DERR_INVALIDCALL;
    if (Refused(checkFormat))
        return D3DERR_NOTAVAILABLE;
    // Supported when the format has a per-pixel size or RowCount folds four pixel rows into one,
    // unless the format is refused.
    return BytesPerPixel(checkFormat) > 0 || RowCount(checkFormat, 4) == 1 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT NullDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                                 BOOL windowed, D3DMULTISAMPLE_TYPE multiSample,
                                                 DWORD* qualityLevels)
{
    Line("CheckDeviceMultiSampleType(%u,%u,%u,%d,%u)", adapter, unsigned(type), unsigned(surfaceFormat), windowed,
         unsigned(multiSample));
    const Adapter* a = FindAdapter(adapter);
    if (!a)
        return D3DERR_INVALIDCALL;
    // NONE is always accepted; otherwise from 2 up to the adapter's limit and never above 16, with
    // a quality count of 1 or 0.
    const bool accepted = multiSample == D3DMULTISAMPLE_NONE ||
                          (multiSample >= 2 && multiSample <= a->maxMultiSample && multiSample <= 16);
    if (qualityLevels)
        *qualityLevels = accepted ? 1 : 0;
    return accepted ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT NullDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                             D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    Line("CheckDepthStencilMatch(%u,%u,%u,%u,%u)", adapter, unsigned(type), unsigned(adapterFormat),
         unsigned(renderTargetFormat), unsigned(depthStencilFormat));
    return FindAdapter(adapter) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT NullDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    Line("GetDeviceCaps(%u,%u)", adapter, unsigned(type));
    const Adapter* a = FindAdapter(adapter);
    if (!a || !caps)
        return D3DERR_INVALIDCALL;
    *caps = a->caps;
    // The copy reports the type and ordinal asked for, whatever the stored caps hold.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

HRESULT NullDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* presentParameters, IDirect3DDevice9** device)
{
    // Recorded only with present parameters, since the line reads their fields.
    if (presentParameters)
        Line("CreateDevice(%u,%u,%u,%u,%u,%u,%d,%u)", adapter, unsigned(type), behaviorFlags,
             presentParameters->BackBufferWidth, presentParameters->BackBufferHeight,
             unsigned(presentParameters->BackBufferFormat), presentParameters->Windowed,
             unsigned(presentParameters->MultiSampleType));
    const Adapter* a = FindAdapter(adapter);
    // With no out pointer nothing is written; otherwise it is cleared before any other check can
    // fail.
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (!a || !presentParameters || TheConfig().failCreateDevice)
        return D3DERR_NOTAVAILABLE;
    // Pure and hardware processing need hardware transform and lighting, as on Direct3D.
    if ((behaviorFlags & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE)) &&
        !(a->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        return D3DERR_NOTAVAILABLE;
    // The device gets its own caps copy with type and ordinal filled in.
    D3DCAPS9 caps = a->caps;
    caps.DeviceType = type;
    caps.AdapterOrdinal = adapter;
    // Present parameters are completed against the desktop mode before the back buffers are built
    // from them.
    CompletePresentParameters(*presentParameters, focusWindow, a->desktop);
    auto* created = new NullDevice(this, {adapter, type, focusWindow, behaviorFlags}, caps,
                                   TheConfig().recordCalls ? &s_calls : nullptr);
    created->SetUpBuffers(*presentParameters);
    if (HWND window = presentParameters->hDeviceWindow ? presentParameters->hDeviceWindow : focusWindow)
        window->SetDesktopFullScreen(!presentParameters->Windowed);
    *device = created;
    return D3D_OK;
}

// Returns null when configured to fail, so callers can test a failed creation of the Direct3D
// object.
IDirect3D9* CreateNullDirect3D()
{
    if (TheConfig().failDirect3DCreate)
        return nullptr;
    return new NullDirect3D();
}
} // namespace gfx::null
