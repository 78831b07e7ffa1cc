// Alpha tests no pixel can fail. The fixed-function program carries the
// alpha test as a `discard` unless its function is "always"; a program that
// may discard makes a software rasteriser (llvmpipe) shade every fragment
// before its depth test, where one that cannot tests depth first and shades
// only what is seen. The game draws most of its opaque scenery with an alpha
// test enabled (function greater-or-equal against 0, or against a reference
// its opaque textures always reach): such a test is dropped from the
// program's key here, so those draws keep early depth testing. The pixels
// are the same: every one of them passed the test.
#include "platform/gfx/gl/GlDevice.h"

namespace gfx::gl
{
namespace
{
// What is known of a value's alpha channel.
enum class Alpha
{
    Unknown,
    Zero,
    One,
};

// Direct3D's argument selectors and modifiers, as the block keeps them.
constexpr int32_t kSelectMask = 15;
constexpr int32_t kComplement = 16;
constexpr int32_t kDiffuse = 0, kCurrent = 1, kTexture = 2, kFactor = 3, kTemp = 5, kConstant = 6;
// Operations as the block keeps them.
constexpr int32_t kDisable = 1, kSelect1 = 2, kSelect2 = 3, kModulate = 4, kDotProduct = 24;
constexpr int32_t kBumpMap = 22, kBumpMapLuminance = 23;

Alpha OfFloat(float value) { return value == 1.0f ? Alpha::One : value == 0.0f ? Alpha::Zero : Alpha::Unknown; }

struct StageValues
{
    Alpha current, temp, texture, factor, constant;
};

Alpha ArgumentAlpha(int32_t argument, const StageValues& v)
{
    Alpha a = Alpha::Unknown;
    switch (argument & kSelectMask)
    {
    case kCurrent:
        a = v.current;
        break;
    case kTexture:
        a = v.texture;
        break;
    case kFactor:
        a = v.factor;
        break;
    case kTemp:
        a = v.temp;
        break;
    case kConstant:
        a = v.constant;
        break;
    default: // the diffuse and specular colours: whatever the vertices give
        a = Alpha::Unknown;
    }
    // The alpha replicate leaves alpha as it is; the complement swaps 0 and 1.
    if (argument & kComplement)
        a = a == Alpha::One ? Alpha::Zero : a == Alpha::Zero ? Alpha::One : Alpha::Unknown;
    return a;
}

Alpha OperationAlpha(const int32_t* op, const StageValues& v)
{
    const Alpha a1 = ArgumentAlpha(op[1], v), a2 = ArgumentAlpha(op[2], v);
    switch (op[0])
    {
    case kSelect1:
        return a1;
    case kSelect2:
        return a2;
    case kModulate:
        if (a1 == Alpha::Zero || a2 == Alpha::Zero)
            return Alpha::Zero;
        return a1 == Alpha::One && a2 == Alpha::One ? Alpha::One : Alpha::Unknown;
    default:
        return Alpha::Unknown;
    }
}

// Whether a pixel of alpha 255 passes the test, and whether every alpha does.
bool PassesOpaque(int32_t function, int32_t reference)
{
    switch (function)
    {
    case D3DCMP_LESSEQUAL:
    case D3DCMP_EQUAL:
        return reference == 255;
    case D3DCMP_GREATER:
    case D3DCMP_NOTEQUAL:
        return reference < 255;
    case D3DCMP_GREATEREQUAL:
    case D3DCMP_ALWAYS:
        return true;
    default:
        return false;
    }
}

bool PassesAny(int32_t function, int32_t reference)
{
    return function == D3DCMP_ALWAYS || (function == D3DCMP_GREATEREQUAL && reference == 0) ||
           (function == D3DCMP_LESSEQUAL && reference == 255);
}
} // namespace

bool GlDevice::StageSamplesOpaque(DWORD stage)
{
    auto* memory = dynamic_cast<MemoryTexture*>(m_Textures[stage]);
    if (!memory)
        return false;
    // A border colour comes in where the coordinates leave the picture.
    const auto& s = m_SamplerStates[stage];
    for (D3DSAMPLERSTATETYPE address : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV})
        if (s[address] == D3DTADDRESS_BORDER && (s[D3DSAMP_BORDERCOLOR] >> 24) != 0xFF)
            return false;
    TextureCopy& copy = m_TextureCopies[memory];
    UploadTexture(*memory, copy);
    return TextureOpaque(*memory, copy);
}

void GlDevice::DropPassingAlphaTest(FixedFunctionBlock& block)
{
    const int32_t function = block.pixelFlags[1], reference = block.pixelFlags[2];
    if (function == D3DCMP_ALWAYS)
        return;
    if (!PassesAny(function, reference))
    {
        if (!PassesOpaque(function, reference))
            return;
        // Follow alpha through the stages as the program does: the vertex
        // colour starts it, an unused temporary register is zero.
        StageValues v{Alpha::Unknown, Alpha::Zero, Alpha::Unknown, OfFloat(block.textureFactor[3]),
                      Alpha::Unknown};
        for (int stage = 0; stage < block.pixelFlags[0]; ++stage)
        {
            const int32_t* colour = block.colourOp[stage];
            if (colour[0] == kBumpMap || colour[0] == kBumpMapLuminance)
                continue; // moves the next stage's coordinates, writes no register
            // A stage without a texture samples white.
            v.texture = block.stageFlags[stage][1] == 0  ? Alpha::One
                        : StageSamplesOpaque(DWORD(stage)) ? Alpha::One
                                                           : Alpha::Unknown;
            v.constant = OfFloat(block.stageConstant[stage][3]);
            const int32_t* alpha = block.alphaOp[stage];
            Alpha result = v.current;
            if (colour[0] == kDotProduct)
                result = Alpha::Unknown;
            else if (alpha[0] > kDisable)
                result = OperationAlpha(alpha, v);
            (block.stageFlags[stage][0] != 0 ? v.temp : v.current) = result;
        }
        if (v.current != Alpha::One)
            return;
    }
    block.pixelFlags[1] = D3DCMP_ALWAYS;
}
} // namespace gfx::gl
