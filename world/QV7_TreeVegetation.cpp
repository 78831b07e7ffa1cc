// Loading the trees, their trunk geoms and billboard buffers; the near-mesh
// and billboard passes.
#include "world/QV7_TreeVegetation.h"

#include "engine/EffectPassGuard.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Shaders.h"
#include "engine/QV7_TextureList.h"
#include "engine/effects/QV7_EffectSources.h"
#include "platform/io/BinaryReader.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"
#include "world/LandscapeHelpers.h"
#include "world/MeshObjectReader.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_Water.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Set by the constructor, and cleared by the destructor only while it still points at this object.
QV7_TreeVegetation* g_treeVegetation = nullptr;

namespace
{
const char* const kModule = "QV7_TreeVegetation";
constexpr int kRebuildLine = 875;
// One tree record holds position x, y, z, then scale, then rotation x, y, z: seven four-byte
// values, passed to ReadCount as the record size.
constexpr size_t kTreeRecord = 28;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

// Logs the path, the reason and the reader's byte position, then throws; because it is noreturn,
// code after each call never runs.
[[noreturn]] void Broken(const std::string& path, const BinaryReader& file, const std::string& what, int line)
{
    QV7_Logger::Log(g_logger, "ERROR: Trees File %s is broken: %s (at byte %zu of %zu).", path.c_str(),
                    what.c_str(), file.Position(), file.Size());
    ThrowBrokenString(".\\QV7_TreeVegetation", line);
}

// Returns false if any component is NaN or infinite.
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

// Sets fog, linear filtering on samplers 0 and 1, mipmaps on sampler 0 only, and an alpha test
// that keeps pixels whose alpha is at least kAlphaRef.
void SetMeshStates()
{
    ApplyLandscapeFog();
    for (DWORD sampler = 0; sampler < 2; ++sampler)
    {
        g_scene->SetSamplerState(D3DSAMP_MINFILTER, sampler, D3DTEXF_LINEAR);
        g_scene->SetSamplerState(D3DSAMP_MAGFILTER, sampler, D3DTEXF_LINEAR);
    }
    g_scene->SetSamplerState(D3DSAMP_MIPFILTER, 0, D3DTEXF_LINEAR);
    g_scene->SetRenderState(D3DCMP_GREATEREQUAL, D3DRS_ALPHAFUNC);
    g_scene->SetRenderState(TRUE, D3DRS_ALPHATESTENABLE);
    g_scene->SetRenderState(QV7_TreeVegetation::kAlphaRef, D3DRS_ALPHAREF);
}

// The camera's view turned into a yaw-only billboard frame.
D3DXMATRIX BillboardFrame(const D3DXMATRIX& view)
{
    // The translation is cleared so that only rotation reaches the shader as InvView.
    D3DXMATRIX frame = view;
    frame._41 = frame._42 = frame._43 = 0.0f;
    // _13, _23 and _33 form the column that DrawBillboards sends as CamDirection; here its y entry
    // is dropped and the other two are negated.
    frame._23 = 0.0f;
    frame._13 = -frame._13;
    frame._33 = -frame._33;
    return frame;
}

// Reads a float from its bit pattern, which is how the landscape's fog start and end words hold
// them.
float AsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
} // namespace

TreeType::~TreeType()
{
    if (billboards)
        billboards->Release();
}

QV7_TreeVegetation::QV7_TreeVegetation()
{
    // The global is set before the early return, so it points here even when billboards are off.
    g_treeVegetation = this;
    QV7_Logger::Log(g_logger, "INFO: Loading Tree Vegetation Class");
    if (!BillboardsEnabled() || !g_shaders)
        return;
    const std::string* bytes = FindEffectSource("Trees");
    try
    {
        // Any exception from compiling leaves the shader null, and both technique lookups below
        // then fail and log an error.
        m_Shader = bytes ? g_shaders->Create("Trees", bytes->data(), unsigned(bytes->size())) : nullptr;
    }
    catch (...)
    {
        m_Shader = nullptr;
    }
    ID3DXEffect* effect = m_Shader ? m_Shader->m_Effect : nullptr;
    // TTree serves the main pass and TTree2 the reflection pass; DrawBillboards chooses between
    // them.
    m_MainTechnique = effect ? effect->GetTechniqueByName("TTree") : nullptr;
    if (!m_MainTechnique)
        QV7_Logger::Log(g_logger, "ERROR: Failed to find Tree vertex shader technique supported by 3D Card.");
    m_ReflectionTechnique = effect ? effect->GetTechniqueByName("TTree2") : nullptr;
    if (!m_ReflectionTechnique)
        QV7_Logger::Log(g_logger, "ERROR: Failed to find Tree vertex shader technique supported by 3D Card.");
}

