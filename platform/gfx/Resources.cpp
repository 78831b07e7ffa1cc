// Memory-backed textures, surfaces and buffers shared by both back-ends.
#include "platform/gfx/Resources.h"

#include "platform/gfx/DeviceBase.h"

#include <algorithm>
#include <cstring>

namespace gfx
{
namespace
{
// Block-compressed formats store 4x4 pixel blocks instead of rows of pixels, so RowPitch, RowCount
// and the texture lock size their memory in blocks for these five.
bool IsBlockFormat(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// Widens an n-bit channel to 8 bits by rounding value*255/(2^n-1). For 5 bits, 31 gives
// (7905+15)/31 = 255 and 16 gives 4095/31 = 132. A zero-bit channel reads as fully on, 0xFF.
uint32_t Expand(uint32_t value, int bits) { return bits == 0 ? 0xFF : (value * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1); }

// Clips a rectangle to an image; false when nothing is left.
bool ClipRect(const RECT* rect, UINT width, UINT height, UINT& x0, UINT& y0, UINT& x1, UINT& y1)
{
    // With no rectangle, the whole image is the area.
    x0 = 0, y0 = 0, x1 = width, y1 = height;
    if (rect)
    {
        // Each edge is clamped into [0, width] or [0, height], so a rectangle partly off the image
        // shrinks to the overlap. For example, left -5 and right 20 on a 16-wide image give 0..16.
        x0 = UINT(std::clamp<LONG>(rect->left, 0, LONG(width)));
        y0 = UINT(std::clamp<LONG>(rect->top, 0, LONG(height)));
        x1 = UINT(std::clamp<LONG>(rect->right, 0, LONG(width)));
        y1 = UINT(std::clamp<LONG>(rect->bottom, 0, LONG(height)));
    }
    // A rectangle that is empty or inverted after clamping gives false, and every caller then
    // skips the work.
    return x0 < x1 && y0 < y1;
}
} // namespace

// Bytes per pixel for formats addressed pixel by pixel. Block and unlisted formats give 0, which
// Fill, FillPixels and ReadArgb treat as "leave alone".
UINT BytesPerPixel(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_R32F:
    case D3DFMT_G16R16F:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_INDEX32:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_INDEX16:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_R3G3B2:
        return 1;
    case D3DFMT_A16B16G16R16F:
        // The only 8-byte format. Fill and the put-off clears refuse it, because Encode and their
        // pixel buffers hold at most 4 bytes.
        return 8;
    default:
        return 0;
    }
}

// Bytes per row. For block formats this is one row of 4x4 blocks, 8 bytes each for DXT1 and 16 for
// the others. DXT5 at width 10 takes 3 blocks = 48 bytes, and width 1 still takes one block.
UINT RowPitch(D3DFORMAT format, UINT width)
{
    if (IsBlockFormat(format))
        return std::max(1u, (width + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
    return width * BytesPerPixel(format);
}

// Block formats store one row per four pixel rows, rounded up and at least one, so height 6 gives
// 2.
UINT RowCount(D3DFORMAT format, UINT height) { return IsBlockFormat(format) ? std::max(1u, (height + 3) / 4) : height; }

// Zeroes pitch*rows bytes and advances version, so anything that caches the image by version
// treats it as new.
void ImageMemory::Allocate(D3DFORMAT imageFormat, UINT imageWidth, UINT imageHeight)
{
    format = imageFormat;
    width = imageWidth;
    height = imageHeight;
    pitch = RowPitch(format, width);
    bytes.assign(size_t(pitch) * RowCount(format, height), 0);
    ++version;
}

// The caller must keep x and y inside the image. There is no bounds test here, unlike ReadArgb.
void ImageMemory::WriteArgb(UINT x, UINT y, uint32_t argb)
{
    Encode(format, argb, bytes.data() + size_t(y) * pitch + size_t(x) * BytesPerPixel(format));
}

void ImageMemory::Encode(D3DFORMAT format, uint32_t argb, uint8_t* p)
{
    // Splits 0xAARRGGBB into channels. Each case below keeps only each channel's top bits,
    // truncating; for example, red 0xFF becomes 31 in bits 11-15 of R5G6B5.
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    uint32_t v32 = 0;
    uint16_t v16 = 0;
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    // The X formats store the alpha byte as given. ReadArgb forces it to 0xFF only for X8R8G8B8.
    case D3DFMT_X8R8G8B8:
        v32 = argb;
        std::memcpy(p, &v32, 4);
        break;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
        v32 = (a << 24) | (b << 16) | (g << 8) | r;
        std::memcpy(p, &v32, 4);
        break;
    case D3DFMT_R5G6B5:
        v16 = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        std::memcpy(p, &v16, 2);
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // The single alpha bit is the top bit of alpha, so alpha 0x80 or more stores 1.
        v16 = uint16_t(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        std::memcpy(p, &v16, 2);
        break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        v16 = uint16_t(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        std::memcpy(p, &v16, 2);
        break;
    case D3DFMT_R32F:
    {
        // Only red is kept, scaled to 0..1; red 0x80 stores about 0.502.
        const float f = float(r) / 255.0f;
        std::memcpy(p, &f, 4);
        break;
    }
    case D3DFMT_A8:
        *p = uint8_t(a);
        break;
    case D3DFMT_L8:
        *p = uint8_t(r);
        break;
    case D3DFMT_A8L8:
        p[0] = uint8_t(r);
        p[1] = uint8_t(a);
        break;
    // Other formats write nothing. Every caller starts from a zeroed pixel buffer, so such a fill
    // writes zeros.
    default:
        break;
    }
}

// Decodes one pixel back to 0xAARRGGBB. Coordinates outside the image, formats without a per-pixel
// size, and formats with no case below give 0. That includes A8, L8 and the R32F format, which
// Encode can write.
uint32_t ImageMemory::ReadArgb(UINT x, UINT y) const
{
    if (x >= width || y >= height || BytesPerPixel(format) == 0)
        return 0;
    const uint8_t* p = bytes.data() + size_t(y) * pitch + size_t(x) * BytesPerPixel(format);
    uint32_t v32 = 0;
    uint16_t v16 = 0;
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        std::memcpy(&v32, p, 4);
        return v32;
    case D3DFMT_X8R8G8B8:
        std::memcpy(&v32, p, 4);
        return v32 | 0xFF000000u;
    case D3DFMT_R5G6B5:
        std::memcpy(&v16, p, 2);
        // Channels widen through Expand. For example, 5-bit red 31 reads 0xFF and 6-bit green 32
        // reads (8160+31)/63 = 130.
        return D3DCOLOR_ARGB(0xFF, Expand((v16 >> 11) & 31, 5), Expand((v16 >> 5) & 63, 6), Expand(v16 & 31, 5));
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
        std::memcpy(&v16, p, 2);
        // X1R5G5B5 always reads opaque; A1R5G5B5 reads alpha 0xFF or 0 from its top bit.
        return D3DCOLOR_ARGB(format == D3DFMT_X1R5G5B5 || (v16 >> 15) ? 0xFF : 0, Expand((v16 >> 10) & 31, 5),
                             Expand((v16 >> 5) & 31, 5), Expand(v16 & 31, 5));
    case D3DFMT_A4R4G4B4:
        std::memcpy(&v16, p, 2);
        return D3DCOLOR_ARGB(Expand(v16 >> 12, 4), Expand((v16 >> 8) & 15, 4), Expand((v16 >> 4) & 15, 4),
                             Expand(v16 & 15, 4));
    default:
        return 0;
    }
}

// Copies one already-encoded pixel over the clipped rectangle. Version is left alone, so each
// caller advances it.
void ImageMemory::FillPixels(const RECT* rect, const uint8_t* pixel)
{
    UINT x0, y0, x1, y1;
    const UINT bpp = BytesPerPixel(format);
    if (bpp == 0 || !ClipRect(rect, width, height, x0, y0, x1, y1))
        return;
    for (UINT y = y0; y < y1; ++y)
    {
        // The span starts at row y's offset, y*pitch, plus x0 pixels.
        uint8_t* row = bytes.data() + size_t(y) * pitch + size_t(x0) * bpp;
        const size_t count = x1 - x0;
        if (bpp == 1)
        {
            std::memset(row, pixel[0], count);
            continue;
        }
        // One pixel, then the filled span doubled until the row is full.
        std::memcpy(row, pixel, bpp);
        size_t done = 1;
        while (done < count)
        {
            // Each copy doubles the filled span, capped at what is left. For a count of 10 the
            // span grows 1, 2, 4, 8, 10: four memcpy calls after the first pixel.
            const size_t step = std::min(done, count - done);
            std::memcpy(row + done * bpp, row, step * bpp);
            done += step;
        }
    }
}

// Encodes the colour once and block-fills it. Formats wider than 4 bytes or without a per-pixel
// size are left untouched, and their version does not change.
void ImageMemory::Fill(const RECT* rect, D3DCOLOR color)
{
    const UINT bpp = BytesPerPixel(format);
    if (bpp == 0 || bpp > 4)
        return;
    uint8_t pixel[4] = {};
    Encode(format, color, pixel);
    FillPixels(rect, pixel);
    ++version;
}

// Writes depth and/or stencil into the pixel at p, as the clear flags ask. z is clamped to [0,1]
// and scaled with rounding to the format's depth range.
void ImageMemory::ApplyDepthStencil(D3DFORMAT format, DWORD flags, float z, DWORD stencil, uint8_t* p)
{
    if (format == D3DFMT_D16 || format == D3DFMT_D16_LOCKABLE)
    {
        // For example, z 0.5 gives 32767.5+0.5 = 32768. D16 has no stencil, so only the depth flag
        // matters here.
        const uint16_t depth16 = uint16_t(std::clamp(z, 0.0f, 1.0f) * 65535.0f + 0.5f);
        if (flags & D3DCLEAR_ZBUFFER)
            std::memcpy(p, &depth16, 2);
        return;
    }
    // Every other depth layout handled is 4 bytes. Any other size is left untouched.
    if (BytesPerPixel(format) != 4)
        return;
    // Depth goes in the high 24 bits and stencil in the low byte. For example, z 1.0 and stencil 5
    // give 0xFFFFFF05.
    const uint32_t depth24 = uint32_t(std::clamp(z, 0.0f, 1.0f) * 16777215.0f + 0.5f);
    uint32_t v;
    std::memcpy(&v, p, 4);
    // Read-modify-write, so a part whose flag is not given keeps its bits from the existing pixel.
    if (flags & D3DCLEAR_ZBUFFER)
        v = (v & 0xFFu) | (depth24 << 8);
    if (flags & D3DCLEAR_STENCIL)
        v = (v & ~0xFFu) | (stencil & 0xFF);
    std::memcpy(p, &v, 4);
}

void ImageMemory::FillDepthStencil(const RECT* rect, DWORD flags, float z, DWORD stencil)
{
    UINT x0, y0, x1, y1;
    if (!ClipRect(rect, width, height, x0, y0, x1, y1))
        return;
    const UINT bpp = BytesPerPixel(format);
    // The whole pixel is replaced when the format has no stencil to keep (D16) or when both flags
    // are given, so every pixel ends up with the same bytes.
    const bool whole = format == D3DFMT_D16 || format == D3DFMT_D16_LOCKABLE ||
                       (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    if (whole && (bpp == 2 || bpp == 4))
    {
        // Every pixel gets the same bytes: a block fill.
        uint8_t pixel[4] = {};
        ApplyDepthStencil(format, flags, z, stencil, pixel);
        FillPixels(rect, pixel);
    }
    else if (bpp == 4)
    {
        // One of depth and stencil: every pixel keeps the other's bits and
        // gets the same new ones. Worked out once (through the pixel rule
        // itself, on a pixel of zeros and one of ones), then a masked write a
        // pixel; the shadow map's caster rectangles are cleared this way
        // every frame.
        uint8_t zeros[4] = {}, ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        ApplyDepthStencil(format, flags, z, stencil, zeros);
        ApplyDepthStencil(format, flags, z, stencil, ones);
        uint32_t set, kept;
        std::memcpy(&set, zeros, 4);
        std::memcpy(&kept, ones, 4);
        // For a depth-only clear to z 0: zeros stay 0, so set = 0; ones become 0x000000FF, so kept
        // = 0xFF and each pixel keeps its stencil. A stencil-only clear to 3 gives set = 3 and
        // kept = 0xFFFFFF00.
        kept &= ~set; // the bits a pixel keeps are those ones left at one and zeros at zero
        for (UINT y = y0; y < y1; ++y)
        {
            uint8_t* row = bytes.data() + size_t(y) * pitch + size_t(x0) * 4;
            for (UINT x = 0; x < x1 - x0; ++x)
            {
                uint32_t v;
                std::memcpy(&v, row + size_t(x) * 4, 4);
                v = (v & kept) | set;
                std::memcpy(row + size_t(x) * 4, &v, 4);
            }
        }
    }
    // Version advances whenever the clipped rectangle is not empty, whichever branch ran.
    ++version;
}

// ---- put-off clears ----

bool PutOffClear::Whole(const ImageMemory& image)
{
    // A clear can be put off only for formats of 1 to 4 bytes per pixel whose storage is exactly
    // pitch*height bytes, one byte row per pixel row.
    const UINT bpp = BytesPerPixel(image.format);
    return bpp != 0 && bpp <= 4 && image.bytes.size() == size_t(image.pitch) * image.height;
}

bool PutOffClear::Covers(const ImageMemory& image, const RECT* rect)
{
    // A null rectangle, or one reaching past every edge, counts as covering the image.
    return !rect || (rect->left <= 0 && rect->top <= 0 && rect->right >= LONG(image.width) &&
                     rect->bottom >= LONG(image.height));
}

// A partial clear can be skipped only while the whole image holds one value and the clear would
// write that same value. Version still advances, as it does for a real write.
bool PutOffClear::Keeps(ImageMemory& image, const uint8_t* next) const
{
    if (!uniform || std::memcmp(next, pixel, BytesPerPixel(image.format)) != 0)
        return false;
    ++image.version;
    return true;
}

// Returns true when no pixel needs writing. A full cover records the encoded colour as the image's
// single value and sets uniform and stale; a partial one succeeds only through Keeps. False sends
// the caller to a real fill.
bool PutOffClear::Fill(ImageMemory& image, const RECT* rect, D3DCOLOR color)
{
    if (!Whole(image))
        return false;
    uint8_t next[4] = {};
    ImageMemory::Encode(image.format, color, next);
    if (!Covers(image, rect))
        return Keeps(image, next);
    // All four bytes are copied even for smaller formats. Only BytesPerPixel of them are ever
    // compared or decoded.
    std::memcpy(pixel, next, sizeof pixel);
    uniform = stale = true;
    ++image.version;
    return true;
}

bool PutOffClear::FillDepthStencil(ImageMemory& image, const RECT* rect, DWORD flags, float z, DWORD stencil)
{
    if (!Whole(image))
        return false;
    if (!Covers(image, rect))
    {
        // A partial depth/stencil clear is tried on the recorded single pixel. If the result
        // equals that pixel, the clear changes nothing; if the image is not uniform, Keeps refuses
        // it.
        uint8_t next[4];
        std::memcpy(next, pixel, sizeof next);
        ImageMemory::ApplyDepthStencil(image.format, flags, z, stencil, next);
        return Keeps(image, next);
    }
    // Clearing only depth or only stencil keeps the other: possible without
    // the pixels only while they all hold the same value.
    const bool both = image.format == D3DFMT_D16 || image.format == D3DFMT_D16_LOCKABLE ||
                      (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    // For example, a full stencil-only clear after a full depth clear works on the one stored
    // pixel. Without uniform, the kept part differs pixel to pixel, so the clear must go to the
    // real pixels.
    if (!both && !uniform)
        return false;
    // The one stored pixel is updated in place and from then on stands for the whole image.
    ImageMemory::ApplyDepthStencil(image.format, flags, z, stencil, pixel);
    uniform = stale = true;
    ++image.version;
    return true;
}

// Decodes the stored pixel through a 1x1 image. Formats that ReadArgb cannot decode report 0 while
// still returning true.
bool PutOffClear::Uniform(const ImageMemory& image, uint32_t& argb) const
{
    const UINT bpp = BytesPerPixel(image.format);
    if (!uniform || bpp == 0 || bpp > 4)
        return false;
    ImageMemory one;
    one.Allocate(image.format, 1, 1);
    std::memcpy(one.bytes.data(), pixel, BytesPerPixel(image.format));
    argb = one.ReadArgb(0, 0);
    return true;
}

// Every resource takes a short name from the device. Counted ones also hold a device reference for
// their lifetime and, when in the default pool, add to the count LiveDefaultPool reports.
ResourceCore::ResourceCore(DeviceBase* device, const char* kind, D3DPOOL pool, DWORD usage, bool counted)
    : m_Device(device), m_Pool(pool), m_Usage(usage), m_Counted(counted), m_Name(device->NextName(kind))
{
    if (!m_Counted)
        return;
    m_Device->AddRef();
    if (m_Pool == D3DPOOL_DEFAULT)
        m_Device->CountDefaultPool(1);
}

// Undoes the constructor: first the default-pool count, then the device reference.
ResourceCore::~ResourceCore()
{
    if (!m_Counted)
        return;
    if (m_Pool == D3DPOOL_DEFAULT)
        m_Device->CountDefaultPool(-1);
    m_Device->Release();
}

// ---- surfaces ----

MemorySurface::MemorySurface(DeviceBase* device, SurfaceRole role, UINT width, UINT height, D3DFORMAT format,
                             D3DPOOL pool, DWORD usage, D3DMULTISAMPLE_TYPE multiSample, bool lockable)
    : m_Core(device, role == SurfaceRole::DepthStencil || role == SurfaceRole::AutoDepthStencil ? "depth" : "surf",
             pool, usage, role != SurfaceRole::BackBuffer && role != SurfaceRole::AutoDepthStencil),
      m_Role(role), m_MultiSample(multiSample), m_Lockable(lockable)
{
    // A standalone surface owns its image. The back buffer and automatic depth-stencil surface are
    // not counted, so they hold no device reference and stay out of the default-pool count.
    m_Own.Allocate(format, width, height);
}

// A texture-level view owns no image and works on the texture's level. It holds a texture
// reference until it is destroyed and is never counted against the device.
MemorySurface::MemorySurface(MemoryTexture* texture, UINT level)
    : m_Core(texture->Device(), "level", texture->Pool(), texture->Usage(), false), m_Role(SurfaceRole::TextureLevel),
      m_Texture(texture), m_Level(level)
{
    m_Texture->AddRef();
}

// Level views release their texture. Standalone surfaces tell the device, so a back-end can drop
// its copies.
MemorySurface::~MemorySurface()
{
    if (m_Texture)
        m_Texture->Release();
    else
        m_Core.m_Device->ForgetResource(this);
}

// Standalone surfaces run m_OwnClear.Materialise on m_Own before handing it out, as LockRect does
// before exposing the bytes.
ImageMemory& MemorySurface::Image()
{
    if (m_Texture)
        return m_Texture->Level(m_Level);
    m_OwnClear.Materialise(m_Own);
    return m_Own;
}

// Shape comes from the texture's level shape or the own image without going through Image(), so
// asking for a size never runs Materialise.
UINT MemorySurface::Width() const { return m_Texture ? m_Texture->LevelShape(m_Level).width : m_Own.width; }
UINT MemorySurface::Height() const { return m_Texture ? m_Texture->LevelShape(m_Level).height : m_Own.height; }
D3DFORMAT MemorySurface::Format() const { return m_Texture ? m_Texture->LevelShape(m_Level).format : m_Own.format; }

// The put-off clear state gets the first try. Only when it declines does Image(), and with it
// Materialise, run before the pixels are written. Textures do the same per level.
void MemorySurface::Fill(const RECT* rect, D3DCOLOR color)
{
    if (m_Texture)
        m_Texture->FillLevel(m_Level, rect, color);
    else if (!m_OwnClear.Fill(m_Own, rect, color))
        Image().Fill(rect, color);
}

void MemorySurface::FillDepthStencil(const RECT* rect, DWORD flags, float z, DWORD stencil)
{
    if (m_Texture)
        m_Texture->FillLevelDepthStencil(m_Level, rect, flags, z, stencil);
    else if (!m_OwnClear.FillDepthStencil(m_Own, rect, flags, z, stencil))
        Image().FillDepthStencil(rect, flags, z, stencil);
}

// True only while the clear state records one value for the whole image.
bool MemorySurface::UniformColour(uint32_t& argb) const
{
    if (m_Texture)
        return m_Texture->UniformLevelColour(m_Level, argb);
    return m_OwnClear.Uniform(m_Own, argb);
}

// Level views share the texture's mutex, so they and the texture's own locks wait on one another.
std::mutex& MemorySurface::Mutex() { return m_Texture ? m_Texture->Mutex() : m_OwnMutex; }

// The caller receives an added device reference and must release it.
HRESULT MemorySurface::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    m_Core.m_Device->AddRef();
    *device = m_Core.m_Device;
    return D3D_OK;
}

HRESULT MemorySurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    // This goes through Image(), so for standalone surfaces it also runs Materialise.
    const ImageMemory& image = Image();
    *desc = {image.format, D3DRTYPE_SURFACE, m_Core.m_Usage, m_Core.m_Pool, m_MultiSample, 0, image.width,
             image.height};
    return D3D_OK;
}

HRESULT MemorySurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (m_Texture)
        return m_Texture->LockRect(m_Level, locked, rect, flags);
    // The call is recorded before it is checked, so refused locks also appear in the call record.
    if (m_Core.m_Device->Recording())
        m_Core.m_Device->Record(m_Core.m_Name + ".LockRect(" + std::to_string(flags) + ")");
    // Back buffers, depth buffers and multisampled targets cannot be locked, as on Direct3D.
    if (!locked || m_Locked || !m_Lockable || m_Role == SurfaceRole::BackBuffer ||
        m_Role == SurfaceRole::AutoDepthStencil || m_MultiSample != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    // The mutex stays held from a successful LockRect until UnlockRect, so other users of Mutex()
    // wait while the caller has the bytes.
    m_OwnMutex.lock();
    m_OwnClear.Materialise(m_Own);
    m_Locked = true;
    const UINT bpp = BytesPerPixel(m_Own.format);
    size_t offset = 0;
    // For example, top 2 and left 3 on a 64-wide A8R8G8B8 surface give 2*256+3*4 = 524 bytes.
    // Pitch stays the full row pitch.
    if (rect)
        offset = size_t(rect->top) * m_Own.pitch + size_t(rect->left) * bpp;
    locked->Pitch = INT(m_Own.pitch);
    locked->pBits = m_Own.bytes.data() + offset;
    return D3D_OK;
}

HRESULT MemorySurface::UnlockRect()
{
    if (m_Texture)
        return m_Texture->UnlockRect(m_Level);
    if (m_Core.m_Device->Recording())
        m_Core.m_Device->Record(m_Core.m_Name + ".UnlockRect()");
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    m_Locked = false;
    // Version advances so anything caching the image by version picks up the caller's writes.
    ++m_Own.version;
    m_OwnMutex.unlock();
    return D3D_OK;
}

// ---- textures ----

MemoryTexture::MemoryTexture(DeviceBase* device, UINT width, UINT height, UINT levels, DWORD usage,
                             D3DFORMAT format, D3DPOOL pool)
    : m_Core(device, "tex", pool, usage), m_Format(format)
{
    // Length of the full mip chain: halve the larger side until it reaches 1. For 256x64 that is
    // 256, 128, ..., 1, which is 9 levels.
    UINT fullChain = 1;
    for (UINT size = std::max(width, height); size > 1; size /= 2)
        ++fullChain;
    // A level count of 0 asks for the full chain, and a larger count is capped to it.
    const UINT count = (levels == 0 || levels > fullChain) ? fullChain : levels;
    m_Levels.resize(count);
    m_LevelClears.resize(count);
    m_Locked.assign(count, false);
    // Each level halves both sides, never below 1; for example, level 7 of 256x64 is 2x1.
    for (UINT i = 0; i < count; ++i)
        m_Levels[i].Allocate(format, std::max(1u, width >> i), std::max(1u, height >> i));
}

MemoryTexture::~MemoryTexture() { m_Core.m_Device->ForgetResource(this); }

HRESULT MemoryTexture::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    m_Core.m_Device->AddRef();
    *device = m_Core.m_Device;
    return D3D_OK;
}

HRESULT MemoryTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    *desc = {m_Format, D3DRTYPE_SURFACE, m_Core.m_Usage, m_Core.m_Pool, D3DMULTISAMPLE_NONE, 0,
             m_Levels[level].width, m_Levels[level].height};
    return D3D_OK;
}

// Each call makes a new MemorySurface view, which holds its own reference to this texture.
HRESULT MemoryTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (!surface || level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    *surface = new MemorySurface(this, level);
    return D3D_OK;
}

HRESULT MemoryTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // Recorded before it is checked, as for surfaces.
    if (m_Core.m_Device->Recording())
        m_Core.m_Device->Record(m_Core.m_Name + ".LockRect(" + std::to_string(level) + "," + std::to_string(flags) +
                                ")");
    // Render targets in the default pool live on the GPU and are read with
    // GetRenderTargetData, as on Direct3D.
    if (!locked || level >= m_Levels.size() || m_Locked[level] ||
        ((m_Core.m_Usage & D3DUSAGE_RENDERTARGET) && m_Core.m_Pool == D3DPOOL_DEFAULT) ||
        (m_Core.m_Pool == D3DPOOL_DEFAULT && !(m_Core.m_Usage & D3DUSAGE_DYNAMIC)))
        return D3DERR_INVALIDCALL;
    // One mutex serves every level and stays held until UnlockRect.
    m_Mutex.lock();
    m_Locked[level] = true;
    ImageMemory& image = Level(level);
    size_t offset = 0;
    if (rect)
    {
        // A format with one storage row per four pixel rows is a block format, so the rectangle is
        // converted to block rows and columns. For example, DXT1 with top 4 and left 8 gives row 1
        // and column 16 bytes.
        const bool blocks = RowCount(m_Format, 4) == 1;
        const size_t row = blocks ? size_t(rect->top) / 4 : size_t(rect->top);
        const size_t column = blocks ? size_t(rect->left) / 4 * (m_Format == D3DFMT_DXT1 ? 8 : 16)
                                     : size_t(rect->left) * BytesPerPixel(m_Format);
        offset = row * image.pitch + column;
    }
    locked->Pitch = INT(image.pitch);
    locked->pBits = image.bytes.data() + offset;
    return D3D_OK;
}

