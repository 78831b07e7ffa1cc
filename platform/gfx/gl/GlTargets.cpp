// Render targets of the gl back-end: the framebuffer object for each pairing
// of a colour target (the back buffer, a render-target texture level, a plain
// render-target surface) with a depth-stencil surface (the automatic one, a
// depth texture level, a plain depth-stencil surface), and clearing them.
#include "platform/gfx/gl/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace gfx::gl
{
namespace
{
// Formats treated as depth formats. A depth surface with any other format is attached at the
// combined depth-stencil point.
bool IsDepthFormat(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D15S1:
    case D3DFMT_D32:
        return true;
    default:
        return false;
    }
}

// Only these formats carry stencil bits. D16, D16_LOCKABLE, D24X8 and D32 attach at the depth
// point alone.
bool HasStencil(D3DFORMAT format)
{
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D15S1;
}

// Maps a surface format to renderbuffer storage. Every stencil format becomes GL_DEPTH24_STENCIL8,
// and unlisted colour formats fall back to GL_RGBA8.
GLenum RenderbufferFormat(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        return GL_DEPTH_COMPONENT16;
    case D3DFMT_D32:
        return GL_DEPTH_COMPONENT32F;
    case D3DFMT_D24X8:
        return GL_DEPTH_COMPONENT24;
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D15S1:
        return GL_DEPTH24_STENCIL8;
    case D3DFMT_R32F:
        return GL_R32F;
    case D3DFMT_R5G6B5:
        return GL_RGB565;
    default:
        return GL_RGBA8;
    }
}
} // namespace

// Returns a renderbuffer for a plain surface. It is created once and kept in the surface's
// m_SurfaceCopies entry; operator[] makes that entry on first use. A depth request on a non-depth
// format gets GL_DEPTH24_STENCIL8, matching the combined point DepthAttachment chooses for it. The
// new renderbuffer is left bound.
unsigned GlDevice::SurfaceRenderbuffer(MemorySurface* surface, bool depth)
{
    SurfaceCopy& copy = m_SurfaceCopies[surface];
    if (copy.renderbuffer)
        return copy.renderbuffer;
    D3DSURFACE_DESC description{};
    surface->GetDesc(&description);
    glGenRenderbuffers(1, &copy.renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, copy.renderbuffer);
    const GLenum format = depth && !IsDepthFormat(description.Format)
                              ? GL_DEPTH24_STENCIL8
                              : RenderbufferFormat(description.Format);
    // Types below 2 become 0 samples. From 2 up, the enum value is used as the sample count, so
    // D3DMULTISAMPLE_4_SAMPLES gives 4.
    const int samples = description.MultiSampleType >= 2 ? int(description.MultiSampleType) : 0;
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, GLsizei(description.Width),
                                     GLsizei(description.Height));
    return copy.renderbuffer;
}

// Returns false for a role that cannot be a colour target, or when TextureFor gives 0.
// CurrentFramebuffer then returns 0.
bool GlDevice::ColourAttachment(MemorySurface* surface, Attachment& attachment)
{
    attachment.point = GL_COLOR_ATTACHMENT0;
    switch (surface->Role())
    {
    case SurfaceRole::BackBuffer:
        attachment.kind = GL_RENDERBUFFER;
        attachment.name = m_BackColor;
        return true;
    case SurfaceRole::TextureLevel:
    {
        UINT levels = 0;
        attachment.kind = GL_TEXTURE_2D;
        attachment.name = TextureFor(surface->Texture(), levels);
        attachment.level = int(surface->Level());
        return attachment.name != 0;
    }
    case SurfaceRole::RenderTarget:
        attachment.kind = GL_RENDERBUFFER;
        attachment.name = SurfaceRenderbuffer(surface, false);
        return true;
    default:
        return false;
    }
}

bool GlDevice::DepthAttachment(MemorySurface* surface, Attachment& attachment)
{
    D3DSURFACE_DESC description{};
    surface->GetDesc(&description);
    // This is the default point. The automatic case below replaces it based on the presentation
    // format, because m_BackDepth was made from that format.
    attachment.point = HasStencil(description.Format) || !IsDepthFormat(description.Format)
                           ? GL_DEPTH_STENCIL_ATTACHMENT
                           : GL_DEPTH_ATTACHMENT;
    switch (surface->Role())
    {
    case SurfaceRole::AutoDepthStencil:
        attachment.kind = GL_RENDERBUFFER;
        attachment.name = m_BackDepth;
        // Only a D16 automatic format attaches at the depth point alone. Every other automatic
        // format goes to the combined point.
        attachment.point = m_PresentParameters.AutoDepthStencilFormat == D3DFMT_D16
                               ? GL_DEPTH_ATTACHMENT
                               : GL_DEPTH_STENCIL_ATTACHMENT;
        return m_BackDepth != 0;
    case SurfaceRole::TextureLevel:
    {
        UINT levels = 0;
        attachment.kind = GL_TEXTURE_2D;
        attachment.name = TextureFor(surface->Texture(), levels);
        attachment.level = int(surface->Level());
        return attachment.name != 0;
    }
    case SurfaceRole::DepthStencil:
        attachment.kind = GL_RENDERBUFFER;
        attachment.name = SurfaceRenderbuffer(surface, true);
        return true;
    default:
        return false;
    }
}