QV7_TreeVegetation::~QV7_TreeVegetation()
{
    if (g_treeVegetation == this)
        g_treeVegetation = nullptr;
    QV7_Logger::Log(g_logger, "INFO: Unloading Tree Vegetation Class");
    if (m_Shader && g_shaders)
        g_shaders->Unload(m_Shader);
    m_Shader = nullptr;
    QV7_Logger::Log(g_logger, "INFO: Unloading Tree Vegetation Class Done");
    // Each popped TreeType's destructor releases its billboard buffer.
    while (!m_Types.empty())
        m_Types.pop_back();
}

bool QV7_TreeVegetation::BillboardsEnabled()
{
    const GameSettings* settings = g_windowsData ? &g_windowsData->m_Settings : nullptr;
    // Billboards are off without window data, and on when Detail is above 0 or
    // force_TreeBillBoards is exactly 1.
    return settings && (settings->Detail > 0 || settings->force_TreeBillBoards == 1);
}

float QV7_TreeVegetation::BillboardAngle(float yaw)
{
    // A NaN or infinite yaw gives an angle of 0 rather than one that is not a number.
    if (!std::isfinite(yaw))
        return 0.0f;
    // Whole turns at once, in double: a huge yaw cannot leave a loop that
    // subtracts less than one unit of its last place.
    const double wrapped = std::remainder(double(yaw), double(kTwoPi));
    // remainder keeps what is left after the nearest whole turn, so 7.0 gives 0.717 and -4.0 gives
    // 2.283; the clamp keeps the float result within [-kPi, kPi] if rounding steps past it.
    return std::clamp(float(wrapped), -kPi, kPi);
}

void QV7_TreeVegetation::Load(const std::string& path, IDirect3DDevice9* device,
                              const QV7_TextureList* textures, StaticGeomSink sink)
{
    // The fog start and end are kept as floats for the billboard shader; with no landscape, the
    // previous values stay.
    if (g_landscape)
        m_FogStart = AsFloat(g_landscape->m_Fog[4]), m_FogEnd = AsFloat(g_landscape->m_Fog[5]);
    BinaryReader file;
    if (!file.OpenFile(path))
    {
        QV7_Logger::Log(g_logger, "ERROR: Trees File %s could not be opened.", path.c_str());
        ThrowDataError(".\\QV7_TreeVegetation", __LINE__);
    }
    // A failed count read ends the load before any type is read.
    const int32_t count = file.ReadCount(MESH_BLOCK_HEADER_SIZE);
    if (file.Failed())
        Broken(path, file, "the tree type count runs past the end of the file", __LINE__);
    // Types are read in file order, and geoms are made only after every type has loaded without a
    // throw.
    for (int32_t i = 0; i < count; ++i)
        ReadType(file, path, device, textures);
    MakeGeoms(sink);
}

void QV7_TreeVegetation::ReadType(BinaryReader& file, const std::string& path, IDirect3DDevice9* device,
                                  const QV7_TextureList* textures)
{
    // Only a whole type joins the list.
    auto made = std::make_unique<TreeType>();
    TreeType& type = *made;
    // A type's layout is its mesh block, then near distance, billboard texture id, billboard size,
    // alpha reference, scenery shapes, tree count and the trees.
    ReadMeshObjectBlock(file, type.mesh, kFvf, device, textures, TreesMeshReader());
    type.nearDistance = file.ReadFloat();
    const uint32_t textureId = file.ReadUInt32();
    type.billboardSize = file.ReadFloat();
    type.alphaReference = file.ReadFloat();
    if (file.Failed())
        Broken(path, file, "it ends inside a tree type", __LINE__);
    // A NaN near distance would make the distance test in DrawNearMeshes false for every tree, so
    // all of them would be drawn as meshes.
    if (!std::isfinite(type.nearDistance) || !std::isfinite(type.billboardSize) ||
        !std::isfinite(type.alphaReference))
        Broken(path, file, "a tree type holds a value that is not a number", __LINE__);
    // Without a texture list, the billboards bind no texture.
    type.billboardTexture = textures ? textures->FindByCompileId(textureId) : nullptr;
    const std::string wrong = ReadSceneryShapes(file, type.shapes, true);
    if (!wrong.empty())
        Broken(path, file, wrong, __LINE__);
    const int32_t trees = file.ReadCount(kTreeRecord);
    if (file.Failed())
        Broken(path, file, "the tree count runs past the end of the file", __LINE__);
    type.trees.resize(size_t(trees));
    for (TreeInstance& tree : type.trees)
    {
        tree.position = ReadVector(file);
        tree.scale = file.ReadFloat();
        tree.rotation = ReadVector(file);
        // Position and scale go through the shared scenery range checks; rotation only needs to be
        // finite, because BillboardAngle wraps its yaw.
        if (!SceneryCoordinate(tree.position) || !Finite(tree.rotation) || !SceneryScale(tree.scale))
            Broken(path, file, "a tree holds a value that is not a number or out of range", __LINE__);
    }
    // Billboards are built before the type joins m_Types, while any throw above still discards the
    // whole type.
    BuildBillboards(type);
    m_Types.push_back(std::move(made));
}

