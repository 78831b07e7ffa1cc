// Textures and samplers of the gl back-end: Direct3D's pixel layouts uploaded
// as they are where OpenGL has a matching packed type (channel order fixed by
// swizzles), DXT blocks as S3TC (decoded here when the driver lacks it), and
// the sampler states as sampler objects.
#include "platform/gfx/gl/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace gfx::gl
{
namespace
{
// Target description for one Direct3D format: either an uncompressed upload (internal, format and
// type plus a channel swizzle) or a nonzero S3TC enum in compressed; Describe fills only the
// fields of the case it picks.
struct UploadFormat
{
    // All three stay 0 for DXT formats, so callers must test compressed before using them.
    GLenum internal = 0, format = 0, type = 0;
    // Identity by default; UploadTexture applies it with GL_TEXTURE_SWIZZLE_RGBA after each upload
    // it performs.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    GLenum compressed = 0; // S3TC internal format
};

// Returns false for formats with no mapping, and UploadTexture then returns before creating or
// touching any GL object. f should start default-constructed, since only the chosen case's fields
// are written.
bool Describe(D3DFORMAT format, UploadFormat& f)
{
    auto set = [&](GLenum internal, GLenum layout, GLenum type) {
        f.internal = internal, f.format = layout, f.type = type;
    };
    auto swizzle = [&](GLint r, GLint g, GLint b, GLint a) {
        f.swizzle[0] = r, f.swizzle[1] = g, f.swizzle[2] = b, f.swizzle[3] = a;
    };
    switch (format)
    {
    // Little-endian A8R8G8B8 words sit in memory as bytes B, G, R, A, which GL reads directly as
    // GL_BGRA unsigned bytes, so no swizzle is needed.
    case D3DFMT_A8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
        return true;
    case D3DFMT_X8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
        // The unused byte of X formats may hold anything; forcing alpha to GL_ONE makes sampled
        // alpha 1 whatever the bytes contain.
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    case D3DFMT_A8B8G8R8:
        set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        return true;
    case D3DFMT_X8B8G8R8:
        set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    // GL's 5_6_5 type keeps red in the top five bits, as the Direct3D word does, so GL_RGB needs
    // no reordering.
    case D3DFMT_R5G6B5:
        set(GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        return true;
    // The _REV packed type with GL_BGRA puts alpha in the top bit and blue in the low bits,
    // matching the A1R5G5B5 word.
    case D3DFMT_A1R5G5B5:
        set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
        return true;
    case D3DFMT_X1R5G5B5:
        set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    case D3DFMT_A4R4G4B4:
        set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
        return true;
    case D3DFMT_X4R4G4B4:
        set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    // Alpha-only data lands in red; the swizzle moves it to alpha and reads colour as zero, so a
    // byte of 0x80 samples as (0, 0, 0, 0x80/255).
    case D3DFMT_A8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        swizzle(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
        return true;
    // Luminance is repeated into red, green and blue with alpha fixed at 1.
    case D3DFMT_L8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
        return true;
    // Luminance is stored in red and alpha in green, then fanned out by the swizzle.
    case D3DFMT_A8L8:
        set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_RED, GL_RED, GL_GREEN);
        return true;
    // Signed pair for bump maps; blue and alpha read as 1.
    case D3DFMT_V8U8:
        set(GL_RG8_SNORM, GL_RG, GL_BYTE);
        swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        return true;
    case D3DFMT_R32F:
        set(GL_R32F, GL_RED, GL_FLOAT);
        swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE);
        return true;
    // Depth-stencil textures: Direct3D's D24S8 word has the depth in its top
    // 24 bits, as GL's packed type.
    case D3DFMT_D24S8:
    // D24X8 shares the D24S8 word layout; its low byte is uploaded as stencil too.
    case D3DFMT_D24X8:
        set(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
        return true;
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        set(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
        return true;
    // Only compressed is set here; internal, format and type stay 0.
    case D3DFMT_DXT1:
        f.compressed = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        return true;
    // DXT2 and DXT4 use the same block layouts as DXT3 and DXT5 and are uploaded with those enums.
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        f.compressed = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        return true;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        f.compressed = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        return true;
    default:
        return false;
    }
}

// Expands a 5:6:5 colour to 0x00RRGGBB by rescaling each field with rounding: r=31 gives
// (31*255+15)/31 = 255, r=16 gives (4080+15)/31 = 132.
uint32_t Rgb565(uint16_t c)
{
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return ((r * 255 + 15) / 31) << 16 | ((g * 255 + 31) / 63) << 8 | ((b * 255 + 15) / 31);
}

// One DXT colour block (8 bytes) into 16 A8R8G8B8 pixels; DXT1 blocks with
// the first colour not above the second have a transparent fourth entry.
void DecodeColourBlock(const uint8_t* block, bool dxt1, uint32_t out[16])
{
    // Both endpoints are little-endian 16-bit words in the block's first four bytes.
    const uint16_t c0 = uint16_t(block[0] | block[1] << 8), c1 = uint16_t(block[2] | block[3] << 8);
    uint32_t palette[4];
    palette[0] = Rgb565(c0) | 0xFF000000u;
    palette[1] = Rgb565(c1) | 0xFF000000u;
    // Blends the two endpoints channel by channel with weights w0:w1 over div, truncating, and
    // always sets full alpha; red 255 and 0 with (2,1,3) gives 170.
    auto mix = [&](int w0, int w1, int div) {
        uint32_t result = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            result |= ((((palette[0] >> shift) & 0xFF) * w0 + ((palette[1] >> shift) & 0xFF) * w1) / div) << shift;
        return result;
    };
    // Four-colour mode: every non-DXT1 colour block, and DXT1 blocks whose first endpoint is
    // numerically larger.
    if (!dxt1 || c0 > c1)
    {
        palette[2] = mix(2, 1, 3);
        palette[3] = mix(1, 2, 3);
    }
    else
    {
        palette[2] = mix(1, 1, 2);
        // Three-colour DXT1 mode: index 3 is fully transparent black.
        palette[3] = 0;
    }
    // Sixteen 2-bit indices, pixel 0 in the lowest bits, four per row.
    const uint32_t bits = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 |
                          uint32_t(block[7]) << 24;
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(bits >> (2 * i)) & 3];
}

// Replaces only the alpha byte of pixels already filled by DecodeColourBlock, so it must run after
// it. Non-interpolated means explicit 4-bit alpha in 8 bytes; otherwise two endpoint bytes plus
// 3-bit indices.
void DecodeAlphaBlock(const uint8_t* block, bool interpolated, uint32_t pixels[16])
{
    if (!interpolated)
    {
        for (int i = 0; i < 16; ++i)
        {
            // Two pixels per byte, the even pixel in the low nibble; multiplying by 17 maps 0..15
            // exactly onto 0..255 (15*17 = 255).
            const uint32_t a4 = (block[i / 2] >> ((i & 1) * 4)) & 15;
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | (a4 * 17) << 24;
        }
        return;
    }
    uint32_t alpha[8];
    alpha[0] = block[0], alpha[1] = block[1];
    // Eight-value mode with six interpolated steps: a0=255, a1=0 gives alpha[2] = 6*255/7 = 218.
    if (alpha[0] > alpha[1])
        for (int i = 1; i < 7; ++i)
            alpha[i + 1] = ((7 - i) * alpha[0] + i * alpha[1]) / 7;
    else
    {
        // Six-value mode: four steps between the endpoints, then explicit 0 and 255 at indices 6
        // and 7.
        for (int i = 1; i < 5; ++i)
            alpha[i + 1] = ((5 - i) * alpha[0] + i * alpha[1]) / 5;
        alpha[6] = 0, alpha[7] = 255;
    }
    // The 48 index bits in bytes 2–7 are gathered into one 64-bit word so a 3-bit index can
    // straddle a byte boundary.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | alpha[(bits >> (3 * i)) & 7] << 24;
}

// A DXT level decoded to A8R8G8B8 rows, for drivers without S3TC.
std::vector<uint32_t> DecodeDxt(const ImageMemory& image)
{
    // DXT1 blocks are 8 bytes with no alpha half; the others are 16 bytes with the alpha half
    // first.
    const bool dxt1 = image.format == D3DFMT_DXT1;
    const bool interpolated = image.format == D3DFMT_DXT4 || image.format == D3DFMT_DXT5;
    const UINT blockBytes = dxt1 ? 8 : 16;
    // Output is tightly packed at width per row, while the source is stepped by pitch per block
    // row.
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    // by counts block rows as RowCount gives them; bx steps across the width four pixels at a
    // time, so a width of 6 gives two block columns.
    for (UINT by = 0; by < RowCount(image.format, image.height); ++by)
        for (UINT bx = 0; bx * 4 < image.width; ++bx)
        {
            const uint8_t* block = image.bytes.data() + size_t(by) * image.pitch + size_t(bx) * blockBytes;
            uint32_t texels[16];
            // In 16-byte blocks the colour half starts at byte 8.
            DecodeColourBlock(dxt1 ? block : block + 8, dxt1, texels);
            if (!dxt1)
                DecodeAlphaBlock(block, interpolated, texels);
            for (int i = 0; i < 16; ++i)
            {
                const UINT x = bx * 4 + UINT(i % 4), y = by * 4 + UINT(i / 4);
                // Drops the padding texels of edge blocks when a size is not a multiple of four; a
                // 2x2 level keeps only texels 0, 1, 4 and 5.
                if (x < image.width && y < image.height)
                    pixels[size_t(y) * image.width + x] = texels[i];
            }
        }
    return pixels;
}

// Any mode not listed, including WRAP, becomes GL_REPEAT. Mirror-once falls back to plain
// mirroring when the driver lacks mirror-clamp.
GLint AddressMode(DWORD mode, bool mirrorOnce)
{
    switch (mode)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return mirrorOnce ? GL_MIRROR_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}
} // namespace

// Returns 0 and leaves levels unwritten for textures that are not MemoryTexture. Otherwise the map
// entry is created on first use and refreshed; its id can still be 0 when Describe rejects the
// format.
unsigned GlDevice::TextureFor(IDirect3DBaseTexture9* texture, UINT& levels)
{
    auto* memory = dynamic_cast<MemoryTexture*>(texture);
    if (!memory)
        return 0;
    TextureCopy& copy = m_TextureCopies[memory];
    UploadTexture(*memory, copy);
    levels = copy.levels;
    return copy.id;
}

void GlDevice::UploadTexture(MemoryTexture& texture, TextureCopy& copy)
{
    // The texture's mutex is held across the version checks and every byte read, so a writer
    // cannot change a level mid-upload.
    std::lock_guard<std::mutex> lock(texture.Mutex());
    const UINT levels = texture.GetLevelCount();
    // Stale when never uploaded, when the level count changed, or when any level's version differs
    // from the one recorded.
    bool stale = copy.id == 0 || copy.versions.size() != levels;
    for (UINT level = 0; !stale && level < levels; ++level)
        stale = copy.versions[level] != texture.Level(level).version;
    if (!stale)
        return;
    UploadFormat format;
    if (!Describe(texture.Format(), format))
        return;
    // A copy of the same shape keeps its storage: only the levels that changed
    // are sent again (a picture rewritten every frame is mostly one level).
    const bool reuse = copy.id != 0 && copy.levels == levels && copy.versions.size() == levels;
    // The name is generated once; a later change of shape respecifies storage on the same name
    // through the non-reuse path.
    if (copy.id == 0)
        glGenTextures(1, &copy.id);
    glBindTexture(GL_TEXTURE_2D, copy.id);
    // With alignment 1 and row length 0, GL reads each level's rows as tightly packed at its
    // width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Limits sampling to the levels actually uploaded, so the texture is complete even with a
    // short mip chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels) - 1);
    // Without reuse every level is sent, since the skip below needs reuse; the resize just keeps
    // versions indexable.
    copy.versions.resize(levels);
    for (UINT level = 0; level < levels; ++level)
    {
        const ImageMemory& image = texture.Level(level);
        if (reuse && copy.versions[level] == image.version)
            continue;
        copy.versions[level] = image.version;
        const GLsizei w = GLsizei(image.width), h = GLsizei(image.height);
        // With S3TC the blocks go to the driver as stored, the whole level buffer as the data
        // size.
        if (format.compressed && m_HasS3tc)
        {
            if (reuse)
                glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, w, h, format.compressed,
                                          GLsizei(image.bytes.size()), image.bytes.data());
            else
                glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), format.compressed, w, h, 0,
                                       GLsizei(image.bytes.size()), image.bytes.data());
        }
        else if (format.compressed)
        {
            // Without S3TC the level is decoded on the CPU and stored as RGBA8; DecodeDxt's
            // A8R8G8B8 words match GL_BGRA bytes.
            const std::vector<uint32_t> pixels = DecodeDxt(image);
            if (reuse)
                glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
            else
                glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                             pixels.data());
        }
        else if (reuse)
            glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, w, h, format.format, format.type, image.bytes.data());
        else
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(format.internal), w, h, 0, format.format, format.type,
                         image.bytes.data());
    }
    // Any upload voids the cached opacity; TextureOpaque recomputes it when next asked.
    copy.opaque = -1;
    // Reapplied on each upload that reaches this point.
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    // Mipmaps are generated only for uncompressed formats with more than one level; DXT levels are
    // used as uploaded.
    if ((texture.Usage() & D3DUSAGE_AUTOGENMIPMAP) && levels > 1 && !format.compressed)
        glGenerateMipmap(GL_TEXTURE_2D);
    // Recorded last, so the next call's reuse test compares against this upload's level count.
    copy.levels = levels;
}

