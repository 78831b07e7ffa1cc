// Loading the static objects, their geoms and their sorted draw list; the
// opaque, shadow-receiving and blended passes.
#include "world/QV7_Mesh_StaticObjects.h"

#include "engine/EffectPassGuard.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Shaders.h"
#include "engine/QV7_ShadowMap.h"
#include "engine/QV7_TextureList.h"
#include "platform/io/BinaryReader.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "world/LandscapeHelpers.h"
#include "world/MeshObjectReader.h"
#include "world/MirroredCull.h"
#include "world/QV7_Landscape.h"

#include <algorithm>
#include <cmath>
#include <exception>

// Set by the constructor and cleared by the destructor only while it still points at this object,
// so a second collection's destruction leaves the newer one registered.
QV7_Mesh_StaticObjects* g_staticObjects = nullptr;

namespace
{
const char* const kModule = ".\\QV7_Mesh_StaticObjects";
// Bytes per instance record, matching what ReadInstances reads for each one: an int32 type index,
// the position and rotation as three floats each, then scale and collision scale, 4 + 12 + 12 + 4
// + 4 = 36.
constexpr size_t kInstanceRecord = 36;
constexpr size_t kTypeNameLimit = 260;

// Logs the reason with the reader's byte position and the file size, then hands off to
// ThrowBrokenString; being [[noreturn]], callers never go on with a half-read record after it.
[[noreturn]] void Broken(const std::string& path, const BinaryReader& file, const std::string& what, int line)
{
    QV7_Logger::Log(g_logger, "ERROR: Static Objects File %s is broken: %s (at byte %zu of %zu).",
                    path.c_str(), what.c_str(), file.Position(), file.Size());
    ThrowBrokenString(kModule, line);
}

bool Finite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

D3DXVECTOR3 ReadVector(BinaryReader& file)
{
    D3DXVECTOR3 v;
    v.x = file.ReadFloat();
    v.y = file.ReadFloat();
    v.z = file.ReadFloat();
    return v;
}

// The first sort key: the subset's texture compile id, or -1 when the subset has no texture record
// or lies past the mesh's texture list.
int64_t TextureKey(const MeshObject& mesh, uint32_t subset)
{
    const TextureRecord* texture = subset < mesh.m_Textures.size() ? mesh.m_Textures[subset] : nullptr;
    return texture ? int64_t(texture->m_CompileId) : -1;
}

// Pending binds: set by an item's change flags, kept over skipped items.
struct DirtyFlags
{
    bool texture = true, mesh = true, state = true;
    // Called for every item, drawn or skipped: the flags are ORed in, so a change marked on an
    // invisible item is not lost. For example, if visible A is bound, invisible B has meshChanged,
    // and C shares B's mesh with meshChanged false, C still binds B's buffers instead of drawing
    // from A's.
    void Take(const StaticDrawItem& item)
    {
        texture = texture || item.textureChanged;
        mesh = mesh || item.meshChanged;
        state = state || item.stateChanged;
    }
};

// Binds only what the dirty flags ask for and clears each flag it serves; the normalize-normals
// and alpha-test states are set for every item, as they depend on the instance's scale and the
// subset's blend mode.
void BindItem(const StaticDrawItem& item, DirtyFlags& dirty, int reflection)
{
    const MeshObject& mesh = *item.mesh;
    if (dirty.texture)
        g_scene->SetTexture(mesh.Texture(item.subset), 0), dirty.texture = false;
    if (dirty.mesh)
    {
        g_device->SetStreamSource(0, mesh.m_VertexBuffer, 0, MESH_VERTEX_SIZE);
        g_device->SetIndices(mesh.m_IndexBuffer);
        dirty.mesh = false;
    }
    if (dirty.state)
    {
        // Cull mode goes through MirroredCull with the reflection flag; cull and specular are
        // rebound only when the mesh or subset changes, as SortDrawList marks it.
        g_scene->SetRenderState(MirroredCull(mesh.Word(MESH_WORD_CULLMODE, item.subset), reflection),
                                D3DRS_CULLMODE);
        g_scene->SetRenderState(mesh.Word(MESH_WORD_SPECULAR, item.subset), D3DRS_SPECULARENABLE);
        dirty.state = false;
    }
    g_scene->SetRenderState(item.instance->scaled, D3DRS_NORMALIZENORMALS);
    g_scene->SetRenderState(mesh.BlendMode(item.subset) != MeshBlendMode::Blended, D3DRS_ALPHATESTENABLE);
}

// Run from the catch blocks, so a throw in the middle of a pass does not leave the scene's work
// space open.
void CloseAfterFault()
{
    if (g_scene && g_scene->m_Open)
    {
        QV7_Logger::Log(g_logger, "OUTPUT: Error in 'ACTIVE' rendering environment");
        g_scene->EndWorkSpace(0);
    }
}
} // namespace