HRESULT MemoryTexture::UnlockRect(UINT level)
{
    if (m_Core.m_Device->Recording())
        m_Core.m_Device->Record(m_Core.m_Name + ".UnlockRect(" + std::to_string(level) + ")");
    if (level >= m_Levels.size() || !m_Locked[level])
        return D3DERR_INVALIDCALL;
    m_Locked[level] = false;
    // Version advances so the level's writes are seen as a change.
    ++m_Levels[level].version;
    m_Mutex.unlock();
    return D3D_OK;
}

// Levels out of range are ignored. Otherwise the level's put-off clear state tries first, and
// Level(level).Fill runs only if it declines.
void MemoryTexture::FillLevel(UINT level, const RECT* rect, D3DCOLOR color)
{
    if (level < m_Levels.size() && !m_LevelClears[level].Fill(m_Levels[level], rect, color))
        Level(level).Fill(rect, color);
}

void MemoryTexture::FillLevelDepthStencil(UINT level, const RECT* rect, DWORD flags, float z, DWORD stencil)
{
    if (level < m_Levels.size() && !m_LevelClears[level].FillDepthStencil(m_Levels[level], rect, flags, z, stencil))
        Level(level).FillDepthStencil(rect, flags, z, stencil);
}

bool MemoryTexture::UniformLevelColour(UINT level, uint32_t& argb) const
{
    return level < m_Levels.size() && m_LevelClears[level].Uniform(m_Levels[level], argb);
}