void QV7_TreeVegetation::MakeGeoms(StaticGeomSink& sink)
{
    for (const auto& type : m_Types)
        for (const TreeInstance& tree : type->trees)
        {
            ShapePlacement placement;
            placement.origin = tree.position;
            // Each tree places its type's scenery shapes at its own position, yaw-pitch-roll
            // rotation and scale.
            placement.rotation = YawPitchRollMatrix(tree.rotation);
            placement.scale = tree.scale;
            CreateShapeGeoms(type->shapes, placement, sink, nullptr);
        }
}

void QV7_TreeVegetation::BuildBillboards(TreeType& type)
{
    if (!BillboardsEnabled())
        return;
    // Building over a live buffer is a data error, so OnLostReset must release a buffer before it
    // rebuilds it.
    if (type.billboards)
        ThrowDataError(kModule, kRebuildLine);
    // A type without trees has nothing to draw; a buffer of no bytes cannot be made.
    if (type.trees.empty() || !g_device)
        return;
    const UINT bytes = UINT(type.trees.size()) * kBillboardBytesPerTree;
    // The buffer is in the default pool, so it is lost with the device, and OnLostReset releases
    // and rebuilds it.
    if (FAILED(g_device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP, 0,
                                            D3DPOOL_DEFAULT, &type.billboards, nullptr)))
    {
        type.billboards = nullptr;
        return;
    }
    void* data = nullptr;
    if (FAILED(type.billboards->Lock(0, 0, &data, 0)))
        return;
    auto* v = static_cast<TreeBillboardVertex*>(data);
    for (const TreeInstance& tree : type.trees)
    {
        // The wrapped yaw reaches the shader in each vertex's fourth position component.
        const float angle = BillboardAngle(tree.rotation.x);
        // Each tree gets six vertices, two triangles, each holding its corner offset, the tree's
        // position with the angle as w, and a texture coordinate. Size 5 at scale 1.2 gives w = 6:
        // a quad from x -6 to 6 and y 0 to 12, with u from 0 to 0.25 and v from 0.5 at the foot to
        // 0 at the top.
        const float w = type.billboardSize * tree.scale;
        const float corners[6][4] = {{w, 0, 0.25f, 0.5f}, {-w, 2 * w, 0, 0},   {w, 2 * w, 0.25f, 0},
                                     {-w, 2 * w, 0, 0},   {w, 0, 0.25f, 0.5f}, {-w, 0, 0, 0.5f}};
        for (const auto& c : corners)
            *v++ = {
                {c[0], c[1], 0.0f}, {tree.position.x, tree.position.y, tree.position.z, angle}, {c[2], c[3]}};
    }
    type.billboards->Unlock();
}

void QV7_TreeVegetation::OnLostReset(int lost)
{
    for (const auto& type : m_Types)
    {
        // Any non-zero value releases every type's buffer; zero rebuilds them from each type's
        // current trees.
        if (lost)
        {
            if (type->billboards)
                type->billboards->Release();
            type->billboards = nullptr;
        }
        else
            BuildBillboards(*type);
    }
}

