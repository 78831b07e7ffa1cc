// Loading one figure entry of Triggers.qvx. The whole entry is read before the
// .x is handed to D3DX, so a figure that is refused leaves the file right
// after its entry and the next one reads from the right place. Everything a
// draw later follows without a second look (the skinned container, every
// bone's frame, the controller) is checked here, and a figure missing any of
// it is dropped.
#include "figures/AnimatedMesh.h"

#include "engine/QV7_Engine.h"
#include "engine/QV7_TextureList.h"
#include "figures/TriggersFileError.h"
#include "platform/io/BinaryReader.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"

#include <climits>
#include <vector>

AnimatedMesh::AnimatedMesh()
{
    // A figure that has not yet been placed draws untransformed.
    D3DXMatrixIdentity(&m_World);
}

AnimatedMesh::~AnimatedMesh()
{
    // The frames go first, taking every container but the skinned one with them, then the skinned
    // container. After a failed load any of these pointers may be null, hence the checks.
    FreeFrameTree(m_FrameRoot);
    if (m_Skinned)
        m_Allocator.DestroyMeshContainer(m_Skinned);
    // The controller and the two buffers each hold a reference taken at load.
    for (IUnknown* held : {static_cast<IUnknown*>(m_Controller), static_cast<IUnknown*>(m_VertexBuffer),
                           static_cast<IUnknown*>(m_IndexBuffer)})
        if (held)
            held->Release();
}

// Containers other than the skinned one are freed with their frames; the
// skinned one goes last, as the figure still points to it.
void AnimatedMesh::FreeFrameTree(D3DXFRAME* frame)
{
    while (frame)
    {
        // Read before DestroyFrame frees the frame; children are freed by the recursion, siblings
        // by the loop.
        D3DXFRAME* sibling = frame->pFrameSibling;
        FreeFrameTree(frame->pFrameFirstChild);
        for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c;)
        {
            // Read before the container may be destroyed.
            D3DXMESHCONTAINER* next = c->pNextMeshContainer;
            if (c != m_Skinned)
                m_Allocator.DestroyMeshContainer(c);
            c = next;
        }
        m_Allocator.DestroyFrame(frame);
        frame = sibling;
    }
}

// Siblings are searched before children, and the first container that holds a mesh is taken as the
// skinned one; an empty tree gives null.
SkinMeshContainer* AnimatedMesh::FindSkinnedContainer(D3DXFRAME* frame)
{
    if (!frame)
        return nullptr;
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer)
        if (c->MeshData.pMesh)
            return static_cast<SkinMeshContainer*>(c);
    if (SkinMeshContainer* found = FindSkinnedContainer(frame->pFrameSibling))
        return found;
    return FindSkinnedContainer(frame->pFrameFirstChild);
}

// Needs a bound skin. The combined matrices are first brought up to date from the root. Then each
// palette slot of the given bone combination gets its bone's offset times its combined matrix;
// slots marked UINT_MAX, or naming a bone past m_Bones, keep their last matrix.
void AnimatedMesh::FillPalette(DWORD combination)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    QV7_Skin_Allocator::UpdateFrameMatrices(m_FrameRoot, identity);
    const auto* table =
        static_cast<const D3DXBONECOMBINATION*>(m_Skinned->pBoneCombinationBuf->GetBufferPointer());
    for (DWORD slot = 0; slot < m_Skinned->NumPaletteEntries; ++slot)
    {
        const DWORD bone = table[combination].BoneId[slot];
        if (bone == UINT_MAX || bone >= DWORD(m_Bones))
            continue;
        D3DXMatrixMultiply(&m_Palette[slot], &m_Skinned->pBoneOffsetMatrices[bone], m_BoneMatrices[bone]);
    }
}