// ---- buffers ----

HRESULT BufferMemory::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    // Refuses a null output, a second lock, and ranges past the end. Size is compared with the
    // bytes that remain, so offset+size cannot wrap; for a 100-byte buffer, offset 90 with size 20
    // is refused.
    if (!data || m_Locked || offset > m_Bytes.size() || (size != 0 && size > m_Bytes.size() - offset))
        return D3DERR_INVALIDCALL;
    m_Locked = true;
    // A size of 0 locks the whole buffer from offset, as on Direct3D.
    const size_t end = size == 0 ? m_Bytes.size() : size_t(offset) + size;
    // Write locks widen the dirty byte range [begin, end) to cover this lock. For example, dirty
    // 0..16 and then a lock at 64 of size 32 give 0..96. Read-only locks leave the range as it is.
    if (!(flags & D3DLOCK_READONLY))
    {
        // begin >= end means the range is empty, so the first write lock sets it outright.
        if (m_DirtyBegin >= m_DirtyEnd)
            m_DirtyBegin = offset, m_DirtyEnd = end;
        else
            m_DirtyBegin = std::min(m_DirtyBegin, size_t(offset)), m_DirtyEnd = std::max(m_DirtyEnd, end);
    }
    // The discard flag is only remembered until TakeDirty; the bytes themselves are kept.
    if (flags & D3DLOCK_DISCARD)
        m_Discarded = true;
    *data = m_Bytes.data() + offset;
    return D3D_OK;
}