namespace
{
// Every pixel of the level has alpha 255 as the driver samples it.
bool LevelOpaque(const ImageMemory& image, bool driverDecodesDxt)
{
    // Walks each row by pitch and returns at the first pixel the predicate rejects.
    auto rows = [&](UINT bytesPerPixel, auto opaquePixel)
    {
        for (UINT y = 0; y < image.height; ++y)
        {
            const uint8_t* row = image.bytes.data() + size_t(y) * image.pitch;
            for (UINT x = 0; x < image.width; ++x)
                if (!opaquePixel(row + size_t(x) * bytesPerPixel))
                    return false;
        }
        return true;
    };
    switch (image.format)
    {
    // No alpha bits to inspect: X formats get alpha forced to 1 by the swizzle, and R5G6B5 has no
    // alpha channel.
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_R5G6B5:
        return true;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8B8G8R8:
        // For both 8-bit layouts the fourth byte in memory is alpha.
        return rows(4, [](const uint8_t* p) { return p[3] == 0xFF; });
    case D3DFMT_A1R5G5B5:
        // The little-endian word's high byte holds the 1-bit alpha in its top bit.
        return rows(2, [](const uint8_t* p) { return (p[1] & 0x80) != 0; });
    case D3DFMT_A4R4G4B4:
        // The 4-bit alpha is the high byte's top nibble; opaque only at 15.
        return rows(2, [](const uint8_t* p) { return (p[1] & 0xF0) == 0xF0; });
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
    {
        // Another decoder may round interpolated alpha apart from ours.
        if (driverDecodesDxt)
            return false;
        // Decoded by the same code as UploadTexture's CPU path, so the test sees exactly the
        // uploaded alpha.
        const std::vector<uint32_t> pixels = DecodeDxt(image);
        return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
    }
    default:
        // All other formats, such as A8, L8, V8U8, R32F and depth, count as not opaque.
        return false;
    }
}
} // namespace