void QV7_TreeVegetation::Render(int reflection)
{
    if (m_TreesOff || !g_scene || !g_device || !g_camera)
        return;
    // step records how far drawing got, for the crash log below.
    int step = 2;
    size_t index = 0;
    try
    {
        for (index = 0; index < m_Types.size(); ++index)
            RenderType(*m_Types[index], reflection, step);
    }
    catch (...)
    {
        // An exception from any type abandons the remaining types for this pass; the log gives the
        // type index, the step and the pass.
        QV7_Logger::Log(g_logger, "ERROR: TREES Vegetation CRASH!");
        QV7_Logger::Log(g_logger, "OUTPUT: Item %d, count: %d", int(index), int(m_Types.size()));
        QV7_Logger::Log(g_logger, "OUTPUT: Current Step %d", step);
        QV7_Logger::Log(g_logger, reflection ? "OUTPUT: rendering mode: REFLECTION"
                                             : "OUTPUT: rendering mode: DEFAULT");
        // A work space left open by the failed type is closed, so the scene is not left in the
        // middle of a draw.
        if (g_scene->m_Open)
        {
            QV7_Logger::Log(g_logger, "OUTPUT: Rendering Status ACTIVE!");
            g_scene->EndWorkSpace(0);
        }
    }
}

void QV7_TreeVegetation::RenderType(TreeType& type, int reflection, int& step)
{
    // Meshes are drawn only in the main pass; billboards are drawn in both passes when enabled and
    // the type has a buffer.
    if (!reflection)
        DrawNearMeshes(type, step);
    if (BillboardsEnabled() && m_Shader && m_Shader->m_Effect && type.billboards)
        DrawBillboards(type, reflection, step);
}

void QV7_TreeVegetation::DrawNearMeshes(TreeType& type, int& step)
{
    g_scene->StartWorkSpace();
    // States shared by the whole type are set once, and the loop only changes the per-subset ones.
    SetMeshStates();
    step = 3;
    g_device->SetFVF(m_Fvf);
    g_scene->SetRenderState(TRUE, D3DRS_NORMALIZENORMALS);
    g_device->SetStreamSource(0, type.mesh.m_VertexBuffer, 0, MESH_VERTEX_SIZE);
    g_device->SetIndices(type.mesh.m_IndexBuffer);
    g_scene->SetRenderState(TRUE, D3DRS_LIGHTING);
    step = 4;
    MeshObject& mesh = type.mesh;
    // Comparing squared distances avoids a square root; a tree at exactly nearDistance is skipped
    // here.
    const float nearSquared = type.nearDistance * type.nearDistance;
    for (const TreeInstance& tree : type.trees)
    {
        const D3DXVECTOR3 apart = tree.position - g_camera->m_Eye;
        if (apart.x * apart.x + apart.y * apart.y + apart.z * apart.z >= nearSquared)
            continue;
        // A tree of scale 0 shows nothing, and rescaling the shared bounds to
        // it could never be undone for the type's later trees.
        if (tree.scale == 0.0f)
            continue;
        step = 5;
        // Each tree overwrites the placement and rescales the bounds by new/old scale. With radius
        // 3 at scale 1, a tree of scale 2 gives ratio 2 and radius 6, then a tree of scale 0.5
        // gives ratio 0.25 and radius 1.5.
        mesh.m_Position = tree.position, mesh.m_Rotation = tree.rotation;
        const float ratio = mesh.m_Scale != 0.0f ? tree.scale / mesh.m_Scale : 1.0f;
        mesh.m_SphereRadius *= ratio, mesh.m_SphereCentre *= ratio;
        mesh.m_BoxMin *= ratio, mesh.m_BoxMax *= ratio;
        mesh.m_Scale = tree.scale;
        BuildPlacementMatrix(mesh);
        // The centre is scaled already; the placement only turns and moves it.
        D3DXVECTOR3 unscaled =
            mesh.m_Scale != 0.0f ? mesh.m_SphereCentre / mesh.m_Scale : mesh.m_SphereCentre;
        if (!QV7_Camera::IsSphereVisible(&mesh.m_World, &unscaled, g_camera, mesh.m_SphereRadius))
            continue;
        step = 6;
        g_device->SetTransform(D3DTS_WORLD, &mesh.m_World);
        for (uint32_t subset = 0; subset < mesh.m_SubsetCount; ++subset)
        {
            // Blended subsets are not drawn in this pass.
            if (mesh.BlendMode(subset) == MeshBlendMode::Blended)
                continue;
            g_scene->SetRenderState(mesh.Word(MESH_WORD_CULLMODE, subset), D3DRS_CULLMODE);
            g_scene->SetRenderState(mesh.Word(MESH_WORD_SPECULAR, subset), D3DRS_SPECULARENABLE);
            g_scene->SetTexture(mesh.Texture(subset), 0);
            g_device->SetMaterial(&mesh.m_Materials[subset]);
            mesh.DrawSubsetRange(g_device, subset);
        }
    }
    step = 7;
    g_scene->EndWorkSpace(0);
}