QV7_Mesh_StaticObjects::QV7_Mesh_StaticObjects()
{
    g_staticObjects = this;
}

QV7_Mesh_StaticObjects::~QV7_Mesh_StaticObjects()
{
    if (g_staticObjects == this)
        g_staticObjects = nullptr;
}

void QV7_Mesh_StaticObjects::Load(const std::string& path, IDirect3DDevice9* device,
                                  const QV7_TextureList* textures, StaticGeomSink sink)
{
    QV7_Logger::Log(g_logger, "Info: Static Object Mesh System: Loading X File library from: '%s' ",
                    path.c_str());
    BinaryReader file;
    if (!file.OpenFile(path))
    {
        QV7_Logger::Log(g_logger, "ERROR: Static Objects File %s could not be opened.", path.c_str());
        ThrowDataError(kModule, __LINE__);
    }
    // The order is required: types are read one per mesh, instances index both lists, and the draw
    // list is built from the instances.
    ReadMeshes(file, path, device, textures);
    ReadTypes(file, path);
    ReadInstances(file, path, sink);
    BuildDrawList();
}

void QV7_Mesh_StaticObjects::ReadMeshes(BinaryReader& file, const std::string& path, IDirect3DDevice9* device,
                                        const QV7_TextureList* textures)
{
    const int32_t count = file.ReadCount(MESH_BLOCK_HEADER_SIZE);
    if (file.Failed())
        Broken(path, file, "the mesh count runs past the end of the file", __LINE__);
    // Each mesh is read with a reader built from its index; the count was read against the mesh
    // block header size and checked before the loop.
    for (int32_t i = 0; i < count; ++i)
    {
        m_Meshes.push_back(std::make_unique<MeshObject>());
        ReadMeshObjectBlock(file, *m_Meshes.back(), kFvf, device, textures, StaticObjectsMeshReader(i));
    }
}

void QV7_Mesh_StaticObjects::ReadTypes(BinaryReader& file, const std::string& path)
{
    // No type count is read: the file has exactly one type per mesh, so type i pairs with mesh i,
    // and ReadInstances relies on the two lists being the same size.
    for (size_t i = 0; i < m_Meshes.size(); ++i)
    {
        auto type = std::make_unique<StaticObjectType>();
        // The name is read into a fixed buffer of kTypeNameLimit bytes.
        char name[kTypeNameLimit];
        ReadString(name, sizeof name, file);
        type->name = name;
        type->wordA = file.ReadInt32();
        type->wordB = file.ReadInt32();
        type->factor = file.ReadFloat();
        type->viewDistance = file.ReadFloat();
        if (file.Failed())
            Broken(path, file, "it ends inside an object type", __LINE__);
        // ReadSceneryShapes reports a problem as a non-empty string, which becomes the broken-file
        // reason.
        const std::string wrong = ReadSceneryShapes(file, type->shapes, false);
        if (!wrong.empty())
            Broken(path, file, wrong, __LINE__);
        m_Types.push_back(std::move(type));
    }
}