namespace
{
struct FigureEntry
{
    std::vector<uint8_t> xFile;
    D3DMATERIAL9 material{};
    uint32_t textureId = 0;
};

// An entry is a 32-bit size, that many bytes of .x, the material and a 32-bit texture id. The
// whole entry is checked to fit before any of it is read. The second test subtracts only after the
// first has shown that size fits, so it cannot wrap: a size of 1000 with 1010 bytes left fails
// when the material and id need more than 10.
FigureEntry ReadEntry(BinaryReader& file, int32_t id)
{
    FigureEntry entry;
    const uint32_t size = file.ReadUInt32();
    if (file.Failed())
        CutTriggersFile("is cut short before the size of figure %d", id);
    if (size_t(size) > file.Remaining() || file.Remaining() - size < kFigureMaterialSize + 4)
        CutTriggersFile("is cut short in figure %d of %u bytes", id, size);
    entry.xFile.resize(size);
    file.ReadBytes(entry.xFile.data(), size);
    file.ReadBytes(&entry.material, kFigureMaterialSize);
    entry.textureId = file.ReadUInt32();
    return entry;
}

void LogLoadError(HRESULT hr)
{
    if (hr == D3DERR_INVALIDCALL)
        QV7_Logger::Log(g_logger, "ERROR: D3DERR_INVALIDCALL");
    else if (hr == E_OUTOFMEMORY)
        QV7_Logger::Log(g_logger, "ERROR: E_OUTOFMEMORY");
    else
        QV7_Logger::Log(g_logger, "ERROR: Code %d", int(hr));
}

// The skinned container, its bones' frames and the draw buffers; false (and
// a log line) for a figure that has no skinned mesh or a bone without a frame.
bool BindSkin(AnimatedMesh& figure)
{
    figure.m_Skinned = AnimatedMesh::FindSkinnedContainer(figure.m_FrameRoot);
    if (!figure.m_Skinned)
    {
        QV7_Logger::Log(g_logger, "ERROR: Triggers: figure %d has no skinned mesh", figure.m_Id);
        return false;
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    QV7_Skin_Allocator::UpdateFrameMatrices(figure.m_FrameRoot, identity);
    ID3DXSkinInfo* skin = figure.m_Skinned->pSkinInfo;
    figure.m_Bones = int32_t(skin->GetNumBones());
    QV7_Logger::Log(g_logger, "INFO: Loading Animated X File with %d Bones", figure.m_Bones);
    // Each bone keeps a pointer into its frame's combined matrix, so later frame updates reach the
    // palette without copying; the palette entries start as identity.
    figure.m_BoneMatrices.assign(size_t(figure.m_Bones), nullptr);
    figure.m_Palette.assign(size_t(figure.m_Bones), identity);
    for (DWORD b = 0; b < DWORD(figure.m_Bones); ++b)
    {
        SkinFrame* frame = QV7_Skin_Allocator::FindFrame(figure.m_FrameRoot, skin->GetBoneName(b));
        if (!frame)
        {
            QV7_Logger::Log(g_logger, "ERROR: Triggers: figure %d has bone %s without a frame", figure.m_Id,
                            skin->GetBoneName(b) ? skin->GetBoneName(b) : "?");
            return false;
        }
        figure.m_BoneMatrices[b] = &frame->CombinedTransformationMatrix;
    }
    ID3DXMesh* blended = figure.m_Skinned->pBlendedMesh;
    figure.m_VertexFormat = blended->GetFVF();
    figure.m_VertexSize = blended->GetNumBytesPerVertex();
    // These getters add a reference each, which the destructor releases.
    blended->GetVertexBuffer(&figure.m_VertexBuffer);
    blended->GetIndexBuffer(&figure.m_IndexBuffer);
    DWORD ranges = 0;
    // The first call only counts the ranges; the second, skipped when there are none, fills the
    // table.
    blended->GetAttributeTable(nullptr, &ranges);
    figure.m_AttributeTable.resize(ranges);
    if (ranges)
        blended->GetAttributeTable(figure.m_AttributeTable.data(), &ranges);
    return true;
}

bool BuildFigure(AnimatedMesh& figure, const FigureEntry& entry)
{
    // The frames and mesh containers come from the figure's own allocator, which the destructor
    // uses to free them.
    const HRESULT hr = D3DXLoadMeshHierarchyFromXInMemory(
        entry.xFile.data(), DWORD(entry.xFile.size()), D3DXMESH_MANAGED, g_device, &figure.m_Allocator,
        nullptr, reinterpret_cast<D3DXFRAME**>(&figure.m_FrameRoot), &figure.m_Controller);
    if (FAILED(hr))
    {
        LogLoadError(hr);
        return false;
    }
    if (!BindSkin(figure))
        return false;
    if (!figure.m_Controller)
    {
        QV7_Logger::Log(g_logger, "ERROR: Triggers: figure %d has no animation", figure.m_Id);
        return false;
    }
    return true;
}

bool DebugAnimOn()
{
    // With DebugAnim set to 1, figures are read past but never built.
    return g_windowsData && g_windowsData->m_Settings.DebugAnim == 1;
}
} // namespace

AnimatedMesh* LoadAnimatedMesh(QV7_Collection<AnimatedMesh>& list, BinaryReader& file, int32_t id)
{
    // Read before anything else, so the file position is right even when the figure is skipped or
    // refused.
    const FigureEntry entry = ReadEntry(file, id);
    if (DebugAnimOn())
        return nullptr;
    AnimatedMesh* figure = list.Add();
    figure->m_Id = id;
    if (!BuildFigure(*figure, entry))
    {
        QV7_Logger::Log(g_logger, "ERROR: Unable to load annimated x mesh from data with id: %d", id);
        list.Delete(figure);
        return nullptr;
    }
    figure->m_Material = entry.material;
    // Without an item texture list the figure gets no texture.
    figure->m_Texture = g_itemTextures ? g_itemTextures->FindByCompileId(entry.textureId) : nullptr;
    return figure;
}