HRESULT BufferMemory::Unlock()
{
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    m_Locked = false;
    // Version advances on every unlock, read-only ones included.
    ++m_Version;
    return D3D_OK;
}

// Hands over the gathered range and discard flag and resets both, so each write is reported once.
// After a take the range reads empty, 0..0, until the next write lock.
void BufferMemory::TakeDirty(size_t& begin, size_t& end, bool& discarded)
{
    begin = m_DirtyBegin;
    end = m_DirtyEnd;
    discarded = m_Discarded;
    m_DirtyBegin = m_DirtyEnd = 0;
    m_Discarded = false;
}

MemoryVertexBuffer::MemoryVertexBuffer(DeviceBase* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : m_Core(device, "vb", pool, usage), m_Fvf(fvf)
{
    m_Memory.m_Bytes.assign(length, 0);
}

MemoryVertexBuffer::~MemoryVertexBuffer() { m_Core.m_Device->ForgetResource(this); }

HRESULT MemoryVertexBuffer::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    m_Core.m_Device->AddRef();
    *device = m_Core.m_Device;
    return D3D_OK;
}

// Recorded before BufferMemory checks the lock, so refused locks are recorded too.
HRESULT MemoryVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (m_Core.m_Device->Recording())
        m_Core.m_Device->Record(m_Core.m_Name + ".Lock(" + std::to_string(offset) + "," + std::to_string(size) + "," +
                                std::to_string(flags) + ")");
    return m_Memory.Lock(offset, size, data, flags);
}