void QV7_Mesh_StaticObjects::ReadInstances(BinaryReader& file, const std::string& path, StaticGeomSink& sink)
{
    const int32_t count = file.ReadCount(kInstanceRecord);
    if (file.Failed())
        Broken(path, file, "the instance count runs past the end of the file", __LINE__);
    for (int32_t i = 0; i < count; ++i)
    {
        auto instance = std::make_unique<StaticObjectInstance>();
        // Every field of the record is read before the single Failed check, so a short file is
        // caught once for the whole record.
        const int32_t typeIndex = file.ReadInt32();
        instance->position = ReadVector(file);
        instance->rotation = ReadVector(file);
        instance->scale = file.ReadFloat();
        instance->collisionScale = file.ReadFloat();
        if (file.Failed())
            Broken(path, file, "it ends inside an instance", __LINE__);
        // Checked against m_Types; because ReadTypes made one type per mesh, the same index is
        // also in range for m_Meshes.
        if (typeIndex < 0 || size_t(typeIndex) >= m_Types.size())
            Broken(path, file, "an instance names an object type the file does not have", __LINE__);
        if (!SceneryCoordinate(instance->position) || !Finite(instance->rotation) ||
            !SceneryScale(instance->scale) || !SceneryScale(instance->collisionScale))
            Broken(path, file, "an instance holds a value that is not a number or out of range", __LINE__);
        instance->type = m_Types[size_t(typeIndex)].get();
        instance->mesh = m_Meshes[size_t(typeIndex)].get();
        MakeGeoms(*instance, sink);
        // Instances whose first material gives a surface class (see SurfaceClass) are also kept as
        // tutorial targets, held by raw pointer; the instance itself is owned by m_Instances
        // below.
        if (SurfaceClass(*instance->mesh) >= 0)
            m_TutorialTargets.push_back(instance.get());
        D3DXMATRIX scaling, placed;
        // World matrix: uniform scale, then rotation, with the position written straight into the
        // translation row (D3DX's row-vector layout).
        D3DXMatrixScaling(&scaling, instance->scale, instance->scale, instance->scale);
        const D3DXMATRIX rotation = YawPitchRollMatrix(instance->rotation);
        D3DXMatrixMultiply(&placed, &scaling, &rotation);
        placed._41 = instance->position.x, placed._42 = instance->position.y,
        placed._43 = instance->position.z;
        instance->world = placed;
        // The scaled flag turns on normal renormalisation in BindItem and scales the bounding
        // radius; for example scale 2 with a mesh sphere of radius 5 gives a radius of 10, while
        // scale 1 keeps 5.
        instance->scaled = instance->scale != 1.0f ? 1u : 0u;
        instance->boundingRadius =
            instance->mesh->m_SphereRadius * (instance->scaled ? instance->scale : 1.0f);
        m_Instances.push_back(std::move(instance));
    }
}

// Exact matches on the first material's specular power: 100 gives 2, 99 gives 0, 98 gives 1; any
// other power, or no material at all, gives -1.
int32_t QV7_Mesh_StaticObjects::SurfaceClass(const MeshObject& mesh)
{
    if (mesh.m_Materials.empty())
        return -1;
    const float power = mesh.m_Materials[0].Power;
    return power == 100.0f ? 2 : power == 99.0f ? 0 : power == 98.0f ? 1 : -1;
}