void QV7_TreeVegetation::DrawBillboards(TreeType& type, int reflection, int& step)
{
    ID3DXEffect* effect = m_Shader->m_Effect;
    g_scene->StartWorkSpace();
    step = 8;
    effect->SetTechnique(reflection ? m_ReflectionTechnique : m_MainTechnique);
    g_device->SetFVF(kBillboardFvf);
    step = 9;
    const D3DXMATRIX& view = g_camera->m_View;
    const D3DXMATRIX frame = BillboardFrame(view);
    effect->SetMatrix("InvView", &frame);
    // The shader places the billboards in the world and leaves mirroring to
    // the view: in the reflection pass that is the mirrored view, and the
    // projection clipping at the mirror, the water has set on the device, so
    // the trees stand upside down in the water and share its depth.
    D3DXMATRIX drawView = view, drawProjection = g_camera->m_Projection;
    if (reflection)
    {
        g_device->GetTransform(D3DTS_VIEW, &drawView);
        g_device->GetTransform(D3DTS_PROJECTION, &drawProjection);
    }
    effect->SetMatrix("View", &drawView);
    effect->SetMatrix("Proj", &drawProjection);
    step = 10;
    const D3DXVECTOR4 eye(g_camera->m_Eye.x, g_camera->m_Eye.y, g_camera->m_Eye.z, 0.0f);
    effect->SetVector("CamPosition", &eye);
    effect->SetFloat("WaterHeight", g_water ? g_water->m_WaterLevel : 0.0f);
    // This is the view's third column, unchanged by BillboardFrame because that works on a copy.
    const D3DXVECTOR4 direction(view._13, view._23, view._33, 0.0f);
    effect->SetVector("CamDirection", &direction);
    step = 11;
    effect->SetTexture("BillBoardTexture", TextureOf(type.billboardTexture));
    effect->SetFloat("AlphaRef", type.alphaReference);
    effect->SetFloat("Distance", type.nearDistance);
    step = 12;
    g_scene->SetRenderState(TRUE, D3DRS_FOGENABLE);
    g_scene->SetRenderState(g_landscape ? g_landscape->m_Fog[1] : 0, D3DRS_FOGCOLOR);
    g_scene->SetRenderState(D3DFOG_LINEAR, D3DRS_FOGVERTEXMODE);
    g_scene->SetRenderState(g_landscape ? g_landscape->m_Fog[4] : 0, D3DRS_FOGSTART);
    g_scene->SetRenderState(g_landscape ? g_landscape->m_Fog[5] : 0, D3DRS_FOGEND);
    // The fog colour the fixed pipeline would fog the shader's output with.
    const D3DCOLOR fog = g_landscape ? g_landscape->m_Fog[1] : 0;
    // The ARGB colour is unpacked to floats from 0 to 1 with alpha forced to 1: 0x00FF8000 gives
    // red 1, green 0.502 and blue 0.
    const D3DXVECTOR4 fogColour(float((fog >> 16) & 0xFF) / 255.0f, float((fog >> 8) & 0xFF) / 255.0f,
                                float(fog & 0xFF) / 255.0f, 1.0f);
    effect->SetVector("FogColour", &fogColour);
    // These values come from Load, read once per map rather than each frame.
    effect->SetFloat("FogStart", m_FogStart);
    effect->SetFloat("FogEnd", m_FogEnd);
    step = 13;
    {
        // The guard is scoped so that it ends before EndWorkSpace.
        EffectPassGuard pass(*effect);
        UINT passes = 0;
        effect->Begin(&passes, 0);
        // Only pass 0 is drawn, whatever count Begin reports.
        effect->BeginPass(0);
        step = 14;
        g_device->SetStreamSource(0, type.billboards, 0, sizeof(TreeBillboardVertex));
        // Two triangles per tree, matching the six vertices BuildBillboards wrote.
        g_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(2 * type.trees.size()));
        step = 15;
    }
    step = 16;
    g_scene->EndWorkSpace(0);
}