HRESULT MemoryVertexBuffer::Unlock()
{
    if (m_Core.m_Device->Recording())
        m_Core.m_Device->Record(m_Core.m_Name + ".Unlock()");
    return m_Memory.Unlock();
}

HRESULT MemoryVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_Core.m_Usage, m_Core.m_Pool, UINT(m_Memory.m_Bytes.size()),
             m_Fvf};
    return D3D_OK;
}

MemoryIndexBuffer::MemoryIndexBuffer(DeviceBase* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : m_Core(device, "ib", pool, usage), m_Format(format)
{
    m_Memory.m_Bytes.assign(length, 0);
}

MemoryIndexBuffer::~MemoryIndexBuffer() { m_Core.m_Device->ForgetResource(this); }

HRESULT MemoryIndexBuffer::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    m_Core.m_Device->AddRef();
    *device = m_Core.m_Device;
    return D3D_OK;
}

HRESULT MemoryIndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (m_Core.m_Device->Recording())
        m_Core.m_Device->Record(m_Core.m_Name + ".Lock(" + std::to_string(offset) + "," + std::to_string(size) + "," +
                                std::to_string(flags) + ")");
    return m_Memory.Lock(offset, size, data, flags);
}

HRESULT MemoryIndexBuffer::Unlock()
{
    if (m_Core.m_Device->Recording())
        m_Core.m_Device->Record(m_Core.m_Name + ".Unlock()");
    return m_Memory.Unlock();
}