void QV7_Mesh_StaticObjects::MakeGeoms(StaticObjectInstance& instance, StaticGeomSink& sink)
{
    // Collision shapes use the same yaw-pitch-roll rotation as the drawn mesh but are scaled by
    // collisionScale, not by the drawing scale.
    ShapePlacement placement;
    placement.origin = instance.position;
    placement.rotation = YawPitchRollMatrix(instance.rotation);
    placement.scale = instance.collisionScale;
    const int32_t surface = SurfaceClass(*instance.mesh);
    const bool singleBox = instance.type->shapes.SingleBox();
    CreateShapeGeoms(instance.type->shapes, placement, sink,
                     [&](ShapeKind kind)
                     {
                         // Each geom gets a tag owned by m_GeomTags; the vector holds unique_ptrs,
                         // so the pointer handed back stays valid as the vector grows.
                         auto tag = std::make_unique<StaticGeomTag>();
                         // singleBox is set only for a box geom of a type whose shape set is a
                         // single box.
                         tag->singleBox = kind == ShapeKind::Box && singleBox ? 1 : 0;
                         tag->surfaceClass = surface;
                         tag->instance = &instance;
                         m_GeomTags.push_back(std::move(tag));
                         return m_GeomTags.back().get();
                     });
}

// Orders by texture key, then mesh id, then subset, so items that share a texture and buffers sit
// next to each other and need fewer binds.
bool QV7_Mesh_StaticObjects::CompareStaticDrawItems(const StaticDrawItem& a, const StaticDrawItem& b)
{
    const int64_t ta = TextureKey(*a.mesh, a.subset), tb = TextureKey(*b.mesh, b.subset);
    if (ta != tb)
        return ta < tb;
    if (a.mesh->m_Id != b.mesh->m_Id)
        return a.mesh->m_Id < b.mesh->m_Id;
    return a.subset < b.subset;
}

void QV7_Mesh_StaticObjects::BuildDrawList()
{
    m_DrawList.clear();
    // One item per instance and subset; the three zeros are the change flags, which SortDrawList
    // fills in.
    for (const auto& instance : m_Instances)
        for (uint32_t subset = 0; subset < instance->mesh->m_SubsetCount; ++subset)
            m_DrawList.push_back({instance.get(), instance->type, instance->mesh, subset, 0, 0, 0});
    SortDrawList();
}

void QV7_Mesh_StaticObjects::SortDrawList()
{
    // stable_sort keeps load order among items with equal keys, so instances of the same mesh and
    // subset stay in file order.
    std::stable_sort(m_DrawList.begin(), m_DrawList.end(), CompareStaticDrawItems);
    // Two meshes may share an id: buffers are compared by the mesh itself,
    // so one mesh never draws from another's buffers.
    const IDirect3DBaseTexture9* texture = nullptr;
    const MeshObject* mesh = nullptr;
    int64_t subset = -1;
    bool first = true;
    for (StaticDrawItem& item : m_DrawList)
    {
        // Texture changes are found by the device texture pointer rather than the sort key; the
        // first item is always marked, the null mesh makes the first item's mesh change, and the
        // -1 subset its state change.
        const IDirect3DBaseTexture9* itemTexture = item.mesh->Texture(item.subset);
        item.textureChanged = first || itemTexture != texture;
        item.meshChanged = item.mesh != mesh;
        item.stateChanged = item.meshChanged || int64_t(item.subset) != subset;
        texture = itemTexture, mesh = item.mesh, subset = item.subset, first = false;
    }
}

void QV7_Mesh_StaticObjects::UpdateVisibility()
{
    for (const auto& instance : m_Instances)
    {
        const MeshObject& mesh = *instance->mesh;
        // The distance test uses the mesh sphere centre moved by the instance position only, while
        // the frustum test transforms the centre by the full world matrix; both must pass.
        const D3DXVECTOR3 centre = mesh.m_SphereCentre + instance->position;
        const D3DXVECTOR3 apart = g_camera->m_Eye - centre;
        const float distance = std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z);
        // The result is stored on the instance and also read by DrawBlended, so the blended pass
        // uses the visibility set by the last DrawOpaque.
        instance->visible = QV7_Camera::IsSphereVisible(&instance->world, &mesh.m_SphereCentre, g_camera,
                                                        instance->boundingRadius) &&
                            distance <= instance->type->viewDistance;
    }
}