// Gives the framebuffer for the current pairing. The back buffer with no depth surface, or with
// the automatic one, uses m_BackFbo. Other pairings are looked up by exact attachments and made on
// first use. 0 means draw nothing: there is no target, an attachment cannot be had, or GL reports
// the pairing incomplete. Incomplete pairings are cached too, so they are not rebuilt on every
// call.
unsigned GlDevice::CurrentFramebuffer()
{
    MemorySurface* target = CurrentRenderTarget();
    if (!target)
        return 0;
    if (target == BackBufferSurface() &&
        (!m_DepthStencil || m_DepthStencil->Role() == SurfaceRole::AutoDepthStencil))
        return m_BackFbo;
    Attachment colour, depth;
    if (!ColourAttachment(target, colour) || (m_DepthStencil && !DepthAttachment(m_DepthStencil, depth)))
        return 0;
    auto found =
        std::find_if(m_TargetFramebuffers.begin(), m_TargetFramebuffers.end(),
                     [&](const TargetFramebuffer& f) { return f.colour == colour && f.depth == depth; });
    if (found != m_TargetFramebuffers.end())
        return found->complete ? found->fbo : 0;

    TargetFramebuffer made{colour, depth, 0, false};
    glGenFramebuffers(1, &made.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, made.fbo);
    // Attaches by kind; an attachment of any other kind is skipped.
    for (const Attachment* a : {&colour, &depth})
    {
        if (a->kind == GL_TEXTURE_2D)
            glFramebufferTexture2D(GL_FRAMEBUFFER, a->point, GL_TEXTURE_2D, a->name, a->level);
        else if (a->kind == GL_RENDERBUFFER)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, a->point, GL_RENDERBUFFER, a->name);
    }
    made.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A pairing GL refuses (different sample counts) draws nothing, as before
    // targets were supported, rather than drawing somewhere else.
    m_TargetFramebuffers.push_back(made);
    // Like ClearFramebuffer, this returns the binding to m_BackFbo when it is done.
    glBindFramebuffer(GL_FRAMEBUFFER, m_BackFbo);
    return made.complete ? made.fbo : 0;
}

// Deletes every cached framebuffer that attaches kind/name in either slot, and forgets that
// object's known stencil. StencilKey ignores point and level, so one call covers every level of a
// texture.
void GlDevice::DropFramebuffersUsing(unsigned kind, unsigned name)
{
    m_KnownStencil.erase(StencilKey(Attachment{kind, name, 0, 0}));
    std::erase_if(m_TargetFramebuffers,
                  [&](const TargetFramebuffer& f)
                  {
                      const bool uses = (f.colour.kind == kind && f.colour.name == name) ||
                                        (f.depth.kind == kind && f.depth.name == name);
                      if (uses)
                          glDeleteFramebuffers(1, &f.fbo);
                      return uses;
                  });
}

// Deletes every cached framebuffer. m_KnownStencil is left untouched.
void GlDevice::DropFramebuffers()
{
    for (const TargetFramebuffer& f : m_TargetFramebuffers)
        glDeleteFramebuffers(1, &f.fbo);
    m_TargetFramebuffers.clear();
}

// Puts the kind in the high 32 bits and the name in the low 32 bits. Point and level take no part,
// so each texture or renderbuffer has one entry.
uint64_t GlDevice::StencilKey(const Attachment& depth)
{
    return (uint64_t(depth.kind) << 32) | depth.name;
}

// True only when a depth surface is set and its attachment resolves to a non-zero name. depth is
// filled as a side effect.
bool GlDevice::CurrentDepth(Attachment& depth)
{
    return m_DepthStencil && DepthAttachment(m_DepthStencil, depth) && depth.name != 0;
}

// Marks the current depth image's stencil as mixed when a draw could change it. That takes stencil
// enabled, a non-zero low byte in the write mask, and a fail, depth-fail or pass operation above
// KEEP. The counter-clockwise operations only count in two-sided mode. A mixed stencil stops
// KeepStencil from turning depth-only clears into full fills.
void GlDevice::NoteStencilDraw()
{
    const auto& rs = m_RenderStates;
    if (!rs[D3DRS_STENCILENABLE] || (rs[D3DRS_STENCILWRITEMASK] & 0xFF) == 0)
        return;
    const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    bool writes = false;
    for (D3DRENDERSTATETYPE op : {D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS})
        writes = writes || rs[op] > D3DSTENCILOP_KEEP;
    for (D3DRENDERSTATETYPE op : {D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS})
        writes = writes || (twoSided && rs[op] > D3DSTENCILOP_KEEP);
    Attachment depth;
    if (writes && CurrentDepth(depth))
        m_KnownStencil[StencilKey(depth)] = kStencilWritten;
}

