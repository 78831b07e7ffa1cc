// Drawing on the gl back-end: the programs, the vertex layout of an FVF, the
// copies of vertex and index buffers, and the output states (depth, stencil,
// blending, culling, masks) of each draw.
#include "platform/gfx/gl/GlDevice.h"

#include "platform/gfx/gl/GlLink.h"
#include "platform/gfx/gl/GlShaderSource.h"
#include "platform/gfx/gl/GlTextureFootprint.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace gfx::gl
{
namespace
{
// A tester's switch (NAME=1) turning on what software rasterisers are not given.
bool Forced(const char* name)
{
    // Only the exact value "1" counts; an unset variable or any other value leaves the switch off.
    const char* value = std::getenv(name);
    return value && std::strcmp(value, "1") == 0;
}

bool SoftwareRasteriser()
{
    // This needs a current context: with none, glGetString gives null and the driver is taken as
    // hardware.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer)
        return false;
    // A substring anywhere in the renderer name matches. The list is the same one the adapter
    // probe uses, so caps and device agree on which drivers are software.
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (std::strstr(renderer, name))
            return true;
    return false;
}

GLenum Primitive(D3DPRIMITIVETYPE type)
{
    // Triangle lists and any unknown type both become GL_TRIANGLES.
    switch (type)
    {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

GLenum Compare(DWORD function)
{
    // Indexed by D3DCMPFUNC, whose values run from NEVER (1) to ALWAYS (8); 0 and anything past 8
    // give GL_ALWAYS, so an unset function lets every fragment pass.
    static const GLenum table[] = {GL_ALWAYS, GL_NEVER,  GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function < 9 ? table[function] : GL_ALWAYS;
}

GLenum BlendFactor(DWORD factor)
{
    // Unlisted factors, D3DBLEND_ONE among them, give GL_ONE; a BOTH factor given as the
    // destination also ends up here as GL_ONE.
    switch (factor)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source one.
void BlendPair(DWORD source, DWORD destination, GLenum& s, GLenum& d)
{
    // For the two BOTH factors the destination argument is ignored: SRCBLEND BOTHINVSRCALPHA gives
    // source 1-As and destination As, whatever DESTBLEND holds.
    if (source == D3DBLEND_BOTHSRCALPHA)
        s = GL_SRC_ALPHA, d = GL_ONE_MINUS_SRC_ALPHA;
    else if (source == D3DBLEND_BOTHINVSRCALPHA)
        s = GL_ONE_MINUS_SRC_ALPHA, d = GL_SRC_ALPHA;
    else
        s = BlendFactor(source), d = BlendFactor(destination);
}

GLenum BlendEquation(DWORD op)
{
    // ADD and any unknown operation give GL_FUNC_ADD.
    switch (op)
    {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum StencilOp(DWORD op)
{
    // Indexed by D3DSTENCILOP, from KEEP (1) to DECR (8): the saturating INCRSAT and DECRSAT map
    // to GL_INCR and GL_DECR, and the wrapping INCR and DECR map to the _WRAP ops; 0 and values
    // past 8 keep.
    static const GLenum table[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR,
                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < 9 ? table[op] : GL_KEEP;
}
} // namespace

GlDevice::FixedProgram* GlDevice::FixedProgramFor(const FixedFunctionBlock& block)
{
    // Programs are cached per key. A key whose link failed keeps an entry with id 0, so later
    // lookups return nullptr at once, without relinking or logging again.
    const FixedFunctionKey key(block);
    auto found = m_FixedPrograms.find(key);
    if (found != m_FixedPrograms.end())
        return found->second.id ? &found->second : nullptr;
    // operator[] inserts the entry before the link is tried; that entry is what records a failure.
    FixedProgram& program = m_FixedPrograms[key];
    std::string log;
    program.id = LinkProgram(FixedShaderHeader(key, false) + kFixedVertexShader,
                             FixedShaderHeader(key, true) + kFixedFragmentShader, &log);
    if (!program.id)
    {
        std::fprintf(stderr, "Fixed-function shaders did not build: %s\n", log.c_str());
        return nullptr;
    }
    program.uniforms = LocateUniforms(program.id);
    glUseProgram(program.id);
    // Each sampler uniform is tied once, at link time, to the texture unit of its number; Draw
    // binds stage n's texture to unit n.
    const char* samplers[] = {"u_Texture0", "u_Texture1", "u_Texture2", "u_Texture3"};
    for (int i = 0; i < 4; ++i)
        glUniform1i(glGetUniformLocation(program.id, samplers[i]), i);
    return &program;
}

bool GlDevice::BuildPipeline()
{
    // The programs are built when a draw first needs them; building the
    // plainest one now tells at once whether the shaders work here at all.
    FixedFunctionBlock plain;
    std::memset(&plain, 0, sizeof plain);
    // If this link fails, the whole pipeline fails before any of the GL objects below are created.
    if (!FixedProgramFor(plain))
        return false;
    // One vertex array serves every draw; one streaming vertex buffer and one streaming index
    // buffer serve user-pointer draws and held batches.
    glGenVertexArrays(1, &m_VertexArray);
    glGenBuffers(1, &m_StreamVertices);
    glGenBuffers(1, &m_StreamIndices);
    // One sampler object for each of the four stages, matching the four texture units Draw binds.
    glGenSamplers(4, m_Samplers);
    // A software rasteriser decodes a DXT block at every texel it fetches:
    // the race's particles at Detail 0 to 3 (DXT textures) took twice the
    // time of the same particles from decoded textures. There the blocks are
    // decoded once, at upload. Testers force S3TC on to keep that path tested.
    m_HasS3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc") &&
                (!SoftwareRasteriser() || Forced("QV7_GL_SOFTWARE_S3TC"));
    m_HasMirrorOnce = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge");
    // Anisotropic filtering is core from 4.6 on, hence either the version or the extension.
    m_HasAnisotropy = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    // A software rasteriser's threads start on a frame's pixels only when its
    // drawing is flushed (a target switch, a read, the present): without
    // flushes they wait while the game submits the whole main pass, then the
    // game waits while they draw it. Flushing as the draws go lets the two
    // overlap; a GPU needs no help for that.
    m_FlushesDrawing = SoftwareRasteriser();
    m_DrawsSinceFlush = 0;
    // Marking the cached layout and applied samplers invalid makes the next draw specify them from
    // scratch on the new objects.
    m_LayoutValid = false;
    for (SamplerKey& applied : m_AppliedSamplers)
        applied.valid = false;
    return true;
}

void GlDevice::DeletePipeline()
{
    // Texture and buffer names of 0 are skipped; renderbuffers are deleted unconditionally, and GL
    // ignores a name of 0.
    for (auto& [resource, copy] : m_TextureCopies)
        if (copy.id)
            glDeleteTextures(1, &copy.id);
    for (auto& [resource, copy] : m_BufferCopies)
        if (copy.id)
            glDeleteBuffers(1, &copy.id);
    for (auto& [resource, copy] : m_SurfaceCopies)
        glDeleteRenderbuffers(1, &copy.renderbuffer);
    // Framebuffers built on these copies are dropped along with them, and so is the stencil
    // record.
    DropFramebuffers();
    m_KnownStencil.clear();
    m_TextureCopies.clear();
    m_BufferCopies.clear();
    m_SurfaceCopies.clear();
    for (auto& [key, program] : m_FixedPrograms)
    {
        if (program.id)
            glDeleteProgram(program.id);
        ForgetUniforms(program.uniforms);
    }
    m_FixedPrograms.clear();
    if (m_VertexArray)
        glDeleteVertexArrays(1, &m_VertexArray);
    const unsigned buffers[] = {m_StreamVertices, m_StreamIndices};
    for (unsigned buffer : buffers)
        if (buffer)
            glDeleteBuffers(1, &buffer);
    // m_Samplers[0] stands for all four, since BuildPipeline generates them together.
    if (m_Samplers[0])
        glDeleteSamplers(4, m_Samplers);
    // With the names zeroed, a repeated call deletes nothing.
    m_VertexArray = m_StreamVertices = m_StreamIndices = 0;
    std::memset(m_Samplers, 0, sizeof m_Samplers);
}

void GlDevice::ForgetResource(const void* resource)
{
    // Held draws are drawn first: they use the textures and buffers bound to this device, and one
    // of those may be the resource going away.
    DrawHeld();
    auto texture = m_TextureCopies.find(resource);
    auto buffer = m_BufferCopies.find(resource);
    auto surface = m_SurfaceCopies.find(resource);
    // The context is made current only when the resource has a copy; if that fails, the copies
    // stay in the maps and nothing is deleted.
    if ((texture != m_TextureCopies.end() || buffer != m_BufferCopies.end() || surface != m_SurfaceCopies.end()) &&
        !MakeCurrent())
        return;
    if (surface != m_SurfaceCopies.end())
    {
        // Framebuffers that attach this renderbuffer or texture are dropped before it is deleted,
        // so none keeps a dangling attachment.
        DropFramebuffersUsing(GL_RENDERBUFFER, surface->second.renderbuffer);
        glDeleteRenderbuffers(1, &surface->second.renderbuffer);
        m_SurfaceCopies.erase(surface);
    }
    if (texture != m_TextureCopies.end())
    {
        DropFramebuffersUsing(GL_TEXTURE_2D, texture->second.id);
        if (texture->second.id)
            glDeleteTextures(1, &texture->second.id);
        m_TextureCopies.erase(texture);
    }
    if (buffer != m_BufferCopies.end())
    {
        // A new buffer may get the deleted one's name: the layout must be set again.
        m_LayoutValid = false;
        if (buffer->second.id)
            glDeleteBuffers(1, &buffer->second.id);
        m_BufferCopies.erase(buffer);
    }
}

unsigned GlDevice::BufferFor(const void* resource, BufferMemory& memory, unsigned target, bool dynamic)
{
    // On a resource's first draw, operator[] creates an empty copy with id 0, which the branch
    // below fills.
    BufferCopy& copy = m_BufferCopies[resource];
    size_t begin, end;
    bool discarded; // needs nothing of its own (below)
    // begin and end bound the bytes written, as [begin, end); when nothing was written, end does
    // not exceed begin.
    memory.TakeDirty(begin, end, discarded);
    // The usage hint takes effect only when the store is created or re-created; glBufferSubData
    // keeps the one already given.
    const GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    // A new copy or a changed size sends all the bytes, which also covers the dirty range just
    // taken; e.g. a buffer grown from 4 kB to 8 kB is sent whole.
    if (copy.id == 0 || copy.size != memory.m_Bytes.size())
    {
        if (copy.id == 0)
            glGenBuffers(1, &copy.id);
        glBindBuffer(target, copy.id);
        glBufferData(target, GLsizeiptr(memory.m_Bytes.size()), memory.m_Bytes.data(), usage);
        copy.size = memory.m_Bytes.size();
        return copy.id;
    }
    // The buffer is bound even when nothing is sent, because the caller's layout or indexed draw
    // uses whatever is bound to target.
    glBindBuffer(target, copy.id);
    // Only the bytes written since the last draw go to the driver, discarding
    // lock or not: what the rest holds is undefined to the game after a
    // discard, and is what the driver already has otherwise. (Sending the
    // whole buffer at each discard copied the effects' 360 kB billboard
    // buffer for every emitter drawn, some 40 times a race frame.)
    if (end > begin)
        glBufferSubData(target, GLintptr(begin), GLsizeiptr(end - begin), memory.m_Bytes.data() + begin);
    return copy.id;
}

namespace
{
// Blend weights follow the position; with a LASTBETA format the last of them
// holds the four palette indices as bytes. Only shader programs read them.
template <class Attribute> void BindBlendWeights(DWORD fvf, DWORD position, Attribute attribute, size_t& offset)
{
    // XYZB1 to XYZB5 give 1 to 5 weights: e.g. XYZB3 (0x0A) with XYZRHW (0x04) gives (0x0A - 0x04)
    // / 2 = 3. Plain XYZ lies below XYZB1 and gives none.
    DWORD weights = position >= D3DFVF_XYZB1 ? (position - D3DFVF_XYZRHW) / 2 : 0;
    // With a LASTBETA flag the last weight slot holds the indices, so one fewer float weight is
    // read.
    const bool indexed = weights > 0 && (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
    if (indexed)
        --weights;
    // At most four weights reach the shader; a fifth weight's bytes still count in the offset, so
    // the attributes after it line up.
    if (weights > 0)
        attribute(kAttributeBlendWeight, GLint(std::min<DWORD>(weights, 4)), GL_FLOAT, GL_FALSE);
    else
        glVertexAttrib4f(kAttributeBlendWeight, 0.0f, 0.0f, 0.0f, 0.0f);
    // attribute reads offset when it is called, so offset moves on only after each attribute is
    // bound; it is the caller's variable and carries on to the normal.
    offset += 4 * weights;
    if (indexed)
    {
        // Four unsigned bytes, not normalised, so the shader sees float values from 0 to 255.
        attribute(kAttributeBlendIndices, 4, GL_UNSIGNED_BYTE, GL_FALSE);
        offset += 4;
    }
    else
        glVertexAttrib4f(kAttributeBlendIndices, 0.0f, 0.0f, 0.0f, 0.0f);
}
} // namespace

namespace
{
// The attribute a declaration element feeds; -1 for none.
int DeclarationAttribute(const D3DVERTEXELEMENT9& element)
{
    // An element whose usage index has no attribute gives -1 and is skipped; TEXCOORD 0 to 7 map
    // to consecutive attributes.
    switch (element.Usage)
    {
    case D3DDECLUSAGE_POSITION:
        return element.UsageIndex == 0 ? kAttributePosition : element.UsageIndex == 1 ? kAttributePosition1 : -1;
    case D3DDECLUSAGE_NORMAL:
        return element.UsageIndex == 0 ? kAttributeNormal : -1;
    case D3DDECLUSAGE_COLOR:
        return element.UsageIndex == 0 ? kAttributeDiffuse : element.UsageIndex == 1 ? kAttributeSpecular : -1;
    case D3DDECLUSAGE_PSIZE:
        return kAttributePointSize;
    case D3DDECLUSAGE_TEXCOORD:
        return element.UsageIndex < 8 ? kAttributeTexCoord0 + element.UsageIndex : -1;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return kAttributeBlendWeight;
    case D3DDECLUSAGE_BLENDINDICES:
        return kAttributeBlendIndices;
    default:
        return -1;
    }
}
} // namespace

void GlDevice::BindDeclaration(const MemoryVertexDeclaration& declaration, UINT stride, size_t offset)
{
    // These are the generic defaults for attributes a declaration may leave out: white diffuse,
    // zero specular and the origin as the second position. BindLayout has already disabled every
    // array.
    glVertexAttrib4f(kAttributeDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(kAttributeSpecular, 0.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(kAttributePosition1, 0.0f, 0.0f, 0.0f, 1.0f);
    for (const D3DVERTEXELEMENT9& element : declaration.Elements())
    {
        const int location = DeclarationAttribute(element);
        // Only stream 0 is bound; elements from any other stream are left out.
        if (element.Stream != 0 || location < 0)
            continue;
        // FLOAT1 to FLOAT4 are types 0 to 3, so Type + 1 is the component count.
        GLint size = GLint(element.Type) + 1;
        GLenum type = GL_FLOAT;
        GLboolean normalised = GL_FALSE;
        // D3DCOLOR passes GL_BGRA as the size, so its bytes are read as B, G, R, A and normalised
        // to 0..1; UBYTE4 stays unnormalised, 0 to 255.
        if (element.Type == D3DDECLTYPE_D3DCOLOR)
            size = GL_BGRA, type = GL_UNSIGNED_BYTE, normalised = GL_TRUE;
        else if (element.Type == D3DDECLTYPE_UBYTE4)
            size = 4, type = GL_UNSIGNED_BYTE;
        glEnableVertexAttribArray(GLuint(location));
        // Each element points at the stream's offset plus its own offset within the vertex.
        glVertexAttribPointer(GLuint(location), size, type, normalised, GLsizei(stride),
                              reinterpret_cast<const void*>(offset + element.Offset));
    }
}

void GlDevice::BindLayout(DWORD fvf, UINT stride, size_t offset, unsigned buffer)
{
    // Re-specifying identical attributes makes the driver revalidate the
    // vertex stage; the layout is only set again when it changed.
    auto* declaration = fvf == 0 ? dynamic_cast<MemoryVertexDeclaration*>(m_Declaration) : nullptr;
    const LayoutKey key{fvf, stride, offset, buffer, declaration};
    // The key covers the FVF, stride, stream offset, buffer name and declaration; if any of them
    // differs, everything is specified again.
    if (m_LayoutValid && key == m_Layout)
        return;
    m_Layout = key;
    m_LayoutValid = true;
    // Every array is disabled first, so none enabled by the previous layout outlives it; disabled
    // ones read the generic values set below.
    for (int i = 0; i < kAttributeCount; ++i)
        glDisableVertexAttribArray(GLuint(i));
    if (declaration)
    {
        BindDeclaration(*declaration, stride, offset);
        return;
    }
    // The lambda captures offset by reference, so each call points at the current offset, which
    // the code advances after the call.
    auto attribute = [&](int location, GLint size, GLenum type, GLboolean normalised) {
        glEnableVertexAttribArray(GLuint(location));
        glVertexAttribPointer(GLuint(location), size, type, normalised, GLsizei(stride),
                              reinterpret_cast<const void*>(offset));
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    // Pretransformed and XYZW positions are four floats (16 bytes); any other position is three
    // floats (12 bytes), followed by its blend weights.
    if (position == D3DFVF_XYZRHW || position == D3DFVF_XYZW)
    {
        attribute(kAttributePosition, 4, GL_FLOAT, GL_FALSE);
        offset += 16;
    }
    else if (position != 0)
    {
        attribute(kAttributePosition, 3, GL_FLOAT, GL_FALSE);
        offset += 12;
        BindBlendWeights(fvf, position, attribute, offset);
    }
    if (fvf & D3DFVF_NORMAL)
    {
        attribute(kAttributeNormal, 3, GL_FLOAT, GL_FALSE);
        offset += 12;
    }
    else
        glVertexAttrib3f(kAttributeNormal, 0.0f, 0.0f, 0.0f);
    if (fvf & D3DFVF_PSIZE)
    {
        attribute(kAttributePointSize, 1, GL_FLOAT, GL_FALSE);
        offset += 4;
    }
    // D3DCOLOR is B, G, R, A in memory.
    if (fvf & D3DFVF_DIFFUSE)
    {
        attribute(kAttributeDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        offset += 4;
    }
    else
        glVertexAttrib4f(kAttributeDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    if (fvf & D3DFVF_SPECULAR)
    {
        attribute(kAttributeSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        offset += 4;
    }
    else
        glVertexAttrib4f(kAttributeSpecular, 0.0f, 0.0f, 0.0f, 0.0f);
    // The texture set count comes from D3DFVF_TEXCOUNT_MASK; sets beyond eight are ignored.
    const int sets = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    for (int set = 0; set < sets && set < 8; ++set)
    {
        static const GLint sizes[] = {2, 3, 4, 1};
        // Each set's two format bits start at bit 16: 0 means two floats, 1 three, 2 four and 3
        // one. E.g. set 1 with bits 18-19 at 1 reads three floats, 12 bytes.
        const GLint size = sizes[(fvf >> (16 + 2 * set)) & 3];
        attribute(kAttributeTexCoord0 + set, size, GL_FLOAT, GL_FALSE);
        offset += size_t(size) * 4;
    }
}

bool GlDevice::BindVertices(const DrawCall& call, UINT& stride)
{
    // The vertex array is bound before any buffer or attribute call, because the layout and the
    // index binding are part of its state.
    glBindVertexArray(m_VertexArray);
    if (call.userVertices)
    {
        stride = call.userStride;
        // An indexed user draw sends vertices 0 to minIndex + vertexCount - 1: e.g. minIndex 10
        // and vertexCount 5 send 15 vertices. A plain draw sends as many vertices as its
        // primitives use.
        UINT vertices = call.indexed ? call.minIndex + call.vertexCount : VerticesOf(call.type, call.primitiveCount);
        glBindBuffer(GL_ARRAY_BUFFER, m_StreamVertices);
        // The streaming buffer is refilled under the same name, so BindLayout still sees an
        // unchanged key when the layout repeats.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(vertices) * stride), call.userVertices, GL_STREAM_DRAW);
        BindLayout(m_Fvf, stride, 0, m_StreamVertices);
        if (call.indexed)
        {
            // Any user index format other than INDEX32 is read as 16-bit.
            const size_t indexBytes = call.userIndexFormat == D3DFMT_INDEX32 ? 4 : 2;
            const size_t bytes = indexBytes * VerticesOf(call.type, call.primitiveCount);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_StreamIndices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), call.userIndices, GL_STREAM_DRAW);
        }
        return true;
    }
    auto* vertices = dynamic_cast<MemoryVertexBuffer*>(m_Streams[0].buffer);
    // Stream 0 must hold a MemoryVertexBuffer with a nonzero stride, or the draw is refused.
    if (!vertices || m_Streams[0].stride == 0)
        return false;
    D3DVERTEXBUFFER_DESC description{};
    vertices->GetDesc(&description);
    stride = m_Streams[0].stride;
    // A buffer created with the dynamic usage flag gets the streaming usage hint for its copy.
    const unsigned buffer = BufferFor(vertices, vertices->Memory(), GL_ARRAY_BUFFER, description.Usage & D3DUSAGE_DYNAMIC);
    BindLayout(m_Fvf, stride, m_Streams[0].offset, buffer);
    if (call.indexed)
    {
        auto* indices = dynamic_cast<MemoryIndexBuffer*>(m_Indices);
        if (!indices)
            return false;
        D3DINDEXBUFFER_DESC indexDescription{};
        indices->GetDesc(&indexDescription);
        // Binding the index copy here attaches it to the vertex array for the indexed draw; its
        // name is not needed otherwise.
        BufferFor(indices, indices->Memory(), GL_ELEMENT_ARRAY_BUFFER, indexDescription.Usage & D3DUSAGE_DYNAMIC);
    }
    return true;
}

void GlDevice::ApplyOutputState()
{
    const auto& rs = m_RenderStates;
    glViewport(GLint(m_Viewport.X), GLint(m_Viewport.Y), GLsizei(m_Viewport.Width), GLsizei(m_Viewport.Height));
    glDepthRange(double(m_Viewport.MinZ), double(m_Viewport.MaxZ));

    // Depth testing needs a depth-stencil surface: without one it is off whatever ZENABLE says.
    // Stencil below follows the same rule.
    if (rs[D3DRS_ZENABLE] != D3DZB_FALSE && m_DepthStencil)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Compare(rs[D3DRS_ZFUNC]));
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    }
    else
        glDisable(GL_DEPTH_TEST);
    const float slope = StateFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]), bias = StateFloat(rs[D3DRS_DEPTHBIAS]);
    // E.g. a DEPTHBIAS of 0.0001 becomes 0.0001 * 16777215, about 1678 steps; the slope is passed
    // on unchanged.
    if (slope != 0.0f || bias != 0.0f)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Direct3D's bias is in depth units; OpenGL's in steps of a 24-bit buffer.
        glPolygonOffset(slope, bias * 16777215.0f);
    }
    else
        glDisable(GL_POLYGON_OFFSET_FILL);

    if (rs[D3DRS_STENCILENABLE] && m_DepthStencil)
    {
        glEnable(GL_STENCIL_TEST);
        // Only the low eight bits of the reference are used.
        const GLint reference = GLint(rs[D3DRS_STENCILREF] & 0xFF);
        const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
        // Direct3D's clockwise faces are our front faces (see the culling below).
        glStencilFuncSeparate(GL_FRONT, Compare(rs[D3DRS_STENCILFUNC]), reference, rs[D3DRS_STENCILMASK]);
        glStencilOpSeparate(GL_FRONT, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                            StencilOp(rs[D3DRS_STENCILPASS]));
        // Without two-sided mode, back faces take the same function and operations as front faces.
        glStencilFuncSeparate(GL_BACK, Compare(rs[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), reference,
                              rs[D3DRS_STENCILMASK]);
        glStencilOpSeparate(GL_BACK, StencilOp(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                            StencilOp(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                            StencilOp(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
        // The write mask applies to both faces.
        glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    }
    else
        glDisable(GL_STENCIL_TEST);

    if (rs[D3DRS_ALPHABLENDENABLE])
    {
        glEnable(GL_BLEND);
        GLenum source, destination, alphaSource, alphaDestination;
        BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], source, destination);
        GLenum equation = BlendEquation(rs[D3DRS_BLENDOP]), alphaEquation = equation;
        // Without SEPARATEALPHABLENDENABLE, alpha blends with the colour's factors and equation.
        alphaSource = source, alphaDestination = destination;
        if (rs[D3DRS_SEPARATEALPHABLENDENABLE])
        {
            BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], alphaSource, alphaDestination);
            alphaEquation = BlendEquation(rs[D3DRS_BLENDOPALPHA]);
        }
        glBlendFuncSeparate(source, destination, alphaSource, alphaDestination);
        glBlendEquationSeparate(equation, alphaEquation);
        float factor[4];
        // The packed BLENDFACTOR colour becomes four floats for glBlendColor, which the
        // BLENDFACTOR and INVBLENDFACTOR factors read.
        ColourFloats(rs[D3DRS_BLENDFACTOR], factor);
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    }
    else
        glDisable(GL_BLEND);

    // Our window coordinates are Direct3D's screen coordinates (y down), in
    // which OpenGL's counter-clockwise is Direct3D's clockwise: the front.
    glFrontFace(GL_CCW);
    if (rs[D3DRS_CULLMODE] == D3DCULL_CCW || rs[D3DRS_CULLMODE] == D3DCULL_CW)
    {
        glEnable(GL_CULL_FACE);
        // D3DCULL_CCW culls counter-clockwise faces, which are the back faces here, and CW culls
        // the front faces; NONE and unknown values turn culling off.
        glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    }
    else
        glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                     : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                               : GL_FILL);
    // Bits 1, 2, 4 and 8 are red, green, blue and alpha: e.g. 0x7 writes colour but not alpha.
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    if (rs[D3DRS_SCISSORTESTENABLE])
    {
        glEnable(GL_SCISSOR_TEST);
        // The rectangle is passed on unflipped, because window coordinates here run y down, as
        // Direct3D's do.
        glScissor(m_Scissor.left, m_Scissor.top, m_Scissor.right - m_Scissor.left, m_Scissor.bottom - m_Scissor.top);
    }
    else
        glDisable(GL_SCISSOR_TEST);
    // User clip planes are enabled only for fixed-function draws; with an effect program all six
    // distances are off.
    for (int i = 0; i < 6; ++i)
        if (!m_Program && (rs[D3DRS_CLIPPLANEENABLE] & (1u << i)))
            glEnable(GLenum(GL_CLIP_DISTANCE0 + i));
        else
            glDisable(GLenum(GL_CLIP_DISTANCE0 + i));
    glEnable(GL_PROGRAM_POINT_SIZE);
    if (m_Samples > 0 && rs[D3DRS_MULTISAMPLEANTIALIAS])
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
}

// Only non-indexed user-pointer triangle lists and strips can be held, because HoldVertices turns
// both into plain triangles.
bool GlDevice::Holdable(const DrawCall& call, bool effect)
{
    // An effect's uniforms change without a device call, so its draws are not held.
    return call.userVertices && !call.indexed && !effect &&
           (call.type == D3DPT_TRIANGLELIST || call.type == D3DPT_TRIANGLESTRIP);
}

uint64_t GlDevice::TextureVersion(DWORD stage)
{
    auto* texture = dynamic_cast<MemoryTexture*>(m_Textures[stage]);
    if (!texture)
        return 0;
    // The texture's lock keeps its levels from changing while their versions are summed.
    std::lock_guard<std::mutex> lock(texture->Mutex());
    // A write that raises any level's version changes the sum, so a held batch is not joined
    // across a texture update; a stage without a MemoryTexture counts as 0.
    uint64_t sum = 0;
    for (UINT level = 0; level < texture->GetLevelCount(); ++level)
        sum += texture->Level(level).version;
    return sum;
}

unsigned GlDevice::IsotropicStages(const DrawCall& call)
{
    // Only fixed-function, non-indexed user-pointer draws are tested, since the footprint test
    // reads the vertices from memory; every other draw gets no stages.
    if (!call.userVertices || call.indexed || m_Program)
        return 0;
    unsigned stages = 0;
    for (DWORD stage = 0; stage < 4; ++stage)
    {
        const auto& sampler = m_SamplerStates[stage];
        const auto& s = m_StageStates[stage];
        auto* texture = dynamic_cast<IDirect3DTexture9*>(m_Textures[stage]);
        D3DSURFACE_DESC desc{};
        // A stage is tested only if it asks for anisotropic filtering, has a texture bound and
        // leaves its texture coordinates untransformed.
        if ((sampler[D3DSAMP_MINFILTER] != D3DTEXF_ANISOTROPIC &&
             sampler[D3DSAMP_MAGFILTER] != D3DTEXF_ANISOTROPIC) ||
            !texture || s[D3DTSS_TEXTURETRANSFORMFLAGS] != D3DTTFF_DISABLE ||
            FAILED(texture->GetLevelDesc(0, &desc)))
            continue;
        // The coordinate index is masked to its low three bits, which gives sets 0 to 7; the size
        // of the top level goes in with it.
        if (IsotropicFootprint(call.userVertices, call.userStride, m_Fvf, call.type, call.primitiveCount,
                               s[D3DTSS_TEXCOORDINDEX] & 7, desc.Width, desc.Height))
            stages |= 1u << stage;
    }
    return stages;
}

void GlDevice::HoldVertices(const DrawCall& call)
{
    const auto* source = static_cast<const unsigned char*>(call.userVertices);
    const size_t stride = call.userStride;
    auto add = [&](UINT vertex) {
        // Appends one whole vertex, stride bytes long, from the caller's memory.
        m_Held.bytes.insert(m_Held.bytes.end(), source + vertex * stride, source + (vertex + 1) * stride);
    };
    // A list is copied in one go, three vertices per triangle.
    if (call.type == D3DPT_TRIANGLELIST)
        m_Held.bytes.insert(m_Held.bytes.end(), source, source + size_t(3) * call.primitiveCount * stride);
    else
        // A strip's odd triangles run the other way, as both APIs draw them.
        for (UINT i = 0; i < call.primitiveCount; ++i)
        {
            // Triangle i takes vertices i, i+1 and i+2, with the first two swapped when i is odd:
            // two triangles give 0,1,2 and 2,1,3.
            add(i % 2 ? i + 1 : i);
            add(i % 2 ? i : i + 1);
            add(i + 2);
        }
    // Both kinds add three vertices per triangle, so count is always a multiple of three.
    m_Held.count += 3 * call.primitiveCount;
}

void GlDevice::DrawHeld()
{
    // Only where the context is current: a call from another thread touches no GL state.
    if (!m_HeldDraws || SDL_GL_GetCurrentContext() != m_Context)
        return;
    m_HeldDraws = false;
    glBindBuffer(GL_ARRAY_BUFFER, m_StreamVertices);
    // The whole batch goes in one upload and one triangle draw, using the state the first held
    // draw left set.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_Held.bytes.size()), m_Held.bytes.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_Held.count));
    m_Held.bytes.clear();
    m_Held.count = 0;
    // FinishDraw runs once for the whole batch, with the framebuffer the batch was started on.
    FinishDraw(m_Held.framebuffer);
}

void GlDevice::FinishDraw(unsigned framebuffer)
{
    // Clears and the present blit must not see the draw's masks and scissor.
    // The vertex array stays bound: rebinding it next draw would revalidate
    // every attribute.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The back buffer's framebuffer stays bound between draws.
    if (framebuffer != m_BackFbo)
        glBindFramebuffer(GL_FRAMEBUFFER, m_BackFbo);
    // With flushing on, every kDrawsPerFlush-th finished draw flushes, and a held batch counts as
    // one draw.
    if (m_FlushesDrawing && ++m_DrawsSinceFlush >= kDrawsPerFlush)
    {
        glFlush();
        m_DrawsSinceFlush = 0;
    }
}

HRESULT GlDevice::Draw(const DrawCall& call)
{
    // A draw with no primitives succeeds without making the context current or touching held
    // draws.
    if (call.primitiveCount == 0)
        return D3D_OK;
    if (!MakeCurrent())
        return D3DERR_DRIVERINTERNALERROR;
    const bool holdable = Holdable(call, m_Program != nullptr);
    const unsigned isotropicStages = IsotropicStages(call);
    // A held batch grows only with a draw of the same stride, the same isotropic stages and
    // unchanged textures; any other draw first draws the batch.
    if (m_HeldDraws)
    {
        bool joins =
            holdable && call.userStride == m_Held.stride && isotropicStages == m_Held.isotropicStages;
        for (DWORD stage = 0; joins && stage < 4; ++stage)
            joins = TextureVersion(stage) == m_Held.textureVersions[stage];
        if (joins)
        {
            HoldVertices(call);
            return D3D_OK;
        }
        DrawHeld();
    }
    const unsigned framebuffer = CurrentFramebuffer();
    // With no framebuffer to draw to, the draw is dropped but reported as done.
    if (!framebuffer)
        return D3D_OK;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    NoteStencilDraw();
    UINT stride = 0;
    // A failure here leaves the framebuffer bound and draws nothing.
    if (!BindVertices(call, stride))
        return D3DERR_INVALIDCALL;

    const DWORD position = m_Fvf & D3DFVF_POSITION_MASK;
    if (m_Program)
    {
        if (!ApplyEffectUniforms(m_Program))
            return D3DERR_DRIVERINTERNALERROR;
    }
    else
    {
        FixedFunctionBlock block;
        // The block is built from the device's state; an XYZRHW position tells it the vertices are
        // already transformed.
        BuildBlock(block, m_Fvf, position == D3DFVF_XYZRHW);
        DropPassingAlphaTest(block);
        FixedProgram* program = FixedProgramFor(block);
        if (!program)
            return D3DERR_DRIVERINTERNALERROR;
        glUseProgram(program->id);
        // The block's uniforms are uploaded on every draw, after glUseProgram, because a cached
        // program may have last run with other values.
        UploadBlock(*program, block);
    }
    for (DWORD stage = 0; stage < 4; ++stage)
    {
        UINT levels = 0;
        glActiveTexture(GL_TEXTURE0 + stage);
        // All four units are rebound on every draw; when TextureFor reports no levels, the stage's
        // sampler is not set up.
        glBindTexture(GL_TEXTURE_2D, TextureFor(m_Textures[stage], levels));
        glBindSampler(stage, m_Samplers[stage]);
        if (levels)
            ApplySampler(stage, levels, isotropicStages & (1u << stage));
    }
    glActiveTexture(GL_TEXTURE0);
    ApplyOutputState();

    // A holdable draw sets all its state now but draws nothing; its vertices wait in m_Held until
    // DrawHeld.
    if (holdable)
    {
        // The state stays set for the draws that join this one.
        m_Held.stride = call.userStride;
        m_Held.framebuffer = framebuffer;
        m_Held.isotropicStages = isotropicStages;
        for (DWORD stage = 0; stage < 4; ++stage)
            m_Held.textureVersions[stage] = TextureVersion(stage);
        HoldVertices(call);
        m_HeldDraws = true;
        return D3D_OK;
    }
    const GLenum mode = Primitive(call.type);
    const GLsizei count = GLsizei(VerticesOf(call.type, call.primitiveCount));
    if (!call.indexed)
        glDrawArrays(mode, GLint(call.startVertex), count);
    else
    {
        // Without user indices the format comes from m_Indices, which BindVertices has checked is
        // a MemoryIndexBuffer.
        const D3DFORMAT format = call.userIndices ? call.userIndexFormat
                                                  : static_cast<MemoryIndexBuffer*>(m_Indices)->Format();
        const size_t bytes = format == D3DFMT_INDEX32 ? 4 : 2;
        // startIndex becomes a byte offset into the bound index buffer, e.g. startIndex 30 of
        // 16-bit indices starts at byte 60; baseVertex is added to every index.
        glDrawElementsBaseVertex(mode, count, format == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(size_t(call.startIndex) * bytes), call.baseVertex);
    }
    // Plain and indexed draws end here at once; held draws reach FinishDraw only when DrawHeld
    // runs.
    FinishDraw(framebuffer);
    return D3D_OK;
}
} // namespace gfx::gl