HRESULT MemoryIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {m_Format, D3DRTYPE_INDEXBUFFER, m_Core.m_Usage, m_Core.m_Pool, UINT(m_Memory.m_Bytes.size())};
    return D3D_OK;
}

// Declarations use the managed pool, so they never add to the default-pool count.
MemoryVertexDeclaration::MemoryVertexDeclaration(DeviceBase* device, std::vector<D3DVERTEXELEMENT9> elements)
    : m_Core(device, "decl", D3DPOOL_MANAGED, 0), m_Elements(std::move(elements))
{
}

// The count includes the D3DDECL_END terminator. A null elements pointer asks only for the count,
// so a caller can size its array first.
HRESULT MemoryVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count)
{
    if (!count)
        return D3DERR_INVALIDCALL;
    if (elements)
    {
        std::copy(m_Elements.begin(), m_Elements.end(), elements);
        // elements must have room for the elements plus the terminator, the count this call
        // returns.
        elements[m_Elements.size()] = D3DDECL_END();
    }
    *count = UINT(m_Elements.size()) + 1;
    return D3D_OK;
}

// Names a resource in the call record: "null" for none, a texture level as the texture's name, a
// dot and the level number, and "foreign" for objects not made by these memory classes.
std::string ResourceName(IUnknown* resource)
{
    if (!resource)
        return "null";
    if (auto* t = dynamic_cast<MemoryTexture*>(resource))
        return t->Name();
    if (auto* s = dynamic_cast<MemorySurface*>(resource))
        return s->Role() == SurfaceRole::TextureLevel && s->Texture()
                   ? s->Texture()->Name() + "." + std::to_string(s->Level())
                   : s->Name();
    if (auto* v = dynamic_cast<MemoryVertexBuffer*>(resource))
        return v->Name();
    if (auto* i = dynamic_cast<MemoryIndexBuffer*>(resource))
        return i->Name();
    if (auto* d = dynamic_cast<MemoryVertexDeclaration*>(resource))
        return d->Name();
    return "foreign";
}
} // namespace gfx