void QV7_Mesh_StaticObjects::SetCommonStates() const
{
    ApplyLandscapeFog();
    // Alpha test passes pixels whose alpha is at least kAlphaRef; BindItem then switches the test
    // on or off for each item.
    g_scene->SetRenderState(D3DCMP_GREATEREQUAL, D3DRS_ALPHAFUNC);
    g_scene->SetRenderState(TRUE, D3DRS_ALPHATESTENABLE);
    g_scene->SetRenderState(kAlphaRef, D3DRS_ALPHAREF);
    for (DWORD sampler = 0; sampler < 2; ++sampler)
    {
        g_scene->SetSamplerState(D3DSAMP_MINFILTER, sampler, D3DTEXF_LINEAR);
        g_scene->SetSamplerState(D3DSAMP_MAGFILTER, sampler, D3DTEXF_LINEAR);
    }
    g_scene->SetSamplerState(D3DSAMP_MIPFILTER, 0, D3DTEXF_LINEAR);
    g_scene->SetRenderState(FALSE, D3DRS_COLORVERTEX);
    g_scene->SetRenderState(TRUE, D3DRS_LIGHTING);
    // Stage 2 is emptied, and stage 0 goes back to its own texture coordinates with no transform,
    // unlike the camera-space coordinates and texture matrices the landscape sets on its stages.
    g_scene->SetTexture(nullptr, 2);
    g_scene->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    g_scene->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    g_scene->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    g_device->SetFVF(m_Fvf);
}

void QV7_Mesh_StaticObjects::Render(int reflection, QV7_ShadowMap* shadow)
{
    if (m_RenderOff || !g_scene || !g_device || !g_camera)
        return;
    try
    {
        DrawOpaque(reflection);
        // The shadow-receiving pass runs only in the main pass, with a shadow map whose m_Enabled
        // is set.
        if (!reflection && shadow && shadow->m_Enabled)
            DrawShadowReceivers(*shadow);
    }
    catch (...)
    {
        QV7_Logger::Log(g_logger, "ERROR: Static Objects");
        QV7_Logger::Log(g_logger, "ERROR: Reflection: %d", reflection);
        CloseAfterFault();
    }
}

void QV7_Mesh_StaticObjects::DrawOpaque(int reflection)
{
    g_scene->StartWorkSpace();
    UpdateVisibility();
    SetCommonStates();
    static const D3DMATERIAL9 kDark{};
    DirtyFlags dirty;
    for (const StaticDrawItem& item : m_DrawList)
    {
        dirty.Take(item);
        if (!item.instance->visible)
            continue;
        BindItem(item, dirty, reflection);
        // The item is bound before this check, so a blended item still leaves the device state its
        // flags describe for the items after it.
        if (item.mesh->BlendMode(item.subset) == MeshBlendMode::Blended)
            continue;
        g_device->SetTransform(D3DTS_WORLD, &item.instance->world);
        // A dark instance draws with an all-zero material instead of its subset's own.
        g_device->SetMaterial(item.instance->dark ? &kDark : &item.mesh->m_Materials[item.subset]);
        item.mesh->DrawSubsetRange(g_device, item.subset);
    }
    g_scene->EndWorkSpace(0);
}