// copy.opaque is a cached tri-state: -1 unknown, 0 not opaque, 1 opaque; UploadTexture resets it
// to -1.
bool GlDevice::TextureOpaque(MemoryTexture& texture, TextureCopy& copy)
{
    if (copy.opaque < 0)
    {
        // Drawn-into textures hold in memory only what was last written there.
        std::lock_guard<std::mutex> lock(texture.Mutex());
        // A texture with no GL copy yet counts as not opaque, as do render-target and
        // depth-stencil textures.
        bool opaque = copy.id != 0 && !(texture.Usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL));
        // Only the levels of the last upload are checked, stopping at the first level holding a
        // non-opaque pixel.
        for (UINT level = 0; opaque && level < copy.levels; ++level)
            opaque = LevelOpaque(texture.Level(level), m_HasS3tc);
        copy.opaque = opaque ? 1 : 0;
    }
    return copy.opaque == 1;
}

// Builds a SamplerKey from the stage's Direct3D sampler states and sends it to that stage's GL
// sampler only when it differs from the last key sent. levels is the bound texture's level count;
// isotropic disables anisotropy.
void GlDevice::ApplySampler(DWORD stage, UINT levels, bool isotropic)
{
    const auto& s = m_SamplerStates[stage];
    SamplerKey key;
    key.valid = true;
    // Anisotropy is on when either filter asks for it, unless the caller passed isotropic.
    const bool anisotropic = !isotropic && (s[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC ||
                                            s[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC);
    // Relies on the filter enum order: LINEAR and anything above it, anisotropic included, selects
    // linear filtering.
    const bool linearMin = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    const bool linearMag = s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
    key.minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    // Mip filtering needs more than one level; with a single level or MIPFILTER NONE the plain
    // filter stays. MINFILTER LINEAR with MIPFILTER LINEAR on 5 levels gives
    // GL_LINEAR_MIPMAP_LINEAR.
    if (levels > 1 && s[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
        key.minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (levels > 1 && s[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
        key.minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    key.magFilter = linearMag ? GL_LINEAR : GL_NEAREST;
    key.wrap[0] = AddressMode(s[D3DSAMP_ADDRESSU], m_HasMirrorOnce);
    key.wrap[1] = AddressMode(s[D3DSAMP_ADDRESSV], m_HasMirrorOnce);
    key.wrap[2] = AddressMode(s[D3DSAMP_ADDRESSW], m_HasMirrorOnce);
    // The ARGB border DWORD is converted by ColourFloats into the four floats GL takes.
    ColourFloats(s[D3DSAMP_BORDERCOLOR], key.border);
    // The bias state holds a float's bits in a DWORD, so it is copied bitwise, not converted.
    std::memcpy(&key.lodBias, &s[D3DSAMP_MIPMAPLODBIAS], 4);
    // MAXMIPLEVEL is the largest (most detailed) level used.
    key.minLod = float(s[D3DSAMP_MAXMIPLEVEL]);
    // At least 1, so a MAXANISOTROPY of 0 still yields a valid value.
    key.anisotropy = anisotropic ? float(std::max<DWORD>(1, s[D3DSAMP_MAXANISOTROPY])) : 1.0f;

    // Setting a sampler's parameters, even to the values it has, makes the
    // driver revalidate the fragment stage on the next draw: only changes go out.
    SamplerKey& applied = m_AppliedSamplers[stage];
    // valid is false until the stage's first apply, so the first call always sends every
    // parameter.
    if (applied.valid && applied == key)
        return;
    const GLuint sampler = m_Samplers[stage];
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, key.minFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, key.magFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, key.wrap[0]);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, key.wrap[1]);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, key.wrap[2]);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, key.border);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, key.lodBias);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, key.minLod);
    // The anisotropy value stays in the key even without the extension, so key comparison does not
    // depend on driver support.
    if (m_HasAnisotropy)
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, key.anisotropy);
    applied = key;
}
} // namespace gfx::gl
