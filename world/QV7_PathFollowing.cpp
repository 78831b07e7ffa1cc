// Loading the moving scenery, stepping it along its paths, carrying what
// rides on it, and drawing it.
#include "world/QV7_PathFollowing.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_TextureList.h"
#include "platform/io/BinaryReader.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "world/LandscapeHelpers.h"
#include "world/MeshObjectReader.h"
#include "world/MirroredCull.h"

#include <cmath>
#include <utility>

QV7_PathFollowing* g_pathFollowing = nullptr;

namespace
{
// The size of one node record as ReadObject reads it: three floats, a flag byte and two int32
// links, 12 + 1 + 8 = 21 bytes. It is handed to ReadCount as the size of each counted item.
constexpr size_t kNodeRecord = 21;
// Advance resets to 0 any progress that is negative, above this bound or NaN before it walks the
// segments.
constexpr float kMaxProgress = 10000.0f;
constexpr float kPi = 3.14159265358979f;
// Both are fractions of one segment. The facing direction looks a quarter segment ahead, and speed
// is measured over a thousandth of a segment.
constexpr float kLookAhead = 0.25f;
constexpr float kStep = 0.001f;

// Logs the file, the reason and the reader's position, then throws through ThrowBrokenString.
// Being noreturn, callers carry on after it as if the check had passed.
[[noreturn]] void Broken(const std::string& path, const BinaryReader& file, const std::string& what, int line)
{
    QV7_Logger::Log(g_logger, "ERROR: Path Following File %s is broken: %s (at byte %zu of %zu).",
                    path.c_str(), what.c_str(), file.Position(), file.Size());
    ThrowBrokenString(".\\QV7_PathFollowing", line);
}

D3DXVECTOR3 ReadVector(BinaryReader& file)
{
    D3DXVECTOR3 v;
    v.x = file.ReadFloat();
    v.y = file.ReadFloat();
    v.z = file.ReadFloat();
    return v;
}

float Length(const D3DXVECTOR3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The point step ahead of t, on the following segment past its end.
D3DXVECTOR3 Ahead(const PathNode& node, float t, float step)
{
    // It looks at most one segment ahead. With t = 0.9 and step 0.25, the point is taken at 0.15
    // on the segment starting at node.next.
    return t + step > 1.0f ? QV7_PathFollowing::SegmentPoint(*node.next, t + step - 1.0f)
                           : QV7_PathFollowing::SegmentPoint(node, t + step);
}

// inverse(LookAtLH(eye, eye + direction, up)): the frame that faces along
// direction. Move never hands it a vertical direction; were one to come, the
// view would be singular and the frame stays a plain translation to eye.
D3DXMATRIX FacingFrame(const D3DXVECTOR3& eye, const D3DXVECTOR3& direction)
{
    const D3DXVECTOR3 at = eye + direction, up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view, frame;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The inverse of the view matrix is a world frame with its origin at eye and its z axis along
    // direction.
    if (!D3DXMatrixInverse(&frame, nullptr, &view))
        D3DXMatrixTranslation(&frame, eye.x, eye.y, eye.z);
    return frame;
}

// A direction the object can face: the look ahead unless it has no
// horizontal part (coincident nodes, or a lift going straight up or down,
// where the facing frame would be singular); then the last one it faced.
D3DXVECTOR3 FacingDirection(const D3DXVECTOR3& ahead, const D3DXVECTOR3& last)
{
    const float horizontal = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    // The look ahead must have length of at least 1e-4 and a horizontal part of at least a
    // thousandth of that length. For (0, 5, 0.001) the horizontal part 0.001 is below 0.005, so
    // the last direction is used.
    if (Length(ahead) >= 1e-4f && horizontal >= 1e-3f * Length(ahead))
        return ahead;
    if (std::sqrt(last.x * last.x + last.z * last.z) >= 1e-3f * Length(last) && Length(last) >= 1e-4f)
        return last;
    // Neither is usable, so the object faces +z, the same as the starting value of lastDirection.
    return D3DXVECTOR3(0.0f, 0.0f, 1.0f);
}

void RescaleBounds(MeshObject& mesh, float scale)
{
    // The bounds are held at mesh.m_Scale and are multiplied by the change. With m_Scale 2 and
    // scale 3, the ratio is 1.5 and a radius of 10 becomes 15. A zero m_Scale counts the bounds as
    // unscaled.
    const float ratio = mesh.m_Scale != 0.0f ? scale / mesh.m_Scale : scale;
    mesh.m_SphereRadius *= ratio;
    mesh.m_SphereCentre *= ratio;
    mesh.m_BoxMin *= ratio;
    mesh.m_BoxMax *= ratio;
    mesh.m_Scale = scale;
}
} // namespace

D3DXVECTOR3 PathCarry::Point(const D3DXVECTOR3& point) const
{
    // Taken relative to the last pose, the point is un-turned by the previous rotation, turned by
    // the new one and moved to the new position. A point fixed on the object therefore follows it.
    const D3DXVECTOR3 local = point - previousPosition;
    D3DXVECTOR3 back, turned;
    D3DXVec3TransformNormal(&back, &local, &inversePrevious);
    D3DXVec3TransformNormal(&turned, &back, &rotation);
    return turned + position;
}

D3DXVECTOR3 PathCarry::Direction(const D3DXVECTOR3& direction) const
{
    D3DXVECTOR3 back, turned;
    D3DXVec3TransformNormal(&back, &direction, &inversePrevious);
    D3DXVec3TransformNormal(&turned, &back, &rotation);
    return turned;
}

D3DXMATRIX PathCarry::Orientation(const D3DXMATRIX& orientation) const
{
    // The translations are cleared before and after, so only the rotations are composed, applied
    // left to right as D3DX row vectors: orientation, then inverse(Rp), then Rn.
    D3DXMATRIX turn = orientation, back, out;
    turn._41 = turn._42 = turn._43 = 0.0f;
    D3DXMatrixMultiply(&back, &turn, &inversePrevious);
    D3DXMatrixMultiply(&out, &back, &rotation);
    out._41 = out._42 = out._43 = 0.0f;
    return out;
}

PathObject::PathObject()
{
    // The identity lets the first frame's inversePrevious come out as the identity too.
    D3DXMatrixIdentity(&previousRotation);
}

// The camera's movie mode is the camera-ride flag: one flag, kept here and
// lent to the camera while this scenery lives (again at the load, for a
// camera made after the scenery).
QV7_PathFollowing::QV7_PathFollowing()
{
    // The object registers itself globally and lends the camera a pointer to m_CameraRide, so the
    // camera reads the flag in place.
    g_pathFollowing = this;
    if (g_camera)
        g_camera->m_MovieMode = &m_CameraRide;
}

QV7_PathFollowing::~QV7_PathFollowing()
{
    // Both are cleared only while they still point at this object, so a newer instance that took
    // them over keeps them.
    if (g_pathFollowing == this)
        g_pathFollowing = nullptr;
    if (g_camera && g_camera->m_MovieMode == &m_CameraRide)
        g_camera->m_MovieMode = nullptr;
    // The objects are destroyed last-loaded first.
    while (!m_Objects.empty())
        m_Objects.pop_back();
}

void QV7_PathFollowing::Load(const std::string& path, IDirect3DDevice9* device,
                             const QV7_TextureList* textures, StaticGeomSink sink)
{
    // The flag is lent again for a camera that was made after this scenery.
    if (g_camera)
        g_camera->m_MovieMode = &m_CameraRide;
    BinaryReader file;
    if (!file.OpenFile(path))
    {
        QV7_Logger::Log(g_logger, "ERROR: Path Following File %s could not be opened.", path.c_str());
        ThrowDataError(".\\QV7_PathFollowing", __LINE__);
    }
    // Each counted path must have room for at least its node count, one node record and a mesh
    // block header.
    const int32_t count = file.ReadCount(4 + kNodeRecord + MESH_BLOCK_HEADER_SIZE);
    if (file.Failed())
        Broken(path, file, "the path count runs past the end of the file", __LINE__);
    // Every ReadObject either appends one whole object or throws. Objects appended before a throw
    // stay until destruction.
    for (int32_t i = 0; i < count; ++i)
        ReadObject(file, path, device, textures, sink);
}

void QV7_PathFollowing::ReadObject(BinaryReader& file, const std::string& path, IDirect3DDevice9* device,
                                   const QV7_TextureList* textures, StaticGeomSink& sink)
{
    // Only a whole object joins the list: a half-read one has unlinked nodes.
    auto made = std::make_unique<PathObject>();
    PathObject& object = *made;
    const int32_t count = file.ReadCount(kNodeRecord);
    if (file.Failed())
        Broken(path, file, "the node count runs past the end of the file", __LINE__);
    // The spline needs a node's previous, next and next-but-one.
    if (count < 1)
        Broken(path, file, "a path has no nodes", __LINE__);
    // The links are pointers into this vector, so it is sized once before any link is taken and
    // never grows afterwards.
    object.nodes.resize(size_t(count));
    for (PathNode& node : object.nodes)
    {
        node.position = ReadVector(file);
        node.flag = file.ReadUInt8();
        const int32_t previous = file.ReadInt32(), next = file.ReadInt32();
        if (!SceneryCoordinate(node.position))
            Broken(path, file, "a node holds a value that is not a number or out of range", __LINE__);
        // Both indices are checked before their addresses are taken. A node may link to itself, so
        // a one-node path loops on its single node.
        if (previous < 0 || previous >= count || next < 0 || next >= count)
            Broken(path, file, "a node links to a node the path does not have", __LINE__);
        node.previous = &object.nodes[size_t(previous)];
        node.next = &object.nodes[size_t(next)];
    }
    ReadMeshObjectBlock(file, object.mesh, kFvf, device, textures, PathFollowingMeshReader());
    object.scale = file.ReadFloat();
    object.speed = file.ReadFloat();
    object.yawOffset = file.ReadFloat();
    object.waitTime = file.ReadInt32();
    object.reverse = file.ReadInt32();
    if (file.Failed())
        Broken(path, file, "it ends inside a path object", __LINE__);
    // The scale must pass SceneryScale. Speed and yaw only need to be finite.
    if (!SceneryScale(object.scale) || !std::isfinite(object.speed) || !std::isfinite(object.yawOffset))
        Broken(path, file, "a path object holds a value that is not a number or out of range", __LINE__);
    // ReadSceneryShapes returns an empty string on success and the reason otherwise.
    const std::string wrong = ReadSceneryShapes(file, object.shapes, false);
    if (!wrong.empty())
        Broken(path, file, wrong, __LINE__);
    // The bounds are brought to the object's scale here: the box is what Carries tests and the
    // sphere is what Render culls by.
    RescaleBounds(object.mesh, object.scale);
    ShapePlacement start;
    start.origin = object.nodes[0].position;
    start.scale = object.scale;
    // The geoms start at the first node with the object's scale and no turn. Move places them
    // again every frame.
    CreateShapeGeoms(object.shapes, start, sink, nullptr);
    m_Objects.push_back(std::move(made));
}

D3DXVECTOR3 QV7_PathFollowing::SegmentPoint(const PathNode& node, float s)
{
    D3DXVECTOR3 out;
    // Catmull-Rom through the previous, this, next and next-but-one positions. s = 0 gives this
    // node's position and s = 1 the next node's.
    D3DXVec3CatmullRom(&out, &node.previous->position, &node.position, &node.next->position,
                       &node.next->next->position, s);
    return out;
}

bool QV7_PathFollowing::Carries(const D3DXVECTOR3& q, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax)
{
    for (int corner = 0; corner < 8; ++corner)
    {
        // These are the eight corners of a cube of side kCarryCube whose largest corner is q. With
        // the box from (0,0,0) to (200,20,200), q = (50,10,50) is itself inside, so it counts.
        const D3DXVECTOR3 c(corner & 1 ? q.x - kCarryCube : q.x, corner & 2 ? q.y - kCarryCube : q.y,
                            corner & 4 ? q.z - kCarryCube : q.z);
        if (c.x > boxMin.x && c.x < boxMax.x && c.y > boxMin.y && c.y < boxMax.y && c.z > boxMin.z &&
            c.z < boxMax.z)
            return true;
    }
    return false;
}

void QV7_PathFollowing::Update()
{
    // Without a frame manager no time passes, but poses, geoms and carrying are still worked out.
    UpdateFrame(g_frameManager ? g_frameManager->m_LastFrameMs : 0.0f);
}

void QV7_PathFollowing::UpdateFrame(float frameMs)
{
    // The player's flag is cleared first, so only a carry in this frame sets it.
    if (rider)
        rider->SetPlayerCarried(0);
    bool carried = false;
    for (const auto& object : m_Objects)
        carried = Move(*object, frameMs) || carried;
    if (rider)
        rider->SetSessionCarried(carried ? 1 : 0);
}

// Past the end of the segment: on to the next node, stopping (and turning
// back) at a stop node.
void QV7_PathFollowing::Advance(PathObject& object)
{
    // The negated test also catches NaN.
    if (!(object.t >= 0.0f && object.t <= kMaxProgress))
        object.t = 0.0f;
    if (!object.current)
        object.current = &object.nodes[0];
    // A frame may cover several segments: t = 2.3 moves two nodes on with t = 0.3. A stop node
    // sets t to 0, which ends the loop.
    while (object.t >= 1.0f)
    {
        object.t -= 1.0f;
        object.current = object.current->next;
        if (object.current->flag != 1)
            continue;
        object.remainingWait = float(object.waitTime);
        object.t = 0.0f;
        if (object.reverse == 1)
        {
            // Swapping every node's links sends the object back the way it came. Adding π to the
            // yaw cancels the flipped facing, so the mesh keeps its world orientation. Alternating
            // +π and −π keeps yawOffset bounded.
            for (PathNode& node : object.nodes)
                std::swap(node.previous, node.next);
            object.yawOffset += object.reversed ? -kPi : kPi;
            object.reversed ^= 1u;
        }
    }
}

bool QV7_PathFollowing::Move(PathObject& object, float frameMs)
{
    Advance(object);
    const PathNode& node = *object.current;
    const D3DXVECTOR3 p = SegmentPoint(node, object.t);
    const D3DXVECTOR3 a = Ahead(node, object.t, kStep);
    const D3DXVECTOR3 l = Ahead(node, object.t, kLookAhead);
    // Dividing by the chord makes the speed constant in distance. At speed 500 and 20 ms the
    // object covers 10 units; with a chord of 0.05, t grows by 0.001 · 10 / 0.05 = 0.2.
    const float len = Length(a - p);
    // While waiting, t stays put, and the part of the frame left over after the wait ends is not
    // used for movement.
    if (object.remainingWait > 0.0f)
        object.remainingWait -= frameMs;
    else if (len != 0.0f)
        object.t += kStep * (frameMs * object.speed * 0.001f) / len;

    const D3DXVECTOR3 direction = FacingDirection(l - p, object.lastDirection);
    object.lastDirection = direction;
    D3DXMATRIX yaw, scaling, turned, facing = FacingFrame(p, direction);
    D3DXMatrixRotationYawPitchRoll(&yaw, object.yawOffset, 0.0f, 0.0f);
    D3DXMatrixScaling(&scaling, object.scale, object.scale, object.scale);
    // The mesh is scaled first, then yawed, then placed by the facing frame.
    D3DXMatrixMultiply(&turned, &scaling, &yaw);
    object.mesh.m_Position = p;
    // In camera-ride mode the world matrix is the bare facing frame, which Render inverts into the
    // view.
    if (m_CameraRide)
        object.mesh.m_World = facing;
    else
        D3DXMatrixMultiply(&object.mesh.m_World, &turned, &facing);

    PathCarry carry;
    // This is the rotation without scale or translation, the same yaw times facing that the next
    // frame will undo.
    const D3DXMATRIX turn = FacingFrame(D3DXVECTOR3(0, 0, 0), direction);
    D3DXMatrixMultiply(&carry.rotation, &yaw, &turn);
    D3DXMatrixInverse(&carry.inversePrevious, nullptr, &object.previousRotation);
    carry.previousPosition = object.previousPosition;
    carry.position = p;

    bool carried = false;
    D3DXVECTOR3 racer;
    if (rider && rider->PlayerPosition(&racer))
    {
        // The racer is brought into the object's frame of the last pose, where it can be compared
        // with the scaled box.
        const D3DXVECTOR3 local = racer - object.previousPosition;
        D3DXVECTOR3 q;
        D3DXVec3TransformNormal(&q, &local, &carry.inversePrevious);
        if (Carries(q, object.mesh.m_BoxMin, object.mesh.m_BoxMax))
        {
            carried = true;
            rider->SetPlayerCarried(1);
            // Carry is called once for each object that carries the player in this frame.
            rider->Carry(carry);
        }
    }
    // The pose is saved only after the carry used the old one.
    object.previousRotation = carry.rotation;
    object.previousPosition = p;
    ShapePlacement pose;
    pose.origin = p;
    pose.rotation = carry.rotation;
    pose.scale = object.scale;
    PlaceShapeGeoms(object.shapes, pose);
    return carried;
}

void QV7_PathFollowing::Render(int reflection)
{
    if (!g_camera)
        return;
    if (m_CameraRide)
    {
        // The ride moves the camera once a frame, in the main pass; doing it
        // in the reflection pass would undo the mirrored view halfway through.
        if (reflection || m_Objects.empty())
            return;
        // The camera takes the first object's facing frame: the view is its inverse and the eye is
        // its translation. Nothing is drawn in this mode.
        const D3DXMATRIX& world = m_Objects[0]->mesh.m_World;
        D3DXMatrixInverse(&g_camera->m_View, nullptr, &world);
        g_camera->m_Eye = D3DXVECTOR3(world._41, world._42, world._43);
        if (g_device)
            g_device->SetTransform(D3DTS_VIEW, &g_camera->m_View);
        return;
    }
    if (!g_scene || !g_device)
        return;
    g_scene->StartWorkSpace();
    ApplyLandscapeFog();
    // Linear minification and magnification are set for samplers 0 and 1, but linear mip filtering
    // only for sampler 0.
    for (DWORD sampler = 0; sampler < 2; ++sampler)
    {
        g_scene->SetSamplerState(D3DSAMP_MINFILTER, sampler, D3DTEXF_LINEAR);
        g_scene->SetSamplerState(D3DSAMP_MAGFILTER, sampler, D3DTEXF_LINEAR);
    }
    g_scene->SetSamplerState(D3DSAMP_MIPFILTER, 0, D3DTEXF_LINEAR);
    // The value comes before the state. Alpha test passes pixels with alpha at or above kAlphaRef.
    g_scene->SetRenderState(D3DCMP_GREATEREQUAL, D3DRS_ALPHAFUNC);
    g_scene->SetRenderState(TRUE, D3DRS_ALPHATESTENABLE);
    g_scene->SetRenderState(kAlphaRef, D3DRS_ALPHAREF);
    g_device->SetFVF(m_Fvf);
    g_scene->SetRenderState(TRUE, D3DRS_NORMALIZENORMALS);
    g_scene->SetRenderState(TRUE, D3DRS_LIGHTING);
    for (const auto& object : m_Objects)
    {
        const MeshObject& mesh = object->mesh;
        // The bounds are scaled already; the world matrix only turns and moves the centre.
        const D3DXVECTOR3 centre =
            object->scale != 0.0f ? mesh.m_SphereCentre / object->scale : mesh.m_SphereCentre;
        if (!QV7_Camera::IsSphereVisible(&mesh.m_World, &centre, g_camera, mesh.m_SphereRadius))
            continue;
        g_device->SetStreamSource(0, mesh.m_VertexBuffer, 0, MESH_VERTEX_SIZE);
        g_device->SetIndices(mesh.m_IndexBuffer);
        g_device->SetTransform(D3DTS_WORLD, &mesh.m_World);
        for (uint32_t subset = 0; subset < mesh.m_SubsetCount; ++subset)
        {
            // Each subset has its own cull mode from its mesh word, mirrored in the reflection
            // pass.
            g_scene->SetRenderState(MirroredCull(mesh.Word(MESH_WORD_CULLMODE, subset), reflection),
                                    D3DRS_CULLMODE);
            g_scene->SetRenderState(mesh.Word(MESH_WORD_SPECULAR, subset), D3DRS_SPECULARENABLE);
            g_scene->SetTexture(mesh.Texture(subset), 0);
            g_device->SetMaterial(&mesh.m_Materials[subset]);
            mesh.DrawSubsetRange(g_device, subset);
        }
    }
    // This closes the work space opened above.
    g_scene->EndWorkSpace(0);
}