void QV7_Mesh_StaticObjects::DrawShadowReceivers(QV7_ShadowMap& shadow)
{
    ID3DXEffect* effect = shadow.m_Shader ? shadow.m_Shader->m_Effect : nullptr;
    if (!effect || !shadow.m_RenderScene || !shadow.m_Texture)
        return;
    g_scene->StartWorkSpace();
    D3DXMATRIX inverseView, lightViewProjection, viewToLight;
    D3DXMatrixInverse(&inverseView, nullptr, &g_camera->m_View);
    D3DXMatrixMultiply(&lightViewProjection, &shadow.m_LightView, &shadow.m_LightProjection);
    D3DXMatrixMultiply(&viewToLight, &inverseView, &lightViewProjection);
    effect->SetTexture("g_txShadow", shadow.m_Texture);
    effect->SetTechnique(shadow.m_RenderScene);
    effect->SetMatrix("g_mProj", &g_camera->m_Projection);
    effect->SetMatrix("g_mViewToLightProj", &viewToLight);
    {
        // The braces end the guard's life before EndWorkSpace below.
        EffectPassGuard pass(*effect);
        UINT passes = 0;
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        // Visibility is not checked here; items are culled only by MayShadow, using the mesh
        // sphere under the lifted world matrix.
        for (const StaticDrawItem& item : m_DrawList)
        {
            const MeshObject& mesh = *item.mesh;
            const D3DXMATRIX lifted = QV7_ShadowMap::ReceiverWorld(item.instance->world);
            D3DXMATRIX worldView;
            // Out of every caster's shadow the pass would multiply by one.
            if (!shadow.MayShadow(lifted, mesh.m_SphereCentre, mesh.m_SphereRadius))
                continue;
            g_device->SetStreamSource(0, mesh.m_VertexBuffer, 0, MESH_VERTEX_SIZE);
            g_device->SetIndices(mesh.m_IndexBuffer);
            // Buffers and cull mode are set before the blended check, and the cull mode is the
            // subset's own, as this pass never runs for the reflection.
            g_scene->SetRenderState(mesh.Word(MESH_WORD_CULLMODE, item.subset), D3DRS_CULLMODE);
            if (mesh.BlendMode(item.subset) == MeshBlendMode::Blended)
                continue;
            g_device->SetTransform(D3DTS_WORLD, &item.instance->world);
            // The effect's world-view uses the lifted receiver matrix while the device's world
            // transform keeps the unlifted one; CommitChanges pushes the new matrix inside the
            // open pass.
            D3DXMatrixMultiply(&worldView, &lifted, &g_camera->m_View);
            effect->SetMatrix("g_mWorldView", &worldView);
            effect->CommitChanges();
            mesh.DrawSubsetRange(g_device, item.subset);
        }
    }
    g_scene->EndWorkSpace(0);
}

void QV7_Mesh_StaticObjects::RenderBlended()
{
    if (m_RenderOff || !g_scene || !g_device || !g_camera)
        return;
    try
    {
        DrawBlended();
    }
    catch (...)
    {
        QV7_Logger::Log(g_logger, "ERROR: Static Objects Blending");
        CloseAfterFault();
    }
}

void QV7_Mesh_StaticObjects::DrawBlended()
{
    g_scene->StartWorkSpace();
    SetCommonStates();
    DirtyFlags dirty;
    for (const StaticDrawItem& item : m_DrawList)
    {
        dirty.Take(item);
        const MeshBlendMode mode = item.mesh->BlendMode(item.subset);
        // Every mode other than Opaque is drawn here, and the same dirty-flag scheme as DrawOpaque
        // carries changes over from skipped items.
        if (mode == MeshBlendMode::Opaque || !item.instance->visible)
            continue;
        BindItem(item, dirty, 0);
        // Blending and both blend factors are set for every drawn item, as each subset may carry
        // its own factors.
        g_scene->SetRenderState(TRUE, D3DRS_ALPHABLENDENABLE);
        g_scene->SetRenderState(item.mesh->Word(MESH_WORD_SRCBLEND, item.subset), D3DRS_SRCBLEND);
        g_scene->SetRenderState(item.mesh->Word(MESH_WORD_DESTBLEND, item.subset), D3DRS_DESTBLEND);
        g_device->SetTransform(D3DTS_WORLD, &item.instance->world);
        g_device->SetMaterial(&item.mesh->m_Materials[item.subset]);
        item.mesh->DrawSubsetRange(g_device, item.subset);
    }
    g_scene->EndWorkSpace(0);
}