// Clears fbo once per rectangle under a scissor. Depth and stencil bits are dropped when no depth
// image is set. The write masks are fully opened so earlier draw state cannot limit the clear. The
// ARGB colour 0x80FF0000 gives red 1.0 and alpha 128/255.
HRESULT GlDevice::ClearFramebuffer(unsigned fbo, DWORD count, const D3DRECT* rects, DWORD flags,
                                   D3DCOLOR color, float z, DWORD stencil)
{
    Attachment depth;
    const bool hasDepth = CurrentDepth(depth);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
        mask |= GL_COLOR_BUFFER_BIT;
    if ((flags & D3DCLEAR_ZBUFFER) && hasDepth)
        mask |= GL_DEPTH_BUFFER_BIT;
    if ((flags & D3DCLEAR_STENCIL) && hasDepth)
        mask |= GL_STENCIL_BUFFER_BIT;
    // For a packed image, KeepStencil may add the stencil bit and replace the value.
    if (hasDepth && depth.point == GL_DEPTH_STENCIL_ATTACHMENT)
        stencil = KeepStencil(depth, count, rects, mask, stencil);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    glClearDepth(double(z));
    glClearStencil(GLint(stencil & 0xFF));
    glEnable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < count; ++i)
    {
        // Width and height come from x2 - x1 and y2 - y1. With count 0 nothing is cleared.
        glScissor(rects[i].x1, rects[i].y1, rects[i].x2 - rects[i].x1, rects[i].y2 - rects[i].y1);
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_BackFbo);
    return D3D_OK;
}

// Chooses the stencil for a clear of a packed image and records what the stencil holds afterwards.
// For example, a whole clear to 3 records 3. A later depth-only clear then adds the stencil bit
// with value 3, a plain fill. A depth-only clear is left alone when the stencil is marked written,
// or when it was never touched and the rectangles do not cover it.
DWORD GlDevice::KeepStencil(const Attachment& depth, DWORD count, const D3DRECT* rects, unsigned& mask,
                            DWORD stencil)
{
    // Clearing depth alone leaves the stencil of a packed depth-stencil image
    // as it was, which a software rasteriser does value by value, masking
    // each (on the race's 2048 x 2048 shadow map that was a tenth of the
    // frame's CPU time), where clearing both is a plain fill. So depth is
    // cleared with the stencil where the stencil holds one value all over:
    // after a clear of all of it, or never written since the image was made
    // (its contents are undefined then, as on Direct3D, and become 0).
    const uint64_t key = StencilKey(depth);
    auto found = m_KnownStencil.find(key);
    const int known = found == m_KnownStencil.end() ? kStencilUndefined : found->second;
    D3DSURFACE_DESC description{};
    m_DepthStencil->GetDesc(&description);
    bool whole = false;
    // A rectangle is whole when it reaches from 0,0 or beyond to the full width and height. On a
    // 2048 x 2048 surface, {0,0,2048,2048} is whole and {0,0,1024,2048} is not.
    for (DWORD i = 0; i < count; ++i)
        whole = whole || (rects[i].x1 <= 0 && rects[i].y1 <= 0 && rects[i].x2 >= LONG(description.Width) &&
                          rects[i].y2 >= LONG(description.Height));
    if (mask & GL_STENCIL_BUFFER_BIT)
    {
        const int value = int(stencil & 0xFF);
        // A partial clear keeps the stencil uniform only if it writes the value the stencil
        // already holds everywhere.
        m_KnownStencil[key] = whole || known == value ? value : kStencilWritten;
        return stencil;
    }
    if (!(mask & GL_DEPTH_BUFFER_BIT) || known == kStencilWritten || (known == kStencilUndefined && !whole))
        return stencil;
    mask |= GL_STENCIL_BUFFER_BIT;
    // A never-written image cleared whole gets 0 for its undefined contents.
    const int value = known == kStencilUndefined ? 0 : known;
    m_KnownStencil[key] = value;
    return DWORD(value);
}
// DrawHeld runs before the clear. A context failure reports an internal error, and a target with
// no usable framebuffer returns D3D_OK without clearing.
HRESULT GlDevice::ClearOffscreen(DWORD count, const D3DRECT* areas, DWORD flags, D3DCOLOR color, float z,
                                 DWORD stencil)
{
    DrawHeld();
    if (!MakeCurrent())
        return D3DERR_DRIVERINTERNALERROR;
    const unsigned fbo = CurrentFramebuffer();
    if (!fbo)
        return D3D_OK;
    return ClearFramebuffer(fbo, count, areas, flags, color, z, stencil);
}
} // namespace gfx::gl
